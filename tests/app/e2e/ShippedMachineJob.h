#pragma once
// A job on the machine as it ships, for the tests that run one on the simulated board: the program
// headless on a fresh data folder that starts from the shipped settings alone (machine and board
// included), a drawing on a layer of one process type, Calculate and the independent reader's
// records of the output data (tests/support/g00.py), Datum, Start. Then what the board's trace
// says the job did: the motions, the outputs it switched, and every scan line with the bitmap and
// power bytes the board took for it, read from where the head really stood when the line began.
//
// The board runs its motions at once (only the datum's searches take the clock's time), so that a
// job of hundreds of lines takes the test a moment; limit switches stop a motion all the same.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/machine/LaserMachineApp.h"
#include "app/machine/Machine.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/ProjectServices.h"
#include "app/technics/LaserDataApp.h"
#include "controller/BoardOpcodes.h"
#include "controller/kmx40ls.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/win/Clock.h"
#include "platform/win/DataFolder.h"
#include "shell/settings/MessagePump.h"
#include "tests/app/e2e/BoardTrace.h"
#include "tests/app/shell/frame/CutLayerDrawing.h"
#include "tests/app/shell/frame/FrameTestSupport.h"
#include "tests/support/OutputDataReader.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace shipped_job {

using board_trace::Pulses;

// ---- the output data as the independent reader dumps it

struct PlannedRecord {
    int type = 0;
    int code = 0;
    double value = 0.0;
    double d2 = 0.0, d3 = 0.0, d4 = 0.0;
    std::vector<std::array<double, 2>> points;  // 301: fit points
    std::vector<std::array<double, 2>> pairs;   // 501: (x, value)
};

struct PlannedBlock {
    std::map<std::string, std::string> header;  // "GROUP KEY" -> value
    std::vector<PlannedRecord> records;
};

// The quoted strings of a dump line, in order (the keys and values this reads are plain).
inline std::vector<std::string> QuotedWords(const std::string& line) {
    std::vector<std::string> words;
    for (std::size_t at = line.find('"'); at != std::string::npos;) {
        const std::size_t end = line.find('"', at + 1);
        if (end == std::string::npos) break;
        words.push_back(line.substr(at + 1, end - at - 1));
        at = line.find('"', end + 1);
    }
    return words;
}

inline std::vector<PlannedBlock> ParseDump(const std::string& dump) {
    std::vector<PlannedBlock> blocks;
    std::istringstream lines(dump);
    std::string line;
    bool inRecord = false;
    const auto rows = [&](int count, auto&& take) {
        for (int n = 0; n < count && std::getline(lines, line); ++n) {
            std::istringstream row(line);
            double a = 0.0, b = 0.0;
            row >> a >> b;
            take(a, b);
        }
    };
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "block") {
            blocks.emplace_back();
            inRecord = false;
        } else if (word == "record" && !blocks.empty()) {
            blocks.back().records.emplace_back();
            words >> blocks.back().records.back().type;
            inRecord = true;
        } else if (word == "params" && !blocks.empty()) {
            int count = 0;
            words >> count;
            for (int n = 0; n < count && std::getline(lines, line); ++n) {
                const auto triple = QuotedWords(line);
                if (!inRecord && triple.size() == 3) blocks.back().header[triple[0] + " " + triple[1]] = triple[2];
            }
        } else if (inRecord) {
            PlannedRecord& record = blocks.back().records.back();
            int count = 0;
            if (word == "code") words >> record.code;
            if (word == "value") words >> record.value;
            if (word == "d2") words >> record.d2;
            if (word == "d3") words >> record.d3;
            if (word == "d4") words >> record.d4;
            if (word == "points") {
                words >> count;
                rows(count, [&](double x, double y) { record.points.push_back({x, y}); });
            }
            if (word == "pairs") {
                words >> count;
                rows(count, [&](double x, double v) { record.pairs.push_back({x, v}); });
            }
        }
    }
    return blocks;
}

