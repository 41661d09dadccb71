/*
 * Turns each edit of the array fields straight into settings of the map. OnInitDialog fills the
 * controls before it connects them; after that an edit runs through OnFieldChanged to
 * ApplyArraySettings, which reads the whole form again, writes the map, re-centres and announces,
 * and then the view is redrawn. AutoCover puts two counts into the fields and joins the same path.
 * The values live in the controls and the map, not in the dialog. The record belongs to the
 * caller, must outlive the dialog and has to be told before the data moves.
 */
#include "commands/edit/arrays/MapArrayDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>
#include <limits>
#include <optional>

#include "commands/base/CommandHelpers.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/base/library/TypedNumbers.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/draw/ZoomCommands.h"
#include "commands/edit/arrays/ArrayCover.h"
#include "commands/edit/arrays/ArrayOutputRecord.h"
#include "commands/edit/arrays/MaterialSizeDlg.h"
#include "core/base/DrawingCopies.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr const char* kMapArraySection = "MAPARRAY";
constexpr int kMapArrayCaption = 111;
// "The layer %1 is locked: the array is not moved onto the centre of the table."
constexpr int kLockedLayerNotCentred = 1741;
// "A cell and its gap must together be larger than 0."
constexpr int kCellsDoNotAdvance = 1742;
constexpr int kMapArrayLabels[] = {280, 282, 284, 287, 290, 293, 297, 298, 299, 301};
// The fields OnOK checks. The counts are missing here because ReadCount replaces a bad count with
// 1 instead of refusing it.
constexpr int kMapArrayGapFields[] = {MapArrayDlg::kRowGapEdit, MapArrayDlg::kColumnGapEdit, MapArrayDlg::kShiftXEdit,
                                      MapArrayDlg::kShiftYEdit};

struct MapBox {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// The box, or nothing when the map gives none.
std::optional<MapBox> BoxOf(const com::ComPtr<IUxGeBound2d>& bound) {
    if (!bound) return std::nullopt;
    MapBox box;
    Call(bound, &IUxGeBound2d::get, &box.xMin, &box.xMax, &box.yMin, &box.yMax);
    return box;
}

std::optional<MapBox> DataBoxOf(IZvApplication* app) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(MapOf(app), &IUxMap::GetBound, bound.Put());
    return BoxOf(bound);
}

std::optional<MapBox> ArrayBoxOf(IZvApplication* app) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(MapOf(app), &IUxMap::GetArrayBound, bound.Put());
    return BoxOf(bound);
}

QString TwoDecimals(double value) { return QString::number(value, 'f', 2); }

QString MapArrayText(int number) { return QString::fromStdString(LibraryString(number)); }

// The first feature layer that is locked and holds an entity of the drawing; null when none.
com::ComPtr<IUxLayer> LockedFeatureLayer(IZvApplication* app) {
    const auto shapes = ShapeTableOf(app);
    // Goes by the entities and not by the list of layers, so a locked layer with nothing on it
    // does not hinder the re-centring.
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        if (!layer) continue;
        const LayerFlags flags = FlagsOf(layer.Get());
        if (flags.type == UxFeatureLayer && flags.locked) return layer;
    }
    return nullptr;
}

// The layer's name, or its code when it has none.
QString LayerTitle(IUxLayer* layer) {
    com::Bstr name;
    Call(layer, &IUxLayer::get_LayerName, name.Out());
    const std::string text = name.Utf8();
    if (!text.empty()) return QString::fromStdString(text);
    LONG code = 0;
    Call(layer, &IUxLayer::get_LayerCode, &code);
    return QString::number(code);
}

}  // namespace

MapArrayDlg::MapArrayDlg(IZvApplication* app, bool moveTable, ArrayOutputRecord& record, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent), app_(app), moveTable_(moveTable), record_(record) {}

// Null when the control is missing or is no line edit, which is why the callers test the result.
QLineEdit* MapArrayDlg::Field(int number) const { return qobject_cast<QLineEdit*>(GetDlgItem(number)); }

// A missing field reads like an empty one: a count then becomes 1 and a gap 0.
QString MapArrayDlg::FieldText(int number) const {
    auto* field = Field(number);
    return field ? field->text() : QString();
}

void MapArrayDlg::SetFieldText(int number, const QString& text) {
    if (auto* field = Field(number)) {
        // Without this, writing "1" back in ReadCount would fire textChanged and enter
        // ApplyArraySettings again from within itself. The signals return when the blocker leaves
        // the scope.
        const QSignalBlocker quiet(field);
        field->setText(text);
    }
}

