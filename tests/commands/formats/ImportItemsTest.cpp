#include "commands/formats/ImportItems.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/KnotVector.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "platform/ge/Polyline2d.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using namespace kestrix;
using ge::EntityId;

constexpr double kPi = std::numbers::pi;

ge::CurvePtr Arc() { return std::make_unique<ge::CircArc2d>(ge::Point2d{0, 0}, 2, 0, kPi); }

struct ItemCase {
    const char* what;
    std::function<ge::CurvePtr()> curve;
    bool flagsSet;  // all four discretisation flags set, or all clear
    EntityId appended;
};

class CurveItems : public testing::TestWithParam<ItemCase> {};

TEST_P(CurveItems, AppendOneCurveByKindAndFlag) {
    const auto& c = GetParam();
    GeoCurveEntity item(c.curve());
    DiscretizeOptions options;
    if (!c.flagsSet)
        options.discretizeArcs = options.discretizeEllipses = options.discretizeSplines = options.discretizeComposites = 0;
    CurveList curves;
    item.ToPolylines(options, curves);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves.front()->type(), c.appended);
    EXPECT_TRUE(curves.front()->startPoint().isEqualTo(item.geoCurve->startPoint()));
    EXPECT_TRUE(curves.front()->endPoint().isEqualTo(item.geoCurve->endPoint()));
}

ge::CurvePtr Ellipse() {
    return std::make_unique<ge::EllipArc2d>(ge::Point2d{0, 0}, ge::Vector2d{1, 0}, ge::Vector2d{0, 1}, 4, 2, 0, kPi);
}
ge::CurvePtr Spline() {
    return std::make_unique<ge::NurbCurve2d>(3, ge::KnotVector({0, 0, 0, 0, 1, 1, 1, 1}),
                                             std::vector<ge::Point2d>{{0, 0}, {1, 2}, {3, 2}, {4, 0}});
}
ge::CurvePtr Composite() {
    std::vector<ge::CurvePtr> members;
    members.push_back(std::make_unique<ge::LineSeg2d>(ge::Point2d{-2, -1}, ge::Point2d{2, 0}));
    members.push_back(Arc());
    return std::make_unique<ge::CompositeCurve2d>(std::move(members));
}

INSTANTIATE_TEST_SUITE_P(
    ImportItems, CurveItems,
    testing::Values(
        ItemCase{"LineIsATwoPointPolyline",
                 [] { return std::make_unique<ge::LineSeg2d>(ge::Point2d{1, 2}, ge::Point2d{3, 4}); }, false,
                 EntityId::kPolyline2d},
        ItemCase{"ArcDiscretised", Arc, true, EntityId::kPolyline2d},
        ItemCase{"ArcCopied", Arc, false, EntityId::kCircArc2d},
        ItemCase{"EllipseDiscretised", Ellipse, true, EntityId::kPolyline2d},
        ItemCase{"EllipseCopied", Ellipse, false, EntityId::kEllipArc2d},
        ItemCase{"SplineDiscretised", Spline, true, EntityId::kPolyline2d},
        ItemCase{"SplineCopied", Spline, false, EntityId::kNurbCurve2d},
        ItemCase{"CompositeDiscretised", Composite, true, EntityId::kPolyline2d},
        ItemCase{"CompositeCopied", Composite, false, EntityId::kCompositeCrv2d},
        ItemCase{"PolylineCopied",
                 [] { return std::make_unique<ge::Polyline2d>(std::vector<ge::Point2d>{{0, 0}, {1, 1}, {2, 0}}); },
                 true, EntityId::kPolyline2d}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ImportItems, ItemsWithoutGeometryAppendNothing) {
    CurveList curves;
    GeoCurveEntity().ToPolylines(DiscretizeOptions{}, curves);
    GeoVertexListEntity().ToPolylines(DiscretizeOptions{}, curves);
    GeoVertexListEntity({{1, 1, 0, 0}}).ToPolylines(DiscretizeOptions{}, curves);
    EXPECT_TRUE(curves.empty());
    EXPECT_EQ(GeoCurveEntity().itemKind, kGeoCurveItem);
    EXPECT_EQ(GeoVertexListEntity().itemKind, kGeoVertexListItem);
}

TEST(ImportItems, AVertexListBecomesOnePolylineThroughItsPath) {
    // A straight segment, then a cubic span back down.
    GeoVertexListEntity item({{0, 0, 0, 0}, {4, 0, 0, 0}, {5, 2, 0, 1}, {7, 2, 0, 1}, {8, 0, 0, 1}});
    CurveList curves;
    item.ToPolylines(DiscretizeOptions{}, curves);
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_EQ(curves.front()->type(), EntityId::kPolyline2d);
    const auto& points = static_cast<const ge::Polyline2d&>(*curves.front()).points();
    EXPECT_GT(points.size(), 6u);
    EXPECT_TRUE(points.front().isEqualTo({0, 0}));
    EXPECT_TRUE(points[1].isEqualTo({4, 0}));
    EXPECT_TRUE(points.back().isEqualTo({8, 0}));
}

TEST(ImportItems, AnItemsCurveConvertsToCoreGeometry) {
    EXPECT_FALSE(AcGeCurveToCore(static_cast<const GeoCurveEntity*>(nullptr), 1));
    const GeoCurveEntity empty;
    EXPECT_FALSE(AcGeCurveToCore(&empty, 1));
    const GeoCurveEntity arc(Arc());
    UXGEOTYPE kind = UxPointEnt2dType;
    ASSERT_EQ(AcGeCurveToCore(&arc, 0)->get_type(&kind), S_OK);
    EXPECT_EQ(kind, UxBezierCurve2dType);
    ASSERT_EQ(AcGeCurveToCore(&arc, 1)->get_type(&kind), S_OK);
    EXPECT_EQ(kind, UxCircArc2dType);
}

}  // namespace
