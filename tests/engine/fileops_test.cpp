/*
 * Runs copies, deletions and whole plans on real files and checks what is left on disk, in the
 * trash and in the returned texts. FileOps gives each test a temporary folder and calls for the
 * test trash before anything else; Execute adds a left and a right root and builds plan steps with
 * paths below them. Single operations come first, then execute_plan, which runs a list of steps
 * and reports through errors, notes, a done count and a cancelled flag, while a shared counter
 * shows its progress. What went to the trash is looked up by its original full path.
 */
#include "engine/fileops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "folder_fixture.h"
#include "platform/fs.h"
#include "platform/trash_home.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

using test::read_file;
using test::write_file;

// In ticks of 100 ns: the 1234567 at the end is the 123456700 ns that the first copy test sets on
// its source.
constexpr FileTime kPast = kUnixEpochTicks + FileTime{test::kBaseTime} * 10000000 + 1234567;

// Looks at the entry itself. Plain fs::exists follows links, so a dangling link would count as
// absent.
bool exists_entry(const std::string& p) { return fs::exists(fs::symlink_status(p)); }

// Names that a copy must never leave behind.
std::vector<std::string> temporaries(const std::string& folder) {
    std::vector<std::string> out;
    // Subfolders are searched too, since a copy may create parents. Links to folders are not
    // entered, which is the iterator's default.
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        std::string n = e.path().filename().string();
        // The suffix is 12 characters long; a name made of the suffix alone is not counted.
        if (n.size() > 12 && n.compare(n.size() - 12, 12, ".miravel-tmp") == 0) out.push_back(n);
    }
    return out;
}

class FileOps : public ::testing::Test {
protected:
    // The returned path is dropped here; the call is made for its effect, ahead of the first
    // operation of a test.
    void SetUp() override { (void)test::test_trash(); }
    test::TempDir dir;
    std::string p(const std::string& name) const { return dir.file(name); }
};

// --- copy_item -------------------------------------------------------------

TEST_F(FileOps, CopyCreatesParentsAndKeepsTimeAndMode) {
    // The explicit length of 14 keeps what follows the nul; built from the literal alone, the
    // string would end after "bytes".
    write_file(p("src"), std::string("bytes\0with nul", 14));
    ASSERT_TRUE(set_mode(p("src"), 0640));
    // The first entry is the access time, left alone by UTIME_OMIT; the second is the modification
    // time.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {test::kBaseTime, 123456700}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p("src").c_str(), times, 0), 0);

    auto r = copy_item(p("src"), p("novo/fundo/dst"), false);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(read_file(p("novo/fundo/dst")), std::string("bytes\0with nul", 14));
    auto m = file_metadata(p("novo/fundo/dst"));
    EXPECT_EQ(m->modified, kPast);
    EXPECT_EQ(m->mode, 0640u);
    EXPECT_TRUE(temporaries(dir.path()).empty());
}

