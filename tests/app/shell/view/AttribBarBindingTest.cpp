// The attribute bar of the main window following the drawing's selection, on the offscreen
// platform: the frame's bar, the command library's editor and the core's drawing as the program
// joins them.
#include <QDockWidget>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "app/shell/frame/FrameToolbars.h"
#include "app/shell/view/AttribBarBinding.h"
#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/widgets/CTabDockingBar.h"
#include "tests/app/shell/view/ViewTestSupport.h"

namespace {

using namespace view_test;

class AttribBarBindingTest : public ViewTest {
protected:
    // A rectangle from (x1, y1) to (x2, y2) on the current layer, in the drawing order.
    LONG AddRectangle(double x1, double y1, double x2, double y2) {
        com::ComPtr<IUxGePolyline2d> polyline;
        EXPECT_EQ(com::CreateInstance(CLSID_UxGePolyline2d, &polyline), S_OK);
        for (auto [x, y] : {std::pair{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}}) polyline->Add(x, y);
        return AddGeometry(polyline.As<IUxGeEntity2d>().Get());
    }
    LONG AddCircle(double x, double y, double radius) {
        com::ComPtr<IUxGeCircArc2d> circle;
        EXPECT_EQ(com::CreateInstance(CLSID_UxGeCircArc2d, &circle), S_OK);
        com::ComPtr<IUxGePoint2d> centre;
        EXPECT_EQ(com::CreateInstance(CLSID_UxGePoint2d, &centre), S_OK);
        centre->set(x, y);
        circle->set(centre.Get(), radius, 0, 2 * 3.141592653589793, nullptr, VARIANT_FALSE);
        return AddGeometry(circle.As<IUxGeEntity2d>().Get());
    }
    LONG AddGeometry(IUxGeEntity2d* geometry) {
        com::ComPtr<IUxMap> map;
        g_ZvApplication->GetMap(map.Put());
        com::ComPtr<IUxDbEntity> entity;
        EXPECT_EQ(com::CreateInstance(CLSID_UxDbGraphics, &entity), S_OK);
        entity->put_Geometry(geometry);
        com::ComPtr<IUxLayer> layer;
        map->get_CurrentLayer(layer.Put());
        entity->put_Layer(layer.Get());
        com::ComPtr<IUxDbObjectTable> shapes;
        com::ComPtr<ISysObjectTable> order;
        map->get_ShapeTable(shapes.Put());
        map->get_SystemTable(order.Put());
        LONG id = -1, placed = 0;
        shapes->Add(entity.Get(), &id);
        order->Add(id, 0, &placed);
        ActiveView()->Refresh();
        return id;
    }

    // The window pixel of a map point.
    QPoint Pixel(double x, double y) const {
        double px = 0, py = 0;
        Transformation()->FromMapPoint(x, y, &px, &py);
        return QPoint(static_cast<int>(px), static_cast<int>(py));
    }

    // A click of the selection tool: its press follows a rubber box until the button comes up.
    void Pick(QPoint at) const {
        QWidget* window = view_->MapWindow();
        QTimer::singleShot(0, window, [window, at] { QTest::mouseRelease(window, Qt::LeftButton, {}, at); });
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }

    IUxAttribEditManager* Bar() const { return frame_->AttribEditManager(); }

