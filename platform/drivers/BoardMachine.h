#pragma once
// What the simulated board does with the frames it takes: the axes 2..4 with their positions,
// encoders, speeds and profiles, the batch FIFO and the data buffer, the command counters, the
// outputs and data words, the laser mode in force (which it reports as register 0x700 unless its
// options say it has no such register), and
// motion that takes the time its speeds give on the system clock (or none at all in the instant
// mode). Home switches end the home moves that reach them, and limit switches end any motion that
// would carry an axis past them and stop the board as a real one's do: the laser goes dark, the
// commands queued behind are taken off the FIFOs and counted but not run, and so is everything
// queued later, and the axis that met it reports the alarm (status bit 15), until the host's next
// stop.
//
// Frames with the batch bit, and every command inside a batch frame, go into the batch FIFO and
// count in counter 0 once executed; motion sent without the batch bit waits behind the running
// motion and counts in counter 1; other direct commands, the stops, pause, resume and the counter
// command act at once. A stop empties both FIFOs, zeroes both counters and ends the running
// motion: sudden at once, decel by the deceleration its profile gives; a paused motion, whose axes
// stand, ends where it stands under either.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/drivers/SimulatedBoard.h"

namespace drv {

class BoardMachine {
public:
    // The options that shape execution (FIFO sizes, the instant mode).
    void Configure(const BoardOptions& options);
    // Everything back to a fresh machine (the test bench's reset).
    void Reset();
    // A board reset or a board opened anew: queues emptied, motion ended where it stands.
    void Restart(uint32_t now);

    // One packed frame from channel 1..3, taken at board time `now` (milliseconds); the trace
    // records go to `trace`.
    void Take(std::span<const uint32_t> frame, int channel, uint32_t now, std::vector<TraceRecord>& trace);
    // Lets the clock run to `now`: motion goes on, ends, and the next command starts.
    void Advance(uint32_t now, std::vector<TraceRecord>& trace);
    // See SimulatedBoard::HoldWhen.
    void HoldWhen(std::function<bool(const std::vector<TraceRecord>&)> when);

    // The value a register query answers, or nothing when the machine does not keep it.
    std::optional<uint32_t> Register(uint32_t reg, int64_t index, uint32_t parameter) const;
    // A register set by a test; false when the machine does not keep it.
    bool SetRegister(uint32_t reg, int64_t index, int32_t value);

    // True while a command is running or waits.
    bool Busy() const;
    // True while the running motion moves the axis (2..4).
    bool Moving(int axis) const;
    // The position counters of axes 2..4 now, a motion under way included as far as it has come.
    std::array<int32_t, 3> Positions() const;
    const LaserState& Laser() const { return laser_; }

private:
    struct Item {
        uint32_t opcode = 0;  // without the batch bit
        std::vector<int32_t> args;
        int channel = 0;
        bool batch = false;
    };
    struct Profile {
        double start = 0, maximum = 0, acceleration = 0;
    };
    struct Axis {
        double position = 0, relative = 0, encoder = 0;
        // Travel from where the axis stood when the board was made: where the switches are.
        double travel = 0;
        double conspeed = 2000, maxspeed = 7500000;
        Profile profile{2000, 8000, 80000};
        uint32_t statusBits = 0;  // set by tests: switches, alarm, encoder signals
    };
    struct Motion {
        Item item;
        uint32_t startTime = 0;
        std::array<double, 3> delta{};  // per axis 2..4 over the whole path (unit: per length)
        double length = 0;              // path length; infinite for velocity and home moves
        bool trapezoid = false;
        double speed = 0;  // constant speed, or the profile's maximum
        Profile profile;
        // Arcs: centre relative to the start, radius and sweep in radians.
        bool arc = false;
        int arcA = 0, arcB = 0;
        double centreA = 0, centreB = 0, sweep = 0;
        std::array<bool, 3> involved{};
        int homeAxis = 0;    // home moves end on this axis's home switch
        double elapsed = 0;  // seconds of motion, paused time left out
        // After a decel stop: when it came, where and how fast.
        bool stopping = false;
        double stopElapsed = 0, stopDistance = 0, stopSpeed = 0, stopDecel = 0;
        // Stopped, or running when a stop emptied the FIFOs: the counters were zeroed after it.
        bool uncounted = false;
        // A delay of the batch FIFO: it holds the commands behind it for its time, moving nothing.
        bool delay = false;
    };

    static bool IsImmediate(uint32_t opcode);
    void Enqueue(Item item, uint32_t now, std::vector<TraceRecord>& trace);
    void Apply(const Item& item, uint32_t now, std::vector<TraceRecord>& trace);
    void ApplyImmediate(const Item& item, uint32_t now, std::vector<TraceRecord>& trace);
    void Stop(const Item& item, uint32_t now, std::vector<TraceRecord>& trace);
    bool StartNext(uint32_t now, std::vector<TraceRecord>& trace);
    Motion Plan(const Item& item) const;
    double DistanceAt(const Motion& motion, double seconds) const;
    double SpeedAt(const Motion& motion, double seconds) const;
    double Duration(const Motion& motion) const;
    std::array<double, 3> Displacement(const Motion& motion, double distance) const;
    void Finish(uint32_t now, bool complete, std::vector<TraceRecord>& trace);
    // Ends the motion `distance` along its path; cut short: it ended before its end.
    void FinishAt(uint32_t now, double distance, bool cutShort, std::vector<TraceRecord>& trace);
    void ApplyLaser(const Item& item, uint32_t now, std::vector<TraceRecord>& trace);
    void TakePowerBlock(const std::vector<int32_t>& args);
    // The beam went on or off, or its power changed while it is on.
    void RecordLaser(const Item& item, uint32_t now, std::vector<TraceRecord>& trace);
    void RecordExecuted(const Item& item, uint32_t start, uint32_t end, bool cutShort, std::vector<TraceRecord>& trace);
    // The distance along a home move at which its axis meets its switch, when it does by then.
    std::optional<double> HomeSwitchReached(const Motion& motion) const;
    // The distance along the motion, no farther than it has come, at which an axis meets a limit
    // switch it moves toward, when it does by then.
    std::optional<double> LimitReached(const Motion& motion) const;
    bool HasLimits() const;
    // The board stops after `item`, which moved the axes `involved`, met a limit: see the head of
    // this file.
    void StopAtLimit(const Item& item, const std::array<bool, 3>& involved, uint32_t now,
                     std::vector<TraceRecord>& trace);
    bool LimitStopped() const;
    int BatchItems() const { return batchItems_; }

    BoardOptions options_;
    std::array<Axis, 3> axes_{};
    double vectorConspeed_ = 2000;
    Profile vectorProfile_{2000, 8000, 80000};
    std::deque<Item> queue_;
    int batchItems_ = 0;
    int dataWords_ = 0;
    std::array<int32_t, 2> counters_{};
    std::map<int64_t, int32_t> dataRegister_;
    std::optional<Motion> motion_;
    // Per axis, whether it met the limit switch that stopped the board.
    std::array<bool, 3> limitStops_{};
    bool paused_ = false;
    // A test's hold: the condition still to be met, and whether the board holds now.
    std::function<bool(const std::vector<TraceRecord>&)> holdWhen_;
    size_t holdCheckedRecords_ = 0;
    bool held_ = false;
    uint32_t lastTime_ = 0;
    bool timeStarted_ = false;
    LaserState laser_;
    // A power line whose blocks have not yet shown its end.
    std::vector<uint8_t> openPowerLine_;
    bool powerLineOpen_ = false;
    int powerLineWords_ = 0;
};

}  // namespace drv
