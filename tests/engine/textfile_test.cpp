/*
 * Checks text files from raw bytes to saved file: splitting into lines that each keep their own
 * ending, detecting the encoding, encoding back, editing, loading and saving. In-memory cases feed
 * literal bytes in, compare the resulting lines, and often go back through joining or encoding to
 * reach the same bytes. Disk cases make their files in a temporary folder and load or save them
 * there. Most expected messages are compared whole, so a change of wording or of a limit shows up
 * here.
 */
#include "engine/textfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// Each text comes from a C string and so ends at its first NUL. A row that expects a NUL inside a
// line must build its TextLine by hand with an explicit length.
std::vector<TextLine> L(std::initializer_list<std::pair<const char*, LineEnding>> items) {
    std::vector<TextLine> out;
    for (auto& [t, e] : items) out.push_back(TextLine{t, e});
    return out;
}

constexpr auto None = LineEnding::None;
constexpr auto Lf = LineEnding::Lf;
constexpr auto CrLf = LineEnding::CrLf;
constexpr auto Cr = LineEnding::Cr;

// A CR pairs only with an LF right after it: "a\r\r\nb" gives "a" ended by Cr, an empty line ended
// by CrLf, and "b" with None. A final ending opens no further line, so "a\n" is one line and empty
// text is none.
TEST(SplitLines, EndingsAndJoinRoundTrip) {
    struct Case {
        std::string text;
        std::vector<TextLine> lines;
    } cases[] = {
        {"", {}},
        {"a\n", L({{"a", Lf}})},
        {"\n", L({{"", Lf}})},
        {"a\r\r\nb", L({{"a", Cr}, {"", CrLf}, {"b", None}})},
        {"x\r", L({{"x", Cr}})},
        {"p\r\nq\nr", L({{"p", CrLf}, {"q", Lf}, {"r", None}})},
        {"\n\n", L({{"", Lf}, {"", Lf}})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
        // Joining uses the ending stored in each line, so text with mixed endings comes back
        // unchanged.
        EXPECT_EQ(join_lines(c.lines), c.text);
    }
}

// A byte-order mark counts before the NUL check, which is why UTF-16 text full of zero bytes is
// accepted while "a\0b" is taken as binary. Without a mark, bytes that are not valid UTF-8 fall
// back to Windows-1252: the cut-off mark EF BB becomes two characters. After a full UTF-8 mark
// there is no such fallback, and bad bytes are an error. In UTF-16, D83D DE00 joins into the four
// bytes F0 9F 98 80, but a lone or reversed surrogate is refused.
TEST(DecodeText, EncodingsAndRefusals) {
    struct Case {
        std::string bytes;
        bool ok;
        TextEncoding encoding;
        std::vector<TextLine> lines;
        std::string error;
    } cases[] = {
        {"", true, TextEncoding::Utf8, {}, ""},
        {"\xFF\xFE", true, TextEncoding::Utf16Le, {}, ""},
        {"\xEF\xBB\xBF", true, TextEncoding::Utf8Bom, {}, ""},
        {"\xEF\xBB", true, TextEncoding::Windows1252, L({{"\xC3\xAF\xC2\xBB", None}}), ""},
        {"caf\xE9", true, TextEncoding::Windows1252, L({{"caf\xC3\xA9", None}}), ""},
        {"\x80\x81", true, TextEncoding::Windows1252, L({{"\xE2\x82\xAC\xC2\x81", None}}), ""},
        {"ol\xC3\xA1\n", true, TextEncoding::Utf8, L({{"ol\xC3\xA1", Lf}}), ""},
        {"\xEF\xBB\xBF" "caf\xE9", false, {}, {}, "o arquivo tem marca UTF-8, mas o conteúdo é inválido"},
        {std::string("a\0b", 3), false, {}, {}, "o arquivo parece binário; use a comparação binária"},
        {std::string("\xFF\xFE" "a\0\n\0", 6), true, TextEncoding::Utf16Le, L({{"a", Lf}}), ""},
        {std::string("\xFE\xFF\0a\0\r\0\n", 8), true, TextEncoding::Utf16Be, L({{"a", CrLf}}), ""},
        {std::string("\xFF\xFE" "a", 3), false, {}, {}, "o arquivo UTF-16 está incompleto"},
        {std::string("\xFF\xFE\x00\xD8", 4), false, {}, {}, "o arquivo UTF-16 tem caracteres inválidos"},
        {std::string("\xFF\xFE\x00\xDC\x00\xD8", 6), false, {}, {}, "o arquivo UTF-16 tem caracteres inválidos"},
        // A surrogate pair, a NUL character and a second mark stay in the text.
        {std::string("\xFF\xFE\xFF\xFE\x3D\xD8\x00\xDE\0\0", 10), true, TextEncoding::Utf16Le,
         {TextLine{std::string("\xEF\xBB\xBF\xF0\x9F\x98\x80\0", 8), None}}, ""},
    };
    for (const auto& c : cases) {
        // Copied from a view, and kept in place when the bytes are handed over.
        for (bool moved : {false, true}) {
            // The temporary Bytes ends with this statement, so in the moved case the lines
            // compared below must rest on storage that the result itself holds.
            auto r = moved ? decode_text(Bytes(c.bytes.begin(), c.bytes.end())) : decode_text(std::string_view(c.bytes));
            // Stops the test on a mismatch, because the branches below read either the value or
            // the error, and only one of them exists.
            ASSERT_EQ(r.ok(), c.ok) << testing::PrintToString(c.bytes);
            if (c.ok) {
                EXPECT_EQ(r->encoding, c.encoding) << testing::PrintToString(c.bytes);
                EXPECT_EQ(r->lines, c.lines) << testing::PrintToString(c.bytes);
            } else {
                EXPECT_EQ(r.error(), c.error);
            }
        }
    }
}

TEST(DecodeText, NulScanCoversOnlyTheFirst64KiB) {
    // The letters fill offsets 0 to 65535, so the NUL at offset 65536 is the first byte past the
    // scan. With one letter fewer, further down, it lands on offset 65535, the last one scanned,
    // and the text is refused.
    std::string at_limit(65536, 'a');
    at_limit.push_back('\0');
    auto r = decode_text(std::string_view(at_limit));
    ASSERT_TRUE(r.ok());
    // NUL is itself valid UTF-8, so an unscanned one neither changes the encoding nor gets dropped
    // from the line.
    EXPECT_EQ(r->encoding, TextEncoding::Utf8);
    ASSERT_EQ(r->lines.size(), 1u);
    EXPECT_EQ(r->lines[0].text.back(), '\0');

    std::string inside(65535, 'a');
    inside.push_back('\0');
    EXPECT_FALSE(decode_text(std::string_view(inside)).ok());
}

TEST(EncodeText, EveryEncodingRoundTrips) {
    const std::string samples[] = {
        "", "\xFF\xFE", "\xEF\xBB\xBF", "caf\xE9\r\nx", std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 8),
        std::string("\xFE\xFF\0a\0\n", 6), "\xEF\xBB\xBF" "a\rb\n", "plain\n\nend",
    };
    for (const auto& bytes : samples) {
        auto d = decode_text(std::string_view(bytes));
        ASSERT_TRUE(d.ok());
        TextDocument doc;
        // Only lines and encoding are carried over, so encoding must need nothing else. The mark
        // is not among the lines: the sample "\xFF\xFE" decodes to no lines at all and gets its
        // two bytes back from the encoding alone.
        doc.lines = d->lines;
        doc.encoding = d->encoding;
        auto e = encode_text(doc);
        ASSERT_TRUE(e.ok());
        EXPECT_EQ(*e, bytes) << testing::PrintToString(bytes);
    }
}

