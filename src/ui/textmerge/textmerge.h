#pragma once
// The three-way text merge tab (the least the shell needs until its full view).

#include <optional>

#include "engine/merge3.h"
#include "engine/textfile.h"
#include "ui/widgets/basic_view.h"
#include "ui/shell/tab.h"

namespace miravel {

class TextMergeView final : public Tab {
public:
    explicit TextMergeView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;

    std::string left_path;
    std::string base_path;
    std::string right_path;
    std::string output_path;
    std::vector<MergeChunk> chunks;
    BasicOutcome outcome;

private:
    Session session_;
};

// Reads the three files and merges them.
void textmerge_load_and_merge(TextMergeView& tab);

}  // namespace miravel
