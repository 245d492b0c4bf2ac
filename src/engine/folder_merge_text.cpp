// The clean three-way merge of one text file of a folder merge.
#include <array>

#include "engine/folder_merge.h"
#include "engine/merge3.h"

namespace miravel {

std::optional<TextDocument> merge_text_file(const std::string& left, const std::string& base,
                                            const std::string& right) {
    std::array<DecodedText, 3> texts;  // left, base, right
    const std::string* paths[] = {&left, &base, &right};
    for (std::size_t i = 0; i < 3; ++i) {
        auto bytes = read_file_limited(*paths[i], kMergeTextCap);
        if (!bytes) return std::nullopt;
        auto decoded = decode_text(*bytes);
        if (!decoded) return std::nullopt;
        texts[i] = std::move(*decoded);
    }
    if (texts[0].encoding != texts[1].encoding || texts[1].encoding != texts[2].encoding) return std::nullopt;

    auto line_texts = [](const DecodedText& t) {
        std::vector<std::string> out;
        out.reserve(t.lines.size());
        for (const TextLine& l : t.lines) out.push_back(l.text);
        return out;
    };
    const auto chunks = merge3_texts(line_texts(texts[1]), line_texts(texts[0]), line_texts(texts[2]));
    for (const MergeChunk& c : chunks)
        if (c.choice == ChunkChoice::Undecided) return std::nullopt;

    TextDocument doc;
    doc.path = base;
    doc.encoding = texts[1].encoding;
    doc.lines = std::move(texts[1].lines);
    replace_lines(doc, 0, doc.lines.size(), merged_lines(chunks));
    return doc;
}

}  // namespace miravel
