/*
 * Finds a point marker by its layer code, works out where it should go and moves it there. Typed
 * positions, box anchors and clicks all end in SetMarkerPosition, which checks the table and can
 * announce the change on the map. The picture is drawn at the stored position by inverting, so a
 * visible move is wrapped in two toggles, with the dialog's refilled edits between them. The
 * dialog turns radio clicks and edit changes into moves. The tool creates that dialog on demand,
 * and on map events re-applies the anchor taken from the dialog, or from the settings when it has
 * none.
 */
#include "commands/draw/LaserOriginTools.h"

#include <QBitmap>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/draw/DialogSupport.h"
#include "core/interfaces/UxIdentifiers.h"
#include "core/model/drawing/WindowDrawing.h"
#include "platform/ui/Cursor.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// How far outside the table a typed or anchored position is still taken.
constexpr double kTableTolerance = 0.1;

// These numbers must match the controls of the dialog template. OnInitDialog looks them up with
// GetDlgItem and qobject_cast, and a control that is absent or of another type becomes a null
// pointer, which the later code skips.
constexpr int kSelectionBox = 1043;
constexpr int kOriginPositionLabel = 272;
constexpr int kOriginEditX = 274;
constexpr int kOriginEditY = 276;
// The edits' texts are read up to this many characters, as the window text buffer held.
constexpr size_t kEditTextLimit = 99;

struct Box {
    double xMin, xMax, yMin, yMax;
};

// An absent bound gives nullopt, which MoveMarkerToAnchor takes as a reason to leave the marker
// where it is.
std::optional<Box> BoxOf(IUxGeBound2d* bound) {
    if (!bound) return std::nullopt;
    Box box{};
    Call(bound, &IUxGeBound2d::get_XMin, &box.xMin);
    Call(bound, &IUxGeBound2d::get_XMax, &box.xMax);
    Call(bound, &IUxGeBound2d::get_YMin, &box.yMin);
    Call(bound, &IUxGeBound2d::get_YMax, &box.yMax);
    return box;
}

// Null stands for an entity without geometry or with geometry that is no point. Callers treat both
// as having no position.
com::ComPtr<IUxGePoint2d> MarkerPoint(IUxDbEntity* marker) {
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(marker, &IUxDbEntity::get_Geometry, geometry.Put());
    return geometry ? geometry.As<IUxGePoint2d>() : nullptr;
}

// Written so that a NaN lies outside.
bool Within(double value, double low, double high) { return value >= low && value <= high; }
// A NaN fails here too, so a click that maps to no real number is ignored like one off the table.
bool StrictlyWithin(double value, double low, double high) { return value > low && value < high; }

// The fallback "1" serves both kinds of key: a missing ResponseEvent means that events are
// followed, and a missing anchor key means anchor 1, left-top.
std::string ReadToolSetting(const MarkerToolTraits& traits, const char* key) {
    return LibrarySettings().ReadProfileString(traits.section, key, "1");
}

// Any number other than 0 counts as on. The value is read afresh at each call, so a changed
// setting works from the next event without restarting the tool.
bool RespondsToEvents(const MarkerToolTraits& traits) {
    return shell::ParseInt(ReadToolSetting(traits, "ResponseEvent")) != 0;
}

// The changes that a shown or hidden dialog follows: objects made, changed, moved or deleted, a new
// or opened drawing, the array and the map's properties. Its own announcements (13) are not among
// them.
bool DialogFollows(MapChangeType change) {
    // ChangeType_TechnicsStopPoint, which SetMarkerPosition fires, must stay out of this list.
    // Otherwise each announced move would make the dialog's tool move the marker and announce
    // again.
    switch (change) {
    case ChangeType_NewGeo:
    case ChangeType_ModifyGeo:
    case ChangeType_MoveGeo:
    case ChangeType_DeleteGeo:
    case ChangeType_NewDoc:
    case ChangeType_OpenDoc:
    case ChangeType_MapArray:
    case ChangeType_MapProp:
        return true;
    default:
        return false;
    }
}

