// The document at scale: selecting many entities, and saving and opening projects of many lines.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/KernelWatch.h"
#include "core/Ux.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"

namespace {

com::ComPtr<IZvApplication> NewApplication() { return com::CreateInstance<IZvApplication>(CLSID_ZvApplication); }

void Exit(IZvApplication* app) {
    VARIANT_BOOL done = VARIANT_FALSE;
    app->ExitInstance(&done);
}

// A line of /proc/self/status ("VmRSS", "VmHWM") in megabytes; 0 where the kernel has none.
double StatusMegabytes(std::string_view key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':') {
            return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
        }
    }
    return 0;
}

// Memory over one benchmark loop, counted from Start on: what earlier runs freed goes back to the
// system and the kernel resets its high-water mark, so that each size reports its own peak in one
// process.
class MemoryWatch {
public:
    void Start() {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = StatusMegabytes("VmRSS");
    }
    // peak_MB: the most the loop held above the start; model_MB: what it still holds at the end.
    void Report(benchmark::State& state) const {
        state.counters["peak_MB"] = StatusMegabytes("VmHWM") - start_;
        state.counters["model_MB"] = StatusMegabytes("VmRSS") - start_;
    }

private:
    double start_ = 0;
};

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

// A folder of our own under a fresh name (a fixed name in the shared folder could be another's),
// removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
        if (mkdtemp(name.data())) path_ = name;
    }
    ~TemporaryFolder() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    bool Made() const { return !path_.empty(); }
    std::filesystem::path File(const char* name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Lines per project: 25,000, 100,000 and 400,000, so that the items per second show whether the
// time grows with the size alone. A smoke run (ORVANE_BENCH_SMOKE) only checks that the benchmarks
// still run, on projects a hundredth of that.
bool SmokeRun() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }

void SmallerProjectSizes(benchmark::internal::Benchmark* benchmark) {
    const int divisor = SmokeRun() ? 100 : 1;
    for (const int lines : {25000, 100000}) benchmark->Arg(lines / divisor);
}

void ProjectSizes(benchmark::internal::Benchmark* benchmark) {
    SmallerProjectSizes(benchmark);
    benchmark->Arg(SmokeRun() ? 4000 : 400000);
}

// The largest open at its own minimum time: the default half second gave it two to four runs, and
// one slow run (the first after the project was written, or another process's moment) moved its
// ratio to the 100,000 row by a tenth or more. A smoke run keeps the default.
void LargestOpenSize(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(SmokeRun() ? 4000 : 400000);
    if (!SmokeRun()) benchmark->MinTime(2.0);
}

void ReportProject(benchmark::State& state, const std::filesystem::path& file, const MemoryWatch& memory) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::error_code error;
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file, error)) / (1024.0 * 1024.0);
    memory.Report(state);
}

void SaveProject(benchmark::State& state) {
    TemporaryFolder folder;
    if (!folder.Made()) return state.SkipWithError("no temporary folder");
    const auto file = folder.File("project.uxp");
    const com::Bstr name(file.u16string());
    auto app = NewApplication();
    FillWithLines(app.Get(), static_cast<LONG>(state.range(0)));
    // Once untimed: the first save of a process takes its buffer's memory fresh from the system
    // (see OpenProject).
    VARIANT_BOOL warmed = VARIANT_FALSE;
    app->WriteFile(name, nullptr, 1000, &warmed);
    MemoryWatch memory;
    memory.Start();
    for (auto _ : state) {
        VARIANT_BOOL written = VARIANT_FALSE;
        app->WriteFile(name, nullptr, 1000, &written);
        if (!written) state.SkipWithError("the project was not written");
    }
    ReportProject(state, file, memory);
    Exit(app.Get());
}
BENCHMARK(SaveProject)->Apply(ProjectSizes)->Unit(benchmark::kMillisecond);

// Each open goes into an application of its own, as opening a project in a new window does; the
// previous one exits outside the timing.
void OpenProject(benchmark::State& state) {
    TemporaryFolder folder;
    if (!folder.Made()) return state.SkipWithError("no temporary folder");
    const auto file = folder.File("project.uxp");
    const com::Bstr name(file.u16string());
    {
        auto writer = NewApplication();
        FillWithLines(writer.Get(), static_cast<LONG>(state.range(0)));
        VARIANT_BOOL written = VARIANT_FALSE;
        writer->WriteFile(name, nullptr, 1000, &written);
        Exit(writer.Get());
        if (!written) return state.SkipWithError("the project was not written");
    }
    com::ComPtr<IZvApplication> reader = NewApplication();
    // Once untimed: the first project a process opens takes its memory fresh from the system, and
    // on a loaded virtual machine those page faults cost more than the reading itself, which hides
    // how the reading grows with the size.
    VARIANT_BOOL warmed = VARIANT_FALSE;
    reader->ReadFile(name, nullptr, 1000, &warmed);
    MemoryWatch memory;
    memory.Start();
    bench_support::KernelWatch kernel;
    for (auto _ : state) {
        state.PauseTiming();
        Exit(reader.Get());
        reader = NewApplication();
        kernel.Start();
        state.ResumeTiming();
        VARIANT_BOOL read = VARIANT_FALSE;
        reader->ReadFile(name, nullptr, 1000, &read);
        state.PauseTiming();
        kernel.Stop();
        state.ResumeTiming();
        if (!read) state.SkipWithError("the project was not read");
    }
    kernel.Report(state);
    ReportProject(state, file, memory);
    Exit(reader.Get());
}
BENCHMARK(OpenProject)->Apply(SmallerProjectSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenProject)->Apply(LargestOpenSize)->Unit(benchmark::kMillisecond);

}  // namespace
