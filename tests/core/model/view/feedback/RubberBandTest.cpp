/*
 * Runs rubber band tracks, which block inside TrackNew, against a real shown widget whose back
 * buffer is an image. A script fired by a timer from inside the track's own event loop plays the
 * mouse and keyboard; when TrackNew returns, a test looks at the geometry it gave, at the input
 * that got through to the widget and at whether the image is pixel for pixel what it was. The
 * cursor has to be placed before the track starts, because the first point is read from it.
 * Expected coordinates are map units, so the pixel (10, 90) is the map point (10, 10).
 */
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

#include "tests/core/model/view/feedback/FeedbackTestSupport.h"

namespace {

using namespace feedback_test;

void EnsureApplication() {
    // QApplication keeps a reference to argc and to the strings behind argv for as long as it
    // lives, so they are static and not locals. The application itself is never deleted.
    static int argc = 1;
    static char name[] = "test_core_feedback";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// A widget that is a drawing window, as the Map control is: its back buffer is a canvas, and it
// records the input that reaches it.
class TrackedWidget : public QWidget, public ux::DrawingWindow {
public:
    TrackedWidget() : canvas(kSide, kSide) { resize(kSide, kSide); }

    gdi::DeviceContext* GetDC() override {
        // Counts the requests for a drawing surface, which lets a test prove that a refused track
        // did not even begin to draw.
        ++taken;
        return &canvas.dc;
    }
    // The drawing is already in the canvas image by now; what remains is to schedule the repaint
    // that copies it to the widget.
    void ReleaseDC(gdi::DeviceContext*) override { update(); }
    void InvalidateRect(int32_t, int32_t, int32_t, int32_t) override { update(); }
    QWidget* Widget() override { return this; }
    // With two base classes the DrawingWindow part lies at another address than the QWidget part,
    // so the cast decides which pointer becomes the handle.
    OLE_HANDLE Handle() { return ux::ToHandle(static_cast<ux::DrawingWindow*>(this)); }

    Canvas canvas;
    int taken = 0;
    std::vector<int> keys;
    // Event types in order of arrival. Moves are not recorded, so a list holding one release means
    // that no press or double click came through.
    std::vector<QEvent::Type> buttons;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, canvas.image); }
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
    void mousePressEvent(QMouseEvent* event) override { buttons.push_back(event->type()); }
    void mouseReleaseEvent(QMouseEvent* event) override { buttons.push_back(event->type()); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { buttons.push_back(event->type()); }
};

// Another window of the program, recording the keys that reach it.
class OtherWidget : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

// A shown tracked window with a dark block on it, so that the band crosses both colours, and a
// display on it.
class RubberBandTrack : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    void SetUp() override {
        widget = new TrackedWidget;
        widget->show();
        // Columns 0 to 29 turn black and 30 to 99 stay white. The temporary painter ends with this
        // statement, before the image is copied.
        QPainter(&widget->canvas.image).fillRect(0, 0, 30, kSide, Qt::black);
        // A deep copy: later drawing on the canvas cannot reach it, and the canvas does not have
        // to detach from a shared buffer.
        before = widget->canvas.image.copy();
        display = MakePixelDisplay(widget->Handle());
    }
    void TearDown() override {
        // The pointer is null when a test has destroyed the window itself, and deleting null does
        // nothing.
        delete widget;
        QCoreApplication::processEvents();
    }

    // Where the band starts: the cursor's place in the window when the track begins.
    void PutCursorAt(QPoint point) {
        QCursor::setPos(widget->mapToGlobal(point));
        QCoreApplication::processEvents();
    }

