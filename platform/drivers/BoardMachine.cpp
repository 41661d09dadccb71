/*
 * Simulates a motion control board with a laser. Take splits command frames into items, and
 * Enqueue runs them at once or puts them in a queue. Advance, fed a clock in milliseconds, carries
 * the running motion along and starts queued items as earlier ones end, so queued work makes no
 * progress between its calls. The axes hold their values from before the running motion; its share
 * is computed from the elapsed time and added on reading, until FinishAt books it. Register and
 * SetRegister give access to the state, and the trace collects what ran.
 */
#include "platform/drivers/BoardMachine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace drv {

namespace {

constexpr uint32_t kBatchBit = 0x40;
constexpr uint32_t kBatchFrame = 0x80000906;
constexpr uint32_t kDataBlock = 0x80000106;
constexpr uint32_t kPowerData = 0x80000A06;
constexpr uint32_t kPause = 0x01010202;
constexpr uint32_t kResume = 0x01010003;
constexpr uint32_t kSetCounter = 0x02004C01;
constexpr uint32_t kSetConspeed = 0x02010001;
constexpr uint32_t kSetMaxspeed = 0x02014301;
constexpr uint32_t kSetProfile = 0x04010101;
constexpr uint32_t kSetVectorConspeed = 0x01000201;
constexpr uint32_t kSetVectorProfile = 0x03000301;
constexpr uint32_t kSetAbsPos = 0x02014501;
constexpr uint32_t kOutportData = 0x02000305;
constexpr uint32_t kWriteData = 0x02000006;
constexpr uint32_t kScanStep = 0x01000206;
constexpr uint32_t kScanStart = 0x01000306;
constexpr uint32_t kScanBacklash = 0x01000406;
constexpr uint32_t kLaserMode = 0x01000606;
constexpr uint32_t kPower = 0x01000706;
constexpr uint32_t kDelay = 0x01000806;
constexpr uint32_t kPowerMode = 0x01000C06;
constexpr uint32_t kPwmPeriod = 0x01000D06;
constexpr uint32_t kSpeedPower = 0x05000E06;
constexpr uint32_t kRampFlag = 0x01004601;
constexpr uint32_t kPowerTable = 0x80000B06;
// The most packed words of one power line.
constexpr int kPowerLineWords = 4096;
// Delays count in ticks of 50 µs.
constexpr double kDelayTicksPerSecond = 20000;

constexpr uint32_t kMovingBits = 0x40000000;
constexpr uint32_t kHomeBit = 0x04000000;
constexpr uint32_t kNegativeLimitBit = 0x01000000;
constexpr uint32_t kPositiveLimitBit = 0x02000000;
// The alarm an axis reports once a limit switch stopped the board, until the host's stop.
constexpr uint32_t kAlarmBit = 0x00008000;
// Halvings of the stretch in which a motion met a limit: far below a pulse for any stretch.
constexpr int kLimitBisections = 64;
constexpr int kFirstAxis = 2;
constexpr int kAxes = 3;
// The laser mode in force, as the last laser-mode command the board ran set it.
constexpr uint32_t kLaserModeRegister = 0x700;
// Board buffer states of register 0x500.
constexpr uint32_t kNoRoom = 0, kSomeRoom = 1, kEmpty = 2;

constexpr double kEndless = std::numeric_limits<double>::infinity();
// Sums of clock steps and the times the speeds give differ in their last bits.
constexpr double kTimeSlack = 1e-9;

// A command word reads from the low byte up as class, kind, number of axes and, for commands of
// fixed length, number of argument words. So 0x02010001 is class 0x01, kind 0x00, one axis, two
// arguments.
uint32_t OpcodeClass(uint32_t opcode) { return opcode & 0xFF; }
uint32_t OpcodeKind(uint32_t opcode) { return (opcode >> 8) & 0xFF; }
int OpcodeAxes(uint32_t opcode) { return static_cast<int>((opcode >> 16) & 0xFF); }
bool IsStop(uint32_t opcode) { return OpcodeClass(opcode) == 0x02 && OpcodeKind(opcode) <= 1; }

// The board's own float: exponent byte, sign bit 23, fraction (complemented when negative).
double FromBoardFloat(int32_t w) {
    // This word needs its own case: its exponent byte 0x80 plus 127 gives 0xFF, which a float
    // reads as infinity. The word 0, on the other hand, is 1.0, because exponent 0 becomes 127.
    if (static_cast<uint32_t>(w) == 0x80000000u) return 0.0;
    const uint32_t word = static_cast<uint32_t>(w);
    const uint32_t exponent = ((word >> 24) + 127) & 0xFF;
    const bool negative = (word & 0x800000) != 0;
    const uint32_t fraction = negative ? ~word & 0x7FFFFF : word & 0x7FFFFF;
    return std::bit_cast<float>(exponent << 23 | (negative ? 1u << 31 : 0) | fraction);
}

// The inverse of FromBoardFloat: 2.0 is 0x40000000 as a float, its exponent 128 less 127 is 1, and
// the word becomes 0x01000000. Zero comes out as 0x81000000, not 0x80000000, and FromBoardFloat
// turns that into 0 as well.
uint32_t ToBoardFloat(double x) {
    const uint32_t single = std::bit_cast<uint32_t>(static_cast<float>(x));
    const uint32_t exponent = (((single >> 23) & 0xFF) - 127) & 0xFF;
    const bool negative = (single >> 31) != 0;
    const uint32_t fraction = negative ? ~single & 0x7FFFFF : single & 0x7FFFFF;
    return exponent << 24 | (negative ? 0x800000u : 0) | fraction;
}

int AxisSlot(int axis) { return axis >= kFirstAxis && axis < kFirstAxis + kAxes ? axis - kFirstAxis : -1; }

// Short commands are tolerated: a missing word counts as 0. Read through FloatArg that means 1.0,
// the value of the board's zero word.
int32_t Arg(const std::vector<int32_t>& args, size_t i) { return i < args.size() ? args[i] : 0; }
double FloatArg(const std::vector<int32_t>& args, size_t i) { return FromBoardFloat(Arg(args, i)); }

// The axes a command names: one in its first word, or two or three packed as bytes.
std::vector<int> NamedAxes(uint32_t opcode, const std::vector<int32_t>& args) {
    const int count = OpcodeAxes(opcode);
    // A count of 0 is taken as 1, so the result has at least one entry, which Plan relies on when
    // it reads axes[0]. With a count of 2, the word 0x0302 names axes 2 and 3.
    if (count <= 1) return {Arg(args, 0)};
    std::vector<int> axes;
    for (int i = 0; i < count; ++i) axes.push_back((Arg(args, 0) >> (8 * i)) & 0xFF);
    return axes;
}

}  // namespace