TEST_F(FileOps, CopyKeepsTheExactTimeOfTheSource) {
    write_file(p("src"), "x");
    // The final 89 ns are finer than the 100 ns ticks of FileTime. A copy that passed the time
    // through FileTime would end in 700 and fail here.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {test::kBaseTime, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p("src").c_str(), times, 0), 0);
    ASSERT_TRUE(copy_item(p("src"), p("dst"), true));
    struct stat st;
    ASSERT_EQ(::stat(p("dst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, test::kBaseTime);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
}

// A file-size limit must fail the write, not end the process.
TEST_F(FileOps, AFileSizeLimitFailsTheCopyAndLeavesNothing) {
    write_file(p("grande"), std::string(1 << 20, 'x'));
    fs::create_directory(p("saida"));
    // The size limit holds for a whole process, and an ordinary user cannot raise a lowered hard
    // limit again, so the copy runs in a child. Assertions made there would not reach this
    // process, so the child hands its text over in a file.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The source has 1 MiB and the limit is 64 KiB, so the write must fail partway. By default
        // the system then also sends SIGXFSZ, which ends a process that does not ignore or handle
        // it.
        const struct rlimit limit = {65536, 65536};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto r = copy_item(p("grande"), p("saida/grande"), true);
        const std::string text = r ? std::string("(copiado)") : r.error();
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The message is far below 64 KiB, so it fits under the limit still in force. Leaving by
        // _exit skips the fixture's cleanup, which would remove the folder that the parent reads
        // next.
        write_file(p("mensagem"), text);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child killed by the size signal did not exit normally and is caught here, before its
    // message is looked for.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(read_file(p("mensagem")), "Não foi possível copiar " + p("grande") + " para " + p("saida/grande") +
                                            ": o arquivo é grande demais para o sistema de arquivos de destino");
    // The part written before the limit was hit must be gone as well, under the final name and
    // under a temporary one.
    EXPECT_TRUE(test::folder_names(p("saida")).empty());
}

TEST_F(FileOps, CopyOfAReadOnlySourceIsReadOnlyToo) {
    write_file(p("src"), "x");
    ASSERT_TRUE(set_mode(p("src"), 0444));
    ASSERT_TRUE(copy_item(p("src"), p("dst"), true));
    EXPECT_TRUE(file_metadata(p("dst"))->read_only);
}

TEST_F(FileOps, CopyOntoItselfIsRefused) {
    write_file(p("a"), "a");
    fs::create_directories(p("sub"));
    // A hard link is the same file under an unrelated name with nothing to resolve, so comparing
    // paths cannot detect it; the identity of the file has to be compared.
    fs::create_hard_link(p("a"), p("sub/hard"));
    fs::create_symlink(p("a"), p("to-a"));
    const std::string same = "Origem e destino são o mesmo arquivo: ";
    struct Case { std::string src, dst; } cases[] = {
        {p("a"), p("a")},
        {p("a"), dir.path() + "//./a"},
        {p("a"), p("sub/../a")},
        {p("a"), p("sub/hard")},  // one file under two names
        {p("a"), p("to-a")},      // a link to the source
    };
    for (const auto& c : cases) {
        auto r = copy_item(c.src, c.dst, true);
        ASSERT_FALSE(r.ok()) << c.dst;
        EXPECT_EQ(r.error(), same + c.src) << c.dst;
    }
    // Opening the destination for writing would have emptied the source too, as they are one file.
    EXPECT_EQ(read_file(p("a")), "a");
    // Had the destination been replaced, this would be a regular file by now.
    EXPECT_TRUE(fs::is_symlink(p("to-a")));
}

// Needs a file system that tells case apart; on another, the second write would overwrite the
// first and the copy would be one onto itself.
TEST_F(FileOps, NamesDifferingInCaseAreDifferentFiles) {
    write_file(p("nota.txt"), "nova");
    write_file(p("NOTA.TXT"), "velha");
    ASSERT_TRUE(copy_item(p("nota.txt"), p("NOTA.TXT"), true));
    EXPECT_EQ(read_file(p("NOTA.TXT")), "nova");
}

TEST_F(FileOps, ReadOnlyDestinationIsRefusedAndUntouched) {
    write_file(p("src"), "novo");
    write_file(p("dst"), "antigo");
    ASSERT_TRUE(set_mode(p("dst"), 0444));
    // The same destination serves both rounds, so the first refusal must leave it in place with
    // its content.
    for (bool permanent : {false, true}) {
        auto r = copy_item(p("src"), p("dst"), permanent);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), p("dst") + " é somente leitura e não foi substituído");
        EXPECT_EQ(read_file(p("dst")), "antigo");
        // An empty path means that nothing from there is in the trash: the old file was not moved
        // away before the refusal.
        EXPECT_EQ(test::trashed_path(p("dst")), "");
    }
    EXPECT_EQ(test::folder_names(dir.path()), (std::vector<std::string>{"dst", "src"}));
}