inline bool IsScanBlock(const PlannedBlock& block) {
    const auto mode = block.header.find("TECHPATH_LASER TECHPATH_OUTPUTMODE");
    return mode != block.header.end() && mode->second == "OUTPUTMODE_XYSCAN";
}

// ---- the board's trace

// A command as the host sent it, in the order the board took them: batch frames unpacked, the
// batch bit cleared.
struct HostCommand {
    std::uint32_t opcode = 0;
    std::vector<std::int32_t> args;
};

inline std::vector<HostCommand> HostCommands(const std::vector<drv::TraceRecord>& trace) {
    std::vector<HostCommand> commands;
    for (const auto& record : trace) {
        if (record.kind != drv::TraceKind::Frame || record.words.empty()) continue;
        const std::uint32_t opcode = record.words[0] & ~kmx::kBatchBit;
        if (opcode != kmx::kOpBatchFrame) {
            commands.push_back({opcode, {record.words.begin() + 1, record.words.end()}});
            continue;
        }
        const std::size_t end =
            std::min<std::size_t>(record.words.size(), 2 + (record.words.size() > 1 ? record.words[1] : 0));
        for (std::size_t i = 2; i < end;) {
            const std::uint32_t inner = record.words[i];
            const std::size_t length = 1 + (inner >> 24);
            if (kmx::IsVariableLength(inner) || i + length > end) break;
            commands.push_back({inner,
                                {record.words.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                 record.words.begin() + static_cast<std::ptrdiff_t>(i + length)}});
            i += length;
        }
    }
    return commands;
}

inline bool IsSingleAxisMove(std::uint32_t opcode) { return opcode == kmx::kOpFastPmove || opcode == kmx::kOpConPmove; }

// The board slot (0 for axis 2) of a card axis.
inline std::size_t Slot(int axis) { return static_cast<std::size_t>(axis - 2); }

// One scan line as the board took it: where the head stood when the line began and where it
// ended (the scan and the cross axis), the scan settings in force, the bitmap words and, for
// grade lines, the power bytes.
struct BoardScanLine {
    Pulses start{};
    Pulses end{};
    int step = 1;
    int startOffset = 0;
    std::vector<std::int32_t> bitmap;
    std::optional<std::vector<std::uint8_t>> powers;
    bool Forward() const { return end[0] > start[0]; }
    // The scan-axis stretch of pixel i, lower end first.
    std::array<double, 2> PixelSpan(std::size_t i) const {
        const double near = startOffset + static_cast<double>(i) * step;
        return Forward() ? std::array<double, 2>{start[0] + near, start[0] + near + step}
                         : std::array<double, 2>{start[0] - near - step, start[0] - near};
    }
};

// Every single-axis move of the scan axis is a scan line: the bitmap and power words sent since
// the move before it are its own. Its real start is where the motion before it ended.
// `scanAxis` and `crossAxis` are card axes.
inline std::vector<BoardScanLine> BoardScanLines(
    int scanAxis, int crossAxis, const std::vector<drv::TraceRecord>& trace = drv::SimulatedBoard::Trace()) {
    const auto powerLines = drv::SimulatedBoard::Laser().powerLines;
    std::vector<BoardScanLine> lines;
    int step = 1, startOffset = 0;
    std::vector<std::int32_t> words;
    bool powersSent = false;
    std::size_t powerLine = 0;
    for (const HostCommand& command : HostCommands(trace)) {
        if (command.opcode == kmx::kOpSetScanStep && !command.args.empty()) step = command.args[0] + 1;
        if (command.opcode == kmx::kOpSetScanStartpos && !command.args.empty()) startOffset = command.args[0];
        if (command.opcode == kmx::kOpWriteDataBlock && command.args.size() > 1)
            words.insert(words.end(), command.args.begin() + 1, command.args.end());
        if (command.opcode == kmx::kOpWritePowerData) powersSent = true;
        if (IsSingleAxisMove(command.opcode) && !command.args.empty() && command.args[0] == scanAxis) {
            BoardScanLine line;
            line.step = step;
            line.startOffset = startOffset;
            line.bitmap = std::move(words);
            words.clear();
            if (powersSent && powerLine < powerLines.size()) line.powers = powerLines[powerLine++];
            powersSent = false;
            lines.push_back(std::move(line));
        }
    }
    // The executed moves in the same order, each with the position the motion before it left.
    std::size_t next = 0;
    Pulses last{};
    for (const auto& record : trace) {
        if (!board_trace::IsMotion(record)) continue;
        const Pulses here{record.positions[Slot(scanAxis)], record.positions[Slot(crossAxis)]};
        if (IsSingleAxisMove(record.opcode) && !record.arguments.empty() && record.arguments[0] == scanAxis &&
            next < lines.size()) {
            lines[next].start = last;
            lines[next].end = here;
            ++next;
        }
        last = here;
    }
    lines.resize(next);
    return lines;
}

