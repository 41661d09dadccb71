/*
 * Gives tests a live drawing that they can change and then read back. SetUp works from the host
 * widget to the control, its window and its application, takes the tables, selection and undo
 * stack from there, and adds the layers. The journal is connected last, so the making of the
 * layers is not in it. The helpers add curves or probes to the shape table and hand out ids, which
 * the selection, the boxes and the journal's element events use too. TearDown disconnects the
 * journal while the map is still held and deletes the host after the main pointers are released.
 */
#pragma once
// An application as the program has it: the Map control made by class identifier from libUx.so,
// its window shown in a host on the offscreen platform, showing the map square (0, 0)-(200, 200)
// one unit per pixel. The drawing gets layers of every kind, and the map's events are written
// into a journal.
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "core/interfaces/BackGroundInterface.h"
#include "platform/com/ConnectionPoints.h"
#include "tests/commands/base/CoreCurves.h"
#include "tests/commands/base/ProbeEntity.h"

namespace kestrix_test {

// QApplication keeps references to argc and argv for as long as it lives, hence the statics. The
// check for an instance makes repeated calls harmless, and the application is left to live until
// the process ends.
inline void EnsureQtApplication() {
    static int argc = 1;
    static char name[] = "test_kestrix_helpers";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// One event of the map: the change type and, for element events, the ids.
struct MapEvent {
    MapChangeType type;
    std::vector<LONG> ids;
    // Tells an element event without ids from a change of the whole map, which would otherwise
    // compare equal when the types match.
    bool element;
    friend bool operator==(const MapEvent&, const MapEvent&) = default;
};

// GoogleTest finds this through the argument's namespace and uses it to show events when a
// comparison fails.
inline void PrintTo(const MapEvent& e, std::ostream* os) {
    *os << (e.element ? "element " : "map ") << e.type << " " << testing::PrintToString(e.ids);
}

// Keeps map changes and element events in the order they arrive. The other notifications are
// answered with S_OK but leave no entry, so they cannot upset a comparison of the list.
class MapEventJournal : public com::Object<com::NoModule, IUxMapEvent> {
public:
    std::vector<MapEvent> events;

    HRESULT NewDocument() override { return S_OK; }
    HRESULT OpenDocument(BSTR) override { return S_OK; }
    HRESULT MapChanged(MapChangeType type) override {
        events.push_back({type, {}, false});
        return S_OK;
    }
    HRESULT ElementEvent(IArrayLong* ids, MapChangeType type) override {
        std::vector<LONG> values;
        LONG count = 0;
        // A null array is recorded as an event with no ids.
        if (ids) ids->GetCount(&count);
        for (LONG i = 0; i < count; ++i) {
            // An id that GetAt does not fill in shows up as -1 in the journal.
            LONG id = -1;
            ids->GetAt(i, &id);
            values.push_back(id);
        }
        events.push_back({type, values, true});
        return S_OK;
    }
    HRESULT LayerEvent(ISet*, MapChangeType) override { return S_OK; }
};

struct Box {
    // Both x values come before the y values, as in the bound's get. A box from (0, 0) to (10, 5)
    // is written {0, 10, 0, 5}, though PrintTo shows it by its corners.
    double xMin, xMax, yMin, yMax;
    friend bool operator==(const Box&, const Box&) = default;
};

inline void PrintTo(const Box& b, std::ostream* os) {
    *os << "(" << b.xMin << ", " << b.yMin << ")-(" << b.xMax << ", " << b.yMax << ")";
}

class DrawingFixture : public testing::Test {
protected:
    // Serves both as the window's side in pixels and as the visible map's side in units, which is
    // what keeps the scale at one to one.
    static constexpr int kSide = 200;

    // Runs before the first test's SetUp, since no QWidget may be made without a QApplication.
    static void SetUpTestSuite() { EnsureQtApplication(); }

    void SetUp() override {
        host_ = new QWidget;
        host_->resize(kSide + 20, kSide + 20);
        ASSERT_EQ(com::CreateInstance(CLSID_Map, &control_), S_OK);
        QWidget* window = nullptr;
        ASSERT_EQ(control_.As<IMapWindow>()->GetWindow(host_, &window), S_OK);
        window_ = window;
        window_->setGeometry(10, 10, kSide, kSide);
        host_->show();
        // Lets the pending show and resize events through before the visible bounds are set below.
        QCoreApplication::processEvents();

        com::ComPtr<IDispatch> dispatch;
        ASSERT_EQ(control_->GetApplication(dispatch.Put()), S_OK);
        app_ = dispatch.As<IZvApplication>();
        ASSERT_TRUE(app_);
        app_->GetMap(map_.Put());
        map_->get_ShapeTable(shapes_.Put());
        map_->get_SystemTable(system_.Put());
        map_->get_LayerTable(layers_.Put());
        com::ComPtr<IUxView> view;
        app_->GetActiveView(view.Put());
        view->get_Selection(selection_.Put());
        com::ComPtr<IDisplay> display;
        view->get_Display(display.Put());
        display->get_DisplayTransform(transformation_.Put());
        // The arguments are xMin, xMax, yMin, yMax, not two corners.
        transformation_->SetVisibleBounds(0, kSide, 0, kSide);
        app_->GetUndoRedoOperationStack(undo_.Put());

        // AddLayer makes a layer visible and selectable. The locked, hidden and unselectable
        // layers then differ from the open one in that single property, besides their codes, so a
        // test can tell which property made the difference.
        open_ = AddLayer(10);
        locked_ = AddLayer(20);
        locked_->put_Lock(VARIANT_TRUE);
        hidden_ = AddLayer(30);
        hidden_->put_Visible(VARIANT_FALSE);
        unselectable_ = AddLayer(40);
        unselectable_->put_Select(VARIANT_FALSE);
        system_layer_ = AddLayer(-100, UxSystemLayer);

        com::ComPtr<IConnectionPoint> point;
        ASSERT_EQ(map_.As<IConnectionPointContainer>()->FindConnectionPoint(IUxMapEvent::iid, point.Put()), S_OK);
        // The cookie identifies this connection, and TearDown needs it to end it.
        ASSERT_EQ(point->Advise(journal_->DefaultInterface(), &cookie_), S_OK);
    }

    void TearDown() override {
        com::ComPtr<IConnectionPoint> point;
        map_.As<IConnectionPointContainer>()->FindConnectionPoint(IUxMapEvent::iid, point.Put());
        if (point) point->Unadvise(cookie_);
        app_ = nullptr;
        map_ = nullptr;
        control_ = nullptr;
        delete host_;
        // No event loop runs between tests, so objects waiting on deleteLater would linger into
        // the next one. This deletes them now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    com::ComPtr<IUxLayer> AddLayer(LONG code, UxLayerType type = UxFeatureLayer) {
        auto layer = Make<IUxLayer>(CLSID_UxLayer);
        layer->put_LayerCode(code);
        layer->put_LayerType(type);
        layer->put_Visible(VARIANT_TRUE);
        layer->put_Select(VARIANT_TRUE);
        layers_->Add(layer.Get());
        return layer;
    }

    // A geometry entity of the core with the curve on the layer, added to the drawing.
    LONG Add(const Curve& curve, IUxLayer* layer) {
        auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(curve.Get());
        return AddEntity(entity.Get(), layer);
    }
    LONG Add(const Curve& curve) { return Add(curve, open_.Get()); }

    // The layer is set before the entity enters the table, so it is never in the drawing without
    // one. The id stays -1 if Add does not supply one, and a failure is recorded without stopping
    // the test.
    LONG AddEntity(IUxDbEntity* entity, IUxLayer* layer) {
        entity->put_Layer(layer);
        LONG id = -1;
        EXPECT_EQ(shapes_->Add(entity, &id), S_OK);
        return id;
    }

    // A probe around a geometry entity with the curve, added to the drawing.
    template <class Probe = ProbeEntity, class... Args>
    com::ComPtr<Probe> AddProbe(const Curve& curve, IUxLayer* layer, LONG* id, Args&&... args) {
        // Further arguments go to the probe's constructor. The caller gets the concrete probe as
        // well as the id, so it can go on using the probe's own members.
        auto probe = com::MakeObject<Probe>(std::forward<Args>(args)...);
        probe->put_Geometry(curve.Get());
        *id = AddEntity(probe->DefaultInterface(), layer);
        return probe;
    }

    com::ComPtr<IUxDbEntity> Entity(LONG id) {
        com::ComPtr<IUxDbEntity> entity;
        shapes_->FindObject(id, entity.Put());
        return entity;
    }

    // The id must be that of an entity in the table, because the results are used unchecked.
    Box BoxOf(LONG id) {
        com::ComPtr<IUxGeBound2d> bound;
        Entity(id)->GetBound(bound.Put());
        Box box{};
        bound->get(&box.xMin, &box.xMax, &box.yMin, &box.yMax);
        return box;
    }

    void Select(const std::vector<LONG>& ids) {
        // Replaces the selection rather than adding to it, so an empty list just clears it.
        selection_->Clear();
        for (LONG id : ids) selection_->Add(id);
    }

    std::vector<LONG> Selected() {
        std::vector<LONG> ids;
        LONG count = 0;
        selection_->get_Count(&count);
        for (LONG i = 0; i < count; ++i) {
            LONG id = -1;
            selection_->GetSelect(i, &id);
            ids.push_back(id);
        }
        return ids;
    }

    bool CanUndo() {
        VARIANT_BOOL can = VARIANT_FALSE;
        undo_->CanUndo(&can);
        // VARIANT_TRUE is -1, not 1, so the test is against VARIANT_FALSE.
        return can != VARIANT_FALSE;
    }

    // Returned by reference so that a test can clear the journal before the step it wants to
    // watch.
    std::vector<MapEvent>& Events() { return journal_->events; }

    // Runs the call, which tracks a rubber band, while the script drags from `from` to `to` inside
    // the window's loop. Client pixels of the view window.
    void DragWhile(QPoint from, QPoint to, const std::function<void()>& call) {
        QCursor::setPos(window_->mapToGlobal(from));
        // Flushes the events of the cursor move before the timer starts, so this cannot set off
        // the drag too early.
        QCoreApplication::processEvents();
        QTimer driver;
        driver.setSingleShot(true);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            // A drag from (10, 10) to (50, 30) moves to (30, 20) and then to the end. A move has
            // no button of its own, hence NoButton, while LeftButton says that it is held down. No
            // press is sent.
            for (const QPoint& p : {(from + to) / 2, to}) {
                QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(window_->mapToGlobal(p)), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(window_, &move);
            }
            QTest::mouseRelease(window_, Qt::LeftButton, {}, to);
        });
        // The timer can fire only once an event loop runs, which is the one inside `call`. The
        // release is what ends the tracking and lets `call` return. The timer and the captured
        // references are locals, so the drag has to happen before this function ends.
        driver.start(0);
        call();
    }

