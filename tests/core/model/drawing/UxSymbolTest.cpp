/*
 * Checks a drawing symbol's style, its stream record, its copies and the pixels it paints. The
 * drawing tests share one path: bind the symbol to a canvas's device context, which selects a pen,
 * brush and raster operation; draw geometry given in map units; release the symbol, which puts the
 * context's former state back; then compare the painted pixels with expected positions. Under the
 * usual binding, with map y up and the origin at row 100, the map point (x, y) lands on pixel (x,
 * 100 - y). Style changes made while bound wait for the next binding.
 */
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "core/base/StoredValues.h"
#include "tests/core/model/view/ViewTestSupport.h"

namespace {

using namespace view_test;
using core_test::Bytes;
using core_test::ReadBack;
using core_test::RecordOf;

struct Style {
    SymbolPointType pointType;
    double pointSize;
    double angle;
    SymbolLineType lineType;
    double lineWidth;
    OLE_COLOR colour;
    SymbolFillType fillType;
    SymbolRasterOpCode rasterMode;
    VARIANT_BOOL isRefrenceScale;
    // The doubles are compared with ==, so a value has to come back from a setter, a record or a
    // copy exactly, without rounding.
    friend bool operator==(const Style&, const Style&) = default;
};

// The single colour field is read through the line colour while SetStyle writes it through the
// fill colour. That works because the symbol keeps one colour for points, lines and fills.
Style StyleOf(IUxSymbol* symbol) {
    Style s{};
    EXPECT_EQ(symbol->get_PointType(&s.pointType), S_OK);
    EXPECT_EQ(symbol->get_PointSize(&s.pointSize), S_OK);
    EXPECT_EQ(symbol->get_Angle(&s.angle), S_OK);
    EXPECT_EQ(symbol->get_LineType(&s.lineType), S_OK);
    EXPECT_EQ(symbol->get_LineWidth(&s.lineWidth), S_OK);
    EXPECT_EQ(symbol->get_LineColor(&s.colour), S_OK);
    EXPECT_EQ(symbol->get_FillType(&s.fillType), S_OK);
    EXPECT_EQ(symbol->get_RasterMode(&s.rasterMode), S_OK);
    EXPECT_EQ(symbol->get_IsRefrenceScale(&s.isRefrenceScale), S_OK);
    return s;
}

// The setters' results are not looked at; a value that was not taken shows up when StyleOf reads
// the style back.
void SetStyle(IUxSymbol* symbol, const Style& s) {
    symbol->put_PointType(s.pointType);
    symbol->put_PointSize(s.pointSize);
    symbol->put_Angle(s.angle);
    symbol->put_LineType(s.lineType);
    symbol->put_LineWidth(s.lineWidth);
    symbol->put_FillColor(s.colour);
    symbol->put_FillType(s.fillType);
    symbol->put_RasterMode(s.rasterMode);
    symbol->put_IsRefrenceScale(s.isRefrenceScale);
}

const Style kSymbolDefaults{spCircle, 2.0, 0.0, SymLS_SOLID, 1.0, 0, SymFS_NULL, SymR2_COPYPEN, VARIANT_FALSE};
// Differs from the defaults in every field, so a value lost on its way through a record or a copy
// is noticed. The fractions would also reveal a double stored as an integer.
const Style kUnusual{spArrow, 7.5, -1.25, SymLS_DASHDOT, 3.9, 0x00123456, SymFS_2, SymR2_NOTXORPEN, VARIANT_TRUE};

TEST(UxSymbol, StartsWithTheDefaultStyleAndRefusesNullOutPointers) {
    auto symbol = Make<IUxSymbol>(CLSID_UxSymbol);
    EXPECT_EQ(StyleOf(symbol.Get()), kSymbolDefaults);
    EXPECT_EQ(symbol->get_Angle(nullptr), E_POINTER);
    EXPECT_EQ(symbol->get_IsRefrenceScale(nullptr), E_POINTER);
    EXPECT_EQ(symbol->get_PointSize(nullptr), E_POINTER);
    EXPECT_EQ(symbol->get_LineColor(nullptr), E_POINTER);
}

TEST(UxSymbol, PointLineAndFillColourAreOneColour) {
    const std::function<HRESULT(IUxSymbol*, OLE_COLOR)> setters[] = {
        [](IUxSymbol* s, OLE_COLOR c) { return s->put_PointColor(c); },
        [](IUxSymbol* s, OLE_COLOR c) { return s->put_LineColor(c); },
        [](IUxSymbol* s, OLE_COLOR c) { return s->put_FillColor(c); },
    };
    for (size_t i = 0; i < std::size(setters); ++i) {
        // A new symbol for each setter, so the colour read back cannot stem from an earlier round.
        auto symbol = Make<IUxSymbol>(CLSID_UxSymbol);
        ASSERT_EQ(setters[i](symbol.Get(), kRed), S_OK);
        OLE_COLOR point = 0, line = 0, fill = 0;
        symbol->get_PointColor(&point);
        symbol->get_LineColor(&line);
        symbol->get_FillColor(&fill);
        EXPECT_EQ(point, kRed) << "setter " << i;
        EXPECT_EQ(line, kRed) << "setter " << i;
        EXPECT_EQ(fill, kRed) << "setter " << i;
    }
}

// Spells out the stored format by hand: integers as I4, doubles as R8, and the reference scale as
// I2 in a block after MoreBlocks. Changing the order or the widths here means changing the format.
Bytes ExpectedRecord(const Style& s, bool withExtension) {
    auto stream = com::CreateMemoryStream();
    ux::RecordWriter w(stream.Get());
    w.I4(s.pointType).R8(s.pointSize).R8(s.angle).I4(s.lineType).R8(s.lineWidth).I4(static_cast<LONG>(s.colour));
    w.I4(s.fillType).I4(s.rasterMode);
    if (withExtension) w.MoreBlocks().I2(s.isRefrenceScale);
    w.End();
    return com::ReadAllBytes(stream.Get());
}

TEST(UxSymbolRecord, HoldsTheStyleInItsOrderWithTheReferenceScaleInAnExtensionBlock) {
    auto symbol = Make<IUxSymbol>(CLSID_UxSymbol);
    EXPECT_EQ(RecordOf(symbol.Get()), ExpectedRecord(kSymbolDefaults, true));
    SetStyle(symbol.Get(), kUnusual);
    const Bytes record = RecordOf(symbol.Get());
    EXPECT_EQ(record, ExpectedRecord(kUnusual, true));
    // The byte comparison covers writing and this covers reading. A round trip alone would miss a
    // writer and a reader that swap the same two fields.
    const auto copy = ReadBack(CLSID_UxSymbol, record).As<IUxSymbol>();
    EXPECT_EQ(StyleOf(copy.Get()), kUnusual);
}

TEST(UxSymbolRecord, AnOlderRecordWithoutTheExtensionKeepsTheReferenceScale) {
    auto symbol = Make<IUxSymbol>(CLSID_UxSymbol);
    // Set to true first, because the default is false and a Read that reset the absent field would
    // otherwise look correct.
    symbol->put_IsRefrenceScale(VARIANT_TRUE);
    Style older = kUnusual;
    older.isRefrenceScale = VARIANT_FALSE;
    auto stream = com::CreateMemoryStream(ExpectedRecord(older, false));
    ASSERT_EQ(symbol.As<IPersistObject>()->Read(stream.Get(), 1000), S_OK);
    // The shorter record has to be consumed to its exact end, so that data following it in a
    // stream would be read from the right place.
    EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u);
    Style expected = kUnusual;
    expected.isRefrenceScale = VARIANT_TRUE;
    EXPECT_EQ(StyleOf(symbol.Get()), expected);
}

