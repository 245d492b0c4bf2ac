#pragma once
// The text editor tab: one text file of at most 2 MiB edited as plain text
// and saved back in the encoding, byte-order mark and dominant line ending
// it was read with.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/textfile.h"
#include "ui/core/tab.h"

namespace miravel {

inline constexpr std::uint64_t kEditorCap = 2ull * 1024 * 1024;

class TextEditView final : public Tab {
public:
    // `run`: the session was opened with a start request.
    TextEditView(Session session, bool run);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;
    bool has_unsaved_changes() const override { return buffer != saved_text; }
    Result<void> save_pending(GuiContext& gui) override;

    Session opened;  // the session the tab was opened with
    std::string path;  // the path field's text
    TextDocument document;
    std::string buffer;  // lines separated by "\n"
    std::string saved_text;
    std::string status;
    std::optional<std::string> error;
    bool loaded = true;
    bool changed_on_disk = false;
    bool confirm_reload = false;

    std::size_t line_count = 0;  // of `buffer`, kept with every change of it
};

// Opens the file named by `path`; files over 2 MiB are refused.
void textedit_open(TextEditView& tab);
// Saves the buffer; asks for a path when the text has none. Reports success
// also when it stopped to ask about a file changed on disk.
Result<void> textedit_save(TextEditView& tab, GuiContext& gui, bool force);
// Lines of an editor text: the line breaks, plus one when text follows the last.
std::size_t editor_line_count(std::string_view text);

}  // namespace miravel
