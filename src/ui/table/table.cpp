#include "ui/table/table.h"

#include <fmt/format.h>

#include "engine/errortext.h"
#include "ui/shell/sessions.h"

namespace miravel {

TableView::TableView(Session session)
    : left_path(session_slot(session, 0)), right_path(session_slot(session, 1)), session_(std::move(session)) {}

std::string TableView::title() const { return session_title(session_); }

std::optional<Session> TableView::session() const {
    Session s = session_;
    s.kind = SessionKind::Table;
    s.paths = {left_path, right_path};
    return s;
}

void TableView::ui(GuiContext&, ViewContext& ctx) {
    basic_view_ui(ctx.palette, kind_label(SessionKind::Table), {{"Esquerda:", left_path}, {"Direita:", right_path}}, outcome);
}

void table_load(TableView& tab) {
    tab.left.reset();
    tab.right.reset();
    tab.rows.clear();
    auto left = load_table(tab.left_path, tab.first_row_is_header);
    auto right = load_table(tab.right_path, tab.first_row_is_header);
    if (!left || !right) {
        std::string text = !left ? left.error() : right.error();
        if (!left && !right) text += "\n" + right.error();
        tab.outcome = {text, true};
        return;
    }
    tab.rows = compare_tables(*left, *right, tab.key_column);
    std::uint64_t count[4] = {};
    for (const TableDiffRow& row : tab.rows) ++count[static_cast<int>(row.kind)];
    tab.outcome = {fmt::format("{} linhas iguais, {} alteradas, {} só na esquerda, {} só na direita.",
                               format_count(count[0]), format_count(count[1]), format_count(count[2]),
                               format_count(count[3])),
                   false};
    tab.left = std::move(*left);
    tab.right = std::move(*right);
}

}  // namespace miravel