TEST_F(FileOps, DestinationFolderIsRefused) {
    write_file(p("src"), "x");
    fs::create_directories(p("pasta"));
    auto r = copy_item(p("src"), p("pasta"), true);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "O destino " + p("pasta") + " é uma pasta");
}

TEST_F(FileOps, ReplacedDestinationGoesToTheTrashOrIsGone) {
    write_file(p("src"), "novo");
    write_file(p("dst1"), "antigo 1");
    write_file(p("dst2"), "antigo 2");

    // The last argument chooses what becomes of the replaced file: false sends it to the trash,
    // true drops it for good.
    ASSERT_TRUE(copy_item(p("src"), p("dst1"), false));
    EXPECT_EQ(read_file(p("dst1")), "novo");
    const std::string trashed = test::trashed_path(p("dst1"));
    ASSERT_FALSE(trashed.empty());
    EXPECT_EQ(read_file(trashed), "antigo 1");

    ASSERT_TRUE(copy_item(p("src"), p("dst2"), true));
    EXPECT_EQ(read_file(p("dst2")), "novo");
    EXPECT_EQ(test::trashed_path(p("dst2")), "");
    EXPECT_TRUE(temporaries(dir.path()).empty());
}

TEST_F(FileOps, LinksAreCopiedAsLinks) {
    fs::create_directories(p("pasta"));
    // Both targets are relative and lead elsewhere once the link lies in "out". The stored text is
    // what must survive, so the test compares that text and not the place it leads to.
    fs::create_symlink("pasta", p("to-folder"));
    fs::create_symlink("../nowhere", p("dangling"));
    for (const char* name : {"to-folder", "dangling"}) {
        auto r = copy_item(p(name), p(std::string("out/") + name), true);
        ASSERT_TRUE(r) << r.error();
        EXPECT_TRUE(fs::is_symlink(p(std::string("out/") + name)));
        EXPECT_EQ(fs::read_symlink(p(std::string("out/") + name)), fs::read_symlink(p(name)));
    }
}

TEST_F(FileOps, ALinkAtTheDestinationIsReplacedNotWrittenThrough) {
    fs::create_directories(p("fora"));
    write_file(p("fora/alvo"), "de fora");
    write_file(p("src"), "novo");
    fs::create_directories(p("saida"));
    fs::create_symlink(p("fora/alvo"), p("saida/f"));
    fs::create_symlink(p("fora"), p("saida/d"));
    // The one link replaced with the trash in use; its trashed form is checked at the end.
    fs::create_symlink(p("fora/alvo"), p("saida/g"));

    ASSERT_TRUE(copy_item(p("src"), p("saida/f"), true));
    ASSERT_TRUE(copy_item(p("src"), p("saida/d"), true));  // a link to a folder is replaced like a file
    ASSERT_TRUE(copy_item(p("src"), p("saida/g"), false));
    for (const char* name : {"saida/f", "saida/d", "saida/g"}) {
        EXPECT_FALSE(fs::is_symlink(p(name))) << name;
        EXPECT_EQ(read_file(p(name)), "novo") << name;
    }
    EXPECT_EQ(read_file(p("fora/alvo")), "de fora");
    // A copy that went into the folder behind saida/d would have added a second name here.
    EXPECT_EQ(test::folder_names(p("fora")), std::vector<std::string>{"alvo"});
    const std::string trashed = test::trashed_path(p("saida/g"));
    ASSERT_FALSE(trashed.empty());
    // The trash receives the link itself, not the file behind it.
    EXPECT_TRUE(fs::is_symlink(trashed));
}

