// The command-line half of bench/diff_peers.sh: writes the generated file
// pairs and times our text and byte comparisons on them, one line of
// key=value figures per run, so the script can set them beside the standard
// tools run on the same files.
//
//   bench_diffpeer gen KIND LINES A B      KIND: edited edited-short heavy nounique shuffled alldiff hugeline bytes
//   bench_diffpeer text A B [myers] [report]  load both, compare_texts; report: also
//                                          whether the line diff alone hits its deadline
//   bench_diffpeer hex A B [align]         byte comparison

#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/hexdiff.h"
#include "engine/textdiff.h"
#include "engine/textfile.h"

using namespace miravel;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

class Rng {
public:
    explicit Rng(std::uint64_t seed) : rng_(seed) {}
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }
    std::mt19937_64& engine() { return rng_; }

private:
    std::mt19937_64 rng_;
};

// Code-like lines: indentation and pseudo-words, some lines repeated often
// (blank lines, braces) as in real sources.
class LineMaker {
public:
    // Short lines (about 16 bytes) let 2,000,000 of them stay under the text cap.
    explicit LineMaker(std::uint64_t seed, bool short_lines = false) : rng_(seed), short_(short_lines) {
        const std::size_t words = 3000;
        const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "te", "vo", "zi", "po", "qua", "der", "mon"};
        for (std::size_t i = 0; i < words; ++i) {
            std::string w;
            for (std::size_t k = 1 + rng_.pick(3); k > 0; --k) w += syllables[rng_.pick(13)];
            words_.push_back(w);
        }
    }

    std::string line() {
        static const char* common[] = {"", "}", "{", "    return 0;", "    }", "        break;"};
        if (rng_.pick(10) == 0) return common[rng_.pick(6)];
        std::string s(4 * rng_.pick(short_ ? 2 : 4), ' ');
        const std::size_t target = short_ ? 6 + rng_.pick(6) : 30 + rng_.pick(30);
        while (s.size() < target) {
            s += word();
            s += rng_.pick(6) == 0 ? "(" : " ";
        }
        s += ";";
        return s;
    }

    // The same line with one word changed.
    std::string edit(std::string s) {
        if (s.size() < 4) return line();
        const std::size_t at = rng_.pick(s.size() - 2);
        s.replace(at, 2, word());
        return s;
    }

    const std::string& word() { return words_[rng_.pick(words_.size())]; }
    Rng& rng() { return rng_; }

private:
    Rng rng_;
    bool short_;
    std::vector<std::string> words_;
};

void write_lines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines) out << l << '\n';
}

// About `changed_per_mille` of the lines edited, inserted or deleted in short
// runs; heavy pairs also move blocks and rewrite whole stretches.
void gen_edited(std::size_t lines, std::size_t changed_per_mille, bool heavy, std::vector<std::string>& a,
                std::vector<std::string>& b, bool short_lines = false) {
    LineMaker gen(lines + changed_per_mille, short_lines);
    Rng& r = gen.rng();
    for (std::size_t i = 0; i < lines; ++i) a.push_back(gen.line());
    // Changes start at one line in `every`, in runs of 1-5 lines (3 on average).
    const std::size_t every = std::max<std::size_t>(1, 3000 / changed_per_mille);
    std::vector<std::string> moved;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (r.pick(every) != 0) {
            b.push_back(a[i]);
            continue;
        }
        const std::size_t run = 1 + r.pick(5);
        switch (r.pick(heavy ? 5 : 3)) {
            case 0:  // edited in place
                for (std::size_t k = 0; k < run && i < a.size(); ++k, ++i) b.push_back(gen.edit(a[i]));
                --i;
                break;
            case 1:  // inserted before this line
                for (std::size_t k = 0; k < run; ++k) b.push_back(gen.line());
                b.push_back(a[i]);
                break;
            case 2:  // deleted
                i += run - 1;
                break;
            case 3:  // moved further down
                for (std::size_t k = 0; k < 4 * run && i < a.size(); ++k, ++i) moved.push_back(a[i]);
                --i;
                break;
            default:  // a moved block lands here, partly edited
                for (const std::string& m : moved) b.push_back(r.pick(3) == 0 ? gen.edit(m) : m);
                moved.clear();
                b.push_back(a[i]);
        }
    }
    b.insert(b.end(), moved.begin(), moved.end());
}

