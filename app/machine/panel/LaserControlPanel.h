#pragma once
// The layer and control panel (template 8376) of the laser machine: the list of the work's layers
// with their process types on top, the operator's console below it. The frame forwards its job
// operations here; F11 and Esc in the view land on Start and Stop.
//
// The panel runs in one of two modes, fixed when it is built: card mode drives the machine
// object; stand-alone mode (the frame's mode value above 0) sends one-number control codes to the
// stand-alone controller, which receives them only when the mode value is exactly 1. The frame
// keeps the stand-alone job state (0 stopped, 1 running, 2 paused); only the panel changes it.
//
// Number fields take only what reads whole as a finite number: other text is refused, the field
// shows the value it had, and nothing of it reaches the machine.
//
// The 50 ms timer only enables controls: it reads the state word, the simulation flag and the
// count of coordinate systems, and touches no card.
#include <QPointer>

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/shell/services/MachineSide.h"

class QTimer;

namespace shell {
class CGridListCtrl;
class TemplateDialog;
}  // namespace shell

namespace technics {
class MachinePlanning;
class Technics;
}  // namespace technics

namespace machine {

class Machine;
class LaserMachineApp;

// "Focus Position" (291): the material height; false when cancelled.
class FocusHeightDialog {
public:
    virtual ~FocusHeightDialog() = default;
    virtual bool Ask(double& height) = 0;
};
// Installed by the program (and by tests); not owned. Without one the datum runs unasked.
void SetFocusHeightDialog(FocusHeightDialog* dialog);

// What the panel keeps with the frame: the stand-alone mode value and the job state.
struct StandAloneJob {
    std::int32_t mode = 0;
    std::int32_t* state = nullptr;
};

class CDialogBarLaserLayerMgrFrom : public orvane::ControlPanel {
public:
    static constexpr int IDD = 8376;
    // Controls of the template.
    static constexpr int kLayerList = 8319, kUp = 8334, kDown = 8340, kAll = 332, kCalculate = 8212;
    static constexpr int kYPlus = 1043, kYMinus = 1050, kXMinus = 1044, kXPlus = 1049, kZPlus = 8257, kZMinus = 316;
    static constexpr int kDatum = 1062, kZDatum = 321, kSlow = 8208, kStep = 287;
    static constexpr int kLengthLabel = 437, kLength = 8216, kLaser = 325, kGas = 479, kShutter = 478;
    static constexpr int kPowerLabel = 438, kPower = 233, kTimesLabel = 500, kTimes = 565;
    static constexpr int kDelayLabel = 8225, kDelay = 300, kFeedOptions = 305;
    static constexpr int kRunBox = 291, kClipBox = 272, kImmediate = 269;
    static constexpr int kStart = 275, kPause = 279, kStop = 8217;
    static constexpr int kMachineLabel = 465, kMachineList = 8041, kDownLoad = 309;
    static constexpr int kTimerId = 10;
    static constexpr int kTimerMilliseconds = 50;
    // A continuous jog runs this far unless released, mm.
    static constexpr double kContinuousJogLength = 10000.0;

    // The clock of the stop guard, whole seconds.
    using Clock = std::function<std::int64_t()>;

    CDialogBarLaserLayerMgrFrom(Machine& machine, StandAloneJob job, QWidget* parent = nullptr);
    ~CDialogBarLaserLayerMgrFrom() override;

    // Builds the controls from the template and runs the first update; false without template.
    bool Create();
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // The frame's job operations.
    void UpdateFromMachine() override;
    void ApplyRunSettings() override;
    void Start() override;
    void Pause() override;
    void Stop() override;

    void OnRunBox();
    void OnClipBox();
    void OnCalculate();
    void OnStep();
    // A click of Slow or Immediate (click true), or an edit of Length, Times or Delay.
    void OnRunOptionChanged(bool click);
    void OnPowerChanged();
    void OnJogPress(int control);
    void OnJogRelease(int control);
    void OnDatum();
    void OnZDatum();
    void OnLaser();
    void OnGas();
    void OnShutter();
    void OnFeedOptions();
    void OnDownLoad();
    void FillMachineList();
    void OnMachineSelected(int index);
    void OnTimer();

