/*
 * Draws a line or polyline press by press through an INewLineFeedback object, and opens a dialog
 * on Space for typing a point. While a line is in progress feedback_ is set: StartLine creates it,
 * CommitPoint adds each further point, and the finishing gestures take the polyline from
 * StopFeedback and hand it to Finish. committed_ holds the placed points for snapping, lastPoint_
 * is the base for the Ctrl constraint and for typed lengths, and currentPoint_ is the last pointer
 * position. The dialog loads its length, direction and mode from the library settings and writes
 * them back when accepted.
 */
#include "commands/draw/shapes/NewCreateLineCmd.h"

#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <limits>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/draw/DialogSupport.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/base/Angles.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// These numbers must match the dialog template in the resources, because the controls are looked
// up by them.
constexpr int kPointPositionDialog = 474;
constexpr int kAbsoluteRadio = 1069;
constexpr int kLengthDirectRadio = 1070;
constexpr int kPointEditX = 1071;
constexpr int kPointEditY = 1072;
constexpr int kEditLength = 1073;
constexpr int kEditDirection = 1074;
constexpr const char* kCreateLineSection = "CreateLineCmd";

constexpr double kDegree = platform::kRadiansPerDegree;
// Bounds how close a sine or cosine must be to ±1 to count as an axis. Since 1 − cos x is about
// x²/2, that is an angle within roughly 0.0008 degrees of the axis. StoredDirection uses the same
// number as a nudge in degrees.
constexpr double kAxisTolerance = 1e-10;

// The arrow buttons and the direction each sets, in degrees.
struct ArrowButton {
    int control;
    double direction;
};
// Directions run anticlockwise from the positive x axis, in steps of 45 degrees.
constexpr ArrowButton kArrows[] = {
    {1075, 0.0}, {1081, 45.0}, {1078, 90.0}, {1080, 135.0}, {1077, 180.0}, {1082, -135.0}, {1079, -90.0}, {1083, -45.0},
};

// An arrow pointing in the direction, 16 × 16, for the arrow buttons.
QIcon ArrowIcon(double direction) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre of the picture first, so that the rotation turns the arrow
    // about its middle.
    painter.translate(8, 8);
    painter.rotate(-direction);  // screen y runs down
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawLine(QPointF(-6, 0), QPointF(6, 0));
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygonF({QPointF(6, 0), QPointF(1, -4), QPointF(1, 4)}));
    painter.end();
    return QIcon(picture);
}

// A control missing from the template reads as empty text.
std::string EditText(const QLineEdit* edit) { return edit ? edit->text().toStdString() : std::string(); }

}  // namespace

// ---- The Point Position dialog -------------------------------------------------------------------

ge::Point2d PointAtDirection(ge::Point2d base, double length, double directionDegrees) {
    const double angle = directionDegrees * kDegree;
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    // Along an axis only one coordinate changes, so rounding cannot tilt the line: the computed
    // cosine of 90 degrees is about 6e-17, not 0. From (2, 3) with length 5 and direction 90 the
    // result is exactly (2, 8).
    if (std::fabs(s - 1) < kAxisTolerance) return {base.x, base.y + length};
    if (std::fabs(s + 1) < kAxisTolerance) return {base.x, base.y - length};
    if (std::fabs(c - 1) < kAxisTolerance) return {base.x + length, base.y};
    if (std::fabs(c + 1) < kAxisTolerance) return {base.x - length, base.y};
    return {base.x + c * length, base.y + s * length};
}

int16_t StoredDirection(double directionDegrees) {
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(directionDegrees)) return 0;
    // The nudge away from zero keeps a value just short of a whole degree from being cut down to
    // the one before: 44.99999999999 is stored as 45, while 44.7 still becomes 44.
    const double moved = directionDegrees > 0 ? directionDegrees + kAxisTolerance : directionDegrees - kAxisTolerance;
    // A typed direction beyond the 16-bit range would wrap into a different direction; it is held
    // at the end of the range instead.
    constexpr double kLow = std::numeric_limits<int16_t>::min();
    constexpr double kHigh = std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(std::trunc(std::clamp(moved, kLow, kHigh)));
}

