/*
 * Checks a whole-file save from the outside: the target holds the new content or is left as it
 * was, and no temporary name stays behind. The name tests look at the returned path as text. The
 * save tests work in a TempDir of their own, call save_file_atomic, then read the target back, and
 * most also scan the folder with has_temp_file. The last test makes a leftover itself and checks
 * both the sentence and the removal.
 */
#include "engine/atomic_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/clock.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

using test::folder_names;
using test::read_file;
using test::TempDir;
using test::write_file;

// Matches by suffix alone, so a leftover counts whatever target, process or time its name carries.
bool has_temp_file(const std::string& dir) {
    for (const auto& n : folder_names(dir))
        if (n.size() >= kTempSuffix.size() && n.ends_with(kTempSuffix)) return true;
    return false;
}

TEST(TempFilePath, NamesTheTargetProcessAndTime) {
    std::string p = temp_file_path("/docs/notas.txt");
    std::string prefix = "/docs/.notas.txt." + std::to_string(process_id()) + "-";
    ASSERT_TRUE(p.starts_with(prefix)) << p;
    ASSERT_TRUE(p.ends_with(".miravel-tmp")) << p;
    // What stands between the process number and the suffix must be digits: with process 12,
    // "/docs/.notas.txt.12-345.miravel-tmp" leaves "345".
    std::string ns = p.substr(prefix.size(), p.size() - prefix.size() - std::string(".miravel-tmp").size());
    ASSERT_FALSE(ns.empty());
    EXPECT_EQ(ns.find_first_not_of("0123456789"), std::string::npos) << ns;
}

TEST(TempFilePath, WithoutFinalComponentOrValidUnicode) {
    EXPECT_TRUE(temp_file_path("/docs/..").starts_with("/docs/.arquivo.")) << temp_file_path("/docs/..");
    EXPECT_TRUE(temp_file_path("/").starts_with("/.arquivo."));
    // The byte FF is not valid UTF-8 and becomes U+FFFD, the bytes EF BF BD. The literals are
    // split because a hex escape would also take the "b" as a digit.
    EXPECT_TRUE(temp_file_path("/d/a\xFF" "b").starts_with("/d/.a\xEF\xBF\xBD" "b."));
}

TEST(SaveFileAtomic, CreatesNewFileWithoutLeftovers) {
    TempDir dir;
    std::string target = dir.file("novo.txt");
    ASSERT_TRUE(save_file_atomic(target, "conteúdo").ok());
    EXPECT_EQ(read_file(target), "conteúdo");
    EXPECT_FALSE(has_temp_file(dir.path()));
}

TEST(SaveFileAtomic, ReplacesAndKeepsTheTargetsMode) {
    TempDir dir;
    std::string target = dir.file("a.txt");
    write_file(target, "velho");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(save_file_atomic(target, "novo").ok());
    EXPECT_EQ(read_file(target), "novo");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_FALSE(has_temp_file(dir.path()));
}

TEST(SaveFileAtomic, RefusesReadOnlyTargetAndLeavesItUntouched) {
    TempDir dir;
    std::string target = dir.file("ro.txt");
    write_file(target, "intacto");
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    auto r = save_file_atomic(target, "outro");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, IoErrorKind::PermissionDenied);
    // A rename would succeed on a 0444 file, since it needs write access to the folder, not to the
    // file. Code 0 marks a refusal that carries no system error.
    EXPECT_EQ(r.error().os_code, 0);
    EXPECT_EQ(read_file(target), "intacto");
    EXPECT_FALSE(has_temp_file(dir.path()));
}

TEST(SaveFileAtomic, WritesThroughALinkAndKeepsTheLink) {
    TempDir dir;
    fs::create_directory(dir.file("real"));
    std::string real = dir.file("real/alvo.txt");
    write_file(real, "antes");
    std::string link = dir.file("atalho.txt");
    fs::create_symlink(real, link);
    ASSERT_TRUE(save_file_atomic(link, "depois").ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(real), "depois");
    EXPECT_FALSE(has_temp_file(dir.path()));
    // A temporary file could lie beside the link or beside the real file, so both folders are
    // checked.
    EXPECT_FALSE(has_temp_file(dir.file("real")));
}

TEST(SaveFileAtomic, DanglingLinkIsRefusedWithoutTempFile) {
    TempDir dir;
    std::string link = dir.file("pendente");
    fs::create_symlink(dir.file("nada"), link);
    auto r = save_file_atomic(link, "x");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, IoErrorKind::NotFound);
    // Writing through the link would have created this file.
    EXPECT_FALSE(fs::exists(dir.file("nada")));
    EXPECT_FALSE(has_temp_file(dir.path()));
}

TEST(SaveFileAtomic, MissingFolderFails) {
    TempDir dir;
    auto r = save_file_atomic(dir.file("nao/existe.txt"), "x");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, IoErrorKind::NotFound);
}

TEST(CopyErrorTexts, WordTheFailureAndRemoveTheTemp) {
    TempDir dir;
    std::string temp = dir.file(".x.1-2.miravel-tmp");
    write_file(temp, "parcial");
    std::string text = discard_temp_with_error(temp, "/a/x", "/b/x", IoError::from_errno(ENOSPC));
    EXPECT_EQ(text, "Não foi possível copiar /a/x para /b/x: não há espaço livre no disco");
    EXPECT_FALSE(fs::exists(temp));
}

}  // namespace
}  // namespace miravel