std::unique_ptr<MarkerPositionDialog> MakeOriginDialog(IZvApplication* app, QWidget* parent) {
    return std::make_unique<COriginPositionDlg>(app, parent);
}

// The first entity in drawing order whose layer passes the test. IDs without an entity and entities
// without a layer are passed over.
template <class LayerTest>
com::ComPtr<IUxDbEntity> FirstEntityWhoseLayer(IUxMap* map, LayerTest&& test) {
    // The search stops at the first match, so drawing order decides which entity is the marker if
    // several lie on layers with the same code. Nothing is cached: each lookup walks the drawing
    // anew, and a deleted or replaced marker is noticed at the next call.
    com::ComPtr<ISysObjectTable> system;
    com::ComPtr<IUxDbObjectTable> shapes;
    Call(map, &IUxMap::get_SystemTable, system.Put());
    Call(map, &IUxMap::get_ShapeTable, shapes.Put());
    for (LONG id : DrawingOrder(system.Get())) {
        auto entity = FindEntity(shapes.Get(), id);
        if (!entity) continue;
        const auto layer = LayerOf(entity.Get());
        if (layer && test(layer.Get())) return entity;
    }
    return {};
}

QCursor MakeMarkerCursor() {
    // A 32 × 32 cursor: a circle of radius 8 around (14, 14) and a cross through it.
    QPixmap picture(32, 32);
    // A new QPixmap holds undefined pixels, so it has to be cleared before anything is painted on
    // it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(QPoint(14, 14), 8, 8);
    // Both strokes run from 2 to 26, so they cross at (2 + 26) / 2 = 14, the same point that is
    // passed below as the hot spot.
    painter.drawLine(14, 2, 14, 26);
    painter.drawLine(2, 14, 26, 14);
    // The painter must let go of the pixmap before the cursor is built from it.
    painter.end();
    return QCursor(picture, 14, 14);
}

}  // namespace

// The tool and its dialog keep references to these traits, not copies, so the object needs static
// lifetime. The selection box is named twice for two purposes: extraControl gets its text
// localised, hasSelectionBox makes OnInitDialog look it up.
const MarkerToolTraits kLaserOriginTool{.layerCode = kLaserOriginLayerCode,
                                        .section = "TechnicsOrign",
                                        .anchorKey = "StopPosition",
                                        .dialogNumber = 136,
                                        .extraControl = kSelectionBox,
                                        .hasSelectionBox = true,
                                        .notifyWhileFollowing = true,
                                        .announceTopAnchors = false,
                                        .makeDialog = &MakeOriginDialog};

// ---- Shared operations --------------------------------------------------------------------------

bool HasFeatureData(IUxMap* map) {
    // One entity on a feature layer is enough, so the walk ends early in a drawing with data and
    // runs to its end only in one without.
    return static_cast<bool>(FirstEntityWhoseLayer(map, [](IUxLayer* layer) {
        UxLayerType type = UxUnkownLayer;
        Call(layer, &IUxLayer::get_LayerType, &type);
        return type == UxFeatureLayer;
    }));
}

com::ComPtr<IUxDbEntity> FindPositionMarker(IZvApplication* app, LONG layerCode) {
    return FirstEntityWhoseLayer(MapOf(app).Get(), [layerCode](IUxLayer* layer) {
        UxLayerType type = UxUnkownLayer;
        LONG code = 0;
        Call(layer, &IUxLayer::get_LayerType, &type);
        Call(layer, &IUxLayer::get_LayerCode, &code);
        // Both tests are needed: a layer of another type that happens to carry the same code is
        // not taken for the marker's layer.
        return type == UxSystemLayer && code == layerCode;
    });
}

bool GetMarkerPosition(IZvApplication* app, LONG layerCode, double* x, double* y) {
    const auto marker = FindPositionMarker(app, layerCode);
    if (!marker) return false;
    const auto point = MarkerPoint(marker.Get());
    if (!point) return false;
    // The position is read into locals first, so the caller's variables change only after the read
    // has succeeded.
    double foundX = 0, foundY = 0;
    Call(point, &IUxGePoint2d::get, &foundX, &foundY);
    *x = foundX;
    *y = foundY;
    return true;
}

