/*
 * Holds one command reference and its number; putting another command replaces the reference, and
 * putting null lets the command go, as CommandManager::ExitAll does.
 */
#include "core/model/commands/CommandItem.h"

namespace ux {

HRESULT CommandItem::get_ID(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = id_;
    return S_OK;
}

HRESULT CommandItem::put_ID(LONG newVal) {
    id_ = newVal;
    return S_OK;
}

HRESULT CommandItem::get_RefCommand(ICommand** pVal) { return command_.CopyTo(pVal); }

HRESULT CommandItem::put_RefCommand(ICommand* newVal) {
    command_ = com::ComPtr<ICommand>(newVal);
    return S_OK;
}

}  // namespace ux
