// One tick of the form view's 100 ms timer with a drawing of many lines: machine poll, laser mark,
// splash and work-time pane, on the frame and view the program builds. A smoke run
// (ORVANE_BENCH_SMOKE) uses a hundredth of the drawing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/TarvelApp.h"
#include "app/shell/frame/MainFrame.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/services/DataSide.h"
#include "app/shell/services/MachineSide.h"
#include "app/shell/services/ProjectServices.h"
#include "app/shell/view/CTarvelView.h"
#include "bench/ApplicationMain.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Runtime.h"
#include "platform/ui/ModalRunner.h"

namespace {

// Each line is wrapped in an entity on the map's current layer, because the shape table is filled
// with entities that carry both geometry and layer.
void AddLines(LONG count) {
    com::ComPtr<IUxMap> map;
    g_ZvApplication->GetMap(map.Put());
    com::ComPtr<IUxDbObjectTable> shapes;
    map->get_ShapeTable(shapes.Put());
    com::ComPtr<IUxLayer> layer;
    map->get_CurrentLayer(layer.Put());
    for (LONG i = 0; i < count; ++i) {
        auto line = com::CreateInstance<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
        line->set(i % 1000, (i / 1000) % 600, i % 1000 + 0.5, (i / 1000) % 600 + 0.5);
        auto entity = com::CreateInstance<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(com::ComPtr<IUxGeLineSeg2d>(line).As<IUxGeEntity2d>().Get());
        entity->put_Layer(layer.Get());
        LONG id = 0;
        shapes->Add(entity.Get(), &id);
    }
}

// Measures OnTimer alone: the program's globals, the frame, the view and the lines are built
// before the timed loop and taken down after it. The folder name holds the process id, so that
// runs at the same time don't share a data folder.
void TimerTick(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvane-view-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setenv("ORVANE_DATA_DIR", folder.c_str(), 1);
    ui::ModalScript::Instance().Start();
    g_ResourceManager = orvane::MakeProgramResourceManager().release();
    g_ResourceManager->Init("Vorlix");
    g_Machine = new orvane::IdleMachine;
    g_DataApp = new orvane::EmptyDataSide;
    {
        // This block ends the life of the frame, and of the view it holds, before ShutDown runs
        // below.
        auto frame = std::make_unique<orvane::CMainFrame>();
        frame->LoadFrame(248);
        auto* view = new orvane::CTarvelView(frame.get());
        frame->setCentralWidget(view);
        view->OnInitialUpdate();
        AddLines(static_cast<LONG>(state.range(0)));
        for (auto _ : state) view->OnTimer();
        // An item here is one tick, whatever the number of lines, so the rate reads as ticks per
        // second.
        state.SetItemsProcessed(state.iterations());
    }
    orvane::ShutDown();
    ui::ModalScript::Instance().Stop();
    std::filesystem::remove_all(folder);
}

void DrawingSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(std::getenv("ORVANE_BENCH_SMOKE") ? 100 : 10000);
}

BENCHMARK(TimerTick)->Apply(DrawingSizes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunInApplication(argc, argv); }
