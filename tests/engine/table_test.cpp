/*
 * Follows a table from raw text to compared rows: guessing the delimiter, splitting into records,
 * loading from disk, then pairing the rows of two tables. Parsed rows keep their own cell counts,
 * while the columns are as many as the widest record has. The comparison relies on that: a missing
 * cell counts as empty, and every result row carries one differs flag per column of the wider
 * table. Error messages are compared word for word.
 */
#include "engine/table.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace miravel {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(SniffDelimiter, MostFrequentInTheFirstLineWithTies) {
    // Only the first line is counted: in the first case the commas after the line break would
    // otherwise beat the semicolon. On equal counts the order is TAB, semicolon, comma, bar, and a
    // first line with none of them gives a comma.
    struct Case {
        std::string text;
        char delimiter;
    } cases[] = {
        {"a;b,c\nx,y,z,w,v", ';'},     // tie: ";" over ","
        {"a|b|c,d", '|'},
        {"a\tb;c\n", '\t'},            // tie: TAB over ";"
        {"a,b|c\n", ','},              // tie: "," over "|"
        {"plain words\na;b;c", ','},   // nothing in the first line
        {"", ','},
        {"a;b\r\n,,,,", ';'},
        {"a,b,c", ','},                // no line end at all
    };
    for (const auto& c : cases) EXPECT_EQ(sniff_delimiter(c.text), c.delimiter) << c.text;
}

TEST(ColumnLetters, BijectiveBase26) {
    // There is no zero digit, so each length starts again at A. One letter covers 0 to 25, two
    // letters the next 676 up to 701, three the next 17576 up to 18277; the cases sit on both
    // sides of each step.
    const std::pair<std::size_t, const char*> cases[] = {{0, "A"},   {25, "Z"},   {26, "AA"},    {27, "AB"},
                                                         {51, "AZ"}, {52, "BA"},  {701, "ZZ"},   {702, "AAA"},
                                                         {18277, "ZZZ"}, {18278, "AAAA"}};
    for (auto [i, letters] : cases) EXPECT_EQ(column_letters(i), letters) << i;
}

TEST(ParseTable, RecordsQuotesAndRaggedRows) {
    // Without a header the columns get letters; with one, the first record names them and is left
    // out of the rows. A header shorter than the widest row is padded with empty names, but the
    // rows themselves are never padded. A line holding only "" is a record with one empty field,
    // unlike an empty line, which is skipped.
    struct Case {
        std::string name, text;
        char delimiter;
        bool header;
        std::vector<std::string> columns;
        Rows rows;
    } cases[] = {
        {"ragged without header", "a,b\nc,d,e\nf\n", ',', false, {"A", "B", "C"}, {{"a", "b"}, {"c", "d", "e"}, {"f"}}},
        {"short header", "x;y\n1;2;3\n", ';', true, {"x", "y", ""}, {{"1", "2", "3"}}},
        {"header only", "x,y\r\n", ',', true, {"x", "y"}, {}},
        {"nothing", "", ',', true, {}, {}},
        {"empty lines skipped, all endings", "\r\na|b\r\n\n\rc|d\re|f", '|', false, {"A", "B"},
         {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        {"quoted delimiter, quote and line break", "\"x,y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\nz\n", ',', false,
         {"A", "B", "C"}, {{"x,y", "say \"hi\"", "two\r\nlines"}, {"z"}}},
        {"not trimmed", " a ,\t b\t\n", ',', false, {"A", "B"}, {{" a ", "\t b\t"}}},
        {"empty fields", ",\n\"\"\na,\n", ',', false, {"A", "B"}, {{"", ""}, {""}, {"a", ""}}},
        {"quote inside an unquoted field is kept", "5\" tela,x\n", ',', false, {"A", "B"}, {{"5\" tela", "x"}}},
        {"text after a closing quote joins the field", "\"a\" b,c\n\"d\"\"\"\n", ',', false, {"A", "B"},
         {{"a b", "c"}, {"d\""}}},
        {"tab delimiter keeps commas", "a,b\tc\n", '\t', false, {"A", "B"}, {{"a,b", "c"}}},
        {"header padded from a later row", "h\n1,2\n", ',', true, {"h", ""}, {{"1", "2"}}},
        {"header wider than the rows", "a,b,c,d\n1\n\"2\"\"\",\n", ',', true, {"a", "b", "c", "d"}, {{"1"}, {"2\"", ""}}},
    };
    for (const auto& c : cases) {
        auto t = parse_table(c.text, c.delimiter, c.header);
        // The result may be read only when ok, so a failure here has to end the test before the
        // lines below reach into it.
        ASSERT_TRUE(t.ok()) << c.name << ": " << t.error();
        EXPECT_EQ(t->columns, c.columns) << c.name;
        EXPECT_EQ(t->rows, c.rows) << c.name;
    }
}

TEST(ParseTable, RefusesUnclosedQuotesAndTooManyRecords) {
    auto bad = parse_table("a,b\nc,\"open\nd,e\n", ',', false);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "A tabela tem uma linha inválida: as aspas abertas na linha 2 não se fecham");

    std::string text;
    for (std::size_t i = 0; i < kMaxTableRecords; ++i) text += "r\n";
    auto full = parse_table(text, ',', true);  // the header counts as a record
    // Exactly kMaxTableRecords records are still accepted, and one of them becomes the header,
    // hence one row fewer.
    ASSERT_TRUE(full.ok()) << full.error();
    EXPECT_EQ(full->rows.size(), kMaxTableRecords - 1);
    text += "\n\nr";  // empty lines are no records; this last one is
    auto over = parse_table(text, ',', true);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error(), "A tabela tem mais de 200000 linhas.");
}

