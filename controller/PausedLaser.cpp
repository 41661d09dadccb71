#include "controller/PausedLaser.h"

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "controller/BoardChannel.h"
#include "controller/BoardFloat.h"
#include "controller/BoardOpcodes.h"
#include "controller/CommandQueue.h"
#include "controller/ExportChecks.h"
#include "controller/LibraryState.h"

namespace kmx {

namespace {

// A laser-mode change or a delay the library queued, after `motions` batch motions.
struct QueuedLaser {
    int motions = 0;
    bool delay = false;
    int mode = 0;  // a change's
};

// What the library queued of the laser and not yet seen run: the mode in force before the first
// entry, and the entries in the order the board runs them.
struct LaserLedger {
    std::mutex mutex;
    int base = 0;
    std::deque<QueuedLaser> entries;
};

LaserLedger& Ledger() {
    static LaserLedger ledger;
    return ledger;
}

// Past this many entries, those the board has surely run (a motion queued after them has ended)
// are folded into the mode before the first.
constexpr size_t kFoldAbove = 4096;

void FoldRun(LaserLedger& ledger, int motionsRun) {
    while (!ledger.entries.empty() && ledger.entries.front().motions < motionsRun) {
        if (!ledger.entries.front().delay) ledger.base = ledger.entries.front().mode;
        ledger.entries.pop_front();
    }
}

// The board is asked outside the ledger's lock, so that no board transfer waits on it.
void Note(const std::vector<QueuedLaser>& entries) {
    if (entries.empty()) return;
    LaserLedger& ledger = Ledger();
    {
        std::lock_guard lock(ledger.mutex);
        if (ledger.entries.size() < kFoldAbove) {
            ledger.entries.insert(ledger.entries.end(), entries.begin(), entries.end());
            return;
        }
    }
    const int motionsRun = read_board_register(kRegCommandCounter, 0);
    std::lock_guard lock(ledger.mutex);
    FoldRun(ledger, motionsRun);
    ledger.entries.insert(ledger.entries.end(), entries.begin(), entries.end());
}

// The modes the board may have in force with `motionsRun` batch motions run: the one the stretch
// after them ends in, and the one at each delay in that stretch.
struct ModesInDoubt {
    int end = 0;
    std::vector<int> atDelays;
    bool Certain() const {
        return std::all_of(atDelays.begin(), atDelays.end(), [&](int mode) { return mode == end; });
    }
};

ModesInDoubt ModesAt(int motionsRun) {
    LaserLedger& ledger = Ledger();
    std::lock_guard lock(ledger.mutex);
    ModesInDoubt modes;
    int mode = ledger.base;
    for (const QueuedLaser& entry : ledger.entries) {
        if (entry.motions > motionsRun) break;
        if (!entry.delay)
            mode = entry.mode;
        else if (entry.motions == motionsRun)
            modes.atDelays.push_back(mode);
    }
    modes.end = mode;
    return modes;
}

// Whether a stretch between two motions holds a delay in another mode than the stretch ends in:
// only then can the mode at a pause be in doubt.
bool DoubtQueued() {
    LaserLedger& ledger = Ledger();
    std::lock_guard lock(ledger.mutex);
    int mode = ledger.base;
    std::vector<int> atDelays;
    for (size_t n = 0; n < ledger.entries.size(); ++n) {
        const QueuedLaser& entry = ledger.entries[n];
        if (!entry.delay)
            mode = entry.mode;
        else
            atDelays.push_back(mode);
        const bool stretchEnds = n + 1 == ledger.entries.size() || ledger.entries[n + 1].motions != entry.motions;
        if (!stretchEnds) continue;
        if (std::any_of(atDelays.begin(), atDelays.end(), [&](int at) { return at != mode; })) return true;
        atDelays.clear();
    }
    return false;
}

// The board just before the pause: its command counter, whether an axis ran, the mode its
// laser-mode register gives (0 from a board that does not keep one), and where the axes stood.
struct BoardLook {
    std::optional<int> motionsRun;
    bool running = false;
    std::optional<int> registerMode;
    std::array<std::optional<int>, 3> at{};
};

std::array<std::optional<int>, 3> AxesAt() {
    std::array<std::optional<int>, 3> at{};
    for (int axis = 2; axis <= 4; ++axis)
        at[static_cast<size_t>(axis - 2)] = ask_board_register(kRegAbsolutePosition, axis);
    return at;
}

BoardLook LookAtTheBoard() {
    BoardLook look;
    look.motionsRun = ask_board_register(kRegCommandCounter, 0);
    for (int axis = 2; axis <= 4; ++axis) {
        const std::optional<int> rate = ask_board_register(kRegRate, axis);
        // A rate that cannot be read counts as running: dark is the safe side.
        if (!rate || dsp_to_ieee_float(*rate) != 0.0) look.running = true;
    }
    look.registerMode = ask_board_register(kRegLaserMode, 0);
    // Last, so that only the pause's own way to the board lies between it and the pause.
    look.at = AxesAt();
    return look;
}

// The mode in force at the pause, from the ledger and the board's counter now; a mode in doubt
// is settled by the look before the pause, or else by the register; dark when nothing settles it.
int ModeInForce(const std::optional<BoardLook>& before) {
    const std::optional<int> motionsRun = ask_board_register(kRegCommandCounter, 0);
    if (!motionsRun) return 0;
    const ModesInDoubt modes = ModesAt(*motionsRun);
    if (modes.Certain()) return modes.end;
    std::vector<int> candidates = modes.atDelays;
    if (before && before->motionsRun == motionsRun) {
        // Nothing ended between the look and now: running then is running motion now, with the
        // stretch's delays behind it; standing then and where it stood now (a delay that ended
        // after the look has moved the head on) is standing in one of its delays.
        const std::array<std::optional<int>, 3> at = AxesAt();
        const bool moved =
            std::any_of(at.begin(), at.end(), [](const auto& position) { return !position; }) || at != before->at;
        if (before->running || moved) return modes.end;
        if (std::all_of(candidates.begin(), candidates.end(), [&](int mode) { return mode == candidates[0]; }))
            return candidates[0];
    } else {
        candidates.push_back(modes.end);
    }
    const std::optional<int> named = before ? before->registerMode : std::nullopt;
    if (named && *named != 0 && std::find(candidates.begin(), candidates.end(), *named) != candidates.end())
        return *named;
    return 0;
}

}  // namespace

void NoteQueuedCommand(const board_command& command, int motionsQueued) {
    if (command.opcode == kOpSetLaserMode || command.opcode == kOpDelayTime) {
        Note({{motionsQueued, command.opcode == kOpDelayTime, command.w(kFirstIntegerWord)}});
        return;
    }
    if (command.opcode != kOpBatchFrame) return;
    // The frame's words: its inner commands, each an opcode and its data words. Its lines were
    // counted as they were packed, so the first of them follows the motions queued before it.
    const int count = std::clamp(command.w(kFirstIntegerWord), 0, static_cast<int>(command.integers.size()) - 1);
    const auto words = std::span(command.integers).subspan(1, static_cast<size_t>(count));
    int lines = 0;
    for (size_t i = 0; i < words.size(); i += 1 + static_cast<size_t>(FixedDataWords(words[i])))
        if (OpcodeClass(static_cast<board_opcode>(words[i])) == kClassMotion) ++lines;
    int motions = motionsQueued - lines;
    std::vector<QueuedLaser> entries;
    for (size_t i = 0; i < words.size(); i += 1 + static_cast<size_t>(FixedDataWords(words[i]))) {
        const auto opcode = static_cast<board_opcode>(words[i]);
        if (OpcodeClass(opcode) == kClassMotion) ++motions;
        const int value = i + 1 < words.size() ? words[i + 1] : 0;
        if (opcode == kOpSetLaserMode || opcode == kOpDelayTime)
            entries.push_back({motions, opcode == kOpDelayTime, value});
    }
    Note(entries);
}

void NoteDirectLaserMode(int mode) {
    LaserLedger& ledger = Ledger();
    bool queued = false;
    {
        std::lock_guard lock(ledger.mutex);
        queued = !ledger.entries.empty();
    }
    // What is still queued runs after it and changes the mode in its turn; what ran is behind.
    const int motionsRun = queued ? read_board_register(kRegCommandCounter, 0) : 0;
    std::lock_guard lock(ledger.mutex);
    FoldRun(ledger, motionsRun);
    ledger.base = mode;
}

void ForgetQueuedLaser() {
    LaserLedger& ledger = Ledger();
    {
        std::lock_guard lock(ledger.mutex);
        ledger.entries.clear();
        ledger.base = 0;
    }
    State().laser_held = false;
    State().paused_laser_mode = 0;
}

int PauseHoldingTheLaser() {
    LibraryState& state = State();
    const bool first = !state.laser_held.exchange(true);
    // The look costs the pause a few register reads, so it is made only where a doubt can come.
    std::optional<BoardLook> before;
    if (first && DoubtQueued()) before = LookAtTheBoard();
    const int result = PostCommand(kOpMovePause, {2});
    if (!first) return result;
    SendDirect(MakeBoardCommand(kOpSetLaserMode, {0}));
    state.paused_laser_mode = ModeInForce(before);
    return result;
}

void ReleaseLaserForResume() {
    LibraryState& state = State();
    if (!state.laser_held.exchange(false)) return;
    const int mode = state.paused_laser_mode.exchange(0);
    if (mode != 0) SendDirect(MakeBoardCommand(kOpSetLaserMode, {mode}));
}

}  // namespace kmx
