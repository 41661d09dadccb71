/*
 * Checks the helpers the drawing tools share: the snap marker by comparing pictures of the window,
 * snapping to a figure's own points by a table of positions, and adding an object while a hidden
 * layer is current.
 */
#include "commands/draw/DrawingToolSupport.h"

#include <gtest/gtest.h>

#include "tests/commands/draw/DrawingToolFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

using DrawingToolSupport = DrawingToolFixture;

TEST_F(DrawingToolSupport, TheSnapMarkerDrawnAndWipedLeavesTheBackBufferAsItWas) {
    Add(Line({20, 20}, {120, 80}));
    const QImage before = Screen();
    SnapMarker marker;
    marker.MoveTo(app_.Get(), {50, 50});
    const QImage marked = Screen();
    EXPECT_NE(marked, before);
    // Every pixel that changed lies on a square around the point.
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x)
            if (marked.pixel(x, y) != before.pixel(x, y)) {
                // The mark reaches at most 7 pixels from its centre in each direction.
                EXPECT_LE(std::abs(x - Pixel(50, 50).x()), 7) << x << ", " << y;
                EXPECT_LE(std::abs(y - Pixel(50, 50).y()), 7) << x << ", " << y;
            }
    // Moving has to wipe the first mark and Erase the second, or the final picture would differ.
    marker.MoveTo(app_.Get(), {100, 120});
    marker.Erase(app_.Get());
    EXPECT_FALSE(marker.Shown());
    EXPECT_EQ(Screen(), before);
}

TEST(SnapToOwnVertices, TakesTheFirstPointButTheLastInsideAnOpenSquare) {
    // With a reach of 3, (2, 2) is near both (0, 0) and (1, 1) and takes the earlier. (3, 0) is
    // exactly 3 from (0, 0), which is out, so it takes (1, 1). The last point, (20, 20), is no
    // target even for itself.
    const std::vector<ge::Point2d> points = {{0, 0}, {10, 0}, {1, 1}, {20, 20}};
    const struct {
        ge::Point2d at;
        bool snapped;
        ge::Point2d result;
    } cases[] = {
        {{2, 2}, true, {0, 0}},        {{1.5, 1.5}, true, {0, 0}},  {{3, 0}, true, {1, 1}},
        {{12.9, -2.9}, true, {10, 0}}, {{20, 20}, false, {20, 20}}, {{4, 1}, false, {4, 1}},
        {{13, 0}, false, {13, 0}},
    };
    for (const auto& c : cases) {
        ge::Point2d p = c.at;
        EXPECT_EQ(SnapToOwnVertices(points, 3, &p), c.snapped) << c.at.x << ", " << c.at.y;
        EXPECT_EQ(p.x, c.result.x);
        EXPECT_EQ(p.y, c.result.y);
    }
    // A lone point is also the last one, so there is nothing to snap to.
    ge::Point2d lone{0.5, 0.5};
    EXPECT_FALSE(SnapToOwnVertices({{0, 0}}, 3, &lone));
}

TEST_F(DrawingToolSupport, TheRefreshAfterCreationCoversAHiddenLayersObjectWithoutFailing) {
    map_->put_CurrentLayer(hidden_.Get());
    auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    line->set(0, 0, 10, 10);
    const LONG id = AddNewEntity(app_.Get(), line.As<IUxGeEntity2d>().Get());
    EXPECT_TRUE(InDrawing(id));
    EXPECT_EQ(Created(), std::vector<LONG>{id});
}

}  // namespace
