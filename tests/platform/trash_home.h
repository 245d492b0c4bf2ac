#pragma once
// A private trash for the test process. GIO reads HOME and XDG_DATA_HOME once,
// and uses the home trash only for files on the same file system as HOME, so
// both point into one temporary folder beside the tests' own folders, set
// before the first trash call of the process.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace miravel::test {

class TrashHome {
public:
    TrashHome() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "miravel-trash-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        root_ = tmpl;
        ::setenv("HOME", root_.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
        trash_ = root_ + "/data/Trash";
    }
    ~TrashHome() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::string& trash() const { return trash_; }

private:
    std::string root_;
    std::string trash_;
};

// The process's trash folder ($XDG_DATA_HOME/Trash). Call it before anything
// is trashed.
inline const std::string& test_trash() {
    static TrashHome home;
    return home.trash();
}

inline std::string percent_decode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// The path in the trash of the item trashed from `original`, found through
// the .trashinfo that names it; empty when nothing in the trash came from
// there.
inline std::string trashed_path(const std::string& original) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path info = fs::path(test_trash()) / "info";
    for (const auto& e : fs::directory_iterator(info, ec)) {
        const std::string name = e.path().filename().string();
        const std::string suffix = ".trashinfo";
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("Path=", 0) == 0 && percent_decode(line.substr(5)) == original) {
                fs::path item = fs::path(test_trash()) / "files" / name.substr(0, name.size() - suffix.size());
                if (fs::exists(fs::symlink_status(item))) return item.string();
            }
        }
    }
    return {};
}

}  // namespace miravel::test
