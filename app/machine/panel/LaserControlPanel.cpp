/*
 * Runs the operator's panel of a laser cutting machine: layer list, job buttons, jogs, homing,
 * laser, gas and shutter, and the run options. The handlers for those controls mostly split in
 * two: one path acts on machine_ directly, the stand-alone path sends a numeric code over the link
 * and notes the job's progress in the shared job_.state. While a simulation is replayed, Start,
 * Pause and Stop act on that instead of the machine. Field text passes through TakeValues into
 * members and from there to the application and the plan, and ShowValues carries the members back
 * to the fields. Create has to succeed first, since it makes the form that the helpers search and
 * starts the timer that keeps enabling and disabling the controls from the polled state.
 */
#include "app/machine/panel/LaserControlPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/machine/CutFrameOptions.h"
#include "app/machine/LaserMachineApp.h"
#include "app/machine/Machine.h"
#include "app/machine/base/MachineSettings.h"
#include "app/machine/base/MachineWindows.h"
#include "app/machine/cards/LaserOutputs.h"
#include "app/machine/cards/Step40Card.h"
#include "app/machine/coords/CoordSystem.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/shell/frame/MainFrame.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/program/SlotGuard.h"
#include "app/shell/services/DataSide.h"
#include "app/shell/services/Kmx50LsDriver.h"
#include "app/shell/services/ProjectServices.h"
#include "app/technics/MachinePlanning.h"
#include "app/technics/processes/TechnicsManager.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/Clock.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/localisation/TemplateDialog.h"
#include "shell/settings/NumberText.h"
#include "shell/widgets/CGridListCtrl.h"
#include "shell/widgets/CHoldButton.h"

