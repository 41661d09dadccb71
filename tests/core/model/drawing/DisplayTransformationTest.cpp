/*
 * Checks the mapping between a device frame in pixels and a window in map units. Each test makes a
 * fresh transformation, so it starts from the same defaults: frame 800 by 600, data bounds 1000 by
 * 800, visible bounds 1200 by 800. The visible bounds hold what was asked for, and the fitted
 * bounds widen them to the frame's proportions. Points are mapped through the fitted bounds, so
 * the expected numbers below follow from them.
 */
#include <cmath>
#include <functional>

#include "tests/core/model/view/ViewTestSupport.h"

namespace {

using core_test::Make;

struct Rect {
    double x1, x2, y1, y2;
};

using Transform = com::ComPtr<IDisplayTransformation>;

Transform MakeTransform() { return Make<IDisplayTransformation>(CLSID_DisplayTransformation); }

Rect Fitted(IDisplayTransformation* t) {
    // NaN start values expose a getter that returns S_OK without writing, because EXPECT_NEAR
    // fails on NaN.
    Rect r{NAN, NAN, NAN, NAN};
    EXPECT_EQ(t->GetFittedBounds(&r.x1, &r.x2, &r.y1, &r.y2), S_OK);
    return r;
}

Rect Visible(IDisplayTransformation* t) {
    Rect r{NAN, NAN, NAN, NAN};
    EXPECT_EQ(t->GetVisibleBounds(&r.x1, &r.x2, &r.y1, &r.y2), S_OK);
    return r;
}

void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x1, expected.x1, 1e-9) << what;
    EXPECT_NEAR(actual.x2, expected.x2, 1e-9) << what;
    EXPECT_NEAR(actual.y1, expected.y1, 1e-9) << what;
    EXPECT_NEAR(actual.y2, expected.y2, 1e-9) << what;
}

TEST(DisplayTransformation, DefaultsShowTheDataWindowHeightenedToTheFrame) {
    auto t = MakeTransform();
    ExpectRect(Fitted(t.Get()), {-100, 1100, -150, 750}, "fitted");
    ExpectRect(Visible(t.Get()), {-100, 1100, -100, 700}, "visible");
    Rect bounds{};
    ASSERT_EQ(t->GetBounds(&bounds.x1, &bounds.x2, &bounds.y1, &bounds.y2), S_OK);
    ExpectRect(bounds, {0, 1000, 0, 800}, "bounds");
    LONG x1 = -1, x2 = -1, y1 = -1, y2 = -1;
    ASSERT_EQ(t->GetFrame(&x1, &x2, &y1, &y2), S_OK);
    EXPECT_EQ(std::vector<LONG>({x1, x2, y1, y2}), std::vector<LONG>({0, 800, 0, 600}));
    double value = 0;
    t->get_DevsPerInch(&value);
    EXPECT_EQ(value, 72.0);
    t->get_YXViewScale(&value);
    EXPECT_EQ(value, 1.0);
    t->get_Resolution(&value);
    EXPECT_DOUBLE_EQ(value, 1.5);
    // The visible width over the frame width in millimetres: 800 device units at 72 per inch are
    // 800 * 25.4 / 72 mm.
    t->get_ZoomResolution(&value);
    EXPECT_DOUBLE_EQ(value, 1200.0 / (800 * 25.4 / 72));
}

struct MappingCase {
    const char* name;
    bool mirrored;
    LONG devX, devY;
    double mapX, mapY;
};

// With the default fit x = -100 + 1.5 * devX and y = 750 - 1.5 * devY, since device y runs down.
// Mirroring gives x = 1100 - 1.5 * devX and leaves y alone. Points outside the frame are
// extrapolated, not clamped: -80 gives -220.
TEST(DisplayTransformation, DevicePointsMapToTheFittedWindowAndBack) {
    const MappingCase cases[] = {
        {"bottom left", false, 0, 600, -100, -150},      {"top right", false, 800, 0, 1100, 750},
        {"centre", false, 400, 300, 500, 300},           {"mirrored bottom left", true, 0, 600, 1100, -150},
        {"mirrored top right", true, 800, 0, -100, 750}, {"beyond the frame", false, -80, 660, -220, -240},
    };
    for (const MappingCase& c : cases) {
        auto t = MakeTransform();
        t->put_XReverseDirection(c.mirrored ? VARIANT_TRUE : VARIANT_FALSE);
        double x = NAN, y = NAN;
        ASSERT_EQ(t->ToMapPoint(c.devX, c.devY, &x, &y), S_OK) << c.name;
        EXPECT_NEAR(x, c.mapX, 1e-9) << c.name;
        EXPECT_NEAR(y, c.mapY, 1e-9) << c.name;
        ASSERT_EQ(t->FromMapPoint(c.mapX, c.mapY, &x, &y), S_OK) << c.name;
        EXPECT_NEAR(x, c.devX, 1e-9) << c.name;
        EXPECT_NEAR(y, c.devY, 1e-9) << c.name;
    }
}

