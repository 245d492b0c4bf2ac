#pragma once
// The text comparison tab (the least the shell needs until its full view).

#include <optional>

#include "engine/textdiff.h"
#include "engine/textfile.h"
#include "ui/widgets/basic_view.h"
#include "ui/shell/tab.h"

namespace miravel {

class TextCompareView final : public Tab {
public:
    explicit TextCompareView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;

    std::string left_path;
    std::string right_path;
    Importance rules;
    std::optional<TextDocument> left;
    std::optional<TextDocument> right;
    std::vector<TextRow> rows;
    BasicOutcome outcome;

private:
    Session session_;
};

// Reads both files and compares them; the first error becomes the message.
void textcmp_load_and_compare(TextCompareView& tab);

}  // namespace miravel
