#include "ui/core/keyboard_focus.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_set>
#include <vector>

#include "ui/core/modal_dialog.h"

namespace miravel {

namespace {

struct Stop {
    ImGuiID id = 0;
    ImGuiWindow* window = nullptr;
    ImRect rect;
    ImGuiNavLayer layer = ImGuiNavLayer_Main;
    ImGuiID scope = 0;
    ImGuiID group = 0;
    bool preferred = false;
    bool text_field = false;
};

// The stops of the frame being drawn and of the one before; Tab moves
// through the previous frame's, the last complete order.
struct FocusOrder {
    ImGuiContext* context = nullptr;
    std::vector<Stop> drawing;
    std::unordered_set<ImGuiID> drawn;  // the ids in `drawing`
    std::vector<Stop> previous;
    // The item the user last focused, clicked or edited. The toolkit also
    // puts a hidden focus on the first item of a window it opens; Tab does
    // not count from there.
    ImGuiID last_used = 0;
    // The focus hidden while the window is not focused.
    ImGuiID hidden_with_window = 0;
};

FocusOrder g_order;

FocusOrder& order() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (g_order.context != ctx) {
        g_order = FocusOrder{};
        g_order.context = ctx;
    }
    return g_order;
}

void add_stop(ImGuiID id, const ImRect& rect, ImGuiItemFlags flags, ImGuiID group, bool preferred) {
    if (id == 0 || (flags & (ImGuiItemFlags_Disabled | ImGuiItemFlags_NoNav))) return;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Popups (menus, drop-down lists) keep the toolkit's own keys.
    if (window->RootWindow->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)) return;
    auto& stops = order().drawing;
    if (!order().drawn.insert(id).second) return;
    Stop s;
    s.id = id;
    s.window = window;
    s.rect = rect;
    s.layer = static_cast<ImGuiNavLayer>(window->DC.NavLayerCurrent);
    s.scope = window->DC.NavFocusScopeIdCurrent;
    s.group = group;
    s.preferred = preferred;
    s.text_field = (flags & ImGuiItemFlags_Inputable) != 0;
    stops.push_back(s);
}

// The stops Tab may reach now: inside the topmost dialog when one is open.
std::vector<Stop> reachable_stops() {
    std::vector<Stop> out;
    const ImGuiWindow* dialog = top_dialog_window();
    for (const Stop& s : order().previous)
        if (!s.window->Hidden && s.window->WasActive && (!dialog || s.window->RootWindow == dialog)) out.push_back(s);
    return out;
}

// The entry point of the group that holds stop i (its preferred stop, else
// its first).
std::size_t group_entry(const std::vector<Stop>& stops, std::size_t i) {
    const ImGuiID group = stops[i].group;
    if (group == 0) return i;
    std::size_t first = i;
    while (first > 0 && stops[first - 1].group == group) --first;
    for (std::size_t j = first; j < stops.size() && stops[j].group == group; ++j)
        if (stops[j].preferred) return j;
    return first;
}

// The stop after (or before) `from`, groups counting as one stop.
std::size_t step(const std::vector<Stop>& stops, std::optional<std::size_t> from, bool forward) {
    const std::size_t n = stops.size();
    if (!from) return group_entry(stops, forward ? 0 : n - 1);
    const ImGuiID group = stops[*from].group;
    std::size_t i = *from;
    for (std::size_t k = 0; k < n; ++k) {
        i = forward ? (i + 1) % n : (i + n - 1) % n;
        if (group == 0 || stops[i].group != group) return group_entry(stops, i);
    }
    return *from;
}

void show_focus() {
    ImGuiContext& g = *GImGui;
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = true;
}

