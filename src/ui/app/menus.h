#pragma once
// The menu bar: "Sessão", "Exibir", "Ferramentas", "Ajuda" and the theme
// switch at its right end. Every entry acts on the App at once.

#include <imgui.h>

#include <string>

#include "platform/gui_context.h"
#include "ui/app/app.h"
#include "ui/core/theme.h"

namespace miravel {

// Draws the menus into the current menu bar; `margin` is the panel's inner
// margin (the switch keeps it from the right edge and the top).
void menu_bar(App& app, GuiContext& gui, ImVec2 margin);

// New zoom = 1.0 for step 0, else the toolkit's current zoom + step limited to
// 0.7..2.0; set in the toolkit and in the Config, then config.json is written.
void zoom_step(App& app, GuiContext& gui, float step);

// What "Salvar sessão…" offers: the session's name, else its default title.
std::string proposed_session_name(const Session& session);

// The pill that switches the theme, its top-right corner at `top_right`.
void theme_toggle(App& app, const Palette& palette, ImVec2 top_right);

}  // namespace miravel