CPointPositionDlg::CPointPositionDlg(const PointPositionRequest& request, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kPointPositionDialog, parent), request_(request) {}

std::optional<ge::Point2d> CPointPositionDlg::Ask() {
    // A dialog that cannot be created and one closed without OK both give no point. The settings
    // are written in Accept alone, so cancelling leaves them as they were.
    if (!IsCreated() && !Create()) return std::nullopt;
    if (ui::RunModal(*this) != IDOK) return std::nullopt;
    return Accept();
}

bool CPointPositionDlg::OnInitDialog() {
    Localize();
    absolute_ = qobject_cast<QRadioButton*>(GetDlgItem(kAbsoluteRadio));
    lengthDirect_ = qobject_cast<QRadioButton*>(GetDlgItem(kLengthDirectRadio));
    editX_ = qobject_cast<QLineEdit*>(GetDlgItem(kPointEditX));
    editY_ = qobject_cast<QLineEdit*>(GetDlgItem(kPointEditY));
    editLength_ = qobject_cast<QLineEdit*>(GetDlgItem(kEditLength));
    editDirection_ = qobject_cast<QLineEdit*>(GetDlgItem(kEditDirection));
    ConnectControls();

    const auto& settings = LibrarySettings();
    length_ = shell::ParseDouble(settings.ReadProfileString(kCreateLineSection, "length", "1"));
    // Read as an integer because Accept stores whole degrees.
    direction_ = shell::ParseInt(settings.ReadProfileString(kCreateLineSection, "direct", "0"));
    // Without a previous point there is nothing to measure a length from, so the stored mode is
    // passed over and the absolute one is forced.
    if (request_.noPreviousPoint) {
        mode_ = 0;
        if (lengthDirect_) lengthDirect_->setEnabled(false);
    } else {
        mode_ = shell::ParseInt(settings.ReadProfileString(kCreateLineSection, "mode", "0"));
    }
    ShowMode();
    // The coordinates are held as text with five decimals, and Accept parses that text: 12.3456789
    // is shown, and returned if left alone, as 12.34568.
    xText_ = shell::FormatFixed(request_.shown.x, 5);
    yText_ = shell::FormatFixed(request_.shown.y, 5);
    FocusActiveEdit();
    WriteControls();
    return true;
}

void CPointPositionDlg::Localize() {
    // Without a resource manager the dialog keeps the texts of its template.
    if (!g_ResourceManager) return;
    g_ResourceManager->LocalizeDialog(this, kPointPositionDialog);
    for (int control : {kAbsoluteRadio, kLengthDirectRadio, kOkButton, kCancelButton})
        g_ResourceManager->LocalizeControl(this, kPointPositionDialog, control);
}

void CPointPositionDlg::ConnectControls() {
    if (absolute_) connect(absolute_, &QRadioButton::clicked, this, [this] { OnModeClicked(0); });
    if (lengthDirect_) connect(lengthDirect_, &QRadioButton::clicked, this, [this] { OnModeClicked(1); });
    for (const ArrowButton& arrow : kArrows) {
        auto* button = qobject_cast<QPushButton*>(GetDlgItem(arrow.control));
        // A button absent from the template is skipped, and the other arrows still work.
        if (!button) continue;
        button->setIcon(ArrowIcon(arrow.direction));
        button->setIconSize(button->size());
        const double direction = arrow.direction;
        connect(button, &QPushButton::clicked, this, [this, direction] { OnArrow(direction); });
    }
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(kOkButton)))
        connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(kCancelButton)))
        connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

void CPointPositionDlg::ShowMode() {
    // A stored mode other than 0 or 1 changes no control here; Accept later decides by the radio
    // button.
    if (mode_ != 0 && mode_ != 1) return;
    const bool absolute = mode_ == 0;
    for (QLineEdit* edit : {editX_, editY_})
        if (edit) edit->setEnabled(absolute);
    for (QLineEdit* edit : {editLength_, editDirection_})
        if (edit) edit->setEnabled(!absolute);
    if (absolute_) absolute_->setChecked(absolute);
    if (lengthDirect_) lengthDirect_->setChecked(!absolute);
}