TableFrame ReadTableFrame(IZvApplication* app) {
    com::ComPtr<IBackGround> background;
    Call(ViewOf(app), &IUxView::GetBackGround, background.Put());
    VARIANT_BOOL centred = VARIANT_FALSE;
    LONG width = 0, height = 0;
    TableFrame frame;
    Call(background, &IBackGround::get_IsCenterCoordinate, &centred);
    Call(background, &IBackGround::get_BackHeight, &height);
    Call(background, &IBackGround::get_BackWidth, &width);
    Call(background, &IBackGround::GetOrignPosition, &frame.originX, &frame.originY);
    // The origin is the table's left bottom corner, or its middle when the coordinates are
    // centred. With a width of 301 and a centred origin at 0 the table runs from -150.5 to 150.5;
    // dividing by 2.0 instead of 2 keeps that half unit.
    const double left = centred ? frame.originX - width / 2.0 : frame.originX;
    const double bottom = centred ? frame.originY - height / 2.0 : frame.originY;
    frame.xMin = left;
    frame.xMax = left + width;
    frame.yMin = bottom;
    frame.yMax = bottom + height;
    return frame;
}

// The range check comes first, so a refused point neither searches the drawing nor notifies
// anyone. On a table from 0 to 300, x = 300.05 is taken and stored as it is, not pulled back to
// the edge, while 300.2 is refused. Nothing is drawn here; callers that want the picture to follow
// must toggle before and after.
bool SetMarkerPosition(IZvApplication* app, LONG layerCode, double x, double y, bool notify) {
    const TableFrame table = ReadTableFrame(app);
    if (!Within(x, table.xMin - kTableTolerance, table.xMax + kTableTolerance) ||
        !Within(y, table.yMin - kTableTolerance, table.yMax + kTableTolerance)) {
        return false;
    }
    const auto marker = FindPositionMarker(app, layerCode);
    if (!marker) return false;
    const auto point = MarkerPoint(marker.Get());
    if (!point) return false;
    Call(point, &IUxGePoint2d::set, x, y);
    if (notify) Call(MapOf(app), &IUxMap::FireMapChanged, ChangeType_TechnicsStopPoint);
    return true;
}

void MoveMarkerToAnchor(IZvApplication* app, LONG layerCode, LONG anchor, bool relativeToSelection, bool notify) {
    // Anchor 0 is turned away before the drawing is searched. Other numbers outside the range get
    // as far as AnchorPointOf, whose empty result ends the call below.
    if (anchor == 0 || !HasFeatureData(MapOf(app).Get())) return;
    com::ComPtr<IUxGeBound2d> bound;
    if (relativeToSelection) {
        Call(SelectionOf(app), &ISelection::GetBound, bound.Put());
    } else {
        // The array bound, not the selection, is also what RespondToChange follows while the
        // drawing changes.
        Call(MapOf(app), &IUxMap::GetArrayBound, bound.Put());
    }
    const auto box = BoxOf(bound.Get());
    if (!box) return;
    const auto point = AnchorPointOf(anchor, box->xMin, box->xMax, box->yMin, box->yMax);
    if (!point) return;
    SetMarkerPosition(app, layerCode, point->first, point->second, notify);
}

// Draws at the position stored at the moment of the call. The wiping toggle must therefore run
// before the marker moves and the drawing one after the last move; otherwise the old picture stays
// and a second one appears. If the move between them is refused, the pair simply wipes and redraws
// the same spot.
void ToggleMarker(IZvApplication* app, LONG layerCode) {
    const auto marker = FindPositionMarker(app, layerCode);
    if (!marker) return;
    com::ComPtr<IUxSymbol> symbol;
    Call(LayerOf(marker.Get()), &IUxLayer::get_Symbol, symbol.Put());
    // Inverting with NOTXOR twice gives back the original pixels, which is what lets a second call
    // wipe the first.
    Call(symbol, &IUxSymbol::put_RasterMode, SymR2_NOTXORPEN);
    double x = 0, y = 0;
    if (!GetMarkerPosition(app, layerCode, &x, &y)) return;
    // A separate point object is drawn, carrying a copy of the coordinates, so the marker's own
    // geometry is not handed to the display.
    auto point = CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
    Call(point, &IUxGePoint2d::set, x, y);

    const auto display = DisplayOf(app);
    // This object must live until DrawPoint has returned, hence the named local rather than a
    // temporary.
    const ux::WindowDrawing window(display.Get());
    if (!window) return;
    com::ThrowIfFailed(display->DrawPoint(point.Get(), symbol.Get(), nullptr, 0, 0), IDisplay::iid);
}

