/*
 * Draws the path fields, toolbar buttons, message panels, table cells and scroll strips of the
 * tabs, and decides whether a key press may act. The interactive widgets declare an ImGui item,
 * query it at once, then paint over it with the widget_paint helpers and return the outcome. Paths
 * from the native dialogs pass through text_path_only, and a finished path field edit also through
 * trimmed_path_text. The key functions test their conditions before consuming, so a refused press
 * stays in the frame's input.
 */
#include "ui/widgets/widgets.h"

#include <fmt/format.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/unicode.h"
#include "engine/utf8.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/text_field.h"
#include "ui/core/keyboard_focus.h"
#include "ui/core/modal_dialog.h"
#include "ui/core/sessions.h"
#include "ui/widgets/widget_paint.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

constexpr float kPathRowHeight = 28.0f;
constexpr float kBrowseWidth = 30.0f;
constexpr float kBrowseHeight = 26.0f;

constexpr float kToolbarLabelSize = 12.0f;
constexpr float kToolbarHeight = 46.0f;
constexpr float kToolbarIconSize = 19.0f;

bool is_folder(const std::string& path) {
    if (path.empty()) return false;
    auto meta = file_metadata(path);
    // A failed lookup counts as no folder, so a path without readable metadata gives false.
    return meta.ok() && meta->is_dir;
}

bool enter_in_input(GuiContext& gui) {
    // Looks at the presses without consuming them, so Enter stays in the frame's input.
    const auto& presses = gui.keys().presses();
    return std::any_of(presses.begin(), presses.end(), [](const KeyPress& p) { return p.key == Key::Enter; });
}

// The arrows, Enter, Space and Tab without Ctrl or Alt: the keys a widget
// with the keyboard focus uses.
bool key_of_focused_widget(Key key, Modifiers mods) {
    // Shift is not checked: Shift+Tab and Shift+Down count as the widget's keys too.
    const bool nav_key = key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right ||
                         key == Key::Enter || key == Key::Space || key == Key::Tab;
    return nav_key && !mods.ctrl && !mods.alt;
}

// A name the dialog gives back that is not text would be shown and kept
// with its bytes replaced, and so name another file: it is refused.
std::optional<std::string> text_path_only(GuiContext& gui, std::optional<std::string> chosen, bool saving) {
    // No choice passes through without a message; `saving` affects just the title of the box.
    if (!chosen) return chosen;
    auto refused = path_not_text_message(*chosen);
    if (!refused) return chosen;
    gui.error_message_box(saving ? "Não foi possível salvar" : "Não foi possível abrir", *refused);
    return std::nullopt;
}

std::optional<std::string> run_path_dialog(GuiContext& gui, PathDialogKind kind, const std::string& start) {
    const std::string title = path_dialog_title(kind);
    switch (kind) {
        case PathDialogKind::PickFolder: return text_path_only(gui, gui.pick_folder_dialog(title, start), false);
        case PathDialogKind::PickFile: return text_path_only(gui, gui.open_file_dialog(title, start), false);
        case PathDialogKind::SaveFile:
            return text_path_only(gui, gui.save_file_dialog(title, start, std::string()), true);
    }
    return std::nullopt;
}

// The code point that ends just before `end` (valid UTF-8 assumed).
std::size_t previous_code_point_start(std::string_view s, std::size_t end) {
    // `end` must be above 0, or the subtraction wraps. For "é" (C3 A9) and end 2, index 1 is a
    // continuation byte, so the result is 0.
    std::size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

}  // namespace

const char* path_dialog_title(PathDialogKind kind) {
    switch (kind) {
        case PathDialogKind::PickFolder: return "Escolher pasta";
        case PathDialogKind::PickFile: return "Escolher arquivo";
        case PathDialogKind::SaveFile: return "Salvar como";
    }
    return "";
}

