/*
 * Tests where the settings live, how they are loaded and saved, and how the recent list and
 * session names are ordered. Loading gives a usable config in the cases here and reports trouble
 * through a message and keep_file, which is set when the file on disk was neither read nor copied
 * aside. Files are made in temporary folders, and the folder choice is tested with the real
 * environment variables, cleared and restored around each case. The user-facing messages are
 * compared in Portuguese, so rewording them means changing the tests.
 */
#include "settings/config_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "settings/config_json.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

using test::folder_names;
using test::read_file;
using test::TempDir;
using test::write_file;

// Clears the variables that choose the settings folder and puts them back.
class EnvGuard {
public:
    // A variable that was not set gets no entry in saved_, which lets the destructor tell it from
    // one that was set but empty.
    EnvGuard() {
        for (const char* name : kNames) {
            if (const char* v = std::getenv(name)) saved_[name] = v;
            ::unsetenv(name);
        }
    }
    ~EnvGuard() {
        // Goes through the names and not the saved values, so a variable that a case introduced is
        // removed again.
        for (const char* name : kNames) {
            auto it = saved_.find(name);
            if (it == saved_.end()) ::unsetenv(name);
            else ::setenv(name, it->second.c_str(), 1);
        }
    }

private:
    // Should hold the variables that config_dir reads; one left out would let the developer's own
    // environment decide a case.
    static constexpr const char* kNames[] = {"MIRAVEL_CONFIG_DIR", "APPDATA", "XDG_CONFIG_HOME", "HOME"};
    std::map<std::string, std::string> saved_;
};

// A minimal session with two paths. Tests change the kind or add fields where they need a
// difference.
Session text_session(std::string a, std::string b) {
    Session s;
    s.kind = SessionKind::Text;
    s.paths = {std::move(a), std::move(b)};
    return s;
}