com::ComPtr<IUxDbEntity> FindLaserOriginMarker(IZvApplication* app) {
    return FindPositionMarker(app, kLaserOriginLayerCode);
}
bool GetLaserOrigin(IZvApplication* app, double* x, double* y) {
    return GetMarkerPosition(app, kLaserOriginLayerCode, x, y);
}
bool SetLaserOrigin(IZvApplication* app, double x, double y, bool notify) {
    return SetMarkerPosition(app, kLaserOriginLayerCode, x, y, notify);
}
void MoveLaserOriginToAnchor(IZvApplication* app, LONG anchor, bool relativeToSelection, bool notify) {
    MoveMarkerToAnchor(app, kLaserOriginLayerCode, anchor, relativeToSelection, notify);
}
void ToggleLaserOriginMarker(IZvApplication* app) { ToggleMarker(app, kLaserOriginLayerCode); }

std::optional<std::pair<double, double>> AnchorPointOf(LONG anchor, double xMin, double xMax, double yMin,
                                                       double yMax) {
    if (anchor < 1 || anchor > kAnchorCount) return std::nullopt;
    // Anchors count row by row from the top, and y grows upwards, so row 0 takes yMax. For anchor
    // 6, row = 5 / 3 = 1 and column = 5 % 3 = 2; in a box of 0..100 by 0..60 that is the point
    // (100, 30).
    const int row = (anchor - 1) / 3;
    const int column = (anchor - 1) % 3;
    const double xs[] = {xMin, (xMin + xMax) / 2, xMax};
    const double ys[] = {yMax, (yMin + yMax) / 2, yMin};
    return std::pair{xs[column], ys[row]};
}

// The result is a usable anchor whatever the text: "5" gives 5, "12" gives 1. Callers can pass it
// on without checking again.
LONG AnchorFromSetting(const std::string& value) {
    const int32_t anchor = shell::ParseInt(value);
    return anchor >= 1 && anchor <= kAnchorCount ? anchor : 1;
}

// ---- The dialog ---------------------------------------------------------------------------------

MarkerPositionDialog::MarkerPositionDialog(IZvApplication* app, const MarkerToolTraits& traits, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), traits.dialogNumber, parent), app_(app), traits_(traits) {}

// The order matters. The anchor must be loaded before CheckAnchorRadio, and the controls looked up
// before they are connected. FillEdits then runs with the signals already connected, so writing
// the edits moves the marker to the rounded position; the two toggles around it keep the picture
// in step.
bool MarkerPositionDialog::OnInitDialog() {
    Localize();
    anchor_ = AnchorFromSetting(ReadToolSetting(traits_, traits_.anchorKey));
    // Slot i holds the radio of anchor i + 1; the other loops over radios_ rely on the same shift.
    for (int index = 0; index < kAnchorCount; ++index)
        radios_[index] = qobject_cast<QRadioButton*>(GetDlgItem(kAnchorRadios[index]));
    selectionBox_ = traits_.hasSelectionBox ? qobject_cast<QCheckBox*>(GetDlgItem(kSelectionBox)) : nullptr;
    editX_ = qobject_cast<QLineEdit*>(GetDlgItem(kOriginEditX));
    editY_ = qobject_cast<QLineEdit*>(GetDlgItem(kOriginEditY));
    ConnectControls();
    CheckAnchorRadio();
    ToggleMarker(app_.Get(), traits_.layerCode);
    ReadAnchorFromRadios();
    FillEdits();
    ToggleMarker(app_.Get(), traits_.layerCode);
    return true;
}

