#pragma once
// The reverse commands.
//
// ReverseColorCmd switches the reverse-colour flag of the one selected 1-bit image, as one undo
// step. Enabled only for exactly one such image on a layer that is not locked.
//
// ReverseMapDataCmd reverses the output order of the objects on feature layers, which then follow
// every other object (those keep their relative order), and the direction of their curves. The
// whole change (the new order and every reversed curve) is one undo step.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"

namespace kestrix {

class ReverseColorCmd final : public CommandObject<CLSID_ReverseColorCmd, IReverseColorCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

class ReverseMapDataCmd final : public CommandObject<CLSID_ReverseMapDataCmd, IReverseMapDataCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
};

}  // namespace kestrix
