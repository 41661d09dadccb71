// Import of DXF drawings of 25,000 to 100,000 LINE entities through the format factory, as a user
// imports them: a fresh reader each time, on files another program wrote (ezdxf, through
// bench/dxf_lines.py; about 16 MB at 100,000 lines). Beside it the same files read by dxflib and
// by ezdxf, the yardsticks; a smoke run (ORVANE_BENCH_SMOKE) reads a hundredth of the lines and
// skips them.
//
// The same three as whole processes, each started only to read one drawing (ImportProcess: this
// program again, importing through the factory; DxflibProcess: this program again, reading with
// dxflib; EzdxfProcess: python3 with ezdxf, its start-up and the module's import included): the
// children's CPU time, as a user waits for it.
//
// Then one LWPOLYLINE of 5,000 to 20,000 vertices that all lie within 1e-4 of each other, read
// under the main program's rules, where every vertex but the first is removed from the end: the
// time must grow linearly with the vertices.
#include <benchmark/benchmark.h>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <unistd.h>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/ChildProcess.h"
#include "commands/formats/FileFormatFactory.h"

namespace {

constexpr char kImportOnce[] = "--import-dxf-once";
constexpr char kDxflibOnce[] = "--dxflib-once";

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "orvane-dxf-bench-XXXXXX").string();
        if (mkdtemp(name.data())) path_ = name;
    }
    ~TemporaryFolder() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void AppendNumber(std::string& text, double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end).push_back('\n');
}

bool Smoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The drawings ezdxf wrote, one per size, made once and kept while the process runs; the
// reader's settings file goes to the same folder, never the user's.
class EzdxfDrawings {
public:
    EzdxfDrawings() { setenv("ORVANE_DATA_DIR", folder_.path().c_str(), 1); }

    // Empty when ezdxf could not write it.
    std::string Lines(int count) {
        auto& path = made_[count];
        if (path.empty() && !folder_.path().empty()) {
            const std::string file = (folder_.path() / ("lines" + std::to_string(count) + ".dxf")).string();
            const std::string command =
                "/usr/bin/python3 " + Quoted(DXF_LINES_SCRIPT) + " write " + std::to_string(count) + " " + Quoted(file);
            if (std::system(command.c_str()) == 0) path = file;
        }
        return path;
    }
    const std::filesystem::path& Folder() const { return folder_.path(); }

private:
    TemporaryFolder folder_;
    std::map<int, std::string> made_;
};

EzdxfDrawings& Drawings() {
    static EzdxfDrawings drawings;
    return drawings;
}

void ReportLines(benchmark::State& state, const std::string& path) {
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::error_code error;
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path, error)) / (1024.0 * 1024.0);
}

// The drawing's items through a fresh factory, as the import reads them; false when it failed.
bool ImportDrawing(const std::string& path, kestrix::GeoEntityList& items) {
    kestrix::FileFormatFactory factory;
    kestrix::ImportData summary;
    return factory.CreateHandler(path) && factory.Import(&summary, &items);
}

void ImportLines(benchmark::State& state) {
    const std::string path = Drawings().Lines(static_cast<int>(state.range(0)));
    if (path.empty()) return state.SkipWithError("ezdxf did not write the drawing");
    for (auto _ : state) {
        kestrix::GeoEntityList items;
        if (!ImportDrawing(path, items) || items.size() != static_cast<size_t>(state.range(0)))
            return state.SkipWithError("the drawing was not read");
        state.PauseTiming();
        kestrix::FreeGeoEntityList(items);
        state.ResumeTiming();
    }
    ReportLines(state, path);
}

// dxflib keeps nothing of a line unless asked: the adapter keeps its end points, as a reader that
// draws them must.
class LineKeeper : public DL_CreationAdapter {
public:
    void addLine(const DL_LineData& line) override { lines.push_back(line); }
    std::vector<DL_LineData> lines;
};

// The number of lines dxflib read from the drawing; -1 when it could not read it.
long DxflibLineCount(const std::string& path) {
    LineKeeper keeper;
    DL_Dxf dxf;
    return dxf.in(path, &keeper) ? static_cast<long>(keeper.lines.size()) : -1;
}

void DxflibLines(benchmark::State& state) {
    if (Smoke()) return state.SkipWithError("yardstick skipped in a smoke run");
    const std::string path = Drawings().Lines(static_cast<int>(state.range(0)));
    if (path.empty()) return state.SkipWithError("ezdxf did not write the drawing");
    for (auto _ : state)
        if (DxflibLineCount(path) != state.range(0)) return state.SkipWithError("dxflib did not read the drawing");
    ReportLines(state, path);
}