TEST_F(FileOps, OnlyRegularFilesAreCopiedAsBytes) {
    // Opening a fifo for reading normally waits for a writer, so a copy that did not check the
    // type first could hang here instead of failing.
    ASSERT_EQ(::mkfifo(p("fifo").c_str(), 0600), 0);
    fs::create_directories(p("pasta"));
    for (const char* name : {"fifo", "pasta", "nada"}) {
        auto r = copy_item(p(name), p("out/x"), true);
        ASSERT_FALSE(r.ok()) << name;
        // Searching backwards from position 0 can match at the start only, which makes this a
        // prefix test. The reason after the colon differs between the three names and is left
        // open.
        EXPECT_EQ(r.error().rfind("Não foi possível copiar " + p(name) + " para " + p("out/x") + ": ", 0), 0u)
            << r.error();
        EXPECT_FALSE(exists_entry(p("out/x")));
    }
    EXPECT_TRUE(temporaries(dir.path()).empty());
}

// A trash that cannot be used: a file where its folder should be.
class BrokenTrash {
public:
    // The folder is created first if needed, because the rename would throw without it. It then
    // moves aside with its content, and an empty regular file takes its name.
    BrokenTrash() : trash_(test::test_trash()) {
        fs::create_directories(trash_);
        fs::rename(trash_, trash_ + ".off");
        write_file(trash_, "");
    }
    ~BrokenTrash() {
        // The file has to go first: a folder cannot be renamed onto a regular file.
        fs::remove(trash_);
        fs::rename(trash_ + ".off", trash_);
    }

private:
    std::string trash_;
};

TEST_F(FileOps, AFailedTrashNeverFallsBackToDeletion) {
    write_file(p("src"), "novo");
    write_file(p("dst"), "antigo");
    write_file(p("del"), "fica");
    // Declared outside the block so that the trash is back in place before the assertions run; one
    // that fails leaves the test at once.
    Result<void> copy, removal;
    {
        BrokenTrash broken;
        copy = copy_item(p("src"), p("dst"), false);
        removal = remove_item(p("del"), false);
    }
    ASSERT_FALSE(copy.ok());
    ASSERT_FALSE(removal.ok());
    for (auto [r, path] : {std::pair{&copy, p("dst")}, std::pair{&removal, p("del")}}) {
        const std::string& e = r->error();
        EXPECT_EQ(e.rfind("Não foi possível enviar " + path + " para a Lixeira (", 0), 0u) << e;
        EXPECT_TRUE(e.ends_with("). Nada foi apagado.")) << e;
        // Longer than the same sentence with empty parentheses, so some reason must stand between
        // them.
        EXPECT_GT(e.size(), ("Não foi possível enviar " + path + " para a Lixeira (). Nada foi apagado.").size());
    }
    EXPECT_EQ(read_file(p("dst")), "antigo");
    EXPECT_EQ(read_file(p("del")), "fica");
    EXPECT_TRUE(temporaries(dir.path()).empty());
}

// --- remove_item, remove_empty_folder ----------------------------------------

TEST_F(FileOps, RemoveItemTakesTheLinkNotItsTarget) {
    write_file(p("alvo"), "alvo");
    fs::create_directories(p("pasta"));
    test::write_file(p("pasta/dentro"), "d");
    fs::create_symlink(p("alvo"), p("l1"));
    fs::create_symlink(p("pasta"), p("l2"));
    ASSERT_TRUE(remove_item(p("l1"), true));
    // A link to a folder can be removed, although the folder itself is refused below: the type of
    // the link counts, not that of its target.
    ASSERT_TRUE(remove_item(p("l2"), false));
    EXPECT_FALSE(exists_entry(p("l1")));
    EXPECT_FALSE(exists_entry(p("l2")));
    EXPECT_EQ(read_file(p("alvo")), "alvo");
    EXPECT_EQ(read_file(p("pasta/dentro")), "d");

    // Folders are never removed here, with or without the trash.
    for (bool permanent : {false, true}) {
        auto r = remove_item(p("pasta"), permanent);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "Não foi possível excluir " + p("pasta") + ": o caminho é uma pasta, não um arquivo");
    }
    auto missing = remove_item(p("nada"), true);
    EXPECT_EQ(missing.error(), "Não foi possível excluir " + p("nada") + ": arquivo ou pasta não encontrado");
    EXPECT_TRUE(exists_entry(p("pasta/dentro")));
}