namespace machine {

namespace {

// Stays null until SetFocusHeightDialog is called, and OnZDatum then goes on to the homing without
// asking for a height.
FocusHeightDialog* g_focusHeightDialog = nullptr;

constexpr const char* kApplicationSettingSection = "ApplicationSetting";
constexpr const char* kCardSection = "Step40Card_0";
// Captions of the toggles: laser on/off, gas open/close, shutter open/close.
constexpr int kLaserOnText = 193;
// A toggle's caption names what the next click will do, so the "off" text is the one shown while
// the laser is on.
constexpr int kLaserOffText = 361;
constexpr int kOpenGasText = 61530;
constexpr int kCloseGasText = 61531;
constexpr int kOpenDoorText = 61532;
constexpr int kCloseDoorText = 61533;
constexpr int kColumnsText = 111;
constexpr int kCodeRefusedText = 61783;
constexpr int kCodeRefusedCaption = 174;
// Stand-alone control codes.
enum StandAloneCode : int {
    // Codes 8 to 11, 13 and 14 are not listed here because the jog table below carries them, one
    // for each jog button.
    kCodeStart = 1,
    kCodeStop = 2,
    kCodePause = 3,
    kCodeResume = 4,
    kCodeRunBox = 5,
    kCodeClipBox = 6,
    kCodeDatum = 7,
    kCodeJogRelease = 12,
    kCodeZDatum = 15,
    kCodeLaser = 16,
};
// A repeated stop of an idle machine is dropped within this many seconds.
constexpr std::int64_t kStopGuardSeconds = 3;
// The list's columns whose double click opens the layer's dialog: colour, speed and power.
constexpr int kLayerColumn = 0, kSpeedColumn = 2, kPowerColumn = 3;

// One row ties a jog button to both of its effects, the code for the stand-alone path and the
// method for the direct one, so OnJogPress needs a single lookup for either mode.
struct JogControl {
    int control;
    int standAloneCode;
    // The coordinate-system jog; the Z buttons jog the second system.
    int (CoordSystem::*jog)(int fast, double length);
    bool zAxis;
};
// The Z rows are crossed: Z plus runs axis 1 of the second system in its minus direction and Z
// minus in its plus direction, while the X and Y rows keep their sign. Evening them out would
// reverse the Z buttons.
constexpr JogControl kJogs[] = {
    {CDialogBarLaserLayerMgrFrom::kYPlus, 8, &CoordSystem::JogAxis2Plus, false},
    {CDialogBarLaserLayerMgrFrom::kYMinus, 9, &CoordSystem::JogAxis2Minus, false},
    {CDialogBarLaserLayerMgrFrom::kXMinus, 10, &CoordSystem::JogAxis1Minus, false},
    {CDialogBarLaserLayerMgrFrom::kXPlus, 11, &CoordSystem::JogAxis1Plus, false},
    {CDialogBarLaserLayerMgrFrom::kZPlus, 13, &CoordSystem::JogAxis1Minus, true},
    {CDialogBarLaserLayerMgrFrom::kZMinus, 14, &CoordSystem::JogAxis1Plus, true},
};
// Answers a pointer into the constant table, or null for a number that is no jog button; both jog
// handlers test for that null.
const JogControl* FindJog(int control) {
    for (const JogControl& jog : kJogs)
        if (jog.control == control) return &jog;
    return nullptr;
}

// The controls the localisation names, in its order.
using LayerPanel = CDialogBarLaserLayerMgrFrom;
// The language file names three controls that are not on the template; they find nothing.
constexpr int kAbsentControlA = 8223, kAbsentControlB = 8115, kAbsentControlC = 289;
constexpr int kLocalizedControls[] = {
    LayerPanel::kImmediate,  LayerPanel::kUp,          LayerPanel::kDown,       LayerPanel::kAll,
    LayerPanel::kCalculate,  LayerPanel::kYPlus,       LayerPanel::kYMinus,     LayerPanel::kXMinus,
    LayerPanel::kXPlus,      LayerPanel::kZPlus,       LayerPanel::kZMinus,     LayerPanel::kDatum,
    LayerPanel::kLaser,      LayerPanel::kGas,         LayerPanel::kShutter,    LayerPanel::kSlow,
    LayerPanel::kStep,       LayerPanel::kLengthLabel, kAbsentControlA,         kAbsentControlB,
    kAbsentControlC,         LayerPanel::kTimesLabel,  LayerPanel::kDelayLabel, LayerPanel::kRunBox,
    LayerPanel::kStart,      LayerPanel::kPause,       LayerPanel::kStop,       LayerPanel::kZDatum,
    LayerPanel::kPowerLabel, LayerPanel::kClipBox,     LayerPanel::kDownLoad,   LayerPanel::kMachineLabel};

std::string SettingText(const char* section, const std::string& key, const char* defaultValue) {
    return orvane::ReadProfileString(section, key, defaultValue);
}

}  // namespace

// Keeps the bare pointer and takes no ownership, so the dialog must stay alive for as long as it
// is set here.
void SetFocusHeightDialog(FocusHeightDialog* dialog) { g_focusHeightDialog = dialog; }

// The four settings are read once into members. SetupModeControls, OnLaser and OnTimer test those
// members and do not go back to the configuration.
CDialogBarLaserLayerMgrFrom::CDialogBarLaserLayerMgrFrom(Machine& machine, StandAloneJob job, QWidget* parent)
    : ControlPanel(parent), machine_(machine), job_(job),
      clock_([] { return static_cast<std::int64_t>(std::time(nullptr)); }) {
    hideNoOutput_ = ReadIntSetting("LayerManager", "HideNoOutputLayer", "0");
    pulseTest_ = ReadIntSetting(kMachineControlSection, "TestOpenLaserType", "0");
    gasAndShutter_ = ReadIntSetting(kApplicationSettingSection, "OrvaneForSteel", "0");
    splitBlock_ = ReadIntSetting(kMachineControlSection, "SupportSplitBlockOutPut", "0");
    // The stop guard counts from construction, so a Stop on an idle machine within the first three
    // seconds leaves the machine state untouched.
    lastStop_ = clock_();
}

// The laser must not stay on behind a panel that is gone.
CDialogBarLaserLayerMgrFrom::~CDialogBarLaserLayerMgrFrom() {
    if (timer_) timer_->stop();
    if (laserOn_ && !StandAlone()) SwitchOwnOutput(machine_.Hardware(), kLaserOutputId, 0);
}

// Answers false on a second call and when the template cannot be made. In neither case is a new
// timer started, and after a failed template form_ stays null, which the helpers below take as "no
// controls".
bool CDialogBarLaserLayerMgrFrom::Create() {
    if (form_) return false;
    BuildForm();
    if (!form_) return false;
    timer_ = new QTimer(this);
    timer_->setObjectName(QString::number(kTimerId));
    // Each connection in this file runs its handler inside GuardSlot; a new one should do the
    // same, as Qt does not support exceptions leaving a slot.
    connect(timer_, &QTimer::timeout, this, [this] { orvane::GuardSlot(this, [this] { OnTimer(); }); });
    timer_->start(kTimerMilliseconds);
    LayerList()->SetColumns(orvane::ProgramText(kColumnsText));
    LayerList()->SetDblClickColumns({kLayerColumn, kSpeedColumn, kPowerColumn});
    Localize();
    UpdateFromMachine();
    // Comes after UpdateFromMachine because OnStep reads the fields back through TakeValues; by
    // now they show the machine's values. It also opens or closes the length field to match the
    // step box.
    OnStep();
    SetupModeControls();
    // Comes after SetupModeControls, since the height it gives the form counts only the controls
    // that are not hidden by then.
    PinJobControls();
    FillMachineList();
    return true;
}

// The template's form inside the panel, with the list and the jog buttons as the controls that
// post their messages.
void CDialogBarLaserLayerMgrFrom::BuildForm() {
    auto* form = new shell::TemplateDialog(orvane::OrvaneResources(), IDD, this);
    // Turns the dialog from a window of its own into a plain child that the panel's layout can
    // place.
    form->setWindowFlags(Qt::Widget);
    if (!form->Create()) {
        delete form;
        return;
    }
    // Set only once the form exists: Item answers null while form_ is null, and Create uses it to
    // tell success from failure.
    form_ = form;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // At the top of a panel higher than the form: centred, the form moved whenever the panel's
    // height changed (the attribute bar coming below it, a window made higher).
    layout->addWidget(form, 0, Qt::AlignTop);
    // Puts a widget in the place of a template control, taking over its geometry, tooltip and, for
    // a button, its text. The old control is deleted before the new one gets the number, so a
    // search by number cannot land on the old one.
    auto replace = [form](int control, QWidget* widget) {
        QWidget* old = form->GetDlgItem(control);
        if (old) {
            widget->setGeometry(old->geometry());
            widget->setToolTip(old->toolTip());
            if (auto* button = qobject_cast<QPushButton*>(widget))
                button->setText(qobject_cast<QPushButton*>(old)->text());
            delete old;
        }
        shell::SetControlNumber(widget, control);
        widget->show();
    };
    auto* list = new shell::CGridListCtrl(form);
    replace(kLayerList, list);
    connect(list, &shell::CGridListCtrl::message, this, [this](quint32 message, quint32 wParam, qint32 lParam) {
        orvane::GuardSlot(this, [&] {
            if (message == shell::CGridListCtrl::kChoicePicked) OnLayerModeChanged(static_cast<int>(wParam), lParam);
            if (message == shell::CGridListCtrl::kNumberChanged) OnLayerTimesChanged(static_cast<int>(wParam), lParam);
            if (message == shell::CGridListCtrl::kCheckToggled) OnLayerOutputToggled(static_cast<int>(wParam));
        });
    });
    connect(list, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { orvane::GuardSlot(this, [&] { OnLayerDoubleClick(row); }); });
    for (const JogControl& jog : kJogs) {
        auto* button = new shell::CHoldButton(form);
        replace(jog.control, button);
        // wParam is the control number given in replace, which the jog handlers look up in kJogs.
        // Press and release are separate messages because a continuous jog lasts for as long as
        // the button is held.
        connect(button, &shell::CHoldButton::message, this, [this](quint32 message, quint32 wParam, qint32) {
            orvane::GuardSlot(this, [&] {
                if (message == shell::CHoldButton::kPressed) OnJogPress(static_cast<int>(wParam));
                if (message == shell::CHoldButton::kReleased) OnJogRelease(static_cast<int>(wParam));
            });
        });
    }
    ConnectControls();
}

// Moves the job's buttons out of the form into a strip of their own below it, in two rows:
// Calculate and Datum above, Start, Pause and Stop under them. The form is then shortened by the
// space they leave.
void CDialogBarLaserLayerMgrFrom::PinJobControls() {
    QWidget* calculate = Item(kCalculate);
    QWidget* datum = Item(kDatum);
    QWidget* start = Item(kStart);
    QWidget* pause = Item(kPause);
    QWidget* stop = Item(kStop);
    QWidget* runBox = Item(kRunBox);
    // All six controls are needed to work out the places, so with one missing nothing is moved and
    // the form stays as the template drew it.
    if (!calculate || !datum || !start || !pause || !stop || !runBox) return;
    const QRect startPlace = start->geometry();
    // A QRect's bottom is its last pixel row, hence the extra 1: with the frame button ending at
    // 95 and Start beginning at 100, the gap is 4, rows 96 to 99.
    const int gap = startPlace.top() - runBox->geometry().bottom() - 1;
    const int row = startPlace.height();
    pinned_ = new QWidget(this);
    // Room for two rows with a gap above, between and below them. With a row of 24 and a gap of 4
    // the strip is 60 high: the first row starts at 4, the second at 32 and ends 4 short of the
    // bottom.
    pinned_->setFixedSize(form_->width(), 2 * row + 3 * gap);
    // left and right are inclusive pixels, so the width is their difference plus 1. Giving a
    // widget a new parent hides it, which is why show follows.
    const auto pin = [this, row](QWidget* control, int left, int top, int right) {
        control->setParent(pinned_);
        control->setGeometry(left, top, right - left + 1, row);
        control->show();
    };
    // Calculate spans the columns of Start and Pause, and Datum takes the column of Stop, so both
    // rows share the same outer edges.
    pin(calculate, startPlace.left(), gap, pause->geometry().right());
    pin(datum, stop->geometry().left(), gap, stop->geometry().right());
    for (QWidget* control : {start, pause, stop})
        pin(control, control->geometry().left(), 2 * gap + row, control->geometry().right());
    // The rows below the job's buttons (the machine list) close up over them, and the form ends
    // below its last row shown, with the margin the template leaves under its last row.
    const QList<QWidget*> controls = form_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Hidden controls count here, because the template's bottom margin is measured from its lowest
    // control whether shown or not. The pinned buttons have already left the form and are not in
    // the list.
    int lowest = 0;
    for (const QWidget* control : controls) lowest = std::max(lowest, control->geometry().bottom());
    const int margin = std::max(form_->height() - 1 - lowest, 0);
    // The space closed up is one row and one gap: with 24 and 4, a control at 132 moves up to 104.
    // Controls level with Start or above it stay where they are.
    const int freed = row + gap;
    int shownLowest = 0;
    for (QWidget* control : controls) {
        if (control->geometry().top() > startPlace.top()) control->move(control->x(), control->y() - freed);
        // isHidden is used because isVisible would answer false for every child while the panel
        // itself is not on screen yet. The bottom is read after the move, so it is the final
        // place.
        if (!control->isHidden()) shownLowest = std::max(shownLowest, control->geometry().bottom());
    }
    // The 1 turns an inclusive bottom into a height: a last shown row ending at 131 with a margin
    // of 8 gives a form 140 high.
    form_->setFixedHeight(shownLowest + 1 + margin);
    if (auto* column = qobject_cast<QBoxLayout*>(layout())) {
        column->addWidget(pinned_);
        // The stretch takes the spare height, so form and strip stay together at the top when the
        // panel grows.
        column->addStretch(1);
    }
}

void CDialogBarLaserLayerMgrFrom::ConnectControls() {
    const std::pair<int, void (CDialogBarLaserLayerMgrFrom::*)()> buttons[] = {
        {kStart, &CDialogBarLaserLayerMgrFrom::Start},
        {kPause, &CDialogBarLaserLayerMgrFrom::Pause},
        {kStop, &CDialogBarLaserLayerMgrFrom::Stop},
        {kRunBox, &CDialogBarLaserLayerMgrFrom::OnRunBox},
        {kClipBox, &CDialogBarLaserLayerMgrFrom::OnClipBox},
        {kCalculate, &CDialogBarLaserLayerMgrFrom::OnCalculate},
        {kStep, &CDialogBarLaserLayerMgrFrom::OnStep},
        {kDatum, &CDialogBarLaserLayerMgrFrom::OnDatum},
        {kZDatum, &CDialogBarLaserLayerMgrFrom::OnZDatum},
        {kLaser, &CDialogBarLaserLayerMgrFrom::OnLaser},
        {kGas, &CDialogBarLaserLayerMgrFrom::OnGas},
        {kShutter, &CDialogBarLaserLayerMgrFrom::OnShutter},
        {kFeedOptions, &CDialogBarLaserLayerMgrFrom::OnFeedOptions},
        {kDownLoad, &CDialogBarLaserLayerMgrFrom::OnDownLoad},
        {kUp, &CDialogBarLaserLayerMgrFrom::OnLayerUp},
        {kDown, &CDialogBarLaserLayerMgrFrom::OnLayerDown},
        {kAll, &CDialogBarLaserLayerMgrFrom::OnApplyToAllLayers},
    };
    // A number that finds no button on the form is passed over, so a template lacking one of these
    // controls still works.
    for (const auto& [control, handler] : buttons)
        if (auto* button = qobject_cast<QAbstractButton*>(Item(control)))
            connect(button, &QAbstractButton::clicked, this,
                    [this, handler = handler] { orvane::GuardSlot(this, [&] { (this->*handler)(); }); });
    for (int control : {kSlow, kImmediate})
        if (auto* box = qobject_cast<QAbstractButton*>(Item(control)))
            connect(box, &QAbstractButton::clicked, this,
                    [this] { orvane::GuardSlot(this, [this] { OnRunOptionChanged(true); }); });
    // textEdited reports typing only, not a SetText from the code, so filling the fields does not
    // come back here as a change by the operator. The clicked signal used for the boxes is
    // likewise not sent by setChecked.
    for (int control : {kLength, kTimes, kDelay})
        if (auto* edit = qobject_cast<QLineEdit*>(Item(control)))
            connect(edit, &QLineEdit::textEdited, this,
                    [this] { orvane::GuardSlot(this, [this] { OnRunOptionChanged(false); }); });
    if (auto* edit = qobject_cast<QLineEdit*>(Item(kPower)))
        connect(edit, &QLineEdit::textEdited, this, [this] { orvane::GuardSlot(this, [this] { OnPowerChanged(); }); });
    if (auto* list = qobject_cast<QComboBox*>(Item(kMachineList)))
        connect(list, &QComboBox::activated, this,
                [this](int index) { orvane::GuardSlot(this, [&] { OnMachineSelected(index); }); });
}

void CDialogBarLaserLayerMgrFrom::Localize() {
    if (!g_ResourceManager) return;
    g_ResourceManager->LocalizeDialog(form_, IDD);
    for (int control : kLocalizedControls) g_ResourceManager->LocalizeControl(form_, IDD, control);
}

// Fits the controls to the mode once, at creation. Visibility is settled here; OnTimer later
// changes only what is enabled, so a control hidden here stays hidden.
void CDialogBarLaserLayerMgrFrom::SetupModeControls() {
    if (job_.mode == 1) {
        for (int control : {kDownLoad, kMachineLabel, kMachineList}) Show(control, true);
        for (int control : {kSlow, kStep, kLengthLabel, kLength, kPower}) Enable(control, false);
        for (int control : {kGas, kShutter}) Show(control, false);
        // With a single configured controller there is nothing to choose, and OnMachineSelected
        // returns at once for that count as well.
        if (ReadIntSetting(kCardSection, "TJCardNumber", "1") == 1)
            for (int control : {kMachineLabel, kMachineList}) Enable(control, false);
        return;
    }
    for (int control : {kDownLoad, kMachineLabel, kMachineList}) Show(control, false);
    for (int control : {kGas, kShutter}) Show(control, gasAndShutter_ != 0);
    // Gas and shutter on one side and the power field on the other take turns: the same setting
    // that shows the first pair hides the second.
    for (int control : {kPowerLabel, kPower}) Show(control, gasAndShutter_ == 0);
}

// ------------------------------------------------------------------------------ helpers

QWidget* CDialogBarLaserLayerMgrFrom::Item(int control) const {
    if (!form_) return nullptr;
    // A control that was replaced since is searched for again.
    QPointer<QWidget>& item = items_[control];
    if (!item) item = form_->GetDlgItem(control);
    return item;
}

shell::CGridListCtrl* CDialogBarLaserLayerMgrFrom::LayerList() const {
    return qobject_cast<shell::CGridListCtrl*>(Item(kLayerList));
}

std::string CDialogBarLaserLayerMgrFrom::Text(int control) const {
    QWidget* widget = Item(control);
    return widget ? shell::WindowText(widget) : std::string();
}

void CDialogBarLaserLayerMgrFrom::SetText(int control, const std::string& text) {
    if (QWidget* widget = Item(control)) shell::SetWindowText(widget, text);
}

bool CDialogBarLaserLayerMgrFrom::Checked(int control) const {
    auto* box = qobject_cast<QAbstractButton*>(Item(control));
    return box && box->isChecked();
}

void CDialogBarLaserLayerMgrFrom::SetChecked(int control, bool checked) {
    if (auto* box = qobject_cast<QAbstractButton*>(Item(control))) box->setChecked(checked);
}

void CDialogBarLaserLayerMgrFrom::Enable(int control, bool enable) {
    if (QWidget* widget = Item(control)) widget->setEnabled(enable);
}

void CDialogBarLaserLayerMgrFrom::Show(int control, bool show) {
    if (QWidget* widget = Item(control)) widget->setVisible(show);
}

void CDialogBarLaserLayerMgrFrom::SetCaption(int control, int text) { SetText(control, orvane::ProgramText(text)); }

// A zero from the link means the code was refused. The operator is told here, so callers only test
// the answer, and they change the job state only after a true one.
bool CDialogBarLaserLayerMgrFrom::SendCode(int code) {
    if (orvane::Kmx50LinkControl(job_.mode, code) != 0) return true;
    MessageBox(this, QString::fromStdString(orvane::ProgramText(kCodeRefusedText)),
               QString::fromStdString(orvane::ProgramText(kCodeRefusedCaption)), MB_OK | MB_ICONWARNING);
    return false;
}

// The state lives with whoever made the panel and is reached through a pointer that may be null;
// then nothing is kept and JobState answers 0. The handlers below write 0 for stopped, 1 for
// running and 2 for paused.
void CDialogBarLaserLayerMgrFrom::SetJobState(std::int32_t state) const {
    if (job_.state) *job_.state = state;
}

std::int32_t CDialogBarLaserLayerMgrFrom::JobState() const { return job_.state ? *job_.state : 0; }

bool CDialogBarLaserLayerMgrFrom::Idle() const { return machine_.GetState() == MACHINE_IDLE; }

// A replay counts as busy even though the machine itself may be idle, so the controls locked
// during a job are locked during a replay too.
bool CDialogBarLaserLayerMgrFrom::Busy() const { return Replaying() || !Idle(); }

bool CDialogBarLaserLayerMgrFrom::Replaying() const { return g_DataApp && g_DataApp->SimulationRunning() == 1; }

// Null when the machine runs under another kind of application, so callers test the answer before
// using it.
LaserMachineApp* CDialogBarLaserLayerMgrFrom::App() const {
    return dynamic_cast<LaserMachineApp*>(machine_.Application());
}

technics::MachinePlanning* CDialogBarLaserLayerMgrFrom::DataApp() const { return technics::CurrentMachinePlanning(); }

// changeLevel is only ever raised here: after a 2 from OnCalculate, a later 1 from an option
// change leaves it at 2.
void CDialogBarLaserLayerMgrFrom::MarkLevel(int level) const {
    technics::MachinePlanning* data = DataApp();
    if (!data) return;
    data->Fields().changeLevel = std::max(data->Fields().changeLevel, level);
    data->Technics().MarkModified(level);
}

// Takes the field's text when it parses and otherwise puts the last good text back in the field.
// With a kept length of 10.00, typing abc brings 10.00 back and leaves the kept value alone.
void CDialogBarLaserLayerMgrFrom::TakeNumber(int control, std::string& kept, bool whole) {
    const std::string text = Text(control);
    const bool number = whole ? shell::ParseWholeNumber(text).has_value() : shell::ParseFiniteNumber(text).has_value();
    if (number) {
        kept = text;
    } else {
        SetText(control, kept);
    }
}

// Reads the fields into the members and may also write to them, because TakeNumber restores a
// refused text. The numbers stay text here and are parsed where they are used; times and delay
// must be whole numbers.
void CDialogBarLaserLayerMgrFrom::TakeValues() {
    if (!form_) return;
    slow_ = Checked(kSlow) ? 1 : 0;
    step_ = Checked(kStep) ? 1 : 0;
    immediate_ = Checked(kImmediate) ? 1 : 0;
    TakeNumber(kPower, power_, false);
    TakeNumber(kLength, length_, false);
    TakeNumber(kTimes, times_, true);
    TakeNumber(kDelay, delay_, true);
}

void CDialogBarLaserLayerMgrFrom::ShowValues() {
    if (!form_) return;
    // While this is set, OnRunOptionChanged and OnPowerChanged return at once, so values being
    // shown are not taken for an edit and saved half filled.
    filling_ = true;
    SetChecked(kSlow, slow_ != 0);
    SetChecked(kStep, step_ != 0);
    SetChecked(kImmediate, immediate_ != 0);
    SetText(kPower, power_);
    SetText(kLength, length_);
    SetText(kTimes, times_);
    SetText(kDelay, delay_);
    filling_ = false;
}

void CDialogBarLaserLayerMgrFrom::WriteRunSettings() const {
    if (technics::MachinePlanning* data = DataApp()) {
        data->WriteSettings();
        data->WriteWorkSettings();
    }
}

// ------------------------------------------------------------------------- frame operations

void CDialogBarLaserLayerMgrFrom::UpdateFromMachine() {
    technics::MachinePlanning* data = DataApp();
    LaserMachineApp* app = App();
    if (data && app && app->feedCoordSystemOID < 0) {
        data->FeedLength() = 0.0;
        data->FeedSpeed() = 5.0;
    }
    RefreshLayerList();
    if (app) {
        slow_ = app->testIsSlowSpeed;
        length_ = shell::FormatFixed(app->testMoveLength, 2);
        power_ = shell::FormatFixed(app->testLaserPower, 2);
    }
    if (data) {
        times_ = std::to_string(data->OutputTimes());
        delay_ = std::to_string(data->DelayTime());
        immediate_ = data->AtOnceExport();
    }
    ShowValues();
}

void CDialogBarLaserLayerMgrFrom::ApplyRunSettings() {
    TakeValues();
    technics::MachinePlanning* data = DataApp();
    const std::int32_t times = shell::ParseInt(times_);
    const std::int32_t delay = shell::ParseInt(delay_);
    // Compared before the plan takes the new values further down; afterwards both sides would be
    // equal and the change would go unmarked.
    if (data && (immediate_ != data->AtOnceExport() || times != data->OutputTimes() || delay != data->DelayTime()))
        MarkLevel(1);
    if (LaserMachineApp* app = App()) {
        app->testIsSlowSpeed = slow_;
        app->testMoveLength = shell::ParseDouble(length_);
        app->testLaserPower = shell::ParseDouble(power_);
    }
    if (data) {
        data->OutputTimes() = times;
        data->DelayTime() = delay;
        data->AtOnceExport() = immediate_;
    }
    WriteRunSettings();
    // Hand moves use the same length as the stepped jog, so their step follows the field each time
    // the settings are applied.
    machine_.HandMove().SetStep(shell::ParseDouble(length_));
    if (LaserMachineApp* app = App()) app->SaveMachineSettings();
}

// The one button starts and resumes. A held replay goes on; a stand-alone job starts its chosen
// file or resumes from state 2; on the direct path a paused machine goes on, a running one is left
// alone, and an idle one saves the project and starts the job.
void CDialogBarLaserLayerMgrFrom::Start() {
    if (Replaying()) {
        g_DataApp->HoldSimulation(false);
        return;
    }
    if (StandAlone()) {
        // workFile_ comes from the file manager in OnDownLoad. With none chosen, and no paused job
        // to resume, Start does nothing.
        if (JobState() != 2 && workFile_ > 0) {
            std::int32_t size = 0;
            std::string name;
            g_Kmx50LsDriver.OpenFile(static_cast<std::uint8_t>(workFile_), &size, &name);
            if (SendCode(kCodeStart)) SetJobState(1);
        } else if (JobState() == 2 && SendCode(kCodeResume)) {
            SetJobState(1);
        }
        return;
    }
    const std::int32_t state = machine_.GetState();
    if (state == MACHINE_RUNNING) return;
    // Going on needs only the state change. Saving the project or calling StartJob here would
    // begin the job anew rather than continue it.
    if (state == MACHINE_PAUSED) {
        machine_.SetState(MACHINE_RUNNING);
        return;
    }
    if (!orvane::SaveProject(orvane::kSaveForOutput)) return;
    if (LaserApplicationBase* app = machine_.Application()) app->StartJob();
}

void CDialogBarLaserLayerMgrFrom::Pause() {
    if (Replaying()) {
        g_DataApp->HoldSimulation(true);
        return;
    }
    if (StandAlone()) {
        if (SendCode(kCodePause)) SetJobState(2);
        return;
    }
    // An idle machine must not become paused: Start would then take the resume path, which only
    // sets the running state, and no job would be started.
    if (!Idle()) machine_.SetState(MACHINE_PAUSED);
}

// A stop of a busy machine always acts; only a repeat within the guard while the machine is idle
// already is dropped. The laser that the toggle left on goes off in every case.
void CDialogBarLaserLayerMgrFrom::Stop() {
    if (Replaying()) {
        g_DataApp->RequestSimulationStop();
        return;
    }
    if (StandAlone()) {
        if (SendCode(kCodeStop)) SetJobState(0);
        return;
    }
    LaserOff();
    const std::int64_t now = clock_();
    // With the last stop at second 100, a repeat at 102 on an idle machine is dropped and one at
    // 103 acts. lastStop_ moves only when a stop acts, so repeated clicks do not stretch the
    // guard.
    if (Idle() && now - lastStop_ < kStopGuardSeconds) return;
    lastStop_ = now;
    machine_.SetState(MACHINE_IDLE);
}

// Does nothing unless the toggle left the laser on. It switches the machine's own output, so the
// callers in this file reach it only after their stand-alone branch has returned.
void CDialogBarLaserLayerMgrFrom::LaserOff() {
    if (!laserOn_) return;
    SwitchOwnOutput(machine_.Hardware(), kLaserOutputId, 0);
    laserOn_ = 0;
    SetCaption(kLaser, kLaserOnText);
}

void CDialogBarLaserLayerMgrFrom::OnRunBox() {
    if (StandAlone()) {
        SendCode(kCodeRunBox);
        return;
    }
    if (!Idle() || !orvane::SaveProject(orvane::kSaveForOutput)) return;
    if (LaserMachineApp* app = App()) app->WalkFrame(0);
}

// Stand-alone: the four values are kept only when the dialog closed with Cut or Save.
void CDialogBarLaserLayerMgrFrom::OnClipBox() {
    LaserMachineApp* app = App();
    if (!StandAlone()) {
        ApplyRunSettings();
        if (orvane::SaveProject(orvane::kSaveForOutput) && app) app->WalkFrame(1);
        return;
    }
    CutFrameOptionsDialog* dialog = GetCutFrameOptionsDialog();
    if (!app || !dialog) return;
    // Read again so that the dialog opens with the values as they are stored now.
    app->ReadMachineSettings();
    CutFrameFields fields{shell::FormatFixed(app->clipBoxPower, 1), shell::FormatFixed(app->clipBoxPower2, 1),
                          shell::FormatFixed(app->clipBoxOffsetLen, 2), shell::FormatFixed(app->clipBoxSpeed, 1)};
    // The dialog edits the texts in place, so fields holds the answers when Run returns.
    const CutFrameAnswer answer = dialog->Run(fields);
    if (answer == CutFrameAnswer::Closed) return;
    app->clipBoxPower = shell::ParseDouble(fields.power);
    app->clipBoxPower2 = shell::ParseDouble(fields.power2);
    app->clipBoxOffsetLen = shell::ParseDouble(fields.offsetLength);
    app->clipBoxSpeed = shell::ParseDouble(fields.speed);
    app->SaveMachineSettings();
    // The new values are saved before the code goes out. Save as an answer ends with the saving;
    // only Cut sends the code.
    if (answer == CutFrameAnswer::Cut) SendCode(kCodeClipBox);
}

// The button has two unrelated jobs, chosen by a setting. With two X carriages it changes to the
// other one, 0 to 1 and back; otherwise it marks the plan as changed and saves the project for
// output.
void CDialogBarLaserLayerMgrFrom::OnCalculate() {
    if (ReadIntSetting("TWOAXIS_0", "SupportTwoXAxis", "0") != 0) {
        auto* table = dynamic_cast<TwoAxisCoordSystem*>(machine_.CoordSystems().GetMainCoordSystem());
        if (!table) return;
        // The machine counts as running for as long as the carriage is being changed, so Idle
        // answers false meanwhile.
        machine_.SetState(MACHINE_RUNNING);
        table->SelectXCarriage(table->ActiveXCarriage() == 0 ? 1 : 0, true);
        machine_.SetState(MACHINE_IDLE);
        return;
    }
    if (Busy()) return;
    // Marked before the save, so that the save already meets the raised level.
    MarkLevel(2);
    orvane::SaveProject(orvane::kSaveForOutput);
}

void CDialogBarLaserLayerMgrFrom::OnStep() {
    TakeValues();
    Enable(kLength, step_ != 0);
}

// click is true for the two check boxes and false for the edit fields, and each case stores only
// its own values. Every change is marked with level 1, whereas ApplyRunSettings first compares
// with the plan.
void CDialogBarLaserLayerMgrFrom::OnRunOptionChanged(bool click) {
    if (filling_) return;
    TakeValues();
    MarkLevel(1);
    technics::MachinePlanning* data = DataApp();
    LaserMachineApp* app = App();
    if (click) {
        if (app) app->testIsSlowSpeed = slow_;
        if (data) data->AtOnceExport() = immediate_;
    } else {
        if (data) {
            data->OutputTimes() = shell::ParseInt(times_);
            data->DelayTime() = shell::ParseInt(delay_);
        }
        if (app) app->testMoveLength = shell::ParseDouble(length_);
    }
    WriteRunSettings();
}

// A power that is no number is refused: the field shows the last good one and nothing is sent.
void CDialogBarLaserLayerMgrFrom::OnPowerChanged() {
    if (filling_) return;
    // Judged before ApplyRunSettings, whose TakeValues puts the last good number back in the
    // field. Asked afterwards, a refused text would pass as valid and the old power would be sent.
    const bool number = shell::ParseFiniteNumber(Text(kPower)).has_value();
    ApplyRunSettings();
    if (number && !StandAlone()) SendLaserPower(machine_.Hardware(), power_);
}

// ------------------------------------------------------------------------------------- jogs

void CDialogBarLaserLayerMgrFrom::OnJogPress(int control) {
    const JogControl* jog = FindJog(control);
    if (!jog) return;
    TakeValues();
    // The jog makes the machine busy, and OnTimer would then disable the very button being held.
    // This flag keeps the jog buttons enabled until the release has been handled.
    jogHeld_ = 1;
    CoordSystem* main = machine_.CoordSystems().At(0);
    // The fast speed needs the slow box clear and the first system homed. The first system decides
    // for the Z buttons as well, since the value is worked out before the axis is chosen.
    const int fast = !slow_ && main && main->IsHomed() == 1 ? 1 : 0;
    // With the step box set the move has the typed length; without it the length is a fixed one
    // and the release of the button is what ends the move.
    const double length = step_ ? shell::ParseDouble(length_) : kContinuousJogLength;
    if (StandAlone()) {
        SendCode(jog->standAloneCode);
        return;
    }
    if (!jog->zAxis) {
        if (main) (main->*(jog->jog))(fast, length);
        return;
    }
    RunOnSecondSystem([&](CoordSystem& second) { (second.*(jog->jog))(fast, length); });
}

void CDialogBarLaserLayerMgrFrom::OnJogRelease(int control) {
    if (StandAlone()) {
        SendCode(kCodeJogRelease);
        return;
    }
    // A stepped jog runs its full length, so letting go of the button must not cut it short.
    if (step_ || !FindJog(control)) return;
    // Setting the idle state is what ends the continuous move; the wait then holds the handler
    // until the axes have come to rest.
    machine_.SetState(MACHINE_IDLE);
    jogHeld_ = 0;
    machine_.WaitMotionDone();
}

// The second (Z) system borrowed: current and active while the action runs, the main one after.
void CDialogBarLaserLayerMgrFrom::RunOnSecondSystem(const std::function<void(CoordSystem&)>& action) {
    // Does nothing unless both systems exist. At takes a position while SetCurrent takes an id,
    // hence the GetId calls. Later moves expect the first system to be current, so it is put back
    // after the action.
    CoordSystemManager& systems = machine_.CoordSystems();
    CoordSystem* main = systems.At(0);
    CoordSystem* second = systems.At(1);
    if (!main || !second) return;
    systems.SetCurrent(second->GetId());
    action(*second);
    systems.SetCurrent(main->GetId());
}

void CDialogBarLaserLayerMgrFrom::OnDatum() {
    if (StandAlone()) {
        SendCode(kCodeDatum);
        return;
    }
    if (!Idle()) return;
    TakeValues();
    if (CoordSystem* first = machine_.CoordSystems().At(0)) first->GoHome(0);
}

void CDialogBarLaserLayerMgrFrom::OnZDatum() {
    LaserMachineApp* app = App();
    // The height is asked before the mode is looked at, so both modes get the question. Refusing
    // it keeps the old height but does not stop the homing that follows.
    if (ReadIntSetting(kMachineControlSection, "ZAxisForLaserFocus", "0") != 0 && g_focusHeightDialog && app) {
        double height = app->zHeightForLaserFocus;
        if (g_focusHeightDialog->Ask(height)) {
            app->zHeightForLaserFocus = height;
            app->SaveMachineSettings();
            app->SaveWorkSettings();
        }
    }
    if (StandAlone()) {
        SendCode(kCodeZDatum);
        return;
    }
    TakeValues();
    if (!Idle() || machine_.CoordSystems().Count() < 2) return;
    RunOnSecondSystem([](CoordSystem& second) { second.GoHome(0); });
}

// ------------------------------------------------------------------------- laser, gas, shutter

void CDialogBarLaserLayerMgrFrom::OnLaser() {
    if (!Idle()) return;
    TakeValues();
    HardwareList& hardware = machine_.Hardware();
    // A pulse test ends with the laser off again, after the time given by ClickLaserTime, so
    // laserOn_ and the caption are left as they were.
    if (pulseTest_) {
        SendLaserPower(hardware, power_);
        SwitchOwnOutput(hardware, kLaserOutputId, 1);
        hardware.Delay(ReadDoubleSetting(kMachineControlSection, "ClickLaserTime", "0.1"));
        SwitchOwnOutput(hardware, kLaserOutputId, 0);
        return;
    }
    // In stand-alone mode the same code switches the laser on and off, and laserOn_ is all the
    // panel has to tell which of the two the next click means.
    if (laserOn_) {
        if (StandAlone()) {
            SendCode(kCodeLaser);
            laserOn_ = 0;
            return;
        }
        LaserOff();
        return;
    }
    if (StandAlone()) {
        SendCode(kCodeLaser);
        laserOn_ = 1;
        return;
    }
    hardware.SetMoveMode(0, 1);
    // The power goes out before the output is switched on, so the beam starts at the chosen power
    // and not at whatever was set before.
    SendLaserPower(hardware, power_);
    SwitchOwnOutput(hardware, kLaserOutputId, 1);
    laserOn_ = 1;
    SetCaption(kLaser, kLaserOffText);
}

void CDialogBarLaserLayerMgrFrom::OnGas() {
    if (!Idle()) return;
    TakeValues();
    // Flipped first, so the output gets the new value: 1 opens the gas and 0 closes it.
    gasOpen_ = gasOpen_ ? 0 : 1;
    SwitchOwnOutput(machine_.Hardware(), kGasOutputId, gasOpen_);
    SetCaption(kGas, gasOpen_ ? kCloseGasText : kOpenGasText);
}

void CDialogBarLaserLayerMgrFrom::OnShutter() {
    if (!Idle()) return;
    TakeValues();
    // Unlike the gas, the output gets the value from before the flip. With shutter_ at 0 a click
    // sends 0, sets shutter_ to 1 and shows the close caption, so 0 is the opening level here.
    // Flipping first would reverse the shutter.
    SwitchOwnOutput(machine_.Hardware(), kShutterOutputId, shutter_ ? 1 : 0);
    shutter_ = shutter_ ? 0 : 1;
    SetCaption(kShutter, shutter_ ? kCloseDoorText : kOpenDoorText);
}

// The advanced output options belong to a machine with a feeder; there is no such dialog yet.
void CDialogBarLaserLayerMgrFrom::OnFeedOptions() {
    if (MachineWindowMaker* maker = GetMachineWindowMaker()) maker->ShowFeedOptions(machine_, this);
}

// ----------------------------------------------------------------------- stand-alone machines

void CDialogBarLaserLayerMgrFrom::OnDownLoad() {
    if (!StandAlone()) return;
    // A single controller is looked for on port 1 right here; with several, the link is the one
    // opened by OnMachineSelected. Zero means success, so the board is set up only on an open
    // link.
    if (ReadIntSetting(kCardSection, "TJCardNumber", "1") == 1 && g_Kmx50LsDriver.OpenLink(1, 115200) == 0)
        g_Kmx50LsDriver.InitBoard();
    // Start runs this file only when the number is above zero.
    workFile_ = RunStandAloneFileManager(machine_, job_.mode, this);
}

// A row's position is the controller's index in the configuration, which OnMachineSelected relies
// on, while the text counts from 1: index 0 with the name A12 is shown as "1-A12".
void CDialogBarLaserLayerMgrFrom::FillMachineList() {
    auto* list = qobject_cast<QComboBox*>(Item(kMachineList));
    if (!StandAlone() || !list) return;
    list->clear();
    const std::int32_t count = ReadIntSetting(kCardSection, "TJCardNumber", "1");
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string name = SettingText(kCardSection, "TJCARD_NUMBER_" + std::to_string(i), "0");
        list->addItem(QString::fromStdString(std::to_string(i + 1) + "-" + name));
    }
    // Nothing is preselected, so the operator has to pick a machine, and that pick is what opens a
    // link to it.
    list->setCurrentIndex(-1);
}

