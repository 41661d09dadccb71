// The document at scale: selecting many entities, and writing and reading a project of many lines.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Ux.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"

namespace {

com::ComPtr<IZvApplication> NewApplication() { return com::CreateInstance<IZvApplication>(CLSID_ZvApplication); }

void Exit(IZvApplication* app) {
    VARIANT_BOOL done = VARIANT_FALSE;
    app->ExitInstance(&done);
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void SelectMany(benchmark::State& state) {
    const LONG count = static_cast<LONG>(state.range(0));
    auto app = NewApplication();
    com::ComPtr<IUxView> view;
    app->GetActiveView(view.Put());
    com::ComPtr<ISelection> selection;
    view->get_Selection(selection.Put());
    for (auto _ : state) {
        selection->Clear();
        for (LONG id = 0; id < count; ++id) selection->Add(id);
        VARIANT_BOOL selected = VARIANT_FALSE;
        selection->IsSelected(count / 2, &selected);
        benchmark::DoNotOptimize(selected);
    }
    Exit(app.Get());
}
BENCHMARK(SelectMany)->Arg(50000)->Unit(benchmark::kMillisecond);

// A map of line entities, each on the one layer.
void FillWithLines(IZvApplication* app, LONG count) {
    com::ComPtr<IUxMap> map;
    app->GetMap(map.Put());
    com::ComPtr<IUxDbObjectTable> shapes;
    map->get_ShapeTable(shapes.Put());
    auto layer = com::CreateInstance<IUxLayer>(CLSID_UxLayer);
    com::ComPtr<ILayerObjectTable> layers;
    map->get_LayerTable(layers.Put());
    layers->Add(layer.Get());
    for (LONG i = 0; i < count; ++i) {
        auto line = com::CreateInstance<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
        line->set(i % 1000, i / 1000, i % 1000 + 0.5, i / 1000 + 0.5);
        auto entity = com::CreateInstance<IUxDbEntity>(CLSID_UxDbGraphics);
        if (!entity) return;
        entity->put_Geometry(com::ComPtr<IUxGeLineSeg2d>(line).As<IUxGeEntity2d>().Get());
        entity->put_Layer(layer.Get());
        LONG id = 0;
        shapes->Add(entity.Get(), &id);
    }
}

void WriteAndReadProject(benchmark::State& state) {
    const LONG count = static_cast<LONG>(state.range(0));
    auto app = NewApplication();
    FillWithLines(app.Get(), count);
    // A folder of our own under a fresh name: a fixed name in the shared folder could be another's.
    std::string folder = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const auto file = std::filesystem::path(folder) / "project.uxp";
    const com::Bstr name(file.u16string());
    auto reader = NewApplication();
    for (auto _ : state) {
        VARIANT_BOOL written = VARIANT_FALSE, read = VARIANT_FALSE;
        app->WriteFile(name, nullptr, 1000, &written);
        reader->ReadFile(name, nullptr, 1000, &read);
        if (!written || !read) state.SkipWithError("the project was not written and read");
    }
    state.counters["peak_MB"] = PeakMegabytes();
    std::filesystem::remove_all(folder);
    Exit(reader.Get());
    Exit(app.Get());
}
BENCHMARK(WriteAndReadProject)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
