#pragma once
// The mirror commands: the selection mirrored in place about an axis through the centre of its
// bound, as one undoable step. MirrorElementHCmd (menu command 7035) mirrors about the horizontal
// axis, so that top and bottom change places; MirrorElementVCmd (7103) about the vertical axis.
//
// A selection that holds an object on a locked layer is never mirrored: both commands are
// disabled for it, and invoked anyway they change and record nothing.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"

namespace kestrix {

enum class MirrorAxis { Horizontal, Vertical };

// Mirrors every selected object about the axis through the selection bound's centre (a segment of
// length 20 stands for the infinite line), records one MirrorOperation and announces the change.
// Returns false, with nothing changed or recorded, for an empty selection or a locked object.
bool MirrorSelection(IZvApplication* app, MirrorAxis axis);

// At least one object selected and none on a locked layer.
bool MirrorEnabled(IZvApplication* app);

template <const CLSID& ClassId, class OwnInterface, MirrorAxis Axis>
class MirrorCommand : public CommandObject<ClassId, OwnInterface, ICommand> {
protected:
    HRESULT OnClickBody() override {
        if (this->application_) MirrorSelection(this->application_.Get(), Axis);
        return S_OK;
    }
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override {
        *pVal = this->application_ && MirrorEnabled(this->application_.Get()) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
};

class MirrorElementHCmd final
    : public MirrorCommand<CLSID_MirrorElementHCmd, IMirrorElementHCmd, MirrorAxis::Horizontal> {};
class MirrorElementVCmd final
    : public MirrorCommand<CLSID_MirrorElementVCmd, IMirrorElementVCmd, MirrorAxis::Vertical> {};

}  // namespace kestrix
