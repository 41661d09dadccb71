/*
 * Reads the curves of a font engine's outline back into plain points, which tests can compare by
 * value.
 */
#include "tests/extensions/text/FontEngineTestSupport.h"

#include <gtest/gtest.h>

namespace font_engine_test {

// The set must not be null. Checks are EXPECT, since GoogleTest's ASSERT needs a function
// returning void; a member of another kind is therefore reported and skipped.
std::vector<Chain> ChainsOf(ISet* set) {
    std::vector<Chain> chains;
    LONG count = 0;
    EXPECT_EQ(set->get_Count(&count), S_OK);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUnknown> member;
        EXPECT_EQ(set->GetAt(i, member.Put()), S_OK);
        const auto bezier = member.As<IUxGeBezier>();
        EXPECT_TRUE(bezier) << "member " << i << " is no Bezier";
        if (!bezier) continue;
        LONG points = 0;
        bezier->GetCount(&points);
        Chain chain;
        for (LONG p = 0; p < points; ++p) {
            com::ComPtr<IUxGePoint2d> point;
            bezier->GetPoint(p, point.Put());
            Point value;
            point->get(&value.x, &value.y);
            chain.push_back(value);
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

Outline OutlineOf(marrowby::CFontEngine& engine, std::string_view character) {
    Outline outline;
    com::ComPtr<ISet> set;
    outline.answer = engine.GetOutline(character, set.Put());
    // Kept apart from the chains because a null set and an empty one both give none.
    outline.hasSet = static_cast<bool>(set);
    if (set) outline.chains = ChainsOf(set.Get());
    return outline;
}

}  // namespace font_engine_test
