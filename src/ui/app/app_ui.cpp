// The second call of every frame: theme, close guard, shortcuts and dropped
// files, the three panels, the frame's requests and the pending dialog.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "platform/fs.h"
#include "ui/app/app.h"
#include "ui/app/app_dialogs.h"
#include "ui/app/menus.h"
#include "ui/core/keyboard_focus.h"
#include "ui/core/layout_settle.h"
#include "ui/core/modal_dialog.h"
#include "ui/core/sessions.h"
#include "ui/app/tabstrip.h"
#include "ui/core/theme.h"

namespace miravel {

namespace {

constexpr float kMenuPanelHeight = 32.0f;  // 3 + the 26-point interaction height + 3
const ImVec2 kMenuPanelMargin(6.0f, 3.0f);
constexpr float kStripMarginX = 8.0f;
constexpr float kStripMarginTop = 5.0f;

// The panels are placed anew every frame, so ImGui neither moves them nor stores their positions,
// and a click on one does not raise it above the windows in front.
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoNavFocus;

// Pushes one colour and three style variables; pop_panel_style takes off exactly that many, so the
// two must change together.
void push_panel_style(const Color& fill, ImVec2 padding) {
    ImGui::PushStyleColor(ImGuiCol_WindowBg, fill.vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
}

void pop_panel_style() {
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
}

}  // namespace

// A running file operation is tested before unsaved changes, because it only allows waiting or
// stopping, while unsaved changes can be discarded through ConfirmExit. With neither, the close
// goes ahead. close_confirmed_ skips both tests, so that the close sent after a screenshot is not
// held up.
void App::close_guard(GuiContext& gui) {
    if (!gui.close_requested() || close_confirmed_) return;
    auto running = [](const std::unique_ptr<Tab>& t) { return t->file_operation_running(); };
    auto unsaved = [](const std::unique_ptr<Tab>& t) { return t->has_unsaved_changes(); };
    if (std::any_of(tabs_.begin(), tabs_.end(), running)) {
        gui.cancel_close();
        pending_modal_ = modal::Message{"Operação em andamento",
                                        "Aguarde a operação de arquivos terminar ou pare-a antes de sair."};
    } else if (std::any_of(tabs_.begin(), tabs_.end(), unsaved)) {
        gui.cancel_close();
        pending_modal_ = modal::ConfirmExit{};
    }
}

void App::shortcuts_and_drops(GuiContext& gui) {
    // The keys wait while a menu or a list is open: they would act on what
    // lies beneath it (Ctrl+W closing the tab under a row's menu).
    if (!any_popup_open()) {
        KeyQueue& keys = gui.keys();
        if (keys.consume(Key::T, {.ctrl = true})) active_ = 0;
        if (keys.consume(Key::W, {.ctrl = true})) close_tab(active_);
        if (keys.consume(Key::D, {.ctrl = true, .shift = true})) {
            // Only the setting changes here: ui has already compared it with applied_theme_ in
            // this frame, so the new colours appear on the next one.
            config_.dark = !config_.dark;
            save_config();
        }
        if (keys.consume(Key::F1)) pending_modal_ = modal::Help{};
    }

    const std::vector<std::string>& dropped = gui.dropped_files();
    if (dropped.empty()) return;
    // Every path is checked before anything opens, so one refused path turns down the whole drop.
    for (const std::string& path : dropped) {
        if (auto refused = path_not_text_message(path)) {
            pending_modal_ = modal::Message{"Não foi possível abrir", std::move(*refused)};
            return;
        }
    }
    // A single folder has nothing to be compared with yet, so it fills the left side of a folder
    // session that opens without running. Other drops, including one whose metadata cannot be
    // read, go to session_from_paths and run at once.
    if (dropped.size() == 1) {
        auto meta = file_metadata(dropped.front());
        if (meta.ok() && meta->is_dir) {
            Session s = session_for_kind(SessionKind::Folder);
            s.paths = {dropped.front(), std::string()};
            open_session(std::move(s), false, gui);
            return;
        }
    }
    open_session(session_from_paths(dropped), true, gui);
}

// Carries out what the active tab asked for while it was drawn. Waiting until its ui call has
// returned keeps the list of tabs from changing under the tab that is still drawing. The sessions
// are moved out, so the actions can be used only once.
void App::apply_actions(std::vector<AppAction>& actions, GuiContext& gui) {
    for (AppAction& action : actions) {
        switch (action.kind) {
            case AppAction::Kind::OpenAndRun: open_session(std::move(action.session), true, gui); break;
            case AppAction::Kind::Open: open_session(std::move(action.session), false, gui); break;
            case AppAction::Kind::SaveConfig: save_config(); break;
        }
    }
}

void App::ui(GuiContext& gui) {
    keyboard_focus_begin_frame(gui.keys(), gui.window_focused());
    // applied_theme_ is empty before the first frame, which forces the first application; after
    // that the theme is set again only when the setting differs.
    if (!applied_theme_ || *applied_theme_ != config_.dark) {
        apply_theme(config_.dark);
        gui.set_window_theme(config_.dark);
        applied_theme_ = config_.dark;
    }
    const Palette palette = palette_for(config_.dark);

    // Runs before the shortcuts: a dialog it stores blocks them in this same frame.
    close_guard(gui);
    if (!pending_modal_ && !modal_layer_open()) shortcuts_and_drops(gui);

    const ImVec2 display = ImGui::GetIO().DisplaySize;

    // Menu bar panel. The bar's frame padding centres its text in the panel.
    push_panel_style(palette[slot::kWindow], kMenuPanelMargin);
    // Splits the height left over by the font evenly: a 14-point font gives (32 - 14) * 0.5 = 9
    // above and below. Both branches after BeginMenuBar pop this value, which keeps the style
    // stack balanced.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(ImGui::GetStyle().FramePadding.x, (kMenuPanelHeight - ImGui::GetFontSize()) * 0.5f));
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(display.x, kMenuPanelHeight));
    ImGui::Begin("##menu_panel", nullptr, kPanelFlags | ImGuiWindowFlags_MenuBar);
    {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // The window's own clip rectangle could cut the line off, so it is drawn with the whole
        // display as its clip area. The half-point offset puts a one-point line inside the panel's
        // last row, from 31 to 32.
        dl->PushClipRectFullScreen();
        dl->AddLine(ImVec2(0, kMenuPanelHeight - 0.5f), ImVec2(display.x, kMenuPanelHeight - 0.5f), palette.u32(slot::kBorder));
        dl->PopClipRect();
    }
    if (ImGui::BeginMenuBar()) {
        ImGui::PopStyleVar();  // menus and their popups use the normal padding
        menu_bar(*this, gui, kMenuPanelMargin);
        ImGui::EndMenuBar();
    } else {
        ImGui::PopStyleVar();
    }
    ImGui::End();
    pop_panel_style();

