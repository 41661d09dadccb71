#pragma once
// The job from Start to its end: a part of 100 vertices (99 zig-zag lines of 50 × 29 pulses, the
// lines of bench_card_stream) copied over an array of cells, run by the machine-side application's
// StartJob through the output module, the hardware list and the Step40 card. JobBench.cpp runs it
// into the recording kmx40ls (the host's cost); JobBoardBench.cpp over the controller library on the
// instant board (lines a second, beside bench_card_stream's CardLines/2: the part runs as a
// continuous path).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/machine/LaserMachineApp.h"
#include "app/machine/Machine.h"
#include "app/machine/cards/Step40Card.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/technics/records/OutputDataFile.h"
#include "bench/BenchDataFolder.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/IniFile.h"

namespace job_bench {

constexpr int kVertices = 100;
constexpr int kLinesPerCell = kVertices;  // the travel to the part's start and its 99 lines
constexpr double kPulse = 0.0078125;      // mm

inline bool Smoke() { return std::getenv("ORVANE_BENCH_SMOKE") != nullptr; }

class JobSetting {
public:
    explicit JobSetting(const char* prefix) : folder_(prefix) {}

    // The part, the array of rows × columns cells and the machine settings.
    bool Write(int rows, int columns) {
        WriteMachineSettings();
        technics::OutputDataWriter writer;
        if (!writer.Create((folder_.Path() / "JOB.G00").string())) return false;
        if (!writer.WriteList(*Part()) || !writer.Close()) return false;
        const auto twin = folder_.Path() / "JOB.ini";
        const double width = kVertices * 50 * kPulse;
        for (const auto& [key, value] : {std::pair{"ExportRows", std::to_string(rows)},
                                         {"ExportColumns", std::to_string(columns)},
                                         {"MaxX", std::to_string(width)},
                                         {"MaxY", std::to_string(29 * kPulse)}})
            shell::WriteIniString(twin, "Technics_Laser_Data", key, value);
        return true;
    }
    std::string Work() const { return (folder_.Path() / "job.uxp").string(); }

private:
    static std::unique_ptr<technics::OutputRecordList> Part() {
        auto list = std::make_unique<technics::OutputRecordList>();
        list->blockKind = technics::OutputRecordList::kPathBlock;
        list->header.SetParam("TECHPATH_LASER", "TECHPATH_LAYERCOLORKEY", "10");
        list->header.SetParam("TECHPATH_LASER", "TECHPATH_OUTPUTMODE", "OUTPUTMODE_XYTRACK");
        std::vector<ge::Point2d> points;
        for (int i = 0; i < kVertices; ++i) points.push_back({i * 50 * kPulse, (i % 2) * 29 * kPulse});
        auto travel = std::make_unique<technics::OutputPolylineRecord>();
        travel->value = -10000.0;
        travel->polyline = std::make_unique<ge::Polyline2d>(std::vector<ge::Point2d>{points.front()});
        travel->SyncVertexValues();
        list->records.push_back(std::move(travel));
        list->records.push_back(Switch(1));
        auto path = std::make_unique<technics::OutputPolylineRecord>();
        path->value = 100.0;
        path->polyline = std::make_unique<ge::Polyline2d>(std::move(points));
        path->SyncVertexValues();
        list->records.push_back(std::move(path));
        list->records.push_back(Switch(0));
        return list;
    }
    static std::unique_ptr<technics::OutputCommandRecord> Switch(std::int32_t on) {
        auto record = std::make_unique<technics::OutputCommandRecord>();
        record->code = 0;
        record->value = on;
        return record;
    }
    static void WriteMachineSettings() {
        for (const auto& [section, key, value] : {std::tuple{"MachineControl", "MachineMotionCardNumber", "1"},
                                                  {"MotionCard_0", "MotionCard_Name", machine::Step40Card::kTypeName},
                                                  {"MachineControl", "MachineAXISNumber", "2"},
                                                  {"MotionAxis_0", "MotionCard_axisOID", "2"},
                                                  {"MotionAxis_1", "MotionCard_axisOID", "3"},
                                                  {"MachineControl", "MachineOutputIONumber", "1"},
                                                  {"MotionOutputIO_0", "MotionCard_OutputIOOID", "15"},
                                                  {"MachineControl", "CoordSystemNumber", "1"},
                                                  {"CoordSystem_0", "CoordSystem_Type", "TWOAXIS"},
                                                  {"TWOAXIS_0", "NeedRevise", "0"},
                                                  {"TWOAXIS_0", "OneAxisOnePulseMoveLength", "0.0078125"},
                                                  {"TWOAXIS_0", "TwoAxisOnePulseMoveLength", "0.0078125"}})
            orvane::WriteProfileString(section, key, value);
    }

    bench_support::BenchDataFolder folder_;
};

// Creates the machine, opens its card (openCard may wrap the opening) and runs the job once per
// iteration; lines (travels included) and cells are counted.
inline void RunJobs(benchmark::State& state, JobSetting& setting, int cells,
                    const std::function<bool(machine::Machine&)>& openCard) {
    ui::ModalScript::Instance().Start();
    machine::RegisterCoordSystemCreator(machine::TwoAxisCoordSystem::kTypeName, machine::TwoAxisCoordSystem::Make);
    machine::Machine machine;
    machine.Create();
    machine.SetMessagePump([] { return 0; });
    const bool opened = openCard(machine);
    machine.CoordSystems().StartAll();
    machine.SetWorkName(setting.Work());
    auto& app = dynamic_cast<machine::LaserMachineApp&>(*machine.Application());
    for (auto _ : state) {
        if (!opened) {
            state.SkipWithError("the card did not open");
            break;
        }
        if (app.StartJob() != 1) state.SkipWithError("the job did not start");
    }
    state.SetItemsProcessed(state.iterations() * cells * kLinesPerCell);
    state.counters["cells"] = cells;
    machine.Destroy();
    ui::ModalScript::Instance().Stop();
}

}  // namespace job_bench
