// What a row shows: each side's colour by status, a folder's colour from
// what lies below it, the status glyph, and the names of links.

#include "ui/folder/folder_rows.h"

#include <gtest/gtest.h>

namespace miravel {
namespace {

using S = EntryStatus;

TEST(FolderRows, FileSidesAreColouredByStatus) {
    const struct {
        S status;
        std::size_t left, right;
    } cases[] = {{S::Same, 7, 7},       {S::LeftNewer, 12, 8}, {S::RightNewer, 8, 12}, {S::Different, 12, 12},
                 {S::LeftOnly, 17, 17}, {S::RightOnly, 17, 17}, {S::ReadError, 24, 24}};
    // With one side newer, that side takes 12 and the older one 8. The other statuses colour both
    // sides alike, even where a file is missing on one of them.
    for (const auto& c : cases) {
        EXPECT_EQ(file_side_slot(c.status, true), c.left) << entry_status_label(c.status);
        EXPECT_EQ(file_side_slot(c.status, false), c.right) << entry_status_label(c.status);
    }
}

TEST(FolderRows, FolderSidesTakeTheFirstMatchingRule) {
    // Sets just the flags for what lies below, indexed by the status value. The node's own status
    // keeps its default, so the colours must come from the flags.
    auto folder = [](std::initializer_list<S> below) {
        CompareNode n;
        n.is_dir = true;
        for (S s : below) n.subtree[static_cast<std::size_t>(s)] = true;
        return n;
    };
    // A read error beats everything and Different comes before RightOnly. Otherwise the sides are
    // judged apart: with LeftOnly and RightNewer below, the left takes 17 and the right 12.
    const struct {
        CompareNode node;
        std::size_t left, right;
    } cases[] = {
        {folder({S::Same}), 7, 7},
        {folder({S::ReadError, S::LeftNewer}), 24, 24},
        {folder({S::LeftNewer}), 12, 8},
        {folder({S::Different, S::RightOnly}), 12, 12},
        {folder({S::RightOnly}), 8, 17},
        {folder({S::LeftOnly, S::RightNewer}), 17, 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(folder_side_slot(c.node, true), c.left);
        EXPECT_EQ(folder_side_slot(c.node, false), c.right);
    }
}

TEST(FolderRows, GlyphsFollowStatusAndContent) {
    auto file = [](S status, ContentResult content) {
        CompareNode n;
        n.status = status;
        n.content = content;
        return n;
    };
    // A content result overrides the status: Same with Differ shows ≠, and LeftNewer with Equal
    // shows ≡. One-sided files and read errors are settled first, and NotCompared falls back to
    // the status.
    const struct {
        CompareNode node;
        std::string glyph;
        std::size_t slot;
    } cases[] = {
        {file(S::LeftOnly, ContentResult::NotCompared), "", 8},
        {file(S::ReadError, ContentResult::Differ), "!", 24},
        {file(S::Same, ContentResult::Differ), "≠", 12},
        {file(S::LeftNewer, ContentResult::Equal), "≡", 26},
        {file(S::Same, ContentResult::NotCompared), "=", 8},
        {file(S::RightNewer, ContentResult::NotCompared), "≠", 12},
    };
    for (const auto& c : cases) {
        const StatusGlyph g = status_glyph(c.node);
        EXPECT_EQ(g.text, c.glyph);
        EXPECT_EQ(g.slot, c.slot);
    }
}

TEST(FolderRows, LinksAreNamedAsShortcutsAndExpandersSitInEitherHalf) {
    CompareNode n;
    n.name = "atalho-para-docs";
    n.rel_path = "a/atalho-para-docs";
    n.status = S::LeftOnly;
    // The link flag belongs to one side's entry, so the same node can be named differently on each
    // side.
    ListingEntry link;
    link.is_link = true;
    EXPECT_EQ(entry_display_name(n, link), "atalho-para-docs (atalho)");
    EXPECT_EQ(entry_display_name(n, ListingEntry{}), "atalho-para-docs");
    EXPECT_EQ(row_status_text(n), "a/atalho-para-docs: só na esquerda");

    const FolderColumns c = folder_columns(900);
    n.is_dir = true;
    // At depth 1 the expander covers 18 up to but not including 36, and the right half repeats
    // that span from its own start.
    EXPECT_FALSE(on_expander(n, 1, c, 17.9f));
    EXPECT_TRUE(on_expander(n, 1, c, 18.0f));
    EXPECT_FALSE(on_expander(n, 1, c, 36.0f));
    EXPECT_TRUE(on_expander(n, 1, c, c.right_start + 20.0f));  // the half without the folder too
    n.is_dir = false;
    // A position that would hit a folder's expander does nothing on a file.
    EXPECT_FALSE(on_expander(n, 1, c, 20.0f));
}

TEST(FolderRows, TheSeparatorIsTheBorderColourAtAThirdOfItsStrength) {
    Palette p = palette_for(false);
    p.colors[6] = Color{200, 100, 1, 255};
    // Each channel, alpha included, is multiplied by 0.35 and the fraction is lost: 200 gives 70,
    // 100 gives 35, 1 gives 0 and 255 gives 89.
    EXPECT_EQ(row_separator_colour(p), IM_COL32(70, 35, 0, 89));
}

}  // namespace
}  // namespace miravel
