// The drawing helpers behind the symbols and the background, tested without the component classes.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "core/model/drawing/DeviceMapping.h"
#include "core/model/drawing/SymbolPainter.h"
#include "core/model/drawing/TableDrawing.h"

namespace {

using ux::DevicePaths;

// Far beyond the range of int32_t, so a coordinate of this size cannot become a pixel unless it is
// cut first.
constexpr double kFar = 1e12;
constexpr double kLimit = ux::kSafeDeviceLimit;

// Copies each figure out of the shared point list into a vector of its own, so that a whole result
// can be compared with a nested list in one check.
std::vector<std::vector<gdi::POINT>> Figures(const DevicePaths& paths) {
    std::vector<std::vector<gdi::POINT>> figures;
    for (size_t i = 0; i < paths.counts.size(); ++i) {
        const auto figure = paths.Figure(i);
        figures.emplace_back(figure.begin(), figure.end());
    }
    return figures;
}

TEST(DeviceMapping, TruncatesTowardZeroInTwoStepsAsTheMappingIsDefined) {
    // In order: map units per pixel in x and y, the device position of the reference corner, and
    // the map position of that corner.
    const ux::DeviceMapping mapping{0.5, -0.5, 10.0, 100.0, 2.0, 3.0};
    // x: trunc(trunc((4.9 - 2) / 0.5 + 10) + 0.3 / 0.5) = trunc(15 + 0.6) = 15.
    const ge::Point2d device = mapping.ToDevice({4.9, 3.7}, {0.3, 0.0});
    // The two steps show here: truncating just once would give trunc(15.8 + 0.6) = 16.
    EXPECT_EQ(device.x, 15.0);
    // y: trunc((3.7 - 3) / -0.5 + 100) = trunc(98.6) = 98.
    EXPECT_EQ(device.y, 98.0);
    // A negative result tells truncation from rounding down, which would give -4.
    const ge::Point2d negative = mapping.ToDevice({-4.9, 3.0}, {0, 0});
    EXPECT_EQ(negative.x, -3.0);  // trunc(-13.8 + 10) = trunc(-3.8)
    // Far points stay numbers however far they map; a zero scale gives no number at all.
    EXPECT_EQ(mapping.ToDevice({1e300, 0}, {0, 0}).x, std::trunc(1e300 / 0.5));
    // Dividing 2.9 by the zero scale gives infinity, which the caller can detect with isfinite.
    const ux::DeviceMapping flat{0.0, -0.5, 10.0, 100.0, 2.0, 3.0};
    EXPECT_FALSE(std::isfinite(flat.ToDevice({4.9, 3.7}, {0, 0}).x));
}

// The pixels of a whole figure mapped at once are those ToDevice gives point by point, up to the
// last whole pixel of the safe range; one point past it, or not a number, fails the figure.
TEST(DeviceMapping, MapsAFigureToThePixelsOfToDeviceOrRefusesIt) {
    // An ordinary view, one with both axes reversed and uneven scales, and one so far zoomed in
    // that 1000 map units become some 33 million pixels.
    const ux::DeviceMapping mappings[] = {
        {0.5, -0.5, 10.0, 100.0, 2.0, 3.0},
        {-0.37, -1.3, 960.0, 1080.0, 1919.5, -7.25},
        {3e-5, -3e-5, 0.0, 0.0, 0.0, 0.0},
    };
    const double nan = std::nan("");
    // The first figure has only finite points. In the others a good point comes first and the bad
    // one last, once in x and twice in y, so checking only the first point or one axis would not
    // do.
    const std::vector<ge::Point2d> maps[] = {
        {{4.9, 3.7}, {-4.9, 3.0}, {0.0, 0.0}, {-0.0, 0.1}, {2.0, 3.0}, {1e3, -1e3}},
        {{2.2, 3.3}, {nan, 0.0}},
        {{2.2, 3.3}, {0.0, 1e300}},
        {{2.2, 3.3}, {0.0, -std::numeric_limits<double>::infinity()}},
    };
    for (const ux::DeviceMapping& mapping : mappings) {
        // Points that map to just inside and just outside the range on each side.
        std::vector<ge::Point2d> edges;
        // Truncation goes toward zero, so 0.9 past the limit still lands on the last allowed pixel
        // while a full 1.0 does not.
        for (const double device : {kLimit + 0.9, kLimit + 1.0, -kLimit - 0.9, -kLimit - 1.0, kLimit, -kLimit}) {
            // Reverses the first step of ToDevice. With the first mapping, device 110 gives (110 -
            // 10) * 0.5 + 2 = 52, and 52 maps back to 110.
            const double mapX = (device - mapping.xDevLB) * mapping.xWorldPerDev + mapping.xWorldLB;
            const double mapY = (device - mapping.yDevLB) * mapping.yWorldPerDev + mapping.yWorldLB;
            // The way back through the mapping rounds, so each edge is also tried a tiny bit to
            // either side. The expected answer comes from ToDevice and not from the intended
            // position.
            for (const double nudge : {-1e-9, 0.0, 1e-9}) {
                edges.push_back({mapX * (1 + nudge), mapping.yWorldLB});
                edges.push_back({mapping.xWorldLB, mapY * (1 + nudge)});
            }
        }
        std::vector<std::vector<ge::Point2d>> figures(std::begin(maps), std::end(maps));
        // The edge point follows the reference corner, so the whole figure has to be examined
        // before it is accepted.
        for (const ge::Point2d& p : edges) figures.push_back({{mapping.xWorldLB, mapping.yWorldLB}, p});
        for (const auto& figure : figures) {
            bool safe = true;
            std::vector<gdi::POINT> expected;
            for (const ge::Point2d& p : figure) {
                const ge::Point2d device = mapping.ToDevice(p, {0, 0});
                safe = safe && ux::IsSafeDevicePoint(device);
                expected.push_back({static_cast<int32_t>(device.x), static_cast<int32_t>(device.y)});
            }
            std::vector<gdi::POINT> pixels(figure.size());
            // ToDevice above was called with a zero offset, because this call takes none.
            const bool mapped = mapping.ToSafePixels(figure, pixels.data());
            ASSERT_EQ(mapped, safe) << figure.back().x << " " << figure.back().y;
            // After a refusal the contents of the buffer are not checked, so callers should not
            // rely on them.
            if (safe) {
                EXPECT_EQ(pixels, expected);
            }
        }
    }
}

// The runs are in whole pixels, one inner list for each connected part left after clipping.
struct PolylineClipCase {
    const char* name;
    std::vector<ge::Point2d> points;
    std::vector<std::vector<gdi::POINT>> runs;
};

TEST(ClipPolyline, KeepsWhatLiesInTheSafeRangeAndCutsTheRestAlongTheLine) {
    const int32_t l = static_cast<int32_t>(kLimit);
    // In "leaving" the line reaches x = limit halfway to its end, where y is half the limit. A
    // line that goes out and comes back gives two runs, since joining them would draw along the
    // border. A point that is not a number splits the line in the same way, and a lone point gives
    // no run.
    const PolylineClipCase cases[] = {
        {"inside", {{0, 0}, {10, 0}, {10, 10}}, {{{0, 0}, {10, 0}, {10, 10}}}},
        {"leaving", {{0, 0}, {2 * kLimit, kLimit}}, {{{0, 0}, {l, l / 2}}}},
        {"crossing", {{-kFar, 0}, {kFar, 0}}, {{{-l, 0}, {l, 0}}}},
        {"leaving and coming back", {{0, 0}, {kFar, 0}, {kFar, 10}, {0, 10}}, {{{0, 0}, {l, 0}}, {{l, 10}, {0, 10}}}},
        {"wholly outside", {{kFar, 0}, {kFar, 10}}, {}},
        {"through a point that is not a number",
         {{0, 0}, {5, 5}, {NAN, 0}, {7, 7}, {9, 9}},
         {{{0, 0}, {5, 5}}, {{7, 7}, {9, 9}}}},
        {"one point", {{1, 1}}, {}},
    };
    for (const PolylineClipCase& c : cases) {
        DevicePaths runs;
        ux::ClipPolyline(c.points, runs);
        EXPECT_EQ(Figures(runs), c.runs) << c.name;
    }
}

// The triangle's corners all lie outside the safe square, yet it contains the origin. Dropping
// outside points instead of cutting the edges would therefore lose the whole fill.
TEST(ClipRing, CutsARingAtTheSafeSquareSoThatItStillCoversTheWindow) {
    DevicePaths rings;
    ux::ClipRing(std::vector<ge::Point2d>{{-kFar, -kFar}, {kFar, -kFar}, {0, kFar}}, rings);
    ASSERT_EQ(rings.counts.size(), 1u);
    const auto ring = rings.Figure(0);
    for (const gdi::POINT& p : ring) {
        EXPECT_LE(std::abs(p.x), kLimit);
        EXPECT_LE(std::abs(p.y), kLimit);
    }
    // Filling the cut ring covers a window around the origin, as the whole triangle would.
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    gdi::DeviceContext dc(image);
    // Without a pen only the fill colours pixels, so an outline cannot hide a gap in it.
    dc.SelectObject(gdi::GetStockPen(gdi::NULL_PEN));
    dc.SelectObject(gdi::CreateSolidBrush(0));
    dc.PolyPolygon(rings.points, rings.counts);
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 19; ++x) EXPECT_EQ(dc.GetPixel(x, y), 0u) << x << "," << y;