int generate(const std::string& kind, std::size_t lines, const std::string& pa, const std::string& pb) {
    std::vector<std::string> a, b;
    if (kind == "edited") {
        gen_edited(lines, 10, false, a, b);
    } else if (kind == "edited-short") {
        gen_edited(lines, 10, false, a, b, true);
    } else if (kind == "heavy") {
        gen_edited(lines, 300, true, a, b);
    } else if (kind == "nounique") {
        // Every line occurs at least twice on each side, in a different order.
        LineMaker gen(1);
        std::vector<std::string> kinds;
        for (std::size_t i = 0; i < lines / 4; ++i) kinds.push_back(fmt::format("{} {}", gen.line(), i));
        for (int side = 0; side < 2; ++side) {
            std::vector<std::string>& out = side == 0 ? a : b;
            for (std::size_t i = 0; i < lines; ++i) out.push_back(kinds[i % kinds.size()]);
            std::shuffle(out.begin(), out.end(), gen.rng().engine());
        }
    } else if (kind == "shuffled") {
        LineMaker gen(2);
        for (std::size_t i = 0; i < lines; ++i) a.push_back(gen.line());
        b = a;
        std::shuffle(b.begin(), b.end(), gen.rng().engine());
    } else if (kind == "alldiff") {
        for (std::size_t i = 0; i < lines; ++i) {
            a.push_back(fmt::format("left line {}", i));
            b.push_back(fmt::format("right line {}", i));
        }
    } else if (kind == "hugeline") {
        // One line of `lines` words on each side, a few words apart.
        LineMaker gen(3);
        std::string l;
        for (std::size_t i = 0; i < lines; ++i) (l += gen.word()) += ' ';
        std::string r = l;
        for (int k = 0; k < 10; ++k) r[gen.rng().pick(r.size())] = '#';
        a.push_back(l);
        b.push_back(r);
    } else if (kind == "bytes") {
        // `lines` MiB of random bytes, one byte in 4096 changed on the right.
        const std::size_t n = lines << 20;
        std::string x(n, '\0');
        std::mt19937_64 rng(4);
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            const std::uint64_t v = rng();
            std::memcpy(x.data() + i, &v, 8);
        }
        std::ofstream(pa, std::ios::binary) << x;
        for (std::size_t i = 0; i < n / 4096; ++i) x[rng() % n] ^= 0x5A;
        std::ofstream(pb, std::ios::binary) << x;
        return 0;
    } else {
        std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
        return 2;
    }
    write_lines(pa, a);
    write_lines(pb, b);
    return 0;
}

long peak_rss_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int text(const std::string& pa, const std::string& pb, bool myers, bool with_report) {
    const auto t0 = Clock::now();
    auto a = load_text_document(pa);
    auto b = load_text_document(pb);
    if (!a || !b) {
        std::fprintf(stderr, "%s\n", (!a ? a.error() : b.error()).c_str());
        return 1;
    }
    Importance rules;
    if (myers) rules.alignment = Alignment::Myers;
    const std::vector<TextRow> rows = compare_texts(a->lines, b->lines, rules);
    const double total = seconds_since(t0);
    std::size_t removed = 0, added = 0, hunks = 0;
    bool in_hunk = false;
    for (const TextRow& r : rows) {
        const bool differs = r.kind != TextRowKind::Equal;
        hunks += differs && !in_hunk;
        in_hunk = differs;
        if (!differs) continue;
        if (r.left) ++removed;
        if (r.right) ++added;
    }
    std::printf("seconds=%.4f removed=%zu added=%zu hunks=%zu", total, removed, added, hunks);
    if (!with_report) {
        std::printf("\n");
        return 0;
    }
    // The line diff alone once more, to learn whether it hit the deadline.
    std::vector<std::string_view> ka, kb;
    for (std::size_t i = 0; i < a->lines.size(); ++i) ka.push_back(a->lines[i].text);
    for (std::size_t i = 0; i < b->lines.size(); ++i) kb.push_back(b->lines[i].text);
    Interner<std::string_view> interner(ka.size() + kb.size());
    std::vector<std::uint32_t> ia(ka.size()), ib(kb.size());
    interner.intern_all(ka.begin(), ka.size(), ia.data());
    interner.intern_all(kb.begin(), kb.size(), ib.data());
    DiffReport report;
    const auto t1 = Clock::now();
    diff_ids(ia, ib, myers ? DiffAlgorithm::Myers : DiffAlgorithm::Patience, diff_deadline_in(kLineDiffTime), &report);
    const double diff_only = seconds_since(t1);
    std::printf(" diff_seconds=%.4f deadline=%d bounded=%llu work=%llu peak_mib=%.1f\n", diff_only, report.deadline_hit ? 1 : 0,
                static_cast<unsigned long long>(report.bounded_splits), static_cast<unsigned long long>(report.search_work),
                static_cast<double>(peak_rss_kib()) / 1024.0);
    return 0;
}

int hex(const std::string& pa, const std::string& pb, bool align) {
    const auto t0 = Clock::now();
    auto d = hex_diff_files(pa, pb, align);
    const double total = seconds_since(t0);
    if (!d) {
        std::fprintf(stderr, "%s\n", d.error().c_str());
        return 1;
    }
    std::printf("seconds=%.4f diff_count=%llu rows=%zu aligned=%d peak_mib=%.1f\n", total,
                static_cast<unsigned long long>(d->diff_count), d->diff_rows.size(), d->aligned ? 1 : 0,
                static_cast<double>(peak_rss_kib()) / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "gen") return generate(args[1], std::stoul(args[2]), args[3], args[4]);
    const auto flag = [&](const char* f) { return std::find(args.begin() + 1, args.end(), f) != args.end(); };
    if (args.size() >= 3 && args[0] == "text") return text(args[1], args[2], flag("myers"), flag("report"));
    if (args.size() >= 3 && args[0] == "hex") return hex(args[1], args[2], flag("align"));
    std::fprintf(stderr,
                 "usage: bench_diffpeer gen KIND LINES A B | text A B [myers] [report] | hex A B [align]\n");
    return 2;
}
