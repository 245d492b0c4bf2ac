/*
 * Draws the menu bar afresh on each call and turns a click into a change on the App. menu_bar is
 * the way in and needs a current window whose menu bar has been begun; it submits the menus in
 * turn and the theme pill last. Nothing is kept here between calls: theme and zoom go into the
 * App's Config, which is then saved, while a dialog is only requested, by leaving a Modal in
 * pending_modal.
 */
#include "ui/app/menus.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <numbers>

#include "ui/core/keyboard_focus.h"
#include "ui/core/sessions.h"
#include "ui/core/theme.h"
#include "ui/widgets/widget_paint.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

constexpr float kToggleHeight = 26.0f;
constexpr float kToggleFontSize = 13.0f;

// A menu of the bar; its button is in the Tab order while the menu is shut.
bool bar_menu(const char* label) {
    // A true result obliges the caller to call EndMenu, a false one forbids it. While the menu is
    // open the current window is its popup, no longer the bar.
    const bool open = ImGui::BeginMenu(label);
    if (!open) focus_stop();
    return open;
}

void menu_new_session(App& app, GuiContext& gui) {
    // The cast needs the values of SessionKind to run from 0 without gaps up to kSessionKindCount
    // - 1.
    for (int k = 0; k < kSessionKindCount; ++k) {
        auto kind = static_cast<SessionKind>(k);
        if (ImGui::MenuItem(kind_label(kind))) app.open_session(session_for_kind(kind), false, gui);
    }
}

void menu_session(App& app, GuiContext& gui) {
    if (ImGui::BeginMenu("Nova")) {
        menu_new_session(app, gui);
        ImGui::EndMenu();
    }
    if (ImGui::MenuItem("Início", "Ctrl+T")) app.set_active(0);
    std::optional<Session> session = app.tabs()[app.active()]->session();
    // Without a session the entry is disabled and cannot be clicked; the second test guards the
    // dereference below.
    if (ImGui::MenuItem("Salvar sessão…", nullptr, false, session.has_value()) && session)
        app.pending_modal() = modal::SaveSession{proposed_session_name(*session)};
    ImGui::Separator();
    if (ImGui::MenuItem("Fechar aba", "Ctrl+W", false, app.active() != 0)) app.close_tab(app.active());
    if (ImGui::MenuItem("Sair")) gui.send_close();
}

void menu_view(App& app, GuiContext& gui) {
    // Unlike MenuItem, a radio button does not close the menu it sits in, so each branch closes
    // the popup itself.
    if (ImGui::RadioButton("Tema claro", !app.config().dark)) {
        app.config().dark = false;
        app.save_config();
        ImGui::CloseCurrentPopup();
    }
    if (ImGui::RadioButton("Tema escuro", app.config().dark)) {
        app.config().dark = true;
        app.save_config();
        ImGui::CloseCurrentPopup();
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Aumentar zoom")) zoom_step(app, gui, 0.1f);
    if (ImGui::MenuItem("Diminuir zoom")) zoom_step(app, gui, -0.1f);
    if (ImGui::MenuItem("Zoom normal")) zoom_step(app, gui, 0.0f);
}

void menu_tools(std::optional<Modal>& pending) {
    if (ImGui::MenuItem("Opções…")) pending = modal::Preferences{};
}

void menu_help(std::optional<Modal>& pending) {
    if (ImGui::MenuItem("Como usar e atalhos", "F1")) pending = modal::Help{};
    if (ImGui::MenuItem("Sobre o Miravel")) pending = modal::About{};
}

}  // namespace

std::string proposed_session_name(const Session& session) {
    return session.name.empty() ? session_title(session) : session.name;
}

void zoom_step(App& app, GuiContext& gui, float step) {
    // Step 0 means reset, not "no change". Otherwise the limits apply after adding: at zoom 2.0 a
    // step of 0.1 gives 2.1, which is cut back to 2.0.
    float zoom = step == 0.0f ? 1.0f : std::min(std::max(gui.zoom() + step, kMinZoom), kMaxZoom);
    gui.set_zoom(zoom);
    app.config().zoom = zoom;
    app.save_config();
}

