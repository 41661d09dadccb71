// The node editing tool on a polyline of 100,000 vertices and on a composite of 20,000 lines, on an
// application of libUx.so: without a window a rubber-band move with one node picked (goal under
// 16 ms), a drop with its commit (under 100 ms), the same with the node list window open and
// refilled as after a mouse event (under 200 ms) and the Delete key on 50,000 selected vertices
// (under 1 s); on the map control's window, shown on the offscreen platform, a rubber band that
// encloses every node (under 200 ms), a nudge of every node (under 200 ms) and the tool's markers of
// every node (under 50 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "bench/ApplicationMain.h"
#include "commands/edit/nodes/EditCurveCmd.h"
#include "commands/edit/nodes/NodeListDialog.h"
#include "core/Ux.h"
#include "core/model/drawing/WindowDrawing.h"
#include "platform/com/Runtime.h"
#include "platform/ui/KeyState.h"

namespace {

using namespace kestrix;

// A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmarks still run, on a hundredth.
int Scaled(int count) { return std::getenv("ORVANE_BENCH_SMOKE") ? std::max(count / 100, 2) : count; }

// The spacing of the nodes of the drawings the window shows: they fit its width of 100.
double WindowStep(int nodes) { return 100.0 / nodes; }

// A zigzag of the vertices, `step` apart in x, between y 0 and 5.
com::ComPtr<IUxGeEntity2d> Zigzag(int vertices, double step = 0.01) {
    auto polyline = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    for (int i = 0; i < vertices; ++i) polyline->Add(i * step, (i % 2) * 5.0);
    return polyline.As<IUxGeEntity2d>();
}

// A composite of lines along the same zigzag, `step` apart in x.
com::ComPtr<IUxGeEntity2d> LineChain(int members, double step = 0.05) {
    auto composite = com::CreateInstance<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
    for (int i = 0; i < members; ++i) {
        auto line = com::CreateInstance<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
        line->set(i * step, (i % 2) * 5.0, (i + 1) * step, ((i + 1) % 2) * 5.0);
        VARIANT_BOOL added = VARIANT_FALSE;
        composite->AddCurve(line.As<IUxGeCurve2d>().Get(), &added);
    }
    return composite.As<IUxGeEntity2d>();
}

// An application with one visible feature layer holding the curve, which is selected, and the node
// tool created on it. Without an application given, one without a window.
class EditedCurve {
public:
    explicit EditedCurve(const com::ComPtr<IUxGeEntity2d>& curve, com::ComPtr<IZvApplication> app = nullptr)
        : app_(app ? app : com::CreateInstance<IZvApplication>(CLSID_ZvApplication)), ownsApp_(!app) {
        com::ComPtr<IUxMap> map;
        app_->GetMap(map.Put());
        com::ComPtr<IUxDbObjectTable> shapes;
        map->get_ShapeTable(shapes.Put());
        com::ComPtr<ILayerObjectTable> layers;
        map->get_LayerTable(layers.Put());
        auto layer = com::CreateInstance<IUxLayer>(CLSID_UxLayer);
        layer->put_LayerCode(10);
        layer->put_LayerType(UxFeatureLayer);
        layer->put_Visible(VARIANT_TRUE);
        layer->put_Select(VARIANT_TRUE);
        layers->Add(layer.Get());
        auto entity = com::CreateInstance<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(curve.Get());
        entity->put_Layer(layer.Get());
        LONG id = -1;
        shapes->Add(entity.Get(), &id);
        com::ComPtr<IUxView> view;
        app_->GetActiveView(view.Put());
        com::ComPtr<ISelection> selection;
        view->get_Selection(selection.Put());
        selection->Add(id);
        tool = com::MakeObject<EditCurveCmd>();
        tool->OnCreate(app_.Get());
    }
    ~EditedCurve() {
        tool = nullptr;
        VARIANT_BOOL done = VARIANT_FALSE;
        if (ownsApp_) app_->ExitInstance(&done);
    }

    // Takes back the last recorded step.
    void Undo() {
        com::ComPtr<IUndoRedoOperationStack> stack;
        app_->GetUndoRedoOperationStack(stack.Put());
        stack->Undo();
    }

