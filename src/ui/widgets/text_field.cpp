#include "ui/widgets/text_field.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

#include "engine/utf8.h"
#include "ui/core/keyboard_focus.h"
#include "ui/widgets/widget_paint.h"

namespace miravel {

namespace {

constexpr std::uint32_t kFirstPrivate = 0xE000;
constexpr std::uint32_t kLastPrivate = 0xF8FF;
constexpr std::size_t kPrivateCount = kLastPrivate - kFirstPrivate + 1;

bool is_private(char32_t cp) { return cp >= kFirstPrivate && cp <= kLastPrivate; }

// Bytes that need a look: NUL, and every lead byte of a character above
// U+FFFF, of a private-use one or of no valid one.
bool plain_for_toolkit(std::string_view text) {
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        // U+E000 begins with byte 0xEE in UTF-8, so a smaller lead byte cannot start a private-use
        // character or one above U+FFFF. Some harmless text, such as U+FFFD with lead 0xEF, also
        // fails here; it takes the slower path and comes out unchanged.
        if (b == 0 || b >= 0xEE) return false;
    }
    return is_valid_utf8(text);
}

}  // namespace

std::string FieldCodec::encode(std::string_view text) {
    originals_.clear();
    taken_.clear();
    next_ = 0;
    failed_ = false;
    return encode_more(text, std::string_view());
}

std::string FieldCodec::encode_more(std::string_view text, std::string_view buffer) {
    if (plain_for_toolkit(text)) return std::string(text);
    if (originals_.empty()) {  // the tables only for a text that needs them
        originals_.assign(kPrivateCount, std::string());
        taken_.assign(kPrivateCount, false);
    }
    // Private-use characters held as themselves may not become placeholders.
    auto mark_taken = [this](std::string_view s, bool skip_placeholders) {
        for (std::size_t i = 0; i < s.size();) {
            char32_t cp = 0;
            const std::size_t n = utf8_sequence(s, i, cp);
            if (n == 0) {
                ++i;
                continue;
            }
            if (is_private(cp)) {
                const std::size_t k = cp - kFirstPrivate;
                if (!(skip_placeholders && !originals_[k].empty())) taken_[k] = true;
            }
            i += n;
        }
    };
    // A literal private-use character already in the buffer must be reserved, or a new placeholder
    // could get the same code and decode would replace both.
    mark_taken(buffer, true);
    // In the arriving text a private-use character is itself unless it is a
    // placeholder in use; mark the free ones before choosing new placeholders.
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t n = utf8_sequence(text, i, cp);
        if (n == 0) {
            ++i;
            continue;
        }
        // With U+E000 in the text and no placeholders yet, entry 0 is taken and the first
        // placeholder becomes U+E001. The whole text is scanned first because the literal may come
        // after the character that needs a placeholder.
        if (is_private(cp) && originals_[cp - kFirstPrivate].empty()) taken_[cp - kFirstPrivate] = true;
        i += n;
    }
    return encode_into(text);
}

std::string FieldCodec::encode_into(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t n = utf8_sequence(text, i, cp);
        bool keep = n != 0 && cp != 0 && cp <= 0xFFFF;
        // If U+E000 already stands for another character, an arriving literal U+E000 gets a
        // placeholder of its own, whose original is its three bytes. Copied as it is, it would
        // decode to that other character.
        if (keep && is_private(cp) && !originals_[cp - kFirstPrivate].empty()) keep = false;  // a placeholder's value
        if (n == 0) n = 1;
        const std::string_view original = text.substr(i, n);
        if (keep) {
            out.append(original);
        } else {
            const std::uint32_t p = placeholder_for(original);
            if (p == 0)
                out.append(n == 1 && cp == 0 ? std::string_view() : std::string_view("\xEF\xBF\xBD"));
            else
                append_utf8(out, p);
        }
        i += n;
    }
    return out;
}

