// The mouse protocols of the drawing tools as the operator meets them in the main window, with
// mouse events on the real map window: the rectangle tool spans its rectangle between two clicks,
// or along a drag from the press to the release, node editing ends a Bezier
// drag at the release and moves a polyline node from one click to the next.
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/interfaces/BezierInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Runtime.h"
#include "tests/app/shell/view/ViewTestSupport.h"

namespace {

using namespace view_test;

struct MapPoint {
    double x, y;
};

class MouseProtocolTest : public ViewTest {
protected:
    bool pressed_ = false;

    com::ComPtr<IUxDbEntity> Entity(LONG id) const {
        com::ComPtr<IUxDbObjectTable> shapes;
        Map()->get_ShapeTable(shapes.Put());
        com::ComPtr<IUxDbEntity> entity;
        shapes->FindObject(id, entity.Put());
        return entity;
    }
    LONG EntityCount() const {
        com::ComPtr<IUxDbObjectTable> shapes;
        Map()->get_ShapeTable(shapes.Put());
        LONG count = 0;
        shapes->get_Count(&count);
        return count;
    }
    // The entity added last.
    LONG LastId() const {
        com::ComPtr<IUxDbObjectTable> shapes;
        Map()->get_ShapeTable(shapes.Put());
        LONG id = -1;
        shapes->GetID(EntityCount() - 1, &id);
        return id;
    }
    void Select(LONG id) const {
        com::ComPtr<ISelection> selection;
        ActiveView()->get_Selection(selection.Put());
        selection->Clear();
        selection->Add(id);
    }
    // The fit points of the entity's polyline, or the control points of its Bezier.
    std::vector<MapPoint> Points(LONG id) const {
        com::ComPtr<IUxGeEntity2d> geometry;
        Entity(id)->get_Geometry(geometry.Put());
        std::vector<MapPoint> points;
        if (const auto polyline = geometry.As<IUxGePolyline2d>()) {
            LONG count = 0;
            polyline->numFitPoints(&count);
            for (LONG i = 0; i < count; ++i) {
                com::ComPtr<IUxGePoint2d> point;
                polyline->fitPointAt(i, point.Put());
                MapPoint p{};
                point->get(&p.x, &p.y);
                points.push_back(p);
            }
        } else if (const auto bezier = geometry.As<IUxGeBezier>()) {
            LONG count = 0;
            bezier->GetCount(&count);
            for (LONG i = 0; i < count; ++i) {
                com::ComPtr<IUxGePoint2d> point;
                bezier->GetPoint(i, point.Put());
                MapPoint p{};
                point->get(&p.x, &p.y);
                points.push_back(p);
            }
        }
        return points;
    }

