/*
 * Checks how sessions are titled, which kind a list of paths leads to, and what a session built
 * from such a list holds. Titles are tested on sessions put together by hand, whose paths need not
 * exist. Kind detection runs against real files, folders and a symlink in a temporary folder,
 * because the answer depends on what is on disk as well as on file names. Sessions built from
 * paths are checked for the kind, the filled slots and the output together, and the last test
 * covers paths that are not valid UTF-8.
 */
#include "ui/core/sessions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace miravel {
namespace {

using test::TempDir;
using test::write_file;

// The number of paths is not matched to the kind, so a case can pass fewer than the kind has
// slots, even none. Fields not set here, such as the output, keep their defaults.
Session with_paths(SessionKind kind, std::vector<std::string> paths, std::string name = {}) {
    Session s;
    s.kind = kind;
    s.paths = std::move(paths);
    s.name = std::move(name);
    return s;
}

// A merge is titled by its outer paths and the base in the middle shows up when it is the sole one
// given. Equal file names collapse into one, a trailing slash is dropped ("/dados/" gives
// "dados"), and "/" or a path ending in ".." stays whole for want of a usable last part. With no
// path at all the title is the kind's label. The session's own name has no effect here.
TEST(Sessions, TitlesFromPaths) {
    struct Case {
        Session session;
        std::string title;
    } cases[] = {
        {with_paths(SessionKind::TextMerge, {"/a/x.txt", "/b/base.txt", "/c/y.txt"}), "x.txt ↔ y.txt"},
        {with_paths(SessionKind::Text, {"/a/nota.txt", "/b/nota.txt"}), "nota.txt"},
        {with_paths(SessionKind::TextMerge, {"", "/b/base.txt", ""}), "base.txt"},
        {with_paths(SessionKind::FolderMerge, {"", "", ""}), "Mesclar pastas"},
        {with_paths(SessionKind::Folder, {"/", "/dados/"}), "/ ↔ dados"},
        {with_paths(SessionKind::Folder, {"/srv/..", ""}), "/srv/.."},
        {with_paths(SessionKind::TextEdit, {}), "Editor de texto"},
        {with_paths(SessionKind::Hex, {"a.bin", "b.bin"}, "Nome ignorado"), "a.bin ↔ b.bin"},
    };
    for (const auto& c : cases) EXPECT_EQ(session_title(c.session), c.title);
}

// Unlike session_title, a name given to the session wins here, even over the leading word. Without
// a name the word, if there is one, is put before the title made from the paths.
TEST(Sessions, NamedViewTitles) {
    EXPECT_EQ(named_view_title(with_paths(SessionKind::Folder, {"/a", "/b"}, "Projeto")), "Projeto");
    EXPECT_EQ(named_view_title(with_paths(SessionKind::Folder, {"/a", "/b"})), "a ↔ b");
    EXPECT_EQ(named_view_title(with_paths(SessionKind::FolderSync, {"/a", "/b"}), "Sincronizar"), "Sincronizar a ↔ b");
    EXPECT_EQ(named_view_title(with_paths(SessionKind::FolderSync, {"/a", "/b"}, "P"), "Sincronizar"), "P");
    // Without any path the word still comes before the kind's label.
    EXPECT_EQ(named_view_title(with_paths(SessionKind::FolderMerge, {"", "", ""}), "Mesclar"), "Mesclar Mesclar pastas");
    EXPECT_EQ(named_view_title(with_paths(SessionKind::FolderSync, {"", ""}), "Sincronizar"),
              "Sincronizar Sincronizar pastas");
    EXPECT_EQ(named_view_title(with_paths(SessionKind::TextMerge, {"", "", ""}), "Mesclar"), "Mesclar Mesclar texto");
}

TEST(Sessions, EmptySessionsPerKind) {
    // Both arrays are indexed by the numeric value of the kind, so they need one entry per
    // enumerator in declaration order. A new or moved kind has to be entered in both at the same
    // position.
    const std::size_t slots[] = {2, 3, 2, 2, 3, 2, 2, 2, 1};
    const char* labels[] = {"Comparar pastas",   "Mesclar pastas",   "Sincronizar pastas",
                            "Comparar texto",    "Mesclar texto",    "Comparar binários",
                            "Comparar tabelas",  "Comparar imagens", "Editor de texto"};
    for (int k = 0; k < kSessionKindCount; ++k) {
        auto kind = static_cast<SessionKind>(k);
        Session s = session_for_kind(kind);
        EXPECT_EQ(s.kind, kind);
        EXPECT_EQ(s.paths, std::vector<std::string>(slots[k], ""));
        EXPECT_TRUE(s.name.empty() && s.output.empty());
        EXPECT_FALSE(s.folder || s.text || s.sync_mode);
        EXPECT_STREQ(kind_label(kind), labels[k]);
    }
}

TEST(Sessions, DetectKind) {
    TempDir dir;
    auto f = [&](const char* name) { return dir.file(name); };
    write_file(f("a.txt"), "texto\n");
    write_file(f("b.txt"), "outro\n");
    // The explicit lengths keep the bytes after the first NUL; built from the bare literal, the
    // string would end there.
    write_file(f("a.png"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    write_file(f("nul.bin"), std::string("ab\0cd", 5));
    write_file(f("u16.txt"), std::string("\xFF\xFEo\0l\0\xE1\0", 8));
    write_file(f("u16-no-bom.txt"), std::string("o\0l\0\xE1\0", 6));
    // These two files pin the edge of the inspected range. A NUL at offset 8192 goes unnoticed and
    // the file counts as text, while one at offset 8191 is still seen and makes the pair Hex.
    write_file(f("late-nul.txt"), std::string(8192, 'x') + std::string(1, '\0'));
    write_file(f("edge-nul.txt"), std::string(8191, 'x') + std::string(1, '\0'));
    std::filesystem::create_directory(f("pasta"));
    std::filesystem::create_directory(f("outra"));
    std::filesystem::create_symlink(f("pasta"), f("link-pasta"));

    // A folder anywhere in the list wins over file names and contents, and three or more paths
    // mean a merge. Picture and table pairs go by extension in any letter case, even for files
    // that were never created, but both sides must match: a.png with b.txt falls back to contents
    // and is Hex because of the NULs in the header. The name ".png" has no extension. UTF-16
    // counts as text when it starts with a byte order mark, and a missing file counts as text too.
    struct Case {
        std::vector<std::string> paths;
        SessionKind kind;
    } cases[] = {
        {{f("pasta")}, SessionKind::Folder},
        {{f("a.txt")}, SessionKind::TextEdit},
        {{f("nao-existe")}, SessionKind::TextEdit},
        {{f("a.txt"), f("pasta")}, SessionKind::Folder},
        {{f("link-pasta"), f("outra")}, SessionKind::Folder},
        {{f("pasta"), f("a.txt"), f("b.txt")}, SessionKind::FolderMerge},
        {{f("a.txt"), f("b.txt"), f("a.txt"), f("pasta")}, SessionKind::FolderMerge},
        {{f("a.txt"), f("b.txt"), f("a.txt")}, SessionKind::TextMerge},
        {{f("a.PNG"), f("b.jpeg")}, SessionKind::Picture},
        {{f("a.png"), f("b.txt")}, SessionKind::Hex},
        {{f("dados.csv"), f("dados.TSV")}, SessionKind::Table},
        {{f("a.txt"), f("nul.bin")}, SessionKind::Hex},
        {{f("u16.txt"), f("u16.txt")}, SessionKind::Text},
        {{f("u16-no-bom.txt"), f("a.txt")}, SessionKind::Hex},
        {{f("late-nul.txt"), f("a.txt")}, SessionKind::Text},
        {{f("edge-nul.txt"), f("a.txt")}, SessionKind::Hex},
        {{f("nao-1"), f("nao-2")}, SessionKind::Text},
        {{f(".png"), f("b.png")}, SessionKind::Text},
        {{f("pasta"), f("b.png")}, SessionKind::Folder},
    };
    for (const auto& c : cases) EXPECT_EQ(detect_session_kind(c.paths), c.kind) << c.paths.front();
}

TEST(Sessions, FromPathsFillsSlotsAndOutput) {
    TempDir dir;
    write_file(dir.file("a.txt"), "a");
    write_file(dir.file("b.txt"), "b");
    write_file(dir.file("c.txt"), "c");
    std::filesystem::create_directory(dir.file("saida"));

    // Five paths for a merge: three fill the slots, the fourth becomes the output and the fifth is
    // dropped.
    Session merge = session_from_paths({dir.file("a.txt"), dir.file("b.txt"), dir.file("c.txt"), dir.file("out.txt"),
                                        dir.file("ignorado")});
    EXPECT_EQ(merge.kind, SessionKind::TextMerge);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into more macro arguments.
    EXPECT_EQ(merge.paths, (std::vector<std::string>{dir.file("a.txt"), dir.file("b.txt"), dir.file("c.txt")}));
    EXPECT_EQ(merge.output, dir.file("out.txt"));

    // The first three are plain files, so it is the existing folder in the output position that
    // turns this into a folder merge.
    Session folders = session_from_paths({dir.file("a.txt"), dir.file("b.txt"), dir.file("c.txt"), dir.file("saida")});
    EXPECT_EQ(folders.kind, SessionKind::FolderMerge);
    EXPECT_EQ(folders.output, dir.file("saida"));

    Session one_folder = session_from_paths({dir.file("saida")});
    EXPECT_EQ(one_folder.kind, SessionKind::Folder);
    // A missing second side is padded with an empty string, so the views can count on the full
    // number of slots.
    EXPECT_EQ(one_folder.paths, (std::vector<std::string>{dir.file("saida"), ""}));

    // The paths are kept byte for byte, never turned into a look-alike.
    Session raw = session_from_paths({"/nao/existe/\xff.txt"});
    EXPECT_EQ(raw.kind, SessionKind::TextEdit);
    EXPECT_EQ(raw.paths, std::vector<std::string>{"/nao/existe/\xff.txt"});
    EXPECT_TRUE(raw.name.empty());
}

TEST(Sessions, PathsThatAreNotTextAreNamedInTheirDisplayForm) {
    EXPECT_EQ(path_not_text_message("/a/pedido\xe9.txt"),
              "Caminho com caracteres inválidos (não é UTF-8): /a/pedido\xEF\xBF\xBD.txt");
    // A sequence cut off at the end of the path is invalid as well and shows as one replacement
    // character.
    EXPECT_EQ(path_not_text_message("/a/ca\xc3"),
              "Caminho com caracteres inválidos (não é UTF-8): /a/ca\xEF\xBF\xBD");
    // A replacement character really present in the path is valid UTF-8, so it must not be
    // mistaken for a damaged byte. A false result means there is nothing to report, which also
    // holds for the empty path.
    EXPECT_FALSE(path_not_text_message("/a/pedido\xEF\xBF\xBD.txt"));
    EXPECT_FALSE(path_not_text_message("/a/ação.txt"));
    EXPECT_FALSE(path_not_text_message(""));
}

}  // namespace
}  // namespace miravel
