#pragma once
// The red-black tree the format keeps for the elements of one storage, built balanced from the
// elements in sibling order: each subtree's top is its middle element, so that leaves lie on the
// last two levels only. The last level is red and every other level black, which gives every
// path the same number of black nodes and never two reds in a row.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/storage/CfbFormat.h"

namespace storage {

inline constexpr std::uint32_t kNoSibling = 0xFFFFFFFF;

struct SiblingLinks {
    std::uint32_t left = kNoSibling;  // positions in sibling order
    std::uint32_t right = kNoSibling;
    cfb::Color color = cfb::Color::Black;
};

struct SiblingTree {
    std::uint32_t top = kNoSibling;
    std::vector<SiblingLinks> links;  // one per element, in sibling order
};

SiblingTree BuildSiblingTree(std::size_t count);

}  // namespace storage