TEST(EncodeText, Windows1252EuroAndRefusal) {
    TextDocument doc;
    doc.encoding = TextEncoding::Windows1252;
    doc.lines = L({{"\xE2\x82\xAC", None}});
    auto e = encode_text(doc);
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(*e, "\x80");

    // U+03A9 has no byte in Windows-1252. The whole text is refused instead of being written with
    // a substitute character.
    doc.lines = L({{"\xCE\xA9", None}});
    auto refused = encode_text(doc);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "há caracteres que não existem em Windows-1252. Mude a codificação para UTF-8 antes de salvar");
    // U+0080 has no byte either: 0x80 is the euro sign.
    doc.lines = L({{"\xC2\x80", None}});
    EXPECT_FALSE(encode_text(doc).ok());
}

// The most frequent ending wins. On a tie of one each, both Cr and CrLf beat Lf. Lines with None
// are not counted, so a document without any ending gets CrLf.
TEST(DominantLineEnding, TiesAndEmpty) {
    EXPECT_EQ(dominant_line_ending({}), CrLf);
    EXPECT_EQ(dominant_line_ending(L({{"a", None}})), CrLf);
    EXPECT_EQ(dominant_line_ending(L({{"a", Lf}, {"b", Cr}})), Cr);
    EXPECT_EQ(dominant_line_ending(L({{"a", Lf}, {"b", CrLf}})), CrLf);
    EXPECT_EQ(dominant_line_ending(L({{"a", Lf}, {"b", Lf}, {"c", CrLf}})), Lf);
}

TEST(ReplaceLines, EndingsFollowTheDocument) {
    TextDocument d;
    d.lines = L({{"a", Lf}, {"b", None}});
    // The range is half-open, so this removes only "b". The document had no ending after its last
    // line, and that stays true: "a" becomes last and loses its Lf.
    replace_lines(d, 1, 2, {});
    EXPECT_EQ(d.lines, L({{"a", None}}));

    d.lines = L({{"a", None}});
    // Appending after an unended line gives "a" an ending, or the two would run together. No
    // ending exists to copy, so it is CrLf, and "b" takes over the None.
    replace_lines(d, 1, 1, {"b"});
    EXPECT_EQ(d.lines, L({{"a", CrLf}, {"b", None}}));

    d.lines = L({{"a", Lf}, {"b", Lf}});
    // All the old lines go, yet their Lf is used for the new ones, so the dominant ending has to
    // be known before they are removed. A line break inside a replacement is kept as text and not
    // split.
    replace_lines(d, 0, 2, {"x", "y\nz"});
    EXPECT_EQ(d.lines, L({{"x", Lf}, {"y\nz", Lf}}));

    d.lines = {};
    // An empty document has no unended last line to preserve, so the new line gets the default
    // CrLf and not None.
    replace_lines(d, 0, 0, {"n"});
    EXPECT_EQ(d.lines, L({{"n", CrLf}}));
}