// The laser's modes. Only the tracking laser (mode 1) emits for as long as it is on. The scan modes
// (2 for engraving, the grade's own 3 or 4) emit only where a scan line's bitmap and power bytes
// say, while the scan axis runs that line: the card leaves the scan mode on over the steps between
// the lines, their run-ins and the travel to the first line, which the beam would otherwise burn.
// The card sets the scan mode where it takes a layer's scan settings and leaves it set after the
// last line, until a later layer switches the laser (a pen layer after an engraving runs its cuts
// in it): dark there as between the lines. So the scan laser's work is read from the scan lines,
// and "the laser on" elsewhere means the tracking laser.
inline constexpr std::int32_t kTrackingLaser = 1;

// The mode a record sets, when it is an executed laser-mode command. The board's laser records
// mark only on and off, so a change from a scan mode straight to the tracking laser shows here.
inline std::optional<std::int32_t> LaserModeSet(const drv::TraceRecord& record) {
    if (record.kind != drv::TraceKind::Executed || record.opcode != kmx::kOpSetLaserMode || record.arguments.empty())
        return std::nullopt;
    return record.arguments[0];
}

// The laser-on stretches the board ran with the tracking laser (see kTrackingLaser: the scan
// laser's work is read from the scan lines), by default on the board's whole trace.
inline std::vector<board_trace::Stretch> TrackingStretches(
    const std::vector<drv::TraceRecord>& trace = drv::SimulatedBoard::Trace()) {
    std::vector<board_trace::Stretch> stretches;
    std::int32_t mode = 0;
    for (const auto& record : trace) {
        if (const auto nowMode = LaserModeSet(record)) {
            if (*nowMode == kTrackingLaser && mode != kTrackingLaser)
                stretches.push_back({{{record.positions[0], record.positions[1]}}});
            mode = *nowMode;
        } else if (mode == kTrackingLaser && board_trace::IsMotion(record)) {
            stretches.back().points.push_back({record.positions[0], record.positions[1]});
        }
    }
    return stretches;
}

// The end of every motion of the board, scan and cross axis.
inline std::vector<Pulses> MotionEnds(int scanAxis, int crossAxis) {
    std::vector<Pulses> ends;
    for (const auto& record : drv::SimulatedBoard::Trace())
        if (board_trace::IsMotion(record))
            ends.push_back({record.positions[Slot(scanAxis)], record.positions[Slot(crossAxis)]});
    return ends;
}

// A stretch of the scan axis, in pulses, lower end first.
using Span = std::array<double, 2>;

// Neighbouring spans closer than the gap become one.
inline std::vector<Span> Merged(std::vector<Span> spans, double gap) {
    std::sort(spans.begin(), spans.end());
    std::vector<Span> merged;
    for (const Span& span : spans) {
        if (!merged.empty() && span[0] - merged.back()[1] <= gap)
            merged.back()[1] = std::max(merged.back()[1], span[1]);
        else
            merged.push_back(span);
    }
    return merged;
}

