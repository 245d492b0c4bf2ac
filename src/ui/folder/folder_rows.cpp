/*
 * Paints one row of the folder comparison and answers the questions about colour, text and hit
 * areas that go with it. paint_folder_row takes each side's colour from file_side_slot or
 * folder_side_slot, the name from entry_display_name and the middle mark from status_glyph. These
 * helpers draw nothing, so a change to a status rule stays out of the painting code. on_expander
 * repeats the painter's horizontal layout for hit testing, so the two must change together.
 * Nothing is kept between calls: selection, expansion and sizes arrive with each row.
 */
#include "ui/folder/folder_rows.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/errortext.h"
#include "ui/core/fonts.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/widget_paint.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

constexpr float kNameSize = 13.5f;
constexpr float kDateSize = 12.5f;
constexpr float kGlyphSize = 15.0f;

// The new clip is intersected with the one already on the painter, so text cannot leave the list.
// An empty width returns before the push, which keeps push and pop balanced.
void clipped_text(ImDrawList* painter, ImFont* font, float size, ImVec2 pos, ImU32 colour, std::string_view text,
                  ImVec2 clip_min, ImVec2 clip_max) {
    if (clip_max.x <= clip_min.x) return;
    painter->PushClipRect(clip_min, clip_max, true);
    paint_text_line(painter, font, size, pos, colour, text);
    painter->PopClipRect();
}

float text_width(ImFont* font, float size, std::string_view text) {
    return text_extent(font, size, text).x;
}

}  // namespace

// The newer side gets 12 and the older one 8: LeftNewer gives 12 on the left and 8 on the right.
// The one-sided statuses ignore `left`, because the painter skips the side without an entry before
// it asks for a slot.
std::size_t file_side_slot(EntryStatus status, bool left) {
    switch (status) {
        case EntryStatus::Same: return 7;
        case EntryStatus::LeftNewer: return left ? 12 : 8;
        case EntryStatus::RightNewer: return left ? 8 : 12;
        case EntryStatus::Different: return 12;
        case EntryStatus::LeftOnly:
        case EntryStatus::RightOnly: return 17;
        case EntryStatus::ReadError: return 24;
    }
    return 7;
}

// The order of the tests is the priority. For a folder that has LeftOnly and RightNewer, the left
// side falls through to 17 while the right side stops at 12.
std::size_t folder_side_slot(const CompareNode& node, bool left) {
    if (node.has(EntryStatus::ReadError)) return 24;
    if (node.has(left ? EntryStatus::LeftNewer : EntryStatus::RightNewer) || node.has(EntryStatus::Different)) return 12;
    if (node.has(left ? EntryStatus::LeftOnly : EntryStatus::RightOnly)) return 17;
    // The two statuses of this side were ruled out above, so a hit here means that the difference
    // lies on the other side.
    if (node.has(EntryStatus::LeftOnly) || node.has(EntryStatus::LeftNewer) || node.has(EntryStatus::RightNewer) ||
        node.has(EntryStatus::RightOnly))
        return 8;
    return 7;
}

// A content result outranks the date status: a LeftNewer file whose content is Equal shows "≡" in
// slot 26. One-sided entries return an empty text, not null, and the painter tests for that. The
// texts are literals, so nobody has to free them.
StatusGlyph status_glyph(const CompareNode& node) {
    if (node.status == EntryStatus::LeftOnly || node.status == EntryStatus::RightOnly) return {"", 8};
    if (node.status == EntryStatus::ReadError) return {"!", 24};
    if (node.content == ContentResult::Differ) return {"≠", 12};
    if (node.content == ContentResult::Equal) return {"≡", 26};
    if (node.status == EntryStatus::Same) return {"=", 8};
    return {"≠", 12};
}

std::string row_status_text(const CompareNode& node) {
    return fmt::format("{}: {}", node.rel_path, entry_status_label(node.status));
}

// The suffix depends on the entry and not on the node, so one side can carry it while the other
// does not.
std::string entry_display_name(const CompareNode& node, const ListingEntry& entry) {
    return entry.is_link ? fmt::format("{} (atalho)", node.name) : node.name;
}

// Each zone is half open and one indent wide. At depth 2 the left zone runs from 36 up to, but not
// including, 54, and the right one is the same range moved by right_start.
bool on_expander(const CompareNode& node, std::size_t depth, const FolderColumns& columns, float x) {
    if (!node.is_dir) return false;
    const float indent = static_cast<float>(depth) * kFolderIndent;
    const auto in = [&](float start) { return x >= start + indent && x < start + indent + kFolderIndent; };
    return in(0.0f) || in(columns.right_start);
}

// Alpha is scaled like the other channels, so the line also becomes more transparent. A channel of
// 200 becomes 70, and 255 becomes 89.
ImU32 row_separator_colour(const Palette& palette) {
    const Color c = palette[6];
    auto scale = [](std::uint8_t v) {
        return static_cast<int>(std::clamp(std::lround(v * 0.35), 0L, 255L));
    };
    return IM_COL32(scale(c.r), scale(c.g), scale(c.b), scale(c.a));
}