// Reuses the entry that already holds these bytes or claims the next free one, so the limit counts
// different originals, not occurrences. The argument must hold at least one byte: an empty one
// would match an unused entry.
std::uint32_t FieldCodec::placeholder_for(std::string_view original) {
    for (std::size_t k = 0; k < kPrivateCount; ++k)
        if (originals_[k] == original) return static_cast<std::uint32_t>(kFirstPrivate + k);
    while (next_ < kPrivateCount && (taken_[next_] || !originals_[next_].empty())) ++next_;
    // next_ only moves forward and entries are kept until encode starts over, so placeholders of
    // deleted text still count. The failure lasts until then too.
    if (next_ == kPrivateCount) {
        failed_ = true;
        return 0;
    }
    originals_[next_] = std::string(original);
    return static_cast<std::uint32_t>(kFirstPrivate + next_++);
}

std::string FieldCodec::decode(std::string_view encoded) const {
    if (originals_.empty() || plain_for_toolkit(encoded)) return std::string(encoded);
    std::string out;
    out.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size();) {
        char32_t cp = 0;
        std::size_t n = utf8_sequence(encoded, i, cp);
        if (n == 0) n = 1;
        // Each character is_private accepts takes three bytes, so n == 3 also rules out an invalid
        // byte, whose length was just set to 1. An empty entry means the character is literal.
        if (n == 3 && is_private(cp) && !originals_[cp - kFirstPrivate].empty())
            out += originals_[cp - kFirstPrivate];
        else
            out.append(encoded.substr(i, n));
        i += n;
    }
    return out;
}

namespace {

// The field being edited: its placeholders and the toolkit's text.
struct ActiveField {
    ImGuiContext* context = nullptr;
    ImGuiID id = 0;
    FieldCodec codec;
    std::string buffer;
};
ActiveField g_active;

struct CallbackData {
    std::string* buffer = nullptr;
    std::string insert;  // typed text the field puts in itself
};

int field_callback(ImGuiInputTextCallbackData* data) {
    auto* cd = static_cast<CallbackData*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        // The toolkit goes on writing through Buf, which must be set again because resize may have
        // moved the string's storage.
        cd->buffer->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = cd->buffer->data();
        return 0;
    }
    if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways && !cd->insert.empty()) {
        if (data->HasSelection()) {
            const int lo = std::min(data->SelectionStart, data->SelectionEnd);
            const int hi = std::max(data->SelectionStart, data->SelectionEnd);
            data->DeleteChars(lo, hi - lo);
            data->CursorPos = lo;
        }
        const int at = data->CursorPos;
        // The cursor advances by the measured growth: with at = 3 and a length going from 10 to 14
        // it lands on 7, and a refused insertion would leave it at 3.
        const int before = data->BufTextLen;
        data->InsertChars(at, cd->insert.data(), cd->insert.data() + cd->insert.size());
        data->CursorPos = at + (data->BufTextLen - before);
        data->SelectionStart = data->SelectionEnd = data->CursorPos;
        cd->insert.clear();
    }
    return 0;
}

// The clipboard as the field's toolkit text sees it: pasted text encoded
// with the field's placeholders, copied text decoded.
struct ClipboardBridge {
    const char* (*get)(void*) = nullptr;
    void (*set)(void*, const char*) = nullptr;
    void* user = nullptr;
    FieldCodec* codec = nullptr;
    const std::string* buffer = nullptr;
    // Owns the text behind the pointer bridge_get returns, so that it outlives the hook's own
    // call.
    std::string text;
};

const char* bridge_get(void* user) {
    auto* b = static_cast<ClipboardBridge*>(user);
    const char* raw = b->get ? b->get(b->user) : nullptr;
    if (!raw) return nullptr;
    // Starting over with encode would clear the placeholders the buffer still uses.
    b->text = b->codec->encode_more(raw, *b->buffer);
    return b->text.c_str();
}

void bridge_set(void* user, const char* text) {
    auto* b = static_cast<ClipboardBridge*>(user);
    if (!b->set) return;
    const std::string plain = b->codec->decode(text ? text : "");
    b->set(b->user, plain.c_str());
}

// Whether the toolkit would change or drop some of the typed text.
bool typed_needs_field(std::string_view typed) {
    for (std::size_t i = 0; i < typed.size();) {
        char32_t cp = 0;
        const std::size_t n = utf8_sequence(typed, i, cp);
        if (n == 0 || cp > 0xFFFF || is_private(cp)) return true;
        i += n;
    }
    return false;
}

float extent(float wanted, float avail) {
    if (wanted > 0.0f) return wanted;
    // With 300 points left, -40 gives 260; -400 would give -100 and is raised to 1.
    return std::max(avail + wanted, 1.0f);
}

}  // namespace