void focus_on(const Stop& s) {
    ImGuiContext& g = *GImGui;
    order().last_used = s.id;
    if (g.ActiveId != 0 && g.ActiveId != s.id) ImGui::ClearActiveID();
    ImGui::FocusWindow(s.window);
    ImGui::SetNavID(s.id, s.layer, s.scope, ImGui::WindowRectAbsToRel(s.window, s.rect));
    if ((s.window->Flags & ImGuiWindowFlags_ChildWindow) && !s.window->InnerClipRect.Contains(s.rect))
        ImGui::ScrollToRectEx(s.window, s.rect, ImGuiScrollFlags_KeepVisibleEdgeY);
    if (s.text_field) {
        // A text field reached with Tab is edited at once; its caret shows
        // where the keyboard is.
        ImGui::ActivateItem(s.id);
        g.NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
        g.NavDisableHighlight = true;
    } else {
        show_focus();
    }
}

// The toolkit's own window switcher (Ctrl+Tab while its navigation is on)
// never runs: Ctrl+Tab is ours.
void cancel_window_switcher() {
    ImGuiContext& g = *GImGui;
    if (!g.NavWindowingTarget) return;
    g.NavWindowingTarget = g.NavWindowingTargetAnim = g.NavWindowingListWindow = nullptr;
    g.NavWindowingTimer = g.NavWindowingHighlightAlpha = 0.0f;
}

void tab_through(KeyQueue& keys) {
    ImGuiContext& g = *GImGui;
    // The toolkit's own Tab (text fields only, one window) never runs.
    if (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) ImGui::NavMoveRequestCancel();
    cancel_window_switcher();
    // As in the desktop's text views, Ctrl+Tab moves on from anywhere; in a
    // multi-line field plain Tab and Shift+Tab stay with the text.
    int steps = 0;
    while (keys.consume_exact(Key::Tab, {.ctrl = true})) ++steps;
    while (keys.consume_exact(Key::Tab, {.ctrl = true, .shift = true})) --steps;
    const bool text_takes_tab = g.ActiveId != 0 && ImGui::IsActiveIdUsingKey(ImGuiKey_Tab);
    if (!text_takes_tab) {
        while (keys.consume_exact(Key::Tab, {})) ++steps;
        while (keys.consume_exact(Key::Tab, {.shift = true})) --steps;
    }
    if (steps == 0 || any_popup_open()) return;
    const std::vector<Stop> stops = reachable_stops();
    if (stops.empty()) return;
    // A field reached by the last Tab starts its editing in this frame; a
    // Tab that comes first passes it by.
    if (g.NavActivateInputId != 0 && g.NavActivateInputId == g.NavId) {
        g.NavActivateInputId = 0;
        g.NavActivateFlags = ImGuiActivateFlags_None;
    }
    const bool chosen = !g.NavDisableHighlight || g.NavId == order().last_used;
    const ImGuiID current = text_field_has_keyboard() && g.ActiveId != 0 ? g.ActiveId : chosen ? g.NavId : 0;
    std::optional<std::size_t> at;
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (stops[i].id == current) at = i;
    for (int k = 0; k < std::abs(steps); ++k) at = step(stops, at, steps > 0);
    focus_on(stops[*at]);
}

// A focus shown when the window lost the keyboard is hidden until it comes
// back, unless something else took the focus meanwhile.
void follow_window_focus(bool focused) {
    ImGuiContext& g = *GImGui;
    FocusOrder& o = order();
    if (!focused) {
        if (keyboard_focus_shown()) {
            o.hidden_with_window = g.NavId;
            g.NavDisableHighlight = true;
        }
        return;
    }
    if (o.hidden_with_window != 0 && o.hidden_with_window == g.NavId && g.NavDisableHighlight) show_focus();
    o.hidden_with_window = 0;
}

bool any_press(const KeyQueue& keys, bool (*match)(const KeyPress&)) {
    const auto& p = keys.presses();
    return std::any_of(p.begin(), p.end(), match);
}

}  // namespace

bool text_field_has_keyboard() {
    const ImGuiID active = ImGui::GetActiveID();
    return ImGui::GetIO().WantTextInput || (active != 0 && ImGui::GetInputTextState(active) != nullptr);
}

