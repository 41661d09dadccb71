#pragma once
// What the font engine tests share: outlines read back from the core curves of a set.
#include <vector>

#include "core/interfaces/BezierInterfaces.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "extensions/text/FontEngine.h"
#include "platform/com/ComPtr.h"

namespace font_engine_test {

struct Point {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
};
using Chain = std::vector<Point>;

// The points of every Bezier of the set, in order; a member that is no Bezier fails the test.
std::vector<Chain> ChainsOf(ISet* set);

// What GetOutline answered and the chains of the set it handed back (none when it stayed null).
struct Outline {
    BOOL answer = FALSE;
    bool hasSet = false;
    std::vector<Chain> chains;
};
Outline OutlineOf(marrowby::CFontEngine& engine, std::string_view character);

}  // namespace font_engine_test
