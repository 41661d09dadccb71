/*
 * Runs the data check from a dialog and shows its outcome. RunCheck validates the tolerances,
 * stores the choices, feeds a DataChecker with the items that CheckItemOf accepts, then passes the
 * failures on to the selection, the result line and the view. The settings file links the steps:
 * the boxes and edits are filled from it, and WriteSettings must come before the checker runs,
 * which reads its tolerances there. The marker list belongs to the caller and is held by
 * reference, so it must outlive the dialog.
 */
#include "commands/edit/check/CheckDataOptionsDlg.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <cmath>
#include <string>

#include "commands/base/DataChecker.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/base/library/TypedNumbers.h"
#include "commands/edit/EditEntities.h"
#include "commands/edit/check/CheckDataOverlapCmd.h"
#include "platform/com/ErrorInfo.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr int kToleranceLabel = 370;
constexpr int kIntersectLabel = 371;
// "Check result:"
constexpr int kResultText = 153;
// How far beyond the failures the view reaches when it has to move to show them.
constexpr double kFitMargin = 10.0;

// The boxes with their keys and the check flags they stand for.
struct CheckBox {
    int control;
    const char* key;
    LONG flags;
};
// A box may stand for two check flags at once; ShowSettings, CheckFlags and WriteSettings all walk
// this table, so a new row is picked up by the three of them.
constexpr CheckBox kBoxes[] = {
    {CheckDataOptionsDlg::kSelfIntersectBox, "overlap", kCheckSelfOverlap | kCheckSelfCrossing},
    {CheckDataOptionsDlg::kOverlapBox, "selfinter", kCheckCoincidentPoints | kCheckCurvesAlong},
    {CheckDataOptionsDlg::kClosedBox, "close", kCheckNotClosed},
    {CheckDataOptionsDlg::kIntersectBox, "intersection", kCheckTouchingCurves},
};
struct ToleranceEdit {
    int control;
    const char* key;
};
constexpr ToleranceEdit kTolerances[] = {
    {CheckDataOptionsDlg::kOverlapTolerance, "overlaptol"},
    {CheckDataOptionsDlg::kIntersectTolerance, "lineinterTol"},
};

}  // namespace

CheckDataOptionsDlg::CheckDataOptionsDlg(IZvApplication* app, MarkerList& markers, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent), app_(app), markers_(markers) {}

bool CheckDataOptionsDlg::OnInitDialog() {
    Localize();
    ShowSettings();
    // The comma drops RunCheck's result and hands S_OK to the guard, so a refused tolerance does
    // not count as a failed call.
    if (auto* check = qobject_cast<QAbstractButton*>(GetDlgItem(kCheckButton)))
        connect(check, &QAbstractButton::clicked, this, [this] { com::GuardCall([&] { return RunCheck(), S_OK; }); });
    return true;
}

void CheckDataOptionsDlg::Localize() {
    if (!g_ResourceManager) return;
    g_ResourceManager->LocalizeDialog(this, kTemplate);
    for (int control :
         {kSelfIntersectBox, kOverlapBox, kCheckButton, kToleranceLabel, kIntersectBox, kIntersectLabel, kClosedBox})
        g_ResourceManager->LocalizeControl(this, kTemplate, control);
}

void CheckDataOptionsDlg::ShowSettings() {
    // A value above 0 checks the box; WriteSettings stores 1 or 0.
    for (const CheckBox& box : kBoxes)
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(box.control)))
            button->setChecked(shell::ParseInt(ReadDataCheckSetting(box.key)) > 0);
    for (const ToleranceEdit& edit : kTolerances)
        if (auto* field = qobject_cast<QLineEdit*>(GetDlgItem(edit.control)))
            field->setText(QString::fromStdString(ReadDataCheckSetting(edit.key)));
}

// Taken from the boxes as they stand on screen, not from the stored settings.
LONG CheckDataOptionsDlg::CheckFlags() const {
    LONG flags = 0;
    for (const CheckBox& box : kBoxes)
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(box.control)); button && button->isChecked())
            flags |= box.flags;
    return flags;
}

void CheckDataOptionsDlg::WriteSettings() const {
    const auto& settings = LibrarySettings();
    for (const CheckBox& box : kBoxes) {
        auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(box.control));
        // A control that is not in the dialog is stored as unchecked, and below, a missing edit as
        // an empty text.
        settings.WriteProfileInt(kDataCheckSection, box.key, button && button->isChecked() ? 1 : 0);
    }
    for (const ToleranceEdit& edit : kTolerances) {
        auto* field = qobject_cast<QLineEdit*>(GetDlgItem(edit.control));
        settings.WriteProfileString(kDataCheckSection, edit.key, field ? field->text().toStdString() : std::string());
    }
}

