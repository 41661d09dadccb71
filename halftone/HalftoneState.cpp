/*
 * Keeps one state, built on first use; resetting it destroys any pending bitmap.
 */
#include "halftone/HalftoneState.h"

namespace halftone {

HalftoneState& State() {
    static HalftoneState state;
    return state;
}

void ForgetRun() { State() = HalftoneState{}; }

}  // namespace halftone