    // A ring that misses the square must leave nothing behind, not even an empty figure.
    DevicePaths outside;
    ux::ClipRing(std::vector<ge::Point2d>{{kFar, kFar}, {2 * kFar, kFar}, {kFar, 2 * kFar}}, outside);
    EXPECT_TRUE(outside.Empty());
}

TEST(ClipBezierChain, KeepsInsidePiecesCubicAndSplitsPiecesThatCrossTheLimit) {
    // The clipper has two outputs: chains hold cubic pieces and chords hold straight lines. The
    // next test draws them with PolyBezier and Polyline.
    DevicePaths chains, chords;
    // Two pieces inside, then one running far out and back.
    const std::vector<ge::Point2d> control{{0, 0},    {10, 20}, {20, 20},  {30, 0},    {40, -20},
                                           {50, -20}, {60, 0},  {kFar, 0}, {kFar, 50}, {60, 50}};
    ux::ClipBezierChain(control, chains, chords);
    ASSERT_FALSE(chains.Empty());
    const auto first = chains.Figure(0);
    ASSERT_GE(first.size(), 7u);
    // Seven points are two cubic pieces sharing (30, 0). Their control points must come through
    // unchanged, since both lie well inside.
    EXPECT_EQ((std::vector<gdi::POINT>(first.begin(), first.begin() + 7)),
              (std::vector<gdi::POINT>{{0, 0}, {10, 20}, {20, 20}, {30, 0}, {40, -20}, {50, -20}, {60, 0}}));
    // A chain has one starting point and three more for each piece, so its length less one divides
    // by three.
    for (size_t i = 0; i < chains.counts.size(); ++i) EXPECT_EQ((chains.counts[i] - 1) % 3, 0);
    // This covers control points as well as points on the curve, since both are handed to the
    // drawing call.
    for (const gdi::POINT& p : chains.points) {
        EXPECT_LE(std::abs(p.x), kLimit);
        EXPECT_LE(std::abs(p.y), kLimit);
    }
    // The far piece comes back to (60, 50): its last kept point is the chain's end.
    EXPECT_EQ(chains.points.back(), (gdi::POINT{60, 50}));

    DevicePaths noChains, noChords;
    // A piece wholly outside must be dropped from both outputs, not replaced by a chord.
    ux::ClipBezierChain(std::vector<ge::Point2d>{{kFar, 0}, {kFar, 1}, {kFar, 2}, {kFar, 3}}, noChains, noChords);
    EXPECT_TRUE(noChains.Empty());
    EXPECT_TRUE(noChords.Empty());
}

