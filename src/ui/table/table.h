#pragma once
// The table comparison tab (the least the shell needs until its full view).

#include <optional>

#include "engine/table.h"
#include "ui/widgets/basic_view.h"
#include "ui/shell/tab.h"

namespace miravel {

class TableView final : public Tab {
public:
    explicit TableView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;

    std::string left_path;
    std::string right_path;
    bool first_row_is_header = true;
    std::optional<std::size_t> key_column;
    std::optional<TableData> left;
    std::optional<TableData> right;
    std::vector<TableDiffRow> rows;
    BasicOutcome outcome;

private:
    Session session_;
};

// Reads both tables and compares them.
void table_load(TableView& tab);

}  // namespace miravel
