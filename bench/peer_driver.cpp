// The work bench/peers.sh times against the system's own tools: it makes the
// inputs and runs one of our comparisons on them, printing a one-line count.
//
//   bench_peer_driver make-texts DIR | make-bytes DIR | make-folders DIR
//   bench_peer_driver text A B | myers A B | patience A B | bytes A B | folder A B
//
// text (Patience alignment, the default) and myers print the rows that
// differ, the hunks (runs of rows that differ, as diff's change commands)
// and the changed lines (as diff's < and > lines).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/folder.h"
#include "engine/folder_tree.h"
#include "engine/hexdiff.h"
#include "engine/textdiff.h"
#include "engine/textfile.h"

namespace fs = std::filesystem;
using namespace miravel;

namespace {

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "bench_peer_driver: %s\n", what.c_str());
    std::exit(1);
}

class Words {
public:
    explicit Words(unsigned seed) : rng_(seed) {
        const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "te", "vo", "zi", "po", "qua", "der", "mon"};
        for (int i = 0; i < 3000; ++i) {
            std::string w;
            for (int k = 1 + pick(3); k > 0; --k) w += syllables[pick(13)];
            words_.push_back(w);
        }
    }
    // Short lines keep two million of them under the 40 MiB text limit.
    std::string line(bool short_line = false) {
        static const char* common[] = {"", "}", "{", "    return 0;", "    }", "        break;"};
        if (pick(10) == 0) return common[pick(6)];
        std::string s(static_cast<std::size_t>(short_line ? pick(4) : 4 * pick(4)), ' ');
        const std::size_t target = short_line ? 6 + static_cast<std::size_t>(pick(10)) : 30 + static_cast<std::size_t>(pick(30));
        while (s.size() < target) s += words_[static_cast<std::size_t>(pick(3000))] + (pick(6) == 0 ? "(" : " ");
        return s + ";";
    }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

private:
    std::mt19937_64 rng_;
    std::vector<std::string> words_;
};

// `lines` lines, about 1% of them changed on the right in short runs.
void make_text_pair(const std::string& left, const std::string& right, int lines, bool short_lines, unsigned seed) {
    std::ofstream a(left, std::ios::binary), b(right, std::ios::binary);
    Words gen(seed);
    for (int i = 0; i < lines; ++i) {
        const std::string l = gen.line(short_lines);
        a << l << '\n';
        switch (gen.pick(300)) {
            case 0: b << gen.line(short_lines) << '\n'; break;              // replaced
            case 1: b << gen.line(short_lines) << '\n' << l << '\n'; break;  // inserted before
            case 2: break;                                                    // deleted
            default: b << l << '\n';
        }
    }
}

// The lines of the C headers under /usr/include, in path order, until
// there are `want`: real source text, with its repeated lines (blank lines,
// braces, include guards) and its mostly unique ones.
std::vector<std::string> header_lines(std::size_t want) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it("/usr/include", fs::directory_options::skip_permission_denied, ec), end;
         it != end; it.increment(ec)) {
        if (ec) break;
        if (it->is_regular_file(ec) && it->path().extension() == ".h") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> lines;
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // ASCII only: a stray Latin-1 byte would make the whole text one in
        // windows-1252, which is not what this input is about.
        if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            continue;
        std::size_t at = 0;
        while (lines.size() < want && at < text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string l = text.substr(at, end - at);
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(std::move(l));
            at = end + 1;
        }
        if (lines.size() >= want) break;
    }
    if (lines.empty()) die("no C headers under /usr/include");
    // A machine with fewer header lines repeats them.
    for (std::size_t i = 0; lines.size() < want; ++i) lines.push_back(lines[i]);
    return lines;
}

// `lines` real source lines on the left; on the right about 1% of them
// changed in runs of one to five: edited (a word replaced by a word of
// another line), inserted (lines from further on in the headers) or deleted.
void make_real_pair(const std::string& left, const std::string& right, std::size_t lines, unsigned seed) {
    const std::vector<std::string> all = header_lines(lines + lines / 10);
    std::mt19937_64 rng(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const auto spare = [&]() -> const std::string& { return all[lines + pick(all.size() - lines)]; };
    const auto has_word = [](const std::string& l) {
        return std::any_of(l.begin(), l.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    };
    const auto word_at = [](const std::string& l, std::size_t from, std::size_t& start, std::size_t& end) {
        const auto is_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        start = from;
        while (start > 0 && is_word(l[start - 1])) --start;
        while (start < l.size() && !is_word(l[start])) ++start;
        end = start;
        while (end < l.size() && is_word(l[end])) ++end;
        return end > start;
    };
    const auto edit = [&](const std::string& l) {
        std::size_t s = 0, e = 0, ws = 0, we = 0;
        const std::string* pother = &spare();
        for (int tries = 0; tries < 8 && !has_word(*pother); ++tries) pother = &spare();
        const std::string& other = *pother;
        if (!word_at(l, l.empty() ? 0 : pick(l.size()), s, e) && !word_at(l, 0, s, e)) return other;
        if (!word_at(other, other.empty() ? 0 : pick(other.size()), ws, we) && !word_at(other, 0, ws, we))
            return l.substr(0, s) + "x" + l.substr(e);
        std::string out = l.substr(0, s) + other.substr(ws, we - ws) + l.substr(e);
        return out == l ? out + " x" : out;
    };
    std::ofstream a(left, std::ios::binary), b(right, std::ios::binary);
    for (std::size_t i = 0; i < lines; ++i) {
        if (pick(300) != 0) {
            a << all[i] << '\n';
            b << all[i] << '\n';
            continue;
        }
        const std::size_t run = 1 + pick(5);
        switch (pick(3)) {
            case 0:  // edited
                for (std::size_t k = 0; k < run && i < lines; ++k, ++i) {
                    a << all[i] << '\n';
                    b << edit(all[i]) << '\n';
                }
                --i;
                break;
            case 1:  // inserted before this line
                for (std::size_t k = 0; k < run; ++k) b << spare() << '\n';
                a << all[i] << '\n';
                b << all[i] << '\n';
                break;
            default:  // deleted
                for (std::size_t k = 0; k < run && i < lines; ++k, ++i) a << all[i] << '\n';
                --i;
        }
    }
}

// a.txt, b.txt: 500,000 lines; c.txt, d.txt: 2,000,000 short lines; e.txt,
// f.txt: 500,000 real source lines.
void make_texts(const std::string& dir) {
    make_text_pair(dir + "/a.txt", dir + "/b.txt", 500000, false, 7);
    make_text_pair(dir + "/c.txt", dir + "/d.txt", 2000000, true, 8);
    make_real_pair(dir + "/e.txt", dir + "/f.txt", 500000, 9);
}

// 64 MiB each, one byte in about 4,096 different.
void make_bytes(const std::string& dir) {
    std::mt19937_64 rng(11);
    std::vector<char> left(64u << 20);
    for (auto& c : left) c = static_cast<char>(rng());
    std::vector<char> right = left;
    for (std::size_t at = rng() % 4096; at < right.size(); at += 1 + rng() % 8192) right[at] ^= 0x5A;
    std::ofstream(dir + "/a.bin", std::ios::binary).write(left.data(), static_cast<std::streamsize>(left.size()));
    std::ofstream(dir + "/b.bin", std::ios::binary).write(right.data(), static_cast<std::streamsize>(right.size()));
}

void write_file(const std::string& path, std::string_view bytes, time_t mtime) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) die("write " + path);
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::futimens(fd, times);
    ::close(fd);
}

