/*
 * Measures the distance and direction between two picked points. The points in line_ steer the
 * tool: none means it waits for a start, two mean a measurement is running, and the mouse, refresh
 * and deactivation handlers test this through LinePointCount. A mouse move passes through
 * PointerAt to the snap marker, then to MoveRubberLine, and last to UpdateReadOut, which reads the
 * end back from line_. Since a second drawing wipes the first, every change must draw the old
 * state, alter it and draw the new one, in that order.
 */
#include "commands/draw/MeasureCmd.h"

#include <QLabel>
#include <QWheelEvent>
#include <cmath>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/draw/DialogSupport.h"
#include "commands/draw/ZoomCommands.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr int kLengthLabel = 498;
constexpr int kMeasuredAngleLabel = 424;
constexpr int kSnapOnText = 499;
constexpr int kSnapOffText = 500;
constexpr int kSnapCaption = 100;
constexpr int kReportCaption = 111;

// The read-out sits this many pixels right of and below the cursor.
constexpr int kReadOutOffset = 15;
// Factors on the width and height of the shown map window, not on the scale: 0.8 shows less of the
// map and so zooms in, 1.2 zooms out.
constexpr double kWheelIn = 0.8;
constexpr double kWheelOut = 1.2;
constexpr double kSmallestWheelWindow = 0.00001;

// OLE_COLOR keeps red in the lowest byte and blue in the third, so 0x00FF00 is green and 0xFF0000
// is blue, not red.
constexpr OLE_COLOR kVertexMarkerColour = 0x00FF00;
constexpr OLE_COLOR kCurveMarkerColour = 0xFF0000;
constexpr OLE_COLOR kLineColour = 0xFF0000;

QString Text(int number) { return QString::fromStdString(LibraryString(number)); }

// GetKeyState sets the top bit of its 16-bit result while the key is down, which makes the value
// negative. The low bit is only the toggle state and must not count.
bool KeyHeld(int virtualKey) { return GetKeyState(virtualKey) < 0; }

com::ComPtr<IUxSymbol> NewMarkerSymbol(double size, SymbolPointType type, OLE_COLOR colour) {
    auto symbol = NewRubberSymbol(colour);
    Call(symbol, &IUxSymbol::put_PointSize, size);
    Call(symbol, &IUxSymbol::put_PointType, type);
    return symbol;
}

}  // namespace

// Works in map units with y growing upwards. From (0, 0) to (3, 4) the length is 5 and the angle
// 53.1 degrees; swapping the points gives -126.9. Two equal points give length 0 and angle 0,
// since atan2 accepts two zeros.
QString MeasurementText(double x0, double y0, double x1, double y1) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    const double angle = std::atan2(y1 - y0, x1 - x0) * kDegreesPerRadian;
    return QStringLiteral("%1:%2 %3:%4")
        .arg(Text(kLengthLabel), QString::fromStdString(shell::FormatFixed(length, 4)), Text(kMeasuredAngleLabel),
             QString::fromStdString(shell::FormatFixed(angle, 1)));
}

// ---- The read-out ---------------------------------------------------------------------------------

CMeasureInfoWnd::CMeasureInfoWnd(IZvApplication* app, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent), app_(app) {
    // It floats over the view without a frame and never takes the focus from it.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);
}

bool CMeasureInfoWnd::OnInitDialog() {
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(kTextControl))) label->setAlignment(Qt::AlignCenter);
    return true;
}

void CMeasureInfoWnd::SetText(const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(kTextControl))) label->setText(text);
}

QString CMeasureInfoWnd::Text() const {
    const auto* label = qobject_cast<const QLabel*>(GetDlgItem(kTextControl));
    return label ? label->text() : QString();
}

