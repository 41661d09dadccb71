#pragma once
// How text layout reaches the SHX outline service. The service belongs to the command library; the
// main program sets it into the system environment of the application (ExternShxCalObj), and text
// finds it through the process's current application. The application object installs the lookup
// below when it becomes current; until a lookup is installed there is no service, and SHX
// characters lay out without outlines.
#include <functional>

#include "core/interfaces/LibraryContracts.h"
#include "platform/com/ComPtr.h"

namespace ux {

// Answers the current application's SHX outline service, or null when there is no current
// application or it holds no service.
using ShxOutlineServiceLookup = std::function<com::ComPtr<IUxExternObj>()>;

// Replaces the lookup; an empty function means there is no service. Used on the user-interface
// thread, like the current application itself.
void SetShxOutlineServiceLookup(ShxOutlineServiceLookup lookup);

// The service text layout calls now, or null.
com::ComPtr<IUxExternObj> CurrentShxOutlineService();

}  // namespace ux
