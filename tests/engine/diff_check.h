#pragma once
// Checks shared by the diff tests: a step list must cover both sequences in
// order, be compacted, and its Equal steps must really match.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/seqdiff.h"

namespace miravel::test {

// Fails the current test on any broken invariant; returns the number of
// items in non-Equal steps (the edit cost).
template <class T>
std::size_t check_steps(std::span<const T> a, std::span<const T> b, const std::vector<DiffStep>& steps) {
    std::size_t i = 0, j = 0, cost = 0;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const DiffStep& st = steps[s];
        EXPECT_EQ(st.old_index, i) << "step " << s;
        EXPECT_EQ(st.new_index, j) << "step " << s;
        switch (st.op) {
            case DiffOp::Equal:
                EXPECT_GT(st.old_len, 0u);
                EXPECT_EQ(st.old_len, st.new_len);
                for (std::size_t k = 0; k < st.old_len && i + k < a.size() && j + k < b.size(); ++k)
                    EXPECT_TRUE(a[i + k] == b[j + k]) << "step " << s << " item " << k;
                break;
            case DiffOp::Delete:
                EXPECT_GT(st.old_len, 0u);
                EXPECT_EQ(st.new_len, 0u);
                break;
            case DiffOp::Insert:
                EXPECT_EQ(st.old_len, 0u);
                EXPECT_GT(st.new_len, 0u);
                break;
            case DiffOp::Replace:
                EXPECT_GT(st.old_len, 0u);
                EXPECT_GT(st.new_len, 0u);
                break;
        }
        if (st.op != DiffOp::Equal) cost += st.old_len + st.new_len;
        if (s > 0) {
            const bool both_equal = steps[s - 1].op == DiffOp::Equal && st.op == DiffOp::Equal;
            const bool both_changes = steps[s - 1].op != DiffOp::Equal && st.op != DiffOp::Equal;
            EXPECT_FALSE(both_equal || both_changes) << "not compacted at step " << s;
        }
        i += st.old_len;
        j += st.new_len;
    }
    EXPECT_EQ(i, a.size());
    EXPECT_EQ(j, b.size());
    return cost;
}

template <class T>
std::size_t check_steps(const std::vector<T>& a, const std::vector<T>& b, const std::vector<DiffStep>& steps) {
    return check_steps(std::span<const T>(a), std::span<const T>(b), steps);
}

// Length of a longest common subsequence, by the quadratic table.
template <class T>
std::size_t lcs_length(const std::vector<T>& a, const std::vector<T>& b) {
    std::vector<std::size_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;)
            next[j] = a[i] == b[j] ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
        std::swap(row, next);
    }
    return row[0];
}

}  // namespace miravel::test