void BoardMachine::Configure(const BoardOptions& options) { options_ = options; }

void BoardMachine::Reset() {
    const BoardOptions options = options_;
    *this = BoardMachine{};
    options_ = options;
}

// Drops the work in hand but keeps speeds, laser settings, the data register and the positions. A
// running motion ends where it stands, neither counted nor traced, and its distance so far goes
// into the axes before the motion is discarded.
void BoardMachine::Restart(uint32_t now) {
    if (motion_) {
        const auto disp = Displacement(*motion_, DistanceAt(*motion_, motion_->elapsed));
        for (int i = 0; i < kAxes; ++i) {
            axes_[i].position = std::round(axes_[i].position + disp[i]);
            axes_[i].relative = std::round(axes_[i].relative + disp[i]);
            axes_[i].encoder = std::round(axes_[i].encoder + disp[i]);
            axes_[i].travel = std::round(axes_[i].travel + disp[i]);
        }
        motion_.reset();
    }
    queue_.clear();
    batchItems_ = dataWords_ = 0;
    counters_ = {};
    limitStops_ = {};
    paused_ = false;
    held_ = false;
    lastTime_ = now;
    timeStarted_ = true;
}

// The condition fires once: Advance drops it when it holds and then starts nothing new until a
// stop, pause, resume or counter command arrives. With the record count at 0, it is first asked
// when the trace is no longer empty.
void BoardMachine::HoldWhen(std::function<bool(const std::vector<TraceRecord>&)> when) {
    holdWhen_ = std::move(when);
    holdCheckedRecords_ = 0;
}

bool BoardMachine::IsImmediate(uint32_t opcode) {
    return IsStop(opcode) || opcode == kPause || opcode == kResume || opcode == kSetCounter;
}

void BoardMachine::Take(std::span<const uint32_t> frame, int channel, uint32_t now, std::vector<TraceRecord>& trace) {
    if (frame.empty()) return;
    const bool batch = (frame[0] & kBatchBit) != 0;
    const uint32_t opcode = frame[0] & ~kBatchBit;
    if (opcode == kBatchFrame) {
        // The inner commands keep their plain opcodes and fixed lengths, one after the other.
        const size_t end = std::min(frame.size(), static_cast<size_t>(2 + (frame.size() > 1 ? frame[1] : 0)));
        size_t i = 2;
        while (i < end) {
            const uint32_t inner = frame[i];
            // The top byte gives the argument words: 0x02010001 takes up three words with its
            // opcode. A command of variable length has the top bit set and no such count, and one
            // that runs past the end is incomplete; either ends the loop, and the rest of the
            // frame is dropped.
            const size_t length = 1 + (inner >> 24);
            if ((inner & 0x80000000u) != 0 || i + length > end) break;
            Item item{inner, {frame.begin() + i + 1, frame.begin() + i + length}, channel, true};
            Enqueue(std::move(item), now, trace);
            i += length;
        }
        return;
    }
    Enqueue(Item{opcode, {frame.begin() + 1, frame.end()}, channel, batch}, now, trace);
}

// Chooses when a command runs. Stops, pauses, resumes and counter settings run now, ahead of
// whatever waits. Batch commands wait their turn, except data blocks, which go to the data buffer,
// and motions wait even when sent directly. Other direct commands apply now, so a direct speed
// setting also reaches moves queued before it, but not the one running, whose speed Plan has
// fixed.
void BoardMachine::Enqueue(Item item, uint32_t now, std::vector<TraceRecord>& trace) {
    if (IsImmediate(item.opcode)) {
        ApplyImmediate(item, now, trace);
    } else if ((item.batch && item.opcode != kDataBlock && item.opcode != kPowerData) ||
               OpcodeClass(item.opcode) == 0x00) {
        batchItems_ += item.batch ? 1 : 0;
        queue_.push_back(std::move(item));
    } else {
        Apply(item, now, trace);
    }
}