bool MapArrayDlg::OnInitDialog() {
    CenterWindow();
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kTemplate);
        for (int control : kMapArrayLabels) g_ResourceManager->LocalizeControl(this, kTemplate, control);
        for (int control : {kSimpleDrawBox, kAutoCoverButton, kOkButton})
            g_ResourceManager->LocalizeControl(this, kTemplate, control);
    }
    // The cell's size is read from the data and the array's from the map: shown, never typed.
    for (int number : {kCellWidth, kCellHeight})
        if (auto* field = Field(number)) field->setReadOnly(true);
    for (int number : {kArrayWidth, kArrayHeight})
        if (auto* field = Field(number)) field->setEnabled(false);
    // Reading the map can throw; the guard turns that into a failure code, and the dialog is then
    // not opened with half its fields filled.
    const HRESULT hr = com::GuardCall([&] {
        IZvApplication* app = app_.Get();
        const ArrayOutputState state = ReadArrayOutputState(app);
        SetFieldText(kRowsEdit, QString::number(state.rows));
        SetFieldText(kColumnsEdit, QString::number(state.columns));
        SetFieldText(kColumnGapEdit, TwoDecimals(state.offsetCol));
        SetFieldText(kRowGapEdit, TwoDecimals(state.offsetRow));
        SetFieldText(kShiftXEdit, TwoDecimals(state.offsetCWRow));
        SetFieldText(kShiftYEdit, TwoDecimals(state.offsetCWCol));
        // The data's own bounds are the size of one cell: x from 20 to 120 shows a width of
        // 100.00.
        if (const auto data = DataBoxOf(app)) {
            SetFieldText(kCellWidth, TwoDecimals(data->xMax - data->xMin));
            SetFieldText(kCellHeight, TwoDecimals(data->yMax - data->yMin));
        }
        if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(kSimpleDrawBox)))
            box->setChecked(state.simpleDraw != VARIANT_FALSE);
        if (const auto array = ArrayBoxOf(app)) {
            SetFieldText(kArrayWidth, TwoDecimals(array->xMax - array->xMin));
            SetFieldText(kArrayHeight, TwoDecimals(array->yMax - array->yMin));
        }
        return S_OK;
    });
    if (FAILED(hr)) return false;
    // Connected once the fields hold the map's values, so that filling them applies nothing. The
    // cell and array sizes are results and get no handler.
    for (int number : {kRowGapEdit, kColumnGapEdit, kShiftXEdit, kShiftYEdit, kRowsEdit, kColumnsEdit})
        if (auto* field = Field(number)) connect(field, &QLineEdit::textChanged, this, [this] { OnFieldChanged(); });
    // The clicked signal comes from the operator's action and not from setChecked, unlike toggled.
    if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(kSimpleDrawBox)))
        connect(box, &QCheckBox::clicked, this, [this] { OnFieldChanged(); });
    if (auto* cover = qobject_cast<QPushButton*>(GetDlgItem(kAutoCoverButton)))
        connect(cover, &QPushButton::clicked, this, [this] { com::GuardCall([&] { return AutoCover(), S_OK; }); });
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(kOkButton)))
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    initialised_ = true;
    return true;
}

int MapArrayDlg::Run() {
    // A dialog window that already exists is used as it is; if it cannot be created the caller
    // gets the same code as for a cancel.
    if (!IsCreated() && !Create()) return IDCANCEL;
    return ui::RunModal(*this);
}

void MapArrayDlg::OnFieldChanged() {
    if (!initialised_ || !app_) return;
    // An exception must not pass through Qt's signal call, so it ends here; a failed application
    // also skips the redraw.
    com::GuardCall([&] {
        ApplyArraySettings();
        Redraw();
        return S_OK;
    });
}

void MapArrayDlg::OnOK() {
    for (int number : kMapArrayGapFields) {
        auto* field = Field(number);
        // An empty gap passes because it is applied as 0. For text that is no number the dialog
        // stays open; the values themselves were applied while typing, so nothing is written to
        // the map here.
        if (field && !field->text().trimmed().isEmpty() && !ReadNumberField(this, field)) return;
    }
    done(kOkButton);
}

void MapArrayDlg::Redraw() { RefreshView(app_.Get()); }

