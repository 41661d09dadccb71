#pragma once
// What the view and the project files reach through the drawing's application. A failed call, or a
// null object where one is needed, raises com::ComError.
#include <string>

#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/BackGroundInterface.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/ViewInterfaces.h"
#include "platform/com/ComPtr.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

com::ComPtr<IUxView> ActiveViewOf(IZvApplication* application);
com::ComPtr<IDisplay> DisplayOf(IUxView* view);
com::ComPtr<IDisplayTransformation> TransformationOf(IUxView* view);
com::ComPtr<IBackGround> BackgroundOf(IUxView* view);
com::ComPtr<ISelection> SelectionOf(IUxView* view);

}  // namespace orvane