void BoardMachine::Apply(const Item& item, uint32_t now, std::vector<TraceRecord>& trace) {
    const auto& a = item.args;
    const int slot = AxisSlot(Arg(a, 0));
    switch (item.opcode) {
    case kSetConspeed:
        if (slot >= 0) axes_[slot].conspeed = FloatArg(a, 1);
        break;
    case kSetMaxspeed:
        if (slot >= 0) axes_[slot].maxspeed = FloatArg(a, 1);
        break;
    case kSetProfile:
        if (slot >= 0) axes_[slot].profile = {FloatArg(a, 1), FloatArg(a, 2), FloatArg(a, 3)};
        break;
    case kSetVectorConspeed:
        vectorConspeed_ = FloatArg(a, 0);
        break;
    case kSetVectorProfile:
        vectorProfile_ = {FloatArg(a, 0), FloatArg(a, 1), FloatArg(a, 2)};
        break;
    case kSetAbsPos:
        // Sets the reported position alone. The travel is left as it is, so limit and home
        // switches stay where they are when the host renumbers its coordinates.
        if (slot >= 0) axes_[slot].position = Arg(a, 1);
        break;
    case kWriteData:
        dataRegister_[Arg(a, 0)] = Arg(a, 1);
        break;
    case kDataBlock:
        // Raster playback is not simulated: the words stay in the buffer until a stop.
        dataWords_ += std::max(0, Arg(a, 0));
        laser_.bitmapWords.insert(laser_.bitmapWords.end(), a.begin() + std::min<size_t>(1, a.size()), a.end());
        break;
    case kPowerData:
        dataWords_ += std::max(0, Arg(a, 0));
        TakePowerBlock(a);
        break;
    case kOutportData: {
        if (!options_.trace) break;
        TraceRecord output;
        output.kind = TraceKind::Output;
        output.boardTime = output.endTime = now;
        output.opcode = static_cast<uint32_t>(Arg(a, 0));
        output.arguments = {Arg(a, 1)};
        output.channel = item.channel;
        output.batch = item.batch;
        trace.push_back(std::move(output));
        break;
    }
    default:
        ApplyLaser(item, now, trace);
        break;
    }
    RecordExecuted(item, now, now, false, trace);
}

void BoardMachine::ApplyLaser(const Item& item, uint32_t now, std::vector<TraceRecord>& trace) {
    const auto& a = item.args;
    switch (item.opcode) {
    case kLaserMode: {
        const bool wasOn = laser_.mode != 0;
        // A board stopped by a limit switch keeps the beam dark until the host's stop.
        laser_.mode = LimitStopped() ? 0 : Arg(a, 0);
        if (wasOn != (laser_.mode != 0)) RecordLaser(item, now, trace);
        break;
    }
    case kPower: {
        // While the beam is on a new power marks the work from here on, so it is traced.
        const int previous = laser_.power;
        laser_.power = Arg(a, 0);
        if (laser_.mode != 0 && laser_.power != previous) RecordLaser(item, now, trace);
        break;
    }
    case kDelay:
        laser_.delayTicks += static_cast<uint32_t>(Arg(a, 0));
        break;
    case kPowerMode:
        laser_.powerMode = Arg(a, 0);
        break;
    case kPwmPeriod:
        laser_.pwmPeriod = Arg(a, 0);
        break;
    case kRampFlag:
        laser_.rampFlag = Arg(a, 0);
        break;
    case kScanStep:
        laser_.scanStep = Arg(a, 0);
        break;
    case kScanStart:
        laser_.scanStart = Arg(a, 0);
        break;
    case kScanBacklash:
        laser_.scanBacklash = Arg(a, 0);
        break;
    case kSpeedPower:
        for (size_t i = 0; i < laser_.speedPower.size(); ++i) laser_.speedPower[i] = Arg(a, i);
        break;
    case kPowerTable: {
        // The count word covers the table number and the entries.
        const size_t count =
            std::min(static_cast<size_t>(std::max(0, Arg(a, 0))), a.size() - std::min<size_t>(1, a.size()));
        laser_.powerTableNumber = Arg(a, 1);
        laser_.powerTable.assign(a.begin() + std::min<size_t>(2, 1 + count), a.begin() + 1 + count);
        break;
    }
    default:
        break;
    }
}

// Runs of (value, count), two to a word, low half first. A run of count 0 ends the line, and so
// does the 4096th word; a block without either continues it in the next block.
void BoardMachine::TakePowerBlock(const std::vector<int32_t>& args) {
    // A line left open by the last block goes on growing; otherwise the old values and the word
    // count are cleared. Stop closes an open line, so what it held is discarded here by the next
    // block.
    if (!powerLineOpen_) {
        openPowerLine_.clear();
        powerLineWords_ = 0;
    }
    powerLineOpen_ = true;
    const size_t words =
        std::min(static_cast<size_t>(std::max(0, Arg(args, 0))), args.size() - std::min<size_t>(1, args.size()));
    for (size_t i = 0; i < words; ++i) {
        const uint32_t word = static_cast<uint32_t>(args[1 + i]);
        for (const uint32_t half : {word & 0xFFFFu, word >> 16}) {
            // The count is the high byte of a half and the value the low one: the word 0x00000264
            // gives two entries of 100 from its low half, then a count of 0 in the high half ends
            // the line.
            const uint32_t count = half >> 8;
            if (count == 0) {
                laser_.powerLines.push_back(std::move(openPowerLine_));
                openPowerLine_.clear();
                powerLineOpen_ = false;
                return;
            }
            openPowerLine_.insert(openPowerLine_.end(), count, static_cast<uint8_t>(half & 0xFF));
        }
    }
    powerLineWords_ += static_cast<int>(words);
    if (powerLineWords_ >= kPowerLineWords) {
        laser_.powerLines.push_back(std::move(openPowerLine_));
        openPowerLine_.clear();
        powerLineOpen_ = false;
    }
}

