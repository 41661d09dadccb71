#pragma once
// The line and polyline tool. It has the shape every command of the library shares: it keeps its
// application, answers "polyline" in "graphics operate", is enabled once it has an application, and
// refuses IDispatch. Drawing lines, the rubber band and the Point Position dialog come with the tool
// itself; until then it takes the window's input and does nothing with it.
#include "commands/base/CommandObject.h"
#include "commands/base/KestrixInterfaces.h"

namespace kestrix {

class NewCreateLineCmd final : public ToolObject<CLSID_NewCreateLineCmd, INewCreateLineCmd, ICommand, ITool> {
protected:
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

}  // namespace kestrix