std::string trimmed_path_text(std::string_view raw) {
    // Invalid bytes are replaced first, because previous_code_point_start relies on valid UTF-8.
    // `s` views this local string, so the result has to be copied out.
    const std::string text = utf8_lossy(raw);
    std::string_view s = text;
    while (!s.empty()) {
        std::size_t pos = 0;
        if (!is_white_space(next_code_point(s, pos))) break;
        s.remove_prefix(pos);
    }
    // Works back one code point at a time, so multi-byte white space is removed whole. Quotes come
    // off after both loops, one by one and without pairing: ""x" becomes x.
    while (!s.empty()) {
        const std::size_t start = previous_code_point_start(s, s.size());
        std::size_t pos = start;
        if (!is_white_space(next_code_point(s, pos))) break;
        s.remove_suffix(s.size() - start);
    }
    while (!s.empty() && s.front() == '"') s.remove_prefix(1);
    while (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return std::string(s);
}

std::string dialog_start_folder(const std::string& value) {
    if (is_folder(value)) return value;
    // A bare name has no parent of its own (not the working folder).
    if (value.find(kPathSeparator) == std::string::npos) return std::string();
    // The path of a file that does not exist yet still leads to its folder, as long as that folder
    // exists.
    std::string parent = path_parent(value);
    return is_folder(parent) ? parent : std::string();
}

bool path_field(GuiContext& gui, const Palette& palette, std::string_view id, std::string_view label,
                std::string& value, PathDialogKind kind, float width) {
    push_text_id(id);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const ImGuiStyle& style = ImGui::GetStyle();
    bool finished = false;

    // The row is filled from the right: the browse button, then the field,
    // which takes the rest. The field is drawn first, as it comes first in
    // the Tab order.
    const float field_h = ImGui::GetFrameHeight();
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + (kPathRowHeight - field_h) * 0.5f));
    TextFieldOptions field;
    field.hint = label;
    // With width 300 and spacing 8 the field gets 262; a row too narrow for both still gives it 1.
    field.width = std::max(width - kBrowseWidth - style.ItemSpacing.x, 1.0f);
    text_field(gui, "path", value, field);
    describe_last_item(ItemRole::TextField, label);
    // Both tests are needed: leaving the field by a click also deactivates it, and Enter alone may
    // have gone elsewhere. The query must come before the browse button, which becomes the last
    // item.
    if (ImGui::IsItemDeactivated() && enter_in_input(gui)) finished = true;

    const ImVec2 bmin(start.x + width - kBrowseWidth, start.y + (kPathRowHeight - kBrowseHeight) * 0.5f);
    const ImVec2 bmax(bmin.x + kBrowseWidth, bmin.y + kBrowseHeight);
    ImGui::SetCursorScreenPos(bmin);
    const bool browse = ImGui::InvisibleButton("##browse", ImVec2(kBrowseWidth, kBrowseHeight));
    focus_stop();
    const bool hovered = ImGui::IsItemHovered();
    const bool hot = hovered || item_has_keyboard_focus();
    const std::string browse_text = fmt::format("Procurar: {}", label);
    describe_last_item(ItemRole::Button, browse_text);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(bmin, bmax, palette.u32(1), 6.0f);
    if (hot)
        stroke_rect_inside(dl, bmin, bmax, 6.0f, 2.0f, palette[9]);
    else
        stroke_rect_inside(dl, bmin, bmax, 6.0f, 1.0f, palette[6]);
    paint_icon(dl, ImVec2(bmin.x + 7, bmin.y + 5), ImVec2(bmax.x - 7, bmax.y - 5), IconId::FolderOutline, palette[7],
               palette[9]);
    if (hovered) hover_text(browse_text);

    // The dialog opens after the row is painted. A cancelled or refused choice leaves `value` and
    // `finished` as they were.
    if (browse) {
        if (auto chosen = run_path_dialog(gui, kind, dialog_start_folder(value))) {
            value = *chosen;
            finished = true;
        }
    }

    // The pieces were placed by absolute positions, so the cursor goes back and one Dummy claims
    // the whole row. It is then the last item, so ImGui's last-item queries after this call no
    // longer reach the field.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(width, kPathRowHeight));
    ImGui::PopID();
    // Trimming waits for the end of the edit, so a space just typed at the end of the text is not
    // taken away.
    if (finished) value = trimmed_path_text(value);
    return finished;
}