TEST(ClipBezierChain, AHugeCurveThroughTheWindowStillPassesWhereItShould) {
    // A quarter circle of radius 1e15 pixels whose arc passes through the origin.
    const double r = 1e15, k = 0.5522847498 * r;
    const std::vector<ge::Point2d> control{{0, 0}, {0, -k}, {r - k, -r}, {r, -r}};
    DevicePaths chains, chords;
    ux::ClipBezierChain(control, chains, chords);
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    gdi::DeviceContext dc(image);
    // Both outputs are drawn, so the test depends only on what appears on screen and not on how
    // the clipper divides the curve between them.
    for (size_t i = 0; i < chains.counts.size(); ++i) dc.PolyBezier(chains.Figure(i));
    for (size_t i = 0; i < chords.counts.size(); ++i) dc.Polyline(chords.Figure(i));
    // Near the origin the arc runs along the y axis, upward on screen.
    EXPECT_EQ(dc.GetPixel(0, 0), 0u);
    // Forty pixels along the arc it has moved sideways by less than a millionth of a pixel, so a
    // mark five pixels to the right would mean that precision was lost.
    EXPECT_EQ(dc.GetPixel(5, 0), 0xFFFFFFu);
}

TEST(SymbolPainter, ABezierChainUsesOnlyWholeSegmentsAndNeedsFourPoints) {
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    gdi::DeviceContext dc(image);
    ux::SymbolPainter painter;
    painter.Bind(&dc, {}, {});
    // Three points are one short of a segment.
    painter.PolyBezier(std::vector<ge::Point2d>{{5, 5}, {20, 5}, {40, 5}});
    const QImage blank = image.copy();
    EXPECT_EQ(image, blank);
    // The first four points make a flat segment from (5, 5) to (55, 5). The other two are one
    // short of the three that a second segment needs.
    painter.PolyBezier(std::vector<ge::Point2d>{{5, 5}, {20, 5}, {40, 5}, {55, 5}, {55, 50}, {5, 50}});
    painter.Release();
    EXPECT_EQ(dc.GetPixel(30, 5), 0u);
    // This pixel lies between (55, 5) and (55, 50), so it would turn dark if the leftover points
    // were joined by lines.
    EXPECT_EQ(dc.GetPixel(55, 30), 0xFFFFFFu) << "the trailing points do not make a segment";
}

