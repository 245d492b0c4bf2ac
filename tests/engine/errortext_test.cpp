/*
 * Fixes the exact Portuguese wording of I/O errors and the format of counts, dates and clock
 * times. The error tests cover a kind with a text of its own, a bare system code, and a kind that
 * falls back to its message or description. The date tests need a known time zone, so they go
 * through LocalZone, which sets TZ for the process and clears it afterwards.
 */
#include "engine/errortext.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace miravel {
namespace {

// The PermissionDenied row has no errno and still gets the text of EACCES, and "short read" is
// dropped because its kind has a text.
TEST(DescribeIoError, KindsWithTextsWinOverCodeAndMessage) {
    struct Case {
        IoError error;
        const char* text;
    } cases[] = {
        {IoError::from_errno(ENOENT), "arquivo ou pasta não encontrado"},
        {IoError::from_errno(EACCES), "acesso negado (verifique as permissões)"},
        {IoError::from_errno(EPERM), "acesso negado (verifique as permissões)"},
        {IoError::from_errno(EEXIST), "já existe um item com esse nome"},
        {IoError::from_errno(ENOTDIR), "o caminho não é uma pasta"},
        {IoError::from_errno(EISDIR), "o caminho é uma pasta, não um arquivo"},
        {IoError::from_errno(ENOTEMPTY), "a pasta não está vazia"},
        {IoError::from_errno(EROFS), "o disco está protegido contra gravação"},
        {IoError::from_errno(ENOSPC), "não há espaço livre no disco"},
        {IoError::from_errno(EDQUOT), "a cota de disco do usuário acabou"},
        {IoError::from_errno(EFBIG), "o arquivo é grande demais para o sistema de arquivos de destino"},
        {IoError::from_errno(EBUSY), "o item está em uso por outro programa"},
        {IoError::from_errno(EINTR), "operação interrompida"},
        {IoError::of_kind(IoErrorKind::PermissionDenied), "acesso negado (verifique as permissões)"},
        {IoError::with_message(IoErrorKind::UnexpectedEof, "short read"), "o arquivo terminou antes do esperado"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe_io_error(c.error), c.text) << c.error.os_code;
}

TEST(DescribeIoError, OtherErrnoUsesTheCodeTemplate) {
    // A broken pipe is not the Windows "file in use" code here.
    EXPECT_EQ(describe_io_error(IoError::from_errno(EPIPE)), "erro do sistema (código 32)");
    // The number of ENAMETOOLONG differs between systems, so the expected text is built from the
    // macro.
    EXPECT_EQ(describe_io_error(IoError::from_errno(ENAMETOOLONG)),
              "erro do sistema (código " + std::to_string(ENAMETOOLONG) + ")");
}

TEST(DescribeIoError, KindWithoutTextUsesItsOwnMessageOrDescription) {
    EXPECT_EQ(describe_io_error(IoError::with_message(IoErrorKind::Uncategorized, "algo estranho")), "algo estranho");
    EXPECT_EQ(describe_io_error(IoError::of_kind(IoErrorKind::TimedOut)), "tempo esgotado");
}

// 999 and 1000 lie on either side of the first separator; the last row is the largest 64-bit
// value, whose leading group has two digits.
TEST(FormatCount, GroupsOfThree) {
    struct Case {
        std::uint64_t n;
        const char* text;
    } cases[] = {{0, "0"},           {999, "999"},         {1000, "1.000"},
                 {1234567, "1.234.567"}, {100000, "100.000"},
                 {18446744073709551615ull, "18.446.744.073.709.551.615"}};
    for (const auto& c : cases) EXPECT_EQ(format_count(c.n), c.text);
}

class LocalZone : public ::testing::Test {
protected:
    void use_zone(const char* tz) {
        setenv("TZ", tz, 1);
        // Makes the C library read TZ again; localtime_r is not required to do so by itself.
        tzset();
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
};

TEST_F(LocalZone, FormatDatetimeAtEpochDropsFraction) {
    use_zone("UTC0");
    EXPECT_EQ(format_datetime(std::nullopt), "");
    EXPECT_EQ(format_datetime(kUnixEpochTicks), "01/01/1970 00:00:00");
    EXPECT_EQ(format_datetime(kUnixEpochTicks + 9999999), "01/01/1970 00:00:00");
    // One tick before the epoch must round down. Plain integer division gives -1 / 10000000 = 0,
    // which would show as 00:00:00 of the next day.
    EXPECT_EQ(format_datetime(kUnixEpochTicks - 1), "31/12/1969 23:59:59");
}

TEST_F(LocalZone, FormatDatetimeUsesTheOffsetOfThatDate) {
    // POSIX counts offsets west of Greenwich as positive, so CET-1 is one hour ahead of UTC.
    use_zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // 2024-07-01 12:00:00 UTC is summer time (+2); 2024-01-15 12:00:00 UTC is winter (+1).
    const FileTime summer = kUnixEpochTicks + 1719835200LL * 10000000;
    const FileTime winter = kUnixEpochTicks + 1705320000LL * 10000000;
    // Applying today's offset to both dates would get one of them wrong.
    EXPECT_EQ(format_datetime(summer), "01/07/2024 14:00:00");
    EXPECT_EQ(format_datetime(winter), "15/01/2024 13:00:00");
}

TEST(ClockTimeText, HasTheClockShape) {
    std::string t = clock_time_text();
    // The time changes between runs, so only the shape is checked, such as 14:05:09. The size is
    // asserted first because the lines below index into the text.
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[2], ':');
    EXPECT_EQ(t[5], ':');
}

}  // namespace
}  // namespace miravel
