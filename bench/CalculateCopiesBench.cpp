// Calculate of a 10 mm line with an array of copies, as the program makes it: the data side's
// WriteOutputData reads the drawing for output through the format factory, selects the split
// blocks, plans the cut layer through OrvaneTechnics::GeneratePath with the progress window shown
// and writes the output data file. Each size runs in a child of its own, so that its peak and
// what it keeps afterwards are its own:
//
//     bench_calculate_copies --calculate-once COPIES [G00COPY]
//
// prints, one "name value" a line: the seconds from the start of Calculate to its end and its CPU
// seconds (what it takes of a quiet machine; the heap sampler's share is a few milliseconds), the
// progress window's updates, the heap in use at its peak (malloc's bytes in use, sampled every
// millisecond) per copy, the peak resident size, the resident size before and after, and the
// output file's size; with G00COPY the output data file is kept there.
//
//     bench_calculate_copies --stages COPIES
//
// prints the CPU seconds of each stage of the same work, done one after another as Calculate does
// them: the read for output, the block selection, the layer's generation (planning), of which the
// ordering (run once more on its own) and the record building (the rest), the writing of the file
// and the freeing of items and records.
//
//     bench_calculate_copies --write-project COPIES FILE
//
// writes the drawing as a project file, for the program itself to open and calculate.
//
// The benchmarks run the child at 100,000 and 1,000,000 copies (a smoke run, ORVANE_BENCH_SMOKE,
// at 400). scripts/bench-counts.sh prints the rows beside their goals. The window is that of
// the offscreen platform unless QT_QPA_PLATFORM names another (under xvfb-run, xcb).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <QApplication>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/technics/LaserDataApp.h"
#include "app/technics/planning/PathOrdering.h"
#include "app/technics/processes/OrvaneTechnics.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "app/technics/records/OutputDataFile.h"
#include "bench/BenchDataFolder.h"
#include "bench/ChildProcess.h"
#include "bench/FeatureLayerDrawing.h"
#include "bench/PeakMemory.h"
#include "bench/PlanningBench.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/ui/ModalRunner.h"
#include "shell/localisation/ModuleWords.h"
#include "shell/progress/CProcessingDlg.h"

namespace {

constexpr char kCalculateOnce[] = "--calculate-once";
constexpr char kStages[] = "--stages";
constexpr char kWriteProject[] = "--write-project";

bool Smoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }

double Mb(double kb) { return kb / 1024.0; }