TEST(SetText, TypedEndingsBecomeTheDominantOne) {
    TextDocument d;
    d.lines = L({{"a", Lf}, {"b", Lf}});
    // The typed CrLf still splits the text but is stored as Lf, the dominant ending of the lines
    // being replaced. "y" has None because the typed text ends without a break.
    set_text(d, "x\r\ny");
    EXPECT_EQ(d.lines, L({{"x", Lf}, {"y", None}}));
}

TEST(ReadFileLimited, CapsAndFolders) {
    TempDir dir;
    std::string exact = dir.file("exato.txt");
    // 41943040 is 40 * 1024 * 1024. A file of exactly the limit loads, and one byte more is
    // refused.
    write_file(exact, std::string(41943040, 'a'));
    auto ok = load_text_document(exact);
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(ok->size, 41943040u);

    std::string over = dir.file("grande.txt");
    write_file(over, std::string(41943041, 'a'));
    auto big = load_text_document(over);
    ASSERT_FALSE(big.ok());
    EXPECT_EQ(big.error(), over + " é grande demais para esta visualização (limite de 40 MB)");

    // The limit belongs to the call and not to the file: the same file passes under kBinaryCap and
    // fails at 1048576 bytes, where the message says 1 MB.
    auto bin = read_file_limited(over, kBinaryCap);
    ASSERT_TRUE(bin.ok());
    EXPECT_EQ(bin->size(), 41943041u);
    auto small = read_file_limited(over, 1048576);
    ASSERT_FALSE(small.ok());
    EXPECT_EQ(small.error(), over + " é grande demais para esta visualização (limite de 1 MB)");

    auto folder = read_file_limited(dir.path(), kTextCap);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), dir.path() + " é uma pasta, não um arquivo");

    auto missing = read_file_limited(dir.file("nada"), kTextCap);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Não foi possível abrir " + dir.file("nada") + ": arquivo ou pasta não encontrado");
}

TEST(ReadFileLimited, FifoIsRefusedWithoutBlocking) {
    TempDir dir;
    std::string fifo = dir.file("fila");
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a plain
    // blocking open would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto r = read_file_limited(fifo, kTextCap);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().starts_with("Não foi possível abrir " + fifo + ": ")) << r.error();
}

TEST(LoadTextDocument, EmptyPathAndMetadata) {
    // An empty path is no error: it gives an empty UTF-8 document without a modification time.
    auto empty = load_text_document("");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->path.empty());
    EXPECT_TRUE(empty->lines.empty());
    EXPECT_EQ(empty->encoding, TextEncoding::Utf8);
    EXPECT_FALSE(empty->modified.has_value());
    EXPECT_EQ(empty->size, 0u);

    TempDir dir;
    std::string p = dir.file("a.txt");
    write_file(p, "um\ndois\n");
    auto doc = load_text_document(p);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc->path, p);
    // The size counts bytes on disk, endings included: 3 for "um\n" and 5 for "dois\n".
    EXPECT_EQ(doc->size, 8u);
    ASSERT_TRUE(doc->modified.has_value());
    auto meta = file_metadata(p);
    ASSERT_TRUE(meta.ok());
    EXPECT_EQ(*doc->modified, meta->modified);
}

TEST(SaveText, WritesBackByteForByteAndReportsFailures) {
    TempDir dir;
    std::string p = dir.file("latin.txt");
    write_file(p, "caf\xE9\r\n");
    auto doc = load_text_document(p);
    ASSERT_TRUE(doc.ok());
    ASSERT_EQ(doc->encoding, TextEncoding::Windows1252);
    std::string out = dir.file("copia.txt");
    // The target is the path passed in, not the one the document was loaded from. E9 and CR LF
    // must come out as they were, not as UTF-8 or with other endings.
    ASSERT_TRUE(save_text(*doc, out).ok());
    EXPECT_EQ(read_file(out), "caf\xE9\r\n");

    std::string ro = dir.file("ro.txt");
    write_file(ro, "x");
    // Mode 0444 takes write permission from the owner too. The system does not hold root to it, so
    // this case counts on an ordinary user.
    chmod(ro.c_str(), 0444);
    auto refused = save_text(*doc, ro);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Não foi possível salvar " + ro + ": acesso negado (verifique as permissões)");
    // A refused save must leave the old contents in place, not an emptied file.
    EXPECT_EQ(read_file(ro), "x");
}

}  // namespace
}  // namespace miravel