bool text_field(GuiContext& gui, std::string_view id, std::string& value, const TextFieldOptions& options) {
    const std::string label = "##" + std::string(id);
    const ImGuiID field_id = ImGui::GetID(label.c_str());
    ImGuiContext* context = ImGui::GetCurrentContext();
    const bool editing = g_active.context == context && g_active.id == field_id && ImGui::GetActiveID() == field_id;

    FieldCodec fresh;
    std::string buffer;
    FieldCodec* codec = &fresh;
    if (editing) {
        codec = &g_active.codec;
        buffer = g_active.buffer;
    } else {
        buffer = fresh.encode(value);
    }

    CallbackData cd;
    cd.buffer = &buffer;
    ImGuiIO& io = ImGui::GetIO();
    if (editing && !gui.typed_text().empty() && typed_needs_field(gui.typed_text())) {
        // The toolkit's copy of these characters is already lossy: type them here.
        cd.insert = codec->encode_more(gui.typed_text(), buffer);
        io.InputQueueCharacters.resize(0);
    }

    ImGuiInputTextFlags flags = options.flags | ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackAlways;
    if (options.multiline) flags |= ImGuiInputTextFlags_AllowTabInput;
    if (codec->failed()) flags |= ImGuiInputTextFlags_ReadOnly;

    ClipboardBridge bridge{io.GetClipboardTextFn, io.SetClipboardTextFn, io.ClipboardUserData, codec, &buffer, {}};
    io.GetClipboardTextFn = bridge_get;
    io.SetClipboardTextFn = bridge_set;
    io.ClipboardUserData = &bridge;

    // On Escape the toolkit puts a field back to its text at activation,
    // throwing the typing away. Here Escape only ends the editing; where it
    // means more (a dialog's "Cancelar", the line editor's cancel) the caller
    // reads the key itself.
    const int escape_slot = io.KeyMap[ImGuiKey_Escape];
    const bool escape = ImGui::GetActiveID() == field_id && escape_slot >= 0 && ImGui::IsKeyPressed(escape_slot, false);
    if (escape) io.KeysDownDuration[escape_slot] = -1.0f;

    const ImVec2 avail = ImGui::GetContentRegionAvail();
    bool changed = false;
    if (buffer.capacity() < 16) buffer.reserve(16);
    if (options.multiline) {
        const ImVec2 size(options.width == 0.0f ? 0.0f : extent(options.width, avail.x),
                          options.height == 0.0f ? 0.0f : extent(options.height, avail.y));
        changed = ImGui::InputTextMultiline(label.c_str(), buffer.data(), buffer.capacity() + 1, size, flags,
                                            field_callback, &cd);
    } else {
        if (options.width != 0.0f) ImGui::SetNextItemWidth(extent(options.width, avail.x));
        const std::string hint(options.hint);
        changed = ImGui::InputTextWithHint(label.c_str(), hint.c_str(), buffer.data(), buffer.capacity() + 1, flags,
                                           field_callback, &cd);
    }

    io.GetClipboardTextFn = bridge.get;
    io.SetClipboardTextFn = bridge.set;
    io.ClipboardUserData = bridge.user;
    if (escape) {
        io.KeysDownDuration[escape_slot] = 0.0f;
        if (ImGui::GetActiveID() == field_id) ImGui::ClearActiveID();
    }

    // The toolkit's text ends at its terminating NUL.
    buffer.resize(std::strlen(buffer.c_str()));
    // With EnterReturnsTrue the toolkit answers only at Enter, yet it has
    // written every edit: look at the text itself.
    const bool written = changed || (editing && buffer != g_active.buffer);
    if (written && !codec->failed()) {
        std::string decoded = codec->decode(buffer);
        changed = decoded != value;
        value = std::move(decoded);
    } else {
        changed = false;
    }

    if (ImGui::IsItemActive()) {
        if (!editing) {
            g_active.context = context;
            g_active.id = field_id;
            g_active.codec = std::move(fresh);
        }
        g_active.buffer = std::move(buffer);
    } else if (g_active.context == context && g_active.id == field_id) {
        g_active = ActiveField{};
    }
    focus_stop();
    return changed;
}

}  // namespace miravel
