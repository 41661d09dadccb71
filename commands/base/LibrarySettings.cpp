/*
 * Hands out one shared settings object, constructed on the first call and kept afterwards.
 */
#include "commands/base/LibrarySettings.h"

#include "platform/win/DataFolder.h"

namespace kestrix {

const shell::ModuleSettings& LibrarySettings() {
    static const shell::ModuleSettings settings([] { return win::DataFolder(); });
    return settings;
}

}  // namespace kestrix