void BoardMachine::ApplyImmediate(const Item& item, uint32_t now, std::vector<TraceRecord>& trace) {
    held_ = false;
    if (IsStop(item.opcode)) {
        Stop(item, now, trace);
    } else if (item.opcode == kPause) {
        paused_ = true;
    } else if (item.opcode == kResume) {
        paused_ = false;
    } else if (item.opcode == kSetCounter) {
        // Index 0 is the host's direct counter, which the board keeps as counter 1, and the
        // other way round: the host's pairs of counters then agree with the board's.
        const int index = Arg(item.args, 0);
        if (index == 0 || index == 1) counters_[1 - index] = Arg(item.args, 1);
    }
    // Traced after it took effect: a motion that a stop ends at once is recorded ahead of the
    // stop.
    RecordExecuted(item, now, now, false, trace);
}

// Emptying the queue, the counters and the limit alarms comes before the look at the motion, so a
// stop has these effects even when the board stands still, and that is how a board halted by a
// limit switch is freed.
void BoardMachine::Stop(const Item& item, uint32_t now, std::vector<TraceRecord>& trace) {
    queue_.clear();
    limitStops_ = {};
    powerLineOpen_ = false;
    batchItems_ = dataWords_ = 0;
    counters_ = {};
    const bool wasPaused = std::exchange(paused_, false);
    if (!motion_) return;
    const std::vector<int> axes = NamedAxes(item.opcode, item.args);
    Motion& m = *motion_;
    const bool named = std::any_of(axes.begin(), axes.end(), [&](int axis) {
        const int slot = AxisSlot(axis);
        return slot >= 0 && m.involved[slot];
    });
    if (m.delay) {
        // A delay involves no axis, so a stop cannot name it; a stop of whichever axes ends it at
        // once.
        m.uncounted = true;
        Finish(now, false, trace);
        return;
    }
    if (!named) {
        // The stop still ends whatever the emptied FIFOs held; this motion counts no more. A
        // paused one stays paused: a stop of other axes is no resume.
        m.uncounted = true;
        paused_ = wasPaused;
        return;
    }
    // The counters were just set to 0; a motion that ends later, at the foot of its ramp, must not
    // raise them again.
    m.uncounted = true;
    const bool sudden = OpcodeKind(item.opcode) == 0x00;
    // Paused, the axes stand: there is no speed left to ramp down, and the motion ends where it
    // stands, whichever stop came.
    if (wasPaused || sudden || options_.instantMotion || m.profile.acceleration <= 0) {
        Finish(now, false, trace);
        return;
    }
    if (m.stopping) return;
    m.stopping = true;
    // From here DistanceAt and SpeedAt leave the speed law and follow a ramp down to 0. With 1000
    // pulses/s and an acceleration of 4000 it lasts 0.25 s and covers another 125 pulses, or less
    // if the path ends first.
    m.stopElapsed = m.elapsed;
    m.stopDistance = DistanceAt(m, m.elapsed);
    m.stopSpeed = SpeedAt(m, m.elapsed);
}

// Turns a motion command into a path length, a speed law and, for straight moves, the share of the
// distance that falls to an axis. It runs when the motion starts, not when it is queued, so that
// speed settings ahead of it in the queue count.
BoardMachine::Motion BoardMachine::Plan(const Item& item) const {
    Motion m;
    m.item = item;
    const uint32_t kind = OpcodeKind(item.opcode) & ~0x40u;
    // This 0x40 is in the kind byte and asks for the trapezoid; the batch bit of the same value
    // belongs to the class byte.
    const bool fast = (OpcodeKind(item.opcode) & 0x40) != 0;
    const std::vector<int> axes = NamedAxes(item.opcode, item.args);
    const int first = std::max(0, AxisSlot(axes[0]));
    std::array<double, 3> values{};
    for (size_t i = 0; i < axes.size(); ++i) {
        const int slot = AxisSlot(axes[i]);
        if (slot < 0) continue;
        m.involved[slot] = true;
        values[slot] = kind == 0x03 ? 0.0 : Arg(item.args, i + 1);
    }
    const bool vector = kind == 0x20 || kind == 0x03;
    m.profile = vector ? vectorProfile_ : axes_[first].profile;
    m.trapezoid = fast;
    m.speed = fast ? m.profile.maximum : (vector ? vectorConspeed_ : axes_[first].conspeed);
    m.speed = std::min(m.speed, axes_[first].maxspeed);
    if (kind == 0x01 || kind == 0x02) {
        // Velocity and home moves run until stopped (home moves: until their switch).
        for (int s = 0; s < kAxes; ++s) m.delta[s] = m.involved[s] ? (values[s] < 0 ? -1.0 : 1.0) : 0.0;
        m.length = kEndless;
        if (kind == 0x02) m.homeAxis = axes[0];
    } else if (kind == 0x03) {
        m.arc = true;
        m.arcA = AxisSlot(axes[0]);
        m.arcB = AxisSlot(axes.size() > 1 ? axes[1] : -1);
        m.centreA = Arg(item.args, 1);
        m.centreB = Arg(item.args, 2);
        // The angle comes in degrees, and its sign gives the direction. A centre 1000 pulses along
        // the first axis and 90 degrees make a path of about 1571 pulses that ends at (1000,
        // -1000) from the start.
        m.sweep = FloatArg(item.args, 3) * std::numbers::pi / 180.0;
        m.length = std::hypot(m.centreA, m.centreB) * std::abs(m.sweep);
    } else {
        // Lines follow the vector; position moves of several axes take the longest distance.
        double length = 0;
        for (int s = 0; s < kAxes; ++s)
            length = kind == 0x20 ? std::hypot(length, values[s]) : std::max(length, std::abs(values[s]));
        // A line of 300 and 400 pulses is 500 long with shares of 0.6 and 0.8, so the speed holds
        // along the path. The same distances as a position move are 400 long with shares of 0.75
        // and 1: the longer axis runs at the full speed, and both arrive together. A length of 0
        // leaves the shares at 0.
        m.length = length;
        for (int s = 0; s < kAxes; ++s) m.delta[s] = length > 0 ? values[s] / length : 0.0;
    }
    return m;
}

