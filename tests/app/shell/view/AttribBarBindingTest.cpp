// The attribute bar of the main window following the drawing's selection, on the offscreen
// platform: the frame's bar, the command library's editor and the core's drawing as the program
// joins them.
#include <QTimer>

#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "app/shell/view/AttribBarBinding.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"
#include "tests/app/shell/view/ViewTestSupport.h"

namespace {

using namespace view_test;

class AttribBarBindingTest : public ViewTest {
protected:
    // A rectangle from (x1, y1) to (x2, y2) on the current layer, in the drawing order.
    LONG AddRectangle(double x1, double y1, double x2, double y2) {
        com::ComPtr<IUxMap> map;
        g_ZvApplication->GetMap(map.Put());
        com::ComPtr<IUxGePolyline2d> polyline;
        EXPECT_EQ(com::CreateInstance(CLSID_UxGePolyline2d, &polyline), S_OK);
        for (auto [x, y] : {std::pair{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}}) polyline->Add(x, y);
        com::ComPtr<IUxDbEntity> entity;
        EXPECT_EQ(com::CreateInstance(CLSID_UxDbGraphics, &entity), S_OK);
        entity->put_Geometry(polyline.As<IUxGeEntity2d>().Get());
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

    // What the bar sends when the operator types a width into its row.
    const auto page = com::Bstr::FromUtf8("Common");
    const auto code = com::Bstr::FromUtf8("width");
    const auto typed = com::Bstr::FromUtf8("100");
    ASSERT_EQ(view.AttribBinding()->Editor()->OnDataChange(0, page.Get(), code.Get(), typed.Get()), S_OK);
    Settle();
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

}  // namespace
