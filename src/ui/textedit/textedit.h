#pragma once
// The text editor tab (the least the shell needs until its full view).

#include <optional>

#include "engine/textfile.h"
#include "ui/widgets/basic_view.h"
#include "ui/shell/tab.h"

namespace miravel {

inline constexpr std::uint64_t kEditorCap = 2ull * 1024 * 1024;

class TextEditView final : public Tab {
public:
    // `started`: the session was opened with a start request.
    TextEditView(Session session, bool started);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;

    std::string path;
    bool started = false;
    std::optional<TextDocument> document;
    BasicOutcome outcome;

private:
    Session session_;
};

// Opens the file into the editor; files over 2 MiB are refused.
void textedit_open(TextEditView& tab);

}  // namespace miravel