// Distance along the path by the speed law alone: a constant speed, or a trapezoid from the
// start speed up to the maximum and down again to the start speed at the end.
double BoardMachine::DistanceAt(const Motion& m, double t) const {
    if (m.stopping && t > m.stopElapsed) {
        const double a = m.profile.acceleration;
        // Stop starts a ramp only with an acceleration above 0, so the division holds. The time is
        // capped at the foot of the ramp, or the parabola would carry the axis backwards.
        const double tau = std::min(t - m.stopElapsed, m.stopSpeed / a);
        return std::min(m.length, m.stopDistance + m.stopSpeed * tau - a * tau * tau / 2);
    }
    // Without a duration the motion counts as done: it stands at its end, or at its start when it
    // is endless.
    if (Duration(m) <= 0) return m.length == kEndless ? 0.0 : m.length;
    double s;
    if (!m.trapezoid || m.profile.acceleration <= 0) {
        s = m.speed * t;
    } else {
        const double a = m.profile.acceleration, vm = m.speed, vs = std::min(m.profile.start, vm);
        // ta and da are the time and distance of one ramp. From 0 to 1000 pulses/s at an
        // acceleration of 1000, ta is 1 s and da 500, so a path of 3000 cruises for 2 s; an
        // endless one never leaves the cruise. A start speed above the maximum was cut to it,
        // which leaves no ramp.
        const double ta = (vm - vs) / a, da = (vs + vm) / 2 * ta;
        if (2 * da <= m.length) {
            const double tc = (m.length - 2 * da) / vm;
            if (t < ta)
                s = vs * t + a * t * t / 2;
            else if (t < ta + tc)
                s = da + vm * (t - ta);
            else {
                const double tau = std::min(t - ta - tc, ta);
                s = da + vm * tc + vm * tau - a * tau * tau / 2;
            }
        } else {
            // Too short to reach the maximum: the ramps meet halfway at the peak speed vp, whose
            // square is that of vs plus twice the acceleration times half the length. From
            // standstill at an acceleration of 1000, a path of 250 peaks at 500 pulses/s after 0.5
            // s and 125 pulses.
            const double vp = std::sqrt(vs * vs + a * m.length), tp = (vp - vs) / a;
            if (t < tp)
                s = vs * t + a * t * t / 2;
            else {
                const double tau = std::min(t - tp, tp);
                s = m.length / 2 + vp * tau - a * tau * tau / 2;
            }
        }
    }
    return std::min(s, m.length);
}

// The slope of DistanceAt, with the same cases; a change to the speed law has to be made in both
// and in Duration. Once the duration is over the speed is 0, even if the law ends at a start speed
// above that.
double BoardMachine::SpeedAt(const Motion& m, double t) const {
    if (m.stopping && t > m.stopElapsed)
        return std::max(0.0, m.stopSpeed - m.profile.acceleration * (t - m.stopElapsed));
    if (Duration(m) <= 0 || t >= Duration(m)) return 0.0;
    if (!m.trapezoid || m.profile.acceleration <= 0) return m.speed;
    const double a = m.profile.acceleration, vm = m.speed, vs = std::min(m.profile.start, vm);
    const double ta = (vm - vs) / a, da = (vs + vm) / 2 * ta;
    if (2 * da <= m.length) {
        const double tc = (m.length - 2 * da) / vm;
        if (t < ta) return vs + a * t;
        if (t < ta + tc) return vm;
        return std::max(vs, vm - a * (t - ta - tc));
    }
    const double vp = std::sqrt(vs * vs + a * m.length), tp = (vp - vs) / a;
    return t < tp ? vs + a * t : std::max(vs, vp - a * (t - tp));
}

// Seconds the motion takes undisturbed; 0 for no length or no speed (done at once).
double BoardMachine::Duration(const Motion& m) const {
    if (m.speed <= 0 || m.length <= 0) return 0;
    if (m.length == kEndless) return kEndless;
    if (!m.trapezoid || m.profile.acceleration <= 0) return m.length / m.speed;
    const double a = m.profile.acceleration, vm = m.speed, vs = std::min(m.profile.start, vm);
    const double ta = (vm - vs) / a, da = (vs + vm) / 2 * ta;
    if (2 * da <= m.length) return 2 * ta + (m.length - 2 * da) / vm;
    return 2 * (std::sqrt(vs * vs + a * m.length) - vs) / a;
}

