/*
 * Keeps one shared list of item descriptions for the current ImGui context and frame. Writers and
 * readers both reach it through the same accessor, which empties it on the first access after
 * either has changed.
 */
#include "ui/widgets/accessibility.h"

namespace miravel {

namespace {

struct Record {
    ImGuiContext* context = nullptr;
    int frame = -1;
    std::vector<ItemDescription> items;
};

Record g_record;

Record& current() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    const int frame = ImGui::GetFrameCount();
    // ImGui raises the frame count in NewFrame, so items stay readable after a frame ends, until
    // the next one begins.
    if (g_record.context != ctx || g_record.frame != frame) {
        g_record.context = ctx;
        g_record.frame = frame;
        g_record.items.clear();
    }
    return g_record;
}

}  // namespace

void describe_item(ItemRole role, std::string_view label, ImVec2 min, ImVec2 max, bool enabled, bool selected) {
    current().items.push_back(ItemDescription{role, std::string(label), min, max, enabled, selected});
}

void describe_last_item(ItemRole role, std::string_view label, bool enabled, bool selected) {
    describe_item(role, label, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), enabled, selected);
}

// The reference points at the shared list: later descriptions can move its elements.
const std::vector<ItemDescription>& described_items() { return current().items; }

std::optional<ItemDescription> described_item(ItemRole role, std::string_view label) {
    for (const ItemDescription& item : current().items)
        if (item.role == role && item.label == label) return item;
    return std::nullopt;
}

}  // namespace miravel