TEST(LoadTable, DelimiterByExtensionOrSniffing) {
    test::TempDir dir;
    // The first line has two semicolons and one TAB, so sniffing picks the semicolon and only the
    // extension can lead to TAB. The columns then show which way was taken.
    const std::string semicolons = "a;b;c\td\n1;2;3\t4\n";
    test::write_file(dir.file("dados.TSV"), semicolons);
    test::write_file(dir.file(".tsv"), semicolons);  // a name, not an extension
    test::write_file(dir.file("dados.csv"), semicolons);
    // The byte order mark must be dropped, or it would end up in the name of the first column.
    test::write_file(dir.file("bom.csv"), "\xEF\xBB\xBFx,y\r\n1,2\r\n");
    // These bytes are not valid UTF-8 and must come out as é and ã. A hex escape runs on over
    // following hex digits; here ; and o end it after one byte.
    test::write_file(dir.file("latin.csv"), "caf\xE9;p\xE3o\n");
    struct Case {
        std::string name;
        bool header;
        std::vector<std::string> columns;
        Rows rows;
    } cases[] = {
        {"dados.TSV", true, {"a;b;c", "d"}, {{"1;2;3", "4"}}},
        {".tsv", true, {"a", "b", "c\td"}, {{"1", "2", "3\t4"}}},
        {"dados.csv", false, {"A", "B", "C"}, {{"a", "b", "c\td"}, {"1", "2", "3\t4"}}},
        {"bom.csv", true, {"x", "y"}, {{"1", "2"}}},
        {"latin.csv", false, {"A", "B"}, {{"café", "pão"}}},
    };
    for (const auto& c : cases) {
        auto t = load_table(dir.file(c.name), c.header);
        ASSERT_TRUE(t.ok()) << c.name << ": " << t.error();
        EXPECT_EQ(t->columns, c.columns) << c.name;
        EXPECT_EQ(t->rows, c.rows) << c.name;
    }

    // The reader's own messages come through unchanged.
    test::write_file(dir.file("bin.csv"), std::string("a,b\0c", 5));
    auto binary = load_table(dir.file("bin.csv"), false);
    ASSERT_FALSE(binary.ok());
    EXPECT_EQ(binary.error(), "o arquivo parece binário; use a comparação binária");
    auto missing = load_table(dir.file("nada.csv"), false);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Não foi possível abrir " + dir.file("nada.csv") + ": arquivo ou pasta não encontrado");
    auto folder = load_table(dir.path(), false);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), dir.path() + " é uma pasta, não um arquivo");
}

// The width is given apart from the rows, so a table can hold rows shorter than its columns, even
// one with no cells.
TableData table(Rows rows, std::size_t width) {
    TableData t;
    for (std::size_t i = 0; i < width; ++i) t.columns.push_back(column_letters(i));
    for (const auto& r : rows) t.rows.push_back(r);
    return t;
}

struct Expect {
    std::optional<std::size_t> left, right;
    TableRowKind kind;
    std::vector<bool> differs;
};

void expect_rows(const std::vector<TableDiffRow>& got, const std::vector<Expect>& want, const char* what) {
    // Guards the indexing below. It returns from this helper only, so the calling test goes on to
    // its next comparison.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].left, want[i].left) << what << " row " << i;
        EXPECT_EQ(got[i].right, want[i].right) << what << " row " << i;
        EXPECT_EQ(got[i].kind, want[i].kind) << what << " row " << i;
        EXPECT_EQ(got[i].differs, want[i].differs) << what << " row " << i;
    }
}