TEST(UxSymbolRecord, ACutRecordFailsAndChangesNothing) {
    auto source = Make<IUxSymbol>(CLSID_UxSymbol);
    // These values differ from the target's defaults, so a field applied before the stream ran out
    // would be visible.
    SetStyle(source.Get(), kUnusual);
    auto target = Make<IUxSymbol>(CLSID_UxSymbol);
    core_test::ExpectTruncatedRecordsFail(target.Get(), RecordOf(source.Get()));
}

TEST(UxSymbolCopy, CloneAndClonefromCopyEveryStoredValue) {
    auto source = Make<IUxSymbol>(CLSID_UxSymbol);
    SetStyle(source.Get(), kUnusual);
    com::ComPtr<IClone> cloned;
    ASSERT_EQ(source.As<IClone>()->Clone(cloned.Put()), S_OK);
    EXPECT_EQ(StyleOf(cloned.As<IUxSymbol>().Get()), kUnusual);

    auto target = Make<IUxSymbol>(CLSID_UxSymbol);
    ASSERT_EQ(target.As<IClone>()->Clonefrom(source.As<IClone>().Get()), S_OK);
    EXPECT_EQ(StyleOf(target.Get()), kUnusual);

    EXPECT_EQ(source.As<IClone>()->Clone(nullptr), E_POINTER);
}

// A source of another class and a null source both give S_OK and are skipped, so the result code
// does not tell whether anything was copied.
TEST(UxSymbolCopy, ClonefromAnotherClassOrNullChangesNothing) {
    auto target = Make<IUxSymbol>(CLSID_UxSymbol);
    auto point = core_test::MakePoint(1, 2);
    EXPECT_EQ(target.As<IClone>()->Clonefrom(point.As<IClone>().Get()), S_OK);
    EXPECT_EQ(target.As<IClone>()->Clonefrom(nullptr), S_OK);
    EXPECT_EQ(StyleOf(target.Get()), kSymbolDefaults);
}

TEST(UxSymbolCopy, ACopyIsNotBound) {
    Canvas canvas;
    auto source = MakeSymbol(kBlack);
    BindPixelMapping(source.Get(), canvas, 0, 100);
    com::ComPtr<IClone> cloned;
    ASSERT_EQ(source.As<IClone>()->Clone(cloned.Put()), S_OK);
    // The source lets go of the context without having drawn, so a mark on row 90 could come only
    // from a copy that had taken over the binding.
    source->ReleaseSymbolContent();
    EXPECT_EQ(cloned.As<IUxSymbol>()->DrawLine(MakeSegment(10, 10, 60, 10).Get(), nullptr, 0, 0), S_OK);
    EXPECT_TRUE(canvas.NotColor(kWhite).empty());
}

// --- Binding ---

struct ContextState {
    gdi::Pen pen;
    gdi::Brush brush;
    int rop2;
    friend bool operator==(const ContextState&, const ContextState&) = default;
};

ContextState StateOf(const gdi::DeviceContext& dc) { return {dc.GetCurrentPen(), dc.GetCurrentBrush(), dc.GetROP2()}; }