void CPointPositionDlg::FocusActiveEdit() {
    QLineEdit* edit = mode_ == 1 ? editLength_ : editX_;
    if (!edit) return;
    edit->setFocus();
    edit->selectAll();
}

void CPointPositionDlg::OnModeClicked(int mode) {
    mode_ = mode;
    WriteControls();
    // The edits must be enabled before the focus moves, since Qt gives no focus to a disabled
    // widget.
    ShowMode();
    FocusActiveEdit();
}

void CPointPositionDlg::OnArrow(double direction) {
    // WriteControls rewrites all four edits, so what the operator has typed is read first and only
    // the direction is replaced.
    ReadControls();
    direction_ = direction;
    WriteControls();
}

void CPointPositionDlg::WriteControls() {
    if (editX_) editX_->setText(QString::fromStdString(xText_));
    if (editY_) editY_->setText(QString::fromStdString(yText_));
    if (editLength_) editLength_->setText(DoubleText(length_));
    if (editDirection_) editDirection_->setText(DoubleText(direction_));
}

void CPointPositionDlg::ReadControls() {
    xText_ = EditText(editX_);
    yText_ = EditText(editY_);
    length_ = shell::ParseDouble(EditText(editLength_));
    direction_ = shell::ParseDouble(EditText(editDirection_));
}

ge::Point2d CPointPositionDlg::Accept() {
    // Length and direction are saved in both modes, so values typed for one are there the next
    // time. Only the saved direction is cut to whole degrees: typing 30.5 stores 30, but the
    // returned point uses 30.5.
    ReadControls();
    const auto& settings = LibrarySettings();
    settings.WriteProfileDouble(kCreateLineSection, "length", length_);
    mode_ = absolute_ && absolute_->isChecked() ? 0 : 1;
    settings.WriteProfileShort(kCreateLineSection, "direct", StoredDirection(direction_));
    settings.WriteProfileInt(kCreateLineSection, "mode", mode_);
    if (mode_ == 1) return PointAtDirection(request_.base, length_, direction_);
    return {shell::ParseDouble(xText_), shell::ParseDouble(yText_)};
}

// ---- The tool -----------------------------------------------------------------------------------

HRESULT NewCreateLineCmd::SetIsSimpleLine(VARIANT_BOOL bIsSimpleLine) {
    // With this set, CommitPoint ends the line at its second point instead of waiting for a
    // finishing gesture.
    simpleLine_ = bIsSimpleLine != VARIANT_FALSE;
    pointer_.defaultCursor = simpleLine_ ? kCrossCursor : kPolylineCursor;
    return S_OK;
}

HRESULT NewCreateLineCmd::get_FeedbackLineColor(OLE_COLOR* pVal) { return ReadColour(feedbackLineColor_, pVal); }

HRESULT NewCreateLineCmd::put_FeedbackLineColor(OLE_COLOR newVal) {
    // StartLine applies the colour, so a change shows from the next line on.
    feedbackLineColor_ = newVal;
    return S_OK;
}

HRESULT NewCreateLineCmd::EnabledBody(VARIANT_BOOL* pVal) {
    return CommandDefaults::EnabledIfApplication(application_, pVal);
}

HRESULT NewCreateLineCmd::CursorBody(OLE_HANDLE* pVal) {
    return CommandDefaults::GetCursor(cursors_.Handle(pointer_.current), pVal);
}

bool NewCreateLineCmd::AcquirePoint(ge::Point2d* point) {
    // Ctrl takes precedence over snapping, and a constrained point is reported as not snapped.
    // Without Ctrl, the line's own points are tried only when no entity is in reach.
    if (IsControlHeld()) {
        *point = ConstrainToAxis(lastPoint_, *point);
        return false;
    }
    const double tolerance = SnapToleranceOf(App());
    return SnapToEntities(App(), point, tolerance) || SnapToOwnVertices(committed_, tolerance, point);
}

