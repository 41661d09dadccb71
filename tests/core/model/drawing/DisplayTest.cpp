/*
 * Drives a display through its COM interface and judges it by the return codes, the pixels left on
 * a canvas and the pen, brush and raster mode of the drawing context afterwards. The fixture sets
 * the display's transformation and then attaches a canvas, so map units and pixels have the same
 * size and a map point (x, y) lands on pixel (x, 100 - y). Tests that change the mapping or attach
 * a second canvas do so through that same shared display. Two small geometry doubles stand in
 * where a real shape could not provoke the case: one with a type code but no matching interface,
 * and one composite that returns its own curves.
 */
#include <cmath>
#include <functional>

#include "tests/core/model/view/ViewTestSupport.h"

namespace {

using namespace view_test;

// A geometry that reports a type code and answers no geometry interface of its own.
class TypeOnlyEntity : public com::Object<com::NoModule, IUxGeEntity2d> {
public:
    explicit TypeOnlyEntity(UXGEOTYPE type) : type_(type) {}
    // The reported type is the one useful answer this object gives. A caller that picks a drawing
    // routine from it and then asks for the matching curve interface gets nothing, which is the
    // situation the tests need.
    HRESULT get_type(UXGEOTYPE* pVal) override {
        *pVal = type_;
        return S_OK;
    }
    HRESULT isKindOf(UXGEOTYPE, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT setValue(IUxGeEntity2d*) override { return E_NOTIMPL; }
    HRESULT isEqualTo(IUxGeEntity2d*, IUxGeTol*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT isOn(IUxGePoint2d*, IUxGeTol*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT boundBlock(IUxGeBound2d**) override { return E_NOTIMPL; }
    HRESULT Move(double, double) override { return E_NOTIMPL; }
    HRESULT Scale(IUxGePoint2d*, double, double) override { return E_NOTIMPL; }
    HRESULT Rotate(double, IUxGePoint2d*) override { return E_NOTIMPL; }
    HRESULT mirror(IUxGeLineSeg2d*) override { return E_NOTIMPL; }

private:
    UXGEOTYPE type_;
};

// A composite curve holding the curves it is given.
class CompositeDouble : public com::Object<com::NoModule, IUxGeCompositeCurve2d> {
public:
    HRESULT set(IUxGeCompositeCurve2d*) override { return E_NOTIMPL; }
    // Takes its own reference to the curve, so a caller may pass a temporary that dies at the end
    // of the statement. The flag argument is never written, which is why the tests can pass null
    // for it.
    HRESULT AddCurve(IUxGeCurve2d* pCurve, VARIANT_BOOL*) override {
        curves_.emplace_back(pCurve);
        return S_OK;
    }
    HRESULT DeleteBeginCurve() override { return E_NOTIMPL; }
    HRESULT DeleteEndCurve() override { return E_NOTIMPL; }
    HRESULT GetCount(LONG* pRes) override {
        *pRes = static_cast<LONG>(curves_.size());
        return S_OK;
    }
    HRESULT GetCurve(LONG nIndex, IUxGeCurve2d** pRes) override {
        // Valid indices run from 0 to the count minus 1; at() throws for others instead of
        // returning an error code. CopyTo hands the caller a separate reference, so the stored one
        // stays valid for the next draw.
        return curves_.at(static_cast<size_t>(nIndex)).CopyTo(pRes);
    }
    HRESULT Normalize(VARIANT_BOOL*) override { return E_NOTIMPL; }

private:
    std::vector<com::ComPtr<IUxGeCurve2d>> curves_;
};

// A display on a 100 x 100 canvas showing the map square (0, 0)-(100, 100) pixel for pixel.
class DisplayDrawing : public ::testing::Test {
protected:
    // The fatal assertion keeps the test body from running with a null transform. Frame and
    // visible bounds have the same extent, giving a scale of 1, so expected pixels can be worked
    // out by hand: map (30, 10) is pixel (30, 90).
    void SetUp() override {
        ASSERT_EQ(display->get_DisplayTransform(transform.Put()), S_OK);
        transform->SetFrame(0, 100, 0, 100);
        transform->SetVisibleBounds(0, 100, 0, 100);
        display->put_hdc(canvas.Handle());
    }

    // Snapshot of what a drawing call may change in a context. The defaulted comparison covers all
    // three members, so a leftover pen, brush or raster mode each makes two snapshots differ.
    struct ContextState {
        gdi::Pen pen;
        gdi::Brush brush;
        int rop2;
        friend bool operator==(const ContextState&, const ContextState&) = default;
    };
    ContextState State() const { return {canvas.dc.GetCurrentPen(), canvas.dc.GetCurrentBrush(), canvas.dc.GetROP2()}; }

    // Declared before the display so that it is destroyed after it: the display holds this
    // canvas's handle and must not outlive it.
    Canvas canvas;
    com::ComPtr<IDisplay> display = Make<IDisplay>(CLSID_Display);
    com::ComPtr<IDisplayTransformation> transform;
    com::ComPtr<IUxSymbol> symbol = MakeSymbol(kBlack);
};

TEST(Display, OwnsOneTransformationAndThreeSymbols) {
    auto display = Make<IDisplay>(CLSID_Display);
    com::ComPtr<IDisplayTransformation> first, second;
    ASSERT_EQ(display->get_DisplayTransform(first.Put()), S_OK);
    ASSERT_EQ(display->get_DisplayTransform(second.Put()), S_OK);
    // Comparing pointers, not values, shows that repeated calls return the same object, so changes
    // made through one pointer are seen through the other. The fixture depends on this when it
    // configures the transform it fetched.
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(display->get_DisplayTransform(nullptr), E_POINTER);

    struct SymbolCase {
        const char* name;
        std::function<HRESULT(IUxSymbol**)> get;
        gdi::COLORREF colour;
    };
    const SymbolCase cases[] = {
        {"anchor", [&](IUxSymbol** s) { return display->GetAnchorSymbol(s); }, gdi::RGB(0, 128, 0)},
        {"simple array", [&](IUxSymbol** s) { return display->GetSimpleArraySymbol(s); }, gdi::RGB(0, 255, 0)},
        {"disable", [&](IUxSymbol** s) { return display->GetDisableSymbol(s); }, gdi::RGB(200, 200, 200)},
    };
    for (const SymbolCase& c : cases) {
        com::ComPtr<IUxSymbol> a, b;
        ASSERT_EQ(c.get(a.Put()), S_OK) << c.name;
        ASSERT_EQ(c.get(b.Put()), S_OK) << c.name;
        EXPECT_EQ(a.Get(), b.Get()) << c.name;
        OLE_COLOR colour = 0;
        a->get_LineColor(&colour);
        EXPECT_EQ(colour, c.colour) << c.name;
        SymbolPointType type{};
        a->get_PointType(&type);
        EXPECT_EQ(type, spCircle) << c.name;
        // A null output is accepted here, unlike in get_DisplayTransform, which answers E_POINTER.
        EXPECT_EQ(c.get(nullptr), S_OK) << c.name;
    }
}

TEST(Display, KeepsItsWindowAndContextHandles) {
    auto display = Make<IDisplay>(CLSID_Display);
    // Starts at a value no getter should report, so a getter that returned S_OK without writing
    // its output would fail the comparison with 0.
    OLE_HANDLE handle = -1;
    ASSERT_EQ(display->get_hdc(&handle), S_OK);
    EXPECT_EQ(handle, 0);
    ASSERT_EQ(display->get_hWnd(&handle), S_OK);
    EXPECT_EQ(handle, 0);
    Canvas canvas;
    display->put_hdc(canvas.Handle());
    display->get_hdc(&handle);
    EXPECT_EQ(handle, canvas.Handle());
    EXPECT_EQ(display->get_hdc(nullptr), E_POINTER);
    EXPECT_EQ(display->get_hWnd(nullptr), E_POINTER);
}

TEST_F(DisplayDrawing, DrawDispatchesByTypeAndLeavesTheContextAsItFoundIt) {
    struct DrawCase {
        const char* name;
        com::ComPtr<IUxGeEntity2d> geometry;
        std::pair<int, int> drawnPixel;
    };
    auto pointSymbol = MakeSymbol(kBlack);
    // Each pixel lies on the shape after the y flip. The bound spans 70 to 90 both ways, so its
    // top edge at y = 90 passes through (80, 10); the circle of radius 20 reaches its rightmost
    // point at (70, 50); the Bezier control points all have y = 40, so the curve is a straight
    // line on row 60.
    const DrawCase cases[] = {
        {"point", core_test::MakePoint(50, 50).As<IUxGeEntity2d>(), {50, 50}},
        {"line", MakeSegment(10, 10, 60, 10).As<IUxGeEntity2d>(), {30, 90}},
        {"polyline", MakePolyline({{10, 20}, {10, 70}}).As<IUxGeEntity2d>(), {10, 50}},
        {"bound", MakeBound(70, 90, 70, 90).As<IUxGeEntity2d>(), {80, 10}},
        {"circle", MakeCircle(50, 50, 20).As<IUxGeEntity2d>(), {70, 50}},
        {"Bezier chain", MakeBezier({{10, 40}, {20, 40}, {30, 40}, {40, 40}}).As<IUxGeEntity2d>(), {20, 60}},
    };
    const ContextState before = State();
    for (const DrawCase& c : cases) {
        // A new canvas per shape keeps an earlier shape's black pixels from satisfying a later
        // check. Its context is also new, so the state to compare with has to be read again before
        // drawing.
        Canvas fresh;
        display->put_hdc(fresh.Handle());
        const ContextState freshBefore{fresh.dc.GetCurrentPen(), fresh.dc.GetCurrentBrush(), fresh.dc.GetROP2()};
        ASSERT_EQ(display->Draw(c.geometry.Get(), symbol.Get(), nullptr, 0, 0), S_OK) << c.name;
        EXPECT_EQ(fresh.At(c.drawnPixel.first, c.drawnPixel.second), kBlack) << c.name;
        const ContextState after{fresh.dc.GetCurrentPen(), fresh.dc.GetCurrentBrush(), fresh.dc.GetROP2()};
        EXPECT_EQ(after, freshBefore) << c.name;
    }
    // The display still holds the handle of the last loop canvas, which has been destroyed by now,
    // so the fixture's canvas is attached again.
    display->put_hdc(canvas.Handle());
    EXPECT_EQ(State(), before);
}

TEST_F(DisplayDrawing, NurbsCurvesUnansweredTypesDraw2AndMissingArgumentsDrawNothing) {
    auto nurbs = com::MakeObject<TypeOnlyEntity>(UxNurbCurve2dType);
    auto unknown = com::MakeObject<TypeOnlyEntity>(static_cast<UXGEOTYPE>(42));
    // Claims to be a polyline but offers no polyline interface, so the type code alone would
    // choose a routine that has nothing to draw. The call is still expected to succeed.
    auto notAPolyline = com::MakeObject<TypeOnlyEntity>(UxPolyline2dType);
    auto line = MakeSegment(10, 10, 60, 10);
    auto entity = line.As<IUxGeEntity2d>();
    EXPECT_EQ(display->Draw(nurbs.Get(), symbol.Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(display->Draw(unknown.Get(), symbol.Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(display->Draw(notAPolyline.Get(), symbol.Get(), nullptr, 0, 0), S_OK);
    // The geometry and symbol are both valid here, so the blank canvas checked at the end shows
    // that Draw2 itself draws nothing.
    EXPECT_EQ(display->Draw2(entity.Get(), symbol.Get(), 0, 0, 0, 0, 0), S_OK);
    EXPECT_EQ(display->Draw(entity.Get(), nullptr, nullptr, 0, 0), S_OK);
    EXPECT_EQ(display->Draw(nullptr, symbol.Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(display->DrawLine(line.Get(), nullptr, nullptr, 0, 0), S_OK);
    EXPECT_EQ(display->DrawPolyline(nullptr, symbol.Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(display->DrawCircle(nullptr, symbol.Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(display->DrawEllipArc(nullptr, symbol.Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(display->DrawBezier(nullptr, symbol.Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(display->DrawCompositeCurve(nullptr, symbol.Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(display->DrawPolygon(nullptr, symbol.Get(), 0, 0), S_OK);
    // One check covers all the calls above, since they share this canvas: a single stray pixel
    // from any of them fails it.
    EXPECT_TRUE(canvas.NotColor(kWhite).empty());
}

TEST_F(DisplayDrawing, TheMappingFollowsTheFrameAndAMirroredXAxis) {
    // Moves the frame away from the canvas origin while keeping the scale at 1. Map x = 0 goes to
    // pixel 20 and map y = 0 to row 80, so the segment from (0, 10) to (20, 10) lies on row 70
    // from pixel 20 towards pixel 40.
    transform->SetFrame(20, 70, 30, 80);
    transform->SetVisibleBounds(0, 50, 0, 50);
    ASSERT_EQ(display->DrawLine(MakeSegment(0, 10, 20, 10).Get(), symbol.Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(canvas.At(20, 70), kBlack);
    EXPECT_EQ(canvas.At(39, 70), kBlack);
    // The end point itself is not painted: the segment ends at pixel 40, and 39 is the last black
    // one.
    EXPECT_EQ(canvas.At(40, 70), kWhite);

    // The mirrored line is drawn on its own canvas so that the first line cannot affect the
    // result. With x reversed, map 0 goes to the right frame edge at 70 and map 20 to 50, so the
    // line runs leftwards and now leaves out pixel 50.
    Canvas mirrored;
    display->put_hdc(mirrored.Handle());
    transform->put_XReverseDirection(VARIANT_TRUE);
    display->DrawLine(MakeSegment(0, 10, 20, 10).Get(), symbol.Get(), nullptr, 0, 0);
    EXPECT_EQ(mirrored.At(70, 70), kBlack);
    EXPECT_EQ(mirrored.At(51, 70), kBlack);
    EXPECT_EQ(mirrored.At(50, 70), kWhite);
}

TEST_F(DisplayDrawing, ArrowMarkersFollowTheMirroredAxisButTheCircleArrowDoesNot) {
    struct ArrowCase {
        SymbolPointType type;
        VARIANT_BOOL mirrored;
        bool pointsRight;
    };
    // The mirrored rows differ between the two markers: the plain arrow turns round with the axis,
    // the circle arrow keeps pointing right.
    const ArrowCase cases[] = {{spArrow, VARIANT_FALSE, true},
                               {spArrow, VARIANT_TRUE, false},
                               {spCircleArrow, VARIANT_FALSE, true},
                               {spCircleArrow, VARIANT_TRUE, true}};
    for (const ArrowCase& c : cases) {
        Canvas fresh;
        display->put_hdc(fresh.Handle());
        // The transform and symbol are shared by all passes, so both settings are written each
        // time instead of relying on the previous pass. The point stays at pixel (50, 50) when
        // mirrored, because 100 - 50 is 50, so the same sample pixels serve both directions.
        transform->put_XReverseDirection(c.mirrored);
        symbol->put_PointType(c.type);
        display->DrawPoint(core_test::MakePoint(50, 50).Get(), symbol.Get(), nullptr, 0, 0);
        const PixelSet drawn = fresh.NotColor(kWhite);
        ASSERT_FALSE(drawn.empty());
        // An arrow's strokes trail behind its tip, so ink to the left of the centre means it
        // points right. Either of the two sample pixels, one above and one below the centre row,
        // is enough.
        const bool strokesLeft = drawn.count({43, 46}) > 0 || drawn.count({43, 53}) > 0;
        const bool strokesRight = drawn.count({56, 46}) > 0 || drawn.count({56, 53}) > 0;
        EXPECT_EQ(strokesLeft, c.pointsRight) << c.type << " " << c.mirrored;
        EXPECT_EQ(strokesRight, !c.pointsRight) << c.type << " " << c.mirrored;
    }
}

TEST_F(DisplayDrawing, StartDrawingBindsToTheGivenContextWithoutKeepingIt) {
    Canvas other;
    ASSERT_EQ(display->StartDrawing(other.Handle(), symbol.Get()), S_OK);
    // Draws through the symbol, not the display: between StartDrawing and FinishDrawing the symbol
    // is bound to a context and can be used directly.
    symbol->DrawLine(MakeSegment(10, 10, 60, 10).Get(), nullptr, 0, 0);
    ASSERT_EQ(display->FinishDrawing(symbol.Get()), S_OK);
    EXPECT_EQ(other.At(30, 90), kBlack);
    // Must be checked before the next drawing, which goes to this canvas on purpose.
    EXPECT_TRUE(canvas.NotColor(kWhite).empty());
    OLE_HANDLE hdc = 0;
    display->get_hdc(&hdc);
    EXPECT_EQ(hdc, canvas.Handle());

    // A zero handle falls back to the context the display already holds, so the same segment now
    // appears on the fixture's canvas.
    ASSERT_EQ(display->StartDrawing(0, symbol.Get()), S_OK);
    symbol->DrawLine(MakeSegment(10, 10, 60, 10).Get(), nullptr, 0, 0);
    display->FinishDrawing(symbol.Get());
    EXPECT_EQ(canvas.At(30, 90), kBlack);

    // The symbol is required to start drawing, yet finishing without one succeeds.
    EXPECT_EQ(display->StartDrawing(0, nullptr), E_POINTER);
    EXPECT_EQ(display->FinishDrawing(nullptr), S_OK);
}

TEST_F(DisplayDrawing, OffsetsShiftTheDrawnCopyOnly) {
    auto line = MakeSegment(10, 10, 60, 10);
    // The offsets are in map units and are added before the mapping: (10, 10) becomes (15, 30),
    // which is pixel (15, 70). Row 90, where the line would lie without offsets, stays white.
    display->DrawLine(line.Get(), symbol.Get(), nullptr, 5, 20);
    EXPECT_EQ(canvas.At(15, 70), kBlack);
    EXPECT_EQ(canvas.At(30, 90), kWhite);
    // Reads the caller's segment back to show that the shift was not applied to it.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    line->get(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 10);
    EXPECT_EQ(y1, 10);
}

TEST_F(DisplayDrawing, ACompositeCurveIsDrawnPieceByPiece) {
    auto composite = com::MakeObject<CompositeDouble>();
    // The two pieces are of different kinds, so each has to be drawn as its own type. They meet at
    // (60, 10); the second rises from there to (60, 60) and crosses pixel (60, 60) at map y = 40.
    composite->AddCurve(MakeSegment(10, 10, 60, 10).As<IUxGeCurve2d>().Get(), nullptr);
    composite->AddCurve(MakePolyline({{60, 10}, {60, 60}}).As<IUxGeCurve2d>().Get(), nullptr);
    const ContextState before = State();
    ASSERT_EQ(display->DrawCompositeCurve(composite.Get(), symbol.Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(canvas.At(30, 90), kBlack);
    EXPECT_EQ(canvas.At(60, 60), kBlack);
    EXPECT_EQ(State(), before);
}

TEST_F(DisplayDrawing, ACompositeThatHoldsItselfDrawsItsPiecesAndEnds) {
    // Its second piece is itself, reached again through the display's dispatch by its type code.
    class SelfHolding : public com::Object<com::NoModule, IUxGeCompositeCurve2d, IUxGeCurve2d> {
    public:
        HRESULT set(IUxGeCompositeCurve2d*) override { return E_NOTIMPL; }
        HRESULT AddCurve(IUxGeCurve2d*, VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT DeleteBeginCurve() override { return E_NOTIMPL; }
        HRESULT DeleteEndCurve() override { return E_NOTIMPL; }
        HRESULT GetCount(LONG* pRes) override {
            *pRes = 2;
            return S_OK;
        }
        HRESULT GetCurve(LONG nIndex, IUxGeCurve2d** pRes) override {
            if (nIndex == 0) return MakeSegment(10, 10, 60, 10).As<IUxGeCurve2d>().CopyTo(pRes);
            // Builds the reference to itself on demand and keeps none in a member, so the object
            // does not hold itself alive. The cast picks the curve interface among the bases, and
            // the composite type code it reports leads a dispatching caller back to these same
            // pieces.
            return com::ComPtr<IUxGeCurve2d>(static_cast<IUxGeCurve2d*>(this)).CopyTo(pRes);
        }
        HRESULT Normalize(VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT get_type(UXGEOTYPE* pVal) override {
            *pVal = UxCompositeCurve2dType;
            return S_OK;
        }
        HRESULT isKindOf(UXGEOTYPE, VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT setValue(IUxGeEntity2d*) override { return E_NOTIMPL; }
        HRESULT isEqualTo(IUxGeEntity2d*, IUxGeTol*, VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT isOn(IUxGePoint2d*, IUxGeTol*, VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT boundBlock(IUxGeBound2d**) override { return E_NOTIMPL; }
        HRESULT Move(double, double) override { return E_NOTIMPL; }
        HRESULT Scale(IUxGePoint2d*, double, double) override { return E_NOTIMPL; }
        HRESULT Rotate(double, IUxGePoint2d*) override { return E_NOTIMPL; }
        HRESULT mirror(IUxGeLineSeg2d*) override { return E_NOTIMPL; }
        HRESULT Curvescale(double, IUxGePoint2d*) override { return E_NOTIMPL; }
        HRESULT get_length(double*) override { return E_NOTIMPL; }
        HRESULT reverseParam() override { return E_NOTIMPL; }
        HRESULT distanceTo(IUxGePoint2d*, IUxGeTol*, double*) override { return E_NOTIMPL; }
        HRESULT closestPointTo(IUxGePoint2d*, IUxGeTol*, IUxGePoint2d**) override { return E_NOTIMPL; }
        HRESULT closestPointToCurve(IUxGeCurve2d*, IUxGePoint2d*, IUxGeTol*, IUxGePoint2d**) override {
            return E_NOTIMPL;
        }
        HRESULT isClosed(IUxGeTol*, VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT area(double*, VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT SplitCurveByLength(double, IUxGeCurve2d**, IUxGeCurve2d**) override { return E_NOTIMPL; }
        HRESULT hasStartPoint(IUxGePoint2d**, VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT hasEndPoint(IUxGePoint2d**, VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT getSamplePoints(LONG, IUxGePoint2dArray**) override { return E_NOTIMPL; }
        HRESULT Buffer(double, BufferType, IUxGeTol*, ISet**) override { return E_NOTIMPL; }
        HRESULT Densify(double, VARIANT_BOOL, IUxGePoint2dArray**) override { return E_NOTIMPL; }
        HRESULT GetTotalParam(double*) override { return E_NOTIMPL; }
        HRESULT GetPointByParam(double, IUxGePoint2d**) override { return E_NOTIMPL; }
        HRESULT GetTangentByParam(double, double*) override { return E_NOTIMPL; }
        HRESULT GetParam(IUxGePoint2d*, double, double*) override { return E_NOTIMPL; }
        HRESULT SplitCurveByParamOfPoint(double, ISet**) override { return E_NOTIMPL; }
        HRESULT GetParamByLength(double, double*) override { return E_NOTIMPL; }
    };
    auto composite = com::MakeObject<SelfHolding>();
    // Returning at all is the main result: drawing the second piece without a limit would recurse
    // for ever. The pixel check then shows that ending the recursion did not lose the ordinary
    // first piece.
    ASSERT_EQ(display->DrawCompositeCurve(composite.Get(), symbol.Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(canvas.At(30, 90), kBlack);
}

TEST_F(DisplayDrawing, APolygonSetIsFilled) {
    auto set = Make<ISet>(CLSID_Set);
    // The set receives a ring of four corners without repeating the first one.
    set->Add(MakePolyline({{10, 10}, {40, 10}, {40, 40}, {10, 40}}).Get());
    ASSERT_EQ(display->DrawPolygon(set.Get(), symbol.Get(), 0, 0), S_OK);
    // Pixel (25, 75) is map (25, 25), well inside the square and off its outline, so black there
    // proves a fill. Pixel (50, 75) is map (50, 25), beyond the right edge at 40.
    EXPECT_EQ(canvas.At(25, 75), kBlack);
    EXPECT_EQ(canvas.At(50, 75), kWhite);
}

TEST(Display, IsInnerRectTellsWhetherABoxOverlapsTheFittedWindow) {
    auto display = Make<IDisplay>(CLSID_Display);
    // The cases fix the edges as inclusive: a box starting at x = 1100 counts, one starting at
    // 1100.001 does not. The surrounding box has no corner inside the window, so testing corners
    // alone would miss it.
    struct Case {
        const char* name;
        double xMin, xMax, yMin, yMax;
        VARIANT_BOOL inner;
    };
    // The default fitted window is (-100, -150) to (1100, 750).
    const Case cases[] = {
        {"inside", 0, 10, 0, 10, VARIANT_TRUE},
        {"around", -1000, 2000, -1000, 2000, VARIANT_TRUE},
        {"touching the right edge", 1100, 1200, 0, 10, VARIANT_TRUE},
        {"touching the bottom edge", 0, 10, -200, -150, VARIANT_TRUE},
        {"right of it", 1100.001, 1200, 0, 10, VARIANT_FALSE},
        {"above it", 0, 10, 750.5, 800, VARIANT_FALSE},
    };
    for (const Case& c : cases) {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an output left unwritten cannot
        // pass as an answer.
        VARIANT_BOOL inner = 7;
        ASSERT_EQ(display->IsInnerRect(MakeBound(c.xMin, c.xMax, c.yMin, c.yMax).Get(), &inner), S_OK);
        EXPECT_EQ(inner, c.inner) << c.name;
    }
    VARIANT_BOOL inner = 7;
    // A missing box is not an error: the call succeeds and answers that nothing overlaps. A
    // missing output is refused with E_POINTER.
    EXPECT_EQ(display->IsInnerRect(nullptr, &inner), S_OK);
    EXPECT_EQ(inner, VARIANT_FALSE);
    EXPECT_EQ(display->IsInnerRect(MakeBound(0, 1, 0, 1).Get(), nullptr), E_POINTER);
}

TEST(Display, TheWindowContextComesFromTheWindowAndGoesBackToIt) {
    auto display = Make<IDisplay>(CLSID_Display);
    OLE_HANDLE dc = -1;
    // No window has been set yet, so the call fails, and it must also clear the output from -1 to
    // 0 so that the caller is not left with a stale handle.
    EXPECT_EQ(display->GetWndDC(&dc), E_HANDLE);
    EXPECT_EQ(dc, 0);
    EXPECT_EQ(display->GetWndDC(nullptr), E_POINTER);

    CanvasWindow window(50, 50);
    display->put_hWnd(window.Handle());
    ASSERT_EQ(display->GetWndDC(&dc), S_OK);
    EXPECT_EQ(dc, window.canvas.Handle());
    ASSERT_EQ(display->ReleaseWndDC(dc), S_OK);
    // The two counters show the context was taken once and handed back once, so the pair of calls
    // is balanced.
    EXPECT_EQ(window.taken, 1);
    EXPECT_EQ(window.handedBack, 1);
}

}  // namespace