// The spans whose pixels the bitmap switches on.
inline std::vector<Span> OnSpans(const BoardScanLine& line) {
    std::vector<Span> spans;
    for (std::size_t word = 0; word < line.bitmap.size(); ++word)
        for (std::size_t bit = 0; bit < 32; ++bit)
            if ((static_cast<std::uint32_t>(line.bitmap[word]) >> bit) & 1u)
                spans.push_back(line.PixelSpan(word * 32 + bit));
    return Merged(spans, 0.0);
}

// The same stretches within the tolerance at both ends.
inline void ExpectSameSpans(const std::vector<Span>& board, const std::vector<Span>& planned, double tolerance) {
    const auto a = Merged(board, tolerance), b = Merged(planned, tolerance);
    ASSERT_EQ(a.size(), b.size()) << "board " << a.size() << " stretches, planned " << b.size()
                                  << (a.empty() ? std::string() : ", first on board at " + std::to_string(a[0][0])) +
                                         (b.empty() ? std::string() : ", planned at " + std::to_string(b[0][0]));
    for (std::size_t n = 0; n < a.size(); ++n) {
        EXPECT_NEAR(a[n][0], b[n][0], tolerance) << "stretch " << n;
        EXPECT_NEAR(a[n][1], b[n][1], tolerance) << "stretch " << n;
    }
}

// The card axes of the table's X and Y, and their pulse lengths, as the settings bind them.
struct TableAxes {
    int x = 0, y = 0;
    double xPulse = 0.0, yPulse = 0.0;
};

// Where the card sends a point of the work: placed where the job goes, in pulses truncated toward
// zero.
inline Pulses Placed(double x, double y, const TableAxes& axes, std::array<double, 2> offset) {
    return {static_cast<std::int32_t>(std::trunc((x + offset[0]) / axes.xPulse)),
            static_cast<std::int32_t>(std::trunc((y + offset[1]) / axes.yPulse))};
}

// The layer a block of the output data belongs to (its colour), -1 when it names none.
inline std::int32_t LayerOf(const PlannedBlock& block) {
    const auto colour = block.header.find("TECHPATH_LASER TECHPATH_LAYERCOLORKEY");
    return colour == block.header.end() ? -1 : std::stoi(colour->second);
}

// ---- a scanning layer against its blocks

// The scan lines of the plan and the target of every motion of its scan lists, on the table.
struct ScanPlan {
    std::vector<PlannedRecord> lines;
    std::vector<Pulses> targets;
};

inline ScanPlan ScanPlanOf(const std::vector<PlannedBlock>& blocks, const TableAxes& axes,
                           std::array<double, 2> offset) {
    ScanPlan plan;
    // A target where the head already stands moves nothing: the closing line of a layer, which
    // repeats the line before it without stretches, has no motion of its own.
    double y = 0.0;
    const auto moveTo = [&](Pulses target) {
        if (!plan.targets.empty() && plan.targets.back() == target) return false;
        plan.targets.push_back(target);
        return true;
    };
    for (const PlannedBlock& block : blocks) {
        if (!IsScanBlock(block)) continue;
        for (const PlannedRecord& record : block.records) {
            if (record.type == 301) {
                for (const auto& point : record.points) {
                    moveTo(Placed(point[0], point[1], axes, offset));
                    y = point[1];
                }
            } else if (record.type == 501) {
                if (moveTo(Placed(record.d4, y, axes, offset)))
                    plan.lines.push_back(record);
                else
                    EXPECT_TRUE(record.pairs.empty());
            }
        }
    }
    return plan;
}

// The stretches a plain line switches the laser on for: its points two by two.
inline std::vector<Span> PlannedSpans(const std::vector<double>& xs) {
    std::vector<Span> spans;
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
        spans.push_back({std::min(xs[k], xs[k + 1]), std::max(xs[k], xs[k + 1])});
    return spans;
}