void CMeasureInfoWnd::wheelEvent(QWheelEvent* event) {
    if (parentWidget() && app_) {
        // The read-out lies beside the cursor, so the event's own position is of no use to
        // ZoomAbout. The global position is mapped into the parent view's pixels instead.
        const QPoint client = parentWidget()->mapFromGlobal(event->globalPosition().toPoint());
        const int delta = event->angleDelta().y();
        // A failed core call ends the zoom; it must not leave the window's event handler.
        com::GuardCall([&] {
            ZoomAbout(client, delta);
            return S_OK;
        });
    }
    shell::TemplateDialog::wheelEvent(event);
}

// Turns the pixel into a map point by its share of the frame, then scales the shown window about
// that point. With a frame from 0 to 800 and 400 map units shown across it, pixel 200 lies 100
// units right of x1.
void CMeasureInfoWnd::ZoomAbout(QPoint client, int delta) {
    if (delta == 0) return;
    IZvApplication* app = app_.Get();
    LONG fx1 = 0, fx2 = 0, fy1 = 0, fy2 = 0;
    Call(TransformationOf(app), &IDisplayTransformation::GetFrame, &fx1, &fx2, &fy1, &fy2);
    // An empty frame would make the divisions below divide by zero.
    if (fx2 == fx1 || fy2 == fy1) return;
    const MapWindow shown = FittedWindowOf(app);
    const double mx = shown.x1 + (client.x() - fx1) * shown.Width() / (fx2 - fx1);
    // Pixels count downwards while map y grows upwards, hence the subtraction from the upper edge
    // y2.
    const double my = shown.y2 - (client.y() - fy1) * shown.Height() / (fy2 - fy1);
    const bool zoomIn = delta > 0;
    const MapWindow window = ScaleWindowAbout(shown, mx, my, zoomIn ? kWheelIn : kWheelOut);
    // The limit applies to zooming in alone, so a window that is already tiny can still be
    // enlarged. Written as a negated "greater than", the test also stops on a width or height that
    // is not a number.
    if (zoomIn &&
        !(std::fabs(window.Width()) > kSmallestWheelWindow && std::fabs(window.Height()) > kSmallestWheelWindow)) {
        return;
    }
    ShowWindow(app, window);
}

// ---- The tool -------------------------------------------------------------------------------------

MeasureCmd::~MeasureCmd() { delete readOut_.data(); }

HRESULT MeasureCmd::get_ShowMode(short* pVal) {
    return Guard(pVal, [&] {
        *pVal = showMode_;
        return S_OK;
    });
}

HRESULT MeasureCmd::put_ShowMode(short newVal) {
    // Out-of-range modes are pulled to the nearer end instead of being refused: 0 and -5 become 1,
    // 7 becomes 2.
    showMode_ = newVal <= 0 ? 1 : newVal > 2 ? 2 : newVal;
    return S_OK;
}

// Makes the hidden read-out once and keeps it for later activations. If Create fails, the
// unique_ptr frees the window and readOut_ stays null, which the other methods check for.
HRESULT MeasureCmd::OnClickBody() {
    if (readOut_ || !application_) return S_OK;
    auto readOut = std::make_unique<CMeasureInfoWnd>(application_.Get(), ViewWidgetOf(application_.Get()));
    if (!readOut->Create()) return S_OK;
    readOut->hide();
    readOut_ = readOut.release();
    return S_OK;
}

HRESULT MeasureCmd::OnMouseDownBody(LONG button, LONG, LONG X, LONG Y) {
    if (button != 0 || !application_) return S_OK;
    LONG kind = 0;
    const ge::Point2d point = PointerAt(X, Y, &kind);
    if (LinePointCount() == 0) {
        // The start goes in twice, so that MoveRubberLine finds an end point at index 1 to replace
        // and its first wiping pass draws a line of no length.
        Call(Line(), &IUxGePolyline2d::Add, point.x, point.y);
        Call(Line(), &IUxGePolyline2d::Add, point.x, point.y);
        return S_OK;
    }
    // The end point is the one the last mouse move stored, with its snapping and its Ctrl or Shift
    // constraint; the point of this click is not written into the line.
    EndMeasurement();
    return S_OK;
}

