#include "controller/LibraryLoad.h"

#include "controller/BoardOpening.h"
#include "controller/CommandQueue.h"
#include "controller/DebugSwitch.h"
#include "controller/DebugWindow.h"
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
    // A sender thread of an earlier load ends before the state it reads starts afresh.
    ResetCommandQueue();
    ResetLibraryState();
    LockFlashWrites();
}

void OnLibraryUnload() {
    // The sender thread ends before the board it talks to is released, and before the library's
    // code and objects go away.
    State().stop_request = kStopOnUnload;
    RetireSenderWorker();
    CloseBoard();
    DestroyDebugWindow();
}

}  // namespace kmx
