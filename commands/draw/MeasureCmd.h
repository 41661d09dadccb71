#pragma once
// The measure tool: the first left click fixes the start, an inverting rubber line follows the
// mouse, and the second left click ends the measurement. Both points snap to the drawing's points
// while snapping is on (Space switches it, with a message each time); Ctrl keeps the start's y and,
// failing that, Shift keeps its x. Show mode 1 writes the length and the angle into a small
// read-out window beside the cursor, shown only while the cursor lies inside the view; show mode 2
// reports them in a message box at the second click. The wheel over the read-out zooms the view
// about the cursor, since the read-out floats over it.
//
// The rubber line and the snap markers are drawn not-xor onto the view's window, so that drawing
// them again wipes them. The tool changes nothing in the drawing.
#include <QPointer>
#include <QString>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "shell/localisation/TemplateDialog.h"

class QWheelEvent;

namespace kestrix {

// "<Len>:<length, 4 decimals> <angle label>:<degrees in -180..180, 1 decimal>" of the line from
// (x0, y0) to (x1, y1), with the library's labels 498 and 424.
QString MeasurementText(double x0, double y0, double x1, double y1);

// The read-out: template 498, one centred text 1044, no caption.
class CMeasureInfoWnd final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 498;
    static constexpr int kTextControl = 1044;

    CMeasureInfoWnd(IZvApplication* app, QWidget* parent);

    void SetText(const QString& text);
    QString Text() const;

protected:
    bool OnInitDialog() override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ZoomAbout(QPoint client, int delta);

    com::ComPtr<IZvApplication> app_;
};

class MeasureCmd final : public ToolObject<CLSID_MeasureCmd, IMeasureCmd, ICommand, ITool> {
public:
    ~MeasureCmd() override;

    HRESULT get_ShowMode(short* pVal) override;
    HRESULT put_ShowMode(short newVal) override;

    CMeasureInfoWnd* ReadOut() const { return readOut_.data(); }

protected:
    HRESULT OnClickBody() override;
    HRESULT CursorBody(OLE_HANDLE* pVal) override { return CommandDefaults::GetCursor(cursors_.Handle(cursor_), pVal); }
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseMoveBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnKeyDownBody(LONG keyCode, LONG shift) override;
    HRESULT RefreshBody(OLE_HANDLE hdc) override;
    HRESULT DeactivateBody(VARIANT_BOOL* pRes) override;

private:
    // The map point of the pixel, snapped while snapping is on; the snap kind (0 for none).
    ge::Point2d PointerAt(LONG x, LONG y, LONG* snapKind);
    void ShowSnapMarker(LONG kind, ge::Point2d point);
    void EraseSnapMarker();
    void MoveRubberLine(ge::Point2d end);
    void UpdateReadOut(LONG x, LONG y);
    void EndMeasurement();
    LONG LinePointCount();
    IUxGePolyline2d* Line();
    IUxSymbol* MarkerSymbol(LONG kind);
    IUxSymbol* LineSymbol();

    short showMode_ = 1;
    bool snapping_ = true;
    int cursor_ = kCrossCursor;
    ToolCursors cursors_;
    // The snap marker last drawn: its kind (0 for none) and place.
    LONG markerKind_ = 0;
    ge::Point2d markerAt_{-10000000.0, -10000000.0};
    // Made at their first use; the line is empty between measurements and holds start and end
    // during one.
    com::ComPtr<IUxSymbol> vertexMarker_, curveMarker_, lineSymbol_;
    com::ComPtr<IUxGePolyline2d> line_;
    // The read-out is a child of the view's window and goes with it when the window goes first.
    QPointer<CMeasureInfoWnd> readOut_;
};

}  // namespace kestrix
