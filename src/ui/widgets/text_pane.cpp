/*
 * Turns one source line into display text plus runs, and paints the result into a cell of a row.
 * pane_display_into does the conversion and carries the caller's byte ranges over to display
 * bytes; paint_text_pane calls it, lays down the highlight rectangles and then draws the whole
 * text over them. The number cell, the hatch and the scroll slider are separate helpers that share
 * only fonts and palette with it. The scroll offset comes in as an argument or a reference, and
 * the thread_local buffers just save allocations between calls.
 */
#include "ui/widgets/text_pane.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <charconv>

#include "ui/widgets/widget_paint.h"
#include "ui/widgets/widgets.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

constexpr char kControlMark[] = "\xC2\xB7";  // ·
constexpr char kReplacement[] = "\xEF\xBF\xBD";

}  // namespace

// For "a\tb" the text becomes "a   b" and map holds 0, 1, 4, 5, so the range 1 to 2 (the tab)
// gives the runs 0-1 plain, 1-4 highlighted and 4-5 plain.
void pane_display_into(std::string_view line, const std::vector<ByteRange>& ranges, PaneDisplay& out) {
    std::string& text = out.text;
    text.clear();
    out.runs.clear();
    // Display position of each source byte that starts a character; the
    // bytes inside a character share its start, dropped bytes map to the end.
    // Only the bytes read are mapped: a line of any length costs its first
    // 2000 columns.
    thread_local std::vector<std::size_t> map;
    map.clear();
    std::size_t column = 0;
    std::size_t i = 0;
    // The limit is a multiple of the tab stop, so a tab cannot carry the column past it: at column
    // 1999 it adds a single space. That no longer holds if one of the two constants changes alone.
    while (i < line.size() && column < kPaneMaxColumns) {
        char32_t cp = 0;
        std::size_t n = utf8_sequence(line, i, cp);
        const std::size_t at = text.size();
        // An invalid byte is consumed alone and shown as U+FFFD; n = 1 also keeps the loop moving.
        if (n == 0) {
            n = 1;
            text += kReplacement;
            ++column;
        } else if (cp == U'\t') {
            // Fills up to the next stop: 3 spaces at column 5, a full 4 at column 8.
            const std::size_t spaces = kPaneTabStop - column % kPaneTabStop;
            text.append(spaces, ' ');
            column += spaces;
        } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
            text += kControlMark;
            ++column;
        } else {
            text.append(line.substr(i, n));
            ++column;
        }
        // One entry per source byte, with the position noted before the append, so an index into
        // map stays a source offset even where the display text is longer or shorter.
        map.insert(map.end(), n, at);
        i += n;
    }
    map.push_back(text.size());  // the end of the read part, and every byte after it
    // The entry pushed above keeps map non-empty, so size() - 1 cannot wrap even for an empty
    // line.
    const auto mapped = [&](std::size_t pos) { return map[std::min({pos, line.size(), map.size() - 1})]; };

    std::size_t p = 0;
    for (const ByteRange& r : ranges) {
        const std::size_t start = mapped(r.start);
        const std::size_t end = mapped(r.end);
        // Drops empty ranges and also those wholly past the column limit, whose two ends both map
        // to the end of the text.
        if (start >= end) continue;
        if (start < p) continue;  // overlaps the range before
        if (start > p) out.runs.push_back({p, start, false});
        out.runs.push_back({start, end, true});
        p = end;
    }
    if (p < text.size()) out.runs.push_back({p, text.size(), false});
}

PaneDisplay pane_display(std::string_view line, const std::vector<ByteRange>& ranges) {
    PaneDisplay d;
    pane_display_into(line, ranges, d);
    return d;
}