// Gives the offsets from where the motion began, not from the last call, so rounding does not pile
// up over the clock's steps.
std::array<double, 3> BoardMachine::Displacement(const Motion& m, double distance) const {
    std::array<double, 3> disp{};
    if (m.arc) {
        if (m.length <= 0 || m.arcA < 0 || m.arcB < 0) return disp;
        // The start seen from the centre, turned by the part of the sweep covered so far.
        const double phi = m.sweep * distance / m.length;
        const double ra = -m.centreA, rb = -m.centreB;
        disp[m.arcA] = m.centreA + ra * std::cos(phi) - rb * std::sin(phi);
        disp[m.arcB] = m.centreB + ra * std::sin(phi) + rb * std::cos(phi);
        return disp;
    }
    for (int s = 0; s < kAxes; ++s) disp[s] = m.delta[s] * distance;
    return disp;
}

bool BoardMachine::StartNext(uint32_t now, std::vector<TraceRecord>& trace) {
    while (!queue_.empty()) {
        Item item = std::move(queue_.front());
        queue_.pop_front();
        if (item.batch) --batchItems_;
        if (LimitStopped()) {
            // Taken off the FIFO and counted, as the host's wait expects, but not run.
            if (OpcodeClass(item.opcode) == 0x00) ++counters_[item.batch ? 0 : 1];
            continue;
        }
        // A delay from the queue runs as a motion without axes, a tick standing for a unit of
        // length: 2000 ticks at 20000 a second hold up the queue for 0.1 s. It is left uncounted,
        // since the counters count motions. A direct delay never gets here; it just adds to
        // delayTicks.
        if (item.opcode == kDelay && Arg(item.args, 0) > 0) {
            laser_.delayTicks += static_cast<uint32_t>(Arg(item.args, 0));
            Motion delay;
            delay.item = item;
            delay.delay = true;
            delay.uncounted = true;
            delay.length = static_cast<uint32_t>(Arg(item.args, 0));
            delay.speed = kDelayTicksPerSecond;
            delay.startTime = now;
            motion_ = std::move(delay);
            return true;
        }
        if (OpcodeClass(item.opcode) == 0x00) {
            motion_ = Plan(item);
            motion_->startTime = now;
            return true;
        }
        Apply(item, now, trace);
    }
    return false;
}

void BoardMachine::Advance(uint32_t now, std::vector<TraceRecord>& trace) {
    if (!timeStarted_) {
        lastTime_ = now;
        timeStarted_ = true;
    }
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 are 32 ms.
    // A clock that went back gives a negative difference and counts as no time.
    const double step = std::max(0, static_cast<int32_t>(now - lastTime_)) / 1000.0;
    // Set before the return for a pause, so the paused time is gone and a resumed motion goes on
    // from where it stood.
    lastTime_ = now;
    if (paused_) return;
    // Time still to be used up. With a step of 25 ms and queued moves of 10 ms each, two finish in
    // this call and the third starts with 5 ms on it. A motion that starts on a standing board
    // gets the whole step.
    double carried = step;
    if (motion_) {
        motion_->elapsed += carried;
        carried = 0;
    }
    // Each finished motion hands the time it overran to the next, so that many short moves take
    // the sum of their times however coarse the clock's steps.
    for (;;) {
        if (!motion_) {
            // The condition is asked again only when the trace has grown: the board's thread
            // comes here on every turn while it stands.
            if (holdWhen_ && trace.size() != holdCheckedRecords_) {
                holdCheckedRecords_ = trace.size();
                if (holdWhen_(trace)) {
                    holdWhen_ = nullptr;
                    held_ = true;
                }
            }
            if (held_ || !StartNext(now, trace)) return;
            motion_->elapsed = carried;
        }
        Motion& m = *motion_;
        const double duration = Duration(m);
        // Endless moves are left to the clock, as they have no end to jump to.
        if (options_.instantMotion && m.length != kEndless) m.elapsed = duration;
        if (m.homeAxis != 0) {
            const int slot = AxisSlot(m.homeAxis);
            if (slot < 0 || (axes_[slot].statusBits & kHomeBit) != 0) {
                carried = 0;
                Finish(now, true, trace);
                continue;
            }
            if (const auto reached = HomeSwitchReached(m)) {
                // The move ends on the switch, wherever the clock's step left it beyond.
                m.length = *reached;
                carried = 0;
                Finish(now, true, trace);
                continue;
            }
        }
        if (const auto limit = LimitReached(m)) {
            carried = 0;
            // Copied because FinishAt discards the motion that m refers to, and StopAtLimit needs
            // both afterwards, when the travel is up to date.
            const Item item = m.item;
            const auto involved = m.involved;
            FinishAt(now, *limit, true, trace);
            StopAtLimit(item, involved, now, trace);
            continue;
        }
        if (m.stopping) {
            const double end = m.stopElapsed + m.stopSpeed / m.profile.acceleration;
            // The ramp is over when its time or the path is used up, whichever comes first; in the
            // second case the motion is not traced as cut short.
            if (m.elapsed < end - kTimeSlack && DistanceAt(m, m.elapsed) < m.length) return;
            carried = 0;
            Finish(now, DistanceAt(m, m.elapsed) >= m.length, trace);
            continue;
        }
        if (m.elapsed < duration - kTimeSlack) return;
        carried = duration == kEndless ? 0 : std::max(0.0, m.elapsed - duration);
        Finish(now, true, trace);
    }
}

void BoardMachine::Finish(uint32_t now, bool complete, std::vector<TraceRecord>& trace) {
    const Motion& m = *motion_;
    FinishAt(now, complete ? m.length : DistanceAt(m, m.elapsed), !complete, trace);
}