constexpr auto Same = TableRowKind::Same;
constexpr auto Changed = TableRowKind::Changed;
constexpr auto LeftOnly = TableRowKind::LeftOnly;
constexpr auto RightOnly = TableRowKind::RightOnly;
// Passed as the key column it selects comparison by order; in an expected row it marks the side
// that has no row.
constexpr auto none = std::nullopt;

TEST(CompareTables, ByKeyTakesRightRowsFirstComeFirstServed) {
    TableData l = table({{"a", "1"}, {"a", "2"}, {"b", "3"}, {}}, 2);
    TableData r = table({{"a", "1"}, {"b", "x"}, {"b", "3"}, {"", "q"}, {"c", "9", "extra"}}, 3);
    // Left rows go in order, each taking the first unused right row with its key. Left row 2 (b,
    // 3) therefore gets right row 1 (b, x) and is Changed, although right row 2 is identical. The
    // second a finds nothing left. Unused right rows follow at the end, in their own order.
    expect_rows(compare_tables(l, r, 0),
                {
                    {0, 0, Same, {false, false, false}},
                    {1, none, LeftOnly, {true, true, true}},
                    {2, 1, Changed, {false, true, false}},
                    {3, 3, Changed, {false, true, false}},  // no cells: the empty key
                    {none, 2, RightOnly, {true, true, true}},
                    {none, 4, RightOnly, {true, true, true}},
                },
                "key 0");
    // A key column past every row: all keys are empty and pair in order.
    expect_rows(compare_tables(table({{"p"}, {"q"}}, 1), table({{"p"}}, 1), 5),
                {{0, 0, Same, {false}}, {1, none, LeftOnly, {true}}}, "key past the rows");
}

TEST(CompareTables, ByOrderAlignsWholeRows) {
    // Rows of two and three cells differ for the diff but compare as the same.
    expect_rows(compare_tables(table({{"a", "b"}}, 2), table({{"a", "b", ""}}, 3), none),
                {{0, 0, Same, {false, false, false}}}, "missing cell");

    TableData l = table({{"h"}, {"x"}, {"y"}, {"k"}, {"gone"}, {"z"}}, 1);
    TableData r = table({{"h"}, {"X"}, {"k"}, {"z"}, {"new"}}, 1);
    // The diff matches h, k and z. Between h and k, two left rows stand against one right row: x
    // pairs with X, and y, having no partner, is LeftOnly.
    expect_rows(compare_tables(l, r, none),
                {
                    {0, 0, Same, {false}},
                    {1, 1, Changed, {true}},  // a replace pairs rows in order
                    {2, none, LeftOnly, {true}},
                    {3, 2, Same, {false}},
                    {4, none, LeftOnly, {true}},
                    {5, 3, Same, {false}},
                    {none, 4, RightOnly, {true}},
                },
                "order");
    // A table without columns still yields rows as wide as the other side.
    expect_rows(compare_tables(table({}, 0), table({{"a"}}, 1), none), {{none, 0, RightOnly, {true}}}, "empty left");
    EXPECT_TRUE(compare_tables(table({}, 0), table({}, 0), none).empty());
}

TEST(CompareTableRow, CaseAndSpacesCount) {
    const TableRows l = table({{"Ana", "1 ", "x"}}, 3).rows;
    const TableRows r = table({{"ana", "1", "x"}, {"Ana", "1 "}}, 3).rows;
    // Width 4 goes past both rows: column 3 is missing on either side, so it counts as equal. The
    // trailing space in "1 " is enough to differ.
    TableDiffRow d = compare_table_row(l, r, 0, 0, 4);
    EXPECT_EQ(d.kind, Changed);
    EXPECT_EQ(d.differs, (std::vector<bool>{true, true, false, false}));
    // Right row 1 has no third cell, so x is compared with an empty one and differs.
    TableDiffRow e = compare_table_row(l, r, 0, 1, 3);
    EXPECT_EQ(e.differs, (std::vector<bool>{false, false, true}));
    // With one side absent every flag up to the width is set, whatever the cells hold.
    TableDiffRow alone = compare_table_row(l, r, std::nullopt, 1, 2);
    EXPECT_EQ(alone.kind, RightOnly);
    EXPECT_EQ(alone.differs, (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace miravel