void MarkerPositionDialog::Localize() {
    // Without a resource manager the controls keep the texts they already have.
    if (!g_ResourceManager) return;
    g_ResourceManager->LocalizeDialog(this, traits_.dialogNumber);
    for (int control : kAnchorRadios) g_ResourceManager->LocalizeControl(this, traits_.dialogNumber, control);
    for (int control : {traits_.extraControl, kOriginPositionLabel, kOkButton})
        g_ResourceManager->LocalizeControl(this, traits_.dialogNumber, control);
}

void MarkerPositionDialog::ConnectControls() {
    for (int index = 0; index < kAnchorCount; ++index) {
        if (!radios_[index]) continue;
        // A copy for the lambda, which captures it by value; index has moved on long before a
        // click arrives.
        const LONG anchor = index + 1;
        connect(radios_[index], &QRadioButton::clicked, this, [this, anchor] { OnAnchorClicked(anchor); });
    }
    // Every change of an edit, the dialog's own writes included, moves the marker.
    for (QLineEdit* edit : {editX_, editY_})
        if (edit) connect(edit, &QLineEdit::textChanged, this, [this] { OnEditChange(); });
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(kOkButton)))
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
}

LONG MarkerPositionDialog::ReadAnchorFromRadios() {
    // If more than one radio were checked, the highest anchor would win, as the loop does not stop
    // at the first.
    for (int index = 0; index < kAnchorCount; ++index) {
        if (radios_[index] && radios_[index]->isChecked()) anchor_ = index + 1;
    }
    return anchor_;
}

void MarkerPositionDialog::CheckAnchorRadio() {
    for (int index = 0; index < kAnchorCount; ++index) {
        QRadioButton* radio = radios_[index];
        if (!radio) continue;
        // An exclusive radio cannot be unchecked by itself; the one of the anchor is checked anyway.
        radio->setAutoExclusive(false);
        // setChecked does not emit clicked, so restoring the radio here does not run
        // OnAnchorClicked and leaves the marker alone.
        radio->setChecked(index + 1 == anchor_);
        radio->setAutoExclusive(true);
    }
}

// Must run between two toggles of the caller if the marker is to stay correctly drawn, since a
// changed text moves the marker through OnEditChange while the flag keeps that move from drawing.
void MarkerPositionDialog::FillEdits() {
    markerDrawn_ = false;
    double x = 0, y = 0;
    const TableFrame table = ReadTableFrame(app_.Get());
    // Both coordinates are read before the first setText. That call at once moves the marker to
    // the new x combined with the old y text, and the second one puts y right; reading y in
    // between would pick up the stale value.
    if (GetMarkerPosition(app_.Get(), traits_.layerCode, &x, &y)) {
        // Two decimals are kept, and the marker follows the text: with the origin at 0, a marker
        // at 12.3456 shows as 12.35 and is moved there. An unchanged text emits no signal and
        // moves nothing.
        if (editX_) editX_->setText(QString::fromStdString(shell::FormatFixed(x - table.originX, 2)));
        if (editY_) editY_->setText(QString::fromStdString(shell::FormatFixed(y - table.originY, 2)));
    }
    markerDrawn_ = true;
}

std::pair<double, double> MarkerPositionDialog::PositionFromEdits() {
    const auto read = [](QLineEdit* edit) {
        return edit ? edit->text().toStdString().substr(0, kEditTextLimit) : std::string();
    };
    textX_ = read(editX_);
    textY_ = read(editY_);
    const TableFrame table = ReadTableFrame(app_.Get());
    // The edits count from the table origin, the marker from the drawing's. With originX at -150,
    // the text 20.00 means x = -130. FillEdits subtracts the same origin, so the two must change
    // together.
    return {shell::ParseDouble(textX_) + table.originX, shell::ParseDouble(textY_) + table.originY};
}

