#pragma once
// The output module's setting: a machine whose first coordinate system is the two-axis table
// (X and Y on the card's axes 2 and 3, pulses of 1/128 mm, so that every length of the tests is
// a whole number of pulses) and whose second is a one-axis lift on the card's axis 4, all on one
// tracking card with ten inputs and outputs; the work "job.uxp" in the data folder, its output
// data file written from lists built here, and its settings twin.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/machine/Machine.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/output/LaserOutputModule.h"
#include "app/technics/records/OutputDataFile.h"
#include "platform/win/Clock.h"
#include "shell/settings/IniFile.h"
#include "tests/app/machine/MachineTestSupport.h"
#include "tests/app/machine/TrackingCard.h"

namespace machine_test {

// Pulses of the table's axes in the tests: mm × 128.
inline constexpr double kTestPulseLength = 0.0078125;

// Records as the process types make them.
inline std::unique_ptr<technics::OutputPolylineRecord> PathRecord(double speed, std::vector<ge::Point2d> points) {
    auto record = std::make_unique<technics::OutputPolylineRecord>();
    record->value = speed;
    record->polyline = std::make_unique<ge::Polyline2d>(std::move(points));
    record->SyncVertexValues();
    return record;
}
inline std::unique_ptr<technics::OutputCommandRecord> CommandRecord(std::int16_t code, std::int32_t value) {
    auto record = std::make_unique<technics::OutputCommandRecord>();
    record->code = code;
    record->value = value;
    return record;
}
inline std::unique_ptr<technics::OutputIntRecord> ProcessRecord(std::int32_t value) {
    auto record = std::make_unique<technics::OutputIntRecord>();
    record->value = value;
    return record;
}
inline std::unique_ptr<technics::OutputPointRecord> LiftRecord(double speed, double target) {
    auto record = std::make_unique<technics::OutputPointRecord>();
    record->x = speed;
    record->y = target;
    return record;
}
template <class Record>
std::unique_ptr<Record> WithParam(std::unique_ptr<Record> record, std::string_view key, std::string_view value,
                                  std::string_view group = machine::kLaserGroup) {
    record->params.SetParam(group, key, value);
    return record;
}

// One list of a layer colour (-1: none) in a mode, with header parameters of its own.
class ListBuilder {
public:
    explicit ListBuilder(int colour, std::string_view mode = "OUTPUTMODE_XYTRACK")
        : list_(std::make_unique<technics::OutputRecordList>()) {
        list_->blockKind = technics::OutputRecordList::kPathBlock;
        if (colour != -1) Header("TECHPATH_LAYERCOLORKEY", std::to_string(colour));
        Header("TECHPATH_OUTPUTMODE", mode);
    }
    ListBuilder& Header(std::string_view key, std::string_view value, std::string_view group = machine::kLaserGroup) {
        list_->header.SetParam(group, key, value);
        return *this;
    }
    ListBuilder& Add(std::unique_ptr<technics::OutputRecord> record) {
        list_->records.push_back(std::move(record));
        return *this;
    }
    std::unique_ptr<technics::OutputRecordList> Take() { return std::move(list_); }

private:
    std::unique_ptr<technics::OutputRecordList> list_;
};

// Scan settings that make one bit one pulse (1/128 mm) after a run-in of 1 mm (128 pulses).
inline ListBuilder ScanList(int colour, std::int32_t process = technics::kEngraveScanSet) {
    ListBuilder list(colour, "OUTPUTMODE_XYSCAN");
    list.Add(WithParam(WithParam(ProcessRecord(process), "ENGRAVE_CFG_SCANMAXLENGTH", "500"),
                       "ENGRAVE_CFG_SCANBufferLen", "1"));
    return list;
}

// A forward line from x = 0 at height y with `bits` bits after its run-in; each point at bit b
// lies at 1 + b/128 mm.
inline std::unique_ptr<technics::OutputPointListRecord> ScanLine(double y, int bits,
                                                                 std::vector<technics::ScanPoint> atBits) {
    auto record = std::make_unique<technics::OutputPointListRecord>();
    record->d2 = y;
    record->d4 = 2.0 + bits / 128.0;
    for (auto& point : atBits) point.x = 1.0 + point.x / 128.0;
    record->pairs = std::move(atBits);
    return record;
}

class OutputModuleTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        TrackingCard::Register();
        machine::RegisterCoordSystemCreator(machine::TwoAxisCoordSystem::kTypeName, machine::TwoAxisCoordSystem::Make);
        win::SetClockRate(1000);
        WriteRecordingMachine(3, 10, 10);
        Set("MotionCard_0", "MotionCard_Name", TrackingCard::kTypeName);
        Set("MachineControl", "CoordSystemNumber", "2");
        Set("CoordSystem_0", "CoordSystem_Type", "TWOAXIS");
        Set("CoordSystem_1", "CoordSystem_Type", "ONEAXIS");
        for (const char* key : {"OneAxisOnePulseMoveLength", "TwoAxisOnePulseMoveLength"})
            Set("TWOAXIS_0", key, "0.0078125");
        Set("TWOAXIS_0", "NeedRevise", "0");
        Set("TWOAXIS_0", "ConstantSpeed", "50");
        Set("ONEAXIS_1", "NeedRevise", "0");
        Set("ONEAXIS_1", "SysAxisOID", "2");
        Set("ONEAXIS_1", "OnePulseMoveLength", "0.0078125");
    }
    void TearDown() override {
        win::SetClockRate(1);
        MachineTest::TearDown();
    }

    std::string Work() const { return (DataFolder() / "job.uxp").string(); }
    std::filesystem::path OutputFile() const { return DataFolder() / "JOB.G00"; }
    std::filesystem::path Twin() const { return DataFolder() / "JOB.ini"; }

    // Writes the lists into the work's output data file.
    void WriteJob(std::vector<std::unique_ptr<technics::OutputRecordList>> lists) {
        technics::OutputDataWriter writer;
        ASSERT_TRUE(writer.Create(OutputFile().string()));
        for (auto& list : lists) ASSERT_TRUE(writer.WriteList(*list));
        ASSERT_TRUE(writer.Close());
    }
    template <class... Builders>
    void WriteJobOf(Builders&&... builders) {
        std::vector<std::unique_ptr<technics::OutputRecordList>> lists;
        (lists.push_back(builders.Take()), ...);
        WriteJob(std::move(lists));
    }
    void SetLayer(int colour, std::string_view key, std::string_view value) {
        shell::WriteIniString(Twin(), "TechnicsLayers_" + std::to_string(colour), key, value);
    }

    // Creates the machine with its application and module, opens the card, starts the systems,
    // names the work and sets the machine running; the log starts empty.
    void Start() {
        machine_.Create();
        machine_.Hardware().InitAll();
        machine_.CoordSystems().StartAll();
        auto module = std::make_unique<machine::LaserOutputModule>();
        module->Init(&machine_);
        machine_.Application()->SetOutputModule(std::move(module));
        machine_.SetWorkName(Work());
        machine_.SetState(machine::MACHINE_RUNNING);
        Tracking().log.clear();
    }
    machine::LaserOutputModule& Module() { return *machine_.Application()->GetOutputModule(); }
    TrackingCard& Tracking() { return dynamic_cast<TrackingCard&>(Card()); }
    // The log entries that start with one of the prefixes, in order.
    std::vector<std::string> Logged(std::initializer_list<std::string_view> prefixes) {
        std::vector<std::string> found;
        for (const auto& entry : Tracking().log)
            for (const auto prefix : prefixes)
                if (std::string_view(entry).substr(0, prefix.size()) == prefix) {
                    found.push_back(entry);
                    break;
                }
        return found;
    }

    machine::Machine machine_;
};

}  // namespace machine_test