    // Runs the blocking track while the script drives the window from inside its loop. A track
    // that does not end is cancelled with Esc after a long while and fails the test.
    HRESULT TrackWith(const std::function<void()>& script, const std::function<HRESULT()>& track) {
        // Both timers are locals, so a watchdog still pending when the track returns is destroyed
        // with them and cannot fire in a later test.
        QTimer driver, watchdog;
        driver.setSingleShot(true);
        watchdog.setSingleShot(true);
        QObject::connect(&driver, &QTimer::timeout, script);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            ADD_FAILURE() << "the track did not end";
            QTest::keyClick(widget, Qt::Key_Escape);
        });
        // A zero timer fires once an event loop runs, which here is the loop inside the track. A
        // track that returns without a loop never runs the script.
        driver.start(0);
        watchdog.start(60000);
        return track();
    }

    void Move(QPoint point, Qt::MouseButtons held = Qt::NoButton) {
        // Built by hand so that the held buttons can be chosen: the envelope scripts move with the
        // left button down, most line scripts with none. The event is delivered before the call
        // returns.
        QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(widget->mapToGlobal(point)), Qt::NoButton, held,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    void Click(QPoint point) {
        QTest::mousePress(widget, Qt::LeftButton, {}, point);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
    }
    // As a window receives it: press, release, then the second press that makes it a double click.
    void DoubleClick(QPoint point) {
        Click(point);
        QTest::mousePress(widget, Qt::LeftButton, {}, point);
        QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
    }

    // Compares the whole image. The band is drawn by inverting, so a stroke drawn an odd number of
    // times leaves pixels behind and shows up here.
    bool ScreenAsBefore() const { return widget->canvas.image == before; }
    bool BandShown() const { return widget->canvas.image != before; }

    // Owned by the fixture; a test that deletes it early must set it to null for TearDown.
    TrackedWidget* widget = nullptr;
    QImage before;
    com::ComPtr<IDisplay> display;
};

// ---- RubberEnvelope

struct EnvelopeCase {
    const char* name;
    double visibleSide;  // map units across the 100-pixel window
    UxResizeRectConstraints constraint;
    QPoint from, to;
    // When false, no rectangle is expected and box is not read.
    bool hasBox;
    Box box;
};

void PrintTo(const EnvelopeCase& c, std::ostream* os) { *os << c.name; }

class EnvelopeDrag : public RubberBandTrack, public ::testing::WithParamInterface<EnvelopeCase> {};

