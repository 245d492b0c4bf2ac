// Line diffs, Myers and Patience: the steps cover both texts in order, are
// compacted, pair only equal lines; Myers's are a shortest edit; the aligned
// rows of a text comparison hold every line of each side once, in order.

#include <algorithm>

#include "engine/textdiff.h"
#include "fuzz_check.h"

namespace {

using namespace miravel;

// Walks the steps with i and j as the lines of each text covered so far. Each step must start
// exactly there, which rules out gaps and overlaps. The returned cost is lines deleted plus lines
// inserted, so replacing 2 lines by 3 costs 5.
std::size_t checked_cost(const std::vector<std::string>& a, const std::vector<std::string>& b,
                         const std::vector<DiffStep>& steps) {
    std::size_t i = 0, j = 0, cost = 0;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const DiffStep& st = steps[s];
        FUZZ_CHECK(st.old_index == i && st.new_index == j);
        switch (st.op) {
            case DiffOp::Equal:
                FUZZ_CHECK(st.old_len > 0 && st.old_len == st.new_len);
                // Checked before the loop below indexes both texts.
                FUZZ_CHECK(i + st.old_len <= a.size() && j + st.new_len <= b.size());
                for (std::size_t k = 0; k < st.old_len; ++k) FUZZ_CHECK(a[i + k] == b[j + k]);
                break;
            case DiffOp::Delete: FUZZ_CHECK(st.old_len > 0 && st.new_len == 0); break;
            case DiffOp::Insert: FUZZ_CHECK(st.old_len == 0 && st.new_len > 0); break;
            case DiffOp::Replace: FUZZ_CHECK(st.old_len > 0 && st.new_len > 0); break;
        }
        // Equal and changed steps must alternate. A Delete next to an Insert fails here, since the
        // two should have been one Replace.
        if (s > 0) FUZZ_CHECK((steps[s - 1].op == DiffOp::Equal) != (st.op == DiffOp::Equal));
        if (st.op != DiffOp::Equal) cost += st.old_len + st.new_len;
        i += st.old_len;
        j += st.new_len;
    }
    // Also catches a changed step that runs past the end, because only Equal steps are checked
    // against the sizes above.
    FUZZ_CHECK(i == a.size() && j == b.size());
    return cost;
}

// Longest common subsequence, worked from the ends with two rows in place of a full table. While
// line i is handled, row holds the results for i + 1 and next receives those for i. The last cell
// of both rows stays 0, standing for nothing left of b.
std::size_t lcs_length(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::size_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;)
            next[j] = a[i] == b[j] ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
        std::swap(row, next);
    }
    // After the final swap, row[0] covers both texts whole. With an empty a no swap happens and it
    // is still 0.
    return row[0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto cut = fuzz::parts(fuzz::as_text(data, size), 2);
    const auto a = fuzz::lines_of(cut[0]);
    const auto b = fuzz::lines_of(cut[1]);

    const std::size_t myers = checked_cost(a, b, diff_lines(a, b, true));
    const std::size_t patience = checked_cost(a, b, diff_lines(a, b, false));
    // Patience may miss the shortest edit but cannot beat it.
    FUZZ_CHECK(patience >= myers);
    // Lines outside the common subsequence are the ones deleted or inserted: x,y against y,z
    // shares one line, so the cost is 2 + 2 - 2 = 2. The cap bounds the quadratic table, for
    // example to 500 by 500 lines.
    if (a.size() * b.size() <= 250'000) FUZZ_CHECK(myers == a.size() + b.size() - 2 * lcs_length(a, b));

    const LineList left = LineList::from_texts(a, LineEnding::Lf);
    const LineList right = LineList::from_texts(b, LineEnding::Lf);
    Importance rules;
    rules.leading_ws = rules.embedded_ws = false;
    for (bool myers_rows : {false, true}) {
        rules.alignment = myers_rows ? Alignment::Myers : Alignment::Patience;
        std::size_t next_left = 0, next_right = 0;
        for (const TextRow& row : compare_texts(left, right, rules)) {
            FUZZ_CHECK(row.left || row.right);
            // The counter advances inside the check, which works because FUZZ_CHECK evaluates its
            // condition once.
            if (row.left) FUZZ_CHECK(*row.left == next_left++);
            if (row.right) FUZZ_CHECK(*row.right == next_right++);
            if (row.kind == TextRowKind::Equal) FUZZ_CHECK(row.left && row.right);
            if (row.kind == TextRowKind::LeftOnly) FUZZ_CHECK(row.left && !row.right);
            if (row.kind == TextRowKind::RightOnly) FUZZ_CHECK(!row.left && row.right);
        }
        // The row checks prove the order, and this proves that no lines are missing at the end.
        FUZZ_CHECK(next_left == left.size() && next_right == right.size());
    }
    return 0;
}