// 100,000 files a side in 500 folders: 0.5% on each side only, 1% of
// another size, the rest the same size and time.
void make_folders(const std::string& dir) {
    std::mt19937 rng(12345);
    std::string content(4097, 'a');
    for (char& c : content) c = static_cast<char>('a' + rng() % 26);
    const time_t mtime = 1700000000;
    for (int t = 0; t < 20; ++t) {
        for (int s = 0; s < 25; ++s) {
            const std::string rel = "/top" + std::to_string(t) + "/sub" + std::to_string(s);
            fs::create_directories(dir + "/L" + rel);
            fs::create_directories(dir + "/R" + rel);
            for (int f = 0; f < 200; ++f) {
                const std::string name = rel + "/file" + std::to_string(f) + ".dat";
                const std::string_view bytes(content.data(), 64 + rng() % 1024);
                const unsigned roll = rng() % 1000;
                if (roll >= 5) write_file(dir + "/R" + name, roll < 20 ? std::string(bytes) + "x" : bytes, mtime);
                if (roll < 5 || roll >= 10) write_file(dir + "/L" + name, bytes, mtime);
            }
        }
    }
}

// Both sides at once, as the text comparison tab loads them.
std::pair<TextDocument, TextDocument> load_pair(const std::string& a, const std::string& b) {
    LoadedPair pair = load_text_pair(a, b);
    if (!pair.left) die(pair.left.error());
    if (!pair.right) die(pair.right.error());
    return {std::move(*pair.left), std::move(*pair.right)};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) die("usage: make-texts|make-bytes|make-folders DIR, or text|myers|patience|bytes|folder A B");
    const std::string mode = argv[1];
    if (mode == "make-texts") return make_texts(argv[2]), 0;
    if (mode == "make-bytes") return make_bytes(argv[2]), 0;
    if (mode == "make-folders") return make_folders(argv[2]), 0;
    if (argc < 4) die("two paths needed");
    const std::string a = argv[2], b = argv[3];

    if (mode == "text" || mode == "myers") {  // what a text tab does: load both, align them
        const auto [left, right] = load_pair(a, b);
        Importance rules;
        if (mode == "myers") rules.alignment = Alignment::Myers;
        std::size_t differ = 0, hunks = 0, lines = 0;
        bool in_hunk = false;
        for (const TextRow& row : compare_texts(left.lines, right.lines, rules)) {
            const bool differs = row.kind != TextRowKind::Equal;
            differ += differs;
            hunks += differs && !in_hunk;
            in_hunk = differs;
            if (differs) lines += (row.left ? 1 : 0) + (row.right ? 1 : 0);
        }
        std::printf("%zu rows differ, %zu hunks, %zu changed lines\n", differ, hunks, lines);
    } else if (mode == "patience") {  // the line diff alone, over the loaded lines
        const auto [left, right] = load_pair(a, b);
        std::vector<std::string_view> l, r;
        for (const auto& line : left.lines) l.push_back(line.text);
        for (const auto& line : right.lines) r.push_back(line.text);
        std::size_t steps = diff_lines(l, r, false).size();
        std::printf("%zu steps\n", steps);
    } else if (mode == "bytes") {
        auto d = hex_diff_files(a, b, false);
        if (!d) die(d.error());
        std::printf("%llu bytes differ\n", static_cast<unsigned long long>(d->diff_count));
    } else if (mode == "folder") {
        JobControl control;
        auto r = compare_folders(a, b, Options{}, control);
        if (!r) die(r.error());
        StatusCounts counts;
        count_by_status(r->root, counts);
        std::printf("%llu differ, %llu on one side\n", static_cast<unsigned long long>(counts.different),
                    static_cast<unsigned long long>(counts.left_only + counts.right_only));
    } else {
        die("unknown mode " + mode);
    }
    return 0;
}
