/*
 * Checks that BuildSiblingTree gives a valid red-black search tree for every count from 0 to 600,
 * and that CompareEntryNames orders names by length and then without regard to case. For each
 * count a fresh TreeCheck walks the tree once from the top. That walk also fills in the visiting
 * order and the red-under-red flag, so BlackHeight has to run before either is read.
 */
#include "platform/storage/SiblingTree.h"

#include <gtest/gtest.h>

#include "platform/storage/EntryName.h"

namespace storage {
namespace {

struct TreeCheck {
    const SiblingTree& tree;
    std::vector<std::uint32_t> inOrder;
    bool redChildOfRed = false;

    // Black nodes on every path from `node` down to a missing child, or -1 when paths differ.
    int BlackHeight(std::uint32_t node, bool parentIsRed) {
        if (node == kNoSibling) return 0;
        const SiblingLinks& links = tree.links.at(node);
        const bool red = links.color == cfb::Color::Red;
        if (red && parentIsRed) redChildOfRed = true;
        const int left = BlackHeight(links.left, red);
        inOrder.push_back(node);
        const int right = BlackHeight(links.right, red);
        // Testing the left side for -1 is enough: a -1 from the right already differs from a left
        // height of 0 or more.
        if (left < 0 || left != right) return -1;
        return left + (red ? 0 : 1);
    }
};

TEST(SiblingTree, IsAValidRedBlackSearchTreeForEveryCount) {
    for (std::size_t count = 0; count <= 600; ++count) {
        const SiblingTree tree = BuildSiblingTree(count);
        ASSERT_EQ(tree.links.size(), count);
        if (count == 0) {
            EXPECT_EQ(tree.top, kNoSibling);
            continue;
        }
        EXPECT_EQ(tree.links[tree.top].color, cfb::Color::Black) << count;
        TreeCheck check{tree, {}};
        EXPECT_GT(check.BlackHeight(tree.top, false), 0) << "unequal black heights for " << count;
        EXPECT_FALSE(check.redChildOfRed) << count;
        ASSERT_EQ(check.inOrder.size(), count) << "every element once";
        // Elements are known only by index, so a left-to-right walk must yield 0, 1, 2 and so on.
        for (std::uint32_t i = 0; i < count; ++i) ASSERT_EQ(check.inOrder[i], i) << "search order for " << count;
    }
}

TEST(EntryName, OrdersShorterNamesFirstThenByUpperCase) {
    struct Case {
        std::u16string left, right;
        int expected;
    };
    for (const Case& c : {Case{u"B", u"aa", -1}, Case{u"abc", u"ABC", 0}, Case{u"abc", u"ABD", -1},
                          Case{u"_", u"a", 1},  // '_' sorts after 'A' once 'a' is upper-cased
                          Case{u"\u00e9", u"\u00c9", 0}, Case{u"\u0434", u"\u0414", 0}, Case{u"\u03c3", u"\u03a3", 0},
                          Case{u"\u0101", u"\u0100", 0}, Case{u"\u00df", u"SS", -1}}) {
        const int result = CompareEntryNames(c.left, c.right);
        // Reduces the result to its sign, so a comparison may return -7 where -1 is expected.
        EXPECT_EQ((result > 0) - (result < 0), c.expected) << Utf16ToUtf8(c.left) << " vs " << Utf16ToUtf8(c.right);
    }
}

}  // namespace
}  // namespace storage
