/*
 * Asks for another frame while the active windows or open popups differ from the frame before.
 * Each call takes a shape, compares it with the last one and keeps it for the next call. That
 * state is shared in g_watch, so a second call in the same frame would find nothing changed and
 * reset the count.
 */
#include "ui/core/layout_settle.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <vector>

namespace miravel {

namespace {

struct WindowShape {
    ImGuiID id = 0;
    ImVec2 size, content, extent;

    bool operator==(const WindowShape& o) const {
        return id == o.id && size.x == o.size.x && size.y == o.size.y && content.x == o.content.x &&
               content.y == o.content.y && extent.x == o.extent.x && extent.y == o.extent.y;
    }
};

struct FrameShape {
    std::vector<WindowShape> windows;  // by id
    std::vector<ImGuiID> popups;       // in stack order
    bool operator==(const FrameShape&) const = default;
};

// Enough for a dialog that appears and then grows; more would only hide a
// layout that keeps moving.
constexpr int kMaxChangingFrames = 12;

struct Watch {
    ImGuiContext* context = nullptr;
    FrameShape last;
    FrameShape now;
    int changing = 0;
};

Watch g_watch;

void take_shape(FrameShape& out) {
    ImGuiContext& g = *GImGui;
    out.windows.clear();
    for (ImGuiWindow* w : g.Windows) {
        if (!w->Active) continue;
        // The extent from the content's start does not move with scrolling.
        const ImVec2 extent(w->DC.CursorMaxPos.x - w->DC.CursorStartPos.x,
                            w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y);
        out.windows.push_back({w->ID, w->Size, w->ContentSize, extent});
    }
    // The toolkit keeps its windows in display order; sorted by id, a window merely brought to the
    // front does not count as a change.
    std::sort(out.windows.begin(), out.windows.end(),
              [](const WindowShape& a, const WindowShape& b) { return a.id < b.id; });
    out.popups.clear();
    for (const ImGuiPopupData& p : g.OpenPopupStack) out.popups.push_back(p.PopupId);
}

}  // namespace

bool layout_changed_this_frame() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    // A new context starts from an empty shape, so its first frame with an active window counts as
    // changed.
    if (g_watch.context != ctx) {
        g_watch = Watch{};
        g_watch.context = ctx;
    }
    take_shape(g_watch.now);
    const bool changed = !(g_watch.now == g_watch.last);
    std::swap(g_watch.now, g_watch.last);
    if (!changed) {
        g_watch.changing = 0;
        return false;
    }
    ++g_watch.changing;
    // The 12th changing frame in a row still answers true, the 13th false, until an equal frame
    // sets the count back to 0.
    return g_watch.changing <= kMaxChangingFrames;
}

void request_frames_while_layout_settles(GuiContext& gui) {
    if (layout_changed_this_frame()) gui.request_repaint();
}

}  // namespace miravel
