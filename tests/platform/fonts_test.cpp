/*
 * Checks the order in which find_font_file searches: folders from XDG_DATA_DIRS first, then
 * fontconfig. The tests change that variable for the whole process, so the fixture saves and
 * restores it around each one. They need the DejaVu fonts installed on the machine.
 */
#include "platform/fonts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/test_support.h"

namespace miravel {
namespace {

class FontFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* v = std::getenv("XDG_DATA_DIRS")) saved_ = v;
    }
    void TearDown() override {
        if (saved_)
            ::setenv("XDG_DATA_DIRS", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_DIRS");
    }
    // Empty when the variable was unset at the start; TearDown then removes it, since setting it
    // to "" would be a different state.
    std::optional<std::string> saved_;
};

TEST_F(FontFileTest, PackageFilesInTheDataFoldersComeBeforeFontconfig) {
    test::TempDir data;
    const std::string folder = data.path() + "/fonts/truetype/dejavu";
    std::filesystem::create_directories(folder);
    // The content is no font, so this file can be found by its name and place but not by parsing
    // it.
    test::write_file(folder + "/DejaVuSans.ttf", "only a stand-in");
    ::setenv("XDG_DATA_DIRS", ("relativa:" + data.path() + ":/nao/existe").c_str(), 1);

    EXPECT_EQ(find_font_file("DejaVu Sans"), folder + "/DejaVuSans.ttf");
    // Not in those folders: fontconfig finds the installed one.
    auto mono = find_font_file("DejaVu Sans Mono");
    ASSERT_TRUE(mono);
    EXPECT_TRUE(mono->ends_with("DejaVuSansMono.ttf")) << *mono;
    EXPECT_TRUE(std::filesystem::is_regular_file(*mono));
    // Fontconfig's fallback for an unknown family is not taken.
    EXPECT_FALSE(find_font_file("Família Que Não Existe"));
}

TEST_F(FontFileTest, DefaultDataFoldersHoldTheInstalledFonts) {
    ::unsetenv("XDG_DATA_DIRS");
    auto sans = find_font_file("DejaVu Sans");
    ASSERT_TRUE(sans);
    EXPECT_TRUE(sans->ends_with("/DejaVuSans.ttf")) << *sans;
    EXPECT_TRUE(std::filesystem::is_regular_file(*sans));
}

}  // namespace
}  // namespace miravel
