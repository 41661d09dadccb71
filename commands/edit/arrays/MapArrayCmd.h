#pragma once
// The array output command: runs the "Array output options" dialog, which applies every change to
// the map at once, and records the whole showing as one undo step when it closes (the array
// settings, the table origin and the feature data it moved). Enabled while an entity of the
// drawing lies on a feature layer.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"

namespace kestrix {

class MapArrayCmd final : public CommandObject<CLSID_MapArrayCmd, IMapArrayCmd, ICommand> {
public:
    HRESULT get_IsMoveTable(VARIANT_BOOL* pVal) override;
    HRESULT put_IsMoveTable(VARIANT_BOOL newVal) override;

protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;

private:
    VARIANT_BOOL isMoveTable_ = VARIANT_FALSE;
};

}  // namespace kestrix
