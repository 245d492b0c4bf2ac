/*
 * Draws the home tab: a side panel with a search field and three session lists, an edge that
 * resizes it, and the main area with the cards. HomeView::ui lays these out from left to right at
 * one height and asks the delete question last. Clicks in the lists change the selection or queue
 * entries in ctx.actions, which are carried out after the frame. The selection and pending_delete
 * hold positions in the configuration's lists, so they are valid only while those lists keep their
 * order.
 */
#include "ui/home/home.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "engine/unicode.h"
#include "ui/core/keyboard_focus.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/text_field.h"
#include "ui/core/modal_dialog.h"
#include "ui/home/session_row.h"
#include "ui/core/sessions.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

constexpr float kSideMargin = 8.0f;
constexpr float kMainMargin = 24.0f;
constexpr float kEdgeWidth = 5.0f;  // the grab between the two panels

// An unframed section that remembers whether the user closed it.
bool section(const char* label) {
    // The node pushes nothing onto the tree stack, so callers must not call TreePop and have to
    // indent the content themselves. ImGui keeps the open state under the label's id, so renaming
    // a label opens its section again.
    const bool open = ImGui::TreeNodeEx(label, ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_NoTreePushOnOpen |
                                                   ImGuiTreeNodeFlags_SpanAvailWidth);
    focus_stop();
    return open;
}

// The text is shown as it stands, so a percent sign is no format code. A wrap position of 0 breaks
// lines at the right edge of the panel.
void weak_text(const Palette& palette, const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, palette[slot::kWeakText].vec4());
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

void new_session_list(ViewContext& ctx) {
    // Buttons that show their frame only under the pointer.
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0f, 0.5f));
    // The cast relies on the kinds being numbered from 0 without gaps. Each button is as wide as
    // the panel, and a click only queues the action, so the loop finishes undisturbed.
    for (int k = 0; k < kSessionKindCount; ++k) {
        const auto kind = static_cast<SessionKind>(k);
        ImGui::PushID(k);
        if (ImGui::Button(kind_label(kind), ImVec2(-FLT_MIN, 0))) ctx.actions.push_back(OpenAndRun{session_for_kind(kind)});
        focus_stop();
        describe_last_item(ItemRole::Button, kind_label(kind));
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
}

}  // namespace

// `query` must already be in lower case, since only the row's own texts are lowered here. The
// paths are joined with a space, so a query may run from one into the next: "txt /b" finds the
// pair "/a/one.txt" and "/b/two.txt".
bool filter_matches(std::string_view query, std::string_view row_text, const std::vector<std::string>& paths) {
    if (query.empty()) return true;
    if (to_lower_unicode(row_text).find(query) != std::string::npos) return true;
    std::string joined;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += paths[i];
    }
    return to_lower_unicode(joined).find(query) != std::string::npos;
}

std::string delete_session_text(std::string_view name) {
    return fmt::format("Excluir a sessão “{}”? Os arquivos comparados não são afetados.", name);
}

void HomeView::ui(GuiContext& gui, ViewContext& ctx) {
    // Kept at 1 or more because ImGui reads a child height of 0 as "use the rest" and a negative
    // one as a distance from the end.
    const float height = std::max(ImGui::GetContentRegionAvail().y, 1.0f);

    side_panel(gui, ctx, height);
    ImGui::SameLine(0, 0);
    side_panel_edge(ctx.palette, height);
    ImGui::SameLine(0, 0);

    ImGui::PushStyleColor(ImGuiCol_ChildBg, ctx.palette[slot::kPanel].vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kMainMargin, kMainMargin));
    ImGui::BeginChild("##home_main", ImVec2(0, height), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    // Colour and padding are taken up by BeginChild, so they are popped right after it; otherwise
    // the cards would inherit them. EndChild must follow whatever BeginChild returned.
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    card_area(ctx);
    ImGui::EndChild();

    delete_confirmation(gui, ctx);
}

// The outer child does not scroll. The lists sit in a child of their own that takes the remaining
// height, so the heading and the search field stay in place while the lists move.
void HomeView::side_panel(GuiContext& gui, ViewContext& ctx, float height) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ctx.palette[slot::kFaint].vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kSideMargin, kSideMargin));
    ImGui::BeginChild("##home_side", ImVec2(side_width_, height), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar |
                          ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();

    ImGui::Dummy(ImVec2(0, 6));
    ImGui::PushStyleColor(ImGuiCol_Text, ctx.palette[slot::kText].vec4());
    ImGui::TextUnformatted("Sessões");
    ImGui::PopStyleColor();
    TextFieldOptions field;
    field.hint = "Buscar sessão";
    field.width = -FLT_MIN;
    text_field(gui, "search", search, field);
    describe_last_item(ItemRole::TextField, "Buscar sessão");
    // Lowered here once a frame, as filter_matches expects.
    const std::string query = to_lower_unicode(search);  // not trimmed

    ImGui::BeginChild("##home_lists", ImVec2(0, 0));
    lists(ctx, query);
    ImGui::EndChild();

    ImGui::EndChild();
}