void MarkerPositionDialog::OnEditChange() {
    // Read once, so that both toggles run or neither does, even if a listener to the announced
    // move causes the edits to be refilled.
    const bool drawn = markerDrawn_;
    if (drawn) ToggleMarker(app_.Get(), traits_.layerCode);
    const auto [x, y] = PositionFromEdits();
    // The result is ignored: while the typed text names a point off the table, the marker stays at
    // its last accepted position and the edit keeps the text.
    SetMarkerPosition(app_.Get(), traits_.layerCode, x, y, true);
    if (drawn) ToggleMarker(app_.Get(), traits_.layerCode);
}

void MarkerPositionDialog::OnAnchorClicked(LONG anchor) {
    anchor_ = anchor;
    // Announced before the first toggle, so a listener that moves the marker in answer finds it
    // still drawn and can bracket its own move.
    if (traits_.announceTopAnchors && (anchor == 1 || anchor == 2))
        Call(MapOf(app_.Get()), &IUxMap::FireMapChanged, ChangeType_MapProp);
    ToggleMarker(app_.Get(), traits_.layerCode);
    ReadAnchorFromRadios();
    const bool relative = selectionBox_ && selectionBox_->isChecked();
    MoveMarkerToAnchor(app_.Get(), traits_.layerCode, anchor_, relative, true);
    // Filled before the second toggle because the rounding to two decimals may shift the marker
    // once more.
    FillEdits();
    ToggleMarker(app_.Get(), traits_.layerCode);
}

void MarkerPositionDialog::OnOK() {
    // The anchor reaches the settings only here. Picking a radio without pressing OK changes
    // anchor_ and the marker, but not the value that a tool without a dialog reads.
    LibrarySettings().WriteProfileInt(traits_.section, traits_.anchorKey, anchor_);
    const auto [x, y] = PositionFromEdits();
    SetMarkerPosition(app_.Get(), traits_.layerCode, x, y, true);
    // Hidden rather than destroyed, so the tool goes on following changes with this dialog's
    // anchor and reuses the object at the next opening.
    hide();
}

// Nothing is rolled back: moves made while the dialog was open stay, and only the saving of the
// anchor is skipped.
void MarkerPositionDialog::reject() { hide(); }

COriginPositionDlg::COriginPositionDlg(IZvApplication* app, QWidget* parent)
    : MarkerPositionDialog(app, kLaserOriginTool, parent) {}

// ---- The tools' shared body ---------------------------------------------------------------------

OLE_HANDLE MarkerCursor::Handle() {
    // Made once and kept, so later requests use the same QCursor instead of building a new one
    // each time.
    if (!cursor_) cursor_ = std::make_unique<QCursor>(MakeMarkerCursor());
    return static_cast<OLE_HANDLE>(ui::ToCursorHandle(cursor_.get()));
}

void PlaceMarkerAtClick(IZvApplication* app, LONG layerCode, LONG x, LONG y, MarkerPositionDialog* dialogToFill) {
    double mapX = 0, mapY = 0;
    Call(TransformationOf(app), &IDisplayTransformation::ToMapPoint, x, y, &mapX, &mapY);
    const TableFrame table = ReadTableFrame(app);
    // The edges are excluded for clicks: on a table from 0 to 300 a click at exactly 300 does
    // nothing, though 300 can be typed. Leaving before the first toggle keeps the picture
    // untouched.
    if (!StrictlyWithin(mapX, table.xMin, table.xMax) || !StrictlyWithin(mapY, table.yMin, table.yMax)) return;
    ToggleMarker(app, layerCode);
    SetMarkerPosition(app, layerCode, mapX, mapY, true);
    // Refilling the edits can move the marker again, to the two decimals shown, so it has to
    // precede the toggle that draws the final position.
    if (dialogToFill) dialogToFill->FillEdits();
    ToggleMarker(app, layerCode);
}

MarkerTool::~MarkerTool() {
    // The dialog's window goes with the tool; the subscription went with Exit (the map holds the
    // tool until then).
    delete dialog_.data();
}