TEST_P(EnvelopeDrag, GivesTheRectangleReleasedOrNothingForAClick) {
    const EnvelopeCase& c = GetParam();
    com::ComPtr<IDisplayTransformation> transform;
    display->get_DisplayTransform(transform.Put());
    // Sets the map units per pixel of the case. With 0.0001 across 100 pixels a pixel is 0.000001
    // units, so a drag 1 pixel wide and 20 high is 0.000001 units wide and gives no rectangle.
    transform->SetVisibleBounds(0, c.visibleSide, 0, c.visibleSide);
    auto rubber = Make<IRubberEnvelope>(CLSID_RubberEnvelope);
    rubber->put_ResizeContraints(c.constraint);
    PutCursorAt(c.from);
    com::ComPtr<IUxGeBound2d> bound;
    const HRESULT hr = TrackWith(
        [&] {
            // Two moves before the release, so that the band is moved and not merely drawn once
            // before it has to vanish.
            Move((c.from + c.to) / 2, Qt::LeftButton);
            Move(c.to, Qt::LeftButton);
            QTest::mouseRelease(widget, Qt::LeftButton, {}, c.to);
        },
        [&] { return rubber->TrackNew(display.Get(), nullptr, bound.Put()); });
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(static_cast<bool>(bound), c.hasBox);
    if (bound) {
        EXPECT_EQ(BoxOf(bound.Get()), c.box);
    }
    EXPECT_TRUE(ScreenAsBefore()) << "the band is erased at the release";
    EXPECT_EQ(widget->buttons, std::vector<QEvent::Type>{QEvent::MouseButtonRelease})
        << "only the release that ends the drag goes on to the window";
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// Boxes are written xMin, xMax, yMin, yMax. In KeptSquare the drag runs from map (20, 20) to (25,
// 17), 5 wide and 3 high; the shorter side wins and gives x 20 to 23, y 17 to 20. Dragging
// backwards from (60, 60) to (20, 30) still gives ordered bounds.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeDrag,
    ::testing::Values(
        EnvelopeCase{"TwoByThree", 100, UxEnvelopeConstraintsNone, {10, 90}, {12, 87}, true, {10, 12, 10, 13}},
        EnvelopeCase{"TwoByNothing", 100, UxEnvelopeConstraintsNone, {10, 90}, {12, 90}, false, {}},
        EnvelopeCase{"NarrowerThanTheSmallest", 0.0001, UxEnvelopeConstraintsNone, {10, 10}, {11, 30}, false, {}},
        EnvelopeCase{"KeptSquare", 100, UxEnvelopeConstraintsAspect, {20, 80}, {25, 83}, true, {20, 23, 17, 20}},
        EnvelopeCase{"Dragged backwards", 100, UxEnvelopeConstraintsNone, {60, 40}, {20, 70}, true, {20, 60, 30, 60}}),
    [](const ::testing::TestParamInfo<EnvelopeCase>& info) {
        // Test names may hold letters, digits and underscores, so "Dragged backwards" becomes
        // "Dragged_backwards".
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(RubberBandTrack, EscapeDropsTheRectangleErasesTheBandAndStillReachesTheWindow) {
    auto rubber = Make<IRubberEnvelope>(CLSID_RubberEnvelope);
    PutCursorAt({10, 10});
    bool shownWhileDragging = false;
    com::ComPtr<IUxGeBound2d> bound;
    const HRESULT hr = TrackWith(
        [&] {
            Move({40, 50}, Qt::LeftButton);
            Move({60, 70}, Qt::LeftButton);
            // Sampled inside the script, because the band is already erased when TrackNew returns.
            shownWhileDragging = BandShown();
            QTest::keyClick(widget, Qt::Key_Escape);
        },
        [&] { return rubber->TrackNew(display.Get(), nullptr, bound.Put()); });
    EXPECT_EQ(hr, S_OK);
    EXPECT_FALSE(bound);
    EXPECT_TRUE(shownWhileDragging);
    EXPECT_TRUE(ScreenAsBefore());
    EXPECT_EQ(widget->keys, std::vector<int>{Qt::Key_Escape});
    EXPECT_TRUE(widget->buttons.empty()) << "mouse messages are the band's during the track";
}

TEST_F(RubberBandTrack, AnObjectServesOneTrack) {
    auto rubber = Make<IRubberEnvelope>(CLSID_RubberEnvelope);
    PutCursorAt({10, 10});
    com::ComPtr<IUxGeBound2d> bound;
    TrackWith(
        [&] {
            Move({40, 50}, Qt::LeftButton);
            QTest::mouseRelease(widget, Qt::LeftButton, {}, {40, 50});
        },
        [&] { return rubber->TrackNew(display.Get(), nullptr, bound.Put()); });
    ASSERT_TRUE(bound);
    // The second call is made without a script or watchdog: it must come back by itself, and an
    // unchanged count shows that it drew nothing.
    const int taken = widget->taken;
    EXPECT_EQ(rubber->TrackNew(display.Get(), nullptr, bound.Put()), S_OK) << "returns at once, without a loop";
    EXPECT_FALSE(bound);
    EXPECT_EQ(widget->taken, taken);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(RubberBandTrack, NothingIsTrackedWithoutAResultPointerOrAWindow) {
    auto rubber = Make<IRubberEnvelope>(CLSID_RubberEnvelope);
    EXPECT_EQ(rubber->TrackNew(display.Get(), nullptr, nullptr), S_FALSE);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(widget->taken, 0);

    view_test::CanvasWindow backBufferOnly(kSide, kSide);
    const OLE_HANDLE windows[] = {0, backBufferOnly.Handle()};
    for (const OLE_HANDLE window : windows) {
        // New objects in each round. An object that has served its track returns empty anyway and
        // would prove nothing about the window.
        auto another = Make<IRubberEnvelope>(CLSID_RubberEnvelope);
        auto line = Make<IRubberLine>(CLSID_RubberLine);
        com::ComPtr<IUxGeBound2d> bound;
        com::ComPtr<IUxGePolyline2d> polyline;
        display->put_hWnd(window);
        EXPECT_EQ(another->TrackNew(display.Get(), nullptr, bound.Put()), S_OK);
        EXPECT_EQ(line->TrackNew(display.Get(), nullptr, polyline.Put()), S_OK);
        EXPECT_FALSE(bound);
        EXPECT_FALSE(polyline);
    }
    EXPECT_EQ(backBufferOnly.taken, 0);

    // A hidden window takes no input: a track on it could never end.
    widget->hide();
    display->put_hWnd(widget->Handle());
    com::ComPtr<IUxGeBound2d> bound;
    EXPECT_EQ(Make<IRubberEnvelope>(CLSID_RubberEnvelope)->TrackNew(display.Get(), nullptr, bound.Put()), S_OK);
    EXPECT_FALSE(bound);
    EXPECT_EQ(rubber->TrackNew(nullptr, nullptr, bound.Put()), E_POINTER);
}

TEST_F(RubberBandTrack, TheBandDrawsWithANotXorCopyOfTheGivenSymbol) {
    auto rubber = Make<IRubberEnvelope>(CLSID_RubberEnvelope);
    auto given = view_test::MakeSymbol(gdi::RGB(255, 0, 0), SymR2_COPYPEN);
    PutCursorAt({40, 40});
    com::ComPtr<IUxGeBound2d> bound;
    std::size_t redPixels = 0;
    TrackWith(
        [&] {
            Move({70, 70}, Qt::LeftButton);
            // Not-xor over white gives the pen's own colour, so the band can be counted as red
            // while it is up. The outline has four sides of 30 pixels, 120 in all, and starts at
            // column 40, clear of the black block.
            redPixels = widget->canvas.WithColor(gdi::RGB(255, 0, 0)).size();
            QTest::mouseRelease(widget, Qt::LeftButton, {}, {70, 70});
        },
        [&] { return rubber->TrackNew(display.Get(), given.Get(), bound.Put()); });
    EXPECT_EQ(redPixels, 120u) << "a 30 x 30 outline on white";
    com::ComPtr<IUxSymbol> own;
    rubber->GetRefSymbol(own.Put());
    EXPECT_NE(own.Get(), given.Get());
    SymbolRasterOpCode rop{};
    own->get_RasterMode(&rop);
    EXPECT_EQ(rop, SymR2_NOTXORPEN);
    given->get_RasterMode(&rop);
    EXPECT_EQ(rop, SymR2_COPYPEN) << "the caller's symbol is left as it was";
}

// Ends as cancelled instead of waiting for input that will never come.
TEST_F(RubberBandTrack, LosingTheCaptureCancelsTheTrack) {
    auto rubber = Make<IRubberEnvelope>(CLSID_RubberEnvelope);
    OtherWidget other;
    other.show();
    PutCursorAt({10, 10});
    com::ComPtr<IUxGeBound2d> bound;
    const HRESULT hr = TrackWith(
        [&] {
            Move({50, 50}, Qt::LeftButton);
            other.grabMouse();
            // Gives the track's loop an event to wake up for after the grab has moved to the other
            // window.
            QCoreApplication::postEvent(&other, new QEvent(QEvent::User));
        },
        [&] { return rubber->TrackNew(display.Get(), nullptr, bound.Put()); });
    other.releaseMouse();
    EXPECT_EQ(hr, S_OK);
    EXPECT_FALSE(bound);
    EXPECT_TRUE(ScreenAsBefore());
}

TEST_F(RubberBandTrack, AWindowThatGoesAwayCancelsTheTrack) {
    auto rubber = Make<IRubberLine>(CLSID_RubberLine);
    PutCursorAt({10, 10});
    com::ComPtr<IUxGePolyline2d> line;
    const HRESULT hr = TrackWith(
        [&] {
            Move({50, 50});
            Click({50, 50});
            // The member is null before the widget is destroyed, so TearDown does not delete it
            // twice. One corner is already clicked at this point, and the line is dropped all the
            // same.
            delete std::exchange(widget, nullptr);
        },
        [&] { return rubber->TrackNew(display.Get(), nullptr, line.Put()); });
    EXPECT_EQ(hr, S_OK);
    EXPECT_FALSE(line);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(RubberBandTrack, OtherWindowsInputWaitsUntilTheTrackIsOver) {
    auto rubber = Make<IRubberEnvelope>(CLSID_RubberEnvelope);
    OtherWidget other;
    other.show();
    PutCursorAt({10, 10});
    // Starts with a value no key has, so the check for emptiness fails if the script never ran.
    std::vector<int> keysDuringTrack{-1};
    com::ComPtr<IUxGeBound2d> bound;
    TrackWith(
        [&] {
            QTest::keyClick(&other, Qt::Key_A);
            keysDuringTrack = other.keys;
            Move({50, 50}, Qt::LeftButton);
            QTest::mouseRelease(widget, Qt::LeftButton, {}, {50, 50});
        },
        [&] { return rubber->TrackNew(display.Get(), nullptr, bound.Put()); });
    EXPECT_TRUE(keysDuringTrack.empty());
    EXPECT_TRUE(bound);
    // The key held back during the track is delivered now, once.
    QCoreApplication::processEvents();
    EXPECT_EQ(other.keys, std::vector<int>{Qt::Key_A});
}

// ---- RubberLine

TEST_F(RubberBandTrack, LineTakesEachNewClickAndEndsAtTheDoubleClick) {
    auto rubber = Make<IRubberLine>(CLSID_RubberLine);
    PutCursorAt({10, 10});  // A
    bool shownWhileDrawing = false;
    com::ComPtr<IUxGePolyline2d> line;
    const HRESULT hr = TrackWith(
        [&] {
            Move({30, 10});
            Move({50, 10});
            Click({50, 10});  // B
            Click({50, 10});  // B again, without moving
            Move({50, 30});
            Move({50, 50});
            shownWhileDrawing = BandShown();
            DoubleClick({50, 50});  // C
        },
        [&] { return rubber->TrackNew(display.Get(), nullptr, line.Put()); });
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(line);
    // Pixel (50, 50) is map (50, 50) and (10, 10) is (10, 90). The repeated click on B and the
    // several presses of the double click on C add one point each.
    EXPECT_EQ(PointsOf(line.Get()), (std::vector<Xy>{{10, 90}, {50, 90}, {50, 50}}));
    EXPECT_TRUE(shownWhileDrawing);
    EXPECT_TRUE(ScreenAsBefore()) << "the double click erases the trail";
    EXPECT_EQ(widget->buttons, std::vector<QEvent::Type>{QEvent::MouseButtonRelease})
        << "only the release after the end reaches the window";
}

TEST_F(RubberBandTrack, LineClicksWithoutMovingFirstStillLeaveNothingBehind) {
    auto rubber = Make<IRubberLine>(CLSID_RubberLine);
    PutCursorAt({10, 10});
    com::ComPtr<IUxGePolyline2d> line;
    TrackWith(
        [&] {
            Click({80, 20});
            Move({60, 60});
            // The last move was to (60, 60), yet the corner comes from the click's own place:
            // pixel (20, 80), map (20, 20).
            Click({20, 80});
            DoubleClick({20, 80});
        },
        [&] { return rubber->TrackNew(display.Get(), nullptr, line.Put()); });
    ASSERT_TRUE(line);
    EXPECT_EQ(PointsOf(line.Get()), (std::vector<Xy>{{10, 90}, {80, 80}, {20, 20}}));
    EXPECT_TRUE(ScreenAsBefore());
}

TEST_F(RubberBandTrack, LineEscapeErasesTheTrailAndGivesNothing) {
    auto rubber = Make<IRubberLine>(CLSID_RubberLine);
    PutCursorAt({10, 10});
    com::ComPtr<IUxGePolyline2d> line;
    const HRESULT hr = TrackWith(
        [&] {
            Move({50, 10});
            Click({50, 10});
            Move({70, 60});
            Click({70, 60});
            Move({20, 80});
            QTest::keyClick(widget, Qt::Key_Escape);
        },
        [&] { return rubber->TrackNew(display.Get(), nullptr, line.Put()); });
    EXPECT_EQ(hr, S_OK);
    EXPECT_FALSE(line);
    EXPECT_TRUE(ScreenAsBefore());
    EXPECT_EQ(widget->keys, std::vector<int>{Qt::Key_Escape});
}

TEST_F(RubberBandTrack, SimpleLineEndsAtTheFirstRelease) {
    auto rubber = Make<IRubberLine>(CLSID_RubberLine);
    ASSERT_EQ(rubber->put_SimpleLine(VARIANT_TRUE), S_OK);
    VARIANT_BOOL simple = 0;
    rubber->get_SimpleLine(&simple);
    EXPECT_EQ(simple, VARIANT_TRUE);
    PutCursorAt({10, 10});
    com::ComPtr<IUxGePolyline2d> line;
    TrackWith(
        [&] {
            Move({20, 30}, Qt::LeftButton);
            // Neither move leaves a corner; the line has the start and the place of the release,
            // pixel (30, 40), map (30, 60).
            Move({30, 40}, Qt::LeftButton);
            QTest::mouseRelease(widget, Qt::LeftButton, {}, {30, 40});
        },
        [&] { return rubber->TrackNew(display.Get(), nullptr, line.Put()); });
    ASSERT_TRUE(line);
    EXPECT_EQ(PointsOf(line.Get()), (std::vector<Xy>{{10, 90}, {30, 60}}));
    EXPECT_TRUE(ScreenAsBefore());
    EXPECT_EQ(rubber->get_SimpleLine(nullptr), E_POINTER);
}

TEST_F(RubberBandTrack, LineOfASinglePointIsNoLine) {
    auto rubber = Make<IRubberLine>(CLSID_RubberLine);
    PutCursorAt({10, 10});
    com::ComPtr<IUxGePolyline2d> line;
    const HRESULT hr = TrackWith(
        [&] {
            // Every press falls on the starting point, so the points collapse into one and the
            // result stays null although the call succeeds.
            DoubleClick({10, 10});
        },
        [&] { return rubber->TrackNew(display.Get(), nullptr, line.Put()); });
    EXPECT_EQ(hr, S_OK);
    EXPECT_FALSE(line);
}

}  // namespace