// Books the motion into the axes, rounded to whole pulses. Batch motions raise counter 0 and
// direct ones counter 1, also when a limit cut them short; those a stop has marked as uncounted
// raise neither.
void BoardMachine::FinishAt(uint32_t now, double distance, bool cutShort, std::vector<TraceRecord>& trace) {
    Motion& m = *motion_;
    const auto disp = Displacement(m, distance == kEndless ? 0.0 : distance);
    for (int s = 0; s < kAxes; ++s) {
        if (!m.involved[s]) continue;
        axes_[s].position = std::round(axes_[s].position + disp[s]);
        axes_[s].relative = std::round(axes_[s].relative + disp[s]);
        axes_[s].encoder = std::round(axes_[s].encoder + disp[s]);
        axes_[s].travel = std::round(axes_[s].travel + disp[s]);
    }
    if (!m.uncounted) ++counters_[m.item.batch ? 0 : 1];
    const Item item = m.item;
    const uint32_t start = m.startTime;
    // The motion has to go before the record is made: Positions adds a running motion's
    // displacement, which is in the axes by now and would count twice.
    motion_.reset();
    RecordExecuted(item, start, now, cutShort, trace);
}

void BoardMachine::RecordLaser(const Item& item, uint32_t now, std::vector<TraceRecord>& trace) {
    if (!options_.trace) return;
    TraceRecord record;
    record.kind = TraceKind::Laser;
    record.boardTime = record.endTime = now;
    record.opcode = item.opcode;
    record.arguments = {laser_.mode, laser_.power};
    record.channel = item.channel;
    record.batch = item.batch;
    record.positions = Positions();
    trace.push_back(std::move(record));
}

void BoardMachine::RecordExecuted(const Item& item, uint32_t start, uint32_t end, bool cutShort,
                                  std::vector<TraceRecord>& trace) {
    if (!options_.trace) return;
    TraceRecord record;
    record.kind = TraceKind::Executed;
    record.boardTime = start;
    record.endTime = end;
    record.channel = item.channel;
    record.batch = item.batch;
    record.opcode = item.opcode;
    record.arguments = item.args;
    record.cutShort = cutShort;
    record.positions = Positions();
    trace.push_back(std::move(record));
}

std::optional<double> BoardMachine::HomeSwitchReached(const Motion& m) const {
    const int slot = AxisSlot(m.homeAxis);
    if (slot < 0 || !options_.homeSwitches[static_cast<size_t>(slot)] || m.delta[slot] == 0) return std::nullopt;
    // The travel is still that of the motion's start, so this is the whole way to the switch along
    // the search: from 200 towards -500 with a share of -1 it is 700. For an axis already on the
    // switch it is 0, and the move ends at once.
    const double ahead = (*options_.homeSwitches[static_cast<size_t>(slot)] - axes_[slot].travel) * m.delta[slot];
    if (ahead < 0) return std::nullopt;  // behind the axis: the search runs away from it
    const double travelled = DistanceAt(m, m.elapsed);
    if (travelled < ahead) return std::nullopt;
    return ahead;
}

bool BoardMachine::HasLimits() const {
    const auto any = [](const std::array<std::optional<double>, 3>& limits) {
        return std::any_of(limits.begin(), limits.end(), [](const auto& limit) { return limit.has_value(); });
    };
    return any(options_.negativeLimits) || any(options_.positiveLimits);
}

std::optional<double> BoardMachine::LimitReached(const Motion& m) const {
    if (m.delay || !HasLimits()) return std::nullopt;
    // An axis may come up to a limit but not pass it; one that stands beyond it already (the
    // board was made there) may go no farther out.
    const auto beyond = [&](double distance) {
        const auto disp = Displacement(m, distance);
        for (int s = 0; s < kAxes; ++s) {
            if (!m.involved[s]) continue;
            const double start = axes_[s].travel, at = start + disp[s];
            const auto& negative = options_.negativeLimits[s];
            const auto& positive = options_.positiveLimits[s];
            // With a negative limit at -100 and an axis standing at -150 the bound is -150: inward
            // moves run, outward ones end at distance 0.
            if ((negative && at < std::min(*negative, start)) || (positive && at > std::max(*positive, start)))
                return true;
        }
        return false;
    };
    const double travelled = DistanceAt(m, m.elapsed);
    if (!beyond(travelled)) return std::nullopt;
    // Lines meet it once; an arc is taken to meet it in the stretch where it is found beyond.
    double inside = 0, outside = travelled;
    // inside stays within the bounds and outside beyond them. Distance 0 is never beyond, as the
    // start itself is taken into the bounds, so the result lies on the permitted side.
    for (int i = 0; i < kLimitBisections; ++i) {
        const double middle = (inside + outside) / 2;
        (beyond(middle) ? outside : inside) = middle;
    }
    return inside;
}

// Latches the alarm of the involved axes that stand at a limit; until a stop or a restart clears
// it, StartNext discards what is queued and the beam cannot be lit. It must run after FinishAt,
// which brings the travel up to date.
void BoardMachine::StopAtLimit(const Item& item, const std::array<bool, 3>& involved, uint32_t now,
                               std::vector<TraceRecord>& trace) {
    for (int s = 0; s < kAxes; ++s) {
        if (!involved[s]) continue;
        const auto& negative = options_.negativeLimits[static_cast<size_t>(s)];
        const auto& positive = options_.positiveLimits[static_cast<size_t>(s)];
        // Half a pulse of tolerance, because the travel was rounded to whole pulses and need not
        // equal the limit.
        if ((negative && axes_[s].travel < *negative + 0.5) || (positive && axes_[s].travel > *positive - 0.5))
            limitStops_[s] = true;
    }
    if (laser_.mode == 0) return;
    laser_.mode = 0;
    RecordLaser(Item{kLaserMode, {0}, item.channel, item.batch}, now, trace);
}

