#include "platform/storage/SiblingTree.h"

#include <cassert>

namespace storage {
namespace {

struct TreeBuilder {
    SiblingTree& tree;
    unsigned lastLevel;

    // Builds [first, last) at the given depth and returns its top; depth is at most log2(count).
    std::uint32_t Build(std::uint32_t first, std::uint32_t last, unsigned depth) {
        if (first >= last) return kNoSibling;
        assert(last <= tree.links.size());
        const std::uint32_t middle = first + (last - first - 1) / 2;
        SiblingLinks& links = tree.links[middle];
        links.color = (depth == lastLevel && depth > 0) ? cfb::Color::Red : cfb::Color::Black;
        links.left = Build(first, middle, depth + 1);
        tree.links[middle].right = Build(middle + 1, last, depth + 1);
        return middle;
    }
};

unsigned FloorLog2(std::size_t value) {
    unsigned result = 0;
    while (value > 1) {
        value >>= 1;
        ++result;
    }
    return result;
}

}  // namespace

SiblingTree BuildSiblingTree(std::size_t count) {
    SiblingTree tree;
    tree.links.resize(count);
    if (count == 0) return tree;
    TreeBuilder builder{tree, FloorLog2(count)};
    tree.top = builder.Build(0, static_cast<std::uint32_t>(count), 0);
    return tree;
}

}  // namespace storage