    QPoint Pixel(MapPoint p) const {
        double px = 0, py = 0;
        Transformation()->FromMapPoint(p.x, p.y, &px, &py);
        return QPoint(static_cast<int>(px), static_cast<int>(py));
    }
    MapPoint MapOf(QPoint pixel) const {
        double x = 0, y = 0;
        Transformation()->ToMapPoint(pixel.x(), pixel.y(), &x, &y);
        return {x, y};
    }
    QWidget* Window() const { return view_->MapWindow(); }
    void Settle() const {
        for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
    }
    void Press(QPoint at) {
        QTest::mousePress(Window(), Qt::LeftButton, {}, at);
        pressed_ = true;
        Settle();
    }
    void Release(QPoint at) {
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, at);
        pressed_ = false;
        Settle();
    }
    // A move of the pointer over the map window, with the left button down while a press lasts;
    // sent as the window gets it from the platform.
    void Move(QPoint to) const {
        const Qt::MouseButtons buttons = pressed_ ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent move(QEvent::MouseMove, to, Window()->mapToGlobal(to), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(Window(), &move);
        Settle();
    }
    void Click(QPoint at) {
        Press(at);
        Release(at);
    }
};

void ExpectNear(const MapPoint& actual, const MapPoint& expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

TEST_F(MouseProtocolTest, TheRectangleToolSpansItsRectangleFromOneClickToTheNext) {
    MakeView();
    Settle();
    frame_->OnCommand(7017);
    // The work table's own marks are entities of the drawing too.
    const LONG before = EntityCount();
    const QPoint from(300, 200), to(500, 350);
    const MapPoint a = MapOf(from), b = MapOf(to);
    Click(from);
    Move(QPoint(400, 300));
    Move(to);
    EXPECT_EQ(EntityCount(), before);
    Click(to);
    ASSERT_EQ(EntityCount(), before + 1);
    const std::vector<MapPoint> points = Points(LastId());
    ASSERT_EQ(points.size(), 5u);
    const double pixel = std::abs(MapOf(QPoint(1, 0)).x - MapOf(QPoint(0, 0)).x);
    ExpectNear(points[0], {std::min(a.x, b.x), std::max(a.y, b.y)}, pixel, "first corner");
    ExpectNear(points[2], {std::max(a.x, b.x), std::min(a.y, b.y)}, pixel, "opposite corner");
}

// A rectangle dragged out with the button down is made where the button comes up, and leaves no
// rubber band behind: the next click starts another rectangle. A click whose release wanders by a
// pixel or two is still a click.
TEST_F(MouseProtocolTest, ARectangleDraggedOutIsMadeAtTheRelease) {
    MakeView();
    Settle();
    frame_->OnCommand(7017);
    const LONG before = EntityCount();
    const QPoint from(300, 200), to(500, 350);
    const MapPoint a = MapOf(from), b = MapOf(to);
    Press(from);
    Move(QPoint(400, 300));
    Move(to);
    Release(to);
    ASSERT_EQ(EntityCount(), before + 1);
    const std::vector<MapPoint> points = Points(LastId());
    ASSERT_EQ(points.size(), 5u);
    const double pixel = std::abs(MapOf(QPoint(1, 0)).x - MapOf(QPoint(0, 0)).x);
    ExpectNear(points[0], {std::min(a.x, b.x), std::max(a.y, b.y)}, pixel, "first corner");
    ExpectNear(points[2], {std::max(a.x, b.x), std::min(a.y, b.y)}, pixel, "opposite corner");

    // No span is left open: a click starts a new one and makes nothing yet.
    const QPoint next(250, 400);
    Press(next);
    Release(next + QPoint(2, 1));
    EXPECT_EQ(EntityCount(), before + 1);
    Move(QPoint(350, 450));
    Click(QPoint(350, 450));
    EXPECT_EQ(EntityCount(), before + 2);
}

// A Bezier anchor dragged with the button down lands where the button comes up, as one undo step,
// and stays there while the pointer moves on.
TEST_F(MouseProtocolTest, ANodeDraggedInNodeEditingStopsWhereTheButtonComesUp) {
    MakeView();
    com::ComPtr<IUxGeBezier> bezier;
    ASSERT_EQ(com::CreateInstance(CLSID_UxGeBezier, &bezier), S_OK);
    for (const MapPoint& p : std::vector<MapPoint>{{100, 100}, {150, 200}, {250, 200}, {300, 100}})
        bezier->Add(p.x, p.y);
    const LONG id = AddToDrawing(bezier.As<IUxGeEntity2d>().Get());
    Select(id);
    frame_->OnCommand(7512);
    const QPoint anchor = Pixel({300, 100});
    const QPoint dropped = anchor + QPoint(40, 60);
    Press(anchor);
    Move(anchor + QPoint(20, 30));
    Move(dropped);
    Release(dropped);
    const MapPoint landed = Points(id).back();
    const MapPoint wanted = MapOf(dropped);
    const double pixel = std::abs(MapOf(QPoint(1, 0)).x - MapOf(QPoint(0, 0)).x);
    ExpectNear(landed, wanted, 4 * pixel, "at the release");
    Move(dropped + QPoint(80, 20));
    Move(dropped + QPoint(120, -40));
    ExpectNear(Points(id).back(), landed, 1e-9, "after the release");
}

// A polyline node is a click-move-click edit: picked by one click, dropped by the next.
TEST_F(MouseProtocolTest, APolylineNodeMovesFromOneClickToTheNext) {
    MakeView();
    com::ComPtr<IUxGePolyline2d> polyline;
    ASSERT_EQ(com::CreateInstance(CLSID_UxGePolyline2d, &polyline), S_OK);
    for (const MapPoint& p : std::vector<MapPoint>{{100, 100}, {300, 100}, {300, 250}}) polyline->Add(p.x, p.y);
    const LONG id = AddToDrawing(polyline.As<IUxGeEntity2d>().Get());
    Select(id);
    frame_->OnCommand(7512);
    const QPoint node = Pixel({300, 250});
    const QPoint dropped = node + QPoint(50, 40);
    Click(node);
    Move(node + QPoint(20, 20));
    Move(dropped);
    Click(dropped);
    const double pixel = std::abs(MapOf(QPoint(1, 0)).x - MapOf(QPoint(0, 0)).x);
    ExpectNear(Points(id).back(), MapOf(dropped), 4 * pixel, "at the second click");
}

}  // namespace
