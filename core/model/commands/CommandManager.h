#pragma once
#include <vector>

#include "core/base/UxModule.h"
#include "core/interfaces/CommandInterfaces.h"

namespace ux {

// The registry of the program's commands, in registration order, and the current tool, which
// receives the drawing window's messages.
class CommandManager : public UxObject<ICommandManager> {
public:
    // The final release ends every registered command, as RemoveAll does.
    ~CommandManager() override;

    // The application that registered commands are given in OnCreate. The application object sets
    // it when it wires its parts together; it owns the manager, so the pointer is not counted.
    void SetApplication(IZvApplication* application) { application_ = application; }
    IZvApplication* Application() const { return application_; }

    HRESULT TranslateMsg(OLE_HANDLE nwnd, ULONG message, ULONG wParam, LONG lParam) override;
    HRESULT get_FrameWnd(OLE_HANDLE* pVal) override;
    HRESULT put_FrameWnd(OLE_HANDLE newVal) override;
    HRESULT InitFrameWindow(OLE_HANDLE nFrameWnd) override;
    HRESULT AddCommandItem(ICommandItem* pItem) override;
    HRESULT GetCommandItemCount(LONG* pVal) override;
    HRESULT GetCommandItem(LONG nIndex, ICommandItem** pVal) override;
    HRESULT FindCommand(LONG nCmdID, ICommand** pVal) override;
    HRESULT RemoveCommand(ICommand* pCmd) override;
    HRESULT get_CurrentTool(ITool** pVal) override;
    HRESULT put_CurrentTool(ITool* newVal) override;
    HRESULT Add(ICommand* pCmd, LONG nID) override;
    HRESULT FindCommandByName(BSTR strName, BSTR strCategory, ICommand** pVal) override;
    HRESULT RemoveAll() override;

private:
    // The result of the calls made on a tool for one message: the first failure that left error
    // information behind, which stays recorded for the caller.
    class ToolCalls {
    public:
        template <class Call>
        HRESULT Run(Call&& call);
        HRESULT Result() const { return reported_; }

    private:
        HRESULT reported_ = S_OK;
    };

    static bool IsEnabled(ITool* tool, ToolCalls& calls);
    static void ShowCursorOf(ITool* tool, ToolCalls& calls);
    static void DeliverInput(ITool* tool, ULONG message, ULONG wParam, LONG lParam, ToolCalls& calls);

    // Appends the item after its command's OnCreate.
    void Register(com::ComPtr<ICommandItem> item, ICommand* command);
    // Every registered command's Exit in registration order; the items let their commands go and
    // the list is left empty.
    void ExitAll();

    IZvApplication* application_ = nullptr;
    OLE_HANDLE frameWnd_ = 0;
    com::ComPtr<ITool> currentTool_;
    std::vector<com::ComPtr<ICommandItem>> items_;
};

}  // namespace ux
