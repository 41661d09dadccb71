// The continuous-path exports: the c_ face of the planner, its older m_ face, and the playback
// that the sender thread runs.
//
// The caller describes curves on its thread while the sender thread plays earlier ones: one
// lock guards the planner and the playback's frame, and playback takes only sealed curves.
// Playback packs into its own batch frame, so the caller's cut-packing words never mix with it.
//
// A start begins a run: every curve closed during the run is played, in order, whenever it was
// described. Playback that has caught up with the caller only waits: a caller that starts the
// move before or in the middle of its description (a job whose card refused a command) describes
// the rest of it after playback caught up at some path's end. The path counts as running (curve
// active) while a curve is open or closed and not yet played; once playback has caught up, the
// batch is done when the board is, and the sender thread may end: the next path described within
// the run starts it again.
//
// A start given after paths were described and with none open marks the description done: the
// caller starts its list at its end. That run ends once playback and the board have caught up
// with it (check_batch_done answers 0, or a new path begins then), so the paths of the next job
// wait for their own start. A path begun while the board still runs the list joins it, as the
// rest of a list started early does. A start given once such a list has run out, with nothing
// described since, is that list's own start coming late (a card runs a path out before a
// single-axis move, and its job starts the list at its end all the same): it begins no run. A
// stop ends every run.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>

#include "controller/BatchFrame.h"
#include "controller/CommandQueue.h"
#include "controller/CutPacking.h"
#include "controller/ExportChecks.h"
#include "controller/PathPlanner.h"
#include "controller/PathPlayback.h"
#include "controller/PausedLaser.h"
#include "controller/kmx40ls.h"

using namespace kmx;

namespace {

enum PlannerState : int { kPlaying = 0, kPaused = 1, kResumed = 2, kStopped = 3 };

// Elements played per sender turn: about as many lines as one transfer of the queue channel
// carries (1,028 words, a line and its profile 4 to 10), so that each turn's send goes out full.
// Three a turn held playback to a few thousand lines a second, each turn paying a look at the
// board's FIFO for a handful of lines.
constexpr size_t kStepsPerTurn = 256;
constexpr double kSlowestProfiledSpeed = 1.0001;
constexpr double kDefaultPeriod = 0.002;

struct Path {
    std::mutex mutex;
    PathPlanner planner;
    BatchFrame frame{SendBatchWords};
    std::optional<PathCurve> playing;
    size_t next = 0;  // the next element of the curve being played
    double period = kDefaultPeriod;
    std::atomic<int> state{kStopped};
    std::atomic<bool> curveActive{false};
    bool described = false;  // a curve was begun since the last run ended
    std::atomic<bool> descriptionDone{false};
    bool listRunOut = false;  // the last run ended with its list done, and nothing came since
};

// Built at load (ReloadPathPlanner), before the sender thread, so that it outlives the thread.
Path& ThePath() {
    static Path path;
    return path;
}

int AppendPathAction(uint32_t opcode, int32_t value, int32_t port = 0) {
    if (check_axis(2) != 0) return -1;
    Path& path = ThePath();
    std::lock_guard lock(path.mutex);
    path.planner.AppendAction(opcode, value, port);
    return 0;
}

// Packs one element into the playback frame: 0, or -1 when a full frame could not be posted
// (the element is then played again at the next step).
int PlayElement(Path& path, PathElement& e, int axisA, int axisB) {
    BatchFrame& frame = path.frame;
    if (e.action) {
        switch (e.opcode) {
        case kOpSetLaserMode:
            return frame.Append(LaserModeWords(e.value), kSendAboveSixtyOne);
        case kOpChangeVoltage:
            return frame.Append(ChangeVoltageWords(e.value), kSendAboveSixtyOne);
        case kOpDelayTime:
            return frame.Append(DelayTimeWords(e.value), kSendAboveSixtyOne);
        case kOpOutportData:
            return frame.Append(OutportDataWords(e.port, e.value), kSendAboveSixty);
        default:
            return 0;
        }
    }
    if (e.phase == kPhaseConstant) e.startSpeed = e.target;
    if (e.dx == 0 && e.dy == 0) return 0;
    // One line and what it needs before it go into the same frame, so that a failed post never
    // leaves half of them sent.
    const int needed = (e.phase != kPhaseConstant ? 2 : 0) + (e.target > kSlowestProfiledSpeed ? 4 : 0) + 4;
    if (frame.count() + needed > kBatchFrameWords && frame.Flush() != 0) return -1;
    if (e.phase != kPhaseConstant) frame.Append(RampFlagWords(e.phase), kBatchFrameWords);
    if (e.target > kSlowestProfiledSpeed)
        frame.Append(VectorProfileWords(e.startSpeed, e.target, e.rate), kBatchFrameWords);
    frame.Append(Line2Words(kOpFastLine2, axisA, e.dx, axisB, e.dy), kBatchFrameWords);
    ++State().batch_counter;
    return 0;
}

// One playback step; false when there is nothing to do now.
bool PlaybackStep(Path& path) {
    if (path.state == kStopped) return false;
    if (!path.playing) {
        path.playing = path.planner.TakeSealedCurve();
        path.next = 0;
        if (!path.playing) {
            // Caught up. Curves still to come (a path open): wait for them with the frame held,
            // so that each send goes out full. Between paths: send what is held, and wait for
            // the caller's next path within the run.
            if (!path.planner.Drained()) return false;
            if (path.frame.Flush() != 0) return false;
            path.curveActive = false;
            return false;
        }
    }
    PathCurve& curve = *path.playing;
    if (path.next < curve.elements.size()) {
        if (PlayElement(path, curve.elements[path.next], curve.axisA, curve.axisB) != 0) return false;
        ++path.next;
    }
    if (path.next >= curve.elements.size()) path.playing.reset();
    return true;
}

}  // namespace