void MeasureCmd::EndMeasurement() {
    IZvApplication* app = application_.Get();
    // This drawing wipes the rubber line and must come before Clear, while the line still has its
    // points.
    DrawOnWindow(app, LineSymbol(), Line());
    if (showMode_ == 2 && LinePointCount() == 2) {
        const auto points = PolylinePoints(Line());
        const QString text = MeasurementText(points[0].x, points[0].y, points[1].x, points[1].y);
        // The message box runs its own event loop, in which the view may repaint or report mouse
        // moves. With the line emptied first, RefreshBody and OnMouseMoveBody find no measurement
        // to draw. The text has to be built before this.
        Call(Line(), &IUxGePolyline2d::Clear);
        MessageBox(ViewWidgetOf(app), text, Text(kReportCaption), MB_OK | MB_ICONINFORMATION);
    }
    Call(Line(), &IUxGePolyline2d::Clear);
}

HRESULT MeasureCmd::OnMouseMoveBody(LONG, LONG, LONG X, LONG Y) {
    if (!application_) return S_OK;
    LONG kind = 0;
    ge::Point2d point = PointerAt(X, Y, &kind);
    if (kind != 0) {
        cursor_ = kSnapCursor;
        // The marker shows the snapped point itself. The Ctrl and Shift constraints further down
        // alter only the line's end, so the two can lie apart.
        ShowSnapMarker(kind, point);
    } else {
        EraseSnapMarker();
        cursor_ = kCrossCursor;
    }
    if (LinePointCount() != 2) {
        if (readOut_) readOut_->hide();
        return S_OK;
    }
    const ge::Point2d start = PolylinePoints(Line()).front();
    // Ctrl is asked first and wins when both keys are down. With the start at (10, 20) and the
    // pointer at (30, 25), Ctrl ends the line at (30, 20) and Shift at (10, 25).
    if (KeyHeld(VK_CONTROL))
        point.y = start.y;
    else if (KeyHeld(VK_SHIFT))
        point.x = start.x;
    MoveRubberLine(point);
    UpdateReadOut(X, Y);
    return S_OK;
}

HRESULT MeasureCmd::OnKeyDownBody(LONG keyCode, LONG) {
    if (keyCode != VK_SPACE) return S_OK;
    snapping_ = !snapping_;
    QWidget* parent = application_ ? ViewWidgetOf(application_.Get()) : nullptr;
    MessageBox(parent, Text(snapping_ ? kSnapOnText : kSnapOffText), Text(kSnapCaption), MB_OK | MB_ICONINFORMATION);
    return S_OK;
}

HRESULT MeasureCmd::RefreshBody(OLE_HANDLE hdc) {
    if (!application_ || LinePointCount() != 2) return S_OK;
    // The view's repaint has wiped the inverting line; this puts it back.
    const auto display = DisplayOf(application_.Get());
    Call(display, &IDisplay::put_hdc, hdc);
    Call(display, &IDisplay::StartDrawing, hdc, LineSymbol());
    // The result is kept, not thrown at once, so that FinishDrawing still closes the drawing that
    // StartDrawing opened.
    const HRESULT drawn = LineSymbol()->DrawPolyline2d(Line(), nullptr, 0.0, 0.0);
    Call(display, &IDisplay::FinishDrawing, LineSymbol());
    com::ThrowIfFailed(drawn, IUxSymbol::iid);
    return S_OK;
}

HRESULT MeasureCmd::DeactivateBody(VARIANT_BOOL*) {
    if (!readOut_) return S_OK;
    if (application_ && LinePointCount() == 2) DrawOnWindow(application_.Get(), LineSymbol(), Line());
    // Hidden rather than destroyed, so the next OnClickBody finds it and makes no second one.
    readOut_->hide();
    return S_OK;
}