TEST_F(FileOps, RemoveEmptyFolderKeepsAnyContent) {
    fs::create_directories(p("vazia"));
    fs::create_directories(p("cheia/sub"));
    // The answer has two levels: the Result tells whether the call failed, the bool inside whether
    // the folder was removed. A folder with content is therefore a success holding false, while a
    // missing one is an error.
    auto removed = remove_empty_folder(p("vazia"));
    ASSERT_TRUE(removed);
    EXPECT_TRUE(*removed);
    EXPECT_FALSE(exists_entry(p("vazia")));

    auto kept = remove_empty_folder(p("cheia"));
    ASSERT_TRUE(kept);
    EXPECT_FALSE(*kept);
    EXPECT_TRUE(exists_entry(p("cheia/sub")));

    auto missing = remove_empty_folder(p("nada"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "Não foi possível excluir a pasta " + p("nada") + ": arquivo ou pasta não encontrado");
}

// --- normalize_path, is_same_or_inside -----------------------------------------

TEST_F(FileOps, NormalizeResolvesThroughTheNearestExistingAncestor) {
    fs::create_directories(p("real/sub"));
    fs::create_symlink(p("real"), p("via"));
    // The temporary folder may itself lie behind a link, so the expected paths start from the
    // resolved one.
    const std::string real = fs::canonical(p("real")).string();
    EXPECT_EQ(normalize_path(p("via/sub")), real + "/sub");
    // Neither "falta" nor "mais" exists: "via" resolves to the real folder and the rest is
    // appended as written.
    EXPECT_EQ(normalize_path(p("via/falta/mais")), real + "/falta/mais");
    EXPECT_EQ(normalize_path(p("real/./sub/")), real + "/sub");
    // Comes back unchanged: with "falta" missing, the ".." is not folded away to give "x".
    EXPECT_EQ(normalize_path(p("falta/../x")), p("falta/../x"));  // no name to keep
    EXPECT_EQ(normalize_path(""), "");

    // The working folder belongs to the whole process and must be put back for later tests. The
    // check in between is an EXPECT, so the test goes on to do that even when it fails.
    const std::string cwd = fs::current_path().string();
    fs::current_path(p("real"));
    EXPECT_EQ(normalize_path("sub/novo"), real + "/sub/novo");
    fs::current_path(cwd);
}

TEST_F(FileOps, SameOrInsideComparesComponentsExactly) {
    fs::create_directories(p("dados/a/b"));
    // "ab" begins with "a" as text, so a plain prefix test would take it for a path inside
    // dados/a. The table also holds pairs in both orders, since either path may be the outer one.
    fs::create_directories(p("dados/ab"));
    fs::create_directories(p("Dados"));
    fs::create_symlink(p("dados/a"), p("link-a"));
    struct Case {
        std::string a, b;
        bool expected;
    } cases[] = {
        {p("dados/a"), p("dados/a"), true},
        {p("dados/a"), p("dados/a/b"), true},
        {p("dados/a/b"), p("dados/a"), true},
        {p("dados/a"), p("dados/ab"), false},
        {p("dados/ab"), p("dados/a"), false},
        {p("dados"), p("Dados"), false},  // letter case matters here
        {p("dados/a"), p("dados/a/novo/mais"), true},
        {p("link-a/b"), p("dados/a"), true},  // links followed
        {p("link-a"), p("dados/ab"), false},
        {"/", p("dados"), true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_same_or_inside(c.a, c.b), c.expected) << c.a << " | " << c.b;
}

// --- execute_plan ----------------------------------------------------------------

PlanOp op(OpKind kind, std::string rel, std::string left, std::string right, bool is_dir = false) {
    PlanOp o;
    o.kind = kind;
    o.rel_path = std::move(rel);
    o.left = std::move(left);
    o.right = std::move(right);
    o.is_dir = is_dir;
    return o;
}

class Execute : public FileOps {
protected:
    void SetUp() override {
        // The override hides the base version, which has to be called explicitly to set up the
        // trash.
        FileOps::SetUp();
        fs::create_directories(L);
        fs::create_directories(R);
    }
    // Members are initialised after the base class, so dir already exists when p() uses it.
    std::string L = p("L"), R = p("R");
    std::string l(const std::string& rel) const { return L + "/" + rel; }
    std::string r(const std::string& rel) const { return R + "/" + rel; }
    // Both sides get the same relative path; the kind decides which one is the source or the
    // target.
    PlanOp make(OpKind kind, const std::string& rel, bool is_dir = false) const {
        return op(kind, rel, l(rel), r(rel), is_dir);
    }
    JobControl control;
    // Counts the steps dealt with, failed ones included, while the outcome's done leaves those
    // out. Atomic because the cancel test reads it from a second thread.
    std::atomic<std::uint64_t> progress{0};
};

TEST_F(Execute, RunsEveryKindInOrder) {
    test::put_file(L, "sub/novo.txt", "novo", 0);
    test::put_file(R, "velho.txt", "vai para a lixeira");
    test::put_file(R, "apagar/x", "x");
    test::put_file(R, "apagar/y/z", "z");
    test::put_file(R, "guarda/oculto", "não listado");
    test::put_file(L, "de-volta", "da direita", 0);
    test::put_file(R, "de-volta", "da direita", 5);
    // The order matters: the files in "apagar" go before its folders and the inner folder before
    // the outer, because a folder is removed only when empty. The last step deletes the source of
    // the first copy, so it must come after it.
    std::vector<PlanOp> plan = {
        make(OpKind::CopyToRight, "sub/novo.txt"),
        make(OpKind::CopyToLeft, "de-volta"),
        make(OpKind::MkdirRight, "vazia/dentro", true),
        make(OpKind::MkdirLeft, "vazia2", true),
        make(OpKind::DeleteRight, "velho.txt"),
        make(OpKind::DeleteRight, "apagar/x"),
        make(OpKind::DeleteRight, "apagar/y/z"),
        make(OpKind::DeleteRight, "apagar/y", true),
        make(OpKind::DeleteRight, "apagar", true),
        make(OpKind::DeleteRight, "guarda", true),
        make(OpKind::DeleteLeft, "sub/novo.txt"),
    };
    PlanOutcome out = execute_plan(plan, false, control, progress);

    EXPECT_TRUE(out.errors.empty()) << out.errors.front();
    // "guarda" still holds a file that no step names, so it is kept and reported as a note, not as
    // an error.
    EXPECT_EQ(out.notes, std::vector<std::string>{r("guarda")});
    EXPECT_EQ(out.done, plan.size());  // the kept folder counts as done
    EXPECT_FALSE(out.cancelled);
    EXPECT_EQ(progress.load(), plan.size());

    EXPECT_EQ(read_file(r("sub/novo.txt")), "novo");
    // The last step has moved the left file to the trash by now, so its time is read there.
    EXPECT_EQ(file_metadata(r("sub/novo.txt"))->modified, file_metadata(test::trashed_path(l("sub/novo.txt")))->modified);
    // Both sides held the same text from the start, so content could not show that the copy ran;
    // the time can.
    EXPECT_EQ(file_metadata(l("de-volta"))->modified, file_metadata(r("de-volta"))->modified);
    EXPECT_TRUE(fs::is_directory(r("vazia/dentro")));
    EXPECT_TRUE(fs::is_directory(l("vazia2")));
    EXPECT_FALSE(exists_entry(r("velho.txt")));
    EXPECT_EQ(read_file(test::trashed_path(r("velho.txt"))), "vai para a lixeira");
    EXPECT_FALSE(exists_entry(r("apagar")));
    EXPECT_EQ(read_file(r("guarda/oculto")), "não listado");
    // Folders are removed for good, never trashed.
    EXPECT_EQ(test::trashed_path(r("apagar")), "");
    EXPECT_EQ(test::trashed_path(r("apagar/y")), "");
    EXPECT_FALSE(test::trashed_path(r("apagar/y/z")).empty());
}

TEST_F(Execute, PermanentDeletionLeavesNothingInTheTrash) {
    test::put_file(R, "a", "a");
    test::put_file(L, "b", "novo");
    test::put_file(R, "b", "velho");
    // The true covers both ways a file can be lost: "a" is deleted outright and the old "b" is
    // replaced by a copy.
    PlanOutcome out = execute_plan({make(OpKind::DeleteRight, "a"), make(OpKind::CopyToRight, "b")}, true,
                                   control, progress);
    EXPECT_EQ(out.done, 2u);
    EXPECT_FALSE(exists_entry(r("a")));
    EXPECT_EQ(read_file(r("b")), "novo");
    EXPECT_EQ(test::trashed_path(r("a")), "");
    EXPECT_EQ(test::trashed_path(r("b")), "");
}

TEST_F(Execute, AFailingOperationInTheMiddleDoesNotStopTheRun) {
    test::put_file(L, "a", "a");
    test::put_file(L, "c", "c");
    PlanOutcome out = execute_plan(
        {make(OpKind::CopyToRight, "a"), make(OpKind::CopyToRight, "sumiu"), make(OpKind::CopyToRight, "c")},
        false, control, progress);
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0], "Não foi possível copiar " + l("sumiu") + " para " + r("sumiu") +
                                 ": arquivo ou pasta não encontrado");
    EXPECT_EQ(out.done, 2u);
    // Two of the three steps succeed, yet the counter reaches 3 because the failed one is counted
    // too.
    EXPECT_EQ(progress.load(), 3u);
    EXPECT_EQ(read_file(r("c")), "c");
    EXPECT_TRUE(temporaries(dir.path()).empty());
}