void focus_stop(ImGuiID group, bool preferred) {
    const ImGuiContext& g = *GImGui;
    add_stop(g.LastItemData.ID, g.LastItemData.Rect, g.LastItemData.InFlags, group, preferred);
}

void focus_stop(ImGuiID id, const ImRect& rect, ImGuiID group, bool preferred) {
    add_stop(id, rect, GImGui->CurrentItemFlags, group, preferred);
}

bool has_keyboard_focus(ImGuiID id) {
    const ImGuiContext& g = *GImGui;
    return id != 0 && g.NavId == id && !g.NavDisableHighlight;
}

bool keyboard_focus_shown() {
    const ImGuiContext& g = *GImGui;
    return g.NavId != 0 && !g.NavDisableHighlight && g.NavWindow != nullptr;
}

bool activated_from_keyboard(ImGuiID id) { return id != 0 && GImGui->NavActivateId == id; }

void take_keyboard_focus() {
    ImGuiContext& g = *GImGui;
    order().last_used = g.LastItemData.ID;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGui::FocusWindow(window);
    ImGui::SetNavID(g.LastItemData.ID, static_cast<ImGuiNavLayer>(window->DC.NavLayerCurrent),
                    window->DC.NavFocusScopeIdCurrent, ImGui::WindowRectAbsToRel(window, g.LastItemData.Rect));
    show_focus();
}

void give_up_keyboard_focus() {
    ImGui::ClearActiveID();
    GImGui->NavDisableHighlight = true;
}

bool hover_is_pointer() { return !GImGui->NavDisableMouseHover || GImGui->NavDisableHighlight; }

bool any_popup_open() { return ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel); }

void keyboard_focus_begin_frame(KeyQueue& keys, bool window_focused) {
    ImGuiContext& g = *GImGui;
    follow_window_focus(window_focused);
    tab_through(keys);
    if (!keyboard_focus_shown()) return;
    // Arrows with Ctrl or Alt are the tabs' shortcuts, and Alt pressed with
    // another key is no request for the menu bar.
    if (any_press(keys, [](const KeyPress& p) {
            const bool arrow = p.key == Key::Left || p.key == Key::Right || p.key == Key::Up || p.key == Key::Down;
            return arrow && (p.mods.ctrl || p.mods.alt);
        }))
        ImGui::NavMoveRequestCancel();
    if (any_press(keys, [](const KeyPress& p) { return p.mods.alt; })) g.NavWindowingToggleLayer = false;
    // Escape hides the focus, so that the tab's own keys act again.
    if (!text_field_has_keyboard() && !any_popup_open() &&
        any_press(keys, [](const KeyPress& p) { return p.key == Key::Escape && p.mods == Modifiers{}; })) {
        g.NavDisableHighlight = true;
        return;
    }
    // Enter presses the focused item as Space does.
    if (g.ActiveId == 0 && (keys.consume_exact(Key::Enter, {}) || keys.consume_exact(Key::Enter, {.shift = true}))) {
        g.NavActivateId = g.NavActivateDownId = g.NavActivatePressedId = g.NavId;
        g.NavActivateFlags = ImGuiActivateFlags_None;
    }
}

void keyboard_focus_end_frame() {
    ImGuiContext& g = *GImGui;
    // A focus on an item that is no longer drawn (its tab closed) is hidden.
    if (g.NavId != 0 && !g.NavIdIsAlive) g.NavDisableHighlight = true;
    ImGuiIO& io = ImGui::GetIO();
    if (keyboard_focus_shown() || any_popup_open())
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    else
        io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
    FocusOrder& o = order();
    if (g.ActiveId != 0) o.last_used = g.ActiveId;
    // Swapped, so that both lists keep their room from frame to frame.
    std::swap(o.previous, o.drawing);
    o.drawing.clear();
    o.drawn.clear();
}

}  // namespace miravel
