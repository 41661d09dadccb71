// The output data file with 1,000,000 path vertices: 1,000 path records (301) of 1,000 vertices
// each in one block, about 24 MB. Write: the writer stores the block into a new file. Read: the
// reader reads the whole file back into records. Each reports the process's peak resident memory
// (peak_rss_MB), which holds the records built or read. A smoke run (ORVANE_BENCH_SMOKE) uses
// 10,000 vertices.
//
// The yardstick is the independent Python reader reading the file this writes to its data folder:
//   /usr/bin/python3 -c 'import sys; sys.path.insert(0, "tests/support"); import g00;
//     g00.read_file(open(sys.argv[1], "rb").read())' FILE
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>

#include "app/technics/records/OutputDataFile.h"
#include "bench/BenchDataFolder.h"
#include "platform/ui/ModalRunner.h"

namespace {

using namespace technics;

constexpr int kVerticesPerPath = 1000;

int Vertices() { return std::getenv("ORVANE_BENCH_SMOKE") ? 10000 : 1000000; }

const bench_support::BenchDataFolder& DataFolder() {
    static const bench_support::BenchDataFolder folder("orvane-g00-bench");
    return folder;
}

std::string FileName() { return (DataFolder().Path() / "PATHS.G00").string(); }

// A zig-zag of paths, each with its own per-vertex values, as a cut layer's block holds them.
OutputRecordLists MakePaths(int vertices) {
    OutputRecordLists lists;
    auto list = std::make_unique<OutputRecordList>();
    list->blockKind = OutputRecordList::kPathBlock;
    list->header.SetParam("TECHPATH_LASER", "TECHPATH_OUTPUTMODE", "OUTPUTMODE_XYTRACK");
    for (int done = 0; done < vertices; done += kVerticesPerPath) {
        auto path = std::make_unique<OutputPolylineRecord>();
        path->value = 100.0;
        std::vector<ge::Point2d> points(kVerticesPerPath);
        for (int i = 0; i < kVerticesPerPath; ++i) points[i] = {(done + i) * 0.01, (i % 2) * 5.0 + done * 1e-4};
        path->polyline = std::make_unique<ge::Polyline2d>(std::move(points));
        path->SyncVertexValues();
        list->records.push_back(std::move(path));
    }
    lists.push_back(std::move(list));
    return lists;
}

void ReportPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

bool WriteFile(OutputRecordLists& lists) {
    OutputDataWriter writer;
    if (!writer.Create(FileName())) return false;
    for (const auto& list : lists) writer.WriteList(*list);
    return writer.Close();
}

void Write(benchmark::State& state) {
    ui::ModalScript::Instance().Start();
    OutputRecordLists lists = MakePaths(Vertices());
    for (auto _ : state)
        if (!WriteFile(lists)) state.SkipWithError("the output data file was not written");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(FileName())));
    ReportPeakMemory(state);
}

void Read(benchmark::State& state) {
    ui::ModalScript::Instance().Start();
    {
        OutputRecordLists lists = MakePaths(Vertices());
        if (!WriteFile(lists)) state.SkipWithError("the output data file was not written");
    }
    for (auto _ : state) {
        OutputData data;
        if (ReadOutputDataFile(FileName(), kLaserApplication, data) != OutputReadResult::Read)
            state.SkipWithError("the output data file was not read");
        benchmark::DoNotOptimize(data.lists.data());
        state.PauseTiming();
        data.lists.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(FileName())));
    ReportPeakMemory(state);
}

BENCHMARK(Write)->Unit(benchmark::kMillisecond);
BENCHMARK(Read)->Unit(benchmark::kMillisecond);

}  // namespace
