/*
 * Turns a font family name into the path of an installed font file, trying a cheap guess before
 * the costly general lookup. find_font_file compares the name with a small table; a hit sends the
 * table's file name through the data folders, where the first regular file found wins. Other
 * families, and a known one that no folder holds, go to fontconfig. Results are not kept, so each
 * call searches again.
 */
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

namespace miravel {

namespace {

// The file names the font packages give the regular faces we look for.
struct KnownFile {
    const char* family;
    const char* file;
};
constexpr KnownFile kKnownFiles[] = {
    {"DejaVu Sans", "DejaVuSans.ttf"},
    {"DejaVu Sans Mono", "DejaVuSansMono.ttf"},
};

// Where distributions install them, below each data folder's "fonts".
constexpr const char* kFontSubfolders[] = {"truetype/dejavu", "dejavu", "TTF", "truetype", ""};

bool regular_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A few stat calls in the system's data folders: starting fontconfig reads
// its whole configuration and costs more than the rest of the font set-up.
std::optional<std::string> find_in_data_folders(const char* file) {
    // An unset or empty variable gives the default list, in which the local folder comes first.
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view dir = list.substr(0, colon);
        // Shortened before the checks below, so that continue moves on to the next entry. With
        // "/a:/b", dir is "/a" and the list becomes "/b"; after the last entry it is empty and the
        // loop ends.
        list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
        if (dir.empty() || dir.front() != '/') continue;
        for (const char* sub : kFontSubfolders) {
            std::string path(dir);
            path += "/fonts/";
            if (*sub) {
                path += sub;
                path += '/';
            }
            path += file;
            if (regular_file(path)) return path;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ask_fontconfig(const std::string& family) {
    if (!FcInit()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // FcFontMatch expects both substitutions to have run on the pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    std::optional<std::string> file;
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* matched_family = nullptr;
        FcChar8* path = nullptr;
        // fontconfig answers with the nearest font it has, so the first family name of the match
        // must equal the requested one, ignoring case.
        if (FcPatternGetString(match, FC_FAMILY, 0, &matched_family) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
            strcasecmp(reinterpret_cast<const char*>(matched_family), family.c_str()) == 0) {
            // Copied here because path points into match, which is destroyed below.
            file = reinterpret_cast<const char*>(path);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace

std::optional<std::string> find_font_file(const std::string& family) {
    for (const KnownFile& known : kKnownFiles)
        if (family == known.family)
            if (auto path = find_in_data_folders(known.file)) return path;
    return ask_fontconfig(family);
}

}  // namespace miravel
