// libFuzzer entry: the input is a work's output data file (.G00) on its way to the machine: every
// list read as the output module's check reads it, then the whole file written as controller
// command text (Convert) for the machine of the output module's tests (a two-axis table and a lift
// on a tracking card with its default power table).
//
// Convert answers a subroutine count, 0 or kConvertRefused; each subroutine it counts is opened and
// closed once in the text, and every line of the text is a command word or empty.
#include <QApplication>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/machine/Machine.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/output/LaserOutputModule.h"
#include "app/machine/output/OutputDataCheck.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/technics/records/Archive.h"
#include "app/technics/records/OutputDataFile.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/TextFile.h"
#include "tests/app/machine/TrackingCard.h"
#include "tests/app/technics/G00TestSupport.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Fault;
using technics::OutputRecordList;

void Set(std::string_view section, std::string_view key, std::string_view value) {
    orvane::WriteProfileString(section, key, value);
}

// The machine of the output module's tests: X and Y of the table on the card's axes 2 and 3 in
// pulses of 1/128 mm, the lift on axis 4.
void WriteMachineSettings() {
    Set("MachineControl", "MachineMotionCardNumber", "1");
    Set("MotionCard_0", "MotionCard_Name", machine_test::TrackingCard::kTypeName);
    Set("MachineControl", "MachineAXISNumber", "3");
    for (int n = 0; n < 3; ++n) Set("MotionAxis_" + std::to_string(n), "MotionCard_axisOID", std::to_string(n + 2));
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
    Set("MachineControl", "NeedOutput530", "1");
}

// ---- seeds: lists as the process types make them ----

std::unique_ptr<OutputRecordList> List(int colour, std::string_view mode) {
    auto list = std::make_unique<OutputRecordList>();
    list->blockKind = OutputRecordList::kPathBlock;
    list->header.SetParam(machine::kLaserGroup, "TECHPATH_LAYERCOLORKEY", std::to_string(colour));
    list->header.SetParam(machine::kLaserGroup, "TECHPATH_OUTPUTMODE", mode);
    return list;
}

std::unique_ptr<technics::OutputPolylineRecord> Path(double speed, std::vector<ge::Point2d> points) {
    auto record = std::make_unique<technics::OutputPolylineRecord>();
    record->value = speed;
    record->polyline = std::make_unique<ge::Polyline2d>(std::move(points));
    record->SyncVertexValues();
    return record;
}

std::unique_ptr<technics::OutputIntRecord> Process(std::int32_t value) {
    auto record = std::make_unique<technics::OutputIntRecord>();
    record->value = value;
    return record;
}

std::unique_ptr<technics::OutputCommandRecord> Command(std::int16_t code, std::int32_t value) {
    auto record = std::make_unique<technics::OutputCommandRecord>();
    record->code = code;
    record->value = value;
    return record;
}

void BuildTrackJob(technics::OutputRecordLists& lists) {
    auto path = List(10, "OUTPUTMODE_XYTRACK");
    path->header.SetParam(machine::kLaserGroup, "TECHPATH_REF_FSPEED", "20");
    auto power = Command(1, 0);
    for (const auto& [key, value] :
         {std::pair{"LASERPOWER_LSTARTSPEED", "80"}, std::pair{"LASERPOWER_LWORKSPEED", "50"},
          std::pair{"LASERPOWER_WORKPOWER", "40"}, std::pair{"LASERPOWER_CONNERPOWER", "12.5"}})
        power->params.SetParam(machine::kLaserGroup, key, value);
    path->records.push_back(std::move(power));
    path->records.push_back(Command(0, 1));
    path->records.push_back(Process(11002));
    auto backlash = Process(technics::kBacklashSet);
    backlash->params.SetParam(machine::kLaserGroup, "BACKLASH_TWOAXIS", "3");
    path->records.push_back(std::move(backlash));
    auto value = std::make_unique<technics::OutputValueRecord>();
    value->value = 0.25;
    path->records.push_back(std::move(value));
    auto lift = std::make_unique<technics::OutputPointRecord>();
    lift->x = 5;
    lift->y = machine::kWorkingHeight;
    lift->params.SetParam(machine::kLaserGroup, "UPLEN", "2");
    path->records.push_back(std::move(lift));
    path->records.push_back(Path(machine::kTravelSpeed, {{1, 2}, {3, 4}}));
    auto cut = Path(10, {{0, 0}, {1, 0}, {1, 1}});
    cut->params.SetParam(machine::kCodeGroup, "CIR_ACC", "300");
    path->records.push_back(std::move(cut));
    lists.push_back(std::move(path));
    auto points = List(20, "OUTPUTMODE_XYTRACK");
    points->header.SetParam(machine::kLaserGroup, "TECHPATH_OUTPUTMODE_EX", machine::kTrackPointMode);
    points->records.push_back(Path(10, {{5, 5}}));
    lists.push_back(std::move(points));
}

std::unique_ptr<technics::OutputPointListRecord> ScanLine(double y, double end,
                                                          std::vector<technics::ScanPoint> points) {
    auto record = std::make_unique<technics::OutputPointListRecord>();
    record->d2 = y;
    record->d4 = end;
    record->pairs = std::move(points);
    return record;
}

