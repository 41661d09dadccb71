#include "controller/PausedLaser.h"

#include <optional>

#include "controller/BoardChannel.h"
#include "controller/BoardCommand.h"
#include "controller/BoardOpcodes.h"
#include "controller/CommandQueue.h"
#include "controller/LibraryState.h"

namespace kmx {

void HoldLaserForPause() {
    LibraryState& state = State();
    if (state.paused_laser_mode != 0) return;
    const std::optional<int> mode = ask_board_register(kRegLaserMode, 0);
    if (mode && *mode == 0) return;
    // A board that could not say is taken to be lit: dark is the safe side, and its resume then
    // leaves the laser to the commands that follow.
    if (mode) state.paused_laser_mode = *mode;
    SendDirect(MakeBoardCommand(kOpSetLaserMode, {0}));
}

void ReleaseLaserForResume() {
    const int mode = State().paused_laser_mode.exchange(0);
    if (mode > 0) SendDirect(MakeBoardCommand(kOpSetLaserMode, {mode}));
}

}  // namespace kmx
