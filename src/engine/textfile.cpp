/*
 * Reads text files into lists of lines, edits those lists and writes them back. Loading runs one
 * capped read loop, tells the encoding from the bytes and splits the result, so in memory the text
 * is UTF-8 whatever the file held. UTF-8 lines point into the buffer that was read, which their
 * list keeps alive; text converted from UTF-16 or Windows-1252 gets a string of its own. Saving
 * joins the lines and encodes them back to the document's encoding. Edits bring new lines to the
 * ending that dominated before the change and keep a missing final ending missing.
 */
#include "engine/textfile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/atomic_save.h"
#include "engine/errortext.h"
#include "engine/utf8.h"
#include "engine/win1252.h"

namespace miravel {

namespace {

std::string_view as_view(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The limit is shown in whole MB, rounded down: 41943040 bytes read as 40.
std::string too_large(const std::string& path, std::uint64_t cap) {
    return fmt::format("{} é grande demais para esta visualização (limite de {} MB)", path, cap / 1048576);
}

void append_utf16_unit(std::string& out, char16_t unit, bool little_endian) {
    if (little_endian) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    } else {
        out.push_back(static_cast<char>(unit >> 8));
        out.push_back(static_cast<char>(unit & 0xFF));
    }
}

std::string encode_utf16(std::string_view utf8, bool little_endian) {
    std::string out;
    // Enough for any input: one to three UTF-8 bytes become one unit of two bytes, and four become
    // two units, so the text at most doubles. The other 2 are the mark.
    out.reserve(2 + utf8.size() * 2);
    out.append(little_endian ? "\xFF\xFE" : "\xFE\xFF");
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = next_code_point(utf8, pos);
        // Characters past U+FFFF take two units. U+1F600 leaves 0xF600, whose upper bits 0x3D give
        // 0xD83D and lower ten bits 0x200 give 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            append_utf16_unit(out, static_cast<char16_t>(0xD800 + (cp >> 10)), little_endian);
            append_utf16_unit(out, static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), little_endian);
        } else {
            append_utf16_unit(out, static_cast<char16_t>(cp), little_endian);
        }
    }
    return out;
}

}  // namespace

std::string open_error(const std::string& path, const IoError& error) {
    return fmt::format("Não foi possível abrir {}: {}", path, describe_io_error(error));
}

namespace {

// Opens `path`, refuses it over `cap` and reads it whole into `buf`, which
// gives room(), data() and grow(room, keep) (keeping the first `keep` bytes):
// one read loop whatever holds the bytes. Gives how many were read.
// One open and its fstat tell what a stat beforehand would, so a file costs
// no path look-up twice; a file over the cap is refused before any byte is read.
template <class Buffer>
Result<std::size_t> read_capped(const std::string& path, std::uint64_t cap, FileMeta& meta, Buffer& buf) {
    auto file = InputFile::open(path);
    if (!file) {
        if (file.error().kind == IoErrorKind::IsADirectory)
            return make_err(fmt::format("{} é uma pasta, não um arquivo", path));
        return make_err(open_error(path, file.error()));
    }
    meta = file->meta();
    if (meta.size > cap) return make_err(too_large(path, cap));
    // Room for the whole file plus one byte, so the end (or growth past the
    // cap) is seen without growing.
    const std::uint64_t want = cap == UINT64_MAX ? cap : cap + 1;
    buf.grow(static_cast<std::size_t>(meta.size + 1), 0);
    std::size_t got = 0;
    while (got < want) {
        // Reached only when the file holds more than its metadata said. The room at least doubles,
        // by 65536 or more, but stops at `want`: with a cap of 100000 and a stated size of 10 it
        // goes 11, 65547, 100001.
        if (got == buf.room()) {
            const std::uint64_t grow = buf.room() < 65536 ? 65536 : buf.room();
            buf.grow(static_cast<std::size_t>(got + grow < want ? got + grow : want), got);
        }
        auto n = file->read(buf.data() + got, buf.room() - got);
        if (!n) return make_err(open_error(path, n.error()));
        // The room left is never zero here, so a count of zero means the end of the file and not a
        // full buffer.
        if (*n == 0) break;
        got += *n;
    }
    // The size check above saw only the metadata; a file that grew since then is caught here by
    // the one byte read past the cap.
    if (got > cap) return make_err(too_large(path, cap));
    return got;
}

// A vector grows in place and keeps what it holds.
struct VectorBuffer {
    Bytes& bytes;
    std::size_t room() const { return bytes.size(); }
    std::uint8_t* data() { return bytes.data(); }
    void grow(std::size_t room, std::size_t) { bytes.resize(room); }
};

}  // namespace

