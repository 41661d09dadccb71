/*
 * Drives the mouse-feedback COM classes through drags and checks both the geometry they return and
 * the pixels they leave. A drag is Start, one or more MoveTo calls and Stop, and the window
 * fixtures let it draw on an in-memory canvas. Feedback pens invert, so a shape drawn twice in the
 * same place vanishes; a test therefore draws on a second canvas just the shapes that should
 * survive, and the two images must be identical. Plain TEST cases cover class identity, symbols,
 * calls made before Start and null arguments.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "tests/core/model/view/feedback/FeedbackTestSupport.h"

namespace {

using namespace feedback_test;
using view_test::CanvasWindow;
using view_test::MakeBound;
using view_test::MakeSegment;

// A feedback drawing on a white 100 x 100 window through a display that shows the map pixel for
// pixel; `expected` is a second canvas that the tests draw the expected screen on.
class FeedbackOnWindow : public ::testing::Test {
protected:
    // Draws the shape on the expected canvas with the not-xor pen in the colour, as a feedback does.
    void Expect(const std::function<void(IDisplay*, IUxSymbol*)>& draw, gdi::COLORREF colour = kBlue) {
        // Not-xor gives ~(pen ^ screen): on white this is the pen's own colour, and a second pass
        // with the same pen brings the old pixel back. Calls add up on one canvas, so expecting
        // the same shape twice expects nothing.
        auto symbol = view_test::MakeSymbol(colour, SymR2_NOTXORPEN);
        // The expected display is created with context 0, so it has to be given the canvas's
        // context before anything is drawn through it.
        expectedDisplay->put_hdc(expected.Handle());
        draw(expectedDisplay.Get(), symbol.Get());
    }
    // Compares whole images, so a stray pixel anywhere fails. The two counters must also match: a
    // context taken from the window and not handed back is an error even when the picture is
    // right.
    void ExpectScreen() {
        EXPECT_TRUE(window.canvas.image == expected.image) << "the window does not show what is expected";
        EXPECT_EQ(window.taken, window.handedBack);
    }

    // Declared before the display because members are initialised in declaration order and the
    // display is built from this window's handle.
    CanvasWindow window{kSide, kSide};
    com::ComPtr<IDisplay> display = MakePixelDisplay(window.Handle());
    Canvas expected{kSide, kSide};
    // Has no context until Expect sets one.
    com::ComPtr<IDisplay> expectedDisplay = MakePixelDisplay(0);
};

TEST(FeedbackClasses, AreMadeByClassIdentifierAndStayOnTheirThread) {
    // IMarshal: a free-threaded marshaler would let other threads call straight in.
    constexpr IID kIMarshal{0x00000003, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    // Pairs each class with the interface it must answer for; the object is created as a bare
    // IUnknown, so the query below is what proves the pairing.
    const std::pair<CLSID, IID> classes[] = {
        {CLSID_MoveFeedback, IID_IMoveFeedback},
        {CLSID_ResizeFeedback, IID_IResizeFeedback},
        {CLSID_RotationFeedback, IID_IRotationFeedback},
        {CLSID_NewLineFeedback, IID_INewLineFeedback},
        {CLSID_NewEnvelopeFeedback, IID_INewEnvelopeFeedback},
        {CLSID_NewBezierFeedback, IID_INewBezierFeedback},
        {CLSID_RubberEnvelope, IID_IRubberEnvelope},
        {CLSID_RubberLine, IID_IRubberLine},
    };
    for (const auto& [clsid, iid] : classes) {
        auto object = Make<IUnknown>(clsid);
        ASSERT_TRUE(object);
        com::ComPtr<IUnknown> asDefault, marshal;
        EXPECT_EQ(object->QueryInterface(iid, asDefault.PutVoid()), S_OK);
        EXPECT_EQ(object->QueryInterface(kIMarshal, marshal.PutVoid()), E_NOINTERFACE);
    }
}

TEST(FeedbackClasses, OwnSymbolsThatInvertWhatTheyDrawOver) {
    struct SymbolCase {
        const char* name;
        // The getters have different names (get_Symbol, GetRefSymbol, GetSymbol), so a lambda
        // gives them one signature. The lambdas capture the feedback pointers by reference, and
        // those pointers must therefore outlive the table.
        std::function<HRESULT(IUxSymbol**)> get;
        gdi::COLORREF colour;
    };
    auto move = Make<IMoveFeedback>(CLSID_MoveFeedback);
    auto resize = Make<IResizeFeedback>(CLSID_ResizeFeedback);
    auto line = Make<INewLineFeedback>(CLSID_NewLineFeedback);
    auto envelope = Make<INewEnvelopeFeedback>(CLSID_NewEnvelopeFeedback);
    auto bezier = Make<INewBezierFeedback>(CLSID_NewBezierFeedback);
    auto rubberEnvelope = Make<IRubberEnvelope>(CLSID_RubberEnvelope);
    auto rubberLine = Make<IRubberLine>(CLSID_RubberLine);
    const SymbolCase cases[] = {
        {"move", [&](IUxSymbol** s) { return move->get_Symbol(s); }, kBlue},
        {"resize", [&](IUxSymbol** s) { return resize->GetRefSymbol(s); }, kBlue},
        {"new line", [&](IUxSymbol** s) { return line->GetRefSymbol(s); }, gdi::RGB(0, 0, 0)},
        {"new envelope", [&](IUxSymbol** s) { return envelope->GetSymbol(s); }, gdi::RGB(0, 0, 0)},
        {"new Bezier", [&](IUxSymbol** s) { return bezier->GetSymbol(s); }, gdi::RGB(0, 0, 0)},
        {"rubber envelope", [&](IUxSymbol** s) { return rubberEnvelope->GetRefSymbol(s); }, gdi::RGB(31, 31, 31)},
        {"rubber line", [&](IUxSymbol** s) { return rubberLine->GetRefSymbol(s); }, gdi::RGB(0, 0, 0)},
    };
    for (const SymbolCase& c : cases) {
        com::ComPtr<IUxSymbol> first, second;
        ASSERT_EQ(c.get(first.Put()), S_OK) << c.name;
        ASSERT_EQ(c.get(second.Put()), S_OK) << c.name;
        // Two calls must give the same object: the feedback hands out the symbol it holds, not a
        // fresh copy on each call.
        EXPECT_EQ(first.Get(), second.Get()) << c.name;
        OLE_COLOR colour = 0;
        SymbolRasterOpCode rop{};
        first->get_LineColor(&colour);
        first->get_RasterMode(&rop);
        EXPECT_EQ(colour, c.colour) << c.name;
        EXPECT_EQ(rop, SymR2_NOTXORPEN) << c.name;
        EXPECT_EQ(c.get(nullptr), E_POINTER) << c.name;
    }
}

// ---- MoveFeedback

TEST_F(FeedbackOnWindow, MoveFollowsTheMouseAsFarAsTheConstraintLetsIt) {
    struct ConstraintCase {
        // The constraint is applied to the offset itself, so GetCurrentOffset and the geometry
        // from Stop agree. With the mouse at (5, 7), Vertical drops x and leaves (0, 7);
        // Horizontal drops y and leaves (5, 0).
        UXEnvelopeMoveConstraints constraint;
        Xy offset;
    };
    const ConstraintCase cases[] = {
        {UxEnvelopeMoveConstraintsNone, {5, 7}},
        {UxEnvelopeMoveConstraintsVertical, {0, 7}},
        {UxEnvelopeMoveConstraintsHorizontal, {5, 0}},
    };
    for (const ConstraintCase& c : cases) {
        auto move = Make<IMoveFeedback>(CLSID_MoveFeedback);
        move->put_Constraint(c.constraint);
        auto segment = MakeSegment(10, 10, 30, 10);
        ASSERT_EQ(move->Start(display.Get(), segment.As<IUxGeEntity2d>().Get(), MakePoint(0, 0).Get()), S_OK);
        // Two steps show that the offset is measured from the Start point and not summed over the
        // steps: the result is (5, 7), where a sum would give (7, 10).
        move->MoveTo(MakePoint(2, 3).Get());
        move->MoveTo(MakePoint(5, 7).Get());
        Xy offset;
        ASSERT_EQ(move->GetCurrentOffset(&offset.x, &offset.y), S_OK);
        EXPECT_EQ(offset, c.offset) << c.constraint;

        com::ComPtr<IUxGeEntity2d> moved;
        ASSERT_EQ(move->Stop(moved.Put()), S_OK);
        ASSERT_TRUE(moved);
        EXPECT_NE(moved.Get(), segment.As<IUxGeEntity2d>().Get()) << "a copy is moved, not the caller's geometry";
        double x1, y1, x2, y2;
        moved.As<IUxGeLineSeg2d>()->get(&x1, &y1, &x2, &y2);
        // For Vertical the first end goes from (10, 10) to (10, 17). The caller's segment is read
        // again below and must still begin at (10, 10).
        EXPECT_EQ((Xy{x1, y1}), (Xy{10 + c.offset.x, 10 + c.offset.y})) << c.constraint;
        segment->get(&x1, &y1, &x2, &y2);
        EXPECT_EQ((Xy{x1, y1}), (Xy{10, 10}));
    }
}

TEST_F(FeedbackOnWindow, MoveErasesEachStepAndItsOutlineAtStop) {
    auto move = Make<IMoveFeedback>(CLSID_MoveFeedback);
    auto segment = MakeSegment(10, 50, 40, 50);
    move->Start(display.Get(), segment.As<IUxGeEntity2d>().Get(), MakePoint(0, 0).Get());
    EXPECT_EQ(window.taken, 0) << "Start draws nothing";
    // Each MoveTo takes the window's context once and Stop takes it once more to erase the last
    // outline, which makes the three counted below.
    move->MoveTo(MakePoint(5, 10).Get());
    move->MoveTo(MakePoint(20, 30).Get());
    com::ComPtr<IUxGeEntity2d> moved;
    move->Stop(moved.Put());
    // The first step inverts the outline where the selection shows it; every later outline is
    // drawn and erased again.
    Expect([&](IDisplay* d, IUxSymbol* s) { d->DrawLine(segment.Get(), s, nullptr, 0, 0); });
    // The outlines at offsets (5, 10) and (20, 30) have cancelled out, leaving a single pass over
    // the segment's original place.
    ExpectScreen();
    EXPECT_EQ(window.taken, 3);
    // Starts at a value other than 0, so that a get_hdc that wrote nothing could not pass.
    OLE_HANDLE hdc = -1;
    display->get_hdc(&hdc);
    EXPECT_EQ(hdc, 0) << "the display keeps no context that was given back";
}

TEST(MoveFeedback, DoesNothingUntilStartedAndRefusesNullResults) {
    auto move = Make<IMoveFeedback>(CLSID_MoveFeedback);
    auto segment = MakeSegment(0, 0, 1, 1).As<IUxGeEntity2d>();
    auto display = Make<IDisplay>(CLSID_Display);
    // Without a drag, MoveTo and Stop succeed as no-ops: the result is S_OK with a null geometry,
    // so a caller has to test the pointer and not only the HRESULT.
    EXPECT_EQ(move->MoveTo(MakePoint(1, 1).Get()), S_OK);
    com::ComPtr<IUxGeEntity2d> result;
    EXPECT_EQ(move->Stop(result.Put()), S_OK);
    EXPECT_FALSE(result);
    // A null display, geometry or point is accepted with S_OK but starts nothing, which the Stop
    // after these three calls proves by returning no geometry.
    EXPECT_EQ(move->Start(nullptr, segment.Get(), MakePoint(0, 0).Get()), S_OK);
    EXPECT_EQ(move->Start(display.Get(), nullptr, MakePoint(0, 0).Get()), S_OK);
    EXPECT_EQ(move->Start(display.Get(), segment.Get(), nullptr), S_OK);
    EXPECT_EQ(move->Stop(result.Put()), S_OK);
    EXPECT_FALSE(result) << "no drag was started by null arguments";
    EXPECT_EQ(move->Stop(nullptr), E_POINTER);
    EXPECT_EQ(move->get_Constraint(nullptr), E_POINTER);
    double x = 0;
    // A missing output gives E_INVALIDARG here, unlike the E_POINTER of the methods with a single
    // result, and one null out of two is enough.
    EXPECT_EQ(move->GetCurrentOffset(&x, nullptr), E_INVALIDARG);
    EXPECT_EQ(move->GetCurrentOffset(nullptr, &x), E_INVALIDARG);
}

// ---- ResizeFeedback

struct ResizeCase {
    // Also becomes part of the test's name, so it must stay unique after the name generator below
    // has replaced its punctuation and spaces.
    const char* name;
    UxEnvelopeEdge edge;
    UxResizeRectConstraints constraint;
    // Values are in the order xMin, xMax, yMin, yMax, the same order as the arguments of
    // MakeBound.
    Box start;
    // Where the dragged handle ends up, in map coordinates and not as a displacement: in "corner"
    // the right side goes from 10 to 15, not to 25, although the drag starts at (0, 0).
    Xy mouse;
    // The point that stays put while scaling: the corner opposite a dragged corner. For a middle
    // handle the free axis takes its minimum, so the left edge of {0, 10, 0, 20} gives (10, 0).
    Xy base;
    // New size over old size on each axis, negative when the handle has crossed the fixed side. An
    // axis that the handle does not control stays at 1.
    Xy scale;
    // Kept in order, minimum before maximum, even when a factor is negative: the mirrored drag to
    // x = -5 gives -5 to 0.
    Box result;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ResizeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

// Adds the case parameter to the window fixture; each case runs with a new fixture object and thus
// with fresh canvases.
class ResizeDrag : public FeedbackOnWindow, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeDrag, MovesTheHandleAndScalesAboutTheFixedSide) {
    const ResizeCase& c = GetParam();
    auto resize = Make<IResizeFeedback>(CLSID_ResizeFeedback);
    resize->put_ResizeEdge(c.edge);
    resize->put_ResizeContraints(c.constraint);
    const Box& s = c.start;
    // The drag begins at (0, 0), which is not on the handle in most cases. The result must depend
    // on the current mouse position alone.
    ASSERT_EQ(resize->Start(display.Get(), MakeBound(s.xMin, s.xMax, s.yMin, s.yMax).Get(), MakePoint(0, 0).Get()),
              S_OK);
    ASSERT_EQ(resize->MoveTo(MakePoint(c.mouse.x, c.mouse.y).Get()), S_OK);

    Xy base, scale;
    // Read while the drag is still on; Stop then has to return a box that agrees with these
    // factors.
    ASSERT_EQ(resize->GetResizeInfo(&base.x, &base.y, &scale.x, &scale.y), S_OK);
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(scale, c.scale);
    com::ComPtr<IUxGeBound2d> bound;
    ASSERT_EQ(resize->Stop(bound.Put()), S_OK);
    ASSERT_TRUE(bound);
    const Box result = BoxOf(bound.Get());
    EXPECT_EQ(result, c.result);
    // The factors describe the box drawn: scaling the start box by them gives its size.
    EXPECT_DOUBLE_EQ(std::fabs(scale.x) * (s.xMax - s.xMin), result.xMax - result.xMin);
    EXPECT_DOUBLE_EQ(std::fabs(scale.y) * (s.yMax - s.yMin), result.yMax - result.yMin);
}

// Worked through for "corner": the fixed point is (0, 20), so x scales by 15 / 10 = 1.5 and y by
// (20 - 10) / 20 = 0.5. With the aspect kept, both axes take the smaller factor, 0.5. Oppose
// ignores how far the mouse went and flips the box at its old size, so the top edge dragged to 50
// gives y from -20 to 0. For "square" the displacements from (0, 20) are 30 and 5, so the side is
// 5. A side of zero length does not take part in the aspect or square choice.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeDrag,
    ::testing::Values(ResizeCase{"corner",
                                 UxEnvelopeEdgeBottomRight,
                                 UxEnvelopeConstraintsNone,
                                 {0, 10, 0, 20},
                                 {15, 10},
                                 {0, 20},
                                 {1.5, 0.5},
                                 {0, 15, 10, 20}},
                      ResizeCase{"corner across the fixed side",
                                 UxEnvelopeEdgeBottomRight,
                                 UxEnvelopeConstraintsNone,
                                 {0, 10, 0, 20},
                                 {-5, 10},
                                 {0, 20},
                                 {-0.5, 0.5},
                                 {-5, 0, 10, 20}},
                      ResizeCase{"aspect kept",
                                 UxEnvelopeEdgeBottomRight,
                                 UxEnvelopeConstraintsAspect,
                                 {0, 10, 0, 20},
                                 {15, 10},
                                 {0, 20},
                                 {0.5, 0.5},
                                 {0, 5, 10, 20}},
                      ResizeCase{"top edge opposed",
                                 UxEnvelopeEdgeTopMiddle,
                                 UxEnvelopeConstraintsOppose,
                                 {0, 10, 0, 20},
                                 {3, 50},
                                 {0, 0},
                                 {1, -1},
                                 {0, 10, -20, 0}},
                      ResizeCase{"left edge opposed",
                                 UxEnvelopeEdgeMiddleLeft,
                                 UxEnvelopeConstraintsOppose,
                                 {0, 10, 0, 20},
                                 {-30, 7},
                                 {10, 0},
                                 {-1, 1},
                                 {10, 20, 0, 20}},
                      ResizeCase{"top-left corner",
                                 UxEnvelopeEdgeTopLeft,
                                 UxEnvelopeConstraintsNone,
                                 {0, 10, 0, 20},
                                 {5, 30},
                                 {10, 0},
                                 {0.5, 1.5},
                                 {5, 10, 0, 30}},
                      ResizeCase{"right edge ignores the mouse's y",
                                 UxEnvelopeEdgeMiddleRight,
                                 UxEnvelopeConstraintsNone,
                                 {0, 10, 0, 20},
                                 {20, 99},
                                 {0, 0},
                                 {2, 1},
                                 {0, 20, 0, 20}},
                      ResizeCase{"centre acts as none",
                                 UxEnvelopeEdgeBottomLeft,
                                 UxEnvelopeConstraintsCenter,
                                 {0, 10, 0, 20},
                                 {5, 5},
                                 {10, 20},
                                 {0.5, 0.75},
                                 {5, 10, 5, 20}},
                      // A square of the smaller displacement; each factor over its own side, so that a box that
                      // is not square itself is not stretched beyond the square shown.
                      ResizeCase{"square",
                                 UxEnvelopeEdgeBottomRight,
                                 UxEnvelopeConstraintsSquare,
                                 {0, 10, 0, 20},
                                 {30, 15},
                                 {0, 20},
                                 {0.5, 0.25},
                                 {0, 5, 15, 20}},
                      // A line has no extent across it: its factor there stays 1 instead of dividing by zero.
                      ResizeCase{"horizontal line",
                                 UxEnvelopeEdgeBottomRight,
                                 UxEnvelopeConstraintsNone,
                                 {0, 10, 5, 5},
                                 {20, 0},
                                 {0, 5},
                                 {2, 1},
                                 {0, 20, 5, 5}},
                      ResizeCase{"vertical line with aspect",
                                 UxEnvelopeEdgeTopLeft,
                                 UxEnvelopeConstraintsAspect,
                                 {5, 5, 0, 10},
                                 {0, 30},
                                 {5, 0},
                                 {1, 3},
                                 {5, 5, 0, 30}},
                      ResizeCase{"horizontal line opposed",
                                 UxEnvelopeEdgeTopMiddle,
                                 UxEnvelopeConstraintsOppose,
                                 {0, 10, 5, 5},
                                 {0, 30},
                                 {0, 5},
                                 {1, 1},
                                 {0, 10, 5, 5}},
                      ResizeCase{"horizontal line as a square",
                                 UxEnvelopeEdgeTopRight,
                                 UxEnvelopeConstraintsSquare,
                                 {0, 10, 5, 5},
                                 {30, 30},
                                 {0, 5},
                                 {3, 1},
                                 {0, 30, 5, 5}}),
    [](const ::testing::TestParamInfo<ResizeCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameterised test name, so
        // "top-left corner" becomes top_left_corner. The cast in the loop is needed because
        // isalnum is undefined for negative char values.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(FeedbackOnWindow, ResizeLeavesTheLastBoxOnScreenAtStop) {
    auto resize = Make<IResizeFeedback>(CLSID_ResizeFeedback);
    resize->put_ResizeEdge(UxEnvelopeEdgeBottomRight);
    auto start = MakeBound(10, 30, 50, 80);
    // The bottom-right handle leaves the left side at 10 and the top at 80 fixed, so the mouse at
    // (60, 20) gives the box 10 to 60 by 20 to 80.
    resize->Start(display.Get(), start.Get(), MakePoint(30, 50).Get());
    resize->MoveTo(MakePoint(40, 40).Get());
    resize->MoveTo(MakePoint(60, 20).Get());
    com::ComPtr<IUxGeBound2d> bound;
    resize->Stop(bound.Put());
    // Two boxes remain: the start box, inverted once by the first step, and the last box, which
    // Stop does not erase. The box of the step to (40, 40) was drawn and erased, so it is not
    // expected.
    Expect([&](IDisplay* d, IUxSymbol* s) {
        d->DrawBound(start.Get(), s, nullptr, 0, 0);
        d->DrawBound(MakeBound(10, 60, 20, 80).Get(), s, nullptr, 0, 0);
    });
    ExpectScreen();
    start->put_XMax(99);
    // A second Stop still answers with the last box, and the change made to the caller's start box
    // in between must not show in it.
    resize->Stop(bound.Put());
    EXPECT_EQ(BoxOf(bound.Get()), (Box{10, 60, 20, 80})) << "the box given to Start is copied";
}

TEST(ResizeFeedback, NeedsAStartAndRefusesNullResults) {
    auto resize = Make<IResizeFeedback>(CLSID_ResizeFeedback);
    // A feedback that was not started takes MoveTo and Stop with S_OK and returns no box; null
    // results are refused in that state too.
    EXPECT_EQ(resize->MoveTo(MakePoint(1, 1).Get()), S_OK);
    com::ComPtr<IUxGeBound2d> bound;
    EXPECT_EQ(resize->Stop(bound.Put()), S_OK);
    EXPECT_FALSE(bound);
    EXPECT_EQ(resize->Stop(nullptr), E_POINTER);
    double value = 0;
    EXPECT_EQ(resize->GetResizeInfo(&value, &value, &value, nullptr), E_INVALIDARG);
    EXPECT_EQ(resize->get_ResizeEdge(nullptr), E_POINTER);
    EXPECT_EQ(resize->get_ResizeContraints(nullptr), E_POINTER);
    EXPECT_EQ(resize->get_AspectRatio(nullptr), E_POINTER);
    resize->put_AspectRatio(1.75);
    resize->get_AspectRatio(&value);
    // An exact comparison works because 1.75 has an exact binary form and the value is only stored
    // and read back.
    EXPECT_EQ(value, 1.75);
}

// ---- RotationFeedback

class RotationOnWindow : public FeedbackOnWindow {
protected:
    // Display and rotate point are set on the object beforehand, not passed to Start: Drag passes
    // null as the first argument of Start and the feedback still draws on this window.
    void SetUp() override {
        rotation->SetDisplay(display.Get());
        rotation->SetRotatePoint(rotatePoint.Get());
    }

    // What Stop reports. The initial angle of -1 and flag of 7 are values that no test here
    // expects, so an output left unwritten shows up as a failure.
    struct Stopped {
        Xy origin;
        double angle = -1;
        VARIANT_BOOL isRotate = 7;
    };
    // Runs a whole drag with a single step. Where it starts decides what it does: close to the
    // rotate point it moves that point, elsewhere it turns about it.
    Stopped Drag(Xy start, Xy current) {
        EXPECT_EQ(rotation->Start(nullptr, MakePoint(start.x, start.y).Get()), S_OK);
        EXPECT_EQ(rotation->MoveTo(MakePoint(current.x, current.y).Get()), S_OK);
        Stopped stopped;
        EXPECT_EQ(rotation->Stop(&stopped.origin.x, &stopped.origin.y, &stopped.angle, &stopped.isRotate), S_OK);
        return stopped;
    }

    com::ComPtr<IRotationFeedback> rotation = Make<IRotationFeedback>(CLSID_RotationFeedback);
    // Kept by the fixture as well as by the feedback, so a test can see the feedback move the
    // caller's own object.
    com::ComPtr<IUxGePoint2d> rotatePoint = MakePoint(50, 50);
};

TEST_F(RotationOnWindow, TurnsCounterClockwiseFromTheStartDirection) {
    // Angles are in radians from the start direction, here from (50, 50) to (60, 50), and are
    // given as a positive turn: the mouse at (50, 40) makes 3 * pi / 2 and not -pi / 2.
    struct TurnCase {
        Xy current;
        double angle;
    };
    const double pi = std::numbers::pi;
    const TurnCase cases[] = {
        {{50, 60}, pi / 2},
        {{50, 40}, 3 * pi / 2},
        {{60, 50}, 0},
        {{40, 50}, pi},
        // On the rotate point there is no direction to turn to.
        {{50, 50}, 0},
    };
    // The same feedback and canvases serve every turn, so the marker flips with each stop: shown
    // after the first, gone after the second, and so on. Expect flips it on the other canvas in
    // step, which is why it is called inside the loop.
    for (const TurnCase& c : cases) {
        const Stopped stopped = Drag({60, 50}, c.current);
        EXPECT_EQ(stopped.isRotate, VARIANT_TRUE);
        EXPECT_NEAR(stopped.angle, c.angle, 1e-12) << c.current.x << ", " << c.current.y;
        EXPECT_EQ(stopped.origin, (Xy{50, 50}));
        // Each stop draws the marker, inverting it.
        Expect([&](IDisplay* d, IUxSymbol* s) { d->DrawPoint(rotatePoint.Get(), s, nullptr, 0, 0); });
        ExpectScreen();
    }
}

TEST_F(RotationOnWindow, ADragStartedOnTheRotatePointMovesIt) {
    // The method answers 1 for yes, not VARIANT_TRUE, which is -1. Starting at -1 therefore also
    // catches a call that writes nothing.
    VARIANT_BOOL moving = -1;
    // (52, 51) is near enough to (50, 50) to pick up the rotate point. The point lands on the
    // mouse position (80, 20) itself, without keeping the small gap at the start, and Stop reports
    // angle 0 and origin (0, 0) with the rotate flag false.
    const Stopped stopped = Drag({52, 51}, {80, 20});
    EXPECT_EQ(stopped.isRotate, VARIANT_FALSE);
    EXPECT_EQ(stopped.angle, 0.0);
    EXPECT_EQ(stopped.origin, (Xy{0, 0}));
    EXPECT_EQ(PointOf(rotatePoint.Get()), (Xy{80, 20})) << "the caller's point object is moved";
    // The answer outlasts the drag: after Stop it still says that the point was being moved.
    rotation->GetIsMoveOperate(&moving);
    EXPECT_EQ(moving, 1);
    // The rubber line from the rotate point is gone again.
    ExpectScreen();
}

TEST_F(RotationOnWindow, TellsWhetherTheIdleMouseIsOverTheRotatePoint) {
    struct HoverCase {
        Xy mouse;
        VARIANT_BOOL moving;
    };
    // Along one axis a distance of 3 still counts as over the point and 4 does not, so these cases
    // pin the tolerance from both sides.
    const HoverCase cases[] = {{{53, 50}, 1}, {{50, 47}, 1}, {{54, 50}, 0}, {{0, 0}, 0}};
    for (const HoverCase& c : cases) {
        // No Start comes first: MoveTo on an idle feedback only updates the hover answer.
        rotation->MoveTo(MakePoint(c.mouse.x, c.mouse.y).Get());
        VARIANT_BOOL moving = -1;
        ASSERT_EQ(rotation->GetIsMoveOperate(&moving), S_OK);
        EXPECT_EQ(moving, c.moving) << c.mouse.x << ", " << c.mouse.y;
    }
    EXPECT_EQ(window.taken, 0) << "hovering draws nothing";
}

TEST_F(RotationOnWindow, ShowsARubberLineFromTheRotatePointWhileRotating) {
    // The drag is left without a Stop, since Stop would erase the line under test. The line runs
    // from the rotate point to the mouse, not from where the drag began.
    rotation->Start(nullptr, MakePoint(90, 50).Get());
    rotation->MoveTo(MakePoint(50, 90).Get());
    Expect(
        [&](IDisplay* d, IUxSymbol* s) {
            d->DrawPolyline(view_test::MakePolyline({{50, 50}, {50, 90}}).Get(), s, nullptr, 0, 0);
        },
        gdi::RGB(0, 0, 0));
    ExpectScreen();
}

TEST(RotationFeedback, StopsWithoutADragAndRefusesNullResults) {
    auto rotation = Make<IRotationFeedback>(CLSID_RotationFeedback);
    Xy origin{-1, -1};
    double angle = -1;
    VARIANT_BOOL isRotate = 7;
    EXPECT_EQ(rotation->Stop(&origin.x, &origin.y, &angle, nullptr), E_POINTER);
    // Stop without a drag succeeds and clears the flag, so a caller learns from isRotate, not from
    // the HRESULT, whether there is a turn to apply.
    EXPECT_EQ(rotation->Stop(&origin.x, &origin.y, &angle, &isRotate), S_OK);
    EXPECT_EQ(isRotate, VARIANT_FALSE);
    EXPECT_EQ(rotation->Start(nullptr, MakePoint(1, 1).Get()), S_OK) << "no display, no rotate point";
    EXPECT_EQ(rotation->Stop(&origin.x, &origin.y, &angle, &isRotate), S_OK);
    EXPECT_EQ(isRotate, VARIANT_FALSE);
    EXPECT_EQ(rotation->GetIsMoveOperate(nullptr), E_POINTER);
    EXPECT_EQ(rotation->GetRotatePoint(nullptr), E_POINTER);
    com::ComPtr<IUxGePoint2d> point = MakePoint(1, 2);
    rotation->SetRotatePoint(point.Get());
    com::ComPtr<IUxGePoint2d> held;
    rotation->GetRotatePoint(held.Put());
    EXPECT_EQ(held.Get(), point.Get()) << "the caller's object itself is held";
    // Null is a valid argument here and lets go of the held point; GetRotatePoint then returns
    // null.
    rotation->SetRotatePoint(nullptr);
    rotation->GetRotatePoint(held.Put());
    EXPECT_FALSE(held);
}

// ---- NewLineFeedback

TEST_F(FeedbackOnWindow, NewLineKeepsTheCommittedPointsAndErasesOnlyTheRubberSegment) {
    auto line = Make<INewLineFeedback>(CLSID_NewLineFeedback);
    ASSERT_EQ(line->Start(display.Get(), MakePoint(10, 10).Get()), S_OK);
    line->MoveTo(MakePoint(50, 10).Get());
    // After AddPoint the segment to (50, 10) belongs to the line, so the next steps must leave it
    // on screen and stretch a new rubber segment from there.
    line->AddPoint(MakePoint(50, 10).Get());
    line->MoveTo(MakePoint(50, 60).Get());
    line->MoveTo(MakePoint(70, 60).Get());
    com::ComPtr<IUxGePolyline2d> result;
    ASSERT_EQ(line->Stop(result.Put()), S_OK);
    ASSERT_TRUE(result);
    // Only points given to AddPoint count, plus the start. The last mouse position, (70, 60), is
    // not in the result, and its rubber segment is gone from the window.
    EXPECT_EQ(PointsOf(result.Get()), (std::vector<Xy>{{10, 10}, {50, 10}}));
    Expect(
        [&](IDisplay* d, IUxSymbol* s) {
            d->DrawPolyline(view_test::MakePolyline({{10, 10}, {50, 10}}).Get(), s, nullptr, 0, 0);
        },
        gdi::RGB(0, 0, 0));
    ExpectScreen();
}

TEST_F(FeedbackOnWindow, NewLineRefreshDrawsTheLineAndTheRubberSegmentAgain) {
    auto line = Make<INewLineFeedback>(CLSID_NewLineFeedback);
    line->Start(display.Get(), MakePoint(10, 10).Get());
    line->AddPoint(MakePoint(40, 40).Get());
    line->MoveTo(MakePoint(40, 80).Get());
    window.canvas.image.fill(Qt::white);  // the view redrawn
    // With 0 as the context, Refresh draws on the display's own window, here on the canvas just
    // wiped to white.
    ASSERT_EQ(line->Refresh(0), S_OK);
    // Drawn as two polylines, the committed line and the rubber segment, because with an inverting
    // pen the pixels at a joint can depend on how the strokes are split.
    Expect(
        [&](IDisplay* d, IUxSymbol* s) {
            d->DrawPolyline(view_test::MakePolyline({{10, 10}, {40, 40}}).Get(), s, nullptr, 0, 0);
            d->DrawPolyline(view_test::MakePolyline({{40, 40}, {40, 80}}).Get(), s, nullptr, 0, 0);
        },
        gdi::RGB(0, 0, 0));
    ExpectScreen();
}

// A repaint of part of the window hands its clipped context: the marks are drawn there only, so
// that the rest of the window keeps the marks it shows.
TEST_F(FeedbackOnWindow, RefreshDrawsIntoTheRepaintsClippedContextOnly) {
    auto line = Make<INewLineFeedback>(CLSID_NewLineFeedback);
    line->Start(display.Get(), MakePoint(10, 10).Get());
    line->AddPoint(MakePoint(40, 40).Get());
    // The marks run from y = 10 to y = 80 on a canvas 100 high, so they cross the middle and would
    // appear in both halves if the clip were ignored.
    line->MoveTo(MakePoint(40, 80).Get());
    window.canvas.image.fill(Qt::white);
    Canvas repaint(kSide, kSide);
    repaint.dc.IntersectClipRect(0, 0, kSide, kSide / 2);
    ASSERT_EQ(line->Refresh(repaint.Handle()), S_OK);
    EXPECT_TRUE(window.canvas.NotColor(kWhite).empty()) << "nothing drawn over the whole window";
    // Read from the image: the context answers no colour outside its clip.
    int inside = 0, outside = 0;
    // Counts marked pixels above and below the clip edge. The check that some are inside keeps the
    // test from passing when Refresh draws nothing at all.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (repaint.image.pixel(x, y) != qRgb(255, 255, 255)) ++(y < kSide / 2 ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    OLE_HANDLE hdc = -1;
    display->get_hdc(&hdc);
    EXPECT_EQ(hdc, 0) << "the display's own context is put back";
}

TEST(NewLineFeedback, GivesNoLineOfOnePointAndRefusesNullArguments) {
    auto line = Make<INewLineFeedback>(CLSID_NewLineFeedback);
    CanvasWindow window(kSide, kSide);
    auto display = MakePixelDisplay(window.Handle());
    com::ComPtr<IUxGePolyline2d> result;
    EXPECT_EQ(line->Stop(result.Put()), S_OK);
    EXPECT_FALSE(result);
    // Only the start point is committed, so there is no line to return: Stop succeeds with a null
    // result, just as it does before Start.
    line->Start(display.Get(), MakePoint(1, 1).Get());
    EXPECT_EQ(line->Stop(result.Put()), S_OK);
    EXPECT_FALSE(result);
    EXPECT_EQ(line->Stop(nullptr), E_POINTER);
    EXPECT_EQ(line->AddPoint(nullptr), E_POINTER);
    // MoveTo lets a null point pass with S_OK, while AddPoint and Stop refuse null with E_POINTER.
    EXPECT_EQ(line->MoveTo(nullptr), S_OK);
}

// ---- NewEnvelopeFeedback

TEST_F(FeedbackOnWindow, NewEnvelopeSpansTheStartAndTheMouse) {
    struct EnvelopeCase {
        Xy mouse;
        bool hasBox;
        Box box;
    };
    // A box of no height still counts: (5, 0) gives {0, 5, 0, 0}. Dragging to (-3, -4) gives
    // ordered bounds. When the mouse is back at the start, exactly or within a tiny tolerance as
    // with 0.0000005, there is no box.
    const EnvelopeCase cases[] = {
        {{5, 0}, true, {0, 5, 0, 0}},
        {{-3, -4}, true, {-3, 0, -4, 0}},
        {{0, 0}, false, {}},
        {{0.0000005, 0.0000005}, false, {}},
    };
    for (const EnvelopeCase& c : cases) {
        auto envelope = Make<INewEnvelopeFeedback>(CLSID_NewEnvelopeFeedback);
        ASSERT_EQ(envelope->Start(display.Get(), MakePoint(0, 0).Get()), S_OK);
        // Going to (7, 7) first shows that only the last position matters; returning to the start
        // must take away a box that already existed.
        envelope->MoveTo(MakePoint(7, 7).Get());
        envelope->MoveTo(MakePoint(c.mouse.x, c.mouse.y).Get());
        com::ComPtr<IUxGeBound2d> bound;
        ASSERT_EQ(envelope->Stop(bound.Put()), S_OK);
        ASSERT_EQ(static_cast<bool>(bound), c.hasBox) << c.mouse.x << ", " << c.mouse.y;
        if (bound) {
            EXPECT_EQ(BoxOf(bound.Get()), c.box);
        }
        // Unlike the resize feedback, whose second Stop repeats its box, this one forgets its
        // rectangle once it has been stopped.
        EXPECT_EQ(envelope->Stop(bound.Put()), S_OK);
        EXPECT_FALSE(bound) << "a stopped feedback gives nothing more";
    }
}

TEST_F(FeedbackOnWindow, NewEnvelopeLeavesTheLastRectangleOnScreen) {
    auto envelope = Make<INewEnvelopeFeedback>(CLSID_NewEnvelopeFeedback);
    envelope->Start(display.Get(), MakePoint(20, 20).Get());
    envelope->MoveTo(MakePoint(60, 70).Get());
    envelope->MoveTo(MakePoint(80, 40).Get());
    com::ComPtr<IUxGeBound2d> bound;
    envelope->Stop(bound.Put());
    // The rectangle to (60, 70) was drawn and erased, so only the one between (20, 20) and (80,
    // 40) is expected; Stop leaves it on screen.
    Expect([&](IDisplay* d, IUxSymbol* s) { d->DrawBound(MakeBound(20, 80, 20, 40).Get(), s, nullptr, 0, 0); },
           gdi::RGB(0, 0, 0));
    ExpectScreen();
}

TEST(NewEnvelopeFeedback, RefusesNullArguments) {
    auto envelope = Make<INewEnvelopeFeedback>(CLSID_NewEnvelopeFeedback);
    auto display = Make<IDisplay>(CLSID_Display);
    // Null arguments to Start fail with E_POINTER here, where the move feedback returns S_OK and
    // does nothing.
    EXPECT_EQ(envelope->Start(display.Get(), nullptr), E_POINTER);
    EXPECT_EQ(envelope->Start(nullptr, MakePoint(0, 0).Get()), E_POINTER);
    // Both Start calls failed, so this MoveTo comes without a drag and must do nothing.
    EXPECT_EQ(envelope->MoveTo(MakePoint(1, 1).Get()), S_OK);
    EXPECT_EQ(envelope->Stop(nullptr), E_POINTER);
    EXPECT_EQ(envelope->GetSymbol(nullptr), E_POINTER);
}

// ---- NewBezierFeedback

class BezierOnWindow : public FeedbackOnWindow {
protected:
    // A chain from (0, 0) whose first point is committed and whose segment being edited ends at
    // (10, 0).
    void StartChainEndingAt10() {
        // The steps matter in this order: AddPoint sets the end of the segment being edited and
        // AddCurve commits it, after which the second AddPoint opens the next segment. An ASSERT
        // that fails here leaves only this helper, not the test that called it.
        ASSERT_EQ(bezier->Start(display.Get(), MakePoint(0, 0).Get()), S_OK);
        bezier->AddPoint(MakePoint(10, 0).Get());
        bezier->AddCurve();
        bezier->AddPoint(MakePoint(10, 0).Get());
    }
    // Reads the chain through Stop, which does not end the editing: points can be added
    // afterwards. An empty vector stands for a null result.
    std::vector<Xy> Chain() {
        com::ComPtr<IUxGeBezier> chain;
        EXPECT_EQ(bezier->Stop(chain.Put()), S_OK);
        return chain ? PointsOf(chain.Get()) : std::vector<Xy>{};
    }

    com::ComPtr<INewBezierFeedback> bezier = Make<INewBezierFeedback>(CLSID_NewBezierFeedback);
};

TEST_F(BezierOnWindow, MoveToPullsTheTangentHandleOppositeTheMouseAndLeavesTheCallersPoint) {
    StartChainEndingAt10();
    auto mouse = MakePoint(12, 3);
    // The handle is the mouse mirrored through the segment's end: 2 * (10, 0) - (12, 3) = (8, -3).
    // It is worked out without writing to the point passed in, which the next check confirms.
    ASSERT_EQ(bezier->MoveTo(mouse.Get()), S_OK);
    EXPECT_EQ(PointOf(mouse.Get()), (Xy{12, 3}));
    bezier->AddCurve();
    EXPECT_EQ(Chain(), (std::vector<Xy>{{0, 0}, {10, 0}, {8, -3}, {10, 0}}));
}

TEST_F(BezierOnWindow, LaterSegmentsContinueTheTangentSmoothly) {
    ASSERT_EQ(bezier->Start(display.Get(), MakePoint(0, 0).Get()), S_OK);
    bezier->AddPoint(MakePoint(10, 0).Get());
    bezier->AddCurve();                         // chain (0, 0), (10, 0)
    bezier->AddPoint(MakePoint(20, 10).Get());  // segment (10, 0) (10, 0) (20, 10) (20, 10)
    bezier->MoveTo(MakePoint(24, 12).Get());    // handle at (16, 8)
    bezier->AddCurve();                         // chain + (16, 8), (20, 10)
    bezier->AddPoint(MakePoint(40, 10).Get());  // segment (20, 10) (24, 12) (40, 10) (40, 10)
    bezier->AddCurve();                         // chain + (24, 12), (40, 10), (40, 10)
    // The handle before the joint at (20, 10) is (16, 8) and the one after it is (24, 12), equally
    // far on opposite sides, so the tangent does not break. Four points make one cubic curve and
    // each further curve adds three, giving seven. The last segment had no MoveTo, so its second
    // handle sits on its end, (40, 10).
    EXPECT_EQ(Chain(), (std::vector<Xy>{{0, 0}, {10, 0}, {16, 8}, {20, 10}, {24, 12}, {40, 10}, {40, 10}}));
}

TEST_F(BezierOnWindow, StopHandsOutACopyOnlyOfAChainOfMoreThanThreePoints) {
    ASSERT_EQ(bezier->Start(display.Get(), MakePoint(0, 0).Get()), S_OK);
    bezier->AddPoint(MakePoint(10, 0).Get());
    bezier->AddCurve();
    // This Stop returns nothing but keeps the two committed points: the next AddPoint and AddCurve
    // bring the same chain to four.
    EXPECT_TRUE(Chain().empty()) << "two points are no curve";
    bezier->AddPoint(MakePoint(20, 10).Get());
    bezier->AddCurve();
    com::ComPtr<IUxGeBezier> first, second;
    ASSERT_EQ(bezier->Stop(first.Put()), S_OK);
    ASSERT_EQ(bezier->Stop(second.Put()), S_OK);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Get(), second.Get());
    // Emptying the first result must not touch the second, which proves that each Stop makes a
    // separate curve.
    first->Clear();
    EXPECT_EQ(PointsOf(second.Get()).size(), 4u) << "the caller's curve is its own";
    EXPECT_EQ(bezier->Stop(nullptr), E_POINTER);
}

TEST_F(BezierOnWindow, EachStepErasesTheSegmentItDrewAndRefreshDrawsTheChainIntoTheGivenContext) {
    ASSERT_EQ(bezier->Start(display.Get(), MakePoint(20, 50).Get()), S_OK);
    bezier->AddPoint(MakePoint(40, 50).Get());
    bezier->AddCurve();
    bezier->AddPoint(MakePoint(40, 50).Get());
    bezier->MoveTo(MakePoint(42, 80).Get());
    // The step to (42, 80) put the handle at (38, 20); this one mirrors (60, 80) through (40, 50)
    // to (20, 20) and must erase the earlier curve while drawing its own.
    bezier->MoveTo(MakePoint(60, 80).Get());
    // Builds the edited segment, which starts and ends at (40, 50) with its first handle there
    // too, so the second handle alone shapes the curve.
    const auto segmentWithHandleAt = [&](Xy handle) {
        Expect(
            [&](IDisplay* d, IUxSymbol* s) {
                d->DrawBezier(view_test::MakeBezier({{40, 50}, {40, 50}, {handle.x, handle.y}, {40, 50}}).Get(), s,
                              nullptr, 0, 0);
            },
            gdi::RGB(0, 0, 0));
    };
    segmentWithHandleAt({20, 20});
    ExpectScreen();

    // After the view is redrawn the segment is gone from the screen; the next step must not draw
    // it back while erasing it.
    window.canvas.image.fill(Qt::white);
    // A separate canvas receives the refresh, which keeps the window white and shows what Refresh
    // draws by itself.
    Canvas screen(kSide, kSide);
    ASSERT_EQ(bezier->Refresh(screen.Handle()), S_OK);
    // The line from (20, 50) to (40, 50) covers x = 20 to 39, since GDI leaves out a line's last
    // pixel: 20 pixels. An exact count also shows that the segment being edited is not drawn here.
    EXPECT_EQ(screen.NotColor(kWhite).size(), 20u) << "the two-point chain as one line";
    OLE_HANDLE hdc = -1;
    display->get_hdc(&hdc);
    EXPECT_EQ(hdc, 0) << "the display's own context is put back";
    // The new handle is 2 * (40, 50) - (50, 70) = (30, 30). Refresh must have made the feedback
    // forget the curve with its handle at (20, 20), or erasing it now would draw it on the white
    // window.
    bezier->MoveTo(MakePoint(50, 70).Get());
    // Expect only adds to its canvas, so the earlier segment has to be wiped before the new one is
    // expected.
    expected.image.fill(Qt::white);
    segmentWithHandleAt({30, 30});
    ExpectScreen();
}

}  // namespace
