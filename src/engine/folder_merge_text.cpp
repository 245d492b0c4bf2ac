// The clean three-way merge of one text file of a folder merge.
#include <array>

#include "engine/folder_merge.h"
#include "engine/merge3.h"

namespace miravel {

// Gives up with nothing on any failure, so a caller cannot tell an unreadable file from an
// undecodable one or a real conflict.
std::optional<TextDocument> merge_text_file(const std::string& left, const std::string& base,
                                            const std::string& right) {
    std::array<DecodedText, 3> texts;  // left, base, right
    const std::string* paths[] = {&left, &base, &right};
    for (std::size_t i = 0; i < 3; ++i) {
        auto bytes = read_file_limited(*paths[i], kMergeTextCap);
        if (!bytes) return std::nullopt;
        auto decoded = decode_text(std::move(*bytes));
        if (!decoded) return std::nullopt;
        texts[i] = std::move(*decoded);
    }
    if (texts[0].encoding != texts[1].encoding || texts[1].encoding != texts[2].encoding) return std::nullopt;

    // The base goes first here, although texts holds the left side first.
    const auto chunks = merge3_texts(texts[1].lines, texts[0].lines, texts[2].lines);
    // One undecided chunk rejects the whole file; no partly merged text is ever returned.
    for (const MergeChunk& c : chunks)
        if (c.choice == ChunkChoice::Undecided) return std::nullopt;

    TextDocument doc;
    doc.path = base;
    doc.encoding = texts[1].encoding;
    doc.lines = texts[1].lines;
    // The document starts out as the base, then its whole line range is swapped for the merged
    // lines.
    replace_lines_with(doc, 0, doc.lines.size(), merged_lines(chunks));
    return doc;
}

}  // namespace miravel
