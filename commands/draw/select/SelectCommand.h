#pragma once
// The selection tool (menu command 7007): the tool the operator works with whenever no drawing or
// view tool is current, and the tool every one-shot command and every failure hands back to.
//
// A left press on the selection frame's centre or edge band drags the selection, on one of its
// eight handles resizes it, and anywhere else selects: a click, a rubber box, or with X held the
// chain of curves under the pointer. Releasing a drag with the plus key held places moved copies
// instead. The arrow keys nudge the selection, Delete deletes it, Ctrl+A selects everything, Esc
// clears the selection and the space bar opens the move data options window (MoveDataOptionsDlg.h).
//
// Objects on locked layers are never moved, resized, nudged or deleted: a drag does not start, a
// nudge and the window's Apply change and record nothing, and Delete passes them over.
//
// Shift and Ctrl: the Map control hands no shift state to OnMouseMove and none at all with keys,
// so the tool keeps flags of its own. Key events set them to exactly 1; a press that misses the
// selection overwrites them with the keyboard's state at that moment (non-zero while held, never
// 1). The drag constraints ask for exactly 1, so only key events steer a drag.
//
// What the select-without-move tool shares (its properties, the flags, Ctrl+A, Esc, the double
// click and the redraw rule) is SelectionToolObject below.
#include <QPointer>

#include "commands/base/CommandObject.h"
#include "commands/base/DrawingAccess.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/draw/select/MoveDataOptionsDlg.h"
#include "core/interfaces/FeedbackInterfaces.h"
#include "platform/ui/KeyState.h"

namespace kestrix {

// ---- What both selection tools share ------------------------------------------------------------

// Virtual keys the selection tools answer besides the platform's named ones.
inline constexpr LONG kKeyA = 0x41;
inline constexpr LONG kKeyX = 0x58;
inline constexpr LONG kKeyPlus = 0xBB;

// The Shift, Ctrl and copy flags as the key events leave them.
struct SelectionKeyFlags {
    int32_t shift = 0;
    int32_t ctrl = 0;
    // 1 while the plus key is held.
    int32_t copy = 0;

    void Clear() { shift = ctrl = copy = 0; }
    // Shift or Ctrl sets its flag and clears the other; the plus key clears both and sets the copy
    // flag; any other key clears all three.
    void KeyDown(LONG key);
    // The released key's flag is cleared.
    void KeyUp(LONG key);
};

// The area the selection covers on screen; null when nothing is selected.
com::ComPtr<IUxGeBound2d> SelectionExtent(IZvApplication* app);

// Redraws what a change of the selection touched: the union of the two extents (either may be
// null; with both null nothing is redrawn), or the whole view with refreshAll or while the map's
// array output is active.
void RefreshSelectionArea(IZvApplication* app, IUxGeBound2d* before, IUxGeBound2d* after, bool refreshAll);

// Ctrl+A: every object on a selectable layer, then the whole view.
void SelectEverything(IZvApplication* app, LONG snapTolerance, int32_t shiftFlag, short insideOnly);
// Esc: clears the selection and redraws what it covered (all of the view with refreshAll).
void ClearSelectionAndRedraw(IZvApplication* app, bool refreshAll);
// The double click: the property page of the selected object when exactly one is selected.
void ShowPropertiesOfSingleSelection(IZvApplication* app);

// Whether the keyboard reports the key down now.
bool IsKeyDown(int virtualKey);

// The steps of an arrow key's nudge, in drawing units: plain, and with Ctrl held.
inline constexpr double kNudgeStep = 1.0;
inline constexpr double kFineNudgeStep = 0.025;

// The COM side of both selection tools: their properties, ICommand's OnCreate and OnClick, the
// cursor, the key-up flags and the double click. OwnInterface declares the property slots.
template <const CLSID& ClassId, class OwnInterface>
class SelectionToolObject : public ToolObject<ClassId, OwnInterface, ICommand, ITool> {
    using Base = ToolObject<ClassId, OwnInterface, ICommand, ITool>;

public:
    HRESULT get_RefreshAll(VARIANT_BOOL* pVal) override { return Read(refreshAll_, pVal); }
    HRESULT put_RefreshAll(VARIANT_BOOL newVal) override {
        refreshAll_ = newVal;
        return S_OK;
    }
    HRESULT get_SnapTol(LONG* pVal) override { return Read(snapTolerance_, pVal); }
    HRESULT put_SnapTol(LONG newVal) override {
        snapTolerance_ = newVal;
        return S_OK;
    }
    HRESULT get_bKeepScale(VARIANT_BOOL* pVal) override { return Read(keepScale_, pVal); }
    HRESULT put_bKeepScale(VARIANT_BOOL newVal) override {
        keepScale_ = newVal;
        return S_OK;
    }

