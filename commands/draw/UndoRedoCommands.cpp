#include "commands/draw/UndoRedoCommands.h"

#include "commands/draw/ZoomCommands.h"

namespace kestrix {

void DeactivateCurrentTool(IZvApplication* app) {
    com::ComPtr<ICommandManager> manager;
    Call(app, &IZvApplication::GetCommandManager, manager.Put());
    com::ComPtr<ITool> tool;
    Call(manager, &ICommandManager::get_CurrentTool, tool.Put());
    VARIANT_BOOL answer = VARIANT_FALSE;
    // Whatever the tool makes of it, the step it follows has been taken and the view must show it.
    if (tool) (void)tool->Deactivate(&answer);
}

HRESULT RefreshViewCmd::OnClickBody() {
    if (application_) RefreshView(application_.Get());
    return S_OK;
}

}  // namespace kestrix