TEST_F(Execute, MkdirFailureIsWorded) {
    test::put_file(R, "arquivo", "x");
    // The parent of the new folder is a regular file, so the system refuses with ENOTDIR, whose
    // text ends the message.
    PlanOutcome out = execute_plan({make(OpKind::MkdirRight, "arquivo/sub", true)}, false, control, progress);
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0], "Não foi possível criar " + r("arquivo/sub") + ": o caminho não é uma pasta");
    EXPECT_EQ(out.done, 0u);
    EXPECT_EQ(progress.load(), 1u);
}

TEST_F(Execute, CancelBeforeTheStartDoesNothing) {
    test::put_file(L, "a", "a");
    control.cancel = true;
    PlanOutcome out = execute_plan({make(OpKind::CopyToRight, "a")}, false, control, progress);
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.done, 0u);
    // A step that was never started is not counted, unlike one that failed.
    EXPECT_EQ(progress.load(), 0u);
    EXPECT_FALSE(exists_entry(r("a")));
}

TEST_F(Execute, CancelBetweenOperationsStopsTheRest) {
    // The second copy is large, so the cancel set after the first lands
    // while it runs; what matters is that nothing after the flag starts.
    test::put_file(L, "f0", "small");
    test::put_file(L, "f1", std::string(24 << 20, 'x'));
    std::vector<PlanOp> plan;
    for (int i = 0; i < 8; ++i) {
        // The first two files exist already with sizes of their own, which this must not
        // overwrite.
        if (i >= 2) test::put_file(L, "f" + std::to_string(i), "n");
        plan.push_back(make(OpKind::CopyToRight, "f" + std::to_string(i)));
    }
    // The counter leaves 0 only after the first step is over, so the flag cannot stop that step;
    // hence at least one done below.
    std::thread stopper([&] {
        while (progress.load() == 0) std::this_thread::yield();
        control.cancel = true;
    });
    PlanOutcome out = execute_plan(plan, false, control, progress);
    stopper.join();

    EXPECT_TRUE(out.cancelled);
    EXPECT_TRUE(out.errors.empty());
    EXPECT_GE(out.done, 1u);
    EXPECT_LT(out.done, plan.size());
    EXPECT_EQ(progress.load(), out.done);
    // Step i copies file i, so exactly the first names must exist. With done at 2, f0 and f1 are
    // there and f2 to f7 are not.
    for (std::size_t i = 0; i < plan.size(); ++i)
        EXPECT_EQ(exists_entry(r("f" + std::to_string(i))), i < out.done) << i;
}

