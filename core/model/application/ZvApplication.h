#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/DocumentInternals.h"
#include "core/interfaces/UndoInterfaces.h"
#include "core/model/commands/CommandManager.h"
#include "core/model/document/UxMap.h"
#include "core/model/view/UxView.h"
#include "platform/com/ComPtr.h"

namespace ux {

// The root of one drawing context: view, map, command manager, undo stack and system environment.
class ZvApplication : public UxObject<IZvApplication, IUxMapOwner> {
public:
    ZvApplication();
    ~ZvApplication();

    // IZvApplication
    HRESULT InitInstance(VARIANT_BOOL* pVal) override;
    HRESULT GetMap(IUxMap** pRes) override;
    HRESULT ExitInstance(VARIANT_BOOL* pRes) override;
    HRESULT GetCommandManager(ICommandManager** pRes) override;
    HRESULT GetActiveView(IUxView** pRes) override;
    HRESULT GetUndoRedoOperationStack(IUndoRedoOperationStack** pRes) override;
    HRESULT GetSystemEnvironment(ISystemEnvironment** pRes) override;
    HRESULT ShareDataFrom(IZvApplication* pApp) override;
    HRESULT WriteFile(BSTR strFileName, BSTR strKeyValue, LONG nVer, VARIANT_BOOL* pRes) override;
    HRESULT ReadFile(BSTR strFileName, BSTR strKeyValue, LONG nVersion, VARIANT_BOOL* pRes) override;
    HRESULT CancelShareData() override;
    HRESULT ResetApplication() override;

    // IUxMapOwner
    HRESULT DocumentRenewed() override;
    HRESULT GetBackGround(IBackGround** background) override;
    HRESULT GetDisplayTransformation(IDisplayTransformation** transformation) override;

private:
    void MakeCurrentWhenNoneIs();
    // After a project was read: a fresh undo stack and selection, and a current layer that the
    // layer table holds.
    void SettleAfterReading();

    com::ComPtr<UxView> view_;
    com::ComPtr<IUxMap> map_;
    com::ComPtr<CommandManager> commands_;
    com::ComPtr<IUndoRedoOperationStack> undo_;
    com::ComPtr<ISystemEnvironment> environment_;
    // While showing another application's data: this application's own map, undo stack and
    // environment, given back by CancelShareData.
    com::ComPtr<IUxMap> savedMap_;
    com::ComPtr<IUndoRedoOperationStack> savedUndo_;
    com::ComPtr<ISystemEnvironment> savedEnvironment_;
};

// The most recently established application of the process (not counted), or null.
IZvApplication* CurrentApplication();

}  // namespace ux