// A power byte of the grade table for a grey level, as the output data's levels mean it.
inline int PowerByte(double grey) { return grey >= 255.0 ? 15 : static_cast<int>(grey / 17.0); }

// Every pixel of the board's power line carries the byte of the planned stretch its middle lies in
// (each stretch carries the level of the point it ends at, in the order of travel), away from the
// stretches' ends by more than the tolerance; pixels beyond every stretch carry 0.
inline int PowerMismatches(const BoardScanLine& board, const PlannedRecord& line, const std::vector<double>& xs,
                           double tolerance, std::string& first) {
    struct Stretch {
        double low, high;
        int byte;
    };
    std::vector<Stretch> stretches;
    for (std::size_t k = 0; k + 1 < xs.size(); ++k)
        stretches.push_back(
            {std::min(xs[k], xs[k + 1]), std::max(xs[k], xs[k + 1]), PowerByte(std::fabs(line.pairs[k + 1][1]))});
    std::sort(stretches.begin(), stretches.end(), [](const Stretch& a, const Stretch& b) { return a.low < b.low; });
    std::vector<double> ends(xs);
    std::sort(ends.begin(), ends.end());
    int mismatches = 0;
    for (std::size_t i = 0; i < board.powers->size(); ++i) {
        const auto span = board.PixelSpan(i);
        const double middle = (span[0] + span[1]) / 2.0;
        const auto end = std::lower_bound(ends.begin(), ends.end(), middle);
        if ((end != ends.end() && *end - middle <= tolerance) || (end != ends.begin() && middle - end[-1] <= tolerance))
            continue;
        const auto after = std::upper_bound(stretches.begin(), stretches.end(), middle,
                                            [](double x, const Stretch& s) { return x < s.low; });
        const int expected = after != stretches.begin() && middle < after[-1].high ? after[-1].byte : 0;
        if ((*board.powers)[i] == expected) continue;
        if (mismatches++ == 0)
            first = "pixel " + std::to_string(i) + " at " + std::to_string(middle) + ": board " +
                    std::to_string((*board.powers)[i]) + ", planned " + std::to_string(expected);
    }
    return mismatches;
}

// One scanning layer of a job: every planned line reached the board (`board`, the layer's scan
// lines in order) with its stretches where the plan has them, within one pixel from the line's
// real start, and the layer's scan motions, from the board's motion `firstMotion` on, ended on
// their planned targets within 0.01 mm. Returns the lines with stretches.
inline int ExpectEngravedAsPlanned(const ScanPlan& plan, const std::vector<BoardScanLine>& board,
                                   std::size_t firstMotion, const TableAxes& axes, std::array<double, 2> offset,
                                   bool grade) {
    EXPECT_EQ(board.size(), plan.lines.size());
    if (board.size() != plan.lines.size()) return 0;
    int linesWithStretches = 0;
    for (std::size_t n = 0; n < board.size(); ++n) {
        SCOPED_TRACE("line " + std::to_string(n));
        const PlannedRecord& line = plan.lines[n];
        std::vector<double> xs;
        for (const auto& pair : line.pairs) xs.push_back(std::trunc((pair[0] + offset[0]) / axes.xPulse));
        // One pixel, and the pulse each end loses to truncation.
        const double tolerance = board[n].step + 2.0;
        if (grade) {
            if (xs.size() < 2) continue;
            ++linesWithStretches;
            EXPECT_TRUE(board[n].powers.has_value());
            if (!board[n].powers) return linesWithStretches;
            std::string first;
            EXPECT_EQ(PowerMismatches(board[n], line, xs, tolerance, first), 0) << first;
        } else {
            linesWithStretches += xs.size() >= 2 ? 1 : 0;
            ExpectSameSpans(OnSpans(board[n]), PlannedSpans(xs), tolerance);
        }
        if (testing::Test::HasFailure()) return linesWithStretches;
    }

    const auto ends = MotionEnds(axes.x, axes.y);
    EXPECT_GE(ends.size(), firstMotion + plan.targets.size());
    const double tolerance = 0.01 / axes.xPulse;
    for (std::size_t n = 0; n < plan.targets.size() && firstMotion + n < ends.size(); ++n) {
        const Pulses& end = ends[firstMotion + n];
        EXPECT_LE(board_trace::Distance(end, plan.targets[n]), tolerance)
            << "motion " << n << ": board " << end[0] << "," << end[1] << ", planned " << plan.targets[n][0] << ","
            << plan.targets[n][1];
        if (testing::Test::HasFailure()) break;
    }
    return linesWithStretches;
}