void paint_text_pane(ImDrawList* painter, ImVec2 cell_min, ImVec2 cell_max, std::string_view line,
                     const std::vector<ByteRange>& ranges, Color text, Color highlight, float hoffset) {
    if (line.empty()) return;
    thread_local PaneDisplay display;
    pane_display_into(line, ranges, display);
    if (display.text.empty()) return;

    ImFont* font = font_of(FontFamily::Monospace, kLineTextSize);
    // Measured on a fixed letter, so the text's height in the cell does not depend on which
    // characters the line holds.
    const float height = text_extent(font, kLineTextSize, "m").y;
    const ImVec2 pos(cell_min.x + 4.0f - hoffset, (cell_min.y + cell_max.y) * 0.5f - height * 0.5f);
    painter->PushClipRect(cell_min, cell_max, true);
    // Read after the push, so these are the cell's edges already cut by the clip that was in force
    // before.
    const float clip_left = painter->GetClipRectMin().x;
    const float clip_right = painter->GetClipRectMax().x;
    const char* base = display.text.data();
    float x = pos.x;
    // size() means that no run is highlighted; the painting loop then never starts and a plain
    // line skips measuring its runs.
    std::size_t last_highlight = display.runs.size();
    for (std::size_t k = 0; k < display.runs.size(); ++k)
        if (display.runs[k].highlighted) last_highlight = k;
    for (std::size_t k = 0; k < display.runs.size() && last_highlight < display.runs.size(); ++k) {
        const PaneRun& run = display.runs[k];
        if (x > clip_right || k > last_highlight) break;
        // Runs left of the clip are measured as well, because their width is what moves x to the
        // next run.
        const float w =
            text_extent(font, kLineTextSize, std::string_view(base + run.start, run.end - run.start)).x;
        if (run.highlighted && x + w >= clip_left)
            painter->AddRectFilled(ImVec2(x - 1.0f, pos.y - 1.0f), ImVec2(x + w + 1.0f, pos.y + height + 1.0f),
                                   highlight.u32());
        x += w;
    }
    paint_text_line(painter, font, kLineTextSize, pos, text.u32(), display.text);
    painter->PopClipRect();
}

void line_number_label(ImDrawList* painter, ImVec2 cell_min, ImVec2 cell_max, std::optional<std::uint64_t> line,
                       Color fill, Color text) {
    painter->AddRectFilled(cell_min, cell_max, fill.u32());
    if (!line) return;
    // The largest 64-bit number has 20 digits, so to_chars cannot run out of room. It writes no
    // NUL, hence the explicit length of the label.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *line + 1);
    (void)ec;
    ImFont* font = font_of(FontFamily::Monospace, kLineNumberSize);
    const std::string_view label(digits, static_cast<std::size_t>(end - digits));
    const ImVec2 extent = text_extent(font, kLineNumberSize, label);
    const ImVec2 pos(cell_max.x - 6.0f - extent.x, (cell_min.y + cell_max.y) * 0.5f - extent.y * 0.5f);
    painter->PushClipRect(cell_min, cell_max, true);
    draw_text(painter, font, kLineNumberSize, pos, text.u32(), label);
    painter->PopClipRect();
}

void paint_absent_line(ImDrawList* painter, ImVec2 cell_min, ImVec2 cell_max, const Palette& palette) {
    painter->PushClipRect(cell_min, cell_max, true);
    painter->AddRectFilled(cell_min, cell_max, palette.u32(19));
    const ImU32 line = palette.u32(6);
    // Starts one row height to the left, so that the slanted lines also cover the cell's left
    // edge; the clip cuts off what hangs over.
    for (float x = cell_min.x - kTextRowHeight; x < cell_max.x; x += 11.0f)
        painter->AddLine(ImVec2(x, cell_max.y), ImVec2(x + kTextRowHeight, cell_min.y), line, 1.0f);
    painter->PopClipRect();
}

void textpane_hscroll(const Palette& palette, float& offset, float range) {
    ImGui::PushFont(font_for(TextStyle::Small));
    ImGui::PushStyleColor(ImGuiCol_Text, palette[8].vec4());
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Rolagem horizontal");
    ImGui::PopStyleColor();
    ImGui::PopFont();
    ImGui::SameLine();
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - 20.0f, 100.0f));
    // AlwaysClamp holds typed values to the range too, and a negative range becomes 0 so that the
    // slider's limits stay in order.
    ImGui::SliderFloat("##hscroll", &offset, 0.0f, std::max(range, 0.0f), "%.0f", ImGuiSliderFlags_AlwaysClamp);
}

void text_pane_hscroll_strip(const Palette& palette, float& offset, std::size_t longest, float visible_width) {
    hscroll_strip(offset, longest, visible_width,
                  [&palette](float& o, float range) { textpane_hscroll(palette, o, range); });
}

}  // namespace miravel