struct IndexCase {
    const char* name;
    double first, perStep;
    int64_t last;
    std::vector<int64_t> expected;
};

TEST(IndexesOnScreen, KeepsTheLinesOnScreenAndOneAPixelWhereTheyCrowd) {
    const IndexCase cases[] = {
        {"all on screen", 10, 20, 3, {0, 1, 2, 3}},
        {"some before the screen", -50, 20, 5, {3, 4, 5}},
        {"running backwards", 90, -30, 5, {0, 1, 2, 3}},
        {"all at one place", 50, 0, 1000000, {0}},
        {"beyond any screen", 50, INFINITY, 5, {0}},
        {"no lines", 10, 20, -1, {}},
        {"off screen", 500, 1, 5, {}},
    };
    for (const IndexCase& c : cases) {
        EXPECT_EQ(ux::IndexesOnScreen(c.first, c.perStep, c.last, 100, 2), c.expected) << c.name;
    }
    // Two billion lines a thousandth of a pixel apart: about one per pixel, and every pixel of the
    // screen still gets its line.
    const auto crowded = ux::IndexesOnScreen(0, 0.001, 2000000000, 100, 2);
    // About 100,000 of the lines fall on the 100 pixels, so the bound shows that they are thinned
    // out and not all returned.
    EXPECT_LE(crowded.size(), 106u);
    std::set<int64_t> pixels;
    for (const int64_t i : crowded) pixels.insert(static_cast<int64_t>(std::floor(i * 0.001)));
    // Goes with the size bound above: thinning may drop lines but must not leave a pixel without
    // one.
    for (int64_t pixel = 0; pixel < 100; ++pixel) EXPECT_TRUE(pixels.count(pixel)) << pixel;
}

}  // namespace