void BuildScanJob(technics::OutputRecordLists& lists, std::int32_t process) {
    auto scan = List(30, "OUTPUTMODE_XYSCAN");
    auto setUp = Process(process);
    setUp->params.SetParam(machine::kLaserGroup, "ENGRAVE_CFG_SCANMAXLENGTH", "500");
    setUp->params.SetParam(machine::kLaserGroup, "ENGRAVE_CFG_SCANBufferLen", "1");
    setUp->params.SetParam(machine::kLaserGroup, "LASERPOWER_WORKPOWER", "60");
    scan->records.push_back(std::move(setUp));
    scan->records.push_back(Command(1, 0));
    scan->records.push_back(Path(10, {{0, 5}}));
    scan->records.push_back(ScanLine(5, 2.5, {{1.1, 0}, {1.2, 255}, {1.3, -34}, {1.4, 0}}));
    scan->records.push_back(Path(10, {{0, 6}}));
    scan->records.push_back(ScanLine(6, 0.0, {{1.4, 17}, {1.2, 0}}));
    lists.push_back(std::move(scan));
}

std::vector<fuzz_support::Bytes> Seeds() {
    std::vector<fuzz_support::Bytes> seeds;
    const auto add = [&seeds](const auto& build) {
        technics::OutputRecordLists lists;
        build(lists);
        seeds.push_back(fuzz_support::BytesOf(g00_test::WrittenBytes(lists)));
    };
    add(BuildTrackJob);
    add([](technics::OutputRecordLists& lists) { BuildScanJob(lists, technics::kEngraveScanSet); });
    add([](technics::OutputRecordLists& lists) {
        BuildScanJob(lists, technics::kGradeEngraveScanSet);
        BuildTrackJob(lists);
    });
    for (const auto& fixture : g00_test::WritableFixtures()) add(fixture.build);
    return seeds;
}

// ---- the machine, made once ----

struct Setting {
    std::unique_ptr<QApplication> application;
    std::unique_ptr<shell::ResourceManager> resources;
    machine::Machine machine;
    std::filesystem::path text;
};

// Never destroyed: at exit the objects it holds would outlive what they lean on (the application,
// the card registry).
Setting& TheSetting() {
    static Setting* const setting = new Setting;
    return *setting;
}

// Every line of the text after the first line end; the text begins with one.
std::vector<std::string> LinesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    for (std::size_t start = 0; (start = bytes.find("\r\n", start)) != std::string::npos;) {
        start += 2;
        lines.push_back(bytes.substr(start, bytes.find("\r\n", start) - start));
    }
    return lines;
}

// A command word (three capitals and three digits) with its arguments, or nothing.
bool IsCommandLine(const std::string& line) {
    if (line.empty()) return true;
    if (line.size() < 6) return false;
    for (int i = 0; i < 3; ++i)
        if (!std::isupper(static_cast<unsigned char>(line[i])) ||
            !std::isdigit(static_cast<unsigned char>(line[i + 3])))
            return false;
    return line.size() == 6 || line[6] == ',';
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    fuzz_support::UsePrivateDataFolder();
    // The conversion shows its processing window, and a refusal its message (answered at once).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    Setting& setting = TheSetting();
    setting.application = std::make_unique<QApplication>(qtArgc, qtArgv);
    setting.resources = orvane::MakeProgramResourceManager();
    setting.resources->Init(shell::kProgramModuleWord);
    g_ResourceManager = setting.resources.get();
    machine_test::RecordingCard::Register();
    machine_test::TrackingCard::Register();
    machine::RegisterCoordSystemCreator(machine::TwoAxisCoordSystem::kTypeName, machine::TwoAxisCoordSystem::Make);
    WriteMachineSettings();
    machine::Machine& machine = setting.machine;
    machine.Create();
    machine.Hardware().InitAll();
    machine.CoordSystems().StartAll();
    auto module = std::make_unique<machine::LaserOutputModule>();
    module->Init(&machine);
    machine.Application()->SetOutputModule(std::move(module));
    machine.SetWorkName((fuzz_support::Folder() / "job.uxp").string());
    machine.SetState(machine::MACHINE_RUNNING);
    setting.text = fuzz_support::Folder() / "JOB.TXT";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setting& setting = TheSetting();
    machine::LaserOutputModule& module = *setting.machine.Application()->GetOutputModule();
    fuzz_support::WriteFile(module.fileName, std::span<const std::uint8_t>(data, size));
    ui::ModalScript::Instance().Start();

    // The check, list by list, as the module's Run makes it before anything is sent.
    technics::OutputDataStream stream;
    if (stream.Open(module.fileName, module.name) == technics::OutputReadResult::Read) {
        try {
            while (const auto list = stream.Next()) machine::CheckOutputList(*list);
        } catch (const technics::ArchiveError&) {}
    }

    int result = 0;
    {
        shell::TextFile text(setting.text, shell::TextFile::Mode::Write);
        result = module.Convert(text);
        text.Close();
    }
    if (result < machine::kConvertRefused) Fault("an answer Convert does not give");
    if (result > 0) {
        const std::vector<std::string> lines = LinesOf(setting.text);
        int subroutineLines = 0;
        for (const std::string& line : lines) {
            if (!IsCommandLine(line)) Fault("a line that is no command: " + line.substr(0, 40));
            if (line.starts_with("SUB")) ++subroutineLines;
        }
        if (subroutineLines != 2 * result) Fault("a subroutine not opened and closed once");
    }
    ui::ModalScript::Instance().Stop();
    return 0;
}
