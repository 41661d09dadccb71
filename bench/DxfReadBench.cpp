// Import of DXF drawings of 25,000 to 100,000 LINE entities through the format factory. The files
// follow ezdxf's R2000 layout (handles, owners and subclass markers between the groups the reader
// takes) with random coordinates written in their shortest round-trip form, about 16 MB at
// 100,000 lines. A smoke run (ORVANE_BENCH_SMOKE) reads a hundredth of that.
//
// Then one LWPOLYLINE of 5,000 to 20,000 vertices that all lie within 1e-4 of each other, read
// under the main program's rules, where every vertex but the first is removed from the end: the
// time must grow linearly with the vertices.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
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

// Coordinates stay inside the largest drawing the reader takes without asking (2000 mm).
std::string LinesDrawing(int count) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> coordinate(0.0, 1000.0);
    std::string text =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$INSUNITS\n 70\n4\n"
        "  9\n$EXTMIN\n 10\n1e+20\n 20\n1e+20\n 30\n1e+20\n  9\n$EXTMAX\n 10\n-1e+20\n 20\n-1e+20\n 30\n-1e+20\n"
        "  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  5\n10\n330\n2\n100\n"
        "AcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\n0\n 70\n0\n 62\n7\n  6\nContinuous\n  0\nENDTAB\n"
        "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    char handle[32];
    for (int line = 0; line < count; ++line) {
        std::snprintf(handle, sizeof handle, "%X", 0x30 + line);
        text += "  0\nLINE\n  5\n";
        text += handle;
        text += "\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n";
        AppendNumber(text, coordinate(random));
        text += " 20\n";
        AppendNumber(text, coordinate(random));
        text += " 30\n0.0\n 11\n";
        AppendNumber(text, coordinate(random));
        text += " 21\n";
        AppendNumber(text, coordinate(random));
        text += " 31\n0.0\n";
    }
    return text + "  0\nENDSEC\n  0\nEOF\n";
}

void ImportLines(benchmark::State& state) {
    TemporaryFolder folder;
    if (folder.path().empty()) return state.SkipWithError("no temporary folder");
    // The reader's settings file goes to the bench's own folder, never the user's.
    setenv("ORVANE_DATA_DIR", folder.path().c_str(), 1);
    const std::string path = (folder.path() / "lines.dxf").string();
    const std::string text = LinesDrawing(static_cast<int>(state.range(0)));
    std::ofstream(path, std::ios::binary) << text;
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
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["file_MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
}

void DrawingSizes(benchmark::internal::Benchmark* benchmark) {
    const int divisor = std::getenv("ORVANE_BENCH_SMOKE") ? 100 : 1;
    for (const int lines : {25000, 50000, 100000}) benchmark->Arg(lines / divisor);
}

BENCHMARK(ImportLines)->Apply(DrawingSizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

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