// Call Unsubscribe first, as OnCreateBody does; a second subscription would overwrite the
// connection and cookie needed to end the first. The results are tested by hand because a failure
// here is meant to return quietly rather than raise.
void MarkerTool::Subscribe(IZvApplication* app, IUnknown* sink) {
    com::ComPtr<IUxMap> map;
    if (FAILED(app->GetMap(map.Put())) || !map) return;
    const auto container = map.As<IConnectionPointContainer>();
    com::ComPtr<IConnectionPoint> point;
    if (!container || FAILED(container->FindConnectionPoint(IUxMapEvent::iid, point.Put())) || !point) return;
    DWORD cookie = 0;
    if (FAILED(point->Advise(sink, &cookie))) return;
    // Stored only once Advise has succeeded, so Unsubscribe has either a complete pair to work
    // with or nothing.
    connection_ = std::move(point);
    cookie_ = cookie;
}

void MarkerTool::Unsubscribe() {
    // The point the tool advised, kept: the application may show another map by now.
    if (connection_ && cookie_) connection_->Unadvise(cookie_);
    // Cleared so that a repeated call, such as RemoveEvent followed by Exit, does not end the same
    // subscription twice.
    connection_ = nullptr;
    cookie_ = 0;
}

void MarkerTool::OpenDialog(IZvApplication* app) {
    double x = 0, y = 0;
    if (!GetMarkerPosition(app, traits_.layerCode, &x, &y)) return;
    if (!HasFeatureData(MapOf(app).Get())) return;
    if (!dialog_) {
        OLE_HANDLE window = 0;
        Call(DisplayOf(app), &IDisplay::get_hWnd, &window);
        ux::DrawingWindow* drawingWindow = ux::ToDrawingWindow(window);
        // The tool has its dialog from the start of the creation on: the edits that the dialog
        // fills while it initialises announce the marker's moves, and the tool, hearing them, must
        // not take itself for a tool without a dialog.
        dialog_ = traits_.makeDialog(app, drawingWindow ? drawingWindow->Widget() : nullptr).release();
        if (!dialog_->Create()) {
            // Deleting the dialog also empties the QPointer, so the next opening tries the
            // creation again.
            delete dialog_.data();
            return;
        }
    }
    // A reused dialog may show an old position, since the marker can have moved while it was
    // hidden.
    dialog_->FillEdits();
    dialog_->show();
    dialog_->CenterWindow();
    dialog_->CheckAnchorRadio();
}

void MarkerTool::OnMouseUp(IZvApplication* app, LONG x, LONG y) {
    // A hidden dialog still exists and follows changes, but clicks count only while it is visible.
    if (!dialog_ || !dialog_->isVisible()) return;
    PlaceMarkerAtClick(app, traits_.layerCode, x, y, dialog_.data());
}

// Works from one of two sources. With a dialog, even a hidden one, the checked radio gives the
// anchor and only the listed changes count. Without one, any change counts and the saved anchor is
// used.
void MarkerTool::RespondToChange(IZvApplication* app, MapChangeType change) {
    if (!RespondsToEvents(traits_)) return;
    if (dialog_) {
        if (!DialogFollows(change)) return;
        ToggleMarker(app, traits_.layerCode);
        const LONG anchor = dialog_->ReadAnchorFromRadios();
        MoveMarkerToAnchor(app, traits_.layerCode, anchor, false, traits_.notifyWhileFollowing);
        // Inside the bracket for the same reason as after a click: the edits may round the
        // position before it is drawn.
        dialog_->FillEdits();
        ToggleMarker(app, traits_.layerCode);
        return;
    }
    ToggleMarker(app, traits_.layerCode);
    const LONG anchor = AnchorFromSetting(ReadToolSetting(traits_, traits_.anchorKey));
    // Moves silently. This branch answers every kind of change, so announcing its own move would
    // bring it back here again.
    MoveMarkerToAnchor(app, traits_.layerCode, anchor, false, false);
    ToggleMarker(app, traits_.layerCode);
}

HRESULT SimpleMoveLaserOrgPositionCmd::OnMouseUpBody(LONG, LONG, LONG X, LONG Y) {
    // Without a dialog to fill, the clicked position is stored unrounded. The slot reports S_OK
    // even when the click falls off the table and nothing moves.
    if (application_) PlaceMarkerAtClick(application_.Get(), kLaserOriginLayerCode, X, Y, nullptr);
    return S_OK;
}

}  // namespace kestrix
