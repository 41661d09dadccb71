#pragma once
// Aligns the selected objects on the last one selected, the reference, by the edge or centre that
// AlignMode names (the library's AlignSelection): one undo step. Enabled for two objects or more
// when none but the reference lies on a locked layer; the reference does not move, so it may.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"

namespace kestrix {

class ElementAlignCmd final : public CommandObject<CLSID_ElementAlignCmd, IElementAlignCmd, ICommand> {
public:
    HRESULT get_AlignMode(LONG* pVal) override;
    HRESULT put_AlignMode(LONG newVal) override;

protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;

private:
    LONG alignMode_ = 0;
};

}  // namespace kestrix
