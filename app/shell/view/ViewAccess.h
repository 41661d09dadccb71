#pragma once
// What the view and the project files reach through the drawing's application, and the program's
// texts. A failed call, or a null object where one is needed, raises com::ComError.
#include <string>

#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/BackGroundInterface.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/ViewInterfaces.h"
#include "platform/com/ComPtr.h"

namespace shell {

// The program's text of a string number, "" before the localisation manager exists.
std::string ProgramText(int number);

com::ComPtr<IUxView> ActiveViewOf(IZvApplication* application);
com::ComPtr<IDisplay> DisplayOf(IUxView* view);
com::ComPtr<IDisplayTransformation> TransformationOf(IUxView* view);
com::ComPtr<IBackGround> BackgroundOf(IUxView* view);
com::ComPtr<ISelection> SelectionOf(IUxView* view);

}  // namespace shell