    std::string Value(const char* code) const {
        com::Bstr value;
        Bar()->GetAttribValue(com::Bstr::FromUtf8("Common").Get(), com::Bstr::FromUtf8(code).Get(), value.Out());
        return value.Utf8();
    }
    std::string ActivePage() const {
        com::Bstr page;
        Bar()->GetActivePage(page.Out());
        return page.Utf8();
    }
    // What the bar sends when the operator types the value into the row of page "Common".
    static void Type(orvane::CTarvelView& view, const char* code, const char* value) {
        const auto page = com::Bstr::FromUtf8("Common");
        const auto attribute = com::Bstr::FromUtf8(code);
        const auto typed = com::Bstr::FromUtf8(value);
        ASSERT_EQ(view.AttribBinding()->Editor()->OnDataChange(0, page.Get(), attribute.Get(), typed.Get()), S_OK);
        Settle();
    }
    // Runs what the view queued after the current message.
    static void Settle() {
        for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
    }
};

TEST_F(AttribBarBindingTest, TheBarShowsWhatTheSelectionToolPicks) {
    auto& view = MakeView();
    ASSERT_TRUE(Bar());
    ASSERT_TRUE(view.AttribBinding());
    AddRectangle(100, 100, 300, 200);
    EXPECT_EQ(ActivePage(), "");

    Pick(Pixel(100, 150));
    Settle();
    EXPECT_EQ(ActivePage(), "Common");
    EXPECT_EQ(Value("width"), "200.0000");

    Type(view, "width", "100");
    // Its scale is locked: both ways. The rows come from the rebuild the edit's event asked for.
    EXPECT_EQ(Value("width"), "100.0000");
    EXPECT_EQ(Value("height"), "50.0000");

    view.OnCommand(7029);  // Undo
    Settle();
    EXPECT_EQ(Value("width"), "200.0000");
    EXPECT_EQ(Value("height"), "100.0000");

    Pick(Pixel(700, 500));
    Settle();
    EXPECT_EQ(ActivePage(), "");
    EXPECT_TRUE(Asked().empty());
}

// The attribute bar that comes with the first selection and goes with the last leaves the drawing
// where the operator sees it: its scale, and the table point under each pixel that stays in view,
// so that the next click lands where it was aimed; once the bar has gone the view has its whole
// width back, with the centre it had, and the panel's bar is as wide as before, with no blank
// strip beside the panel. On a wide frame the bar stands beside the panel and takes its width from
// the drawing; on a narrow one (800 x 600) beside the panel it left the drawing a fifth of the
// frame, and it stands below the panel instead. Either way the drawing keeps at least half the
// frame's width and the panel does not move.
TEST_F(AttribBarBindingTest, TheDrawingStaysWhereItIsWhileTheBarComesAndGoes) {
    struct Case {
        QSize frame;
        bool beside;
    };
    const Case cases[] = {{QSize(1400, 800), true}, {QSize(800, 600), false}};
    machine_->panelControls = QSize(300, 400);
    auto& view = MakeView();
    AddRectangle(100, 100, 300, 200);
    struct Look {
        int width = 0;
        double pixelsPerUnit = 0;
        QPointF corner, centre;
    };
    const auto look = [&] {
        const QWidget* window = view.MapWindow();
        Look seen;
        seen.width = window->width();
        Transformation()->ToPoints(1.0, &seen.pixelsPerUnit);
        double x = 0, y = 0;
        Transformation()->ToMapPoint(0, 0, &x, &y);
        seen.corner = {x, y};
        Transformation()->ToMapPoint(window->width() / 2, window->height() / 2, &x, &y);
        seen.centre = {x, y};
        return seen;
    };
    // Whether the frame shows the attribute bar.
    const auto barShown = [this] {
        for (QDockWidget* dock : frame_->findChildren<QDockWidget*>())
            if (shell::ControlNumber(dock) == orvane::kAttribBar) return dock->isVisible();
        return false;
    };
    // The bar as wanted, and the frame's layout and the bars' sizes after it, which follow later.
    const auto settleLayout = [&](bool shown) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return barShown() == shown; }, 2000)) << shown;
        for (int k = 0; k < 5; ++k) QTest::qWait(10);
        view.MapWindow()->grab();
    };
    // Where the panel's control stands in the frame.
    const auto panelPlace = [this] {
        const QWidget* control = frame_->Panel()->findChild<QWidget*>();
        return control ? control->mapTo(frame_.get(), QPoint()) : QPoint(-1, -1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame.width()) + "x" + std::to_string(c.frame.height()));
        frame_->resize(c.frame);
        settleLayout(false);
        const Look before = look();
        const int panelBar = frame_->TabDockingBar()->width();
        const QPoint panel = panelPlace();
        const QPoint aimed = Pixel(100, 150);

        Pick(aimed);
        settleLayout(true);
        ASSERT_EQ(ActivePage(), "Common");
        const Look shown = look();
        EXPECT_EQ(shown.width < before.width, c.beside) << shown.width << " of " << before.width;
        EXPECT_GE(2 * shown.width, frame_->width());
        EXPECT_EQ(panelPlace(), panel);
        EXPECT_NEAR(shown.pixelsPerUnit, before.pixelsPerUnit, 1e-9 * before.pixelsPerUnit);
        EXPECT_NEAR(shown.corner.x(), before.corner.x(), 1e-6);
        EXPECT_NEAR(shown.corner.y(), before.corner.y(), 1e-6);
        EXPECT_EQ(Pixel(100, 150), aimed);

        Pick(Pixel(150, 400));
        settleLayout(false);
        const Look after = look();
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(frame_->TabDockingBar()->width(), panelBar);
        EXPECT_EQ(panelPlace(), panel);
        EXPECT_NEAR(after.pixelsPerUnit, before.pixelsPerUnit, 1e-9 * before.pixelsPerUnit);
        EXPECT_NEAR(after.centre.x(), before.centre.x(), 1e-6);
        EXPECT_NEAR(after.centre.y(), before.centre.y(), 1e-6);
    }
    EXPECT_TRUE(Asked().empty());
}