TEST(DisplayTransformation, FromMapPointIsNotRoundedAndToPointsScalesAlongX) {
    auto t = MakeTransform();
    double x = 0, y = 0;
    t->FromMapPoint(0, 0, &x, &y);
    EXPECT_NEAR(x, 100.0 * 2 / 3, 1e-9);
    EXPECT_NEAR(y, 500.0, 1e-9);
    double points = 0;
    ASSERT_EQ(t->ToPoints(300, &points), S_OK);
    EXPECT_NEAR(points, 200.0, 1e-9);
}

TEST(DisplayTransformation, NullOutPointersAreRefused) {
    auto t = MakeTransform();
    double d = 0;
    LONG l = 0;
    EXPECT_EQ(t->GetFrame(&l, &l, &l, nullptr), E_POINTER);
    EXPECT_EQ(t->GetVisibleBounds(nullptr, &d, &d, &d), E_POINTER);
    EXPECT_EQ(t->GetFittedBounds(&d, nullptr, &d, &d), E_POINTER);
    EXPECT_EQ(t->GetBounds(&d, &d, nullptr, &d), E_POINTER);
    EXPECT_EQ(t->ToMapPoint(0, 0, &d, nullptr), E_POINTER);
    EXPECT_EQ(t->FromMapPoint(0, 0, nullptr, &d), E_POINTER);
    EXPECT_EQ(t->ToPoints(1, nullptr), E_POINTER);
    EXPECT_EQ(t->get_DevsPerInch(nullptr), E_POINTER);
    EXPECT_EQ(t->get_Resolution(nullptr), E_POINTER);
    EXPECT_EQ(t->get_ZoomResolution(nullptr), E_POINTER);
    EXPECT_EQ(t->get_XReverseDirection(nullptr), E_POINTER);
    EXPECT_EQ(t->get_YXViewScale(nullptr), E_POINTER);
}

TEST(DisplayTransformation, SettersStoreSortedPairs) {
    auto t = MakeTransform();
    ASSERT_EQ(t->SetFrame(800, 0, 600, 0), S_OK);
    LONG x1 = -1, x2 = -1, y1 = -1, y2 = -1;
    t->GetFrame(&x1, &x2, &y1, &y2);
    EXPECT_EQ(std::vector<LONG>({x1, x2, y1, y2}), std::vector<LONG>({0, 800, 0, 600}));
    ASSERT_EQ(t->SetBounds(50, -50, 20, -20), S_OK);
    Rect bounds{};
    t->GetBounds(&bounds.x1, &bounds.x2, &bounds.y1, &bounds.y2);
    ExpectRect(bounds, {-50, 50, -20, 20}, "bounds");
    ASSERT_EQ(t->SetVisibleBounds(400, 0, 300, 0), S_OK);
    ExpectRect(Visible(t.Get()), {0, 400, 0, 300}, "visible");
    ExpectRect(Fitted(t.Get()), {0, 400, 0, 300}, "fitted");
}

struct ZoomCase {
    const char* name;
    Rect request;
    bool taken;
};

// A refused request still returns S_OK, so a caller has to read the bounds back to notice. The
// half-pixel rule, for the 1000-wide data: 2e6 / 800 = 2500 units per pixel leaves 0.4 pixel and
// is refused, while 1.5e6 / 800 = 1875 leaves 0.53 and is taken, although the 800-high data is
// then 0.43 pixel tall.
TEST(DisplayTransformation, ZoomRequestsThatWouldBreakTheViewAreRefused) {
    const ZoomCase cases[] = {
        {"ordinary", {0, 400, 0, 300}, true},
        {"wider than the guard", {0, 1e35, 0, 1}, false},
        {"a point", {5, 5, 7, 7}, false},
        {"smaller than the smallest window", {5, 5 + 1e-9, 7, 7 + 1e-9}, false},
        {"the data shrinks below half a pixel", {0, 2e6, 0, 1.5e6}, false},
        {"still half a pixel of data", {0, 1.5e6, 0, 1e6}, true},
        {"not a number", {0, NAN, 0, 10}, false},
        {"infinite", {-INFINITY, 10, 0, 10}, false},
    };
    for (const ZoomCase& c : cases) {
        auto t = MakeTransform();
        const Rect before = Visible(t.Get());
        EXPECT_EQ(t->SetVisibleBounds(c.request.x1, c.request.x2, c.request.y1, c.request.y2), S_OK) << c.name;
        ExpectRect(Visible(t.Get()), c.taken ? c.request : before, c.name);
        if (!c.taken) ExpectRect(Fitted(t.Get()), {-100, 1100, -150, 750}, c.name);
    }
}