namespace kmx {

void PlaybackTurn() {
    Path& path = ThePath();
    if (path.state == kStopped) return;
    // A step posts at most one frame; posting into a full queue from this thread would wait for
    // itself, so a turn takes no more steps than the queue has room for frames.
    const size_t queued = QueuedCommands() + 1;
    const size_t capacity = QueueCapacity();
    if (queued >= capacity) return;
    const size_t steps = std::min(kStepsPerTurn, capacity - queued);
    std::lock_guard lock(path.mutex);
    for (size_t step = 0; step < steps; ++step)
        if (!PlaybackStep(path)) break;
}

// Cleared only by a stop or by playback that has caught up with nothing open and nothing held.
bool PlaybackPending() { return ThePath().curveActive; }

bool PathCurveActive() { return ThePath().curveActive; }

void EndDescribedRun() {
    Path& path = ThePath();
    std::lock_guard lock(path.mutex);
    // Again under the lock: a path begun on another thread since the caller looked keeps the run.
    if (!path.descriptionDone || path.curveActive || path.playing || !path.planner.Drained()) return;
    path.state = kStopped;
    path.described = false;
    path.descriptionDone = false;
    path.listRunOut = true;
}

void ResetPathPlanner() {
    Path& path = ThePath();
    std::lock_guard lock(path.mutex);
    path.state = kStopped;
    path.described = false;
    path.descriptionDone = false;
    path.listRunOut = false;
    path.planner.Clear();
    path.playing.reset();
    path.next = 0;
    path.frame.Discard();
    path.curveActive = false;
}

void ReloadPathPlanner() {
    ResetPathPlanner();
    Path& path = ThePath();
    std::lock_guard lock(path.mutex);
    path.planner = PathPlanner();
    path.period = kDefaultPeriod;
}

}  // namespace kmx

