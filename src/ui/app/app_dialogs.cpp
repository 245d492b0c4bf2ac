/*
 * Draws the dialog waiting in the App's pending_modal slot and carries out the button chosen.
 * show_modals takes the Modal out of the slot, hands it to the function for its type, and puts it
 * back if that function returns true, meaning the dialog is still open. Those functions draw
 * through modal_dialog, whose result stays empty until there is an answer and then holds the
 * button's position in the list passed to it.
 */
#include "ui/app/app_dialogs.h"

#include <imgui.h>

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <type_traits>

#include "engine/unicode.h"
#include "engine/utf8.h"
#include "settings/config_store.h"
#include "ui/app/cmdline.h"
#include "ui/core/keyboard_focus.h"
#include "ui/core/modal_dialog.h"
#include "ui/core/theme.h"
#include "ui/widgets/text_field.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

void text(const std::string& s) { plain_text(s); }

struct ShortcutRow {
    const char* key;
    const char* description;
};

// Display text only: the keys are acted on elsewhere, for instance in App::shortcuts_and_drops for
// Ctrl+T, Ctrl+W and Ctrl+Shift+D, so a changed binding has to be changed here too.
constexpr ShortcutRow kShortcuts[] = {
    {"Ctrl+T", "Ir para o Início"},
    {"Ctrl+W", "Fechar a aba (ou botão do meio sobre ela)"},
    {"Ctrl+Shift+D", "Alternar entre modo claro e escuro"},
    {"Ctrl+S", "Salvar"},
    {"F5", "Atualizar ou recarregar"},
    {"Alt+↓ / Alt+↑", "Próxima / anterior diferença ou conflito"},
    {"Ctrl+→ / Ctrl+←", "Copiar para a direita / esquerda"},
    {"Ctrl+Z / Ctrl+Y", "Desfazer / refazer (texto)"},
    {"Ctrl+F e F3", "Localizar e localizar o próximo (texto)"},
    {"Setas", "Mover a seleção; ← → recolhem e expandem pastas"},
    {"Enter", "Abrir o item ou editar a linha"},
    {"Delete", "Excluir os itens selecionados (pastas)"},
    {"Tab", "Passar o foco entre os controles"},
};

std::string tab_title_at(const App& app, std::size_t i) { return i < app.tabs().size() ? app.tabs()[i]->title() : ""; }

// Returns true while the dialog stays open.
bool confirm_close_tab(App& app, GuiContext& gui, const modal::ConfirmCloseTab& m) {
    const std::string body = fmt::format("“{}” tem alterações que ainda não foram salvas.", tab_title_at(app, m.index));
    auto answer =
        modal_dialog(gui, "Alterações não salvas", {"Salvar", "Descartar", "Cancelar"}, [&] { text(body); });
    if (!answer) return true;
    // The index was stored when the dialog was asked for, so it is checked again before use; if no
    // tab has it now, the dialog just closes.
    if (m.index >= app.tabs().size()) return false;
    if (*answer == 0) {
        Tab& tab = *app.tabs()[m.index];
        // The tab goes only if the save succeeded and left nothing unsaved. A failed save stores a
        // Message, which show_modals draws on the next frame.
        auto saved = tab.save_pending(gui);
        if (!saved)
            app.pending_modal() = modal::Message{"Não foi possível salvar", saved.error()};
        else if (!tab.has_unsaved_changes())
            app.remove_tab(m.index);
    } else if (*answer == 1) {
        app.remove_tab(m.index);
    }
    return false;
}

bool confirm_exit(App& app, GuiContext& gui) {
    auto answer = modal_dialog(gui, "Sair do Miravel", {"Descartar e sair", "Cancelar"}, [&] {
        text("Há alterações não salvas em:");
        for (const auto& tab : app.tabs())
            if (tab->has_unsaved_changes()) text(fmt::format("• {}", tab->title()));
        text("Para salvar, cancele e use Ctrl+S em cada aba.");
    });
    if (!answer) return true;
    if (*answer == 0) {
        // close_guard lets a close through once it is confirmed; without this call it would find
        // the same unsaved tabs and bring this dialog back.
        app.confirm_close();
        gui.send_close();
    }
    return false;
}

// Takes the Modal by reference because m.name is the text field's buffer: show_modals puts the
// edited Modal back, so what was typed survives from frame to frame.
bool save_session(App& app, GuiContext& gui, modal::SaveSession& m) {
    auto answer = modal_dialog(gui, "Salvar sessão", {"Salvar", "Cancelar"}, [&] {
        text("Nome da sessão (um nome já usado é substituído):");
        TextFieldOptions field;
        field.width = -FLT_MIN;
        text_field(gui, "session_name", m.name, field);
    });
    if (!answer) return true;
    if (*answer != 0) return false;
    std::string name = trim_white_space(m.name);
    // A name of blanks only, such as three spaces, trims to nothing and keeps the dialog open
    // despite the answer.
    if (name.empty()) return true;
    std::optional<Session> session = app.tabs()[app.active()]->session();
    if (!session) return false;
    session->name = name;
    auto& sessions = app.config().sessions;
    // An earlier session with exactly this name goes first, so the new one replaces it; names that
    // differ in letter case count as different here.
    std::erase_if(sessions, [&](const Session& s) { return s.name == name; });
    push_session(sessions, std::move(*session));
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const Session& a, const Session& b) { return session_name_less(a.name, b.name); });
    app.save_config();
    return false;
}

