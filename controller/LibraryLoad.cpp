#include "controller/LibraryLoad.h"

#include "controller/BoardOpening.h"
#include "controller/DebugSwitch.h"
#include "controller/LibraryState.h"

namespace kmx {

namespace {

constexpr int kStopOnUnload = 2;

// Stands in for the library's application object: built when the library is loaded, destroyed
// when it is unloaded.
struct LibraryLife {
    LibraryLife() { OnLibraryLoad(); }
    ~LibraryLife() { OnLibraryUnload(); }
};

const LibraryLife life;

}  // namespace

void OnLibraryLoad() {
    State().debug_switch = ReadDebugSwitchFile(kDebugSwitchFile);
    ResetLibraryState();
    LockFlashWrites();
}

void OnLibraryUnload() {
    CloseBoard();
    State().stop_request = kStopOnUnload;
}

}  // namespace kmx