TEST(UxSymbolBinding, SelectsThePenBrushAndRasterOperationAndPutsThemBack) {
    Canvas canvas;
    // The context starts with a dotted blue pen, an empty brush and XOR, so a release that
    // selected stock values instead of the saved ones would fail the comparison at the end.
    canvas.dc.SelectObject(gdi::CreatePen(gdi::PS_DOT, 0, gdi::RGB(0, 0, 255)));
    canvas.dc.SelectObject(gdi::GetStockBrush(gdi::NULL_BRUSH));
    canvas.dc.SetROP2(gdi::R2_XORPEN);
    const ContextState before = StateOf(canvas.dc);

    auto symbol = MakeSymbol(kRed, SymR2_NOTXORPEN);
    symbol->put_LineType(SymLS_DASH);
    // The width is cut, not rounded: 3.9 gives a pen 3 wide.
    symbol->put_LineWidth(3.9);
    BindPixelMapping(symbol.Get(), canvas);
    const ContextState bound = StateOf(canvas.dc);
    EXPECT_EQ(bound.pen, gdi::CreatePen(gdi::PS_DASH, 3, kRed));
    EXPECT_EQ(bound.brush, gdi::CreateSolidBrush(kRed));
    EXPECT_EQ(bound.rop2, gdi::R2_NOTXORPEN);

    ASSERT_EQ(symbol->ReleaseSymbolContent(), S_OK);
    EXPECT_EQ(StateOf(canvas.dc), before);
}

TEST(UxSymbolBinding, BindingAgainWithoutReleaseStillPutsBackTheFirstState) {
    Canvas canvas;
    const ContextState before = StateOf(canvas.dc);
    auto symbol = MakeSymbol(kRed, SymR2_XORPEN);
    BindPixelMapping(symbol.Get(), canvas);
    symbol->put_LineColor(kBlack);
    // This binding finds the symbol's own red pen selected in the context. Release has to restore
    // what was there before the first binding, so the red pen must not be saved as the state to
    // return to.
    BindPixelMapping(symbol.Get(), canvas);
    EXPECT_EQ(canvas.dc.GetCurrentPen().Color(), kBlack);
    symbol->ReleaseSymbolContent();
    EXPECT_EQ(StateOf(canvas.dc), before);
    // Releasing once more changes nothing.
    symbol->ReleaseSymbolContent();
    EXPECT_EQ(StateOf(canvas.dc), before);
}

TEST(UxSymbolBinding, ChangedStyleTakesEffectAtTheNextBinding) {
    Canvas canvas;
    auto symbol = MakeSymbol(kBlack);
    BindPixelMapping(symbol.Get(), canvas, 0, 100);
    // The pen is made at binding time, so this has no effect on the line that follows. The two
    // lines lie on different rows, 90 and 80, so that their colours can be read apart.
    symbol->put_LineColor(kRed);
    symbol->DrawLine(MakeSegment(10, 10, 60, 10).Get(), nullptr, 0, 0);
    symbol->ReleaseSymbolContent();
    EXPECT_EQ(canvas.At(30, 90), kBlack);
    BindPixelMapping(symbol.Get(), canvas, 0, 100);
    symbol->DrawLine(MakeSegment(10, 20, 60, 20).Get(), nullptr, 0, 0);
    symbol->ReleaseSymbolContent();
    EXPECT_EQ(canvas.At(30, 80), kRed);
}

// Covers three states: not yet bound, bound to context 0, and released. Drawing in them is a no-op
// that returns S_OK, not an error.
TEST(UxSymbolBinding, NothingIsDrawnWithoutAContextOrAfterRelease) {
    Canvas canvas;
    auto symbol = MakeSymbol(kBlack);
    auto line = MakeSegment(10, 10, 60, 10);
    EXPECT_EQ(symbol->DrawLine(line.Get(), nullptr, 0, 0), S_OK);
    ASSERT_EQ(symbol->SetDeviceContent(0, 1.0, 0, 0, 0, 0), S_OK);
    EXPECT_EQ(symbol->DrawLine(line.Get(), nullptr, 0, 0), S_OK);
    BindPixelMapping(symbol.Get(), canvas, 0, 100);
    symbol->ReleaseSymbolContent();
    EXPECT_EQ(symbol->DrawLine(line.Get(), nullptr, 0, 0), S_OK);
    EXPECT_TRUE(canvas.NotColor(kWhite).empty());
}

// --- Primitives ---

class SymbolDrawing : public ::testing::Test {
protected:
    // One map unit per pixel, map y up, the map origin at the canvas's bottom-left corner.
    void SetUp() override { BindPixelMapping(symbol.Get(), canvas, 0, 100); }
    // Runs before the members are destroyed, so the context gets its state back while the canvas
    // still exists. A test that has already released the symbol is not disturbed, since a second
    // release does nothing.
    void TearDown() override { symbol->ReleaseSymbolContent(); }

    Canvas canvas;
    com::ComPtr<IUxSymbol> symbol = MakeSymbol(kBlack);
};

