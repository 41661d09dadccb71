#pragma once
// What the board's trace says a job did, for the tests that run a job on the simulated board: the
// stretches the laser was on (where it went on and the end of every motion while it stayed on),
// and the comparison of those stretches with the planned path.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/machine/SimulatedTable.h"
#include "controller/BoardOpcodes.h"
#include "platform/drivers/SimulatedBoard.h"

namespace board_trace {

using Pulses = std::array<std::int32_t, 2>;

struct Stretch {
    std::vector<Pulses> points;  // planned or executed end points while the laser was on
};

// The clock's pace from a stop on. What could still take the clock's time after a stop is motion
// (the rest of the job, a return to the logic origin), which a bound on the clock catches at any
// pace; the host's own work after the stop, which a loaded machine stretches, is not to be taken
// for it.
inline constexpr double kAfterStopClockRate = 0.25;

// The program started in a test keeps the board's trace, the oracle there, while this lives; as it
// ships it keeps none, so that a day's jobs do not fill its memory.
class ProgramKeepsTheTrace {
public:
    ProgramKeepsTheTrace() { setenv(machine::kBoardTraceVariable, "1", 1); }
    ~ProgramKeepsTheTrace() { unsetenv(machine::kBoardTraceVariable); }
    ProgramKeepsTheTrace(const ProgramKeepsTheTrace&) = delete;
    ProgramKeepsTheTrace& operator=(const ProgramKeepsTheTrace&) = delete;
};

inline bool IsMotion(const drv::TraceRecord& record) {
    return record.kind == drv::TraceKind::Executed && (record.opcode & 0xFF) == 0;
}

// The end points of every motion the board carried out, in order.
inline std::vector<Pulses> MotionEnds() {
    std::vector<Pulses> ends;
    for (const auto& record : drv::SimulatedBoard::Trace())
        if (IsMotion(record)) ends.push_back({record.positions[0], record.positions[1]});
    return ends;
}

// The executed stretches: the laser-on point and the end of every motion while it stays on.
inline std::vector<Stretch> Executed(const std::vector<drv::TraceRecord>& trace = drv::SimulatedBoard::Trace()) {
    std::vector<Stretch> executed;
    bool on = false;
    for (const auto& record : trace) {
        if (record.kind == drv::TraceKind::Laser) {
            const bool nowOn = record.arguments.at(0) != 0;
            if (nowOn && !on) executed.push_back({{{record.positions[0], record.positions[1]}}});
            on = nowOn;
        } else if (on && IsMotion(record)) {
            executed.back().points.push_back({record.positions[0], record.positions[1]});
        }
    }
    return executed;
}

// Holds the board once the laser-on stretch `index` has `points` end points (see
// SimulatedBoard::HoldWhen): a test that stops the job there does so while that stretch runs,
// however late its thread gets to it on a loaded machine.
inline void HoldInStretch(std::size_t index, std::size_t points) {
    drv::SimulatedBoard::HoldWhen([index, points](const std::vector<drv::TraceRecord>& trace) {
        const auto executed = Executed(trace);
        return executed.size() == index + 1 && executed[index].points.size() >= points;
    });
}

inline double Distance(const Pulses& a, const Pulses& b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

inline double DistanceToSegment(const Pulses& p, const Pulses& a, const Pulses& b) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

// Every executed end point lies on the planned path within the tolerance (in pulses); the board
// may end a line in several pieces.
inline void ExpectOnPath(const Stretch& executed, const Stretch& planned, double tolerance) {
    for (const Pulses& point : executed.points) {
        double nearest = 1e18;
        for (std::size_t n = 0; n + 1 < planned.points.size(); ++n)
            nearest = std::min(nearest, DistanceToSegment(point, planned.points[n], planned.points[n + 1]));
        EXPECT_LE(nearest, tolerance) << point[0] << "," << point[1];
    }
}

// The executed end points lie on the planned path, and every planned vertex is one of them (within
// vertexTolerance pulses), in order.
inline void ExpectCutAsPlanned(const Stretch& executed, const Stretch& planned, double tolerance,
                               double vertexTolerance = 0.0) {
    ExpectOnPath(executed, planned, tolerance);
    std::size_t next = 0;
    for (const Pulses& point : executed.points)
        if (next < planned.points.size() && Distance(point, planned.points[next]) <= vertexTolerance) ++next;
    EXPECT_EQ(next, planned.points.size());
}

// A stop set at the tick: the board ran a laser-off from then on and then the decelerating stop,
// and no motion started after the stop (the one under way ends there). Between the tick and the
// stop the board may run a few more commands: the stop takes its way from the waiting loop to the
// board.
inline void ExpectNothingStartedAfterTheStop(std::uint32_t stopTick) {
    const auto trace = drv::SimulatedBoard::Trace();
    const auto since = [&](const drv::TraceRecord& record, std::uint32_t tick) {
        return static_cast<std::int32_t>(record.boardTime - tick);
    };
    const auto laserOff = std::find_if(trace.begin(), trace.end(), [&](const drv::TraceRecord& record) {
        return record.kind == drv::TraceKind::Laser && record.arguments.at(0) == 0 && since(record, stopTick) >= 0;
    });
    ASSERT_NE(laserOff, trace.end());
    const auto stop = std::find_if(laserOff, trace.end(), [](const drv::TraceRecord& record) {
        return record.kind == drv::TraceKind::Executed && record.opcode == kmx::kOpDecelStop3;
    });
    ASSERT_NE(stop, trace.end());
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                            [&](const drv::TraceRecord& record) {
                                return IsMotion(record) && since(record, stop->boardTime) > 0;
                            }),
              0);
}

}  // namespace board_trace
