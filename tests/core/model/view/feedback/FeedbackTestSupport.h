#pragma once
// Helpers for the feedback and rubber band tests: a display on a 100 x 100 window that shows the
// map square (0, 0)-(100, 100) one map unit per pixel (map y up, so the map point (x, y) is the
// pixel (x, 100 - y)), and the colours feedbacks draw in on white.
#include <ostream>
#include <vector>

#include "tests/core/model/view/ViewTestSupport.h"

namespace feedback_test {

using core_test::Make;
using core_test::MakePoint;
using view_test::Canvas;

constexpr int kSide = 100;
constexpr gdi::COLORREF kWhite = view_test::kWhite;
constexpr gdi::COLORREF kBlue = gdi::RGB(0, 0, 255);

// Shows the map square (0, 0)-(side, side) in a side x side frame.
inline com::ComPtr<IDisplay> MakePixelDisplay(OLE_HANDLE window, int side = kSide) {
    auto display = Make<IDisplay>(CLSID_Display);
    com::ComPtr<IDisplayTransformation> transform;
    EXPECT_EQ(display->get_DisplayTransform(transform.Put()), S_OK);
    transform->SetFrame(0, side, 0, side);
    transform->SetVisibleBounds(0, side, 0, side);
    display->put_hWnd(window);
    return display;
}

// A map point.
struct Xy {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Xy&, const Xy&) = default;
};

inline void PrintTo(const Xy& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

inline Xy PointOf(IUxGePoint2d* point) {
    Xy xy{};
    point->get(&xy.x, &xy.y);
    return xy;
}

inline std::vector<Xy> PointsOf(IUxGePolyline2d* line) {
    std::vector<Xy> points;
    LONG count = 0;
    line->numFitPoints(&count);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        line->fitPointAt(i, point.Put());
        points.push_back(PointOf(point.Get()));
    }
    return points;
}

inline std::vector<Xy> PointsOf(IUxGeBezier* bezier) {
    std::vector<Xy> points;
    LONG count = 0;
    bezier->GetCount(&count);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        bezier->GetPoint(i, point.Put());
        points.push_back(PointOf(point.Get()));
    }
    return points;
}

struct Box {
    double xMin, xMax, yMin, yMax;
    friend bool operator==(const Box&, const Box&) = default;
};

inline Box BoxOf(IUxGeBound2d* bound) {
    Box box{};
    bound->get(&box.xMin, &box.xMax, &box.yMin, &box.yMax);
    return box;
}

inline void PrintTo(const Box& box, std::ostream* os) {
    *os << "(" << box.xMin << ", " << box.yMin << ")-(" << box.xMax << ", " << box.yMax << ")";
}

}  // namespace feedback_test
