// Import of DXF drawings of 25,000 to 100,000 LINE entities through the format factory, as a user
// imports them: a fresh reader each time, on files another program wrote (ezdxf, through
// bench/dxf_lines.py; about 16 MB at 100,000 lines). Beside it the same files read by dxflib and
// by ezdxf, the yardsticks; a smoke run (ORVANE_BENCH_SMOKE) reads a hundredth of the lines and
// skips them.
//
// Then one LWPOLYLINE of 5,000 to 20,000 vertices that all lie within 1e-4 of each other, read
// under the main program's rules, where every vertex but the first is removed from the end: the
// time must grow linearly with the vertices.
#include <benchmark/benchmark.h>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "commands/formats/FileFormatFactory.h"

namespace {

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
            const std::string command = "/usr/bin/python3 " + Quoted(DXF_LINES_SCRIPT) + " write " +
                                        std::to_string(count) + " " + Quoted(file);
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

void ImportLines(benchmark::State& state) {
    const std::string path = Drawings().Lines(static_cast<int>(state.range(0)));
    if (path.empty()) return state.SkipWithError("ezdxf did not write the drawing");
    for (auto _ : state) {
        kestrix::FileFormatFactory factory;
        kestrix::ImportData summary;
        kestrix::GeoEntityList items;
        if (!factory.CreateHandler(path) || !factory.Import(&summary, &items) ||
            items.size() != static_cast<size_t>(state.range(0)))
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

void DxflibLines(benchmark::State& state) {
    if (Smoke()) return state.SkipWithError("yardstick skipped in a smoke run");
    const std::string path = Drawings().Lines(static_cast<int>(state.range(0)));
    if (path.empty()) return state.SkipWithError("ezdxf did not write the drawing");
    for (auto _ : state) {
        LineKeeper keeper;
        DL_Dxf dxf;
        if (!dxf.in(path, &keeper) || keeper.lines.size() != static_cast<size_t>(state.range(0)))
            return state.SkipWithError("dxflib did not read the drawing");
    }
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

void DrawingSizes(benchmark::internal::Benchmark* benchmark) {
    const int divisor = Smoke() ? 100 : 1;
    for (const int lines : {25000, 50000, 100000}) benchmark->Arg(lines / divisor);
}

BENCHMARK(ImportLines)->Apply(DrawingSizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
// No fitted complexity for the yardstick: a smoke run skips every size, and the library cannot fit none.
BENCHMARK(DxflibLines)->Apply(DrawingSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(EzdxfLines)->Apply(DrawingSizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

std::string CoincidentPolylineDrawing(int vertices) {
    std::string text = "  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n  8\n0\n 90\n" + std::to_string(vertices) +
                       "\n 70\n0\n";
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

BENCHMARK_MAIN();
