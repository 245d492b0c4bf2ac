#pragma once
// What the widgets say about themselves each frame: label, place and state.
// The toolkit has no accessibility layer; this is the record one would read,
// and the interaction tests find widgets by it.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace miravel {

// Tab: a tab of the strip, a selectable element selected while it is active.
enum class ItemRole : std::uint8_t { Button, TextField, Card, Row, Tab };

struct ItemDescription {
    ItemRole role = ItemRole::Button;
    std::string label;
    ImVec2 min, max;  // on screen, in points
    bool enabled = true;
    bool selected = false;

    ImVec2 centre() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
};

void describe_item(ItemRole role, std::string_view label, ImVec2 min, ImVec2 max, bool enabled = true,
                   bool selected = false);
// The item just laid out.
void describe_last_item(ItemRole role, std::string_view label, bool enabled = true, bool selected = false);

// The descriptions given in the current frame, or in the frame just ended.
const std::vector<ItemDescription>& described_items();
// The first description of that role and label in the frame.
std::optional<ItemDescription> described_item(ItemRole role, std::string_view label);

}  // namespace miravel