Result<FileContent> read_file_limited_with_meta(const std::string& path, std::uint64_t cap) {
    FileContent content;
    VectorBuffer buf{content.bytes};
    auto got = read_capped(path, cap, content.meta, buf);
    if (!got) return make_err(std::move(got).error());
    // Drops the spare byte and whatever else was not filled, so the size is the count of bytes
    // read.
    content.bytes.resize(*got);
    return content;
}

Result<Bytes> read_file_limited(const std::string& path, std::uint64_t cap) {
    auto content = read_file_limited_with_meta(path, cap);
    if (!content) return make_err(std::move(content).error());
    return std::move(content->bytes);
}

Result<std::string> decode_utf16(std::string_view bytes, bool little_endian) {
    if (bytes.size() % 2 != 0) return make_err("o arquivo UTF-16 está incompleto");
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t units = bytes.size() / 2;
    auto unit_at = [&](std::size_t i) -> char16_t {
        return little_endian ? static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8))
                             : static_cast<char16_t>((p[2 * i] << 8) | p[2 * i + 1]);
    };
    for (std::size_t i = 0; i < units; ++i) {
        char16_t u = unit_at(i);
        if (u >= 0xD800 && u < 0xDC00) {
            if (i + 1 >= units) return make_err("o arquivo UTF-16 tem caracteres inválidos");
            char16_t low = unit_at(i + 1);
            if (low < 0xDC00 || low >= 0xE000) return make_err("o arquivo UTF-16 tem caracteres inválidos");
            // Inverse of the split in encode_utf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
            // 0x200 = 0x1F600.
            append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        } else if (u >= 0xDC00 && u < 0xE000) {
            // A low half is consumed together with its high half above, so one met here stands
            // alone.
            return make_err("o arquivo UTF-16 tem caracteres inválidos");
        } else {
            append_utf8(out, u);
        }
    }
    return out;
}

namespace {

// Lines of `text`, pointing into it when `owner` keeps it alive, else copied.
LineList lines_of(std::string_view text, const std::shared_ptr<const void>& owner) {
    return owner ? LineList::split(owner, text) : split_lines(text);
}

LineList lines_of(std::string&& text) {
    // The string moves to its final place before the lines are cut. A short string keeps its
    // characters inside the object, so views taken before the move would dangle.
    auto owned = std::make_shared<const std::string>(std::move(text));
    return LineList::split(owned, *owned);
}

Result<DecodedText> decode_owned(std::string_view bytes, const std::shared_ptr<const void>& owner) {
    const bool utf16_mark =
        bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
    // UTF-16 text has a zero byte in every ASCII character, so marked UTF-16 skips this test.
    // UTF-16 without a mark usually fails it and is reported as binary.
    if (!utf16_mark) {
        std::size_t scan = std::min(bytes.size(), kBinaryScanBytes);
        if (scan > 0 && std::memchr(bytes.data(), 0, scan))
            return make_err("o arquivo parece binário; use a comparação binária");
    }
    DecodedText out;
    // Must come before the plain UTF-8 test: the mark is itself valid UTF-8 and would end up as
    // text in the first line. A marked file with bad bytes is refused, with no fallback to
    // Windows-1252.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        std::string_view rest = bytes.substr(3);
        if (!is_valid_utf8(rest)) return make_err("o arquivo tem marca UTF-8, mas o conteúdo é inválido");
        out.encoding = TextEncoding::Utf8Bom;
        out.lines = lines_of(rest, owner);
        return out;
    }
    if (utf16_mark) {
        const bool le = bytes[0] == '\xFF';
        auto text = decode_utf16(bytes.substr(2), le);
        if (!text) return make_err(std::move(text).error());
        out.encoding = le ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
        // The lines point into the converted string, not into `bytes`, so `owner` plays no part
        // here or for Windows-1252.
        out.lines = lines_of(std::move(*text));
        return out;
    }
    if (is_valid_utf8(bytes)) {
        out.encoding = TextEncoding::Utf8;
        out.lines = lines_of(bytes, owner);
        return out;
    }
    // The last resort, because every byte has a character in this encoding and nothing after it
    // could be reached.
    out.encoding = TextEncoding::Windows1252;
    out.lines = lines_of(decode_windows1252(bytes));
    return out;
}

}  // namespace