std::optional<std::string> save_dialog(GuiContext& gui, const std::string& suggested_name) {
    return text_path_only(gui, gui.save_file_dialog("Salvar como", std::string(), suggested_name), true);
}

float toolbar_button_width(std::string_view label) {
    ImFont* font = font_of(FontFamily::Proportional, kToolbarLabelSize);
    const float w = text_extent(font, kToolbarLabelSize, label).x;
    return std::max(w + 14.0f, 50.0f);
}

bool toolbar_button(const Palette& palette, IconId icon, std::string_view label, bool selected, bool enabled,
                    std::string_view tooltip) {
    const ImVec2 size(toolbar_button_width(label), kToolbarHeight);
    // The label serves as the ID, so two buttons with one label need different parent IDs.
    push_text_id(label);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + size.x, min.y + size.y);
    // A disabled button still senses the pointer, for its tooltip.
    ImGui::BeginDisabled(!enabled);
    const bool pressed = ImGui::InvisibleButton("##toolbar_button", size);
    focus_stop();
    ImGui::EndDisabled();
    // Without the flag ImGui reports a disabled item as not hovered, and its tooltip would not
    // show.
    const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
    const bool focused = enabled && item_has_keyboard_focus();
    describe_item(ItemRole::Button, label, min, max, enabled, selected);

    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (selected)
        dl->AddRectFilled(min, max, palette.u32(10), 6.0f);
    else if (enabled && hovered && hover_is_pointer())
        dl->AddRectFilled(min, max, palette.u32(1), 6.0f);
    if (selected) stroke_rect_inside(dl, min, max, 6.0f, 1.0f, palette[9]);
    // Drawn after the selection outline and thicker, so focus stays visible on a selected button.
    if (focused) stroke_rect_inside(dl, min, max, 6.0f, 2.5f, palette[9]);

    const float cx = (min.x + max.x) * 0.5f;
    // The icon is centred 15 points below the top, from 5.5 to 24.5; the label's centre lies at 36
    // of the 46 points.
    const ImVec2 icon_min(cx - kToolbarIconSize * 0.5f, min.y + 15.0f - kToolbarIconSize * 0.5f);
    const ImVec2 icon_max(icon_min.x + kToolbarIconSize, icon_min.y + kToolbarIconSize);
    paint_icon(dl, icon_min, icon_max, icon, enabled ? palette[7] : palette[6], enabled ? palette[9] : palette[6]);

    ImFont* font = font_of(FontFamily::Proportional, kToolbarLabelSize);
    paint_text_centred(dl, font, kToolbarLabelSize, ImVec2(cx, max.y - 10.0f), enabled ? palette[7] : palette[8],
                       label);

    if (hovered && !tooltip.empty()) hover_text(tooltip);
    ImGui::PopID();
    return pressed && enabled;
}

void message_panel(const Palette& palette, std::string_view title, std::string_view text, bool error) {
    // Rounded to 1/32 of a point: 101 available gives 28.28, which becomes 28.28125.
    const float space = std::round(ImGui::GetContentRegionAvail().y * 0.28f * 32.0f) / 32.0f;
    ImGui::Dummy(ImVec2(0, std::max(space, 0.0f)));
    centred_label(title, font_for(TextStyle::Heading), error ? palette[12] : palette[7]);
    ImGui::Dummy(ImVec2(0, 6.0f));
    centred_label(text, font_for(TextStyle::Body), palette[8]);
}

void full_width_label(std::string_view text, Color color) {
    const float left = ImGui::GetCursorScreenPos().x;
    const float width = ImGui::GetContentRegionAvail().x;
    wrapped_label(text, ImGui::GetFont(), ImGui::GetFontSize(), color, std::max(width, 1.0f));
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, left + width);
}