ge::Point2d MeasureCmd::PointerAt(LONG x, LONG y, LONG* snapKind) {
    IZvApplication* app = application_.Get();
    ge::Point2d point = MapPointOf(app, x, y);
    *snapKind = 0;
    if (!snapping_) return point;
    double pixelsPerUnit = 0;
    // Asks how many pixels one map unit covers, to turn the snap distance from pixels into map
    // units. At 4 pixels per unit the tolerance is a quarter of kSnapPixels, so the reach on the
    // screen stays the same at every zoom.
    Call(TransformationOf(app), &IDisplayTransformation::ToPoints, 1.0, &pixelsPerUnit);
    *snapKind = SnapPointToEntities(app, &point.x, &point.y, kSnapPixels / pixelsPerUnit, 1);
    return point;
}

void MeasureCmd::ShowSnapMarker(LONG kind, ge::Point2d point) {
    EraseSnapMarker();
    DrawOnWindow(application_.Get(), MarkerSymbol(kind), NewPoint(point).Get());
    // Kind and place are kept because EraseSnapMarker must repeat exactly this drawing to wipe it.
    markerKind_ = kind;
    markerAt_ = point;
}

void MeasureCmd::EraseSnapMarker() {
    if (markerKind_ != 0) DrawOnWindow(application_.Get(), MarkerSymbol(markerKind_), NewPoint(markerAt_).Get());
    // Kind 0 turns a second call into a no-op; without it the repeated drawing would bring the
    // marker back.
    markerKind_ = 0;
}

void MeasureCmd::MoveRubberLine(ge::Point2d end) {
    IZvApplication* app = application_.Get();
    DrawOnWindow(app, LineSymbol(), Line());
    Call(Line(), &IUxGePolyline2d::setFitPointAt, 1, NewPoint(end).Get());
    DrawOnWindow(app, LineSymbol(), Line());
}

// Needs a line of two points whose end MoveRubberLine has already set. x and y are pixels of the
// view.
void MeasureCmd::UpdateReadOut(LONG x, LONG y) {
    if (showMode_ != 1 || !readOut_) return;
    const auto points = PolylinePoints(Line());
    readOut_->SetText(MeasurementText(points[0].x, points[0].y, points[1].x, points[1].y));
    QWidget* view = ViewWidgetOf(application_.Get());
    const QPoint cursor = view ? view->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    readOut_->move(cursor + QPoint(kReadOutOffset, kReadOutOffset));
    LONG fx1 = 0, fx2 = 0, fy1 = 0, fy2 = 0;
    Call(TransformationOf(application_.Get()), &IDisplayTransformation::GetFrame, &fx1, &fx2, &fy1, &fy2);
    // The comparisons are strict, so the read-out is hidden on the frame's border pixels too.
    readOut_->setVisible(fx1 < x && x < fx2 && fy1 < y && y < fy2);
}

LONG MeasureCmd::LinePointCount() {
    LONG count = 0;
    Call(Line(), &IUxGePolyline2d::numFitPoints, &count);
    return count;
}

// The pointer is borrowed: line_ keeps the reference, and callers must not release it.
IUxGePolyline2d* MeasureCmd::Line() {
    if (!line_) line_ = CreateCoreObject<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    return line_.Get();
}

// Any kind other than kSnapCurve gets the square. One kind must give the same symbol each time, or
// erasing would draw a different shape over the marker.
IUxSymbol* MeasureCmd::MarkerSymbol(LONG kind) {
    if (!vertexMarker_) vertexMarker_ = NewMarkerSymbol(6.0, spSquare, kVertexMarkerColour);
    if (!curveMarker_) curveMarker_ = NewMarkerSymbol(18.0, spCross, kCurveMarkerColour);
    return kind == kSnapCurve ? curveMarker_.Get() : vertexMarker_.Get();
}

IUxSymbol* MeasureCmd::LineSymbol() {
    if (!lineSymbol_) lineSymbol_ = NewRubberSymbol(kLineColour);
    return lineSymbol_.Get();
}

}  // namespace kestrix
