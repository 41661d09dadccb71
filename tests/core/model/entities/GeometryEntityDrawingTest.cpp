// Drawing of the geometry entity: what it asks of a display (symbols, filled outlines, array
// copies, technics marks) and what lands on an image through the library's own display.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/core/model/entities/GeometryEntityTestSupport.h"

namespace {

using namespace entity_test;
using core_test::MakePoint;
using view_test::Canvas;
using view_test::kWhite;
using view_test::MakeSymbol;

using core_test::kPi;
using view_test::kBlack;
// Colour expected of the square outlines around the start and lead points and of the dashed lead
// lines.
constexpr OLE_COLOR kMarkGreen = gdi::RGB(10, 20, 10);
constexpr OLE_COLOR kBlue = gdi::RGB(0, 0, 255);
using view_test::kRed;
constexpr OLE_COLOR kYellow = gdi::RGB(255, 225, 0);

// One call to the display, with the symbol's style as it was at the time of the call.
struct DrawCall {
    std::string kind;
    com::ComPtr<IUnknown> geometry;  // Draw's geometry, or the only member of DrawPolygon's set
    // Kept for comparison only and without a reference; the style fields below stay valid whatever
    // later happens to the symbol.
    IUxSymbol* symbol = nullptr;
    double xOffset = 0, yOffset = 0;
    std::vector<double> coordinates;  // DrawPoint: x, y; DrawLine: x1, y1, x2, y2
    SymbolPointType pointType{};
    OLE_COLOR colour = 0;
    double pointSize = 0, angle = 0;
    SymbolLineType lineType{};
};

// A display that notes every drawing call; its transformation shows the map square (0, 0)-(50, 50)
// on 100 x 100 device units, two device units to a map unit.
class RecordingDisplay : public com::Object<com::NoModule, IDisplay> {
public:
    RecordingDisplay() {
        transform->SetFrame(0, 100, 0, 100);
        // At 100 device units for 50 map units, the square of side 10 measures 20 device units,
        // the smallest size at which technics marks are still expected.
        transform->SetVisibleBounds(0, 50, 0, 50);
    }

    HRESULT get_DisplayTransform(IDisplayTransformation** pVal) override { return transform.CopyTo(pVal); }
    HRESULT GetDisableSymbol(IUxSymbol** pVal) override { return disableSymbol.CopyTo(pVal); }
    HRESULT GetSimpleArraySymbol(IUxSymbol** pVal) override { return arraySymbol.CopyTo(pVal); }
    HRESULT Draw(IUxGeEntity2d* pEntity, IUxSymbol* pSym, IExternAttrib*, double x, double y) override {
        Note("Draw", pEntity, pSym, x, y, {});
        return S_OK;
    }
    HRESULT DrawPolygon(ISet* pPolygons, IUxSymbol* pSym, double x, double y) override {
        LONG count = 0;
        pPolygons->get_Count(&count);
        com::ComPtr<IUnknown> only;
        // A set with no member or several leaves this null, so the later comparison with the
        // expected outline fails instead of passing by accident.
        if (count == 1) pPolygons->GetAt(0, only.Put());
        Note("DrawPolygon", only.Get(), pSym, x, y, {});
        return S_OK;
    }
    HRESULT DrawPoint(IUxGePoint2d* pPt, IUxSymbol* pSym, IExternAttrib*, double x, double y) override {
        // NAN stays in place if no point is passed or its coordinates are not delivered. It is
        // near no number, so EXPECT_NEAR then fails.
        double px = NAN, py = NAN;
        if (pPt) pPt->get(&px, &py);
        Note("DrawPoint", pPt, pSym, x, y, {px, py});
        return S_OK;
    }
    HRESULT DrawLine(IUxGeLineSeg2d* pLine, IUxSymbol* pSym, IExternAttrib*, double x, double y) override {
        double x1 = NAN, y1 = NAN, x2 = NAN, y2 = NAN;
        pLine->get(&x1, &y1, &x2, &y2);
        Note("DrawLine", pLine, pSym, x, y, {x1, y1, x2, y2});
        return S_OK;
    }

