/*
 * Runs the common course of the technics dialogs: localise, connect, show the bound fields, then
 * on OK read, check and store them. Derived classes take part through virtual hooks, and
 * changeFlag tells the caller whether something was stored. Pages share the setup and the error
 * message but do their own loading and saving. The free functions serve both: messages, the
 * machine's motion range, and the rules that enable the order controls.
 */
#include "app/technics/dialogs/TechnicsDialog.h"

#include <QAbstractButton>
#include <QString>

#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/DataSide.h"
#include "app/technics/LaserDataApp.h"
#include "app/technics/hooks/MachineCoordSystems.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace technics::dialogs {

namespace {

QString Text(int number) { return QString::fromStdString(orvane::ProgramText(number)); }

}  // namespace

const shell::ResourceCatalogue& TechnicsResources() { return orvane::OrvaneResources(); }

void ShowParameterError(QWidget* parent, int captionText) {
    MessageBox(parent, Text(kParameterErrorText), Text(captionText), MB_ICONINFORMATION);
}

void ShowWarning(QWidget* parent, int text, int captionText) {
    MessageBox(parent, Text(text), Text(captionText), MB_ICONWARNING);
}

bool MotionValuesRunnable(QWidget* parent, const MotionValues& values, int captionText) {
    const CoordSystemView* main = GetMachineCoordSystems().GetMain();
    const std::optional<MotionRange> range = main ? main->GetMotionRange() : std::nullopt;
    // Without a main coordinate system, or when it gives no range, there is nothing to compare
    // with and the values pass.
    if (!range) return true;
    for (const auto& [kind, value] : values) {
        if (Runnable(kind, value, *range)) continue;
        const std::string text = OutOfRangeText(kind, value, *range, orvane::ProgramText(OutOfRangeTextNumber(kind)));
        MessageBox(parent, QString::fromStdString(text), Text(captionText), MB_ICONWARNING);
        // Stops at the first value out of range, so one attempt shows one message.
        return false;
    }
    return true;
}

bool AdvancedOptionsAllowed() {
    // The cast also gives null when there is no application object; the profile entry then
    // decides, with "0" (not allowed) as its default.
    if (const auto* app = dynamic_cast<const LaserDataApp*>(g_DataApp)) return app->userHighConfig != 0;
    return shell::ParseInt(orvane::ReadProfileString("ApplicationSetting", "UserHighConfige", "0")) != 0;
}

bool SecondLaserAvailable() {
    const CoordSystemView* main = GetMachineCoordSystems().GetMain();
    // False only for a two-axis main system without a positive overlap length; with no main system
    // the answer is true. The negated comparison makes a NaN length count as no overlap.
    return !(main && main->GetType() == kTwoAxisSystem && !(main->GetOverlapLength() > 0.0));
}

void LocalizeTemplate(shell::TemplateDialog& dialog, const std::vector<int>& controls) {
    if (!g_ResourceManager) return;
    g_ResourceManager->LocalizeDialog(&dialog, dialog.TemplateNumber());
    for (int control : controls) g_ResourceManager->LocalizeControl(&dialog, dialog.TemplateNumber(), control);
}

void OnClicked(shell::TemplateDialog& dialog, int control, std::function<void()> handler) {
    // The dialog is the connection's context object, so the handler is not called after the dialog
    // is destroyed. A control that is not a button is passed over.
    if (auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(control)))
        QObject::connect(button, &QAbstractButton::clicked, &dialog, [handler = std::move(handler)] { handler(); });
}

void ApplyOrderRules(const shell::TemplateDialog& dialog, const OrderControls& controls) {
    const bool optimize = IsChecked(dialog, controls.optimize);
    EnableControl(dialog, controls.innerToOuter, optimize);
    EnableControl(dialog, controls.downToUp, optimize);
    // Both ticks are needed: the down-to-up box keeps its tick while disabled, so its state alone
    // would leave the height enabled without optimizing.
    EnableControl(dialog, controls.blockHeight, optimize && IsChecked(dialog, controls.downToUp));
    if (controls.gapOptimise == 0) return;
    const bool gapOptimise = IsChecked(dialog, controls.gapOptimise);
    // Gap optimising forces automatic direction on and locks the box. Unticking it later unlocks
    // the box but leaves it ticked.
    if (gapOptimise)
        if (auto* box = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(controls.autoDirection)))
            box->setChecked(true);
    EnableControl(dialog, controls.autoDirection, !gapOptimise);
}