TEST(DisplayTransformation, TheViewScaleStretchesTheFitAndIgnoresTinyOrBrokenValues) {
    auto t = MakeTransform();
    t->SetFrame(0, 100, 0, 100);
    t->SetVisibleBounds(0, 100, 0, 100);
    // NAN and INFINITY are float constants, so the element type is spelled out; a bare list mixing
    // float and double would not compile. The limit 0.001 is itself refused.
    for (const double refused : std::initializer_list<double>{0.0005, 0.001, -2.0, NAN, INFINITY}) {
        ASSERT_EQ(t->put_YXViewScale(refused), S_OK);
        double scale = 0;
        t->get_YXViewScale(&scale);
        EXPECT_EQ(scale, 1.0) << refused;
    }
    ASSERT_EQ(t->put_YXViewScale(2.0), S_OK);
    const Rect f = Fitted(t.Get());
    EXPECT_NEAR(f.x2 - f.x1, 2 * (f.y2 - f.y1), 1e-9);
    // A scale of 2 shows twice as many x units as y units in the square frame: 200 by 100 around
    // the old centre x = 50.
    ExpectRect(f, {-50, 150, 0, 100}, "stretched");
}

TEST(DisplayTransformation, DevsPerInchRescalesTheZoomResolution) {
    auto t = MakeTransform();
    double before = 0, after = 0;
    t->get_ZoomResolution(&before);
    ASSERT_EQ(t->put_DevsPerInch(96), S_OK);
    t->get_ZoomResolution(&after);
    // A higher density makes the frame smaller in millimetres while the visible width stays, so
    // the value grows by 96 / 72.
    EXPECT_NEAR(after / before, 96.0 / 72.0, 1e-12);
    // A resolution that is not a positive number is ignored.
    for (const double refused : std::initializer_list<double>{0.0, -96.0, NAN}) {
        t->put_DevsPerInch(refused);
        double dpi = 0;
        t->get_DevsPerInch(&dpi);
        EXPECT_EQ(dpi, 96.0) << refused;
    }
}

TEST(DisplayTransformation, ZoomResolutionPutKeepsTheCentre) {
    auto t = MakeTransform();
    t->put_DevsPerInch(25.4);  // one millimetre per device unit
    ASSERT_EQ(t->put_ZoomResolution(2.0), S_OK);
    // The frame is 800 by 600 mm here, so 2 map units per mm need 1600 by 1200 units, laid around
    // the old centre (500, 300).
    ExpectRect(Visible(t.Get()), {500 - 800, 500 + 800, 300 - 600, 300 + 600}, "zoomed");
    double zoom = 0;
    t->get_ZoomResolution(&zoom);
    EXPECT_NEAR(zoom, 2.0, 1e-12);
    for (const double refused : std::initializer_list<double>{0.0, -1.0, NAN}) {
        t->put_ZoomResolution(refused);
        ExpectRect(Visible(t.Get()), {-300, 1300, -300, 900}, "refused");
    }
}

// A frame of zero width gives no units-per-pixel value, so the previous fit and its resolution of
// 1.5 stay in use and point mapping keeps giving finite results.
TEST(DisplayTransformation, ADegenerateFrameKeepsTheLastFit) {
    auto t = MakeTransform();
    ASSERT_EQ(t->SetFrame(0, 0, 0, 600), S_OK);
    ExpectRect(Fitted(t.Get()), {-100, 1100, -150, 750}, "fitted");
    double x = NAN, y = NAN, resolution = NAN, zoom = NAN;
    ASSERT_EQ(t->ToMapPoint(10, 300, &x, &y), S_OK);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    t->get_Resolution(&resolution);
    t->get_ZoomResolution(&zoom);
    EXPECT_DOUBLE_EQ(resolution, 1.5);
    EXPECT_TRUE(std::isfinite(zoom));
}

}  // namespace