    // The view's work table made 600 x 400 with its origin at (0, 0) in the corner.
    com::ComPtr<IBackGround> SetUpWorkTable() {
        com::ComPtr<IUxView> view;
        app_->GetActiveView(view.Put());
        com::ComPtr<IBackGround> background;
        view->GetBackGround(background.Put());
        background->put_BackWidth(600);
        background->put_BackHeight(400);
        background->put_IsCenterCoordinate(VARIANT_FALSE);
        background->SetOrignPosition(0, 0);
        return background;
    }

    // The client pixel of a map point (one unit per pixel, y up).
    static QPoint Pixel(double x, double y) { return QPoint(static_cast<int>(x), kSide - static_cast<int>(y)); }

    // Owned by the fixture and deleted in TearDown. The view window below is only borrowed and is
    // not deleted here.
    QWidget* host_ = nullptr;
    QWidget* window_ = nullptr;
    com::ComPtr<IMap> control_;
    com::ComPtr<IZvApplication> app_;
    com::ComPtr<IUxMap> map_;
    com::ComPtr<IUxDbObjectTable> shapes_;
    com::ComPtr<ISysObjectTable> system_;
    com::ComPtr<ILayerObjectTable> layers_;
    com::ComPtr<ISelection> selection_;
    com::ComPtr<IDisplayTransformation> transformation_;
    com::ComPtr<IUndoRedoOperationStack> undo_;
    com::ComPtr<IUxLayer> open_, locked_, hidden_, unselectable_, system_layer_;
    // Made together with the fixture, so it exists before SetUp connects it.
    com::ComPtr<MapEventJournal> journal_ = com::MakeObject<MapEventJournal>();
    DWORD cookie_ = 0;
};

}  // namespace kestrix_test
