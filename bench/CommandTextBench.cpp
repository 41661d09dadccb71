// The output module converting engraving jobs into controller command text: 8,000 scan lines of
// 65,536 bits (on/off lines with 256 runs each, packed) and a grade job of the same size (runs of
// 256 pixels of changing grey), each read from its output data file and written through the text
// file; text_MB reports the output. The yardstick is the C library writing the same number of
// hexadecimal words with snprintf (its MB/s is reported). A smoke run (ORVANE_BENCH_SMOKE) uses 80
// lines. The target: each job in 2 s or less.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/machine/Machine.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/output/LaserOutputModule.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/technics/records/OutputDataFile.h"
#include "bench/BenchDataFolder.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/TextFile.h"

namespace {

constexpr int kPixels = 65536;
// One pixel is one pulse of 1/128 mm after a run-in of 1 mm.
constexpr double kPixelLength = 1.0 / 128.0;
constexpr int kRunPixels = 256;

int Lines() { return std::getenv("ORVANE_BENCH_SMOKE") ? 80 : 8000; }

const bench_support::BenchDataFolder& DataFolder() {
    static const bench_support::BenchDataFolder folder("orvane-command-text-bench");
    return folder;
}

std::string WorkName(bool grade) { return (DataFolder().Path() / (grade ? "grade.uxp" : "scan.uxp")).string(); }
std::string FileName(bool grade) { return (DataFolder().Path() / (grade ? "GRADE.G00" : "SCAN.G00")).string(); }
std::filesystem::path TextName() { return DataFolder().Path() / "PROGRAM.TXT"; }

std::unique_ptr<technics::OutputPointListRecord> Line(int row, bool grade) {
    auto record = std::make_unique<technics::OutputPointListRecord>();
    record->d2 = row * 0.1;
    record->d4 = 2.0 + kPixels * kPixelLength;
    for (int pixel = 0; pixel <= kPixels; pixel += kRunPixels / (grade ? 1 : 2))
        record->pairs.push_back({1.0 + pixel * kPixelLength, static_cast<double>((pixel / kRunPixels + row) % 256)});
    return record;
}

bool WriteFile(bool grade) {
    technics::OutputDataWriter writer;
    if (!writer.Create(FileName(grade))) return false;
    constexpr int kLinesPerList = 100;
    for (int row = 0; row < Lines();) {
        technics::OutputRecordList list;
        list.blockKind = technics::OutputRecordList::kPathBlock;
        list.header.SetParam("TECHPATH_LASER", "TECHPATH_LAYERCOLORKEY", "10");
        list.header.SetParam("TECHPATH_LASER", "TECHPATH_OUTPUTMODE", "OUTPUTMODE_XYSCAN");
        auto process = std::make_unique<technics::OutputIntRecord>();
        process->value = grade ? technics::kGradeEngraveScanSet : technics::kEngraveScanSet;
        process->params.SetParam("TECHPATH_LASER", "ENGRAVE_CFG_SCANMAXLENGTH", "500");
        process->params.SetParam("TECHPATH_LASER", "ENGRAVE_CFG_SCANBufferLen", "1");
        list.records.push_back(std::move(process));
        for (int n = 0; n < kLinesPerList && row < Lines(); ++n, ++row) {
            auto move = std::make_unique<technics::OutputPolylineRecord>();
            move->polyline = std::make_unique<ge::Polyline2d>(std::vector<ge::Point2d>{{0.0, row * 0.1}});
            list.records.push_back(std::move(move));
            list.records.push_back(Line(row, grade));
        }
        if (!writer.WriteList(list)) return false;
    }
    return writer.Close();
}

void WriteMachineSettings() {
    for (const auto& [section, key, value] : {std::tuple{"MachineControl", "MachineMotionCardNumber", "1"},
                                              {"MotionCard_0", "MotionCard_Name", "GTQGCard"},
                                              {"MachineControl", "MachineAXISNumber", "2"},
                                              {"MotionAxis_0", "MotionCard_axisOID", "2"},
                                              {"MotionAxis_1", "MotionCard_axisOID", "3"},
                                              {"MachineControl", "CoordSystemNumber", "1"},
                                              {"CoordSystem_0", "CoordSystem_Type", "TWOAXIS"},
                                              {"TWOAXIS_0", "NeedRevise", "0"},
                                              {"TWOAXIS_0", "OneAxisOnePulseMoveLength", "0.0078125"},
                                              {"TWOAXIS_0", "TwoAxisOnePulseMoveLength", "0.0078125"}})
        orvane::WriteProfileString(section, key, value);
}

void Convert(benchmark::State& state, bool grade) {
    ui::ModalScript::Instance().Start();
    // The data folder first: the settings go there.
    if (!DataFolder().Made()) state.SkipWithError("no data folder");
    WriteMachineSettings();
    if (!WriteFile(grade)) state.SkipWithError("the output data file was not written");
    machine::RegisterCoordSystemCreator(machine::TwoAxisCoordSystem::kTypeName, machine::TwoAxisCoordSystem::Make);
    machine::Machine machine;
    machine.Create();
    machine.Hardware().InitAll();
    machine.CoordSystems().StartAll();
    auto module = std::make_unique<machine::LaserOutputModule>();
    module->Init(&machine);
    machine.Application()->SetOutputModule(std::move(module));
    machine.SetWorkName(WorkName(grade));
    auto& output = *machine.Application()->GetOutputModule();
    for (auto _ : state) {
        shell::TextFile file(TextName(), shell::TextFile::Mode::Write);
        if (output.Convert(file) != 1) state.SkipWithError("the job was not converted");
        file.Close();
    }
    state.SetItemsProcessed(state.iterations() * Lines());
    state.counters["text_MB"] = static_cast<double>(std::filesystem::file_size(TextName())) / (1024.0 * 1024.0);
    machine.Destroy();
}

void ScanLines(benchmark::State& state) { Convert(state, false); }
void GradeLines(benchmark::State& state) { Convert(state, true); }

// The C library's formatting of as many hexadecimal words as the raw bits of the scan job.
void HexWordsWithSnprintf(benchmark::State& state) {
    const std::size_t words = static_cast<std::size_t>(Lines()) * (kPixels / 32 + 1);
    std::string text;
    text.reserve(words * 9);
    char buffer[16];
    for (auto _ : state) {
        text.clear();
        for (std::size_t n = 0; n < words; ++n) {
            const int length = std::snprintf(buffer, sizeof buffer, ",%x", static_cast<unsigned>(n * 2654435761U));
            text.append(buffer, static_cast<std::size_t>(length));
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(ScanLines)->Unit(benchmark::kMillisecond);
BENCHMARK(GradeLines)->Unit(benchmark::kMillisecond);
BENCHMARK(HexWordsWithSnprintf)->Unit(benchmark::kMillisecond);

}  // namespace
