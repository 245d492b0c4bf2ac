#pragma once
// Building small folder trees for the scan tests.

#include <string>

#include "engine/folder.h"

namespace miravel::test {

inline constexpr long long kBaseTime = 1700000000;  // seconds since 1970

// Writes `content` to root/rel (creating folders) and sets its modification
// time to kBaseTime + `offset` seconds.
void put_file(const std::string& root, const std::string& rel, const std::string& content, long long offset = 0);
void put_folder(const std::string& root, const std::string& rel);

// The child with this name, or nullptr.
const CompareNode* child_named(const CompareNode& node, const std::string& name);

// "name:status" of the children, e.g. "a.txt:Same b:LeftOnly".
std::string child_summary(const CompareNode& node);

const char* status_name(EntryStatus s);

}  // namespace miravel::test