// The controller on a port is the chosen machine only when it names itself as that machine;
// every link that is not is closed again, so that no code can reach a wrong machine.
void CDialogBarLaserLayerMgrFrom::OnMachineSelected(int index) {
    const std::int32_t count = ReadIntSetting(kCardSection, "TJCardNumber", "1");
    // A single controller is linked by OnDownLoad instead, so there is nothing to search for here.
    if (!StandAlone() || count == 1 || index < 0) return;
    TakeValues();
    // The machine's name as the list shows it, from the configuration the list was filled from.
    const std::string wanted = SettingText(kCardSection, "TJCARD_NUMBER_" + std::to_string(index), "0");
    g_ConfigNumber = static_cast<std::int16_t>(index);
    bool found = false;
    // Each port gets a second chance after all the others were tried: with three controllers there
    // are at most six attempts, and the first match ends both loops.
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (int port = 1; port <= count && !found; ++port) {
            std::string identity;
            // Each step runs only when the one before it answered 0, and the name is compared
            // last, so a port that opens but names another machine still counts as not found.
            found = g_Kmx50LsDriver.OpenLink(port, 115200) == 0 && g_Kmx50LsDriver.InitBoard() == 0 &&
                    g_Kmx50LsDriver.GetIdentity(&identity) == 0 && identity == wanted;
            if (found) break;
            g_Kmx50LsDriver.CloseLink(1);
            win::Sleep(100);
        }
    }
    if (!found)
        MessageBox(this, QString::fromStdString(orvane::ProgramText(61512)),
                   QString::fromStdString(orvane::ProgramText(100)), MB_OK | MB_ICONEXCLAMATION);
    // Runs even when no controller answered, because g_ConfigNumber has been changed in either
    // case. The table size is checked last, after the coordinate systems have read their settings
    // again.
    CoordSystemManager& systems = machine_.CoordSystems();
    for (std::int32_t n = 0; n < systems.Count(); ++n) systems.At(n)->ReadSettings();
    if (technics::MachinePlanning* data = DataApp())
        for (const auto& technics : data->Technics().GetTechnics()) technics->ReadGlobalSettings();
    if (orvane::CMainFrame* frame = orvane::CMainFrame::Current()) frame->CheckTableSize();
}

