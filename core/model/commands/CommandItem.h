#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/CommandInterfaces.h"

namespace ux {

// One registration of the command manager: a command and the number it is registered under.
class CommandItem : public UxObject<ICommandItem> {
public:
    HRESULT get_ID(LONG* pVal) override;
    HRESULT put_ID(LONG newVal) override;
    HRESULT get_RefCommand(ICommand** pVal) override;
    HRESULT put_RefCommand(ICommand* newVal) override;

private:
    LONG id_ = -1;
    com::ComPtr<ICommand> command_;
};

}  // namespace ux
