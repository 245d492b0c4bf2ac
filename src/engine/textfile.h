#pragma once
// Text files in memory: encodings, byte-order marks and per-line endings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_list.h"
#include "platform/fs.h"
#include "platform/result.h"

namespace miravel {

enum class TextEncoding : std::uint8_t { Utf8, Utf8Bom, Utf16Le, Utf16Be, Windows1252 };

struct TextDocument {
    std::string path;  // empty for a document without a file
    LineList lines;
    TextEncoding encoding = TextEncoding::Utf8;
    std::uint64_t size = 0;            // the file's size when it was read; 0 when unknown
    std::optional<FileTime> modified;  // the file's last-write time when it was read
};

struct DecodedText {
    LineList lines;
    TextEncoding encoding = TextEncoding::Utf8;
};

inline constexpr std::uint64_t kTextCap = 40ull * 1024 * 1024;
inline constexpr std::uint64_t kBinaryCap = 64ull * 1024 * 1024;
inline constexpr std::size_t kBinaryScanBytes = 65536;

// "Não foi possível abrir {}: {}".
std::string open_error(const std::string& path, const IoError& error);

// The whole file, refusing folders and files larger than `cap`.
Result<Bytes> read_file_limited(const std::string& path, std::uint64_t cap);
// The same, with the metadata of the very file that was read.
Result<FileContent> read_file_limited_with_meta(const std::string& path, std::uint64_t cap);

// The lines of UTF-8 text keep pointing into the bytes when they are moved in.
Result<DecodedText> decode_text(Bytes&& bytes);
Result<DecodedText> decode_text(const Bytes& bytes);
Result<DecodedText> decode_text(std::string_view bytes);
Result<std::string> decode_utf16(std::string_view bytes, bool little_endian);
LineList split_lines(std::string_view text);
std::string join_lines(const LineList& lines);

Result<TextDocument> load_text_document(const std::string& path);
// Both sides of a comparison, read and decoded at once on two threads (one
// after the other when no thread can be started).
struct LoadedPair {
    Result<TextDocument> left;
    Result<TextDocument> right;
};
LoadedPair load_text_pair(const std::string& left_path, const std::string& right_path);
Result<std::string> encode_text(const TextDocument& doc);
Result<void> save_text(const TextDocument& doc, const std::string& path);

LineEnding dominant_line_ending(const LineList& lines);
// Replaces lines [start, end) with one line per text, each with the dominant
// ending the document had before the change.
void replace_lines(TextDocument& doc, std::size_t start, std::size_t end, const std::vector<std::string>& texts);
// The same with the texts of `lines`; their own endings are not used.
void replace_lines_with(TextDocument& doc, std::size_t start, std::size_t end, const LineList& lines);
void set_text(TextDocument& doc, std::string_view text);

}  // namespace miravel