    const SelectionKeyFlags& Flags() const { return flags_; }

protected:
    explicit SelectionToolObject(VARIANT_BOOL keepScale) : keepScale_(keepScale) {}

    HRESULT OnCreateBody(IZvApplication* pApp) override {
        return CommandDefaults::KeepApplicationTool(this->application_, pApp);
    }
    HRESULT OnClickBody() override {
        flags_.Clear();
        return S_OK;
    }
    // A current cursor of 0 stands for the tool's own arrow, made at the first request.
    HRESULT CursorBody(OLE_HANDLE* pVal) override {
        return CommandDefaults::GetCursor(this->cursor_ ? this->cursor_ : cursors_.Handle(kSelectCursor), pVal);
    }
    HRESULT OnDblClickBody() override {
        ShowPropertiesOfSingleSelection(this->application_.Get());
        return S_OK;
    }
    HRESULT OnKeyUpBody(LONG keyCode, LONG) override {
        flags_.KeyUp(keyCode);
        return S_OK;
    }
    HRESULT DeactivateBody(VARIANT_BOOL*) override { return S_OK; }

    // Ctrl+A and Esc, after the key's flags; true when the key was one of them.
    bool HandleSelectionKey(LONG keyCode, short insideOnly) {
        IZvApplication* app = this->application_.Get();
        if (keyCode == kKeyA && IsKeyDown(VK_CONTROL)) {
            SelectEverything(app, snapTolerance_, flags_.shift, insideOnly);
            return true;
        }
        if (keyCode == VK_ESCAPE) {
            ClearSelectionAndRedraw(app, refreshAll_ != VARIANT_FALSE);
            return true;
        }
        return false;
    }

    bool RefreshAll() const { return refreshAll_ != VARIANT_FALSE; }

    SelectionKeyFlags flags_;
    LONG snapTolerance_ = 5;
    VARIANT_BOOL refreshAll_ = VARIANT_FALSE;
    VARIANT_BOOL keepScale_;

private:
    template <class T>
    static HRESULT Read(T value, T* out) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }

    ToolCursors cursors_;
};

// ---- The selection tool -------------------------------------------------------------------------

class SelectCommand final : public SelectionToolObject<CLSID_SelectCommand, ISelectCommand> {
public:
    // What a drag is doing.
    enum DragState : short { kIdle = 0, kMoving = 1, kResizing = 2 };

    SelectCommand() : SelectionToolObject(VARIANT_FALSE) {}
    ~SelectCommand() override;

    HRESULT get_SelectMode(short* pVal) override;
    // 0 or 1; any other value is ignored.
    HRESULT put_SelectMode(short newVal) override;

    short Drag() const { return drag_; }
    IMoveFeedback* MoveFeedback() const { return moveFeedback_.Get(); }
    IResizeFeedback* ResizeFeedback() const { return resizeFeedback_.Get(); }
    // Null until the first space-bar press.
    CMoveDataOptionsDlg* OptionsWindow() const { return options_.data(); }

protected:
    HRESULT OnClickBody() override;
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseMoveBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseUpBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnKeyDownBody(LONG keyCode, LONG shift) override;
    HRESULT DeactivateBody(VARIANT_BOOL* pRes) override;

private:
    IZvApplication* App() const { return application_.Get(); }
    // SnapTol in map units at the view's present zoom.
    double HitTolerance() const;

    void StartMove(IUxGeBound2d* bound, ge::Point2d at);
    void StartResize(IUxGeBound2d* bound, UxTrackerLocation handle, ge::Point2d at);
    // A press that misses the selection: chain pick with X held, else click or rubber box.
    void SelectAt(ge::Point2d at, IUxGeBound2d* extentBefore);
    void FinishMove();
    void FinishResize();
    void NudgeSelection(LONG keyCode);
    void DeleteAndResetArray();

    // Moves the selection with an undo record; nothing for an empty selection or a locked object.
    void MoveSelectionBy(double dx, double dy);
    // Places moved copies of the selected objects at the end of the drawing order, records them as
    // one creation and selects them; the originals stay.
    void CopySelectionBy(double dx, double dy);
    // Takes the deletable selected objects out of the drawing with one record.
    void DeleteSelection();
    void ShowMoveOptions();
    void RefreshOptionsWindow();

    short drag_ = kIdle;
    short selectMode_ = 0;
    com::ComPtr<IMoveFeedback> moveFeedback_;
    com::ComPtr<IResizeFeedback> resizeFeedback_;
    // The window is a child of the view's window and goes with it when that goes first.
    QPointer<CMoveDataOptionsDlg> options_;
};

}  // namespace kestrix