void HomeView::side_panel_edge(const Palette& palette, float height) {
    const ImVec2 min = ImGui::GetCursorScreenPos();
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);  // dragged with the pointer only
    ImGui::InvisibleButton("##home_side_edge", ImVec2(kEdgeWidth, height));
    ImGui::PopItemFlag();
    const bool hot = ImGui::IsItemHovered() || ImGui::IsItemActive();
    if (hot) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    // Both this test and the next one hold in the frame of the press, so the start width must be
    // stored first. The width is then always start plus total drag: from 240, a drag of 30 gives
    // 270 if the limits allow it. Going past a limit and back therefore causes no drift. The panel
    // is already drawn by now and takes the new width in the next frame.
    if (ImGui::IsItemActivated()) drag_start_width_ = side_width_;
    if (ImGui::IsItemActive())
        side_width_ = std::clamp(drag_start_width_ + ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0.0f).x,
                                 kSidePanelMinWidth, kSidePanelMaxWidth);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(min, ImVec2(min.x + kEdgeWidth, min.y + height), palette.u32(slot::kPanel));
    const float x = min.x + 0.5f;
    dl->AddLine(ImVec2(x, min.y), ImVec2(x, min.y + height), palette.u32(hot ? 9 : 6), hot ? 2.0f : 1.0f);
}

// `i` counts positions in the full list, not among the filtered rows. If a search leaves just the
// fourth session, a click still selects index 3, and the selection stays right when the search is
// cleared.
void HomeView::lists(ViewContext& ctx, const std::string& query) {
    // The rows of this frame are drawn from copies: a click may change the
    // lists only through the actions carried out after the frame.
    const std::vector<Session> saved = ctx.config.sessions;
    const std::vector<Session> recent = ctx.config.recent;
    ImGui::PushStyleVar(ImGuiStyleVar_IndentSpacing, 8.0f);

    if (section("Nova")) {
        ImGui::Indent();
        new_session_list(ctx);
        ImGui::Unindent();
    }

    if (section("Salvas")) {
        ImGui::Indent();
        // The two lists number their rows from 0 alike, so each needs an id scope of its own.
        ImGui::PushID("saved");
        // Shown for an empty list only; a search without hits leaves the section blank.
        if (saved.empty()) weak_text(ctx.palette, "Nenhuma sessão salva.\nUse o menu Sessão > Salvar sessão.");
        for (std::size_t i = 0; i < saved.size(); ++i) {
            if (!filter_matches(query, saved[i].name, saved[i].paths)) continue;
            ImGui::PushID(static_cast<int>(i));
            // Read before the click is handled, so a newly chosen row is highlighted from the next
            // frame.
            const bool selected = selection == HomeSelection::saved(i);
            if (session_row(ctx.actions, saved[i], saved[i].name, selected)) selection = HomeSelection::saved(i);
            ImGui::PopID();
        }
        ImGui::PopID();
        ImGui::Unindent();
    }

    if (section("Recentes")) {
        ImGui::Indent();
        ImGui::PushID("recent");
        if (recent.empty()) weak_text(ctx.palette, "Nada aberto ainda.");
        for (std::size_t i = 0; i < recent.size(); ++i) {
            // The title is worked out here and used for both the search and the row, so a search
            // finds what the user sees.
            const std::string title = session_title(recent[i]);
            if (!filter_matches(query, title, recent[i].paths)) continue;
            // Two recent sessions may share a title.
            ImGui::PushID(static_cast<int>(i));
            const bool selected = selection == HomeSelection::recent(i);
            if (session_row(ctx.actions, recent[i], title, selected)) selection = HomeSelection::recent(i);
            ImGui::PopID();
        }
        ImGui::PopID();
        ImGui::Unindent();
    }

    ImGui::PopStyleVar();
}

// Runs in each frame while a deletion is pending. Without an answer it returns and keeps
// pending_delete, so the dialog is shown again in the next frame.
void HomeView::delete_confirmation(GuiContext& gui, ViewContext& ctx) {
    if (!pending_delete) return;
    const std::size_t i = *pending_delete;
    // A reference to the live list, unlike the copies used for the rows. That works because the
    // rows of this frame are finished when this runs.
    std::vector<Session>& sessions = ctx.config.sessions;
    const std::string text = delete_session_text(i < sessions.size() ? sessions[i].name : std::string());
    static const std::vector<std::string> kButtons = {"Excluir", "Cancelar"};
    const auto answer = modal_dialog(gui, "Excluir sessão", kButtons, [&] { plain_text(text); });
    if (!answer) return;
    // Answers follow the order of kButtons, so 0 is "Excluir". The index is checked before the
    // erase, as it was for the name, because the list may have become shorter while the dialog was
    // open.
    if (*answer == 0 && i < sessions.size()) {
        sessions.erase(sessions.begin() + static_cast<std::ptrdiff_t>(i));
        ctx.actions.push_back(SaveConfig{});
        // Erasing moves the later sessions down by one: after removing index 1, the old index 2 is
        // 1. A kept selection could then mean another session, so it is cleared.
        selection = HomeSelection{};
    }
    // Reached with either button, and this is what closes the question.
    pending_delete.reset();
}

}  // namespace miravel