void ConnectOrderRules(shell::TemplateDialog& dialog, const OrderControls& controls, std::function<void()> update) {
    // The inner-to-outer box is left out because no rule depends on it. Zero means the dialog has
    // no such control.
    for (int control : {controls.original, controls.optimize, controls.downToUp, controls.gapOptimise})
        if (control != 0) OnClicked(dialog, control, update);
}

TechnicsDialog::TechnicsDialog(int templateNumber, DialogRules rules, QWidget* parent)
    : shell::TemplateDialog(TechnicsResources(), templateNumber, parent), rules_(rules) {}

int TechnicsDialog::DoModal() {
    // A dialog that cannot be created reads as cancelled, so callers need no separate error path.
    if (!IsCreated() && !Create()) return IDCANCEL;
    return ui::RunModal(*this);
}

bool TechnicsDialog::OnInitDialog() {
    LocalizeTemplate(*this, LocalisedControls());
    OnClicked(*this, rules_.okButton, [this] { OnOk(); });
    OnClicked(*this, rules_.cancelButton, [this] { OnCancel(); });
    ConnectControls();
    ShowFields(*this, Bindings());
    // Comes after ShowFields because derived versions read ticks, as the hole dialog does to
    // enable its interval.
    UpdateControls();
    CenterWindow();
    return true;
}

void TechnicsDialog::OnOk() {
    const std::vector<FieldBinding> bindings = Bindings();
    std::optional<FieldValues> values = TakeFields(*this, bindings);
    if (!values || (rules_.checkBeforeCompare && !Acceptable(*values))) {
        ShowParameterError(this, rules_.errorCaption);
        return;
    }
    // Tested before the comparison, so even an unchanged value outside the machine's range keeps
    // the dialog open.
    if (!MotionValuesRunnable(this, MotionValuesOf(*values), rules_.errorCaption)) return;
    // changeFlag is left alone here: a 2 taken over from an advanced dialog survives an OK that
    // changes nothing in this one.
    if (SameAsFields(bindings, *values)) {
        done(IDOK);
        return;
    }
    // Without checkBeforeCompare the check applies only to changed values; unacceptable ones that
    // were already in the fields have closed the dialog above.
    if (!rules_.checkBeforeCompare && !Acceptable(*values)) {
        ShowParameterError(this, rules_.errorCaption);
        return;
    }
    Adjust(*values);
    StoreFields(bindings, *values);
    changeFlag = 2;
    done(IDOK);
}

void TechnicsDialog::OnCancel() {
    if (rules_.cancelClearsFlag) changeFlag = 0;
    done(IDCANCEL);
}

void TechnicsDialog::RunAdvanced(TechnicsDialog& advanced) {
    if (!AdvancedOptionsAllowed()) return;
    advanced.DoModal();
    // The inner dialog stores into the fields itself, so its flag is the only sign of that change
    // the outer dialog gets.
    changeFlag = advanced.changeFlag;
}

TechnicsPage::TechnicsPage(int templateNumber, int errorCaption, QWidget* parent)
    : shell::COptionPage(TechnicsResources(), templateNumber, parent), errorCaption_(errorCaption) {}

bool TechnicsPage::OnInitDialog() {
    LocalizeTemplate(*this, LocalisedControls());
    // Connecting comes first because LoadPage may fill controls that ConnectControls creates, such
    // as the pen page's circle list.
    ConnectControls();
    LoadPage();
    return true;
}

std::optional<FieldValues> TechnicsPage::TakeOrComplain(const std::vector<FieldBinding>& bindings) {
    auto values = TakeFields(*this, bindings);
    if (!values) ShowParameterError(this, errorCaption_);
    return values;
}

}  // namespace technics::dialogs