// ---- a pen layer against its blocks

// The pen's tool output in the output data.
inline constexpr int kPenToolOutput = 8;

// The pen's cuts of the plan: the points of every path between the tool going down and up, on the
// table in pulses.
inline std::vector<board_trace::Stretch> PlannedPenCuts(const std::vector<PlannedBlock>& blocks, const TableAxes& axes,
                                                        std::array<double, 2> offset) {
    std::vector<board_trace::Stretch> cuts;
    bool down = false;
    for (const PlannedBlock& block : blocks) {
        for (const PlannedRecord& record : block.records) {
            if (record.type == 102 && record.code == kPenToolOutput) {
                down = record.value != 0.0;
                if (down) cuts.emplace_back();
            } else if (record.type == 301 && down && record.value > 0.0) {
                for (const auto& p : record.points) cuts.back().points.push_back(Placed(p[0], p[1], axes, offset));
            }
        }
    }
    return cuts;
}

// The board's pen cuts: from each output word switched on to the next switched off, where the head
// stood and the end of every motion meanwhile. `switches` counts the output's changes, and
// `laserOnDown` the times the tracking laser was on while the tool was down (a scan mode left on
// by an engraving before is dark here: see kTrackingLaser).
struct BoardPen {
    std::vector<board_trace::Stretch> cuts;
    int switches = 0;
    int laserOnDown = 0;
};

inline BoardPen BoardPenCuts(const TableAxes& axes) {
    BoardPen pen;
    bool down = false, laserOn = false;
    Pulses here{};
    for (const auto& record : drv::SimulatedBoard::Trace()) {
        if (record.kind == drv::TraceKind::Output) {
            const bool nowDown = record.arguments.at(0) != 0;
            if (nowDown != down) ++pen.switches;
            if (nowDown && !down) {
                pen.cuts.push_back({{here}});
                if (laserOn) ++pen.laserOnDown;
            }
            down = nowDown;
        } else if (const auto mode = LaserModeSet(record)) {
            laserOn = *mode == kTrackingLaser;
            if (laserOn && down) ++pen.laserOnDown;
        } else if (board_trace::IsMotion(record)) {
            here = {record.positions[Slot(axes.x)], record.positions[Slot(axes.y)]};
            if (down) pen.cuts.back().points.push_back(here);
        }
    }
    return pen;
}

// ---- the program on the shipped settings

class ShippedMachineTest : public frame_test::FrameTest {
protected:
    using TableAxes = shipped_job::TableAxes;

    void SetUp() override {
        FrameTest::SetUp();
        LeaveTheSidesToTheProgram();
        SeedTheShippedSettings();
        drv::SimulatedBoard::Reset();
        drv::BoardOptions options = drv::SimulatedBoard::Options();
        options.instantMotion = true;
        drv::SimulatedBoard::Configure(options);
        win::SetClockRate(10.0);
    }
    void TearDown() override {
        if (app_) {
            Machine().SetMessagePump(shell::PumpWaitingMessages);
            app_->ExitInstance();
            app_.reset();
        }
        set_senddata_flag(2);
        FrameTest::TearDown();
        win::SetClockRate(1.0);
    }