void theme_toggle(App& app, const Palette& palette, ImVec2 top_right) {
    // The label names the theme a click leads to, not the one in use.
    const char* label = palette.dark ? "Modo claro" : "Modo escuro";
    ImFont* font = font_of(FontFamily::Proportional, kToggleFontSize);
    ImGui::PushFont(font);
    const ImVec2 text = text_extent(label);
    ImGui::PopFont();

    // The 42 points are 31 before the text, which hold the symbol, and 11 after it. The left edge
    // follows from this width, so the right edge stays put when the label changes.
    const ImVec2 size(text.x + 42.0f, kToggleHeight);
    const ImVec2 min(top_right.x - size.x, top_right.y);
    const ImVec2 max(min.x + size.x, min.y + size.y);
    ImGui::SetCursorScreenPos(min);
    const bool clicked = ImGui::InvisibleButton("##theme_toggle", size);
    focus_stop();
    const bool hovered = ImGui::IsItemHovered();
    const bool highlighted = hovered || has_keyboard_focus(ImGui::GetItemID());

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImU32 fill = palette.u32(highlighted ? 10 : 1);
    dl->AddRectFilled(min, max, fill, 13.0f);
    dl->AddRect(min, max, palette.u32(highlighted ? 9 : 5), 13.0f, 0, highlighted ? 2.0f : 1.0f);

    const ImVec2 c(min.x + 17.0f, (min.y + max.y) * 0.5f);
    if (palette.dark) {
        dl->AddCircleFilled(c, 3.8f, palette.u32(slot::kAmber));
        // Eight rays, 45 degrees apart, each from radius 5.8 to 8.0 around the disc: i = 2 gives
        // the direction (0, 1), straight down on the screen.
        for (int i = 0; i < 8; ++i) {
            float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4.0f;
            ImVec2 d(std::cos(a), std::sin(a));
            dl->AddLine(ImVec2(c.x + d.x * 5.8f, c.y + d.y * 5.8f), ImVec2(c.x + d.x * 8.0f, c.y + d.y * 8.0f),
                        palette.u32(slot::kAmber), 1.4f);
        }
    } else {
        dl->AddCircleFilled(c, 6.5f, palette.u32(slot::kAccent));
        // A second disc in the pill's own fill covers the upper right of the first and leaves a
        // crescent; it must use the same fill, highlighted or not.
        dl->AddCircleFilled(ImVec2(c.x + 3.4f, c.y - 2.6f), 5.6f, fill);
    }
    draw_text(dl, font, font->FontSize * ImGui::GetIO().FontGlobalScale, ImVec2(min.x + 31.0f, c.y - text.y * 0.5f),
              palette.u32(slot::kText), label);

    if (hovered) hover_text("Alternar o tema (Ctrl+Shift+D)");
    if (clicked) {
        app.config().dark = !app.config().dark;
        app.save_config();
    }
}

void menu_bar(App& app, GuiContext& gui, ImVec2 margin) {
    const ImRect bar = ImGui::GetCurrentWindow()->MenuBarRect();
    if (bar_menu("Sessão")) {
        menu_session(app, gui);
        ImGui::EndMenu();
    }
    if (bar_menu("Exibir")) {
        menu_view(app, gui);
        ImGui::EndMenu();
    }
    if (bar_menu("Ferramentas")) {
        menu_tools(app.pending_modal());
        ImGui::EndMenu();
    }
    if (bar_menu("Ajuda")) {
        menu_help(app.pending_modal());
        ImGui::EndMenu();
    }
    // Built from `dark` as it stands now, after the menus above.
    theme_toggle(app, palette_for(app.config().dark), ImVec2(bar.Max.x - margin.x, bar.Min.y + margin.y));
}

}  // namespace miravel
