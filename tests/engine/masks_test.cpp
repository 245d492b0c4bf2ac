/*
 * Pins down the filter language: parse_masks splits a semicolon-separated string into file and
 * folder lists, for inclusion and exclusion, and masks_accept_file applies them to a relative
 * path. The later tests go down a level, to the parsed lists and then to the wildcard matchers
 * that work on char32_t text. Most cases sit in tables, so a new rule usually needs just another
 * row.
 */
#include "engine/masks.h"

#include <gtest/gtest.h>

namespace miravel {
namespace {

// Looks at the exclusion list alone and stops at the first match; included folders have no say
// here.
bool folder_excluded(const Masks& m, const std::string& rel) {
    for (const auto& p : m.exclude_folders)
        if (mask_matches(p, rel)) return true;
    return false;
}

TEST(Masks, AcceptanceTable) {
    struct Case {
        const char* filters;
        const char* path;
        bool accepted;
    } cases[] = {
        {"*.*", "a.txt", true},
        {"*.*", "deep/er/noext", true},
        {"*", "x/y.z", true},
        {"", "a.txt", true},
        {"*.txt; -*.bak", "a.txt", true},
        {"*.txt; -*.bak", "b.bak", false},
        {"*.txt; -*.bak", "c.doc", false},
        {"*.txt; -*.bak", "x.txt.bak", false},
        {"src/", "src/a.c", true},
        {"src/", "x/src/y/z.c", true},
        {"src/", "a.txt", true},
        {"src/", "docs/a.md", false},
        {"docs/*.md", "docs/a.md", true},
        {"docs/*.md", "x/docs/a.md", true},
        {"docs/*.md", "docs/sub/a.md", false},
        {"*.", "README", true},
        {"*.", "Makefile", true},
        {"*.", "a.txt", false},
        {"*.TXT", "a.txt", true},
        {"Src/", "SRC/deep/f.c", true},
        {"[a-c]*.log", "b1.log", true},
        {"[a-c]*.log", "d1.log", false},
        {"[!a]*", "Abc.txt", false},
        {"[!a]*", "bcd.txt", true},
        {" - ;;", "anything.bin", true},
        {"./top.txt", "top.txt", true},
        {"./top.txt", "sub/top.txt", false},
        {".../*.c", "a/b/c.c", true},
        {"sub\\*.c", "sub/x.c", true},
        {"\t*.txt \u00a0; -\u2003old*", "old.txt", false},
        {"ÄRGER.TXT", "ärger.txt", true},
    };
    for (const auto& c : cases) {
        Masks m = parse_masks(c.filters);
        EXPECT_EQ(masks_accept_file(m, c.path), c.accepted) << '"' << c.filters << "\" " << c.path;
    }
}

// Without a prefix the name is matched at any depth, ignoring case, but as a whole component, so
// "builder" stays in.
TEST(Masks, ExcludedFolders) {
    Masks any = parse_masks("-build/");
    EXPECT_TRUE(folder_excluded(any, "build"));
    EXPECT_TRUE(folder_excluded(any, "a/b/Build"));
    EXPECT_FALSE(folder_excluded(any, "builder"));

    // The "./" prefix ties the mask to the root, so a build folder below x is kept.
    Masks rooted = parse_masks("-./build/");
    EXPECT_TRUE(folder_excluded(rooted, "build"));
    EXPECT_FALSE(folder_excluded(rooted, "x/build"));

    Masks backslash = parse_masks("-obj\\");
    EXPECT_TRUE(folder_excluded(backslash, "p/obj"));
}

// A filter is active only if it can reject something: "*.*", "*" and blank items leave it
// inactive, while a lone exclusion is enough to activate it.
TEST(Masks, ActiveRule) {
    struct Case {
        const char* filters;
        bool active;
    } cases[] = {
        {"*.*", false}, {"*", false},  {"", false},      {" ; *.* ;", false}, {"*.txt", true},
        {"-*.bak", true}, {"src/", true}, {"-obj/", true}, {"a/*", true},        {"- ;;", false},
    };
    for (const auto& c : cases) EXPECT_EQ(masks_active(parse_masks(c.filters)), c.active) << c.filters;
}

// The stored form differs from the typed one: a folder loses its trailing slash, ".../" vanishes,
// and "./out/" becomes "/out", whose leading slash keeps the tie to the root.
TEST(Masks, ParseSortsItemsIntoTheFourLists) {
    Masks m = parse_masks("*.c; -*.o ; inc/ ; -./out/; .../gen/x.h");
    ASSERT_EQ(m.include_files.size(), 2u);
    EXPECT_EQ(m.include_files[0].chars, U"*.c");
    EXPECT_FALSE(m.include_files[0].has_slash);
    EXPECT_EQ(m.include_files[1].chars, U"gen/x.h");
    EXPECT_TRUE(m.include_files[1].has_slash);
    ASSERT_EQ(m.exclude_files.size(), 1u);
    EXPECT_EQ(m.exclude_files[0].chars, U"*.o");
    ASSERT_EQ(m.include_folders.size(), 1u);
    EXPECT_EQ(m.include_folders[0].chars, U"inc");
    ASSERT_EQ(m.exclude_folders.size(), 1u);
    EXPECT_EQ(m.exclude_folders[0].chars, U"/out");
    EXPECT_TRUE(m.exclude_folders[0].has_slash);
}

// A star or question mark stops at a slash, but a bracket set may match one, as "[/]" does. A "]"
// right after "[" is a literal member, "[!]" stands for one arbitrary character, and an unclosed
// "[ab" is plain text.
TEST(Wildcard, Table) {
    struct Case {
        std::u32string pattern;
        std::u32string text;
        bool match;
    } cases[] = {
        {U"", U"", true},
        {U"", U"a", false},
        {U"*", U"", true},
        {U"**", U"abc", true},
        {U"a*c", U"abbbc", true},
        {U"a*c", U"abbbd", false},
        {U"*", U"a/b", false},
        {U"a*/b", U"ax/b", true},
        {U"a*b", U"a/b", false},
        {U"?", U"x", true},
        {U"?", U"/", false},
        {U"?", U"", false},
        {U"[]]", U"]", true},
        {U"[]]", U"x", false},
        {U"[!]", U"q", true},
        {U"[!]", U"/", true},
        {U"[!]x", U"ax", true},
        {U"[/]", U"/", true},
        {U"[a-]", U"-", true},
        {U"[a-]", U"b", false},
        {U"[!a-c]", U"b", false},
        {U"[!a-c]", U"d", true},
        {U"[ab", U"[ab", true},
        {U"[ab", U"a", false},
        {U"[é-ë]", U"ê", true},
        {U"*.txt", U"a.b.txt", true},
        {U"*a*b", U"xaab", true},
    };
    for (const auto& c : cases) {
        // The narrow strings serve the failure message only; each char32_t is cut down to a char,
        // so ê would not print as itself.
        EXPECT_EQ(wildcard_match(c.pattern, c.text), c.match)
            << std::string(c.pattern.begin(), c.pattern.end()) << " vs " << std::string(c.text.begin(), c.text.end());
    }
}

// A final "*." asks for a name without a dot rather than one ending in a dot, hence "a*." matches
// "abc".
TEST(Wildcard, NoExtensionPattern) {
    EXPECT_TRUE(match_pattern_at(U"*.", U"leiame"));
    EXPECT_FALSE(match_pattern_at(U"*.", U"a.txt"));
    EXPECT_TRUE(match_pattern_at(U"a*.", U"abc"));
    // A lone "." is an ordinary pattern.
    EXPECT_TRUE(match_pattern_at(U".", U"."));
    EXPECT_FALSE(match_pattern_at(U".", U"x"));
}

}  // namespace
}  // namespace miravel
