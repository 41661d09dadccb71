#pragma once
// Grouping and combining, and the three commands that split one object into several. Each click
// is one undo step that replaces objects: those given up leave the drawing order (the shape table
// keeps them for undo), the new ones are added at its end and end up as the selection.
//
// - Group: the selected objects become members of one group, which answers its first member's
//   layer; the members keep their own layers.
// - Combine: the geometry of the selected objects (plain, custom, combined objects and groups,
//   at any depth) is copied into one combined object on the current layer. Images, texts and
//   barcodes stay where they are.
// - Ungroup: the group's members come back at the end of the drawing order, nested groups as they
//   are or, with UnGroupAll, dissolved at any depth. They stay listed in the group, so that undo
//   takes them out of the drawing order again and brings the group back at its old place.
// - Uncombine: one plain object per geometry of a combined object, on the current layer.
// - Split a polyline: one line object per segment, each a copy of the polyline's object; pairs of
//   points that coincide within 1e-14 give none.
//
// Objects on locked layers are never taken into a group or a combined object, nor split: they stay
// where they are, and the commands are enabled only by what they may change. New objects get
// copies of the geometry they show, so that editing them never changes what undo gives back.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"

namespace kestrix {

class CreateGroupCmd final : public CommandObject<CLSID_CreateGroupCmd, ICreateGroupCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

class CreateCombineCmd final : public CommandObject<CLSID_CreateCombineCmd, ICreateCombineCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

class UnGroupCmd final : public CommandObject<CLSID_UnGroupCmd, IUnGroupCmd, ICommand> {
public:
    HRESULT get_UnGroupAll(VARIANT_BOOL* pVal) override;
    HRESULT put_UnGroupAll(VARIANT_BOOL newVal) override;

protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;

private:
    bool unGroupAll_ = false;
};

class UnCombineCmd final : public CommandObject<CLSID_UnCombineCmd, IUnCombineCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

class UnGroupPolylineCmd final : public CommandObject<CLSID_UnGroupPolylineCmd, IUnGroupPolylineCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

}  // namespace kestrix
