#pragma once
// What the simulated board's trace says of the laser over each pause of a job: the mode in force
// when the pause came and when the resume came, how many commands the board ran after the pause
// before the laser was dark, the board time it stayed lit while paused, and the motions that ran
// meanwhile. And the trace with the pauses' own laser switches taken out, for the checks that hold
// a job against its plan: a cut paused mid-side is then one stretch again, as planned.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "controller/BoardOpcodes.h"
#include "platform/drivers/SimulatedBoard.h"

namespace pause_trace {

struct Pause {
    std::int32_t modeAtPause = 0;
    // The mode when the resume came; nothing when none came (a stop ended the pause).
    std::optional<std::int32_t> modeAtResume;
    // Commands the board ran after the pause until the laser was dark, that dark-making one
    // included: 0 for a laser dark at the pause, 1 for a laser-off that came next.
    int commandsUntilDark = 0;
    // The laser never went dark in the pause.
    bool litThroughout = false;
    // Board milliseconds the laser was on between the pause and the resume (or the trace's end).
    std::uint32_t litMilliseconds = 0;
    std::uint32_t pausedMilliseconds = 0;
    int motionsWhilePaused = 0;
    // Positions of axes 2..4 at the pause.
    std::array<std::int32_t, 3> at{};
};

inline bool IsExecuted(const drv::TraceRecord& record, std::uint32_t opcode) {
    return record.kind == drv::TraceKind::Executed && record.opcode == opcode;
}

// The mode an executed laser-mode command set.
inline std::optional<std::int32_t> ModeSet(const drv::TraceRecord& record) {
    if (!IsExecuted(record, kmx::kOpSetLaserMode) || record.arguments.empty()) return std::nullopt;
    return record.arguments[0];
}

inline bool IsMotionRecord(const drv::TraceRecord& record) {
    return record.kind == drv::TraceKind::Executed && (record.opcode & 0xFF) == 0;
}

// The stops: class 2, kinds 0 (sudden) and 1 (decelerating).
inline bool IsStopRecord(const drv::TraceRecord& record) {
    return record.kind == drv::TraceKind::Executed && (record.opcode & 0xFF) == 0x02 &&
           ((record.opcode >> 8) & 0xFF) <= 1;
}

// Every pause in the trace, in order; one that a stop ended has no resume.
inline std::vector<Pause> Pauses(const std::vector<drv::TraceRecord>& trace = drv::SimulatedBoard::Trace()) {
    std::vector<Pause> pauses;
    std::int32_t mode = 0;
    bool open = false, darkSeen = false;
    std::uint32_t pausedAt = 0, litSince = 0;
    for (const auto& record : trace) {
        const std::uint32_t now = record.boardTime;
        if (!open && IsExecuted(record, kmx::kOpMovePause)) {
            Pause pause;
            pause.modeAtPause = mode;
            pause.at = record.positions;
            pauses.push_back(pause);
            open = true;
            darkSeen = mode == 0;
            pausedAt = litSince = now;
            continue;
        }
        if (!open) {
            mode = ModeSet(record).value_or(mode);
            continue;
        }
        Pause& pause = pauses.back();
        const bool resume = IsExecuted(record, kmx::kOpMoveResume);
        if (resume || IsStopRecord(record)) {
            if (mode != 0) pause.litMilliseconds += now - litSince;
            if (resume) pause.modeAtResume = mode;
            pause.pausedMilliseconds = now - pausedAt;
            pause.litThroughout = !darkSeen;
            open = false;
            continue;
        }
        if (record.kind == drv::TraceKind::Executed && !darkSeen) ++pause.commandsUntilDark;
        // A motion a stop ended where the pause held it did not run.
        if (IsMotionRecord(record) && !(record.cutShort && record.positions == pause.at)) ++pause.motionsWhilePaused;
        if (const auto set = ModeSet(record)) {
            if (mode != 0 && *set == 0) pause.litMilliseconds += now - litSince;
            if (mode == 0 && *set != 0) litSince = now;
            mode = *set;
            darkSeen = darkSeen || mode == 0;
        }
    }
    if (open && !trace.empty()) {
        Pause& pause = pauses.back();
        if (mode != 0) pause.litMilliseconds += trace.back().boardTime - litSince;
        pause.pausedMilliseconds = trace.back().boardTime - pausedAt;
        pause.litThroughout = !darkSeen;
    }
    return pauses;
}

// The laser went dark with the pause, at most one command after it, and came back in the same
// mode before the resume let the board go on; nothing moved meanwhile. A dark laser stayed dark.
inline void ExpectDarkWhilePaused(const Pause& pause) {
    EXPECT_FALSE(pause.litThroughout) << "the laser stayed on " << pause.litMilliseconds << " ms of "
                                      << pause.pausedMilliseconds << " ms paused";
    EXPECT_LE(pause.commandsUntilDark, 1);
    EXPECT_EQ(pause.motionsWhilePaused, 0);
    if (pause.modeAtResume) {
        EXPECT_EQ(*pause.modeAtResume, pause.modeAtPause);
    }
}

// The trace without the laser switches made while paused, in both kinds of record that tell them.
inline std::vector<drv::TraceRecord> WithoutPauses(
    const std::vector<drv::TraceRecord>& trace = drv::SimulatedBoard::Trace()) {
    std::vector<drv::TraceRecord> kept;
    bool paused = false;
    for (const auto& record : trace) {
        if (IsExecuted(record, kmx::kOpMovePause)) paused = true;
        if (IsExecuted(record, kmx::kOpMoveResume)) paused = false;
        if (paused && (record.kind == drv::TraceKind::Laser || ModeSet(record))) continue;
        kept.push_back(record);
    }
    return kept;
}

}  // namespace pause_trace
