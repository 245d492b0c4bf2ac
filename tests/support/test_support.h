#pragma once
// Fixtures shared by the test programs: temporary folders and file helpers.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace miravel::test {

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of a name inside the folder.
    std::string file(std::string_view name) const;

private:
    std::string path_;
};

void write_file(const std::string& path, std::string_view bytes);
std::string read_file(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> folder_names(const std::string& path);

}  // namespace miravel::test