com::ComPtr<IUxLayer> CheckDataOptionsDlg::ConfiningLayer() const {
    const LONG code = shell::ParseInt(ReadDataCheckSetting("CheckLayerCode"));
    com::ComPtr<IUxLayer> layer;
    // An unknown code is no error: the check is not confined.
    if (FAILED(LayerTableOf(app_.Get())->FindLayerByCode(code, layer.Put())) || !layer) return nullptr;
    // A layer with nothing to check would leave an empty run, so it is dropped and the check
    // covers the other layers too.
    return LayerHasCheckData(app_.Get(), layer.Get()) ? layer : nullptr;
}

bool CheckDataOptionsDlg::RunCheck() {
    IZvApplication* app = app_.Get();
    if (!app) return false;
    // Both tolerances are validated before the first write, so a refusal in the second leaves the
    // stored settings and the last result untouched.
    for (const ToleranceEdit& edit : kTolerances)
        if (!ReadNumberField(this, qobject_cast<QLineEdit*>(GetDlgItem(edit.control)), NumberRange::kNotNegative))
            return false;
    WriteSettings();
    const bool leadLine = shell::ParseInt(ReadDataCheckSetting("interwithleadline")) != 0;
    const auto confiningLayer = ConfiningLayer();

    QWidget* checkButton = GetDlgItem(kCheckButton);
    if (checkButton) checkButton->setEnabled(false);
    const auto selection = SelectionOf(app);
    // The checker reads the tolerances just written.
    DataChecker checker;
    checker.SetApplication(app);
    checker.Clear();
    checker.SetCheckFlags(CheckFlags());
    const auto shapes = ShapeTableOf(app);
    // The ids are copied here because the selection is cleared below and then refilled with the
    // failures.
    const IdList selected = SelectedIds(selection.Get());
    // An empty selection means the whole drawing.
    for (LONG id : selected.empty() ? DrawingOrder(SystemTableOf(app).Get()) : selected) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto item = entity ? CheckItemOf(entity.Get(), confiningLayer.Get(), leadLine) : std::nullopt;
        if (!item) continue;
        // Points go to the checker by their coordinates, anything else as a curve. The conversion
        // to a curve below holds because CheckItemOf has already turned away items that are
        // neither.
        if (item->kind == UxPointEnt2dType) {
            double x = 0, y = 0;
            Call(item->geometry.As<IUxGePoint2d>(), &IUxGePoint2d::get, &x, &y);
            checker.AddGroupedItem(id, item->layerCode, x, y);
        } else {
            checker.AddEntity(id, item->layerCode, item->geometry.As<IUxGeCurve2d>().Get());
        }
    }
    Call(selection, &ISelection::Clear);
    markers_.clear();
    const IdList failures = checker.Run();
    for (LONG id : failures) Call(selection, &ISelection::Add, id);
    // This assigns to the tool's own list through the reference, so it has to precede the refresh
    // at the end for the repaint to draw the new markers.
    markers_ = checker.MarkerSegments();
    ShowResult(failures.size());
    // Measures the selection, so the failures must have been added to it by now. Without failures
    // the view stays where it is.
    if (!failures.empty()) FitViewToSelection();
    if (checkButton) checkButton->setEnabled(true);
    Call(ViewOf(app), &IUxView::Refresh);
    return true;
}

void CheckDataOptionsDlg::ShowResult(size_t failures) {
    if (QWidget* line = GetDlgItem(kResultLine))
        shell::SetWindowText(line, LibraryString(kResultText) + std::to_string(failures));
}

void CheckDataOptionsDlg::FitViewToSelection() {
    com::ComPtr<IUxGeBound2d> bound;
    Call(SelectionOf(app_.Get()), &ISelection::GetBound, bound.Put());
    // Without a bound there is nothing to move to.
    if (!bound) return;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    Call(bound, &IUxGeBound2d::get, &xMin, &xMax, &yMin, &yMax);
    const auto transformation = TransformationOf(app_.Get());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Call(transformation, &IDisplayTransformation::GetFittedBounds, &x1, &x2, &y1, &y2);
    // One side sticking out is enough to move the view. With x from 0 to 100 on view, failures
    // from 90 to 120 set it to 80 to 130, and y is set along with it; failures that lie from 20 to
    // 40, with y inside as well, leave the view alone.
    if (xMax > x2 || xMin < x1 || yMax > y2 || yMin < y1)
        Call(transformation, &IDisplayTransformation::SetVisibleBounds, xMin - kFitMargin, xMax + kFitMargin,
             yMin - kFitMargin, yMax + kFitMargin);
}

}  // namespace kestrix