    machine::Machine& Machine() { return dynamic_cast<machine::Machine&>(*g_Machine); }
    machine::LaserMachineApp& App() { return dynamic_cast<machine::LaserMachineApp&>(*Machine().Application()); }

    // The program as it starts, the machine started by the view's timer once the splash has gone;
    // a new layer (of lines, as the drawing's curves make it) takes the process type.
    void StartTheProgram(std::string_view processType) {
        for (const char* key : {"CreateTechnicsCodeDefaultMode", "CreateTechnicsCodeDefaultMode_LINE"})
            orvane::WriteProfileString("Technics", key, processType);
        ui::ModalScript::Instance().Answer(IDOK);  // the stand-alone library that is not there
        app_ = std::make_unique<orvane::CTarvelApp>();
        ASSERT_EQ(app_->InitInstance(), 1);
        for (int n = 0; n < 200 && Machine().Panel().enabled == 0; ++n) QTest::qWait(20);
        ASSERT_EQ(Machine().Panel().enabled, 1);
        ASSERT_TRUE(drv::SimulatedBoard::WaitIdle(std::chrono::seconds(5)));
        Machine().SetMessagePump(shell::PumpWaitingMessages);
        startUpMessages_ = Asked().size();
    }

    // The curves on a new layer of the colour.
    void Draw(OLE_COLOR colour, const std::vector<kestrix_test::Curve>& curves) {
        frame_test::DrawOnCutLayer(colour, curves);
    }

    // Calculate, then the reader's records.
    std::vector<PlannedBlock> Calculate() {
        app_->MainFrame()->OnCommand(6120);
        const std::string output = g_DataApp->GetOutputFileName();
        const auto dump = testing_support::DumpOutputData(output);
        EXPECT_TRUE(dump) << output;
        return dump ? ParseDump(*dump) : std::vector<PlannedBlock>{};
    }

    // Datum, as the go-home command runs it.
    void Datum() {
        ASSERT_EQ(Machine().CoordSystems().At(0)->GoHome(0), 1);
        ASSERT_EQ(Machine().GetState(), machine::MACHINE_IDLE);
        ASSERT_EQ(Machine().CoordSystems().At(0)->IsHomed(), 1);
    }

    // Start as the start command runs it, the trace from then on.
    int Start() {
        drv::SimulatedBoard::ClearTrace();
        if (orvane::SaveProject(orvane::kSaveForOutput) == 0) return -1;
        Machine().SetState(machine::MACHINE_RUNNING);
        const int result = App().StartJob();
        EXPECT_TRUE(drv::SimulatedBoard::WaitIdle(std::chrono::seconds(5)));
        return result;
    }

    // Where the job places the drawing on the table (mm).
    std::array<double, 2> WorkOffset() {
        double x = 0.0, y = 0.0, z = 0.0;
        EXPECT_EQ(App().PrepareWorkOrigin(x, y, z), 1);
        return {x, y};
    }

    TableAxes Axes() {
        auto* table = Machine().CoordSystems().At(0);
        const auto fields = table->GetTwoAxisFields();
        const auto& hardware = Machine().Hardware();
        return {hardware.AxisEntry(static_cast<std::int16_t>(fields.oneAxisSysOID))->localNumber,
                hardware.AxisEntry(static_cast<std::int16_t>(fields.twoAxisSysOID))->localNumber,
                table->GetXPulseLength(), table->GetYPulseLength()};
    }

    std::string AskedText(std::size_t from) const {
        std::string text;
        for (std::size_t n = from; n < Asked().size(); ++n)
            text += "\n  " + Asked()[n].caption.toStdString() + ": " + Asked()[n].text.toStdString();
        return text;
    }

    board_trace::ProgramKeepsTheTrace keepsTheTrace_;
    std::unique_ptr<orvane::CTarvelApp> app_;
    std::size_t startUpMessages_ = 0;
};

}  // namespace shipped_job
