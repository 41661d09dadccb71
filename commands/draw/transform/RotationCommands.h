#pragma once
// The rotation commands, each rotation one undoable step (RotateObjectsWithUndo, which refuses a
// selection with an object on a locked layer: nothing turns and nothing is recorded).
//
// SimpleRotationCmd asks for an angle in the dialog "Rotal options" and turns the selection about
// the centre of its bound. RotationElementCmd is a tool: it shows a rotation centre marker at the
// selection's centre and asks for an angle at once; then a drag that starts within 3 pixels of the
// marker moves the centre, any other drag turns the selection by the swept angle, Up and Down turn
// it by 1 degree (0.05 with Ctrl) when they are released, and Space asks for an angle again.
// Positive angles turn from the map's +x axis towards +y; all angles are in degrees.
#include <optional>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"
#include "core/interfaces/FeedbackInterfaces.h"
#include "shell/localisation/TemplateDialog.h"

class QLineEdit;

namespace kestrix {

// Dialog 121 "Rotal options": one edit (220) for the angle, "0.0" when it opens.
class CRotateAngleDlg final : public shell::TemplateDialog {
public:
    explicit CRotateAngleDlg(QWidget* parent);

    // Runs the dialog through the one modal door: the angle on OK (text that is no number gives
    // 0), nothing on Cancel.
    std::optional<double> Ask();

protected:
    bool OnInitDialog() override;

private:
    QLineEdit* angleEdit_ = nullptr;
};

// Asks for an angle with the view's window as the dialog's parent.
std::optional<double> AskRotationAngle(IZvApplication* app);

// At least one object selected and none on a locked layer.
bool RotationEnabled(IZvApplication* app);

class SimpleRotationCmd final : public CommandObject<CLSID_SimpleRotationCmd, ISimpleRotationCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
    HRESULT BitmapBody(OLE_HANDLE* pVal) override { return CommandDefaults::NoBitmap(pVal); }
};

class RotationElementCmd final : public ToolObject<CLSID_RotationElementCmd, IRotationElementCmd, ICommand, ITool> {
public:
    // Makes the core's rotation feedback, which holds the rotation centre for the tool's life.
    HRESULT FinalConstruct();

protected:
    HRESULT OnCreateBody(IZvApplication* pApp) override {
        return CommandDefaults::KeepApplicationTool(application_, pApp);
    }
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
    HRESULT CursorBody(OLE_HANDLE* pVal) override;
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseMoveBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseUpBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnKeyUpBody(LONG keyCode, LONG shift) override;
    HRESULT RefreshBody(OLE_HANDLE hdc) override;

private:
    // Turns the selection by the angle about the feedback's centre, when it has one, and redraws
    // the whole view.
    void RotateAboutCentre(double angleDegrees);

    com::ComPtr<IRotationFeedback> feedback_;
    ToolCursors cursors_;
    int currentCursor_ = kRotateCentreCursor;
};

}  // namespace kestrix