    // The layer list.
    void RefreshLayerList();
    void OnLayerModeChanged(int row, int column);
    void OnLayerTimesChanged(int row, int times);
    void OnLayerOutputToggled(int state);
    void OnLayerDoubleClick(int row);
    void OnLayerUp();
    void OnLayerDown();
    void OnApplyToAllLayers();

    // Calculate, Datum, Start, Pause and Stop: at 800 x 600, with the attribute bar below the
    // panel, the panel keeps about 210 pixels and these lay below the part in sight.
    QWidget* PinnedControls() const override { return pinned_.data(); }

    QWidget* Item(int control) const;
    shell::CGridListCtrl* LayerList() const;
    bool LaserOn() const { return laserOn_ != 0; }
    bool JogHeld() const { return jogHeld_ != 0; }
    std::int32_t WorkFile() const { return workFile_; }

private:
    bool StandAlone() const { return job_.mode > 0; }
    // True when the controller took the code; a refusal is told.
    bool SendCode(int code);
    void SetJobState(std::int32_t state) const;
    std::int32_t JobState() const;
    bool Idle() const;
    bool Busy() const;
    // A replay of the output data on the view (Simulate) runs: Start, Pause and Stop act on it.
    bool Replaying() const;
    LaserMachineApp* App() const;
    technics::MachinePlanning* DataApp() const;
    void MarkLevel(int level) const;

    void BuildForm();
    // Moves the pinned controls out of the form into their strip, Calculate and Datum above the
    // job's three buttons, and closes the form over the row those left.
    void PinJobControls();
    void ConnectControls();
    void Localize();
    void SetupModeControls();

    std::string Text(int control) const;
    void SetText(int control, const std::string& text);
    bool Checked(int control) const;
    void SetChecked(int control, bool checked);
    void Enable(int control, bool enable);
    void Show(int control, bool show);
    void SetCaption(int control, int text);

    // The controls into the panel's values: check boxes as they are, number fields when they hold
    // a number (else the field gets the kept text back).
    void TakeValues();
    void TakeNumber(int control, std::string& kept, bool whole);
    // The panel's values into the controls.
    void ShowValues();
    // The data side's run settings written and its change level stored.
    void WriteRunSettings() const;

    void LaserOff();
    void RunOnSecondSystem(const std::function<void(class CoordSystem&)>& action);

    // Layer list helpers.
    bool ListMayChange() const;
    std::vector<int> SelectedRows() const;
    std::int32_t LayerOfRow(int row) const;
    technics::Technics* TechnicsNamed(const std::string& name) const;
    void FillLayerRow(int row, std::int32_t layer, const std::vector<std::string>& choices);
    std::vector<std::string> TechnicsChoices() const;
    // Shows or hides the drawing layer of the code for the output flag; true when it changed.
    bool MatchLayerVisibility(std::int32_t layer, bool output) const;
    void RefreshDrawing() const;
    void MoveSelectedRows(int step);
    void SelectRows(const std::vector<int>& rows);

    Machine& machine_;
    StandAloneJob job_;
    Clock clock_;
    shell::TemplateDialog* form_ = nullptr;
    // Once the frame holds the strip, the frame's page owns it.
    QPointer<QWidget> pinned_;
    // The form's controls by number, each searched for once: the timer enables thirty of them
    // twenty times a second, and a search of the form for each was most of an idle program's work.
    mutable std::map<int, QPointer<QWidget>> items_;
    QTimer* timer_ = nullptr;

    std::int32_t hideNoOutput_ = 0;
    std::int32_t slow_ = 0;
    std::int32_t step_ = 0;
    std::int32_t jogHeld_ = 0;
    std::int64_t lastStop_ = 0;
    std::int32_t pulseTest_ = 0;
    std::int32_t laserOn_ = 0;
    std::int32_t workFile_ = 1;
    std::int32_t gasOpen_ = 0;
    std::int32_t shutter_ = 1;
    std::int32_t gasAndShutter_ = 0;
    std::int32_t splitBlock_ = 0;
    std::string power_;
    std::string length_;
    std::string times_ = "1";
    std::string delay_ = "0";
    std::int32_t immediate_ = 0;
    // Pause's and Stop's last enabling, kept while a first-variant card is busy.
    bool filling_ = false;
};

}  // namespace machine