// A line leaves out its last pixel, so the first segment paints columns 10 to 49 and the corner
// (50, 90) belongs to the second one: 40 + 40 = 80 pixels.
TEST_F(SymbolDrawing, APolylineRunsThroughItsMappedFitPointsShiftedByTheOffsets) {
    ASSERT_EQ(symbol->DrawPolyline2d(MakePolyline({{10, 10}, {50, 10}, {50, 50}}).Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(canvas.At(10, 90), kBlack);
    EXPECT_EQ(canvas.At(49, 90), kBlack);
    EXPECT_EQ(canvas.At(50, 70), kBlack);
    EXPECT_EQ(canvas.At(50, 50), kWhite) << "the last point is not drawn";
    EXPECT_EQ(canvas.NotColor(kWhite).size(), 80u);

    Canvas shifted;
    // Binding the fixture's symbol again sends its output to the new canvas, while the pixels on
    // the first one stay as they are.
    BindPixelMapping(symbol.Get(), shifted, 0, 100);
    symbol->DrawPolyline2d(MakePolyline({{10, 10}, {50, 10}, {50, 50}}).Get(), nullptr, 5, -5);
    symbol->ReleaseSymbolContent();
    // The y offset counts in the map's upward direction: 10 - 5 = 5 lands on row 95, not on row
    // 85.
    EXPECT_EQ(shifted.At(15, 95), kBlack);
    EXPECT_EQ(shifted.At(14, 95), kWhite);
    EXPECT_EQ(shifted.At(55, 75), kBlack);
}

// A polyline of another library: it hands out its fit points one by one and nothing else.
class FitPointsOnly : public com::Object<com::NoModule, IUxGePolyline2d> {
public:
    explicit FitPointsOnly(std::vector<Xy> points) : points_(std::move(points)) {}
    HRESULT numFitPoints(LONG* nCount) override {
        *nCount = static_cast<LONG>(points_.size());
        return S_OK;
    }
    HRESULT fitPointAt(LONG nIndex, IUxGePoint2d** pRes) override {
        // at() throws on an index outside the list, so a caller that reads past the count from
        // numFitPoints does not go unnoticed.
        const Xy& p = points_.at(static_cast<size_t>(nIndex));
        return core_test::MakePoint(p.x, p.y).CopyTo(pRes);
    }
    // This and the methods below just refuse, so drawing has to get by with the point count and
    // fitPointAt.
    HRESULT set(IUxGePolyline2d*) override { return E_NOTIMPL; }
    HRESULT setWithPointArray(IUxGePoint2dArray*) override { return E_NOTIMPL; }
    HRESULT setWithCurve(IUxGeCurve2d*, double) override { return E_NOTIMPL; }
    HRESULT setFitPointAt(LONG, IUxGePoint2d*) override { return E_NOTIMPL; }
    HRESULT insertFitPoint(LONG, IUxGePoint2d*) override { return E_NOTIMPL; }
    HRESULT deleteFitPoint(LONG) override { return E_NOTIMPL; }
    HRESULT addFitPoint(IUxGePoint2d*) override { return E_NOTIMPL; }
    HRESULT Clear() override { return E_NOTIMPL; }
    HRESULT Add(double, double) override { return E_NOTIMPL; }

private:
    std::vector<Xy> points_;
};

TEST_F(SymbolDrawing, APolylineOfAnotherLibraryIsReadThroughItsFitPoints) {
    auto foreign = com::MakeObject<FitPointsOnly>(std::vector<Xy>{{10, 10}, {50, 10}, {50, 50}});
    ASSERT_EQ(symbol->DrawPolyline2d(foreign.Get(), nullptr, 0, 0), S_OK);
    Canvas ours;
    BindPixelMapping(symbol.Get(), ours, 0, 100);
    symbol->DrawPolyline2d(MakePolyline({{10, 10}, {50, 10}, {50, 50}}).Get(), nullptr, 0, 0);
    symbol->ReleaseSymbolContent();
    EXPECT_EQ(canvas.image, ours.image);
    // Without this count two equally blank images would satisfy the comparison above.
    EXPECT_EQ(canvas.NotColor(kWhite).size(), 80u);
}

// Null, empty and one-point geometry gives S_OK and no pixels, so callers need no check of their
// own before drawing.
TEST_F(SymbolDrawing, GeometryWithTooFewPointsOrNoGeometryDrawsNothing) {
    EXPECT_EQ(symbol->DrawPolyline2d(MakePolyline({{10, 10}}).Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(symbol->DrawPolyline2d(MakePolyline({}).Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(symbol->DrawPolyline2d(nullptr, nullptr, 0, 0), S_OK);
    EXPECT_EQ(symbol->DrawBound(nullptr, nullptr, 0, 0), S_OK);
    EXPECT_EQ(symbol->DrawLine(nullptr, nullptr, 0, 0), S_OK);
    EXPECT_EQ(symbol->DrawPoint(nullptr, nullptr, 0, 0), S_OK);
    EXPECT_EQ(symbol->DrawCircle(nullptr, nullptr, 0, 0), S_OK);
    EXPECT_EQ(symbol->DrawEllipArc(nullptr, nullptr, 0, 0), S_OK);
    EXPECT_EQ(symbol->DrawBezier(nullptr, nullptr, 0, 0), S_OK);
    EXPECT_EQ(symbol->DrawPolygon(nullptr, 0, 0), S_OK);
    EXPECT_TRUE(canvas.NotColor(kWhite).empty());
}

// Map y from 20 to 40 becomes rows 80 to 60. The outline is closed, so the last pixel one edge
// leaves out is the first pixel of the next: 4 * 20 = 80.
TEST_F(SymbolDrawing, ABoundIsItsClosedOutline) {
    ASSERT_EQ(symbol->DrawBound(MakeBound(10, 30, 20, 40).Get(), nullptr, 0, 0), S_OK);
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{10, 80}, {10, 60}, {30, 60}, {30, 80}, {20, 60}, {20, 80}})
        EXPECT_EQ(canvas.At(x, y), kBlack) << x << "," << y;
    EXPECT_EQ(canvas.At(20, 70), kWhite);
    EXPECT_EQ(canvas.NotColor(kWhite).size(), 80u);
}

TEST_F(SymbolDrawing, ALineSegmentIsAPolylineOfItsTwoEnds) {
    ASSERT_EQ(symbol->DrawLine(MakeSegment(10, 10, 10, 40).Get(), nullptr, 0, 0), S_OK);
    const PixelSet drawn = canvas.NotColor(kWhite);
    // The segment covers rows 90 to 61, which makes 30 pixels; row 60 is its end point and stays
    // blank.
    EXPECT_EQ(drawn.size(), 30u);
    EXPECT_TRUE(drawn.count({10, 90}));
    EXPECT_TRUE(drawn.count({10, 61}));
}

// Both rings run the same way round, so the hole depends on an alternating fill over both in one
// call. Filling ring by ring, or by winding number, would paint (35, 65) black.
TEST_F(SymbolDrawing, PolygonsOfASetAreFilledInOneCallSoThatInnerRingsAreHoles) {
    auto set = Make<ISet>(CLSID_Set);
    set->Add(MakePolyline({{10, 10}, {60, 10}, {60, 60}, {10, 60}, {10, 10}}).Get());
    set->Add(core_test::MakePoint(0, 0).Get());  // not a curve: left out
    set->Add(MakePolyline({{30, 30}, {40, 30}, {40, 40}, {30, 40}, {30, 30}}).Get());
    ASSERT_EQ(symbol->DrawPolygon(set.Get(), 0, 0), S_OK);
    EXPECT_EQ(canvas.At(20, 80), kBlack);
    EXPECT_EQ(canvas.At(50, 45), kBlack);
    EXPECT_EQ(canvas.At(35, 65), kWhite) << "inside the hole";
    EXPECT_EQ(canvas.At(70, 80), kWhite);
}

// --- Arcs and Bezier chains ---

// Every drawn pixel lies within `slack` of the distance r from the device point (cx, cy).
void ExpectOnCircle(const PixelSet& drawn, double cx, double cy, double r, double slack, const char* what) {
    // An empty set would pass the loop without a single check. The ASSERT leaves this helper only;
    // the calling test goes on.
    ASSERT_FALSE(drawn.empty()) << what;
    for (const auto& [x, y] : drawn) EXPECT_NEAR(std::hypot(x - cx, y - cy), r, slack) << what << " " << x << "," << y;
}

TEST_F(SymbolDrawing, ACircleIsDrawnAsABezierChainAroundItsCentre) {
    ASSERT_EQ(symbol->DrawCircle(MakeCircle(50, 50, 20).Get(), nullptr, 0, 0), S_OK);
    const PixelSet drawn = canvas.NotColor(kWhite);
    ExpectOnCircle(drawn, 50, 50, 20, 1.5, "circle");
    // The four extreme points of the circle. A pixel one to the left or one above counts as well,
    // which leaves room for rounding.
    for (const auto& p : std::vector<std::pair<int, int>>{{70, 50}, {50, 30}, {30, 50}, {50, 70}})
        EXPECT_TRUE(drawn.count(p) || drawn.count({p.first - 1, p.second}) || drawn.count({p.first, p.second - 1}))
            << p.first << "," << p.second;
    // A thin outline of radius 20 takes about 8 * 20 / 1.414 = 113 pixels and three quarters of it
    // about 85, so this rules out a missing quarter.
    EXPECT_GT(drawn.size(), 100u);
}

// The centre (40, 40) plus the offsets (10, 10) is map (50, 50), which is also pixel (50, 50).
// Angles from 0 to 90 degrees run right and up, so x is at least 50 and the row at most 50, with
// one pixel of tolerance.
TEST_F(SymbolDrawing, AQuarterArcStaysInItsQuarterAndFollowsTheOffsets) {
    auto arc = MakeCircle(40, 40, 20);
    arc->setAngles(0, std::numbers::pi / 2);
    ASSERT_EQ(symbol->DrawCircle(arc.Get(), nullptr, 10, 10), S_OK);
    const PixelSet drawn = canvas.NotColor(kWhite);
    ExpectOnCircle(drawn, 50, 50, 20, 1.5, "quarter");
    for (const auto& [x, y] : drawn) EXPECT_TRUE(x >= 49 && y <= 51) << x << "," << y;
}

TEST_F(SymbolDrawing, AnEllipseFollowsItsAxes) {
    auto ellipse = Make<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
    ellipse->setCenterAndAxis(core_test::MakePoint(50, 50).Get(), 0.0, 30, 10, VARIANT_FALSE);
    ASSERT_EQ(symbol->DrawEllipArc(ellipse.Get(), nullptr, 0, 0), S_OK);
    const PixelSet drawn = canvas.NotColor(kWhite);
    ASSERT_FALSE(drawn.empty());
    for (const auto& [x, y] : drawn) {
        const double u = (x - 50) / 30.0, v = (y - 50) / 10.0;
        // A pixel of error weighs most on the short axis: 11 / 10 squared is 1.21, still within
        // 0.25 of 1.
        EXPECT_NEAR(u * u + v * v, 1.0, 0.25) << x << "," << y;
    }
    EXPECT_TRUE(drawn.count({80, 50}) || drawn.count({79, 50}));
}

// A chain of n points holds (n - 1) / 3 whole segments in integer division: three points give 0
// and six give 1.
TEST_F(SymbolDrawing, ABezierChainDrawsItsWholeSegmentsOnly) {
    // Three points make no segment.
    EXPECT_EQ(symbol->DrawBezier(MakeBezier({{10, 10}, {20, 10}, {30, 10}}).Get(), nullptr, 0, 0), S_OK);
    EXPECT_TRUE(canvas.NotColor(kWhite).empty());
    // Six points: one straight segment along y = 10 from its first four; the rest is ignored.
    ASSERT_EQ(symbol->DrawBezier(MakeBezier({{10, 10}, {30, 10}, {50, 10}, {70, 10}, {70, 80}, {10, 80}}).Get(),
                                 nullptr, 0, 0),
              S_OK);
    const PixelSet drawn = canvas.NotColor(kWhite);
    ASSERT_FALSE(drawn.empty());
    // The ignored points lie at y = 80, so a stray stroke towards them would leave row 90.
    for (const auto& [x, y] : drawn) EXPECT_EQ(y, 90) << x;
    EXPECT_TRUE(drawn.count({10, 90}));
    EXPECT_TRUE(drawn.count({60, 90}));
}

TEST_F(SymbolDrawing, ACircleWithoutRadiusIsOneDegenerateSegment) {
    ASSERT_EQ(symbol->DrawCircle(MakeCircle(50, 50, 5e-11).Get(), nullptr, 0, 0), S_OK);
    // Both ends fall on the same pixel, and a line leaves out its last point, so no pixel at all
    // is as acceptable as one.
    EXPECT_LE(canvas.NotColor(kWhite).size(), 1u);
}

// NOTXOR turns a channel d into ~(p ^ d), which undoes itself when repeated with the same p: red
// 30 under pen 250 becomes 27, and 27 becomes 30 again. Both passes therefore have to touch the
// same pixels equally often.
TEST(UxSymbolNotXor, DrawingACircleTwiceLeavesThePictureAsItWas) {
    Canvas canvas(120, 120, gdi::RGB(30, 140, 200));
    // copy() gives the blank picture pixel data of its own, which later drawing on the canvas does
    // not alter.
    const QImage blank = canvas.image.copy();
    auto symbol = MakeSymbol(gdi::RGB(250, 20, 90), SymR2_NOTXORPEN);
    BindPixelMapping(symbol.Get(), canvas, 0, 119);
    auto circle = MakeCircle(60, 60, 45);
    symbol->DrawCircle(circle.Get(), nullptr, 0, 0);
    EXPECT_NE(canvas.image, blank);
    symbol->DrawCircle(circle.Get(), nullptr, 0, 0);
    symbol->ReleaseSymbolContent();
    EXPECT_EQ(canvas.image, blank);
}

// Where the line crosses itself a pixel can be changed several times in one pass. Changed k times
// in each of two identical passes, it is changed 2k times, an even number, and so returns to its
// first value.
TEST(UxSymbolNotXor, DrawingAPolylineTwiceLeavesThePictureAsItWas) {
    Canvas canvas(120, 120, gdi::RGB(30, 140, 200));
    const QImage blank = canvas.image.copy();
    auto symbol = MakeSymbol(gdi::RGB(250, 20, 90), SymR2_NOTXORPEN);
    // Ten vertices, crossing itself and running back over its own segments.
    auto line = MakePolyline(
        {{5, 5}, {100, 90}, {100, 10}, {10, 100}, {60, 50}, {5, 5}, {110, 5}, {3, 60}, {90, 110}, {50, 50}});
    BindPixelMapping(symbol.Get(), canvas, 0, 119);
    symbol->DrawPolyline2d(line.Get(), nullptr, 0, 0);
    // Shows that the first pass painted something; a symbol that draws nothing would pass the
    // final comparison too.
    EXPECT_NE(canvas.image, blank);
    symbol->DrawPolyline2d(line.Get(), nullptr, 0, 0);
    symbol->ReleaseSymbolContent();
    EXPECT_EQ(canvas.image, blank);
}

// --- Point markers ---

struct MarkerCase {
    const char* name;
    SymbolPointType type;
    // A count of 0 means that the number is not checked, as for the triangle and the circle, which
    // are judged by the sample pixels below.
    size_t pixels;  // drawn pixels around the centre (50, 50) with half-size 5
    std::vector<std::pair<int, int>> drawn;
    std::vector<std::pair<int, int>> blank;
};

// The outline spans 45 to 55, so it has 4 * 10 = 40 pixels. The filled square leaves out column
// and row 55, which gives 10 * 10 = 100. The cross is two strokes of 10 pixels that share the
// centre, hence 19.
TEST_F(SymbolDrawing, EachMarkerKindIsDrawnAroundTheMappedPoint) {
    const MarkerCase cases[] = {
        {"square outline", spSquare, 40, {{45, 45}, {55, 45}, {55, 55}, {45, 55}, {50, 45}}, {{50, 50}, {56, 50}}},
        {"filled square", spFillSquare, 100, {{45, 45}, {54, 54}, {50, 50}}, {{55, 55}, {44, 50}}},
        {"cross", spCross, 19, {{45, 50}, {54, 50}, {50, 45}, {50, 54}, {50, 50}}, {{55, 50}, {46, 46}}},
        {"triangle", spThreeAngle, 0, {{50, 47}, {48, 51}}, {{50, 50}, {44, 44}}},
        {"circle", spCircle, 0, {{50, 50}, {46, 50}, {50, 46}}, {{45, 45}, {54, 54}, {56, 50}}},
    };
    for (const MarkerCase& c : cases) {
        Canvas fresh;
        BindPixelMapping(symbol.Get(), fresh, 0, 100);
        symbol->put_PointType(c.type);
        // The size is cut to 5; rounding it to 6 would give the square outline 48 pixels.
        symbol->put_PointSize(5.9);
        ASSERT_EQ(symbol->DrawPoint(core_test::MakePoint(50, 50).Get(), nullptr, 0, 0), S_OK);
        symbol->ReleaseSymbolContent();
        const PixelSet drawn = fresh.NotColor(kWhite);
        if (c.pixels) {
            EXPECT_EQ(drawn.size(), c.pixels) << c.name;
        }
        for (const auto& p : c.drawn) EXPECT_TRUE(drawn.count(p)) << c.name << " " << p.first << "," << p.second;
        for (const auto& p : c.blank) EXPECT_FALSE(drawn.count(p)) << c.name << " " << p.first << "," << p.second;
        for (const auto& [x, y] : drawn) EXPECT_TRUE(x >= 45 && x <= 55 && y >= 45 && y <= 55) << c.name;
    }
}

TEST_F(SymbolDrawing, UnknownMarkerKindsDrawNothing) {
    for (const int type : {0, 8, -1}) {
        symbol->put_PointType(static_cast<SymbolPointType>(type));
        symbol->DrawPoint(core_test::MakePoint(50, 50).Get(), nullptr, 0, 0);
    }
    EXPECT_TRUE(canvas.NotColor(kWhite).empty());
}

struct MarkerSizeCase {
    VARIANT_BOOL referenceScale;
    double worldPerDev;
    int halfSize;
};

// With the reference scale the half-size is the point size over the absolute map units per pixel,
// then cut: 5 / 0.5 = 10, the same for -0.5, and 5 / 2 = 2.5 gives 2. Without it the size is taken
// as pixels, so 5 stays 5 at a scale of 0.5.
TEST(UxSymbolMarker, TheHalfSizeIsInDeviceUnitsOrWithTheReferenceScaleInMapUnits) {
    const MarkerSizeCase cases[] = {
        {VARIANT_FALSE, 0.5, 5}, {VARIANT_TRUE, 0.5, 10}, {VARIANT_TRUE, -0.5, 10}, {VARIANT_TRUE, 2.0, 2}};
    for (const MarkerSizeCase& c : cases) {
        Canvas canvas;
        auto symbol = MakeSymbol(kBlack);
        symbol->put_PointType(spFillSquare);
        symbol->put_PointSize(5.0);
        // The filled square is solid even with this fill type, and the pixel count below relies on
        // that.
        symbol->put_FillType(SymFS_NULL);
        symbol->put_IsRefrenceScale(c.referenceScale);
        // The map point (0, 0) sits at the device point (50, 50) whatever the scale.
        ASSERT_EQ(symbol->SetDeviceContent2(canvas.Handle(), c.worldPerDev, -std::fabs(c.worldPerDev), 50, 50, 0, 0),
                  S_OK);
        symbol->DrawPoint(core_test::MakePoint(0, 0).Get(), nullptr, 0, 0);
        symbol->ReleaseSymbolContent();
        // A filled square is twice its half-size wide, so half-sizes 5, 10 and 2 give 100, 400 and
        // 16 pixels.
        const size_t side = 2 * static_cast<size_t>(c.halfSize);
        EXPECT_EQ(canvas.NotColor(kWhite).size(), side * side) << c.referenceScale << " " << c.worldPerDev;
        EXPECT_EQ(canvas.At(50 - c.halfSize, 50 - c.halfSize), kBlack);
    }
}

// Which side of the tip the arrow's strokes lie on: the arrow points the other way.
struct ArrowCase {
    const char* name;
    SymbolPointType type;
    double angle;
    double xWorldPerDev;
    int strokesDx;  // -1: strokes left of the tip (points right), 1: right of it, 0: neither
    int strokesDy;  // -1: strokes above the tip (points down), 1: below it, 0: neither
};

// Mirroring x turns the plain arrow round, so its strokes change sides, while an arrow pointing up
// stays as it is. The circle arrow is different: its strokes are expected left of the tip with and
// without mirroring.
TEST(UxSymbolMarker, ArrowsPointAlongTheirAngleAndFollowAMirroredXAxis) {
    constexpr double kQuarter = std::numbers::pi / 2;
    const ArrowCase cases[] = {
        {"arrow right", spArrow, 0.0, 1.0, -1, 0},        {"arrow up", spArrow, kQuarter, 1.0, 0, 1},
        {"arrow mirrored", spArrow, 0.0, -1.0, 1, 0},     {"arrow up mirrored", spArrow, kQuarter, -1.0, 0, 1},
        {"circle arrow", spCircleArrow, 0.0, 1.0, -1, 0}, {"circle arrow mirrored", spCircleArrow, 0.0, -1.0, -1, 0},
    };
    for (const ArrowCase& c : cases) {
        Canvas canvas;
        auto symbol = MakeSymbol(kBlack);
        symbol->put_PointType(c.type);
        symbol->put_Angle(c.angle);
        symbol->SetDeviceContent2(canvas.Handle(), c.xWorldPerDev, -1.0, 50, 50, 0, 0);
        symbol->DrawPoint(core_test::MakePoint(0, 0).Get(), nullptr, 0, 0);
        symbol->ReleaseSymbolContent();
        const PixelSet drawn = canvas.NotColor(kWhite);
        ASSERT_FALSE(drawn.empty()) << c.name;
        // The strokes are 8 pixels long at 30 degrees off the axis, so they reach 4 pixels across
        // it; the small circle of the circle arrow has radius 2.
        const auto beyond = [&](int dx, int dy) {
            // A dx or dy of 0 switches that axis off. A stroke reaches 8 * cos 30 = 6.9 pixels
            // along the arrow's axis but just 4 across it, so a distance above 4 tells the two
            // apart.
            return std::count_if(drawn.begin(), drawn.end(), [&](const auto& p) {
                return (dx && (p.first - 50) * dx > 4) || (dy && (p.second - 50) * dy > 4);
            });
        };
        // Tests both directions on both axes. For the arrow to the right, pixels beyond the limit
        // have to exist on the left and must be absent on the other three sides.
        for (const int d : {-1, 1}) {
            EXPECT_EQ(beyond(d, 0) > 0, d == c.strokesDx) << c.name << " dx " << d;
            EXPECT_EQ(beyond(0, d) > 0, d == c.strokesDy) << c.name << " dy " << d;
        }
        for (const auto& [x, y] : drawn) EXPECT_TRUE(std::abs(x - 50) <= 8 && std::abs(y - 50) <= 8) << c.name;
    }
}

TEST(UxSymbolMarker, TheCircleOfTheCircleArrowIsNotJoinedToTheCurrentPosition) {
    Canvas canvas;
    // Puts the current position far from the marker. A circle drawn with a call that starts from
    // the current position would drag a stroke in from (0, 0), outside the columns and rows
    // allowed below.
    canvas.dc.MoveTo(0, 0);
    auto symbol = MakeSymbol(kBlack);
    symbol->put_PointType(spCircleArrow);
    symbol->SetDeviceContent2(canvas.Handle(), 1.0, -1.0, 50, 50, 0, 0);
    symbol->DrawPoint(core_test::MakePoint(0, 0).Get(), nullptr, 0, 0);
    symbol->ReleaseSymbolContent();
    for (const auto& [x, y] : canvas.NotColor(kWhite)) EXPECT_TRUE(x >= 42 && y >= 42) << x << "," << y;
    // The circle of radius 2 around the tip.
    EXPECT_EQ(canvas.At(52, 50), kBlack);
    EXPECT_EQ(canvas.At(50, 52), kBlack);
}

// --- Far geometry at high zoom ---

TEST(UxSymbolFarGeometry, ALineToAPointFarBeyondTheDeviceRangeKeepsItsDirection) {
    Canvas canvas;
    auto symbol = MakeSymbol(kBlack);
    // A nanometre per pixel: the segment's far end maps a billion pixels away.
    symbol->SetDeviceContent2(canvas.Handle(), 1e-9, -1e-9, 50, 50, 0, 0);
    // The end maps 1e9 pixels right and 5e8 up. Limiting x and y separately would change the
    // slope, so the line has to be shortened along its own direction.
    symbol->DrawLine(MakeSegment(0, 0, 1.0, 0.5).Get(), nullptr, 0, 0);
    // The same direction across the whole window, then on to a point that maps beyond any number.
    symbol->DrawPolyline2d(MakePolyline({{-1.0, -0.5}, {1.0, 0.5}, {1e300, -1e300}}).Get(), nullptr, 0, 0);
    symbol->ReleaseSymbolContent();
    // The last vertex divides out to 1e309, above the largest double of about 1.8e308, and the
    // segment leading to it must not leave pixels off the true line.
    const PixelSet drawn = canvas.NotColor(kWhite);
    ASSERT_FALSE(drawn.empty());
    // From the centre, 49 pixels right is 24.5 up, row 25.5, so either neighbouring row counts. At
    // the left edge, 50 left is 25 down, exactly row 75.
    EXPECT_TRUE(drawn.count({99, 26}) || drawn.count({99, 25}));
    EXPECT_TRUE(drawn.count({0, 75}));
    // Every pixel lies on the segment's true direction: half a pixel up per pixel right.
    for (const auto& [x, y] : drawn) {
        EXPECT_LE(std::abs((50 - y) - (x - 50) / 2.0), 1.0) << x << "," << y;
    }
}

// The corners map a billion pixels outside the window, so no edge of the polygon is in view and
// the fill alone has to show. Leaving out far corners would lose the area, so no white pixel may
// remain.
TEST(UxSymbolFarGeometry, APolygonAroundTheWholeWindowFillsIt) {
    Canvas canvas;
    auto symbol = MakeSymbol(kBlack);
    symbol->SetDeviceContent2(canvas.Handle(), 1e-9, -1e-9, 50, 50, 0, 0);
    auto set = Make<ISet>(CLSID_Set);
    set->Add(MakePolyline({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}}).Get());
    symbol->DrawPolygon(set.Get(), 0, 0);
    symbol->ReleaseSymbolContent();
    EXPECT_TRUE(canvas.WithColor(kWhite).empty());
}

}  // namespace
