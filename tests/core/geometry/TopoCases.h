#pragma once
// The topology helper of the library and the segments of the curve–rectangle tests, around one
// rectangle.
#include <string>
#include <vector>

#include "tests/core/CoreTestSupport.h"
#include "tests/core/geometry/CurveTestSupport.h"

namespace core_test {
inline com::ComPtr<ITopo> MakeTopo() { return Make<ITopo>(CLSID_Topo); }

inline com::ComPtr<IUxGeBound2d> MakeBound(const BoxValues& box) {
    auto bound = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
    bound->set(box.xMin, box.xMax, box.yMin, box.yMax);
    return bound;
}

inline VARIANT_BOOL Meets(IUxGeCurve2d* curve, const BoxValues& rect) {
    VARIANT_BOOL meets = 7;
    EXPECT_EQ(MakeTopo()->GetIsIntersectBound(curve, MakeBound(rect).Get(), &meets), S_OK);
    return meets;
}

struct SegmentCase {
    std::string name;
    Ends segment;
};

// The rectangle of the table: 10 wide, 5 high, from the origin.
inline const BoxValues kRect = {0, 10, 0, 5};

inline std::vector<SegmentCase> SegmentCases() {
    std::vector<SegmentCase> cases = {
        {"Inside", {2, 1, 8, 4}},
        {"AcrossHorizontally", {-5, 2, 15, 2}},
        {"AcrossVertically", {5, -5, 5, 10}},
        {"AcrossDiagonally", {-1, -1, 11, 6}},
        {"AlongTheBottomEdge", {2, 0, 8, 0}},
        {"AlongTheLeftEdge", {0, 1, 0, 4}},
        {"AlongTheTopEdgeAndBeyond", {-3, 5, 13, 5}},
        {"AlongTheRightEdgeFromBelow", {10, -2, 10, 1}},
        {"OnTheRightEdgeLineAbove", {10, 6, 10, 9}},
        {"OnTheBottomEdgeLineBeyond", {11, 0, 15, 0}},
        {"EndingOnTheBottomEdge", {5, -3, 5, 0}},
        {"EndingOnTheRightEdge", {13, 2, 10, 2}},
        {"EndingJustShortOfTheLeftEdge", {-3, 2, -0.001, 2}},
        {"FarAway", {20, 20, 30, 30}},
        {"JustBelowTheBottomEdge", {-1, -0.01, 11, -0.02}},
        {"FallingThroughTheBottomEdge", {-1, 0.5, 11, -0.7}},
        {"OverTheWholeRectangle", {-20, -10, 30, 15}},
        {"AboveAndAcross", {-5, 6, 15, 5.5}},
        {"PointInside", {3, 3, 3, 3}},
        {"PointOnTheLeftEdge", {0, 2, 0, 2}},
        {"PointOutside", {-1, 2, -1, 2}},
        {"SteepBesideTheTopLeftCorner", {-0.2, 4, -0.1, 9}},
        {"ShallowOverTheTopRightCorner", {8, 5.5, 12, 4.5}},
    };
    // At each corner, a line across the corner's diagonal: half a unit outside (beside the
    // corner: its box overlaps the rectangle's), through the corner itself, and half a unit
    // inside (cutting the corner off).
    struct Corner {
        const char* name;
        double x, y, outX, outY;
    };
    const Corner corners[] = {{"BottomLeft", 0, 0, -1, -1},
                              {"BottomRight", 10, 0, 1, -1},
                              {"TopRight", 10, 5, 1, 1},
                              {"TopLeft", 0, 5, -1, 1}};
    const std::pair<const char*, double> offsets[] = {{"Beside", 0.5}, {"Through", 0}, {"Cutting", -0.5}};
    for (const Corner& c : corners) {
        for (const auto& [how, offset] : offsets) {
            // The line x·outX + y·outY = corner·out + offset, drawn from one side of the corner
            // to the other.
            const double mx = c.x + c.outX * offset / 2, my = c.y + c.outY * offset / 2;
            cases.push_back({std::string(how) + c.name,
                             {mx - 1.5 * c.outY, my + 1.5 * c.outX, mx + 1.5 * c.outY, my - 1.5 * c.outX}});
            // The same line run the other way.
            const Ends& e = cases.back().segment;
            cases.push_back({std::string(how) + c.name + "Reversed", {e.x2, e.y2, e.x1, e.y1}});
        }
    }
    return cases;
}

}  // namespace core_test