extern "C" {

int c_set_vector_profile(double start, double maximum, double acceleration) {
    if (!UsableProfile(start, maximum, acceleration)) return -1;
    Path& path = ThePath();
    std::lock_guard lock(path.mutex);
    path.planner.SetVectorProfile(start, maximum, acceleration);
    return 0;
}

int c_set_move_profile(double, double maximum, double acceleration) {
    if (!UsableLimit(maximum) || !UsableLimit(acceleration)) return -1;
    Path& path = ThePath();
    std::lock_guard lock(path.mutex);
    path.planner.SetMoveProfile(maximum, acceleration);
    return 0;
}

int c_set_max_accel(double acceleration) {
    if (!UsableLimit(acceleration)) return -1;
    Path& path = ThePath();
    std::lock_guard lock(path.mutex);
    path.planner.SetMaxAccel(acceleration);
    return 0;
}

int c_set_period(double period) {
    Path& path = ThePath();
    std::lock_guard lock(path.mutex);
    path.period = period;
    return 0;
}

int m_set_period(double period) { return c_set_period(period); }

int c_set_power(int low, int high, double lowSpeed, double highSpeed, int mode) {
    if (check_axis(2) != 0) return -1;
    low = std::clamp(low, 0, kMaxPower);
    high = std::clamp(high, 0, kMaxPower);
    if (low > high) std::swap(low, high);
    if (lowSpeed > highSpeed) std::swap(lowSpeed, highSpeed);
    return PostCommand(kOpCSetPower, {low, high, mode > 0 ? 1 : 0}, {lowSpeed, highSpeed}) == 0 ? 0 : -1;
}

int c_set_laser_mode(int mode) {
    {
        Path& path = ThePath();
        std::lock_guard lock(path.mutex);
        path.planner.SetLaserMode(mode);
    }
    return m_set_laser_mode(mode);
}

int c_curve_begin(void) {
    Path& path = ThePath();
    // The board may have run a finished list out without anyone asking: this path is then the
    // next job's, not the end of that list.
    if (path.descriptionDone && !path.curveActive) check_batch_done();
    path.curveActive = true;
    if (check_axis(2) != 0) return -1;
    bool running = false;
    {
        std::lock_guard lock(path.mutex);
        path.planner.CurveBegin();
        // Again under the lock: playback that caught up just before may have cleared it.
        path.curveActive = true;
        path.described = true;
        path.listRunOut = false;
        running = path.state != kStopped;
    }
    // Within a run the sender may have ended in the gap before this path; it is to play it.
    if (running) StartSenderThread();
    return 0;
}

int c_fast_line2(int axis1, int distance1, int axis2, int distance2) {
    if (distance1 == 0 && distance2 == 0) return 0;
    if (!AxesUsable({axis1, axis2})) return -1;
    Path& path = ThePath();
    std::lock_guard lock(path.mutex);
    // Without c_curve_begin there is no curve to add to.
    return path.planner.FastLine2(axis1, distance1, axis2, distance2) ? 0 : -1;
}

int c_curve_end(void) {
    {
        Path& path = ThePath();
        std::lock_guard lock(path.mutex);
        path.planner.CurveEnd();
    }
    DiscardCutPackingWords();
    return 0;
}

int c_curve_vertex(int) { return 0; }
int m_curve_begin(void) { return 0; }
int m_curve_vertex(void) { return 0; }
int m_curve_end(void) { return 0; }
int m_move_start(void) { return 0; }
int m_set_power(int, int) { return 0; }
int m_set_vector_profile(double, double, double) { return 0; }
int m_set_vector_profile2(double, double, double, double, double) { return 0; }
int m_fast_line2(int, int, int, int) { return 0; }

int m_set_laser_mode(int mode) { return AppendPathAction(kOpSetLaserMode, std::clamp(mode, 0, 1)); }
int m_delay_time(int t) { return AppendPathAction(kOpDelayTime, t); }
int c_delay_time(int t) { return m_delay_time(t); }
int m_change_voltage(int power) { return AppendPathAction(kOpChangeVoltage, power); }
int c_change_voltage(int power) { return m_change_voltage(power); }

int c_outport_bit_ex(int card, int bit, int on) {
    if (check_axis(2) != 0) return -1;
    Path& path = ThePath();
    std::unique_lock lock(path.mutex);
    if (!path.planner.CurveOpen()) {
        lock.unlock();
        return outport_bit_ex(card, bit, on);
    }
    if (bit != 1) return -1;
    std::atomic<int>& shadow = State().extended_output_shadow;
    const int value = (on != 0 ? shadow.fetch_or(1) | 1 : shadow.fetch_and(~1) & ~1) & kWordMask;
    path.planner.AppendAction(kOpOutportData, value, kExtendedOutputPort);
    return 0;
}

int c_outport_byte_ex(int card, int value) {
    if (check_axis(2) != 0) return -1;
    Path& path = ThePath();
    std::unique_lock lock(path.mutex);
    if (!path.planner.CurveOpen()) {
        lock.unlock();
        return outport_byte_ex(card, value);
    }
    State().extended_output_shadow = value & kWordMask;
    path.planner.AppendAction(kOpOutportData, value & kWordMask, kExtendedOutputPort);
    return 0;
}

int c_move_start(void) {
    if (check_axis(2) != 0) return -1;
    Path& path = ThePath();
    {
        // A stop left playback at the start of the list. A start within a run (the card waiting
        // for a path to run out, then the job's own start) keeps its place: the curve being
        // played is neither cut short nor played again.
        std::lock_guard lock(path.mutex);
        if (!path.listRunOut) {
            path.state = kPlaying;
            if (path.described && !path.planner.CurveOpen()) path.descriptionDone = true;
        }
    }
    State().batch_flag = true;
    StartSenderThread();
    return 0;
}

int c_move_stop(void) {
    for (int axis = 2; axis <= 4; ++axis) sudden_stop(axis);
    return 0;
}

int m_move_stop(void) { return c_move_stop(); }

int c_move_pause(void) {
    if (check_axis(2) != 0) return -1;
    PauseHoldingTheLaser();
    ThePath().state = kPaused;
    return 0;
}

int m_move_pause(void) { return c_move_pause(); }

int c_move_resume(void) {
    if (check_axis(2) != 0) return -1;
    move_resume();
    ThePath().state = kResumed;
    return 0;
}

int m_move_resume(void) { return c_move_resume(); }

}  // extern "C"
