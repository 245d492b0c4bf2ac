#pragma once
// One planned file operation between the two sides of a folder comparison.

#include <cstdint>
#include <string>

namespace miravel {

enum class OpKind : std::uint8_t { CopyToRight, CopyToLeft, DeleteLeft, DeleteRight, MkdirRight, MkdirLeft };

struct PlanOp {
    std::string rel_path;
    std::string left;   // absolute path of the item on the left
    std::string right;  // absolute path of the item on the right
    std::uint64_t bytes = 0;  // size on the side the operation reads or removes
    bool is_dir = false;
    bool replaces = false;  // the item exists on both sides and is not a folder
    OpKind kind = OpKind::CopyToRight;

    bool operator==(const PlanOp&) const = default;
};

}  // namespace miravel
