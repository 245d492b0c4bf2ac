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

// The number of edits of a shortest script, by the plain greedy search for
// the furthest point on each diagonal, one edit more each round, over the
// items that occur on both sides (the others are edits whatever the script).
// About the edits squared in time, so fit for inputs of thousands of edits,
// where the quadratic table above is not.
template <class T>
std::size_t shortest_edits(const std::vector<T>& a0, const std::vector<T>& b0) {
    const auto present = [](const std::vector<T>& v) {
        std::vector<T> s(v);
        std::sort(s.begin(), s.end());
        return s;
    };
    const std::vector<T> in_a = present(a0), in_b = present(b0);
    std::vector<T> a, b;
    for (const T& x : a0)
        if (std::binary_search(in_b.begin(), in_b.end(), x)) a.push_back(x);
    for (const T& x : b0)
        if (std::binary_search(in_a.begin(), in_a.end(), x)) b.push_back(x);
    const std::size_t set_aside = (a0.size() - a.size()) + (b0.size() - b.size());
    const auto n = static_cast<std::ptrdiff_t>(a.size()), m = static_cast<std::ptrdiff_t>(b.size());
    std::vector<std::ptrdiff_t> v(static_cast<std::size_t>(2 * (n + m) + 3), 0);
    const std::ptrdiff_t mid = n + m + 1;
    for (std::ptrdiff_t d = 0; d <= n + m; ++d) {
        for (std::ptrdiff_t k = -d; k <= d; k += 2) {
            const std::ptrdiff_t up = v[static_cast<std::size_t>(mid + k + 1)];
            const std::ptrdiff_t left = v[static_cast<std::size_t>(mid + k - 1)];
            std::ptrdiff_t x = (k == -d || (k != d && left < up)) ? up : left + 1;
            std::ptrdiff_t y = x - k;
            while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) ++x, ++y;
            v[static_cast<std::size_t>(mid + k)] = x;
            if (x >= n && y >= m) return set_aside + static_cast<std::size_t>(d);
        }
    }
    return set_aside;
}

}  // namespace miravel::test