// The cases give the order of choice: MIRAVEL_CONFIG_DIR as it stands, even when relative, then
// APPDATA and XDG_CONFIG_HOME with /Miravel added, then HOME with /.config/Miravel. An empty value
// counts as not set, and with nothing left there is no folder.
TEST(ConfigDir, ChosenFromTheEnvironment) {
    const struct {
        std::map<std::string, std::string> env;
        std::optional<std::string> dir;
    } cases[] = {
        {{{"MIRAVEL_CONFIG_DIR", "/x/cfg"}, {"APPDATA", "/ad"}, {"HOME", "/h"}}, "/x/cfg"},
        {{{"MIRAVEL_CONFIG_DIR", "rel/cfg"}}, "rel/cfg"},
        {{{"MIRAVEL_CONFIG_DIR", ""}, {"APPDATA", "/ad"}, {"XDG_CONFIG_HOME", "/xdg"}}, "/ad/Miravel"},
        {{{"APPDATA", ""}, {"XDG_CONFIG_HOME", "/xdg"}, {"HOME", "/h"}}, "/xdg/Miravel"},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.config/Miravel"},
        {{{"HOME", ""}, {"MIRAVEL_CONFIG_DIR", ""}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so variables from the previous one are gone before these are
        // set.
        EnvGuard guard;
        std::string trace;
        for (const auto& [name, value] : c.env) {
            ::setenv(name.c_str(), value.c_str(), 1);
            trace += name + "=" + value + " ";
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(config_dir(), c.dir);
    }
}

TEST(ConfigStore, FirstStartIsSilentAndTheFirstSaveMakesTheFolders) {
    TempDir tmp;
    const std::string path = tmp.file("a/b/Miravel/config.json");

    LoadedConfig first = load_config(path);
    EXPECT_EQ(first.config, Config{});
    EXPECT_FALSE(first.message);
    EXPECT_FALSE(first.keep_file);
    // Loading must not create anything; the folders appear with the first save.
    EXPECT_FALSE(fs::exists(tmp.file("a")));

    Config c;
    c.dark = true;
    c.recent = {text_session("/l", "/r")};
    EXPECT_EQ(save_config(c, path), std::nullopt);
    EXPECT_EQ(read_file(path), write_config_json(c));
    // The config is the folder's sole entry, so saving left no temporary file behind.
    EXPECT_EQ(folder_names(tmp.file("a/b/Miravel")), std::vector<std::string>{"config.json"});

    LoadedConfig again = load_config(path);
    EXPECT_EQ(again.config, c);
    EXPECT_FALSE(again.message);
    EXPECT_FALSE(again.keep_file);
}

TEST(ConfigStore, DamagedFileIsCopiedAside) {
    TempDir tmp;
    const std::string path = tmp.file("config.json");
    const std::string backup = tmp.file("config.danificado.json");
    const std::string message =
        "O arquivo de preferências estava danificado. Uma cópia foi guardada em " + backup + ".";

    write_file(path, "isto não é JSON");
    LoadedConfig first = load_config(path);
    EXPECT_EQ(first.config, Config{});
    EXPECT_EQ(first.message, message);
    // The text is safe in the copy, so a later save may replace the damaged file. Loading itself
    // leaves that file as it was.
    EXPECT_FALSE(first.keep_file);
    EXPECT_EQ(read_file(backup), "isto não é JSON");
    EXPECT_EQ(read_file(path), "isto não é JSON");

    // The next start with another damaged file replaces the earlier copy.
    write_file(path, "");
    // An empty file holds no JSON value, so it counts as damaged and not as a first start.
    LoadedConfig second = load_config(path);
    EXPECT_EQ(second.message, message);
    EXPECT_EQ(read_file(backup), "");
    EXPECT_EQ(folder_names(tmp.path()), (std::vector<std::string>{"config.danificado.json", "config.json"}));
}

TEST(ConfigStore, CopyOfADamagedFileKeepsItsPermissions) {
    TempDir tmp;
    const std::string path = tmp.file("config.json");
    const std::string backup = tmp.file("config.danificado.json");
    auto mode_of = [](const std::string& p) {
        // The mask keeps the permission bits and drops the file type, which st_mode also carries.
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    };
    // Fixed so the result doesn't depend on the caller's mask. With 022, a file created with 0664
    // would come out as 0644, so the copy can't rely on the creation mode alone.
    const mode_t old_mask = ::umask(022);
    for (mode_t mode : {0640, 0600, 0664}) {  // the last over an earlier, narrower copy
        write_file(path, "{");
        // chmod ignores the umask, so the source has exactly the mode under test.
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        LoadedConfig loaded = load_config(path);
        EXPECT_FALSE(loaded.keep_file);
        EXPECT_EQ(read_file(backup), "{");
        EXPECT_EQ(mode_of(backup), mode) << std::oct << mode;
    }
    ::umask(old_mask);
}

TEST(ConfigStore, DamagedFileThatCannotBeCopiedIsKept) {
    TempDir tmp;
    const std::string path = tmp.file("config.json");
    // A folder in the backup's place makes the copy fail, also for root.
    fs::create_directories(tmp.file("config.danificado.json/x"));
    write_file(path, "{\"dark\": tru");

    LoadedConfig loaded = load_config(path);
    EXPECT_EQ(loaded.config, Config{});
    ASSERT_TRUE(loaded.message);
    // The message must not promise a copy that was not made.
    EXPECT_EQ(loaded.message->find("Uma cópia foi guardada"), std::string::npos) << *loaded.message;
    EXPECT_NE(loaded.message->find("não foi possível guardar uma cópia em " + tmp.file("config.danificado.json")),
              std::string::npos)
        << *loaded.message;
    // The damaged file is now the sole place where the user's text survives, so it must not be
    // overwritten.
    EXPECT_TRUE(loaded.keep_file);
    EXPECT_EQ(read_file(path), "{\"dark\": tru");
}

TEST(ConfigStore, UnreadableFileIsReportedAndKept) {
    TempDir tmp;
    // A folder and a FIFO in the file's place; neither may be read, nor block.
    const std::string as_folder = tmp.file("folder/config.json");
    fs::create_directories(as_folder);
    const std::string as_fifo = tmp.file("config.json");
    // Opening a FIFO for reading normally waits for a writer. There is none here, so a plain open
    // would hang the test.
    ASSERT_EQ(::mkfifo(as_fifo.c_str(), 0600), 0);

    LoadedConfig folder = load_config(as_folder);
    EXPECT_EQ(folder.config, Config{});
    EXPECT_EQ(folder.message, "Não foi possível ler as preferências: o caminho é uma pasta, não um arquivo");
    // Not being able to read is different from being damaged: the contents are unknown, so the
    // file is kept and no copy is attempted.
    EXPECT_TRUE(folder.keep_file);

    LoadedConfig fifo = load_config(as_fifo);
    EXPECT_EQ(fifo.config, Config{});
    ASSERT_TRUE(fifo.message);
    EXPECT_TRUE(fifo.message->starts_with("Não foi possível ler as preferências: ")) << *fifo.message;
    EXPECT_TRUE(fifo.keep_file);

    // Nothing was copied aside.
    EXPECT_EQ(folder_names(tmp.path()), (std::vector<std::string>{"config.json", "folder"}));
    EXPECT_EQ(folder_names(tmp.file("folder")), std::vector<std::string>{"config.json"});
}

TEST(ConfigStore, SaveFailuresAreWorded) {
    TempDir tmp;
    write_file(tmp.file("plain"), "x");
    Config c;
    // "plain" is a regular file, so the folders below it can't be created.
    EXPECT_EQ(save_config(c, tmp.file("plain/Miravel/config.json")),
              "Não foi possível salvar as preferências: o caminho não é uma pasta");
    fs::create_directories(tmp.file("cfg/config.json/inside"));
    EXPECT_EQ(save_config(c, tmp.file("cfg/config.json")),
              "Não foi possível salvar as preferências: o caminho é uma pasta, não um arquivo");
    // A full disk is hard to stage, so the wording is checked by passing the error code directly.
    EXPECT_EQ(config_save_error(IoError::from_errno(ENOSPC)),
              "Não foi possível salvar as preferências: não há espaço livre no disco");
}

// The limit of 15 applies when a session is remembered, not on loading. The new entry goes in
// front of /l0 to /l13, which makes 15, and /l14 to /l19 fall off the end.
TEST(ConfigStore, LongRecentListLoadsWholeAndShrinksOnTheNextRemember) {
    TempDir tmp;
    Config c;
    for (int i = 0; i < 20; ++i) c.recent.push_back(text_session("/l" + std::to_string(i), "/r"));
    write_file(tmp.file("config.json"), write_config_json(c));

    LoadedConfig loaded = load_config(tmp.file("config.json"));
    ASSERT_EQ(loaded.config.recent.size(), 20u);
    remember_recent(loaded.config, text_session("/new", "/r"));
    ASSERT_EQ(loaded.config.recent.size(), 15u);
    EXPECT_EQ(loaded.config.recent[0].paths[0], "/new");
    EXPECT_EQ(loaded.config.recent[14].paths[0], "/l13");
}

TEST(RememberRecent, SessionsWithoutPathsAreIgnored) {
    Config c;
    c.recent = {text_session("/a", "/b")};
    const Config before = c;
    Session none;
    none.kind = SessionKind::Text;
    remember_recent(c, none);
    EXPECT_EQ(c, before);
    // Paths that are present but empty count as no paths.
    remember_recent(c, text_session("", ""));
    EXPECT_EQ(c, before);
}

// Two entries are the same when kind and paths match; name, output and text rules don't count. The
// old copy goes away and the new one is stored with its own fields, so the list stays at 10.
TEST(RememberRecent, SameKindAndPathsMoveToTheFrontAsTheNewCopy) {
    Config c;
    for (int i = 0; i < 10; ++i) c.recent.push_back(text_session("/x" + std::to_string(i), "/y"));
    Session folder = text_session("a", "b");
    folder.kind = SessionKind::Folder;
    c.recent[2] = folder;
    Session old_text = text_session("a", "b");
    old_text.name = "antiga";
    c.recent[7] = old_text;
    c.recent[8] = text_session("b", "a");

    Session fresh = text_session("a", "b");
    fresh.name = "nova";
    fresh.output = "/out";
    fresh.text = Importance{};
    fresh.text->case_ = false;
    remember_recent(c, fresh);

    ASSERT_EQ(c.recent.size(), 10u);
    EXPECT_EQ(c.recent[0], fresh);
    // Same paths but another kind, so it stays. It moves from index 2 to 3 because the new entry
    // went in front, while the entry at 8 keeps its place, as the removal at 7 cancels the shift.
    EXPECT_EQ(c.recent[3], folder);
    EXPECT_EQ(std::count_if(c.recent.begin(), c.recent.end(),
                            [](const Session& s) { return s.name == "antiga"; }),
              0);
    // The order of the paths matters.
    EXPECT_EQ(c.recent[8], text_session("b", "a"));
}

// Sixteen different sessions are added, newest first, so /s15 leads and /s0 is the one dropped.
TEST(RememberRecent, KeepsAtMostFifteen) {
    Config c;
    for (int i = 0; i < 16; ++i) remember_recent(c, text_session("/s" + std::to_string(i), "/r"));
    ASSERT_EQ(c.recent.size(), 15u);
    EXPECT_EQ(c.recent.front().paths[0], "/s15");
    EXPECT_EQ(c.recent.back().paths[0], "/s1");
}

// Names are compared by the bytes of their lower-cased form, not by a language's collation. Á
// becomes á, bytes C3 A1, which is above z at 7A, so Ágata comes after ZULU. Alfa and alfa compare
// equal and keep their input order.
TEST(SessionNameLess, LowerCasedBytesInAStableSort) {
    std::vector<std::string> names = {"beta", "Alfa", "Ágata", "alfa", "Alf", "Éden", "eden", "ZULU"};
    std::stable_sort(names.begin(), names.end(), session_name_less);
    EXPECT_EQ(names, (std::vector<std::string>{"Alf", "Alfa", "alfa", "beta", "eden", "ZULU", "Ágata", "Éden"}));

    // Neither is less than the other, which is how a strict ordering expresses equality; a
    // tie-break on case here would change the stable order above.
    EXPECT_FALSE(session_name_less("Alfa", "alfa"));
    EXPECT_FALSE(session_name_less("alfa", "Alfa"));
    EXPECT_TRUE(session_name_less("", "a"));
    EXPECT_FALSE(session_name_less("a", ""));
    // Beyond Latin-1: Greek capitals fold onto their small letters.
    EXPECT_FALSE(session_name_less("ΣΟΦΙΑ", "σοφια"));
    // Α folds to α, bytes CE B1, which is below β at CE B2.
    EXPECT_TRUE(session_name_less("ΑΛΦΑ", "βήτα"));
}

}  // namespace
}  // namespace miravel