bool help(GuiContext& gui) {
    auto answer = modal_dialog(gui, "Como usar e atalhos", {"Fechar"}, [] {
        text("1. Escolha um tipo de comparação na tela Início.\n"
             "2. Informe os caminhos (digite, procure ou arraste) e clique em Comparar.\n"
             "3. Nas pastas, dois cliques abrem um par de arquivos.\n"
             "4. Copie trechos ou arquivos e salve. Gravações em pastas sempre pedem confirmação.");
        ImGui::Dummy(ImVec2(0, 8));
        shortcut_table();
    });
    return !answer;
}

bool about(App& app, GuiContext& gui) {
    auto answer = modal_dialog(gui, "Sobre o Miravel", {"Fechar"}, [&] {
        ImGui::Image(app.logo(), ImVec2(72, 72));
        text(fmt::format("Miravel {}", kVersion));
        text("Comparação, mesclagem e sincronização de arquivos e pastas.");
    });
    return !answer;
}

// Edits the live Config, so closing the dialog has nothing left to apply. The configuration is
// saved in the frame of a change, not in every frame the dialog is open; App::ui picks up a new
// theme on the next frame.
bool preferences(App& app, GuiContext& gui) {
    bool changed = false;
    auto answer = modal_dialog(gui, "Opções", {"Fechar"}, [&] {
        Config& cfg = app.config();
        changed |= ImGui::Checkbox("Enviar para a Lixeira o que for substituído ou excluído", &cfg.use_trash);
        focus_stop();
        if (!cfg.use_trash) text("Atenção: exclusões e substituições serão definitivas.");
        changed |= ImGui::Checkbox("Tema escuro", &cfg.dark);
        focus_stop();
        if (ImGui::Button("Limpar a lista de sessões recentes")) {
            cfg.recent.clear();
            changed = true;
        }
        focus_stop();
    });
    if (changed) app.save_config();
    return !answer;
}

// Also the last branch in show_modals, so a new kind of Modal without a branch of its own fails to
// compile unless it converts to modal::Message.
bool message(GuiContext& gui, const modal::Message& m) {
    auto answer = modal_dialog(gui, m.title, {"Entendi"}, [&] { text(m.text); });
    return !answer;
}

}  // namespace

// Walks whole code points, so multi-byte white space is trimmed as well. For "  a b " begin
// becomes 2 and end moves to 3 after the a and to 5 after the b, which gives the three bytes "a b"
// with the inner space kept. The text goes through utf8_lossy first, so for invalid UTF-8 the
// result may differ from the input's bytes. Empty or all-blank input gives an empty string.
std::string trim_white_space(const std::string& s) {
    const std::string text = utf8_lossy(s);
    std::size_t begin = 0, end = text.size();
    std::size_t pos = 0;
    bool seen = false;
    while (pos < text.size()) {
        std::size_t at = pos;
        char32_t cp = next_code_point(text, pos);
        if (is_white_space(cp)) continue;
        if (!seen) begin = at;
        seen = true;
        end = pos;
    }
    return seen ? text.substr(begin, end - begin) : std::string();
}

void shortcut_table() {
    if (!ImGui::BeginTable("##shortcuts", 2, ImGuiTableFlags_RowBg)) return;
    ImGui::TableSetupColumn("##key", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("##what", ImGuiTableColumnFlags_WidthStretch);
    for (const auto& row : kShortcuts) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        ImGui::PushFont(font_for(TextStyle::Monospace));
        ImGui::PushTextWrapPos(-1.0f);  // keys never wrap; their column fits them
        ImGui::TextUnformatted(row.key);
        ImGui::PopTextWrapPos();
        ImGui::PopFont();
        ImGui::TableSetColumnIndex(1);
        ImGui::TextUnformatted(row.description);
    }
    ImGui::EndTable();
}

void show_modals(App& app, GuiContext& gui) {
    if (!app.pending_modal()) return;
    Modal modal = std::move(*app.pending_modal());
    // A moved-from optional still counts as full, so it is emptied explicitly; otherwise the test
    // at the end would take it for a new dialog and drop the open one.
    app.pending_modal().reset();
    const bool open = std::visit(
        [&](auto& m) -> bool {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, modal::ConfirmCloseTab>)
                return confirm_close_tab(app, gui, m);
            else if constexpr (std::is_same_v<M, modal::ConfirmExit>)
                return confirm_exit(app, gui);
            else if constexpr (std::is_same_v<M, modal::SaveSession>)
                return save_session(app, gui, m);
            else if constexpr (std::is_same_v<M, modal::Help>)
                return help(gui);
            else if constexpr (std::is_same_v<M, modal::About>)
                return about(app, gui);
            else if constexpr (std::is_same_v<M, modal::Preferences>)
                return preferences(app, gui);
            else
                return message(gui, m);
        },
        modal);
    // Something stored during the dialog (a failed write) takes its place.
    if (open && !app.pending_modal()) app.pending_modal() = std::move(modal);
}

}  // namespace miravel
