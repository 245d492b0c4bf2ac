#pragma once
// The one text field for user text, single- or multi-line. The system's
// toolkit keeps 16-bit characters: it turns every character above U+FFFF
// into U+FFFD, ends its text at a NUL and drops typed private-use
// characters. The field hands the toolkit an encoded copy in which each such
// character (and each invalid byte) stands for a private-use placeholder the
// text does not contain, and decodes the toolkit's text after each edit, so
// nothing typed, pasted or loaded is changed by the toolkit.

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui_context.h"

namespace miravel {

// The placeholders of one field while it is edited.
class FieldCodec {
public:
    // A whole text; starts over with no placeholders.
    std::string encode(std::string_view text);
    // Text arriving into a field whose toolkit text is `buffer` (encoded):
    // the placeholders in use are kept and new ones avoid `buffer` too.
    std::string encode_more(std::string_view text, std::string_view buffer);
    std::string decode(std::string_view encoded) const;
    // Placeholders ran out (over 6400 different characters to stand for):
    // the encoded text lost some; the field then only shows it.
    bool failed() const { return failed_; }

private:
    std::string encode_into(std::string_view text);
    std::uint32_t placeholder_for(std::string_view original);
    // Per private-use character: what its placeholder stands for (empty:
    // not a placeholder), and whether the text holds it as itself.
    std::vector<std::string> originals_;
    std::vector<bool> taken_;
    std::uint32_t next_ = 0;
    bool failed_ = false;
};

struct TextFieldOptions {
    std::string_view hint;  // single-line: shown while the field is empty
    bool multiline = false;
    // 0: the toolkit's item width (multi-line: its default height);
    // negative: the space left plus it, at least 1 point.
    float width = 0.0f;
    float height = 0.0f;  // multi-line only
    ImGuiInputTextFlags flags = 0;  // more toolkit flags (ReadOnly, Password, ...)
};

// The field at the cursor, its toolkit identity from `id`. True when the
// user changed `value` in this frame. The field is the last item after it
// (IsItemDeactivated, IsItemActive, ... apply to it). Multi-line fields take
// the Tab key as text. Escape ends the editing and keeps what was typed.
bool text_field(GuiContext& gui, std::string_view id, std::string& value, const TextFieldOptions& options = {});

}  // namespace miravel
