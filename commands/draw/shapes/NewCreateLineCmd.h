#pragma once
// The line and polyline tool, and the Point Position dialog through which the operator types a
// point instead of clicking it (Space).
//
// Menu command 7099 uses the tool in simple-line mode, where the second point finishes the line;
// 7098 in polyline mode, where points are added until a double click, the right button, Enter or C
// (which closes a polyline of three points or more). Points after the first snap to the vertices
// of visible objects and then to the line's own points, the last one excepted; with Ctrl they go
// straight across or straight up from the last point instead. A finished line of two points is a
// line segment, a longer one a polyline.
#include <optional>
#include <string>
#include <vector>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"
#include "core/interfaces/FeedbackInterfaces.h"
#include "shell/localisation/TemplateDialog.h"

class QLineEdit;
class QRadioButton;

namespace kestrix {

// ---- The Point Position dialog -------------------------------------------------------------------

// What the tool tells the dialog before it shows.
struct PointPositionRequest {
    // True while no line is in progress: the dialog then offers absolute coordinates only.
    bool noPreviousPoint = true;
    // Where "Length Direct" measures from: the line's last point, else the pointer.
    ge::Point2d base;
    // What the X and Y boxes show at first: the pointer.
    ge::Point2d shown;
};

// The point `length` away from the base in the direction (degrees, counter-clockwise from +x). The
// four axis directions give the base moved along one axis only, so that 90 degrees from (10, 10)
// by 5 is exactly (10, 15).
ge::Point2d PointAtDirection(ge::Point2d base, double length, double directionDegrees);

// The whole degrees that "direct" keeps of a direction: moved by 1e-10 away from zero and truncated
// toward zero, then held within the 16-bit range it is written in.
int16_t StoredDirection(double directionDegrees);

// Dialog 474 "Point Position": absolute X and Y (mode 0), or a length and a direction from the base
// point (mode 1), the direction also set by eight arrow buttons. OK keeps length, direction and
// mode in section "CreateLineCmd" of the settings.
class CPointPositionDlg final : public shell::TemplateDialog {
public:
    CPointPositionDlg(const PointPositionRequest& request, QWidget* parent);

    // Runs the dialog through the one modal door; the point on OK, nothing on Cancel.
    std::optional<ge::Point2d> Ask();

    int Mode() const { return mode_; }

protected:
    bool OnInitDialog() override;

private:
    void Localize();
    void ConnectControls();
    // The mode's radio checked, its pair of edits enabled and the other pair disabled; other modes
    // change none of them.
    void ShowMode();
    void FocusActiveEdit();
    void OnModeClicked(int mode);
    void OnArrow(double direction);
    // The members to the controls and back.
    void WriteControls();
    void ReadControls();
    // The OK steps once the dialog has closed with OK.
    ge::Point2d Accept();

    PointPositionRequest request_;
    int mode_ = 0;
    double length_ = 1.0;
    double direction_ = 0.0;
    std::string xText_, yText_;
    QRadioButton* absolute_ = nullptr;
    QRadioButton* lengthDirect_ = nullptr;
    QLineEdit* editX_ = nullptr;
    QLineEdit* editY_ = nullptr;
    QLineEdit* editLength_ = nullptr;
    QLineEdit* editDirection_ = nullptr;
};

// ---- The tool -----------------------------------------------------------------------------------

class NewCreateLineCmd final : public ToolObject<CLSID_NewCreateLineCmd, INewCreateLineCmd, ICommand, ITool> {
public:
    HRESULT SetIsSimpleLine(VARIANT_BOOL bIsSimpleLine) override;
    HRESULT get_FeedbackLineColor(OLE_COLOR* pVal) override;
    HRESULT put_FeedbackLineColor(OLE_COLOR newVal) override;

    // For tests: what the tool shows now.
    int CursorNumber() const { return pointer_.current; }
    bool MarkerShown() const { return pointer_.marker.Shown(); }
    bool IsDrawing() const { return static_cast<bool>(feedback_); }

protected:
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
    HRESULT CursorBody(OLE_HANDLE* pVal) override;
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseMoveBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnDblClickBody() override;
    HRESULT OnKeyDownBody(LONG keyCode, LONG shift) override;
    HRESULT RefreshBody(OLE_HANDLE hdc) override;
    HRESULT DeactivateBody(VARIANT_BOOL* pRes) override;

private:
    IZvApplication* App() const { return application_.Get(); }
    // A point after the first: constrained with Ctrl, else snapped; reports whether it snapped.
    bool AcquirePoint(ge::Point2d* point);
    void StartLine(ge::Point2d point);
    // Adds the point; in simple-line mode that finishes the line.
    void CommitPoint(ge::Point2d point);
    // Stops the feedback and hands back its polyline (null below two points).
    com::ComPtr<IUxGePolyline2d> StopFeedback();
    // Draws the rubber band once more (wiping it) and lets the feedback go.
    void DiscardFeedback();
    // Creates the entity of the polyline, closing it first when asked and it has three points or more.
    void Finish(const com::ComPtr<IUxGePolyline2d>& polyline, bool close, bool byRightButton);
    void OnRightButton();
    void OnFinishKey(bool close);
    void OnSpace();
    void ResetCursor() { pointer_.current = pointer_.defaultCursor; }

    SnapPointer pointer_{kPolylineCursor};
    ToolCursors cursors_;
    OLE_COLOR feedbackLineColor_ = 0;
    bool simpleLine_ = false;
    com::ComPtr<INewLineFeedback> feedback_;
    std::vector<ge::Point2d> committed_;
    ge::Point2d lastPoint_;
    ge::Point2d currentPoint_;
};

}  // namespace kestrix
