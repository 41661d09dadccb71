/*
 * Answers the enabled state from the stored application pointer alone.
 */
#include "commands/draw/NewCreateLineCmd.h"

namespace kestrix {

HRESULT NewCreateLineCmd::EnabledBody(VARIANT_BOOL* pVal) {
    return CommandDefaults::EnabledIfApplication(application_, pVal);
}

}  // namespace kestrix