Result<DecodedText> decode_text(std::string_view bytes) { return decode_owned(bytes, nullptr); }

Result<DecodedText> decode_text(const Bytes& bytes) { return decode_owned(as_view(bytes), nullptr); }

Result<DecodedText> decode_text(Bytes&& bytes) {
    // The view is taken from the moved vector, which the lines then share; `bytes` must not be
    // used after this.
    auto owned = std::make_shared<const Bytes>(std::move(bytes));
    return decode_owned(as_view(*owned), owned);
}

LineList split_lines(std::string_view text) { return lines_of(std::string(text)); }

namespace {

// A text file's bytes, read into memory that is not cleared first: the read
// writes every byte anyway.
struct TextBytes {
    std::shared_ptr<char[]> bytes;
    std::size_t size = 0;
    FileMeta meta;
};

// Memory that is not cleared when it grows: the read writes every byte.
struct UnclearedBuffer {
    std::shared_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t room() const { return size; }
    char* data() { return bytes.get(); }
    void grow(std::size_t room, std::size_t keep) {
        std::shared_ptr<char[]> bigger(new char[room]);
        // Bytes after the first `keep` hold no defined value until the read fills them. The first
        // call has `keep` 0 and no old block to copy from.
        if (keep > 0) std::memcpy(bigger.get(), bytes.get(), keep);
        bytes = std::move(bigger);
        size = room;
    }
};

// read_file_limited_with_meta, into TextBytes.
Result<TextBytes> read_text_bytes(const std::string& path, std::uint64_t cap) {
    TextBytes out;
    UnclearedBuffer buf;
    auto got = read_capped(path, cap, out.meta, buf);
    if (!got) return make_err(std::move(got).error());
    out.bytes = std::move(buf.bytes);
    // The count read, not the room: the rest of the block was never written.
    out.size = *got;
    return out;
}

}  // namespace

std::string join_lines(const LineList& lines) {
    std::string out;
    out.reserve(lines.text_size());
    lines.append_text(out);
    return out;
}

Result<TextDocument> load_text_document(const std::string& path) {
    TextDocument doc;
    // No path is not an error: it gives an empty UTF-8 document with no size or time.
    if (path.empty()) return doc;
    auto content = read_text_bytes(path, kTextCap);
    if (!content) return make_err(std::move(content).error());
    // Passing the block as owner lets UTF-8 lines outlive `content` without a copy.
    auto decoded = decode_owned(std::string_view(content->bytes.get(), content->size), content->bytes);
    if (!decoded) return make_err(std::move(decoded).error());
    doc.path = path;
    doc.lines = std::move(decoded->lines);
    doc.encoding = decoded->encoding;
    doc.size = content->meta.size;
    doc.modified = content->meta.modified;
    return doc;
}

LoadedPair load_text_pair(const std::string& left_path, const std::string& right_path) {
    // Written by the helper and read only after the join, so it needs no lock. It is optional
    // because it has no value until one of the two threads loads it.
    std::optional<Result<TextDocument>> right;
    std::thread helper;
    try {
        helper = std::thread([&] { right.emplace(load_text_document(right_path)); });
    } catch (const std::system_error&) {
        // No thread: one after the other.
    }
    Result<TextDocument> left = load_text_document(left_path);
    // Not joinable means the thread never started, so the right side has not been loaded yet.
    if (helper.joinable())
        helper.join();
    else
        right.emplace(load_text_document(right_path));
    return {std::move(left), std::move(*right)};
}

Result<std::string> encode_text(const TextDocument& doc) {
    std::string text = join_lines(doc.lines);
    switch (doc.encoding) {
        case TextEncoding::Utf8: return text;
        case TextEncoding::Utf8Bom: return std::string("\xEF\xBB\xBF") + text;
        case TextEncoding::Utf16Le: return encode_utf16(text, true);
        case TextEncoding::Utf16Be: return encode_utf16(text, false);
        case TextEncoding::Windows1252: {
            auto bytes = encode_windows1252(text);
            if (!bytes)
                return make_err(
                    "há caracteres que não existem em Windows-1252. Mude a codificação para UTF-8 antes de salvar");
            return std::move(*bytes);
        }
    }
    return text;
}