    HRESULT get_hWnd(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT put_hWnd(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT StartDrawing(OLE_HANDLE, IUxSymbol*) override { return E_NOTIMPL; }
    HRESULT FinishDrawing(IUxSymbol*) override { return E_NOTIMPL; }
    // Drawing calls outside the four recorded ones fail the running test at once. The other
    // unsupported calls merely answer E_NOTIMPL and do not fail a test by themselves.
    HRESULT DrawPolyline(IUxGePolyline2d*, IUxSymbol*, IExternAttrib*, double, double) override { return Unexpected(); }
    HRESULT DrawBound(IUxGeBound2d*, IUxSymbol*, IExternAttrib*, double, double) override { return Unexpected(); }
    HRESULT DrawCircle(IUxGeCircArc2d*, IUxSymbol*, IExternAttrib*, double, double) override { return Unexpected(); }
    HRESULT IsInnerRect(IUxGeBound2d*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT DrawEllipArc(IUxGeEllipArc2d*, IUxSymbol*, IExternAttrib*, double, double) override { return Unexpected(); }
    HRESULT DrawCompositeCurve(IUxGeCompositeCurve2d*, IUxSymbol*, IExternAttrib*, double, double) override {
        return Unexpected();
    }
    HRESULT DrawBezier(IUxGeBezier*, IUxSymbol*, IExternAttrib*, double, double) override { return Unexpected(); }
    HRESULT get_hdc(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT put_hdc(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT GetWndDC(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT ReleaseWndDC(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT GetAnchorSymbol(IUxSymbol**) override { return E_NOTIMPL; }
    HRESULT Draw2(IUxGeEntity2d*, IUxSymbol*, double, double, double, double, double) override { return Unexpected(); }

    // The technics marks: every call after the geometry's own.
    std::vector<DrawCall> MarksAfter(size_t geometryCalls) const {
        // The count is capped at the number of calls, so an empty log gives an empty result and
        // not an iterator past the end. With ten calls and one for the geometry, nine marks
        // remain.
        return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(geometryCalls, calls.size())), calls.end()};
    }

    std::vector<DrawCall> calls;
    // Member initializers run before the constructor's body, so the transformation already exists
    // when the constructor sets its frame and bounds.
    com::ComPtr<IDisplayTransformation> transform = Make<IDisplayTransformation>(CLSID_DisplayTransformation);
    // This symbol and the array symbol are separate objects in separate colours, so a test can
    // tell by pointer or by pixel which one the entity chose.
    com::ComPtr<IUxSymbol> disableSymbol = MakeSymbol(gdi::RGB(200, 200, 200));
    com::ComPtr<IUxSymbol> arraySymbol = MakeSymbol(gdi::RGB(0, 255, 0));

private:
    HRESULT Unexpected() {
        ADD_FAILURE() << "the entity draws through Draw, DrawPolygon, DrawPoint and DrawLine only";
        return E_NOTIMPL;
    }
    void Note(const char* kind, IUnknown* geometry, IUxSymbol* symbol, double x, double y,
              std::vector<double> coordinates) {
        // The identity pointer is stored because one object may be reached through different
        // interface pointers, whose addresses need not be equal.
        DrawCall call{kind, IdentityOf(geometry), symbol, x, y, std::move(coordinates)};
        // Without a symbol the style fields keep their zero values, and the call is still
        // recorded.
        if (symbol) {
            symbol->get_PointType(&call.pointType);
            symbol->get_LineColor(&call.colour);
            symbol->get_PointSize(&call.pointSize);
            symbol->get_Angle(&call.angle);
            symbol->get_LineType(&call.lineType);
        }
        calls.push_back(std::move(call));
    }
};

class EntityDrawing : public ::testing::Test {
protected:
    // Black marks ordinary drawing and blue drawing as selected. Derived fixtures must call this
    // first, since drawing without a given symbol relies on the layer's.
    void SetUp() override {
        layer->symbol = MakeSymbol(kBlack);
        layer->selSymbol = MakeSymbol(kBlue);
    }
    com::ComPtr<IUxDbEntity> EntityOnLayer(const com::ComPtr<IUxGeEntity2d>& geometry) {
        auto entity = MakeEntity(geometry);
        entity->put_Layer(layer.Get());
        return entity;
    }

    com::ComPtr<RecordingDisplay> display = com::MakeObject<RecordingDisplay>();
    com::ComPtr<FakeLayer> layer = LayerShowingMarks();
};

// Pins the order of choice. An entity that is not output takes the disable symbol even when one is
// given; otherwise the given symbol wins, also for a selected entity; after that comes the layer's
// symbol for the kind of drawing. With neither a given symbol nor a layer, the call succeeds and
// draws nothing.
TEST_F(EntityDrawing, TheSymbolIsTheGivenOneTheLayersOrTheDisplaysDisableSymbol) {
    const auto given = MakeSymbol(kRed);
    struct SymbolCase {
        const char* name;
        bool onLayer, selected;
        IUxSymbol* passed;
        VARIANT_BOOL output;
        IUxSymbol* expected;  // null: nothing drawn
    };
    const SymbolCase cases[] = {
        {"given", true, false, given.Get(), VARIANT_TRUE, given.Get()},
        {"layer's", true, false, nullptr, VARIANT_TRUE, layer->symbol.Get()},
        {"layer's selected", true, true, nullptr, VARIANT_TRUE, layer->selSymbol.Get()},
        {"given, selected", true, true, given.Get(), VARIANT_TRUE, given.Get()},
        {"not output", true, false, given.Get(), VARIANT_FALSE, display->disableSymbol.Get()},
        {"none", false, false, nullptr, VARIANT_TRUE, nullptr},
    };
    for (const SymbolCase& c : cases) {
        display->calls.clear();
        // A new entity for each case keeps the layer and output flag of one case out of the next.
        const auto entity = MakeEntity(Square());
        if (c.onLayer) entity->put_Layer(layer.Get());
        entity->put_Output(c.output);
        const HRESULT hr = c.selected ? entity->DrawSelected(display.Get(), c.passed, 1, 2)
                                      : entity->Draw(display.Get(), c.passed, 1, 2);
        ASSERT_EQ(hr, S_OK) << c.name;
        if (!c.expected) {
            EXPECT_TRUE(display->calls.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(display->calls.size(), 1u) << c.name;
        EXPECT_EQ(display->calls[0].symbol, c.expected) << c.name;
        // The two offsets differ, so swapping x and y on the way to the display would be noticed.
        EXPECT_EQ(display->calls[0].xOffset, 1) << c.name;
        EXPECT_EQ(display->calls[0].yOffset, 2) << c.name;
    }
    // An entity without geometry succeeds even with no display at all.
    EXPECT_EQ(MakeEntity()->Draw(nullptr, given.Get(), 0, 0), S_OK);
}

// Two rows of three columns give six calls for each case. A fill mode other than 0 turns the call
// into DrawPolygon, but only for a closed outline; an open polyline or a point is still passed to
// Draw.
TEST_F(EntityDrawing, ClosedOutlinesWithAFillModeAreDrawnAsPolygonsWithEveryArrayCopy) {
    struct FillCase {
        const char* name;
        com::ComPtr<IUxGeEntity2d> geometry;
        LONG fillMode;
        const char* kind;
    };
    const FillCase cases[] = {
        {"closed outline filled", Square(), 1, "DrawPolygon"},
        {"closed outline, mode 2", Square(), 2, "DrawPolygon"},
        {"closed outline unfilled", Square(), 0, "Draw"},
        {"open polyline with a fill mode", OpenPolyline(), 1, "Draw"},
        {"point with a fill mode", MakePoint(5, 5).As<IUxGeEntity2d>(), 1, "Draw"},
    };
    for (const FillCase& c : cases) {
        display->calls.clear();
        const auto entity = EntityOnLayer(c.geometry);
        entity->put_FillMode(c.fillMode);
        entity->put_IsArray(VARIANT_TRUE);
        entity->put_Row(2);
        entity->put_Column(3);
        // Column and row offsets are gaps between neighbouring copies, not distances between their
        // origins: a box 10 wide repeats every 10 + 2 = 12 along x.
        entity->put_ColumnOffset(2);
        entity->put_RowOffset(1);
        entity->put_OffsetCWRow(3);
        entity->put_OffsetCWCol(-1);
        ASSERT_EQ(entity->Draw(display.Get(), nullptr, 100, 200), S_OK) << c.name;

        // The size is taken from the entity because the cases differ in size; a point, for one,
        // has no side of 10.
        com::ComPtr<IUxGeBound2d> bound;
        entity->GetBound(bound.Put());
        double w = 0, h = 0;
        bound->GetWidth(&w);
        bound->GetHeight(&h);
        // Row by row; odd rows shift 3 along x, odd columns -1 along y.
        const Xy offsets[] = {
            {0, 0}, {w + 2, -1}, {2 * (w + 2), 0}, {3, h + 1}, {w + 2 + 3, h + 1 - 1}, {2 * (w + 2) + 3, h + 1}};
        // This must stop the test on a wrong count, because the loop below indexes the calls by
        // copy number.
        ASSERT_EQ(display->calls.size(), std::size(offsets)) << c.name;
        for (size_t i = 0; i < std::size(offsets); ++i) {
            const DrawCall& call = display->calls[i];
            const std::string what = std::string(c.name) + ", copy " + std::to_string(i);
            EXPECT_EQ(call.kind, c.kind) << what;
            EXPECT_EQ(call.geometry, IdentityOf(c.geometry.Get())) << what;
            // Only the first copy uses the entity's own symbol; the other five use the display's
            // array symbol.
            EXPECT_EQ(call.symbol, i == 0 ? layer->symbol.Get() : display->arraySymbol.Get()) << what;
            // The offsets passed to Draw are added to each copy's own. For a box of 10 by 10, copy
            // 4, in the second row and second column, lands at 100 + 15 and 200 + 10.
            EXPECT_NEAR(call.xOffset, 100 + offsets[i].x, 1e-9) << what;
            EXPECT_NEAR(call.yOffset, 200 + offsets[i].y, 1e-9) << what;
        }
    }
}

// The marks of a closed square (0, 0)-(10, 10), 20 device units wide on the display, with lead
// points, technics shown, start parameter 2.3: the start point S lies at (7, 10) on the top side.
class TechnicsMarks : public EntityDrawing {
protected:
    void SetUp() override {
        EntityDrawing::SetUp();
        technics->put_bShowTechnics(VARIANT_TRUE);
        // The whole part of the parameter picks a side and the fraction the place on it. Side 2
        // runs from (10, 10) to (0, 10), so 2.3 is three tenths along it, at (7, 10).
        technics->put_ImportPointParam(2.3);
        technics->put_ImportPoint(MakePoint(-5, 5).Get());
        technics->put_ExportPoint(MakePoint(15, 5).Get());
    }
    // Draws the entity once and returns what followed the outline. The first call is dropped as
    // the outline itself, so this fits only an entity drawn with a single call, not an array.
    std::vector<DrawCall> Marks() {
        display->calls.clear();
        EXPECT_EQ(entity->Draw(display.Get(), nullptr, 1, 2), S_OK);
        for (const DrawCall& call : display->calls) {
            // Calls with the layer's symbol are the geometry's own. The marks must hand on the
            // drawing offset unchanged, so their coordinates can be compared without it.
            if (call.symbol != layer->symbol.Get()) {
                EXPECT_EQ(call.xOffset, 1);
                EXPECT_EQ(call.yOffset, 2);
            }
        }
        return display->MarksAfter(1);
    }

    com::ComPtr<IUxDbEntity> entity = EntityOnLayer(Square());
    // Must stay below entity: members are initialized in the order of declaration, and this one is
    // obtained from that one.
    com::ComPtr<ITechnicsProp> technics = TechnicsOf(entity);
};

struct Mark {
    const char* kind;
    SymbolPointType type;
    OLE_COLOR colour;
    double size;
    SymbolLineType line;
    std::vector<double> at;
};

// The assertions here leave only this function, not the test that called it. A caller that goes on
// to use the marks has to check the count itself first.
void ExpectMarks(const std::vector<DrawCall>& calls, const std::vector<Mark>& expected, const std::string& name) {
    ASSERT_EQ(calls.size(), expected.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string what = name + ", mark " + std::to_string(i);
        const DrawCall& call = calls[i];
        const Mark& mark = expected[i];
        EXPECT_EQ(call.kind, mark.kind) << what;
        EXPECT_EQ(call.colour, mark.colour) << what;
        EXPECT_EQ(call.pointSize, mark.size) << what;
        EXPECT_EQ(call.lineType, mark.line) << what;
        // The point type has no meaning for a line, so the spSquare written in the DrawLine rows
        // of the tables is not compared.
        if (call.kind == "DrawPoint") {
            EXPECT_EQ(call.pointType, mark.type) << what;
        }
        ASSERT_EQ(call.coordinates.size(), mark.at.size()) << what;
        for (size_t k = 0; k < mark.at.size(); ++k) EXPECT_NEAR(call.coordinates[k], mark.at[k], 1e-9) << what;
    }
}

TEST_F(TechnicsMarks, AClosedOutlineShowsStartLeadPointsAndArrowInOrder) {
    const auto marks = Marks();
    // Guards the call to back() at the end, which needs at least one mark.
    ASSERT_EQ(marks.size(), 9u);
    // Each lead point takes three calls: a filled square, a green outline over it and a dashed
    // line from the start point. The line type is compared for point marks too. The last two marks
    // are expected dashed here but solid on an open curve, which has no lead lines.
    ExpectMarks(marks,
                {
                    {"DrawPoint", spSquare, kMarkGreen, 3, SymLS_SOLID, {7, 10}},
                    {"DrawPoint", spFillSquare, kBlue, 3, SymLS_SOLID, {-5, 5}},
                    {"DrawPoint", spSquare, kMarkGreen, 3, SymLS_SOLID, {-5, 5}},
                    {"DrawLine", spSquare, kMarkGreen, 3, SymLS_DASH, {7, 10, -5, 5}},
                    {"DrawPoint", spFillSquare, kRed, 3, SymLS_SOLID, {15, 5}},
                    {"DrawPoint", spSquare, kMarkGreen, 3, SymLS_SOLID, {15, 5}},
                    {"DrawLine", spSquare, kMarkGreen, 3, SymLS_DASH, {7, 10, 15, 5}},
                    {"DrawPoint", spFillSquare, kYellow, 2, SymLS_DASH, {7, 10}},
                    // Along the curve the arrow sits at parameter 2.65, on the top side running left.
                    {"DrawPoint", spArrow, kRed, 2, SymLS_DASH, {3.5, 10}},
                },
                "along the curve");
    // The remainder removes whole turns, so an angle of -pi would count as equal to pi.
    EXPECT_NEAR(std::remainder(marks.back().angle - kPi, 2 * kPi), 0, 1e-9);
}

// On a closed curve the arrow stands midway between the start and a whole parameter: 2.65 between
// 2.3 and 3 going along, 1.65 between 1 and 2.3 going against. At the ends it wraps round: from 4
// along, it stands on the first side at (5, 0); from 0 against, on the last side at (0, 5).
TEST_F(TechnicsMarks, TheArrowSitsHalfASpanOnInTheDirectionOfMachining) {
    struct ArrowCase {
        const char* name;
        com::ComPtr<IUxGeEntity2d> geometry;
        double start;
        VARIANT_BOOL along;
        Xy at;
        double angle;
    };
    const ArrowCase cases[] = {
        // Against the curve from 2.3: parameter 1.65 on the right side, pointing down.
        {"closed, against", Square(), 2.3, VARIANT_FALSE, {10, 6.5}, 1.5 * kPi},
        {"closed, along from the end", Square(), 4, VARIANT_TRUE, {5, 0}, 0},
        {"closed, against from the start", Square(), 0, VARIANT_FALSE, {0, 5}, 0.5 * kPi},
        {"open, along", OpenPolyline(), 2.3, VARIANT_TRUE, {5, 0}, 0},
        {"open, against", OpenPolyline(), 2.3, VARIANT_FALSE, {0, 15}, 1.5 * kPi},
    };
    for (const ArrowCase& c : cases) {
        // One entity serves all the cases, so each case sets geometry, direction and start anew;
        // otherwise the values of the previous case would remain.
        entity->put_Geometry(c.geometry.Get());
        technics->put_OutPrintDir(c.along);
        technics->put_ImportPointParam(c.start);
        const auto marks = Marks();
        // The arrow is the last mark drawn. Stopping on an empty list keeps back() from being
        // called on it.
        ASSERT_FALSE(marks.empty()) << c.name;
        const DrawCall& arrow = marks.back();
        EXPECT_EQ(arrow.pointType, spArrow) << c.name;
        ASSERT_EQ(arrow.coordinates.size(), 2u) << c.name;
        EXPECT_NEAR(arrow.coordinates[0], c.at.x, 1e-9) << c.name;
        EXPECT_NEAR(arrow.coordinates[1], c.at.y, 1e-9) << c.name;
        EXPECT_NEAR(std::remainder(arrow.angle - c.angle, 2 * kPi), 0, 1e-9) << c.name;
    }
}

// The lead points from SetUp are still set on the entity, yet only the start square, its yellow
// filling and the arrow are expected. The start point is the same (7, 10) as on the square.
TEST_F(TechnicsMarks, AnOpenCurveShowsNoLeadPoints) {
    entity->put_Geometry(OpenPolyline().Get());
    const auto marks = Marks();
    ExpectMarks(marks,
                {
                    {"DrawPoint", spSquare, kMarkGreen, 3, SymLS_SOLID, {7, 10}},
                    {"DrawPoint", spFillSquare, kYellow, 2, SymLS_SOLID, {7, 10}},
                    {"DrawPoint", spArrow, kRed, 2, SymLS_SOLID, {5, 0}},
                },
                "open");
}

// Each case spoils one condition of an otherwise complete setup and expects every mark to vanish
// while the drawing itself still succeeds.
TEST_F(TechnicsMarks, MarksNeedALayerThatAsksForThemAStartOnTheCurveAndRoomOnScreen) {
    struct HiddenCase {
        const char* name;
        std::function<void()> change;
    };
    const HiddenCase cases[] = {
        {"technics hidden", [&] { technics->put_bShowTechnics(VARIANT_FALSE); }},
        {"layer without bit 0", [&] { layer->externProperty = 2; }},
        {"no start parameter", [&] { technics->put_ImportPointParam(-1); }},
        {"start beyond the end", [&] { technics->put_ImportPointParam(4.5); }},
        {"a point", [&] { entity->put_Geometry(MakePoint(5, 5).As<IUxGeEntity2d>().Get()); }},
        {"19 device units wide", [&] { display->transform->SetVisibleBounds(0, 100 * 10 / 19.0, 0, 100 * 10 / 19.0); }},
    };
    for (const HiddenCase& c : cases) {
        // SetUp restores the technics values but not the layer's property, the geometry or the
        // visible bounds. Those are reset by hand, and the change comes last so that nothing
        // undoes it.
        SetUp();
        layer->externProperty = 1;
        entity->put_Geometry(Square().Get());
        display->transform->SetVisibleBounds(0, 50, 0, 50);
        c.change();
        EXPECT_TRUE(Marks().empty()) << c.name;
    }
    // 20 device units are enough, and 19 are not.
    SetUp();
    double perUnit = 0;
    display->transform->SetVisibleBounds(0, 50, 0, 50);
    display->transform->ToPoints(1.0, &perUnit);
    ASSERT_NEAR(perUnit * 10, 20, 1e-9);
    // The counterpart to the empty results above: with every condition met, marks do appear, so
    // the cases are not empty for some common reason.
    EXPECT_FALSE(Marks().empty());
    // Confirms only that these bounds really give 19 device units; that the marks are then hidden
    // is checked by the last case of the table.
    display->transform->SetVisibleBounds(0, 100 * 10 / 19.0, 0, 100 * 10 / 19.0);
    display->transform->ToPoints(1.0, &perUnit);
    ASSERT_NEAR(perUnit * 10, 19, 1e-9);
}

// Through the library's display onto an image: the map square (0, 0)-(100, 100) pixel for pixel,
// map (x, y) at pixel (x, 100 - y).
class EntityOnImage : public ::testing::Test {
protected:
    void SetUp() override {
        com::ComPtr<IDisplayTransformation> transform;
        // Stops the setup when there is no transformation, since the next lines call through the
        // pointer.
        ASSERT_EQ(display->get_DisplayTransform(transform.Put()), S_OK);
        transform->SetFrame(0, 100, 0, 100);
        transform->SetVisibleBounds(0, 100, 0, 100);
        display->put_hdc(canvas.Handle());
        layer->symbol = MakeSymbol(kBlack);
    }
    // Device y runs downwards, so map (40, 20) is read at pixel (40, 80). The conversion to int
    // cuts off fractions; the tests pass whole coordinates.
    gdi::COLORREF AtMap(double x, double y) const { return canvas.At(int(x), int(100 - y)); }

    // Declared before the display so that it is destroyed after it, because the display is given
    // the canvas's handle.
    Canvas canvas;
    com::ComPtr<IDisplay> display = Make<IDisplay>(CLSID_Display);
    com::ComPtr<FakeLayer> layer = LayerShowingMarks();
};

TEST_F(EntityOnImage, FillModeFillsClosedOutlinesOnly) {
    struct ImageCase {
        const char* name;
        com::ComPtr<IUxGeEntity2d> geometry;
        LONG fillMode;
        gdi::COLORREF inside;
    };
    const ImageCase cases[] = {
        {"filled square", Square(20, 20, 40), 1, kBlack},
        {"unfilled square", Square(20, 20, 40), 0, kWhite},
        {"open polyline with a fill mode", MakePolyline({{20, 20}, {60, 20}, {60, 60}, {20, 60}}).As<IUxGeEntity2d>(),
         1, kWhite},
    };
    for (const ImageCase& c : cases) {
        // All cases share one canvas; without clearing, the black filling of the first would still
        // be there when the second is read.
        canvas.image.fill(Qt::white);
        const auto entity = MakeEntity(c.geometry);
        entity->put_Layer(layer.Get());
        entity->put_FillMode(c.fillMode);
        ASSERT_EQ(entity->Draw(display.Get(), nullptr, 0, 0), S_OK) << c.name;
        // The shapes cover 20 to 60 both ways, so (40, 40) is well inside, (40, 20) lies on the
        // bottom side and (80, 40) is clear of the shape.
        EXPECT_EQ(AtMap(40, 40), c.inside) << c.name;
        EXPECT_EQ(AtMap(40, 20), kBlack) << c.name << ": bottom side";
        EXPECT_EQ(AtMap(80, 40), kWhite) << c.name << ": outside";
    }
}

TEST_F(EntityOnImage, ArrayCopiesAreDrawnInTheArraySymbolsColourAndMarksOnTheFirstOnly) {
    const auto entity = MakeEntity(Square(10, 10, 20));
    entity->put_Layer(layer.Get());
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Column(2);
    // The gap of 10 is added to the width of 20, so the copy starts 30 further on: the square from
    // x 10 to 30 is repeated from 40 to 60.
    entity->put_ColumnOffset(10);
    const auto technics = TechnicsOf(entity);
    technics->put_bShowTechnics(VARIANT_TRUE);
    // Halfway along the bottom side, at (20, 10). One map unit is one pixel here, so the side of
    // 20 is just long enough for marks to be shown.
    technics->put_ImportPointParam(0.5);
    ASSERT_EQ(entity->Draw(display.Get(), nullptr, 0, 0), S_OK);
    // Both probes lie on a left side at y 25, away from the marks at the bottom: x 10 belongs to
    // the original and x 40 to the copy.
    EXPECT_EQ(AtMap(10, 25), kBlack);
    EXPECT_EQ(AtMap(40, 25), gdi::RGB(0, 255, 0));
    // The start point (20, 10) is a yellow square; the arrow at parameter 0.75 is red.
    EXPECT_EQ(AtMap(20, 10), kYellow);
    int red = 0;
    // Only y is flipped on the image, so a pixel's x is also its map x. The range 20 to 30
    // surrounds the arrow's expected place at x 25.
    for (const auto& pixel : canvas.WithColor(kRed)) red += pixel.first >= 20 && pixel.first <= 30 ? 1 : 0;
    EXPECT_GT(red, 0);
    // The copy, from x 40 to 60, carries no marks.
    EXPECT_EQ(AtMap(50, 10), gdi::RGB(0, 255, 0));
    // No red may reach x 40, where the copy begins.
    for (const auto& pixel : canvas.WithColor(kRed)) EXPECT_LT(pixel.first, 40);
}

}  // namespace
