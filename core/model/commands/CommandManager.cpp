/*
 * Keeps the registered commands in a list and passes window messages on to the current tool. Add
 * and AddCommandItem both go through Register; RemoveAll and the destructor end the commands
 * through ExitAll. Searches run from the front of the list, so the earliest registration wins when
 * numbers or names repeat. TranslateMsg asks whether the tool is enabled, then shows its cursor or
 * delivers the input, with one ToolCalls gathering the failures. The application has to be set
 * before commands are registered, because OnCreate is given the pointer held at that moment.
 */
#include "core/model/commands/CommandManager.h"

#include <QChar>

#include <optional>
#include <string>
#include <utility>

#include "core/model/commands/CommandItem.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/WindowMessages.h"

namespace ux {

namespace {

// Names and categories are compared ignoring case; a null string is absent, which only another
// absent string matches (an empty string is present).
std::optional<std::u16string> SearchKey(BSTR text) {
    if (!text) return std::nullopt;
    std::u16string key(com::BstrView(text));
    for (char16_t& unit : key) unit = QChar(unit).toLower().unicode();
    return key;
}

using CommandText = HRESULT (ICommand::*)(BSTR*);

// A command whose getter fails matches nothing, not even an absent key.
bool TextMatches(ICommand* command, CommandText read, const std::optional<std::u16string>& key) {
    com::Bstr text;
    if (FAILED((command->*read)(text.Out()))) return false;
    return SearchKey(text) == key;
}

}  // namespace

// Returns the result of the call in any case, but keeps a failure for Result only if the call left
// error information. A failure without it therefore does not show in what TranslateMsg returns.
template <class Call>
HRESULT CommandManager::ToolCalls::Run(Call&& call) {
    // What an earlier call left on this thread must not be taken for the tool's own report.
    SetErrorInfo(0, nullptr);
    const HRESULT hr = call();
    if (SUCCEEDED(hr) || FAILED(reported_)) return hr;
    com::ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Put()) == S_OK && info) {
        // GetErrorInfo takes the error object off the thread, so it is put back for the caller to
        // read.
        SetErrorInfo(0, info.Get());
        reported_ = hr;
    }
    return hr;
}

CommandManager::~CommandManager() {
    currentTool_ = nullptr;
    // The commands end while the application pointer is still set, so Application() still answers
    // during their Exit.
    ExitAll();
    application_ = nullptr;
}

HRESULT CommandManager::TranslateMsg(OLE_HANDLE, ULONG message, ULONG wParam, LONG lParam) {
    if (!currentTool_) return S_OK;
    // The tool may put another tool in its place while it handles the message; this reference
    // keeps it alive until it returns.
    const com::ComPtr<ITool> tool = currentTool_;
    ToolCalls calls;
    const bool enabled = IsEnabled(tool.Get(), calls);
    // A disabled tool still shows its cursor; only input is withheld from it.
    if (message == WM_SETCURSOR)
        ShowCursorOf(tool.Get(), calls);
    else if (enabled)
        DeliverInput(tool.Get(), message, wParam, lParam, calls);
    return calls.Result();
}

bool CommandManager::IsEnabled(ITool* tool, ToolCalls& calls) {
    const auto command = com::ComPtr<ITool>(tool).As<ICommand>();
    // A tool that is not also a command counts as disabled and gets no input.
    if (!command) return false;
    // Callers set their variable first: a tool that answers without writing it stays enabled.
    VARIANT_BOOL enabled = VARIANT_TRUE;
    return SUCCEEDED(calls.Run([&] { return command->get_Enabled(&enabled); })) && enabled != VARIANT_FALSE;
}

void CommandManager::ShowCursorOf(ITool* tool, ToolCalls& calls) {
    OLE_HANDLE cursor = 0;
    if (FAILED(calls.Run([&] { return tool->get_Cursor(&cursor); }))) return;
    // A zero handle leaves the cursor as it is.
    if (cursor != 0 && cursor != GetCursor()) SetCursor(cursor);
}

void CommandManager::DeliverInput(ITool* tool, ULONG message, ULONG wParam, LONG lParam, ToolCalls& calls) {
    const LONG x = ui::PointX(lParam);
    const LONG y = ui::PointY(lParam);
    // For key messages wParam is the virtual key code, for mouse messages the flags of the buttons
    // and modifier keys held down.
    const LONG keyState = static_cast<LONG>(wParam);
    constexpr LONG kLeft = 0, kRight = 1;
    switch (message) {
    case WM_KEYDOWN:
        calls.Run([&] { return tool->OnKeyDown(keyState, lParam); });
        break;
    case WM_KEYUP:
        calls.Run([&] { return tool->OnKeyUp(keyState, lParam); });
        break;
    case WM_MOUSEMOVE:
        // A move carries 0 for both button and key state, so a tool that drags has to remember the
        // press from OnMouseDown.
        calls.Run([&] { return tool->OnMouseMove(0, 0, x, y); });
        break;
    case WM_LBUTTONDOWN:
        calls.Run([&] { return tool->OnMouseDown(kLeft, keyState, x, y); });
        break;
    case WM_LBUTTONUP:
        calls.Run([&] { return tool->OnMouseUp(kLeft, keyState, x, y); });
        break;
    case WM_RBUTTONDOWN:
        calls.Run([&] { return tool->OnMouseDown(kRight, keyState, x, y); });
        break;
    case WM_RBUTTONUP:
        calls.Run([&] { return tool->OnMouseUp(kRight, keyState, x, y); });
        break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        // The tool learns neither the button nor the position of a double click.
        calls.Run([&] { return tool->OnDblClick(); });
        break;
    default:
        break;
    }
}