Result<void> save_text(const TextDocument& doc, const std::string& path) {
    // Encoding comes first, so a character that Windows-1252 lacks stops the save before the file
    // is touched.
    auto bytes = encode_text(doc);
    if (!bytes) return make_err(std::move(bytes).error());
    auto saved = save_file_atomic(path, *bytes);
    if (!saved) return make_err(fmt::format("Não foi possível salvar {}: {}", path, describe_io_error(saved.error())));
    return {};
}

// The most frequent ending, with ties going to Cr, then CrLf, then Lf: 3 Lf and 3 CrLf give CrLf.
// Lines without an ending are not counted, and None is never the answer.
LineEnding dominant_line_ending(const LineList& lines) {
    const auto counts = lines.ending_counts();
    const std::size_t lf = counts[static_cast<std::size_t>(LineEnding::Lf)];
    const std::size_t crlf = counts[static_cast<std::size_t>(LineEnding::CrLf)];
    const std::size_t cr = counts[static_cast<std::size_t>(LineEnding::Cr)];
    LineEnding chosen;
    std::size_t count;
    if (cr >= std::max(lf, crlf)) {
        chosen = LineEnding::Cr;
        count = cr;
    } else if (crlf >= lf) {
        chosen = LineEnding::CrLf;
        count = crlf;
    } else {
        chosen = LineEnding::Lf;
        count = lf;
    }
    // The chosen count is the largest of the three, so zero means no line has an ending, as in an
    // empty document; the Cr picked by the tie rule is then dropped for CrLf.
    return count == 0 ? LineEnding::CrLf : chosen;
}

namespace {

void replace_with(TextDocument& doc, std::size_t start, std::size_t end, LineList fresh, LineEnding e) {
    // Both facts are about the old last line and must be read before the replacement can remove or
    // move it.
    const bool had_lines = !doc.lines.empty();
    const bool last_had_none = had_lines && doc.lines.back().ending == LineEnding::None;
    doc.lines.replace(start, end, fresh);

    // Only a last line may lack an ending; the counts tell whether any other does.
    const std::size_t n = doc.lines.size();
    std::size_t stray = doc.lines.ending_counts()[static_cast<std::size_t>(LineEnding::None)];
    if (n > 0 && doc.lines.back().ending == LineEnding::None) --stray;
    // Usually there is nothing to do and the loop does not run. Adding "c" after "a\n", "b" leaves
    // "b" without an ending in the middle; it gets `e`, and the loop stops at once.
    for (std::size_t i = 0; stray > 0 && i + 1 < n; ++i) {
        if (doc.lines[i].ending != LineEnding::None) continue;
        doc.lines.set_ending(i, e);
        --stray;
    }
    // The new last line takes over the missing ending, so the example becomes "a\nb\nc". A
    // document that was empty has no such state to keep, and its new last line keeps the ending it
    // came with.
    if (n > 0 && had_lines && last_had_none) doc.lines.set_ending(n - 1, LineEnding::None);
}

}  // namespace

void replace_lines(TextDocument& doc, std::size_t start, std::size_t end, const std::vector<std::string>& texts) {
    // Taken before the change, since the replaced lines count towards it too.
    const LineEnding e = dominant_line_ending(doc.lines);
    replace_with(doc, start, end, LineList::from_texts(texts, e), e);
}

void replace_lines_with(TextDocument& doc, std::size_t start, std::size_t end, const LineList& lines) {
    const LineEnding e = dominant_line_ending(doc.lines);
    const auto counts = lines.ending_counts();
    // When every line already ends in `e` the list is used as it is, without rewriting its
    // endings.
    const bool all_e = counts[static_cast<std::size_t>(e)] == lines.size();
    replace_with(doc, start, end, all_e ? lines : lines.with_endings(e), e);
}

void set_text(TextDocument& doc, std::string_view text) {
    // The ending comes from the text being replaced, not from the new one; encoding, path, size
    // and time stay as they are.
    const LineEnding e = dominant_line_ending(doc.lines);
    LineList lines = split_lines(text);
    const auto counts = lines.ending_counts();
    const std::size_t none = counts[static_cast<std::size_t>(LineEnding::None)];
    // True when some line has an ending other than `e`. With CrLf dominant, "a\nb" counts 0 + 1
    // against 2 lines, so it is rewritten. That also gives "b" an ending, which is taken off again
    // below.
    if (counts[static_cast<std::size_t>(e)] + none != lines.size()) {
        const bool last_none = none > 0;
        lines = lines.with_endings(e);
        if (last_none) lines.set_ending(lines.size() - 1, LineEnding::None);
    }
    doc.lines = std::move(lines);
}

}  // namespace miravel