// --------------------------------------------------------------------------------- the timer

void CDialogBarLaserLayerMgrFrom::OnTimer() {
    // Runs on every tick and works out each state afresh, so a control enabled or disabled
    // elsewhere keeps that state only until the next tick if it is named here.
    const bool busy = Busy();
    const bool cardMode = job_.mode == 0;
    for (int control : {kLayerList, kUp, kDown, kAll, kCalculate, kDatum, kLaser, kTimesLabel, kDelayLabel, kDelay,
                        kRunBox, kClipBox, kFeedOptions})
        Enable(control, !busy);
    // A held jog is itself the reason the machine is busy, so its buttons stay open for the
    // release.
    for (int control : {kXMinus, kXPlus, kYPlus, kYMinus}) Enable(control, !busy || jogHeld_);
    // Without a second coordinate system there is no Z axis to move, and the Z buttons stay closed
    // whatever the machine is doing.
    const bool twoSystems = machine_.CoordSystems().Count() >= 2;
    for (int control : {kZPlus, kZMinus}) Enable(control, twoSystems && (!busy || jogHeld_));
    Enable(kZDatum, twoSystems && !busy);
    for (int control : {kSlow, kStep, kLengthLabel, kLength, kPowerLabel, kPower, kGas, kShutter, kTimes})
        Enable(control, !busy && cardMode);
    // Support for split blocks keeps this option closed for good, even on an idle machine.
    Enable(kImmediate, !busy && splitBlock_ == 0);
    // A replay on the view answers Start (when held), Pause and Stop, whatever the machine's mode.
    if (Replaying()) {
        // Start and Pause are opposites here: a held replay can only go on and a moving one can
        // only be held. The return keeps the machine's own rules below from overwriting them.
        const bool held = g_DataApp->SimulationHeld();
        Enable(kStart, held);
        Enable(kPause, !held);
        Enable(kStop, true);
        return;
    }
    // A paused machine counts as busy, yet Start has to stay open because it is the button that
    // resumes.
    Enable(kStart, !busy || machine_.GetState() == MACHINE_PAUSED);
    // The first variant of the PCI card keeps Pause as it was; Stop is open whenever there is
    // something to stop, on every card.
    const auto* card = dynamic_cast<const Step40Card*>(machine_.Hardware().CurrentCard());
    // The stand-alone controller's job runs or stands as the codes it took say: Pause only while it
    // runs. Start stays open, since the controller does not say when its job has ended.
    if (!cardMode)
        Enable(kPause, JobState() == 1);
    else if (!card || !card->FirstVariant())
        Enable(kPause, busy && machine_.GetState() != MACHINE_PAUSED);
    // Outside card mode Stop stays open, since the busy state read from machine_ does not tell
    // whether the controller's own job is running.
    Enable(kStop, busy || !cardMode);
}

}  // namespace machine