HRESULT CommandManager::get_FrameWnd(OLE_HANDLE* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = frameWnd_;
    return S_OK;
}

HRESULT CommandManager::put_FrameWnd(OLE_HANDLE newVal) {
    frameWnd_ = newVal;
    return S_OK;
}

HRESULT CommandManager::InitFrameWindow(OLE_HANDLE nFrameWnd) { return put_FrameWnd(nFrameWnd); }

void CommandManager::Register(com::ComPtr<ICommandItem> item, ICommand* command) {
    // This registration is not in the list yet while OnCreate runs. Nothing checks for duplicates:
    // a command registered twice gets OnCreate twice, and Exit twice from ExitAll.
    command->OnCreate(application_);
    items_.push_back(std::move(item));
}

HRESULT CommandManager::AddCommandItem(ICommandItem* pItem) {
    if (!pItem) return S_OK;
    return com::GuardCall([&] {
        com::ComPtr<ICommand> command;
        pItem->get_RefCommand(command.Put());
        // An item without a command is passed over with S_OK, as a null item is, whereas Add
        // refuses a null command.
        if (command) Register(com::ComPtr<ICommandItem>(pItem), command.Get());
        return S_OK;
    });
}

HRESULT CommandManager::Add(ICommand* pCmd, LONG nID) {
    if (!pCmd) return E_INVALIDARG;
    return com::GuardCall([&] {
        auto item = com::MakeObject<CommandItem>();
        if (!item) return E_OUTOFMEMORY;
        item->put_RefCommand(pCmd);
        item->put_ID(nID);
        Register(com::ComPtr<ICommandItem>(item.Get()), pCmd);
        return S_OK;
    });
}

HRESULT CommandManager::GetCommandItemCount(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = static_cast<LONG>(items_.size());
    return S_OK;
}

HRESULT CommandManager::GetCommandItem(LONG nIndex, ICommandItem** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // An index out of range gives S_OK with a null item, so callers have to test the pointer and
    // not just the result.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= items_.size()) return S_OK;
    return items_[static_cast<size_t>(nIndex)].CopyTo(pVal);
}

HRESULT CommandManager::FindCommand(LONG nCmdID, ICommand** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    for (const auto& item : items_) {
        LONG id = -1;
        if (SUCCEEDED(item->get_ID(&id)) && id == nCmdID) return item->get_RefCommand(pVal);
    }
    // An unknown number is no failure either: the result is S_OK with a null command.
    return S_OK;
}

// Takes out the first registration of the command only. Unlike RemoveAll, it neither calls Exit
// nor touches the current tool.
HRESULT CommandManager::RemoveCommand(ICommand* pCmd) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        com::ComPtr<ICommand> command;
        (*it)->get_RefCommand(command.Put());
        if (command.Get() != pCmd) continue;
        // The item goes only after the loop is done with the list: letting it go can end the command.
        const com::ComPtr<ICommandItem> removed = std::move(*it);
        items_.erase(it);
        return S_OK;
    }
    return S_OK;
}

HRESULT CommandManager::get_CurrentTool(ITool** pVal) { return currentTool_.CopyTo(pVal); }

HRESULT CommandManager::put_CurrentTool(ITool* newVal) {
    // A null tool leaves none, so that a host ending its session can let the last tool go.
    com::ComPtr<ITool> tool;
    // If the query fails, the local pointer stays null and the manager is left without a current
    // tool.
    if (newVal) newVal->QueryInterface(ITool::iid, tool.PutVoid());
    currentTool_ = std::move(tool);
    return S_OK;
}

HRESULT CommandManager::FindCommandByName(BSTR strName, BSTR strCategory, ICommand** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return com::GuardCall([&] {
        const auto name = SearchKey(strName);
        // A null category is not a wildcard: it finds only commands whose own category is null.
        const auto category = SearchKey(strCategory);
        for (const auto& item : items_) {
            com::ComPtr<ICommand> command;
            item->get_RefCommand(command.Put());
            if (!command) continue;
            if (TextMatches(command.Get(), &ICommand::get_Name, name) &&
                TextMatches(command.Get(), &ICommand::get_Category, category))
                return command.CopyTo(pVal);
        }
        return S_OK;
    });
}

HRESULT CommandManager::RemoveAll() {
    // With the tool gone first, a message arriving while the commands end does not reach a tool
    // that has already had its Exit.
    currentTool_ = nullptr;
    ExitAll();
    return S_OK;
}

void CommandManager::ExitAll() {
    // Taken out of the list first, so that a command calling back into the manager from its Exit
    // finds a consistent registry.
    const auto items = std::move(items_);
    items_.clear();
    for (const auto& item : items) {
        com::ComPtr<ICommand> command;
        item->get_RefCommand(command.Put());
        if (command) command->Exit();
        // Others may still hold the item, so it is emptied explicitly; the local reference keeps
        // the command alive until this pass of the loop ends.
        item->put_RefCommand(nullptr);
    }
}

}  // namespace ux
