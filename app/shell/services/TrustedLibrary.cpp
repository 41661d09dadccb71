/*
 * Passes a load on to the platform's loader and logs how it ended.
 */
#include "app/shell/services/TrustedLibrary.h"

#include <QtGlobal>

#include "platform/drivers/TrustedLibrary.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

void* LoadTrustedLibrary(const std::filesystem::path& file, std::string* why) {
    std::string reason;
    void* library = drv::LoadTrustedLibrary(file, &reason);
    if (library)
        qInfo("Loaded the library %s", file.c_str());
    else
        qWarning("The library %s was not loaded: %s", file.c_str(), reason.c_str());
    // Written after a success too, so an earlier failure's text does not stay with the caller.
    if (why) *why = reason;
    return library;
}

}  // namespace orvane
