// The home tab's main area: the heading, the frame of the selected session
// and the grid of kind cards.

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "ui/core/keyboard_focus.h"
#include "ui/widgets/accessibility.h"
#include "ui/home/home.h"
#include "ui/widgets/kind_icons.h"
#include "ui/core/sessions.h"
#include "ui/widgets/widget_paint.h"

namespace miravel {

namespace {

constexpr float kMaxGridWidth = 900.0f;
constexpr float kColumnStep = 202.0f;  // a card of at least 190 points and its gap
constexpr float kLogoSize = 46.0f;
constexpr float kKindIconSize = 64.0f;

// Without a logo an empty item of the same size takes its place, so the text keeps its position.
void home_header(const ViewContext& ctx) {
    if (ctx.logo)
        ImGui::Image(ctx.logo, ImVec2(kLogoSize, kLogoSize));
    else
        ImGui::Dummy(ImVec2(kLogoSize, kLogoSize));
    ImGui::SameLine();
    ImGui::BeginGroup();
    ImGui::PushFont(font_of(FontFamily::Proportional, 24.0f));
    ImGui::PushStyleColor(ImGuiCol_Text, ctx.palette[slot::kText].vec4());
    ImGui::TextUnformatted("Miravel");
    ImGui::PopStyleColor();
    ImGui::PopFont();
    ImGui::PushStyleColor(ImGuiCol_Text, ctx.palette[slot::kWeakText].vec4());
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted("Escolha uma comparação ou arraste dois arquivos ou pastas para a janela.");
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::EndGroup();
}

void kind_card(ViewContext& ctx, SessionKind kind, float width) {
    const Palette& palette = ctx.palette;
    ImGui::PushID(static_cast<int>(kind));
    // Read before the button, which moves the cursor on; the button provides the interaction and
    // everything visible is painted over its rectangle.
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + width, min.y + kCardHeight);
    const bool clicked = ImGui::InvisibleButton("##card", ImVec2(width, kCardHeight));
    focus_stop();
    // Keyboard focus lights the card up just as the pointer does.
    const bool hot = ImGui::IsItemHovered() || item_has_keyboard_focus();
    describe_item(ItemRole::Card, kind_label(kind), min, max);

    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(min, max, palette.u32(slot::kWindow), 12.0f);
    if (hot)
        stroke_rect_inside(dl, min, max, 12.0f, 2.0f, palette[slot::kAccent]);
    else
        stroke_rect_inside(dl, min, max, 12.0f, 1.0f, palette[slot::kBorder]);
    const float cx = (min.x + max.x) * 0.5f;
    // The icon spans 14 to 78 of the 132 points of height; the title is placed at 94 and the
    // description at 114, both measured from the bottom edge.
    paint_kind_icon(dl, ImVec2(cx - kKindIconSize * 0.5f, min.y + 14.0f),
                    ImVec2(cx + kKindIconSize * 0.5f, min.y + 14.0f + kKindIconSize), kind, palette);
    paint_text_centred(dl, font_of(FontFamily::Proportional, 15.0f), 15.0f, ImVec2(cx, max.y - 38.0f), palette[slot::kText],
                       kind_label(kind));
    paint_text_centred(dl, font_of(FontFamily::Proportional, 12.0f), 12.0f, ImVec2(cx, max.y - 18.0f), palette[slot::kWeakText],
                       card_description(kind));

    if (clicked) ctx.actions.push_back(OpenAndRun{session_for_kind(kind)});
    ImGui::PopID();
}

}  // namespace

// Columns are added only while cards keep 190 points. A width of 392 gives 404 / 202 = 2 columns
// of exactly 190, and 594 gives 3. At the cap of 900 the division would allow 4, but 3 is the
// limit, so the cards grow to 292. Below 190 a single card takes the whole width.
CardGrid card_grid(float available_width) {
    CardGrid g;
    // Negative widths become 0, which leaves one column of width 0; card_area raises that to 1
    // before drawing.
    g.width = std::max(std::min(available_width, kMaxGridWidth), 0.0f);
    g.columns = std::min(3, std::max(1, static_cast<int>(std::floor((g.width + kCardGap) / kColumnStep))));
    g.card_width = (g.width - kCardGap * static_cast<float>(g.columns - 1)) / static_cast<float>(g.columns);
    return g;
}

const char* card_description(SessionKind kind) {
    // Having no default lets a compiler warn when a new kind lacks its line; the return at the end
    // covers values outside the enumeration.
    switch (kind) {
        case SessionKind::Folder: return "Veja duas pastas lado a lado";
        case SessionKind::FolderMerge: return "Una duas versões a partir de uma base";
        case SessionKind::FolderSync: return "Deixe duas pastas em dia";
        case SessionKind::Text: return "Diferenças linha a linha";
        case SessionKind::TextMerge: return "Mesclagem em três vias";
        case SessionKind::Hex: return "Byte por byte";
        case SessionKind::Table: return "Arquivos CSV e TSV";
        case SessionKind::Picture: return "Pixel por pixel";
        case SessionKind::TextEdit: return "Abra e edite um arquivo";
    }
    return "";
}

