#include "ui/app/tab_kinds.h"

#include <array>
#include <type_traits>

#include "ui/dirmerge/dirmerge.h"
#include "ui/folder/folder.h"
#include "ui/hex/hex.h"
#include "ui/home/home.h"
#include "ui/picture/picture.h"
#include "ui/sync/sync.h"
#include "ui/table/table.h"
#include "ui/textcmp/textcmp.h"
#include "ui/textedit/textedit.h"
#include "ui/textmerge/textmerge.h"

namespace miravel {

namespace {

using TabOpener = std::unique_ptr<Tab> (*)(Session, bool, GuiContext&);

// Builds the view (telling it whether it is about to start, for the views
// that care) and runs `Start` on it, with the GUI context when it takes one.
template <class View, auto Start>
std::unique_ptr<Tab> open_view(Session session, bool start, GuiContext& gui) {
    std::unique_ptr<View> tab;
    if constexpr (std::is_constructible_v<View, Session, bool>)
        tab = std::make_unique<View>(std::move(session), start);
    else
        tab = std::make_unique<View>(std::move(session));
    if (start) {
        if constexpr (std::is_invocable_v<decltype(Start), View&, GuiContext&>)
            Start(*tab, gui);
        else
            Start(*tab);
    }
    return tab;
}

// In the order of SessionKind.
constexpr std::array<TabOpener, kSessionKindCount> kOpeners = {
    open_view<FolderView, start_folder_compare>,
    open_view<FolderMergeView, start_folder_merge_compare>,
    open_view<SyncView, start_sync_compare>,
    open_view<TextCompareView, textcmp_load_and_compare>,
    open_view<TextMergeView, textmerge_load_and_merge>,
    open_view<HexView, hex_start_compare>,
    open_view<TableView, table_load>,
    open_view<PictureView, picture_load>,
    open_view<TextEditView, textedit_open>,
};

}  // namespace

bool starts_without_window(SessionKind kind) { return kind != SessionKind::Picture; }

std::unique_ptr<Tab> make_tab(Session session, bool start, GuiContext& gui) {
    const auto index = static_cast<std::size_t>(session.kind);
    if (index >= kOpeners.size()) return std::make_unique<HomeView>();
    return kOpeners[index](std::move(session), start, gui);
}

}  // namespace miravel
