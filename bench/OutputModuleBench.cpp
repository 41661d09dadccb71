// The laser output module streaming an output data file of 1,000,000 path vertices (100 lists
// of 10 paths of 1,000 vertices, about 24 MB) through the coordinate system, the hardware list and
// the Step40 card into the recording kmx40ls linked in place of the library, its log off: the
// host's cost of a job, reading (both passes, the check and the sending) included. The module
// holds one list at a time: peak_rss_MB is reported beside file_MB. A smoke run
// (ORVANE_BENCH_SMOKE) uses 10,000 vertices. The target: a run in 1.5 s or less.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include "app/machine/Machine.h"
#include "app/machine/cards/Step40Card.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/output/LaserOutputModule.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/technics/records/OutputDataFile.h"
#include "bench/BenchDataFolder.h"
#include "platform/ui/ModalRunner.h"
#include "tests/app/machine/RecordingKmx40ls.h"

namespace {

constexpr int kVerticesPerPath = 1000;
constexpr int kPathsPerList = 10;

int Vertices() { return std::getenv("ORVANE_BENCH_SMOKE") ? 10000 : 1000000; }

const bench_support::BenchDataFolder& DataFolder() {
    static const bench_support::BenchDataFolder folder("orvane-output-module-bench");
    return folder;
}

std::string WorkName() { return (DataFolder().Path() / "paths.uxp").string(); }
std::string FileName() { return (DataFolder().Path() / "PATHS.G00").string(); }

// Zig-zag cut paths, a list at a time, so that writing holds no more than the module will.
bool WriteFile(int vertices) {
    technics::OutputDataWriter writer;
    if (!writer.Create(FileName())) return false;
    for (int done = 0; done < vertices;) {
        technics::OutputRecordList list;
        list.blockKind = technics::OutputRecordList::kPathBlock;
        list.header.SetParam("TECHPATH_LASER", "TECHPATH_LAYERCOLORKEY", "10");
        for (int path = 0; path < kPathsPerList && done < vertices; ++path, done += kVerticesPerPath) {
            auto record = std::make_unique<technics::OutputPolylineRecord>();
            record->value = 100.0;
            std::vector<ge::Point2d> points(kVerticesPerPath);
            for (int i = 0; i < kVerticesPerPath; ++i) points[i] = {(i % 500) * 0.5, (i % 2) * 5.0 + path};
            record->polyline = std::make_unique<ge::Polyline2d>(std::move(points));
            record->SyncVertexValues();
            list.records.push_back(std::move(record));
        }
        if (!writer.WriteList(list)) return false;
    }
    return writer.Close();
}

void WriteMachineSettings() {
    for (const auto& [section, key, value] : {std::tuple{"MachineControl", "MachineMotionCardNumber", "1"},
                                              {"MotionCard_0", "MotionCard_Name", machine::Step40Card::kTypeName},
                                              {"MachineControl", "MachineAXISNumber", "2"},
                                              {"MotionAxis_0", "MotionCard_axisOID", "2"},
                                              {"MotionAxis_1", "MotionCard_axisOID", "3"},
                                              {"MachineControl", "CoordSystemNumber", "1"},
                                              {"CoordSystem_0", "CoordSystem_Type", "TWOAXIS"},
                                              {"TWOAXIS_0", "NeedRevise", "0"}})
        orvane::WriteProfileString(section, key, value);
}

void ReportPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(FileName())) / (1024.0 * 1024.0);
}

void Run(benchmark::State& state) {
    ui::ModalScript::Instance().Start();
    if (!WriteFile(Vertices())) state.SkipWithError("the output data file was not written");
    WriteMachineSettings();
    machine::RegisterCoordSystemCreator(machine::TwoAxisCoordSystem::kTypeName, machine::TwoAxisCoordSystem::Make);
    kmx40ls_recording::Reset();
    machine::Machine machine;
    machine.Create();
    machine.SetMessagePump([] { return 0; });
    machine.Hardware().InitAll();
    machine.CoordSystems().StartAll();
    kmx40ls_recording::SetLogging(false);
    auto module = std::make_unique<machine::LaserOutputModule>();
    module->Init(&machine);
    machine.Application()->SetOutputModule(std::move(module));
    machine.SetWorkName(WorkName());
    auto& output = *machine.Application()->GetOutputModule();
    for (auto _ : state) {
        machine.SetState(machine::MACHINE_RUNNING);
        if (output.Run() != 1) state.SkipWithError("the job did not run");
    }
    state.SetItemsProcessed(state.iterations() * Vertices());
    state.counters["calls"] = static_cast<double>(kmx40ls_recording::CallCount());
    ReportPeakMemory(state);
    machine.Destroy();
}

BENCHMARK(Run)->Unit(benchmark::kMillisecond);

}  // namespace
