/*
 * Draws a static welcome block: the logo when there is one and, beside it, the program name above
 * a hint in another colour. The inner group keeps both lines stacked to the right of the logo.
 */
#include "ui/home.h"

#include <imgui.h>

namespace miravel {

void HomeView::ui(GuiContext&, ViewContext& ctx) {
    ImGui::SetCursorPos(ImVec2(24, 24));
    ImGui::BeginGroup();
    if (ctx.logo) ImGui::Image(ctx.logo, ImVec2(46, 46));
    ImGui::SameLine();
    ImGui::BeginGroup();
    ImGui::PushFont(font_of(FontFamily::Proportional, 24.0f));
    ImGui::TextUnformatted("Miravel");
    ImGui::PopFont();
    ImGui::PushStyleColor(ImGuiCol_Text, ctx.palette[8].vec4());
    ImGui::TextUnformatted("Escolha uma comparação ou arraste dois arquivos ou pastas para a janela.");
    ImGui::PopStyleColor();
    ImGui::EndGroup();
    ImGui::EndGroup();
}

}  // namespace miravel