    com::ComPtr<EditCurveCmd> tool;

private:
    com::ComPtr<IZvApplication> app_;
    bool ownsApp_;
};

// One mouse move while vertex 50,000 is picked.
void MoveWithOneVertexPicked(benchmark::State& state) {
    const int vertices = Scaled(100'000);
    EditedCurve drawing(Zigzag(vertices));
    const double x = (vertices / 2) * 0.01;
    drawing.tool->NodeClick(0, 0, x, 0);
    if (drawing.tool->State().editState != 5) state.SkipWithError("no vertex picked");
    LONG step = 0;
    for (auto _ : state) drawing.tool->OnMouseMove(0, 0, 100 + (++step % 7), 100);
}
BENCHMARK(MoveWithOneVertexPicked)->Unit(benchmark::kMillisecond);

// A pick and its drop, which records the change and installs it.
void DropWithCommit(benchmark::State& state) {
    const int vertices = Scaled(100'000);
    EditedCurve drawing(Zigzag(vertices));
    const double x = (vertices / 2) * 0.01;
    for (auto _ : state) {
        state.PauseTiming();
        drawing.tool->NodeClick(0, 0, x, 0);
        state.ResumeTiming();
        drawing.tool->NodeClick(0, 0, x, 0);
    }
}
BENCHMARK(DropWithCommit)->Unit(benchmark::kMillisecond);

// The same with the node list window open: a mouse event refills it after the drop.
void DropWithCommitAndNodeList(benchmark::State& state) {
    const int vertices = Scaled(100'000);
    EditedCurve drawing(Zigzag(vertices));
    drawing.tool->UpdateNodeList(1, 1, 0);
    if (!drawing.tool->NodeWindow() || drawing.tool->NodeWindow()->Model()->rowCount() != vertices)
        state.SkipWithError("no node list");
    const double x = (vertices / 2) * 0.01;
    for (auto _ : state) {
        state.PauseTiming();
        drawing.tool->NodeClick(0, 0, x, 0);
        drawing.tool->UpdateNodeList(0, 0, 0);
        state.ResumeTiming();
        drawing.tool->NodeClick(0, 0, x, 0);
        drawing.tool->UpdateNodeList(0, 0, 0);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(DropWithCommitAndNodeList)->Unit(benchmark::kMillisecond);

// The Delete key with every other vertex selected: half the polyline goes, as one undo record.
void DeleteEveryOtherVertex(benchmark::State& state) {
    const int vertices = Scaled(100'000);
    EditedCurve drawing(Zigzag(vertices));
    std::vector<LONG> everyOther;
    for (LONG v = 0; v < vertices; v += 2) everyOther.push_back(v);
    for (auto _ : state) {
        state.PauseTiming();
        drawing.tool->GetEditedGeometry();
        drawing.tool->SetSelectedNodes(everyOther);
        state.ResumeTiming();
        drawing.tool->OnKeyDown(VK_DELETE, 0);
        state.PauseTiming();
        LONG left = 0;
        drawing.tool->GetEditedGeometry().As<IUxGePolyline2d>()->numFitPoints(&left);
        if (left != vertices / 2) state.SkipWithError("the selected vertices were not deleted");
        drawing.Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(DeleteEveryOtherVertex)->Unit(benchmark::kMillisecond);

// The map control's window in a shown host, its view showing the zigzag whole.
class MapWindow {
public:
    MapWindow() : host_(std::make_unique<QWidget>()) {
        host_->resize(220, 220);
        control_ = com::CreateInstance<IMap>(CLSID_Map);
        control_.As<IMapWindow>()->GetWindow(host_.get(), &window_);
        window_->setGeometry(10, 10, 200, 200);
        host_->show();
        QCoreApplication::processEvents();
        com::ComPtr<IDispatch> dispatch;
        control_->GetApplication(dispatch.Put());
        app = dispatch.As<IZvApplication>();
        com::ComPtr<IUxView> view;
        app->GetActiveView(view.Put());
        com::ComPtr<IDisplay> display;
        view->get_Display(display.Put());
        com::ComPtr<IDisplayTransformation> transformation;
        display->get_DisplayTransform(transformation.Put());
        transformation->SetVisibleBounds(-10, 110, -55, 65);
    }

    // Runs the call, which tracks a rubber band, while the band is dragged from one corner of the
    // window to the other.
    void BandAcrossWhile(const std::function<void()>& call) {
        const QPoint from(1, 1), to(198, 198);
        QCursor::setPos(window_->mapToGlobal(from));
        QTimer driver;
        driver.setSingleShot(true);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(window_->mapToGlobal(to)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window_, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(window_->mapToGlobal(to)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(window_, &release);
        });
        driver.start(0);
        call();
    }

    com::ComPtr<IZvApplication> app;

private:
    std::unique_ptr<QWidget> host_;
    com::ComPtr<IMap> control_;
    QWidget* window_ = nullptr;
};

// The drawings the window shows: the zigzag of 100,000 vertices and the composite of 20,000 lines.
com::ComPtr<IUxGeEntity2d> WindowZigzag(int vertices) { return Zigzag(vertices, WindowStep(vertices)); }
com::ComPtr<IUxGeEntity2d> WindowLineChain(int members) { return LineChain(members, WindowStep(members)); }

// The drawing of `count` nodes or members in the window, with the node tool on it.
class EditedInWindow {
public:
    EditedInWindow(com::ComPtr<IUxGeEntity2d> (*make)(int), int count)
        : count_(Scaled(count)), drawing_(make(count_), window_.app) {}

    // A press beside every node and a rubber band across the whole drawing.
    void BandAroundEveryNode() {
        window_.BandAcrossWhile([&] { tool().NodeClick(0, 0, -5.0, 50.0); });
    }
    // Whether every vertex (every member of a composite) has selected nodes.
    bool EverythingSelected() {
        const size_t selected = tool().CompositeSelection().empty() ? tool().State().selectedNodes.size()
                                                                    : tool().CompositeSelection().size();
        return selected == static_cast<size_t>(count_);
    }
    EditCurveCmd& tool() { return *drawing_.tool.Get(); }
    // The tool's markers painted on the window, as after a change of the node selection.
    void PaintMarkers() {
        com::ComPtr<IUxView> view;
        window_.app->GetActiveView(view.Put());
        com::ComPtr<IDisplay> display;
        view->get_Display(display.Put());
        const ux::WindowDrawing context(display.Get());
        tool().Refresh(context.Context());
    }

private:
    int count_;
    MapWindow window_;
    EditedCurve drawing_;
};

// A band that encloses every node; on a composite it also completes every joint.
void BandAroundEveryNode(benchmark::State& state, com::ComPtr<IUxGeEntity2d> (*make)(int), int count) {
    EditedInWindow edited(make, count);
    for (auto _ : state) edited.BandAroundEveryNode();
    if (!edited.EverythingSelected()) state.SkipWithError("the band did not select everything");
}
BENCHMARK_CAPTURE(BandAroundEveryNode, Polyline, WindowZigzag, 100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandAroundEveryNode, Composite, WindowLineChain, 20'000)->Unit(benchmark::kMillisecond);

// With every node selected (by a band, which Ctrl+A matches), one nudge of them all: one undo record.
void NudgeOfEveryNode(benchmark::State& state, com::ComPtr<IUxGeEntity2d> (*make)(int), int count) {
    EditedInWindow edited(make, count);
    edited.BandAroundEveryNode();
    if (!edited.EverythingSelected()) state.SkipWithError("the band did not select everything");
    for (auto _ : state) edited.tool().NudgeSelectedNodes(0.025, 0);
}
BENCHMARK_CAPTURE(NudgeOfEveryNode, Polyline, WindowZigzag, 100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NudgeOfEveryNode, Composite, WindowLineChain, 20'000)->Unit(benchmark::kMillisecond);

// The markers of every node with every node selected.
void MarkersOfEveryNode(benchmark::State& state) {
    EditedInWindow edited(WindowZigzag, 100'000);
    edited.BandAroundEveryNode();
    if (!edited.EverythingSelected()) state.SkipWithError("the band did not select everything");
    for (auto _ : state) edited.PaintMarkers();
}
BENCHMARK(MarkersOfEveryNode)->Unit(benchmark::kMillisecond);

// One mouse move while the joint of the middle members is picked (state 13).
void CompositeMoveWithOneJointPicked(benchmark::State& state) {
    const int members = Scaled(20'000);
    EditedCurve drawing(LineChain(members));
    const int joint = members / 2;
    drawing.tool->NodeClick(0, 0, joint * 0.05, (joint % 2) * 5.0);
    if (drawing.tool->State().editState != 13) state.SkipWithError("no joint picked");
    LONG step = 0;
    for (auto _ : state) drawing.tool->OnMouseMove(0, 0, 100 + (++step % 7), 100);
}
BENCHMARK(CompositeMoveWithOneJointPicked)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInApplication(argc, argv); }