// ezdxf's CPU time for readfile, as its script measures it in a process of its own.
void EzdxfLines(benchmark::State& state) {
    if (Smoke()) return state.SkipWithError("yardstick skipped in a smoke run");
    const std::string path = Drawings().Lines(static_cast<int>(state.range(0)));
    if (path.empty()) return state.SkipWithError("ezdxf did not write the drawing");
    const std::string command = "/usr/bin/python3 " + Quoted(DXF_LINES_SCRIPT) + " read " + Quoted(path);
    for (auto _ : state) {
        double seconds = -1;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
            pclose(pipe);
        }
        if (seconds < 0) return state.SkipWithError("ezdxf did not read the drawing");
        state.SetIterationTime(seconds);
    }
    ReportLines(state, path);
}

// Whole processes on one drawing: `arguments` with the drawing's path appended.
void DrawingProcess(benchmark::State& state, std::vector<std::string> arguments, bool yardstick) {
    if (yardstick && Smoke()) return state.SkipWithError("yardstick skipped in a smoke run");
    const std::string path = Drawings().Lines(static_cast<int>(state.range(0)));
    if (path.empty()) return state.SkipWithError("ezdxf did not write the drawing");
    arguments.push_back(path);
    bench_support::TimeChildren(state, arguments);
    ReportLines(state, path);
}

void ImportProcess(benchmark::State& state) {
    DrawingProcess(state, {bench_support::OwnProgram(), kImportOnce}, false);
}
void DxflibProcess(benchmark::State& state) { DrawingProcess(state, {bench_support::OwnProgram(), kDxflibOnce}, true); }
void EzdxfProcess(benchmark::State& state) {
    DrawingProcess(state, {"/usr/bin/python3", DXF_LINES_SCRIPT, "read"}, true);
}

// The children's work: read the drawing once and leave, 0 when it was read.
int ImportOnce(const std::string& path) {
    kestrix::GeoEntityList items;
    const bool read = ImportDrawing(path, items) && !items.empty();
    kestrix::FreeGeoEntityList(items);
    return read ? 0 : 1;
}
int DxflibOnce(const std::string& path) { return DxflibLineCount(path) > 0 ? 0 : 1; }

void DrawingSizes(benchmark::internal::Benchmark* benchmark) {
    const int divisor = Smoke() ? 100 : 1;
    for (const int lines : {25000, 50000, 100000}) benchmark->Arg(lines / divisor);
}

BENCHMARK(ImportLines)->Apply(DrawingSizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
// No fitted complexity for the yardstick: a smoke run skips every size, and the library cannot fit none.
BENCHMARK(DxflibLines)->Apply(DrawingSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(EzdxfLines)->Apply(DrawingSizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(ImportProcess)
    ->Apply(DrawingSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Complexity(benchmark::oN);
BENCHMARK(DxflibProcess)->Apply(DrawingSizes)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(EzdxfProcess)->Apply(DrawingSizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

std::string CoincidentPolylineDrawing(int vertices) {
    std::string text =
        "  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n  8\n0\n 90\n" + std::to_string(vertices) + "\n 70\n0\n";
    for (int vertex = 0; vertex < vertices; ++vertex) {
        // Each a little to the right of the last, but never 1e-4 from the first.
        text += " 10\n";
        AppendNumber(text, 10.0 + 1e-5 * vertex / vertices);
        text += " 20\n5.0\n 42\n0.5\n";
    }
    return text + "  0\nENDSEC\n  0\nEOF\n";
}

void ReadCoincidentLwPolyline(benchmark::State& state) {
    TemporaryFolder folder;
    if (folder.path().empty()) return state.SkipWithError("no temporary folder");
    setenv("ORVANE_DATA_DIR", folder.path().c_str(), 1);
    const std::string path = (folder.path() / "coincident.dxf").string();
    std::ofstream(path, std::ios::binary) << CoincidentPolylineDrawing(static_cast<int>(state.range(0)));
    kestrix::FileFormatFactory factory;
    factory.rules = kestrix::ReaderRules::Program;
    if (!factory.CreateHandler(path)) return state.SkipWithError("the drawing was refused");
    for (auto _ : state) {
        kestrix::GeoEntityList items;
        // One vertex is left: no span, so no item.
        if (!factory.ReadItems(-1, &items) || !items.empty()) return state.SkipWithError("the polyline was kept");
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PolylineSizes(benchmark::internal::Benchmark* benchmark) {
    const int divisor = std::getenv("ORVANE_BENCH_SMOKE") ? 100 : 1;
    for (const int vertices : {5000, 10000, 20000}) benchmark->Arg(vertices / divisor);
}

BENCHMARK(ReadCoincidentLwPolyline)->Apply(PolylineSizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kImportOnce) return ImportOnce(argv[2]);
    if (argc == 3 && std::string(argv[1]) == kDxflibOnce) return DxflibOnce(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