HRESULT NewCreateLineCmd::OnMouseDownBody(LONG button, LONG, LONG X, LONG Y) {
    if (!application_) return S_OK;
    if (button == kRightButton) {
        if (feedback_) OnRightButton();
        return S_OK;
    }
    if (button != kLeftButton) return S_OK;
    ge::Point2d point = MapPointOf(App(), X, Y);
    if (!feedback_) {
        // The first point snaps to entities alone, because lastPoint_ and committed_ may still
        // belong to an earlier line.
        SnapToEntities(App(), &point, SnapToleranceOf(App()));
        StartLine(point);
        return S_OK;
    }
    AcquirePoint(&point);
    CommitPoint(point);
    return S_OK;
}

HRESULT NewCreateLineCmd::OnMouseMoveBody(LONG, LONG, LONG X, LONG Y) {
    if (!application_) return S_OK;
    ge::Point2d point = MapPointOf(App(), X, Y);
    // Follows the same precedence as AcquirePoint, so the feedback shows the point a press here
    // would commit, and moves the pointer display along with it.
    if (feedback_ && IsControlHeld()) {
        point = ConstrainToAxis(lastPoint_, point);
        pointer_.NotSnapped(App());
    } else {
        const double tolerance = SnapToleranceOf(App());
        bool snapped = SnapToEntities(App(), &point, tolerance);
        if (!snapped && feedback_) snapped = SnapToOwnVertices(committed_, tolerance, &point);
        pointer_.Show(App(), snapped, point);
    }
    // Kept even when no line is in progress, because the Space dialog starts from it.
    currentPoint_ = point;
    if (feedback_) Call(feedback_, &INewLineFeedback::MoveTo, NewPoint(point).Get());
    return S_OK;
}

void NewCreateLineCmd::StartLine(ge::Point2d point) {
    committed_.clear();
    lastPoint_ = point;
    auto feedback = CreateCoreObject<INewLineFeedback>(CLSID_NewLineFeedback);
    com::ComPtr<IUxSymbol> symbol;
    Call(feedback, &INewLineFeedback::GetRefSymbol, symbol.Put());
    Call(symbol, &IUxSymbol::put_LineColor, feedbackLineColor_);
    Call(feedback, &INewLineFeedback::Start, DisplayOf(App()).Get(), NewPoint(point).Get());
    // Assigned after Start, so an exception in the setup leaves the tool idle.
    feedback_ = std::move(feedback);
    committed_.push_back(point);
}

void NewCreateLineCmd::CommitPoint(ge::Point2d point) {
    // Needs a line in progress; both callers test feedback_ first.
    lastPoint_ = point;
    Call(feedback_, &INewLineFeedback::AddPoint, NewPoint(point).Get());
    committed_.push_back(point);
    if (!simpleLine_) return;
    const auto polyline = StopFeedback();
    ResetCursor();
    feedback_ = nullptr;
    Finish(polyline, false, false);
}

com::ComPtr<IUxGePolyline2d> NewCreateLineCmd::StopFeedback() {
    com::ComPtr<IUxGePolyline2d> polyline;
    // The result may be null, which the callers or Finish handle. feedback_ stays set, so each
    // caller has to release it.
    Call(feedback_, &INewLineFeedback::Stop, polyline.Put());
    return polyline;
}

void NewCreateLineCmd::DiscardFeedback() {
    // Refresh has to run while the object is still held. Stop is not called, so no polyline is
    // taken and no entity created.
    Call(feedback_, &INewLineFeedback::Refresh, OLE_HANDLE{0});
    feedback_ = nullptr;
}

void NewCreateLineCmd::Finish(const com::ComPtr<IUxGePolyline2d>& polyline, bool close, bool byRightButton) {
    if (!polyline) return;
    // Read before the closing point is added, so the tests below count the placed points. Points
    // A, B, C closed become A, B, C, A, while A and B alone stay an open segment even when closing
    // is asked for.
    auto points = PolylinePoints(polyline.Get());
    if (close && points.size() > 2) Call(polyline, &IUxGePolyline2d::Add, points.front().x, points.front().y);
    com::ComPtr<IUxGeEntity2d> geometry;
    // Exactly two points are stored as a line segment entity, anything else as a polyline.
    if (points.size() == 2) {
        auto line = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
        Call(line, &IUxGeLineSeg2d::set, points[0].x, points[0].y, points[1].x, points[1].y);
        geometry = QueryCore<IUxGeEntity2d>(line);
    } else {
        geometry = QueryCore<IUxGeEntity2d>(polyline);
    }
    if (byRightButton)
        AddNewEntityWithPointer(App(), geometry.Get(), currentPoint_);
    else
        AddNewEntity(App(), geometry.Get());
}