LONG MapArrayDlg::ReadCount(int number) {
    const auto typed = ReadTypedNumber(FieldText(number).toStdString());
    // The fraction is cut off: "2.9" gives 2, while "0.5" gives 0 and so ends as 1 below. Text
    // that is no number also starts from 0.
    const double whole = typed ? std::trunc(typed.value()) : 0.0;
    // Limited before the cast, since converting a double beyond LONG's range is undefined. With a
    // 32-bit LONG, "5000000000" becomes 2147483647.
    if (whole >= 1) return static_cast<LONG>(std::min(whole, double(std::numeric_limits<LONG>::max())));
    SetFieldText(number, QStringLiteral("1"));
    return 1;
}

void MapArrayDlg::ApplyArraySettings() {
    IZvApplication* app = app_.Get();
    // Starting from the map's present state keeps the simple-draw setting if its box is missing.
    // The origin read along with it is not written back here.
    ArrayOutputState state = ReadArrayOutputState(app);
    state.rows = ReadCount(kRowsEdit);
    state.columns = ReadCount(kColumnsEdit);
    // Counts that take the drawing past the bound of copies are refused: the fields show the
    // job's counts again, and the operator learns why.
    std::string reason;
    // Asked before anything is written, so a refusal leaves the map untouched; changes to the gaps
    // wait for the next application too.
    if (!ux::ArrayChangeTaken(MapOf(app).Get(), {nullptr, true, state.rows, state.columns}, LibraryString, &reason)) {
        const ArrayOutputState held = ReadArrayOutputState(app);
        SetFieldText(kRowsEdit, QString::number(held.rows));
        SetFieldText(kColumnsEdit, QString::number(held.columns));
        MessageBox(this, QString::fromStdString(reason), MapArrayText(kMapArrayCaption), MB_OK | MB_ICONWARNING);
        return;
    }
    const std::pair<int, double ArrayOutputState::*> gaps[] = {
        {kColumnGapEdit, &ArrayOutputState::offsetCol},
        {kRowGapEdit, &ArrayOutputState::offsetRow},
        {kShiftXEdit, &ArrayOutputState::offsetCWRow},
        {kShiftYEdit, &ArrayOutputState::offsetCWCol},
    };
    for (const auto& [number, member] : gaps) {
        const QString text = FieldText(number).trimmed();
        if (text.isEmpty()) {
            state.*member = 0.0;
            continue;
        }
        // A gap being typed ("-", "1e") is applied once it is a number.
        const auto typed = ReadTypedNumber(text.toStdString());
        // Leaves before the first write, so counts read above are not applied either. With 3 rows
        // typed and a gap of "-", the map keeps its old settings until the gap reads, say, "-5".
        if (!typed) return;
        state.*member = typed.value();
    }
    if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(kSimpleDrawBox)))
        state.simpleDraw = box->isChecked() ? VARIANT_TRUE : VARIANT_FALSE;

    const auto map = MapOf(app);
    Call(map, &IUxMap::SetArrayOffsetCfg, state.rows, state.columns, state.offsetRow, state.offsetCol,
         state.offsetCWRow, state.offsetCWCol);
    Call(map, &IUxMap::put_IsSimpleDrawArray, state.simpleDraw);
    // Read after the settings are stored, so this is the extent of the new array. When the map
    // gives no box, the size fields stay as they were and nothing is moved.
    if (const auto array = ArrayBoxOf(app)) {
        SetFieldText(kArrayWidth, TwoDecimals(array->xMax - array->xMin));
        SetFieldText(kArrayHeight, TwoDecimals(array->yMax - array->yMin));
        Recentre(array->xMin, array->xMax, array->yMin, array->yMax);
    }
    // Comes after the re-centring, so that the announcement covers the moved data or table as well
    // as the settings.
    Call(map, &IUxMap::FireMapChanged, ChangeType_MapArray);
}

bool MapArrayDlg::RefusedForLockedLayer() {
    const auto layer = LockedFeatureLayer(app_.Get());
    if (!layer) return false;
    // The flag silences the message alone. The refusal is repeated at every application, which
    // would otherwise bring up a box for each key typed.
    if (!lockedLayerTold_) {
        lockedLayerTold_ = true;
        MessageBox(this, MapArrayText(kLockedLayerNotCentred).arg(LayerTitle(layer.Get())),
                   MapArrayText(kMapArrayCaption), MB_OK | MB_ICONINFORMATION);
    }
    return true;
}