    // Tab strip panel.
    std::vector<StripTab> strip = strip_tabs(tabs_);
    // Keeps the width positive in a tiny window: a display 10 wide would otherwise give 10 - 16 =
    // -6.
    const float strip_width = std::max(display.x - 2 * kStripMarginX, 1.0f);
    // Laid out before the panel begins, because the resulting height sizes this panel and the top
    // of the central one.
    StripLayout layout = layout_strip(strip, strip_width);
    const float strip_panel_h = kStripMarginTop + layout.height;
    push_panel_style(palette[slot::kTabStrip], ImVec2(kStripMarginX, kStripMarginTop));
    ImGui::SetNextWindowPos(ImVec2(0, kMenuPanelHeight));
    ImGui::SetNextWindowSize(ImVec2(display.x, strip_panel_h));
    ImGui::Begin("##tab_strip_panel", nullptr, kPanelFlags | ImGuiWindowFlags_NoScrollWithMouse);
    std::optional<std::size_t> close_request;
    {
        const ImVec2 origin(kStripMarginX, kMenuPanelHeight + kStripMarginTop);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // Under the tabs: the active tab is painted over it and opens onto the content.
        const float line_y = origin.y + layout.height - 0.5f;
        dl->PushClipRectFullScreen();
        dl->AddLine(ImVec2(0, line_y), ImVec2(display.x, line_y), palette.u32(slot::kTabStripLine), 1.0f);
        dl->PopClipRect();
        tab_strip(strip, layout, origin, active_, palette, close_request);
    }
    ImGui::End();
    pop_panel_style();
    // Closing waits until the strip is finished, since strip and layout describe the tabs as they
    // were before it.
    if (close_request) close_tab(*close_request);

    // Central panel.
    const float central_top = kMenuPanelHeight + strip_panel_h;
    std::vector<AppAction> actions;
    push_panel_style(palette[slot::kPanel], ImVec2(0, 0));
    ImGui::SetNextWindowPos(ImVec2(0, central_top));
    ImGui::SetNextWindowSize(ImVec2(display.x, std::max(display.y - central_top, 0.0f)));
    ImGui::Begin("##central_panel", nullptr, kPanelFlags);
    // Begin has already taken these values for the panel; popping them now keeps the zero padding
    // away from the windows the tab opens inside it.
    pop_panel_style();
    {
        ViewContext ctx{config_, actions, logo_, palette, !pending_modal_.has_value()};
        // Sets the widget IDs of one tab apart from those of another, so equal labels in two tabs
        // do not share ImGui state.
        ImGui::PushID(static_cast<int>(active_));
        tabs_[active_]->ui(gui, ctx);
        ImGui::PopID();
    }
    ImGui::End();

    apply_actions(actions, gui);
    // Comes after the actions, so a dialog stored by one of them is drawn in this same frame, and
    // a tab removed by an answer has already finished drawing.
    show_modals(*this, gui);
    keyboard_focus_end_frame();
    request_frames_while_layout_settles(gui);
}

}  // namespace miravel
