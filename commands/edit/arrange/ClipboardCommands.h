#pragma once
// Copy, cut and paste within the drawing. The clipboard is the map's own list of object ids, not
// the system's clipboard: copy and cut fill it with the selected ids, paste adds a copy of each
// object the shape table still holds, exactly on top of it, and leaves the list as it is, so that
// each paste adds another set. Cut passes over objects on locked layers: they stay in the drawing
// and off the clipboard. Cut and paste are one undo step each when they change something.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"

namespace kestrix {

class ClipBoardCopyCmd final : public CommandObject<CLSID_ClipBoardCopyCmd, IClipBoardCopyCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

class ClipBoardCutCmd final : public CommandObject<CLSID_ClipBoardCutCmd, IClipBoardCutCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

class ClipBoardPasteCmd final : public CommandObject<CLSID_ClipBoardPasteCmd, IClipBoardPasteCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

}  // namespace kestrix
