#pragma once
// What the planning benchmarks share: their machine, one two-axis system with 256 pulses a
// millimetre, SpaceSpeed 300, WorkAcc2 1200 and StartSpeed 10; and the timed loop that plans one
// layer and, when asked, writes its output data file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/technics/hooks/MachineCoordSystems.h"
#include "app/technics/processes/Technics.h"
#include "app/technics/records/OutputDataFile.h"

namespace bench_support {

class BenchCoordSystem : public technics::CoordSystemView, public technics::MachineCoordSystems {
public:
    std::int32_t GetId() const override { return 0; }
    std::int32_t GetType() const override { return technics::kTwoAxisSystem; }
    double GetXPulseLength() const override { return 1.0 / 256; }
    double GetYPulseLength() const override { return 1.0 / 256; }
    double GetOverlapLength() const override { return 0.0; }
    technics::TwoAxisFields GetTwoAxisFields() const override {
        technics::TwoAxisFields fields;
        fields.spaceSpeed = 300.0;
        fields.workAcc2 = 1200.0;
        fields.startSpeed = 10.0;
        return fields;
    }
    const technics::CoordSystemView* FindById(std::int32_t id) const override { return id == 0 ? this : nullptr; }
    const technics::CoordSystemView* GetMain() const override { return this; }
    const technics::CoordSystemView* GetAt(std::int32_t index) const override { return index == 0 ? this : nullptr; }
};

// Plans the items with the technics (bound to its layer, with the machine installed) in the
// state's loop, writing them to file when write is set; freeing the blocks is not timed. The
// number of records of the last run.
inline std::size_t TimePlanning(benchmark::State& state, technics::Technics& technics, kestrix::GeoEntityList& items,
                                const std::filesystem::path& file, bool write) {
    std::size_t records = 0;
    for (auto _ : state) {
        technics::OutputRecordLists lists;
        if (!technics.GeneratePath(items, lists)) state.SkipWithError("the layer was not generated");
        if (write) {
            technics::OutputDataWriter writer;
            if (!writer.Create(file.string())) state.SkipWithError("the output data file was not created");
            for (const auto& list : lists) writer.WriteList(*list);
            if (!writer.Close()) state.SkipWithError("the output data file was not written");
        }
        records = lists.empty() ? 0 : lists[0]->records.size();
        state.PauseTiming();
        lists.clear();
        state.ResumeTiming();
    }
    state.counters["records"] = static_cast<double>(records);
    return records;
}

}  // namespace bench_support
