#pragma once
// Generated text pairs for the text benchmarks: code-like lines, about 1% of
// them changed on the right in short runs (replaced, inserted, deleted).

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace miravel::bench {

// Code-like lines: indentation and pseudo-words, some lines repeated often
// (blank lines, braces) as in real sources.
class LineMaker {
public:
    // Short lines keep two million of them under the 40 MiB text limit.
    explicit LineMaker(std::uint64_t seed, bool short_lines = false) : rng_(seed), short_(short_lines) {
        const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "te", "vo", "zi", "po", "qua", "der", "mon"};
        for (int i = 0; i < 3000; ++i) {
            std::string w;
            for (int k = 1 + pick(3); k > 0; --k) w += syllables[pick(13)];
            words_.push_back(w);
        }
    }

    std::string line() {
        static const char* common[] = {"", "}", "{", "    return 0;", "    }", "        break;"};
        if (pick(10) == 0) return common[pick(6)];
        std::string s(static_cast<std::size_t>(short_ ? pick(4) : 4 * pick(4)), ' ');
        const std::size_t target = short_ ? 6 + static_cast<std::size_t>(pick(10)) : 30 + static_cast<std::size_t>(pick(30));
        while (s.size() < target) {
            s += words_[static_cast<std::size_t>(pick(3000))];
            s += pick(6) == 0 ? "(" : " ";
        }
        s += ";";
        return s;
    }

    // The same line with one word changed.
    std::string edit(std::string s) {
        if (s.size() < 4) return line();
        const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(s.size()) - 2));
        s.replace(at, 2, words_[static_cast<std::size_t>(pick(3000))]);
        return s;
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

private:
    std::mt19937_64 rng_;
    bool short_ = false;
    std::vector<std::string> words_;
};

// Streams both files to disk: `lines` left lines, about 1% changed on the right.
inline void write_text_pair(const std::string& left, const std::string& right, std::size_t lines,
                            bool short_lines = false) {
    std::ofstream a(left, std::ios::binary), b(right, std::ios::binary);
    LineMaker gen(lines, short_lines);
    for (std::size_t i = 0; i < lines; ++i) {
        std::string l = gen.line();
        a << l << '\n';
        if (gen.pick(300) != 0) {
            b << l << '\n';
            continue;
        }
        const int run = 1 + gen.pick(5);
        switch (gen.pick(3)) {
            case 0:  // replaced: this line and the next ones edited
                b << gen.edit(l) << '\n';
                for (int k = 1; k < run && i + 1 < lines; ++k) {
                    l = gen.line();
                    a << l << '\n';
                    b << gen.edit(l) << '\n';
                    ++i;
                }
                break;
            case 1:  // inserted before this line
                for (int k = 0; k < run; ++k) b << gen.line() << '\n';
                b << l << '\n';
                break;
            default:  // deleted: this line and the next ones
                for (int k = 1; k < run && i + 1 < lines; ++k) {
                    a << gen.line() << '\n';
                    ++i;
                }
        }
    }
    a.close();
    b.close();
}

}  // namespace miravel::bench