void HomeView::card_area(ViewContext& ctx) {
    home_header(ctx);
    ImGui::Dummy(ImVec2(0, 16));

    const Session* chosen = nullptr;
    // The selection is a position that can outlast the list it was made on, so the index is
    // checked before use. When it no longer fits, the panel is left out and the cards move up.
    if (selection.row == HomeSelection::Row::Saved && selection.index < ctx.config.sessions.size())
        chosen = &ctx.config.sessions[selection.index];
    else if (selection.row == HomeSelection::Row::Recent && selection.index < ctx.config.recent.size())
        chosen = &ctx.config.recent[selection.index];
    if (chosen) {
        const Session copy = *chosen;  // the buttons may act on the lists
        selected_session_panel(ctx, copy);
        ImGui::Dummy(ImVec2(0, 10));
    }

    const CardGrid grid = card_grid(ImGui::GetContentRegionAvail().x);
    // The spacing has to equal the gap card_grid subtracted, otherwise a full row would be wider
    // or narrower than the computed width.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kCardGap, kCardGap));
    for (int k = 0; k < kSessionKindCount; ++k) {
        // With three columns, cards 0, 3 and 6 start a new row and the others stay on the line of
        // the one before.
        if (k % grid.columns != 0) ImGui::SameLine();
        kind_card(ctx, static_cast<SessionKind>(k), std::max(grid.card_width, 1.0f));  // a window too narrow
    }
    ImGui::PopStyleVar();
}

// Must be given a copy rather than an element of the config lists. It returns with the layout
// cursor below the frame, ready for the cards.
void HomeView::selected_session_panel(ViewContext& ctx, const Session& session) {
    constexpr float kMargin = 14.0f;
    constexpr float kRounding = 10.0f;
    const Palette& palette = ctx.palette;
    // The minimum of 29 leaves a text width of at least 1 between the two margins.
    const float width = std::max(ImGui::GetContentRegionAvail().x, 2 * kMargin + 1);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The content first, on top; the frame behind it once its height is known.
    dl->ChannelsSplit(2);
    // Channel 1 ends up above channel 0 at the merge, so the background can be painted last and
    // still lie behind the text. Split and merge must stay paired on the same draw list.
    dl->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(start.x + kMargin, start.y + kMargin));
    ImGui::BeginGroup();
    // The wrap position is relative to the window, hence GetCursorPosX and not the screen position
    // used for the frame.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width - 2 * kMargin);

    // Names and paths of any length: only the wrapped lines in view are painted.
    const float text_width = width - 2 * kMargin;
    // A session without a name is headed by a title derived from the session.
    const std::string heading = session.name.empty() ? session_title(session) : session.name;
    wrapped_label(heading, font_for(TextStyle::Heading), text_style_size(TextStyle::Heading), palette[slot::kText], text_width);
    wrapped_label(kind_label(session.kind), ImGui::GetFont(), ImGui::GetFontSize(), palette[slot::kWeakText], text_width);
    for (const std::string& path : session.paths)
        if (!path.empty())
            wrapped_label(path, font_for(TextStyle::Monospace), text_style_size(TextStyle::Monospace), palette[slot::kText],
                          text_width);

    // Queues the same session as the button beside it but with a different action: this one opens
    // and runs, the other only opens.
    if (ImGui::Button("Abrir")) ctx.actions.push_back(OpenAndRun{session});
    focus_stop();
    describe_last_item(ItemRole::Button, "Abrir");
    ImGui::SameLine();
    if (ImGui::Button("Editar caminhos")) ctx.actions.push_back(Open{session});
    focus_stop();
    describe_last_item(ItemRole::Button, "Editar caminhos");
    // Only saved sessions can be deleted. The stored index refers to ctx.config.sessions, and
    // delete_confirmation uses it later in the same ui call.
    if (selection.row == HomeSelection::Row::Saved) {
        ImGui::SameLine();
        if (ImGui::Button("Excluir sessão")) pending_delete = selection.index;
        focus_stop();
        describe_last_item(ItemRole::Button, "Excluir sessão");
    }

    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    // After EndGroup the last item is the whole group, so its lower edge gives the height of the
    // wrapped content.
    const ImVec2 end(start.x + width, ImGui::GetItemRectMax().y + kMargin);
    dl->ChannelsSetCurrent(0);
    dl->AddRectFilled(start, end, palette.u32(slot::kWindow), kRounding);
    stroke_rect_inside(dl, start, end, kRounding, 1.0f, palette[slot::kBorder]);
    dl->ChannelsMerge();

    // The group covered only the content inside the margins. Going back to the start and placing
    // an item of the full frame size makes the layout continue below the frame instead of inside
    // its lower margin.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(width, end.y - start.y));
}

}  // namespace miravel