void paint_folder_row(ImDrawList* painter, const Palette& palette, const FolderColumns& columns, ImVec2 min,
                      ImVec2 max, const FolderRowPaint& row) {
    const CompareNode& node = row.node;
    const float top = min.y, bottom = max.y, centre = (top + bottom) * 0.5f;
    describe_item(ItemRole::Row, row_status_text(node), min, max, true, row.selected);
    // Painted before everything else so that text and icons lie on top of it. A side without an
    // entry skips its own fill on a selected row, which lets the selection run across the full
    // width.
    if (row.selected) painter->AddRectFilled(min, max, palette.u32(11));
    ImFont* font = font_of(FontFamily::Proportional, kNameSize);
    ImFont* date_font = font_of(FontFamily::Proportional, kDateSize);
    // The list's clip is read once and folded into each text rectangle. A column wholly outside it
    // sideways then has no width left, and clipped_text drops it without drawing.
    const ImVec2 clip_lo = painter->GetClipRectMin(), clip_hi = painter->GetClipRectMax();
    const ImVec4 list_clip(clip_lo.x, clip_lo.y, clip_hi.x, clip_hi.y);
    const float clip_top = std::max(top, list_clip.y), clip_bottom = std::min(bottom, list_clip.w);
    for (bool left : {true, false}) {
        const float s = min.x + (left ? 0.0f : columns.right_start);
        const float e = s + columns.side;
        const auto& entry = left ? node.left : node.right;
        if (!entry) {
            if (!row.selected) painter->AddRectFilled(ImVec2(s, top + 1), ImVec2(e, bottom - 1), palette.u32(19));
            continue;
        }
        const std::size_t side_slot = node.is_dir ? folder_side_slot(node, left) : file_side_slot(node.status, left);
        const ImU32 colour = palette.u32(side_slot);
        const float indent = static_cast<float>(row.depth) * kFolderIndent;
        // This is the icon's centre. A folder icon starts 7.5 before it, at 19.5 past the indent,
        // just clear of the expander zone that ends at 18.
        const float icon_x = s + indent + 27.0f;
        if (node.is_dir) {
            const ImVec2 c(s + indent + 8.0f, centre);
            const ImU32 weak = palette.u32(8);
            if (row.expanded)
                painter->AddTriangleFilled(ImVec2(c.x - 4.5f, c.y - 2.5f), ImVec2(c.x + 4.5f, c.y - 2.5f),
                                           ImVec2(c.x, c.y + 3.5f), weak);
            else
                painter->AddTriangleFilled(ImVec2(c.x - 2.5f, c.y - 4.5f), ImVec2(c.x + 3.5f, c.y),
                                           ImVec2(c.x - 2.5f, c.y + 4.5f), weak);
            // A folder without differences has slot 7 for its name, but its icon takes the weaker
            // slot 8.
            const ImU32 icon = side_slot == 7 ? palette.u32(8) : colour;
            painter->AddRectFilled(ImVec2(icon_x - 7.5f, centre - 3.5f), ImVec2(icon_x + 7.5f, centre + 7.5f), icon, 2.0f);
            painter->AddRectFilled(ImVec2(icon_x - 7.5f, centre - 6.0f), ImVec2(icon_x - 0.5f, centre - 2.0f), icon, 1.0f);
        } else {
            painter->AddRectFilled(ImVec2(icon_x - 3.5f, centre - 3.5f), ImVec2(icon_x + 3.5f, centre + 3.5f), colour, 1.0f);
        }
        // Columns are measured back from the side's right edge, and the name gets what remains.
        // With side 400, date 120 and size 70, the size column ends at 280 and the name is cut at
        // 210.
        const float size_end = e - columns.date;
        const float name_end = size_end - columns.size;
        const std::string name = entry_display_name(node, *entry);
        const float name_y = centre - kNameSize * 0.5f - 1.0f;
        clipped_text(painter, font, kNameSize, ImVec2(s + indent + 40.0f, name_y), colour, name,
                     ImVec2(std::max(s, list_clip.x), clip_top), ImVec2(std::min(name_end, list_clip.z), clip_bottom));
        const std::string size = format_count(left ? row.sizes.left : row.sizes.right);
        // Right-aligned, 6 points before the column's end. A number too wide for the column is cut
        // at name_end and does not run over the name.
        const float size_x = size_end - 6.0f - text_width(font, kNameSize, size);
        clipped_text(painter, font, kNameSize, ImVec2(size_x, name_y), colour, size,
                     ImVec2(std::max(name_end, list_clip.x), clip_top), ImVec2(std::min(size_end, list_clip.z), clip_bottom));
        // A date width of 0 hides the column, and the size column then reaches the side's edge.
        if (columns.date > 0.0f) {
            const std::string date = format_datetime(entry->modified);
            clipped_text(painter, date_font, kDateSize, ImVec2(e - columns.date + 4.0f, centre - kDateSize * 0.5f - 1.0f),
                         colour, date, ImVec2(std::max(size_end, list_clip.x), clip_top),
                         ImVec2(std::min(e, list_clip.z), clip_bottom));
        }
    }
    // Folders get no glyph; their state shows in the colours alone.
    if (!node.is_dir) {
        const StatusGlyph g = status_glyph(node);
        if (*g.text)
            paint_text_centred(painter, font_of(FontFamily::Proportional, kGlyphSize), kGlyphSize,
                               ImVec2(min.x + columns.side + columns.status * 0.5f, centre), palette[g.slot], g.text);
    }
    // Drawn last so that no fill covers it, and half a point up so that it stays inside this row.
    painter->AddLine(ImVec2(min.x, bottom - 0.5f), ImVec2(max.x, bottom - 0.5f), row_separator_colour(palette), 0.5f);
}

}  // namespace miravel