void NewCreateLineCmd::OnRightButton() {
    Call(feedback_, &INewLineFeedback::Refresh, OLE_HANDLE{0});
    // A simple line ends at its second point, so one still in progress has just its start and is
    // dropped.
    if (simpleLine_) {
        feedback_ = nullptr;
        return;
    }
    const auto polyline = StopFeedback();
    // The feedback goes first, so that a failing creation leaves the tool idle.
    feedback_ = nullptr;
    Finish(polyline, false, true);
}

HRESULT NewCreateLineCmd::OnDblClickBody() {
    if (!application_ || !feedback_) return S_OK;
    const auto polyline = StopFeedback();
    ResetCursor();
    feedback_ = nullptr;
    committed_.clear();
    Finish(polyline, false, false);
    return S_OK;
}

void NewCreateLineCmd::OnFinishKey(bool close) {
    const auto polyline = StopFeedback();
    ResetCursor();
    // With nothing to create, the feedback is refreshed and released; otherwise it is released
    // before Finish, for the reason given in OnRightButton.
    if (!polyline) {
        DiscardFeedback();
        return;
    }
    feedback_ = nullptr;
    Finish(polyline, close, false);
}

void NewCreateLineCmd::OnSpace() {
    PointPositionRequest request;
    request.noPreviousPoint = !feedback_;
    // The base for length and direction is the last committed point; before the first point the
    // pointer position fills in.
    request.base = feedback_ ? lastPoint_ : currentPoint_;
    request.shown = currentPoint_;
    OLE_HANDLE window = 0;
    Call(DisplayOf(App()), &IDisplay::get_hWnd, &window);
    const ux::DrawingWindow* drawingWindow = ux::ToDrawingWindow(window);
    // The dialog's parent is the top-level window around the view, or none if the display has no
    // drawing window.
    QWidget* view = drawingWindow ? const_cast<ux::DrawingWindow*>(drawingWindow)->Widget() : nullptr;
    CPointPositionDlg dialog(request, view ? view->window() : nullptr);
    const auto point = dialog.Ask();
    if (!point) return;
    if (!feedback_) {
        StartLine(*point);
        return;
    }
    // Brings the moving end to the typed point before committing it, as a pointer move does ahead
    // of a press.
    Call(feedback_, &INewLineFeedback::MoveTo, NewPoint(*point).Get());
    CommitPoint(*point);
}

HRESULT NewCreateLineCmd::OnKeyDownBody(LONG keyCode, LONG) {
    if (!application_) return S_OK;
    // Space is handled ahead of the feedback_ test because it can also place the first point. The
    // keys below use feedback_ unchecked and depend on that test.
    if (keyCode == VK_SPACE) {
        OnSpace();
        return S_OK;
    }
    if (!feedback_) return S_OK;
    switch (keyCode) {
    case VK_ESCAPE:
        DiscardFeedback();
        break;
    case VK_RETURN:
        OnFinishKey(false);
        break;
    case kKeyC:
        OnFinishKey(true);
        break;
    default:
        break;
    }
    return S_OK;
}

HRESULT NewCreateLineCmd::RefreshBody(OLE_HANDLE) {
    if (feedback_) Call(feedback_, &INewLineFeedback::Refresh, OLE_HANDLE{0});
    return S_OK;
}

HRESULT NewCreateLineCmd::DeactivateBody(VARIANT_BOOL*) {
    ResetCursor();
    committed_.clear();
    pointer_.marker.Forget();
    // Leaving the tool drops a line in progress without creating an entity.
    if (feedback_) DiscardFeedback();
    return S_OK;
}

}  // namespace kestrix