TEST_F(Execute, NothingIsWrittenOrDeletedThroughALinkBelowTheRoot) {
    fs::create_directories(p("fora"));
    test::put_file(p("fora"), "vitima", "de fora");
    fs::create_symlink(p("fora"), r("sub"));  // a folder replaced by a link since the scan
    test::put_file(L, "sub/novo", "novo");
    test::put_file(L, "sub/vitima", "novo");
    // Four steps below the link: a new file, an overwrite, a deletion and a new folder. With
    // permanent set, a deletion that went through the link could not be undone from the trash.
    PlanOutcome out = execute_plan({make(OpKind::CopyToRight, "sub/novo"), make(OpKind::CopyToRight, "sub/vitima"),
                                    make(OpKind::DeleteRight, "sub/vitima"), make(OpKind::MkdirRight, "sub/d", true)},
                                   true, control, progress);
    // The refusals do not end the run; each step gets an error of its own.
    ASSERT_EQ(out.errors.size(), 4u);
    EXPECT_EQ(out.errors[0], r("sub/novo") + " não foi alterado porque " + r("sub") + ", acima dele, é um link");
    EXPECT_EQ(out.done, 0u);
    EXPECT_EQ(test::folder_names(p("fora")), std::vector<std::string>{"vitima"});
    EXPECT_EQ(read_file(p("fora/vitima")), "de fora");
}