void cell_text(ImDrawList* painter, ImVec2 cell_min, ImVec2 cell_max, std::string_view text, FontFamily family,
               float size, Color color, bool right_aligned) {
    ImFont* font = font_of(family, size);
    // Only what can show is measured and painted; right-aligned text needs
    // its whole width.
    if (!right_aligned) text = text_within(text, font, size, cell_max.x - cell_min.x);
    const ImVec2 extent = text_extent(font, size, text);
    const float y = (cell_min.y + cell_max.y) * 0.5f - extent.y * 0.5f;
    // In a cell from 0 to 100, right-aligned text 40 wide starts at 54. Text wider than the cell
    // starts left of it and loses its beginning to the clip.
    const float x = right_aligned ? cell_max.x - 6.0f - extent.x : cell_min.x + 4.0f;
    // Must come before the painting, since paint_text_line reads the clip rectangle to choose
    // characters; `true` intersects it with the current one.
    painter->PushClipRect(cell_min, cell_max, true);
    paint_text_line(painter, font, size, ImVec2(x, y), color.u32(), text);
    painter->PopClipRect();
}

float hscroll_range(float m_width, std::size_t longest, float visible_width) {
    // Longer lines count as 2000 characters, which bounds the range. With m_width 8, 100
    // characters and 500 visible, the range is 800 - 500 + 60 = 360; 50 characters give -40,
    // raised to 0.
    const float chars = static_cast<float>(std::min<std::size_t>(longest, 2000));
    return std::max(0.0f, m_width * chars - visible_width + 60.0f);
}

void hscroll_strip(float& offset, std::size_t longest, float visible_width,
                   const std::function<void(float& offset, float range)>& content) {
    constexpr float kMonoSize = 13.5f;
    constexpr float kPointsPerNotch = 50.0f;
    const float m = text_extent(font_of(FontFamily::Monospace, kMonoSize), kMonoSize, "m").x;
    const float range = hscroll_range(m, longest, visible_width);

    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImRect area = window->InnerRect;
    area.ClipWith(window->ClipRect);
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && ImGui::IsMouseHoveringRect(area.Min, area.Max, false)) {
        const ImGuiIO& io = ImGui::GetIO();
        // Shift turns the vertical wheel into a horizontal one.
        const float wheel = io.MouseWheelH != 0.0f ? io.MouseWheelH : (io.KeyShift ? io.MouseWheel : 0.0f);
        // A positive wheel value lowers the offset: one notch takes 100 to 50.
        offset -= wheel * kPointsPerNotch;
    }
    // Runs without a wheel move too, as the range may have shrunk since the last frame.
    offset = std::min(range, std::max(0.0f, offset));
    if (range <= 0.0f) {
        offset = 0.0f;
        return;
    }
    const float left = ImGui::GetCursorScreenPos().x;
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::BeginGroup();
    content(offset, range);
    ImGui::EndGroup();
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, left + width);
    // `content` receives the offset by reference and may have moved it out of range.
    offset = std::min(range, std::max(0.0f, offset));
}

namespace {

// The tab's keys are free: no text field, dialog or popup takes them.
bool tab_keys_free(const ViewContext& ctx) {
    return ctx.keyboard_enabled && !text_field_has_keyboard() && !modal_layer_open() && !any_popup_open();
}

}  // namespace

bool focused_widget_key_pressed(const ViewContext& ctx, GuiContext& gui, Modifiers mods, Key key) {
    if (!tab_keys_free(ctx)) return false;
    // Drains the matching presses: several in one frame are reported as a single true.
    bool any = false;
    while (gui.keys().consume(key, mods)) any = true;
    // The key is the widget's: the toolkit does not also move the focus.
    if (any) ImGui::NavMoveRequestCancel();
    return any;
}

bool typing_key_pressed(const ViewContext& ctx, GuiContext& gui, Modifiers mods, Key key) {
    // The text field and the modal layer are not asked about here. && stops at the first false, so
    // nothing is consumed unless both conditions hold.
    return ctx.keyboard_enabled && !any_popup_open() && gui.keys().consume(key, mods);
}

bool shortcut_pressed(const ViewContext& ctx, GuiContext& gui, Modifiers mods, Key key, Repeats repeats) {
    if (!tab_keys_free(ctx)) return false;
    // Tested before the loop, so the key is still there for the focused widget to consume.
    if (key_of_focused_widget(key, mods) && keyboard_focus_shown()) return false;
    bool any = false;
    while (gui.keys().consume(key, mods, repeats)) any = true;
    return any;
}

}  // namespace miravel
