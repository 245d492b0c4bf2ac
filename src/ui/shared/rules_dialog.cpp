/*
 * Edits a set of comparison rules in a modal dialog that is drawn anew each frame. The caller
 * holds the edited copy in an optional, and its presence keeps the dialog open. rules_dialog draws
 * the controls through the body functions, which write straight into that copy, and empties the
 * optional once there is an answer.
 */
#include "ui/shared/rules_dialog.h"

#include <imgui.h>

#include <algorithm>

#include "ui/core/fonts.h"
#include "ui/core/keyboard_focus.h"
#include "ui/core/modal_dialog.h"
#include "ui/widgets/text_field.h"

namespace miravel {

namespace {

constexpr float kIndent = 22.0f;
constexpr int kMaxTolerance = 32767;

void strong(const char* text) {
    ImGui::PushFont(font_for(TextStyle::Heading));
    ImGui::TextUnformatted(text);
    ImGui::PopFont();
}

void rules_tolerance_field(Options& rules) {
    ImGui::Indent(kIndent);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Tolerância:");
    ImGui::SameLine();
    // The widget works on a clamped copy: a stored 40000 shows as 32767 and stays 40000 until the
    // user changes the value.
    int value = static_cast<int>(std::clamp<std::int64_t>(rules.tolerance_secs, 0, kMaxTolerance));
    ImGui::SetNextItemWidth(110.0f);
    if (ImGui::DragInt("##tolerancia", &value, 0.25f, 0, kMaxTolerance, "%d s", ImGuiSliderFlags_AlwaysClamp))
        rules.tolerance_secs = std::clamp(value, 0, kMaxTolerance);
    focus_stop();
    ImGui::Unindent(kIndent);
}

void rules_time_rows(Options& rules) {
    // The rows are greyed out rather than hidden, so the settings keep their values while times
    // are not compared.
    ImGui::BeginDisabled(!rules.compare_time);
    rules_tolerance_field(rules);
    ImGui::Checkbox("Ignorar diferença de horário de verão", &rules.ignore_dst);
    focus_stop();
    ImGui::Checkbox("Ignorar diferença de fuso horário (horas exatas)", &rules.ignore_timezone);
    focus_stop();
    ImGui::EndDisabled();
}

void rules_content_mode_radio(Options& rules) {
    ImGui::Indent(kIndent);
    struct Choice {
        const char* label;
        ContentMode mode;
    };
    constexpr Choice kChoices[] = {{"Byte a byte", ContentMode::Binary}, {"CRC", ContentMode::Crc},
                                   {"Regras de texto", ContentMode::Rules}};
    bool first = true;
    for (const Choice& c : kChoices) {
        // SameLine goes before each button but the first, which has to start its own indented
        // line.
        if (!first) ImGui::SameLine();
        first = false;
        if (ImGui::RadioButton(c.label, rules.content_mode == c.mode)) rules.content_mode = c.mode;
        focus_stop();
    }
    ImGui::Unindent(kIndent);
}

void rules_content_rows(Options& rules) {
    ImGui::BeginDisabled(!rules.compare_content);
    rules_content_mode_radio(rules);
    ImGui::Checkbox("Conteúdo igual prevalece sobre data e tamanho", &rules.content_overrides);
    focus_stop();
    ImGui::EndDisabled();
}

}  // namespace

void folder_rules_panel(GuiContext& gui, Options& rules) {
    strong("Testes rápidos");
    ImGui::Checkbox("Comparar o tamanho", &rules.compare_size);
    focus_stop();
    ImGui::Checkbox("Comparar data e hora", &rules.compare_time);
    focus_stop();
    // Drawn after its check box, so a click there enables or greys these rows in the same frame.
    rules_time_rows(rules);
    ImGui::Checkbox("Considerar maiúsculas e minúsculas nos nomes", &rules.compare_case);
    focus_stop();
    ImGui::Dummy(ImVec2(1, 8));
    strong("Conteúdo (precisa ler os arquivos)");
    ImGui::Checkbox("Comparar o conteúdo", &rules.compare_content);
    focus_stop();
    rules_content_rows(rules);
    ImGui::Dummy(ImVec2(1, 8));
    strong("Filtros de nomes");
    TextFieldOptions field;
    field.width = -1.0f;
    text_field(gui, "filtros", rules.filters, field);
    // Borrows the theme's dimmed text colour; without the matching pop, later text would stay
    // dimmed.
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextUnformatted("Separe com ;  Use - para excluir e barra no fim para pastas.\n"
                           "Exemplo: *.txt;*.md;-build\\;-*.tmp");
    ImGui::PopStyleColor();
}

void folder_rules_body(GuiContext& gui, std::optional<Options>& edited_rules) {
    if (edited_rules) folder_rules_panel(gui, *edited_rules);
}

std::optional<Options> rules_dialog(GuiContext& gui, std::optional<Options>& edited_rules) {
    if (!edited_rules) return std::nullopt;
    static const std::vector<std::string> kButtons = {"Aplicar", "Cancelar"};
    const auto answer =
        modal_dialog(gui, "Regras de comparação", kButtons, [&] { folder_rules_body(gui, edited_rules); });
    // No answer yet: the copy stays in place and the edits carry over to the next call.
    if (!answer) return std::nullopt;
    // Moved out before the reset, which destroys the held value. Any answer empties the optional
    // and so ends the dialog; only button 0 returns the copy.
    Options taken = std::move(*edited_rules);
    edited_rules.reset();
    if (*answer != 0) return std::nullopt;
    return taken;
}

}  // namespace miravel