TEST_F(Execute, NothingIsReadThroughALinkThatReplacedASourceFolder) {
    test::put_file(p("fora"), "f", "de fora");
    test::put_file(L, "sub/f", "de dentro");
    const PlanOp copy = make(OpKind::CopyToRight, "sub/f");
    // After the swap the path still leads to a readable file, but with other content. A copy that
    // followed the link would put "de fora" on the right without any error.
    fs::remove_all(l("sub"));
    fs::create_directory_symlink(p("fora"), l("sub"));  // since the comparison

    PlanOutcome out = execute_plan({copy}, true, control, progress);
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0], l("sub/f") + " não foi lido porque " + l("sub") + ", acima dele, é um link");
    // The refusal comes before the parent folder is created on the right.
    EXPECT_FALSE(exists_entry(r("sub")));

    // The copy itself refuses it too, whenever the link appears.
    auto direct = copy_item(l("sub/f"), r("sub/f"), true, 1);
    ASSERT_FALSE(direct);
    // The wording differs from the plan's message above, which shows that copy_item has a check of
    // its own and does not rely on the one made by the plan.
    EXPECT_EQ(direct.error(), "Não foi possível copiar " + l("sub/f") + " para " + r("sub/f") +
                                  ": o caminho passa por um link");
    EXPECT_FALSE(exists_entry(r("sub/f")));
    // A link as the item itself is still copied as a link.
    fs::create_symlink("alvo", l("elo"));
    // The last argument is 0 here, where the item lies directly in the root, and was 1 for
    // "sub/f", which has one folder in between. The link's target does not exist, which does no
    // harm because only its text is copied.
    ASSERT_TRUE(copy_item(l("elo"), r("elo"), true, 0));
    EXPECT_EQ(fs::read_symlink(r("elo")), "alvo");
}

}  // namespace
}  // namespace miravel