// A size typed into the bar comes back as typed, to the row's four decimals, for the figures the
// drawing tools make: an ellipse is a Bezier curve, whose bound is measured on its flattening.
TEST_F(AttribBarBindingTest, ATypedSizeComesBackAsTypedForEveryFigureOfTheTools) {
    struct Case {
        const char* name;
        int tool;
        const char* code;
        const char* typed;
    };
    const Case cases[] = {{"rectangle", 7017, "width", "100"},
                          {"ellipse", 7024, "width", "100"},
                          {"ellipse, height", 7024, "height", "37.5"}};
    auto& view = MakeView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame_->OnCommand(c.tool);
        // Click, move, click: the tool spans the figure to where the pointer moved.
        const QPoint from = Pixel(137.3, 111.1), to = Pixel(411.7, 293.9);
        QTest::mouseClick(view.MapWindow(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, view.MapWindow()->mapToGlobal(to), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view.MapWindow(), &move);
        QTest::mouseClick(view.MapWindow(), Qt::LeftButton, {}, to);
        Settle();
        frame_->OnCommand(7007);  // Pick
        // Nothing, then the left end of both figures, on their left side.
        Pick(Pixel(900, 550));
        Settle();
        Pick(Pixel(137.3, 202.5));
        Settle();
        ASSERT_EQ(ActivePage(), "Common");
        Type(view, c.code, c.typed);
        EXPECT_EQ(Value(c.code),
                  std::string(c.typed) + (std::string(c.typed).find('.') == std::string::npos ? ".0000" : "000"));
        // The edit, then the figure.
        for (int step = 0; step < 2; ++step) view.OnCommand(7029);
        Settle();
    }
}

TEST_F(AttribBarBindingTest, ATypedRadiusIsUndoneByUndo) {
    auto& view = MakeView();
    AddCircle(200, 200, 50);
    Pick(Pixel(250, 200));
    Settle();
    EXPECT_EQ(Value("Radius"), "50.0000");
    Type(view, "Radius", "20");
    EXPECT_EQ(Value("Radius"), "20.0000");
    view.OnCommand(7029);  // Undo
    Settle();
    EXPECT_EQ(Value("Radius"), "50.0000");
    EXPECT_TRUE(Asked().empty());
}

}  // namespace
