// Three-way merge: the chunks hold each text whole and in order, each chunk's
// kind matches its sides, and a side left as the base merges to the other.

#include "engine/merge3.h"
#include "fuzz_check.h"

namespace {

using namespace miravel;
// Each line gets Lf whether or not the input ended with one, so "a" and "a\n" give the same list
// and endings cannot cause a difference.
LineList lines_of(std::string_view text) {
    const auto texts = fuzz::lines_of(text);
    return LineList::from_texts(texts, LineEnding::Lf);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto cut = fuzz::parts(fuzz::as_text(data, size), 3);
    const LineList base = lines_of(cut[0]), left = lines_of(cut[1]), right = lines_of(cut[2]);

    // The chunks are put back together per side below, so that lines lost, repeated or moved
    // between chunks are noticed even when each chunk looks right by itself.
    const auto chunks = merge3_texts(base, left, right);
    LineList all_base, all_left, all_right;
    bool conflict = false;
    for (const MergeChunk& c : chunks) {
        all_base.append(c.base);
        all_left.append(c.left);
        all_right.append(c.right);
        FUZZ_CHECK(!c.base.empty() || !c.left.empty() || !c.right.empty());
        // Fresh chunks must carry the default choice for their kind, and the merged_lines checks
        // at the end rely on it.
        FUZZ_CHECK(c.choice == default_choice(c.kind));
        switch (c.kind) {
            case ChunkKind::Unchanged: FUZZ_CHECK(c.left == c.base && c.right == c.base); break;
            case ChunkKind::LeftChanged: FUZZ_CHECK(c.left != c.base && c.right == c.base); break;
            case ChunkKind::RightChanged: FUZZ_CHECK(c.right != c.base && c.left == c.base); break;
            case ChunkKind::BothSame: FUZZ_CHECK(c.left == c.right && c.left != c.base); break;
            case ChunkKind::Conflict:
                // All three sides must differ from one another. If two agreed, one of the other
                // kinds would apply.
                FUZZ_CHECK(c.left != c.right && c.left != c.base && c.right != c.base);
                conflict = true;
                break;
        }
    }
    FUZZ_CHECK(all_base == base && all_left == left && all_right == right);
    // With left unchanged, right's edits stand alone: base "a", left "a" and right "b" must merge
    // to "b" without a conflict.
    if (left == base) FUZZ_CHECK(!conflict && merged_lines(chunks) == right);
    if (right == base) FUZZ_CHECK(!conflict && merged_lines(chunks) == left);
    // The same edit made on both sides is no conflict and is taken once.
    if (left == right) FUZZ_CHECK(!conflict && merged_lines(chunks) == left);
    return 0;
}