bool BoardMachine::LimitStopped() const {
    return std::any_of(limitStops_.begin(), limitStops_.end(), [](bool stopped) { return stopped; });
}

std::array<int32_t, 3> BoardMachine::Positions() const {
    std::array<double, 3> disp{};
    if (motion_) {
        const double distance = DistanceAt(*motion_, motion_->elapsed);
        disp = Displacement(*motion_, distance == kEndless ? 0.0 : distance);
    }
    std::array<int32_t, 3> positions{};
    for (int s = 0; s < kAxes; ++s) positions[s] = static_cast<int32_t>(std::llround(axes_[s].position + disp[s]));
    return positions;
}

// A delay involves no axis, so this is false for the axes during one, while Busy is true.
bool BoardMachine::Moving(int axis) const {
    const int slot = AxisSlot(axis);
    return slot >= 0 && motion_ && motion_->involved[slot];
}

bool BoardMachine::Busy() const { return motion_.has_value() || !queue_.empty(); }

// Registers whose index is not an axis are answered first, since the axis check further down would
// refuse them. An empty result means that the register or index is unknown here.
std::optional<uint32_t> BoardMachine::Register(uint32_t reg, int64_t index, uint32_t parameter) const {
    if (reg == 0x500) {
        if (index == 0) {
            if (batchItems_ == 0) return kEmpty;
            return batchItems_ >= options_.batchFifoCapacity ? kNoRoom : kSomeRoom;
        }
        if (index == 1) {
            if (dataWords_ == 0) return kEmpty;
            return dataWords_ >= options_.dataBufferWords ? kNoRoom : kSomeRoom;
        }
        return std::nullopt;
    }
    if (reg == 0x800) {
        if (index != 0 && index != 1) return std::nullopt;
        return static_cast<uint32_t>(counters_[index]);
    }
    if (reg == 0xF00) {
        // The key comes in the parameter here, in the index for SetRegister and in the first
        // argument for the write command. One never written reads as 0.
        const auto found = dataRegister_.find(parameter);
        return found == dataRegister_.end() ? 0u : static_cast<uint32_t>(found->second);
    }
    if (reg == kLaserModeRegister && options_.laserModeRegister) return static_cast<uint32_t>(laser_.mode);
    const int slot = AxisSlot(static_cast<int>(index));
    if (slot < 0) return std::nullopt;
    const Axis& axis = axes_[slot];
    switch (reg) {
    case 0x100:
        return static_cast<uint32_t>(Positions()[slot]);
    case 0x200:
    case 0x600: {
        double disp = 0;
        if (motion_) {
            const double distance = DistanceAt(*motion_, motion_->elapsed);
            disp = Displacement(*motion_, distance == kEndless ? 0.0 : distance)[slot];
        }
        const double base = reg == 0x200 ? axis.relative : axis.encoder;
        return static_cast<uint32_t>(static_cast<int32_t>(std::llround(base + disp)));
    }
    case 0x300: {
        double rate = 0;
        if (motion_ && motion_->involved[slot] && !paused_) {
            const double speed = SpeedAt(*motion_, motion_->elapsed);
            // On a line at 1000 pulses/s an axis with a share of 0.6 runs at 600. For an arc the
            // path speed is given for both axes, whatever its direction at that point.
            rate = motion_->arc ? speed : speed * std::abs(motion_->delta[slot]);
        }
        return ToBoardFloat(rate);
    }
    case 0x400: {
        const auto& home = options_.homeSwitches[static_cast<size_t>(slot)];
        const bool standing = !Moving(static_cast<int>(index));
        const bool onSwitch = home && standing && std::abs(axis.travel - *home) < 0.5;
        const auto& negative = options_.negativeLimits[static_cast<size_t>(slot)];
        const auto& positive = options_.positiveLimits[static_cast<size_t>(slot)];
        const bool onNegative = negative && standing && axis.travel < *negative + 0.5;
        const bool onPositive = positive && standing && axis.travel > *positive - 0.5;
        // Joins the bits stored by SetRegister with those worked out here. Batch commands still
        // waiting make each axis report moving, even one they do not name, so the bit stays up
        // between queued batch moves.
        return axis.statusBits | (limitStops_[static_cast<size_t>(slot)] ? kAlarmBit : 0) | (onSwitch ? kHomeBit : 0) |
               (onNegative ? kNegativeLimitBit : 0) | (onPositive ? kPositiveLimitBit : 0) |
               (!standing || batchItems_ > 0 ? kMovingBits : 0);
    }
    default:
        return std::nullopt;
    }
}

// Setting a position while the axis moves replaces the value the motion started from, and the
// displacement so far is still added on reading. The travel cannot be set here, so the switches
// keep their places.
bool BoardMachine::SetRegister(uint32_t reg, int64_t index, int32_t value) {
    if (reg == 0xF00) {
        dataRegister_[index] = value;
        return true;
    }
    const int slot = AxisSlot(static_cast<int>(index));
    if (slot < 0) return false;
    switch (reg) {
    case 0x100:
        axes_[slot].position = value;
        return true;
    case 0x200:
        axes_[slot].relative = value;
        return true;
    case 0x600:
        axes_[slot].encoder = value;
        return true;
    case 0x400:
        axes_[slot].statusBits = static_cast<uint32_t>(value);
        return true;
    default:
        return false;
    }
}

}  // namespace drv