// malloc's bytes in use (small blocks and mapped ones).
double HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The largest heap in use while it lives, sampled every millisecond by a thread of its own.
class HeapPeak {
public:
    HeapPeak() : peak_(HeapInUse()), sampler_([this] { Sample(); }) {}
    ~HeapPeak() { Stop(); }
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;
    double Stop() {
        if (sampler_.joinable()) {
            done_ = true;
            sampler_.join();
        }
        return std::max(peak_.load(), HeapInUse());
    }

private:
    void Sample() {
        while (!done_) {
            const double now = HeapInUse();
            if (now > peak_) peak_ = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::atomic<bool> done_{false};
    std::atomic<double> peak_;
    std::thread sampler_;
};

// The CPU seconds of the whole process (user and system), what Calculate takes of a quiet machine.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// The side of the array: copies rounded to a square (10,000 x 100 for a million would do as well,
// but a square is what the drawing holds).
long Side(long copies) { return std::lround(std::sqrt(static_cast<double>(copies))); }

// The program's setting for one Calculate: its texts (the progress window's template), the machine
// of the planning benchmarks, the cut process for new layers, a 10 mm line with side x side copies
// 12 mm apart along x and 1 mm along y, and the data side bound to that drawing.
class CalculateSetting {
public:
    explicit CalculateSetting(long side) : folder_("orvane-calculate-bench") {
        ui::ModalScript::Instance().Start();
        resources_ = orvane::MakeProgramResourceManager();
        resources_->Init(shell::kProgramModuleWord);
        g_ResourceManager = resources_.get();
        technics::SetMachineCoordSystems(&system_);
        technics::RegisterOrvaneTechnics();
        orvane::WriteProfileString("Technics", "CreateTechnicsCodeDefaultMode", std::string(technics::kTechnicsOrvane));
        auto line = com::CreateInstance<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
        auto entity = com::CreateInstance<IUxDbEntity>(CLSID_UxDbGraphics);
        if (!line || !entity) std::abort();
        line->set(0, 0, 10, 0);
        entity->put_Geometry(line.As<IUxGeEntity2d>().Get());
        entity->put_IsArray(VARIANT_TRUE);
        entity->put_Row(side);
        entity->put_Column(side);
        entity->put_RowOffset(1.0);
        entity->put_ColumnOffset(12.0);
        drawing_.AddEntity(entity.Get(), false);
        app_ = std::make_unique<technics::LaserDataApp>();
        app_->Init();
        app_->SyncLayerTechnics(drawing_.App());
        app_->SetWork((folder_.Path() / "WORK.MAP").string());
    }
    ~CalculateSetting() {
        app_->Exit();
        app_.reset();
        technics::SetMachineCoordSystems(nullptr);
        g_ResourceManager = nullptr;
        ui::ModalScript::Instance().Stop();
    }
    CalculateSetting(const CalculateSetting&) = delete;
    CalculateSetting& operator=(const CalculateSetting&) = delete;

    technics::LaserDataApp& App() { return *app_; }
    IZvApplication* Drawing() const { return drawing_.App(); }
    const std::filesystem::path& Folder() const { return folder_.Path(); }

private:
    bench_support::BenchDataFolder folder_;
    std::unique_ptr<shell::ResourceManager> resources_;
    bench_support::BenchCoordSystem system_;
    bench_support::FeatureLayerDrawing drawing_;
    std::unique_ptr<technics::LaserDataApp> app_;
};

int CalculateOnce(long copies, const char* keep) {
    const long side = Side(copies);
    CalculateSetting setting(side);
    technics::LaserDataApp& app = setting.App();
    app.MarkModified();
    const double before = bench_support::ResidentMemoryKb();
    bench_support::ResetPeakMemory();
    const auto pumpsBefore = shell::CProcessingDlg::Pumps();
    const double cpuBefore = ProcessCpuSeconds();
    HeapPeak heap;
    const auto start = std::chrono::steady_clock::now();
    const int written = app.WriteOutputData();
    // Calculate ends where the program's command ends: the events it left are dispatched.
    QCoreApplication::processEvents();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double heapPeak = heap.Stop();
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const double peak = bench_support::PeakMemoryKb();
    const double after = bench_support::ResidentMemoryKb();
    std::error_code error;
    const auto bytes = std::filesystem::file_size(app.GetOutputFileName(), error);
    if (written != 1 || error) {
        std::fprintf(stderr, "Calculate failed\n");
        return 1;
    }
    if (keep)
        std::filesystem::copy_file(app.GetOutputFileName(), keep, std::filesystem::copy_options::overwrite_existing);
    const double made = static_cast<double>(side * side);
    std::printf("copies %.0f\nseconds %.3f\ncpu_seconds %.3f\nprogress_updates %llu\nheap_peak_per_copy %.1f\n", made,
                seconds, cpu, static_cast<unsigned long long>(shell::CProcessingDlg::Pumps() - pumpsBefore),
                heapPeak / made);
    std::printf("peak_mb %.1f\nbefore_mb %.1f\nafter_mb %.1f\nafter_minus_before_mb %.1f\ng00_bytes %llu\n", Mb(peak),
                Mb(before), Mb(after), Mb(after - before), static_cast<unsigned long long>(bytes));
    return 0;
}

// The stages one after another, on the public steps of the data side and the technics; the
// ordering alone with the cut layer's own settings.
int Stages(long copies) {
    const long side = Side(copies);
    CalculateSetting setting(side);
    technics::LaserDataApp& app = setting.App();
    if (app.WorkData().identifiers.empty()) return 1;
    const std::int32_t layer = app.WorkData().identifiers.front();
    auto* cut = dynamic_cast<technics::OrvaneTechnics*>(app.Technics().FindTechnics(technics::kTechnicsOrvane));
    if (!cut) return 1;
    cut->BindLayer(app.Technics().GetSettingsFile(), layer);
    cut->ReadLayerSettings();
    std::map<std::string, double> cpu;
    double mark = ThreadCpuSeconds();
    const auto lap = [&](const char* stage) {
        const double now = ThreadCpuSeconds();
        cpu[stage] += now - mark;
        mark = now;
    };
    kestrix::GeoEntityList items;
    if (app.GetLayerItems(layer, items) == 0) return 1;
    lap("read");
    app.ComputeSplitBlocks();
    app.AssignBlockNumbers(items);
    kestrix::GeoEntityList selected = technics::LaserDataApp::TakeBlockItems(items, 0);
    lap("select");
    technics::OutputRecordLists lists;
    if (!app.Technics().GenerateLayer(layer, selected, lists)) return 1;
    lap("planning");
    // The ordering alone, as the generation ran it, once more on the same items: the records are
    // the generation less this.
    {
        technics::PathOrdering ordering;
        ordering.mode = cut->orderType;
        ordering.currentPos = technics::OrderingStart(cut->startPositionType, app.GetWorkPlacement());
        ordering.sortByArea = cut->innerToOuter;
        ordering.useBands = cut->downToUp;
        ordering.bandHeight = cut->blockHeight;
        ordering.allowStartChange = cut->autoDirection;
        ordering.nestFlags = cut->innerToOuter2 == 0 ? 1 : 0;
        ordering.cornerStartsOnly = cut->startAtCorner;
        std::vector<kestrix::GeoEntity*> ordered;
        std::vector<std::int16_t> directions;
        ordering.Build(selected);
        ordering.Order(ordered, directions);
    }
    lap("ordering");
    cpu["records"] = cpu["planning"] - cpu["ordering"];
    technics::OutputDataWriter writer;
    if (!writer.Create((setting.Folder() / "STAGES.G00").string())) return 1;
    std::int32_t pointIndex = 0;
    for (auto& list : lists) pointIndex = list->AssignPointIndices(pointIndex);
    for (auto& list : lists) writer.WriteList(*list);
    if (!writer.Close()) return 1;
    lap("write");
    technics::FreeOutputRecordLists(lists);
    kestrix::FreeGeoEntityList(selected);
    kestrix::FreeGeoEntityList(items);
    lap("freeing");
    std::printf("copies %ld\n", side * side);
    for (const char* stage : {"read", "select", "planning", "ordering", "records", "write", "freeing"})
        std::printf("%s %.4f\n", stage, cpu[stage]);
    return 0;
}

// The drawing as a project file, for a run of the program itself (scripts/calculate-copies.sh).
int WriteProject(long copies, const char* file) {
    CalculateSetting setting(Side(copies));
    VARIANT_BOOL written = VARIANT_FALSE;
    setting.Drawing()->WriteFile(com::Bstr(std::filesystem::path(file).u16string()).Get(), nullptr, 1000, &written);
    return written ? 0 : 1;
}

// One child's rows, read back from its output.
std::map<std::string, double> ChildRows(long copies) {
    const std::filesystem::path report =
        std::filesystem::temp_directory_path() / ("calculate-copies-" + std::to_string(::getpid()) + ".txt");
    const std::string command =
        bench_support::OwnProgram() + " " + kCalculateOnce + " " + std::to_string(copies) + " > " + report.string();
    std::map<std::string, double> rows;
    if (std::system(command.c_str()) != 0) return rows;
    std::ifstream in(report);
    std::string name;
    double value = 0;
    while (in >> name >> value) rows[name] = value;
    std::filesystem::remove(report);
    return rows;
}

void BM_CalculateCopies(benchmark::State& state) {
    std::map<std::string, double> rows;
    for (auto _ : state) {
        rows = ChildRows(static_cast<long>(state.range(0)));
        if (rows.empty()) {
            state.SkipWithError("the child's Calculate failed");
            return;
        }
        state.SetIterationTime(rows["seconds"]);
    }
    for (const char* row : {"progress_updates", "heap_peak_per_copy", "peak_mb", "after_minus_before_mb"})
        state.counters[row] = rows[row];
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    if (Smoke()) {
        benchmark->Arg(400);
    } else {
        benchmark->Arg(100000)->Arg(1000000);
    }
}

BENCHMARK(BM_CalculateCopies)->Apply(Sizes)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == kCalculateOnce) {
        QApplication application(argc, argv);
        return CalculateOnce(std::atol(argv[2]), argc == 4 ? argv[3] : nullptr);
    }
    if (argc == 4 && std::string(argv[1]) == kWriteProject) {
        QApplication application(argc, argv);
        return WriteProject(std::atol(argv[2]), argv[3]);
    }
    if (argc == 3 && std::string(argv[1]) == kStages) {
        QApplication application(argc, argv);
        return Stages(std::atol(argv[2]));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