void MapArrayDlg::Recentre(double xMin, double xMax, double yMin, double yMax) {
    IZvApplication* app = app_.Get();
    const auto table = WorkTableOf(app);
    LONG width = 0, height = 0;
    double originX = 0, originY = 0;
    Call(table, &IBackGround::get_BackWidth, &width);
    Call(table, &IBackGround::get_BackHeight, &height);
    Call(table, &IBackGround::GetOrignPosition, &originX, &originY);
    // The table's centre in whole units from its origin, as the table is drawn.
    const double centreX = width / 2 + originX;
    // The halves are integer divisions and drop the remainder: a height of 901 with an origin of
    // 10 gives 450 + 10 = 460.
    const double centreY = height / 2 + originY;
    // A missing entry reads as "1" and re-centres. With 0 neither the data nor the table moves,
    // though the settings are already on the map.
    if (shell::ParseInt(LibrarySettings().ReadProfileString(kMapArraySection, "MoveData", "1")) == 0) return;
    // The way from the array's middle to the table's centre: an array from 0 to 300 has its middle
    // at 150, so a centre of 650 gives dx = 500.
    const double dx = centreX - (xMin + xMax) / 2;
    const double dy = centreY - (yMin + yMax) / 2;
    // Leaving here when the array is centred spares the copies of the entities and the message
    // about a locked layer.
    if (dx == 0 && dy == 0) return;
    if (RefusedForLockedLayer()) return;
    if (moveTable_) {
        // The table goes the opposite way to the data. In the example above its centre moves from
        // 650 to 650 - 500 = 150, the array's middle. The record needs no entity copies for this,
        // since the origin is part of its state.
        Call(table, &IBackGround::SetOrignPosition, originX - dx, originY - dy);
    } else {
        // Must come before the move: it keeps the positions that undo puts back.
        record_.BeforeDataMove();
        MoveAllFeatureObjects(app, dx, dy);
    }
}

void MapArrayDlg::AutoCover() {
    IZvApplication* app = app_.Get();
    // Without data there is no cell to count, so the operator is not asked for a material size.
    if (!app || !DataBoxOf(app)) return;
    const auto table = WorkTableOf(app);
    LONG tableWidth = 0, tableHeight = 0;
    Call(table, &IBackGround::get_BackWidth, &tableWidth);
    Call(table, &IBackGround::get_BackHeight, &tableHeight);
    // The dialog is handed the table's size; if it gives no material, the fields and the map stay
    // as they are.
    MaterialSizeDlg materialDialog({double(tableWidth), double(tableHeight)}, ViewWidgetOf(app));
    const auto material = materialDialog.Ask();
    if (!material) return;

    // The cells as shown (two decimals) and the gaps as typed; a gap that is no number is refused.
    CoverInput input;
    input.materialWidth = material->width;
    input.materialHeight = material->height;
    double shiftX = 0, shiftY = 0;
    const std::pair<int, double*> fields[] = {
        {kCellWidth, &input.cellWidth}, {kCellHeight, &input.cellHeight}, {kColumnGapEdit, &input.columnGap},
        {kRowGapEdit, &input.rowGap},   {kShiftXEdit, &shiftX},           {kShiftYEdit, &shiftY},
    };
    for (const auto& [number, value] : fields) {
        auto* field = Field(number);
        // A blank or missing field leaves the 0 that its value starts with, in line with how
        // ApplyArraySettings treats a blank gap.
        if (!field || field->text().trimmed().isEmpty()) continue;
        const auto typed = ReadNumberField(this, field);
        // Nothing has been written yet, so one bad field leaves the present array in place.
        if (!typed) return;
        *value = typed.value();
    }
    // A shift takes up as much of the sheet in either direction, so -5 is counted as 5.
    input.shiftX = std::fabs(shiftX);
    input.shiftY = std::fabs(shiftY);
    const auto counts = CoverMaterial(input);
    if (!counts) {
        MessageBox(this, MapArrayText(kCellsDoNotAdvance), MapArrayText(kMapArrayCaption), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Both counts are written before the one application, so that no half-done array is drawn.
    SetFieldText(kColumnsEdit, QString::number(counts->columns));
    SetFieldText(kRowsEdit, QString::number(counts->rows));
    // SetFieldText is silent, so the new counts reach the map through this call. They pass the
    // same bound on copies as typed counts and may be refused there.
    ApplyArraySettings();
    Redraw();
}

}  // namespace kestrix
