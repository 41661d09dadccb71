// The layer and control panel on the tracking card, the two-axis table and the Z lift: job
// control, the hand switches and jogs, the timer's enabling, the stand-alone controller's codes
// through the simulated kmx50ls, and the layer list over a data side of four layers. The card's
// log and the simulated library's log are the oracles.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/machine/CutFrameOptions.h"
#include "app/machine/LaserMachineApp.h"
#include "app/machine/base/MachineWindows.h"
#include "app/machine/cards/LaserOutputs.h"
#include "app/machine/cards/Step40Family.h"
#include "app/machine/panel/LaserControlPanel.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/Kmx50LsDriver.h"
#include "app/shell/services/ProjectServices.h"
#include "app/technics/LaserDataApp.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"
#include "shell/widgets/CGridListCtrl.h"
#include "tests/app/machine/OutputModuleTestSupport.h"
#include "tests/app/shell/services/SimulatedKmx50.h"
#include "tests/core/CoreTestSupport.h"

namespace machine {
namespace {

using machine_test::PathRecord;
using Log = std::vector<std::string>;
using Panel = CDialogBarLaserLayerMgrFrom;

// The initialiser registers the environment before main runs the tests, so it is set up ahead of
// the first widget. gtest takes ownership and deletes it; the pointer is kept only to have
// something to initialise.
[[maybe_unused]] testing::Environment* const kQt =
    testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

// The tracking card that also logs the power text of every record to output 1.
class PowerCard : public machine_test::TrackingCard {
public:
    static constexpr const char* kTypeName = "PowerCard";
    using TrackingCard::TrackingCard;
    // The power is logged before the base logs the write, so "Power(37.5)" stands directly ahead
    // of "WriteOutput(1,1,1)". The parameters are copied because the command is const.
    int WriteOutput(std::int16_t output, const technics::OutputCommandRecord& command) override {
        technics::ParamList params = command.params;
        if (output == kPowerOutputId)
            Log("Power(" + params.GetParam(kLaserParamGroup, "LASERPOWER_WORKPOWER", "") + ")");
        return TrackingCard::WriteOutput(output, command);
    }
};

// A process type whose Mode, Speed and Power columns show its caption and the layer's "Speed"
// and "Power", which start from its program-wide "Speed" and "Power".
class ColumnTechnics : public technics::Technics {
public:
    ColumnTechnics(const char* typeKey, const char* name) {
        code = typeKey;
        caption = name;
    }
    // The section is the type's own code, and the default speed differs by type: 10 for
    // TECHNICS_ORVANE, 300 for the other. The speed shown in a row therefore tells which type's
    // settings a layer started from.
    int ReadGlobalSettings() override {
        speed_ = orvane::ReadProfileString(code, "Speed", code == "TECHNICS_ORVANE" ? "10" : "300");
        return 1;
    }
    int WriteLayerSettings() override {
        WriteTechnicsMode();
        shell::WriteIniString(settingsFile, LayerSection(), "Speed", speed_);
        return 1;
    }
    int ReadLayerSettings() override {
        speed_ = shell::ReadIniString(settingsFile, LayerSection(), "Speed", "0");
        return 1;
    }
    // The dialog's answer; 1 or 2 has the program-wide settings written.
    static inline std::int16_t dialogAnswer = 0;
    // These are static because the factory makes the objects and a test never sees them. They keep
    // their values between tests, so a test that relies on them sets them first.
    static inline int globalWrites = 0;
    // The speed is written before the answer and whatever the answer is. A row that shows 99 after
    // the dialog was therefore read again from the layer's settings.
    std::int16_t EditModal() override {
        shell::WriteIniString(settingsFile, LayerSection(), "Speed", "99");
        return dialogAnswer;
    }
    int WriteGlobalSettings() override {
        ++globalWrites;
        return 1;
    }
    int FormatValues(std::vector<std::string>& values) override {
        // The values are read again at each call, so a row shows what the layer's section holds
        // now and not what the object remembers. The vector must already have at least four
        // places.
        ReadLayerSettings();
        values[1] = caption;
        values[2] = speed_;
        values[3] = "50";
        return 1;
    }

private:
    std::string speed_;
};
// The blanks around the caption are deliberate input: the list is expected to show "Cut", so the
// panel has to trim it.
std::unique_ptr<technics::Technics> MakeCut() { return std::make_unique<ColumnTechnics>("TECHNICS_ORVANE", " Cut "); }
std::unique_ptr<technics::Technics> MakeMark() {
    return std::make_unique<ColumnTechnics>(technics::kTechnicsLaserEngrave.data(), "Mark");
}

// Layers 10, 20, 30 and 40 without items.
class FourLayers : public technics::WorkSource {
public:
    bool Open(const std::string&, IZvApplication*, int32_t) override { return true; }
    // The colour of a table is the layer's code, so these four tables become the layers 10 to 40,
    // in this order. The summary takes ownership of each table.
    int ReadInfo(kestrix::ImportData& summary) override {
        for (int32_t layer : {10, 20, 30, 40}) {
            auto table = std::make_unique<kestrix::AttribTable>();
            table->colour = layer;
            summary.tables.push_back(std::move(table));
        }
        return 1;
    }
    int ReadItems(int32_t, kestrix::GeoEntityList&) override { return 1; }
};

class FrameCutAnswer : public CutFrameOptionsDialog {
public:
    CutFrameAnswer Run(CutFrameFields& fields) override {
        // The failure is thrown before the fields change, as from a dialog that never got to an
        // answer.
        if (!failure.empty()) throw com::ComError(E_FAIL, GUID_NULL, failure);
        // The fields are overwritten even when the answer is Closed, so a test can tell whether
        // the panel drops the values of a closed dialog. The first field is the power, 11.
        fields = {"11", "12", "3.5", "14"};
        return answer;
    }
    CutFrameAnswer answer = CutFrameAnswer::Closed;
    std::string failure;  // when set, the dialog fails with it
};

class ControlPanelTest : public machine_test::OutputModuleTest {
protected:
    // The order matters: the card and process types are registered before anything is made from
    // them, the data side stands before Start creates the machine, and the table is homed last.
    // Tests begin with a homed, idle machine, and only a homed table jogs fast.
    void SetUp() override {
        OutputModuleTest::SetUp();
        RegisterCardCreator(PowerCard::kTypeName, [](std::string_view name) -> std::unique_ptr<MotionCard> {
            auto card = std::make_unique<PowerCard>(std::string(name));
            // Made() gets a plain pointer, while the card itself belongs to the returned
            // unique_ptr and so to its receiver.
            machine_test::RecordingCard::Made().push_back(card.get());
            return card;
        });
        Set("MotionCard_0", "MotionCard_Name", PowerCard::kTypeName);
        WriteJobOf(machine_test::ListBuilder(10).Add(PathRecord(100, {{1, 1}})));
        // Registering hands back the creator that was in place. It is kept because the factory's
        // table outlives the test and TearDown has to put it back.
        previousCut_ = technics::RegisterTechnicsClass("TECHNICS_ORVANE", MakeCut);
        previousMark_ = technics::RegisterTechnicsClass(technics::kTechnicsLaserEngrave, MakeMark);
        Set("Technics", "CreateTechnicsCodeNumber", "2");
        Set("Technics", "CreateTechnicsCodeDefaultMode", "TECHNICS_ORVANE");
        Set("CreateTechnicsCode_0", "CreateTechnicsCodeName", "TECHNICS_ORVANE");
        Set("CreateTechnicsCode_1", "CreateTechnicsCodeName", technics::kTechnicsLaserEngrave);
        data_ = std::make_unique<technics::LaserDataApp>(std::make_unique<FourLayers>());
        data_->Init();
        data_->SetWork(Work());
        data_->SyncLayerTechnics();
        g_DataApp = data_.get();
        // The hook stands in for saving: it records the mode asked for and gives the test's
        // answer. It captures the fixture, so TearDown must clear it before the fixture dies.
        orvane::TheProjectOperations().saveProject = [this](int mode) {
            saves_.push_back(mode);
            return saveAnswer_;
        };
        SetCutFrameOptionsDialog(&frameCut_);
        Start();
        ASSERT_EQ(machine_.CoordSystems().At(0)->GoHome(1), 1);
        machine_.SetState(MACHINE_IDLE);
    }
    void TearDown() override {
        // The panel goes first. It refers to the machine and to the fixture's job state, and
        // closing it may still switch the laser off on the card, which needs a live machine.
        panel_.reset();
        SetCutFrameOptionsDialog(nullptr);
        orvane::TheProjectOperations().saveProject = nullptr;
        g_DataApp = nullptr;
        data_->Exit();
        data_.reset();
        machine_.Destroy();
        // The test's creators are replaced only after the data side and the machine are gone, so
        // nothing made from them is left when the former ones return.
        technics::RegisterTechnicsClass("TECHNICS_ORVANE", previousCut_);
        technics::RegisterTechnicsClass(technics::kTechnicsLaserEngrave, previousMark_);
        OutputModuleTest::TearDown();
    }
    // The panel in the mode given, its clock at now_; the card's log starts empty.
    Panel& MakePanel(std::int32_t mode = 0) {
        // The panel gets the address of jobState_, so its changes to the job state show in the
        // fixture directly. A former panel is destroyed by this assignment, after the new one is
        // constructed.
        panel_ = std::make_unique<Panel>(machine_, StandAloneJob{mode, &jobState_});
        panel_->SetClock([this] { return now_; });
        EXPECT_TRUE(panel_->Create());
        // Clearing comes last, so neither the creation of this panel nor the closing of a former
        // one leaves entries in the log.
        Tracking().log.clear();
        return *panel_;
    }
    void Type(int control, const char* text) {
        auto* edit = qobject_cast<QLineEdit*>(panel_->Item(control));
        ASSERT_NE(edit, nullptr);
        // setText does not emit editingFinished, so a test that types a value also calls the
        // panel's handler itself.
        edit->setText(text);
    }
    std::string Shown(int control) const {
        return qobject_cast<QLineEdit*>(panel_->Item(control))->text().toStdString();
    }
    LaserMachineApp& App() { return dynamic_cast<LaserMachineApp&>(*machine_.Application()); }
    // Adds the row to the list's selection, as a control click does.
    static void Select(shell::CGridListCtrl& list, int row) {
        // Select without Clear keeps the rows already selected, so several calls build a block. A
        // test that wants one row alone has to clear the selection first.
        list.selectionModel()->select(list.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // This view of the log leaves out the motion entries, so a test can compare outputs, powers
    // and delays as one exact sequence.
    Log Outputs() { return Logged({"WriteOutput", "Power", "Delay"}); }

    std::unique_ptr<technics::LaserDataApp> data_;
    std::unique_ptr<Panel> panel_;
    std::vector<int> saves_;
    // 1 lets the command go on after the save; 0 is a save the operator cancelled.
    int saveAnswer_ = 1;
    // 0 means no stand-alone job, 1 a running one and 2 a paused one. The panel writes it through
    // the pointer it was given.
    std::int32_t jobState_ = 0;
    // The panel's clock in seconds. It moves only when a test changes it, so times in the tests do
    // not depend on the speed of the host.
    std::int64_t now_ = 1000;
    FrameCutAnswer frameCut_;
    technics::TechnicsCreator previousCut_ = nullptr;
    technics::TechnicsCreator previousMark_ = nullptr;
};

// ------------------------------------------------------------------------------ job control

TEST_F(ControlPanelTest, StartResumesAPausedJobWithoutSavingAndLeavesARunningOneAlone) {
    Panel& panel = MakePanel();
    // The output file's write time is taken before the starts. If it is unchanged afterwards,
    // neither start wrote the job out again.
    const auto written = std::filesystem::last_write_time(OutputFile());
    for (const std::int32_t state : {MACHINE_PAUSED, MACHINE_RUNNING}) {
        machine_.SetState(state);
        panel.Start();
        EXPECT_EQ(machine_.GetState(), MACHINE_RUNNING);
    }
    EXPECT_TRUE(saves_.empty());
    EXPECT_EQ(std::filesystem::last_write_time(OutputFile()), written);
    EXPECT_TRUE(Tracking().log.empty());
}

// A stop one second after the start, which is also one second after the panel was made, ends
// the job where it is.
TEST_F(ControlPanelTest, StopRightAfterStartEndsTheJob) {
    Panel& panel = MakePanel();
    // The card reports that it is not done, so the job cannot end by itself and only Stop can end
    // it.
    Tracking().isDoneAnswers = {0};
    int calls = 0;
    // The hook runs inside the wait of Start, so Stop is called while Start is still on the stack,
    // as a click during a job would. It acts on the first call only.
    Tracking().onIsDone = [&](int) {
        const int call = ++calls;
        if (call == 1) {
            now_ += 1;
            panel.Stop();
        }
        if (call > 50) Tracking().isDoneAnswers = {1};  // a stop that was ignored lets the job end
    };
    panel.Start();
    // Start has returned by now, so the checks see the finished job: one save for output, an idle
    // machine, and no table line sent after the card's "Stop".
    EXPECT_EQ(saves_, std::vector<int>{orvane::kSaveForOutput});
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    const Log& log = Tracking().log;
    const auto stop = std::find(log.begin(), log.end(), "Stop");
    ASSERT_NE(stop, log.end());
    EXPECT_EQ(std::count_if(stop, log.end(), [](const std::string& e) { return e.rfind("MoveLine2", 0) == 0; }), 0);
}

TEST_F(ControlPanelTest, ACancelledSaveStopsStartRunBoxAndClipBoxBeforeTheMachine) {
    Panel& panel = MakePanel();
    saveAnswer_ = 0;
    // Each action must ask for the save once, which makes three saves in all, and give up before
    // any motion or output reaches the card.
    for (void (Panel::*action)() : {&Panel::Start, &Panel::OnRunBox, &Panel::OnClipBox}) {
        (panel.*action)();
        EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    }
    EXPECT_EQ(saves_.size(), 3U);
    EXPECT_EQ(Logged({"Move", "WriteOutput", "SetMoveMode", "StartSending"}), Log{});
}

// A command that fails behind a button of the panel reaches the operator as a message and the
// program goes on, as from the menus and keys: a barcode's refused serial number, thrown from the
// save for output, ended the program from Calculate and Start. Clicked as the operator clicks.
TEST_F(ControlPanelTest, AFailedCommandBehindAnyButtonReachesAMessage) {
    const std::string why = "the serial number 105 cannot be encoded";
    // The return type is spelled out because a lambda that only throws would be deduced as void
    // and would not fit a hook returning int.
    orvane::TheProjectOperations().saveProject = [&](int) -> int { throw com::ComError(E_FAIL, GUID_NULL, why); };
    // The clip box of the stand-alone controller opens its dialog, so there the dialog is what
    // fails. The same text is used so that one check covers all the cases.
    frameCut_.failure = why;
    struct ButtonCase {
        int control;
        std::int32_t mode;  // 0 the card, 1 the stand-alone controller
    };
    for (const ButtonCase& c :
         {ButtonCase{Panel::kStart, 0}, ButtonCase{Panel::kRunBox, 0}, ButtonCase{Panel::kClipBox, 0},
          ButtonCase{Panel::kCalculate, 0}, ButtonCase{Panel::kClipBox, 1}}) {
        Panel& panel = MakePanel(c.mode);
        auto* button = qobject_cast<QAbstractButton*>(panel.Item(c.control));
        ASSERT_NE(button, nullptr) << c.control;
        // A disabled button ignores click(), so the button is enabled here whatever the panel had
        // decided.
        button->setEnabled(true);
        const std::size_t before = Asked().size();
        button->click();
        const auto& asked = Asked();
        // Exactly one prompt may be added: none would mean that the failure was swallowed, two
        // that it was told twice. This is an ASSERT because the next lines look at the last
        // prompt.
        ASSERT_EQ(asked.size(), before + 1) << "button " << c.control << " in mode " << c.mode;
        EXPECT_EQ(asked.back().kind, ui::AskedPrompt::Kind::MessageBox);
        EXPECT_NE(asked.back().text.toStdString().find(why), std::string::npos) << asked.back().text.toStdString();
        EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    }
}

TEST_F(ControlPanelTest, ActionsThatNeedTheIdleMachineDoNothingWhileItWorks) {
    Panel& panel = MakePanel();
    const std::pair<const char*, void (Panel::*)()> actions[] = {
        {"laser", &Panel::OnLaser},         {"gas", &Panel::OnGas},        {"shutter", &Panel::OnShutter},
        {"datum", &Panel::OnDatum},         {"z datum", &Panel::OnZDatum}, {"run box", &Panel::OnRunBox},
        {"calculate", &Panel::OnCalculate}, {"down", &Panel::OnLayerDown},
    };
    for (const std::int32_t state : {MACHINE_PAUSED, MACHINE_RUNNING}) {
        for (const auto& [name, action] : actions) {
            SCOPED_TRACE(name);
            // The state is set anew before each action, so an action that changed it fails under
            // its own name and does not upset the ones after it.
            machine_.SetState(state);
            (panel.*action)();
            EXPECT_EQ(machine_.GetState(), state);
        }
    }
    EXPECT_TRUE(Tracking().log.empty());
    EXPECT_TRUE(saves_.empty());
    // The layer order counts as well: moving a layer down during a job would change the data being
    // put out.
    EXPECT_EQ(data_->WorkData().identifiers, (std::vector<int32_t>{10, 20, 30, 40}));
}

TEST_F(ControlPanelTest, PauseHoldsOnlyAWorkingMachine) {
    Panel& panel = MakePanel();
    // The first Pause meets an idle machine and must leave it idle; a pause taken there would let
    // the next Start resume a job that does not exist.
    panel.Pause();
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    machine_.SetState(MACHINE_RUNNING);
    panel.Pause();
    EXPECT_EQ(machine_.GetState(), MACHINE_PAUSED);
}

// ---------------------------------------------------------------------- laser, gas, shutter

TEST_F(ControlPanelTest, TheFeedButtonOpensTheFeedOptionsOfTheMachine) {
    // The maker takes the place of the machine's windows and records which machine was asked for.
    // The two Create functions are only there because the interface demands them.
    struct FeedMaker : MachineWindowMaker {
        QWidget* CreateSettingsPage(CoordSystem&, int&) override { return nullptr; }
        QWidget* CreateDebugWindow(QWidget*) override { return nullptr; }
        void ShowFeedOptions(Machine& machine, QWidget*) override { asked.push_back(&machine); }
        std::vector<Machine*> asked;
    } maker;
    SetMachineWindowMaker(&maker);
    Panel& panel = MakePanel();
    qobject_cast<QAbstractButton*>(panel.Item(Panel::kFeedOptions))->click();
    // The maker is a local object, so it is taken out again before the test returns.
    SetMachineWindowMaker(nullptr);
    EXPECT_EQ(maker.asked, std::vector<Machine*>{&machine_});
}

TEST_F(ControlPanelTest, PulseTestFiresForTheClickTimeAtTheEditsPower) {
    // With type 1 a click gives a timed pulse instead of a toggle. The expected order is the
    // point: the power is set first, then output 0 goes on, 0.25 passes and output 0 goes off, so
    // the laser is not left on.
    Set("MachineControl", "TestOpenLaserType", "1");
    Set("MachineControl", "ClickLaserTime", "0.25");
    Panel& panel = MakePanel();
    Type(Panel::kPower, "37.5");
    panel.OnLaser();
    EXPECT_EQ(Outputs(),
              (Log{"Power(37.5)", "WriteOutput(1,1,1)", "WriteOutput(0,0,1)", "Delay(0.25)", "WriteOutput(0,0,0)"}));
    EXPECT_FALSE(panel.LaserOn());
}

TEST_F(ControlPanelTest, TheLaserToggleGoesOffOnStopAndWhenThePanelCloses) {
    Panel& panel = MakePanel();
    panel.OnLaser();
    EXPECT_TRUE(panel.LaserOn());
    EXPECT_EQ(Outputs().back(), "WriteOutput(0,0,1)");
    panel.Stop();
    EXPECT_EQ(Outputs().back(), "WriteOutput(0,0,0)");
    EXPECT_FALSE(panel.LaserOn());
    panel.OnLaser();
    // The laser is on at this moment, so the last write can only come from the panel's closing.
    // The reference to the panel is dead from here on; only the card's log is read.
    panel_.reset();
    EXPECT_EQ(Outputs().back(), "WriteOutput(0,0,0)");
}

TEST_F(ControlPanelTest, GasAndShutterToggleTheirOutputsAndTheShutterStartsClosing) {
    Panel& panel = MakePanel();
    // A fresh panel's first shutter click writes 1 to output 7 and the second writes 0. Gas does
    // the same on output 2, independently of the shutter.
    panel.OnShutter();
    panel.OnShutter();
    panel.OnGas();
    panel.OnGas();
    EXPECT_EQ(Outputs(), (Log{"WriteOutput(7,7,1)", "WriteOutput(7,7,0)", "WriteOutput(2,2,1)", "WriteOutput(2,2,0)"}));
}

// Text that is no finite number is refused: the field shows the old value and the card gets
// nothing made of it.
TEST_F(ControlPanelTest, NumberFieldsRefuseTextThatIsNoNumber) {
    Panel& panel = MakePanel();
    // 42 is taken first, so a refused text has a value to fall back to that is neither zero nor
    // the default.
    Type(Panel::kPower, "42");
    panel.OnPowerChanged();
    // The texts cover what a loose parser would let through: "nan" and "inf" parse as doubles,
    // "12x" starts with a number, and an empty text may be read as 0.
    for (const char* text : {"abc", "nan", "inf", "", "12x"}) {
        SCOPED_TRACE(text);
        Type(Panel::kPower, text);
        panel.OnPowerChanged();
        EXPECT_EQ(Shown(Panel::kPower), "42");
        Type(Panel::kTimes, text);
        Type(Panel::kDelay, text);
        Type(Panel::kLength, text);
        panel.ApplyRunSettings();
        EXPECT_EQ(Shown(Panel::kTimes), "1");
    }
    // Only the first, valid entry may reach the card. A refused text must not send the old power
    // again either.
    EXPECT_EQ(Logged({"Power"}), Log{"Power(42)"});
    EXPECT_EQ(App().testLaserPower, 42.0);
    EXPECT_EQ(data_->outputTimes, 1);
    EXPECT_EQ(App().testMoveLength, 10.0);
}

TEST_F(ControlPanelTest, RunSettingsRaiseTheChangeLevelOnlyWhenTheyChange) {
    Panel& panel = MakePanel();
    data_->Technics().MarkModified(0);
    data_->Fields().changeLevel = 0;
    // The fields still hold the current values, so this first call must find nothing changed and
    // leave the level at 0.
    panel.ApplyRunSettings();
    EXPECT_EQ(data_->Technics().GetModifiedLevel(), 0);
    Type(Panel::kTimes, "3");
    panel.ApplyRunSettings();
    EXPECT_EQ(data_->outputTimes, 3);
    EXPECT_EQ(data_->Technics().GetModifiedLevel(), 0);  // written to the twin, so level 1 is done
    EXPECT_EQ(shell::ReadIniString(Twin(), "Technics_Laser_Data", "OutputTimes", ""), "3");
}

// ------------------------------------------------------------------------------ stand-alone

TEST_F(ControlPanelTest, StandAloneStartPauseStartSendsTheWorkFileAndItsCodes) {
    ASSERT_EQ(g_Kmx50LsDriver.Bind(), 0);
    // The simulated library keeps its log and answers beyond a single test, so Reset is called
    // before the calls that count.
    shell_test::SimulatedKmx50 library;
    library.Reset();
    Panel& panel = MakePanel(1);
    panel.Start();
    EXPECT_EQ(jobState_, 1);
    panel.Pause();
    EXPECT_EQ(jobState_, 2);
    panel.Start();
    EXPECT_EQ(jobState_, 1);
    // The first Start opens work file 1 and sends code 1, Pause sends 3, and the second Start
    // sends 4. The file is not opened again, because code 4 resumes the paused job.
    EXPECT_EQ(library.Log(),
              (Log{"Kmx50_open_file(1)", "Kmx50_control_func(1)", "Kmx50_control_func(3)", "Kmx50_control_func(4)"}));
    EXPECT_TRUE(Tracking().log.empty());
    // The driver is global, so each test that binds it unbinds it at the end.
    g_Kmx50LsDriver.Unbind();
}

// The controller's job state follows only the codes it took: a refused code is told and changes
// nothing, and Pause is open only while the job runs.
TEST_F(ControlPanelTest, StandAloneCodesTheControllerRefusesAreToldAndKeepTheJobState) {
    ASSERT_EQ(g_Kmx50LsDriver.Bind(), 0);
    shell_test::SimulatedKmx50 library;
    library.Reset();
    Panel& panel = MakePanel(1);
    // The buttons are enabled by the timer's handler, so it is run before the button is asked;
    // otherwise the answer would be that of the last tick.
    const auto pauseOpen = [&] {
        panel.OnTimer();
        return panel.Item(Panel::kPause)->isEnabled();
    };
    EXPECT_FALSE(pauseOpen());
    panel.Start();
    EXPECT_EQ(jobState_, 1);
    EXPECT_TRUE(pauseOpen());
    // An answer of 1 is a refusal and 0 an acceptance. The answer stays set, so both Pause and
    // Stop below are refused, and each must tell it once.
    library.SetAnswer("Kmx50_control_func", 1);
    const std::size_t before = Messages().size();
    panel.Pause();
    EXPECT_EQ(jobState_, 1);
    panel.Stop();
    EXPECT_EQ(jobState_, 1);
    ASSERT_EQ(Messages().size(), before + 2);
    EXPECT_EQ(Messages().back(), "The stand-alone controller refused the command !");
    library.SetAnswer("Kmx50_control_func", 0);
    panel.Pause();
    EXPECT_EQ(jobState_, 2);
    EXPECT_FALSE(pauseOpen());
    // A refused resume must leave the job paused at 2. If the state went to 1 here, Pause would
    // open for a job that stands still.
    library.SetAnswer("Kmx50_control_func", 1);
    panel.Start();
    EXPECT_EQ(jobState_, 2);
    EXPECT_EQ(Messages().size(), before + 3);
    g_Kmx50LsDriver.Unbind();
}

TEST_F(ControlPanelTest, StandAloneClipBoxKeepsTheValuesOnlyWhenCutOrSaveClosedIt) {
    ASSERT_EQ(g_Kmx50LsDriver.Bind(), 0);
    shell_test::SimulatedKmx50 library;
    Panel& panel = MakePanel(1);
    struct Case {
        CutFrameAnswer answer;
        double power;
        Log codes;
    };
    // The dialog offers power 11 in all three cases. Closed keeps the stored 40, Save keeps 11
    // without sending a code, and Cut keeps 11 and sends code 6.
    const Case cases[] = {
        {CutFrameAnswer::Closed, 40, {}},
        {CutFrameAnswer::Save, 11, {}},
        {CutFrameAnswer::Cut, 11, {"Kmx50_control_func(6)"}},
    };
    for (const Case& c : cases) {
        // The stored power is put back for each case, since a case that saves leaves 11 behind and
        // would hide a failure in the next.
        Set("MachineControl", "ClipBoxPower", "40");
        library.Reset();
        frameCut_.answer = c.answer;
        panel.OnClipBox();
        EXPECT_EQ(App().clipBoxPower, c.power);
        EXPECT_EQ(shell::ParseDouble(orvane::ReadProfileString("MachineControl", "ClipBoxPower", "")), c.power);
        EXPECT_EQ(library.Log(), c.codes);
    }
    g_Kmx50LsDriver.Unbind();
}

// Every button speaks to the stand-alone controller through its code, and only in mode 1.
TEST_F(ControlPanelTest, StandAloneButtonsSendTheirCodesOnlyInModeOne) {
    ASSERT_EQ(g_Kmx50LsDriver.Bind(), 0);
    shell_test::SimulatedKmx50 library;
    // The codes stand in the order of the calls below: Stop 2, run box 5, datum 7, Z datum 15, the
    // six jogs 8, 9, 10, 11, 13 and 14, the release 12, and 16 for each laser click. In mode 2
    // neither the controller nor the card may hear anything.
    const std::pair<std::int32_t, Log> modes[] = {
        {1,
         {"Kmx50_control_func(2)", "Kmx50_control_func(5)", "Kmx50_control_func(7)", "Kmx50_control_func(15)",
          "Kmx50_control_func(8)", "Kmx50_control_func(9)", "Kmx50_control_func(10)", "Kmx50_control_func(11)",
          "Kmx50_control_func(13)", "Kmx50_control_func(14)", "Kmx50_control_func(12)", "Kmx50_control_func(16)",
          "Kmx50_control_func(16)"}},
        {2, {}},
    };
    for (const auto& [mode, codes] : modes) {
        SCOPED_TRACE(mode);
        Panel& panel = MakePanel(mode);
        library.Reset();
        // A running job is pretended after the panel is made, so the 0 checked below comes from
        // Stop, in mode 2 as well, where no code is sent.
        jobState_ = 1;
        panel.Stop();
        EXPECT_EQ(jobState_, 0);
        panel.OnRunBox();
        panel.OnDatum();
        panel.OnZDatum();
        for (int jog : {Panel::kYPlus, Panel::kYMinus, Panel::kXMinus, Panel::kXPlus, Panel::kZPlus, Panel::kZMinus})
            panel.OnJogPress(jog);
        panel.OnJogRelease(Panel::kZMinus);
        panel.OnLaser();
        panel.OnLaser();
        EXPECT_EQ(library.Log(), codes);
        EXPECT_TRUE(Tracking().log.empty());
        EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    }
    g_Kmx50LsDriver.Unbind();
}

// DownLoad opens the one controller's link on port 1 and starts its board when the link answers,
// then the file manager's answer is the work file that Start opens; with several machines the
// chosen one's link is already open, and outside mode 1 nothing is shown.
TEST_F(ControlPanelTest, DownLoadLinksTheOneControllerAndTakesTheChosenWorkFile) {
    ASSERT_EQ(g_Kmx50LsDriver.Bind(), 0);
    shell_test::SimulatedKmx50 library;
    // The file manager's window is the machine dialogs' own; here it answers the third work file.
    struct FileManagerMaker : MachineWindowMaker {
        QWidget* CreateSettingsPage(CoordSystem&, int&) override { return nullptr; }
        QWidget* CreateDebugWindow(QWidget*) override { return nullptr; }
        int RunStandAloneFileManager(Machine&, int, QWidget*) override {
            // The counter proves that the window was opened and 3 is the file it chose. Since 3
            // differs from the work file a panel starts with, a taken answer cannot be confused
            // with an untouched value.
            ++shown;
            return 3;
        }
        std::size_t shown = 0;
    } maker;
    SetMachineWindowMaker(&maker);
    struct Case {
        const char* name;
        std::int32_t mode;
        const char* machines;
        bool silent;
        Log calls;
        std::int32_t workFile;
    };
    // A silent port only skips the board's start: the file manager still opens and its choice is
    // taken. Mode 2 makes the link but shows no window and ends with work file 0, while card mode
    // keeps the starting value 1.
    const Case cases[] = {
        {"one machine", 1, "1", false, {"Kmx50_open_link(1,115200)", "Kmx50_init_board()"}, 3},
        {"no answer", 1, "1", true, {"Kmx50_open_link(1,115200)"}, 3},
        {"several machines", 1, "2", false, {}, 3},
        {"mode 2", 2, "1", false, {"Kmx50_open_link(1,115200)", "Kmx50_init_board()"}, 0},
        {"card mode", 0, "1", false, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set("Step40Card_0", "TJCardNumber", c.machines);
        Panel& panel = MakePanel(c.mode);
        library.Reset();
        // Reset comes before the answer is set, and it also drops the calls made while the panel
        // was created.
        library.SetAnswer("silent_port_1", c.silent ? 1 : 0);
        // The maker serves all the cases, so its counter is compared by difference.
        const std::size_t shown = maker.shown;
        panel.OnDownLoad();
        EXPECT_EQ(library.Log(), c.calls);
        EXPECT_EQ(panel.WorkFile(), c.workFile);
        EXPECT_EQ(maker.shown - shown, c.mode == 1 ? 1U : 0U);
    }
    SetMachineWindowMaker(nullptr);
    g_Kmx50LsDriver.Unbind();
}

// Machine 2 ("7") is on port 3; port 1 does not answer and port 2 holds machine "5".
TEST_F(ControlPanelTest, MachineSelectionLinksOnlyTheControllerThatNamesItself) {
    ASSERT_EQ(g_Kmx50LsDriver.Bind(), 0);
    shell_test::SimulatedKmx50 library;
    Set("Step40Card_0", "TJCardNumber", "3");
    // The names are the identities the controllers report, not their ports. Selecting index 1
    // therefore looks for identity 7, wherever it is connected.
    for (const auto& [index, name] : {std::pair{0, "4"}, std::pair{1, "7"}, std::pair{2, "9"}})
        Set("Step40Card_0", "TJCARD_NUMBER_" + std::to_string(index), name);
    Panel& panel = MakePanel(1);
    struct Case {
        int identityOfPort3;
        Log expected;
        std::size_t messages;
    };
    // The expected calls of one search over the three ports: a silent port is closed without
    // starting its board, a port with another identity is closed after being asked, and the
    // matching one stays open.
    const Log silent = {"Kmx50_open_link(1,115200)", "Kmx50_close_link(1)"};
    const Log other = {"Kmx50_open_link(2,115200)", "Kmx50_init_board()", "Kmx50_get_identity()",
                       "Kmx50_close_link(1)"};
    const Log found = {"Kmx50_open_link(3,115200)", "Kmx50_init_board()", "Kmx50_get_identity()"};
    Log twice;
    // When no port answers with 7, the search runs a second time before the operator is told. Here
    // port 3 holds identity 8, so it is closed at the end of each pass as well.
    for (int pass = 0; pass < 2; ++pass) {
        twice.insert(twice.end(), silent.begin(), silent.end());
        twice.insert(twice.end(), other.begin(), other.end());
        twice.insert(twice.end(), found.begin(), found.end());
        twice.push_back("Kmx50_close_link(1)");
    }
    Log once = silent;
    once.insert(once.end(), other.begin(), other.end());
    once.insert(once.end(), found.begin(), found.end());
    const Case cases[] = {{7, once, 0}, {8, twice, 1}};
    for (const Case& c : cases) {
        library.Reset();
        library.SetAnswer("silent_port_1", 1);
        library.SetAnswer("identity_port_2", 5);
        library.SetAnswer("identity_port_3", c.identityOfPort3);
        const std::size_t before = Messages().size();
        // The global selection starts at 0, so the 1 checked below was set by the call. It is kept
        // even when the machine cannot be reached.
        g_ConfigNumber = 0;
        panel.OnMachineSelected(1);
        EXPECT_EQ(g_ConfigNumber, 1);
        EXPECT_EQ(library.Log(), c.expected);
        EXPECT_EQ(Messages().size() - before, c.messages);
    }
    EXPECT_EQ(Messages().back(), "Can't connect device!");
    // The selection is global and would otherwise choose another configuration for the tests that
    // follow.
    g_ConfigNumber = 0;
    g_Kmx50LsDriver.Unbind();
}

// ------------------------------------------------------------------------------------ timer

TEST_F(ControlPanelTest, TheTimerOnlyEnablesAndStopStaysOpenWhileBusy) {
    Panel& panel = MakePanel();
    struct Case {
        std::int32_t state;
        bool start, pause, stop, laser;
    };
    // Start is open for a paused machine too, because there it resumes the job. Stop is open
    // whenever there is a job to end, and the laser only when there is none.
    const Case cases[] = {
        {MACHINE_IDLE, true, false, false, true},
        {MACHINE_RUNNING, false, true, true, false},
        {MACHINE_PAUSED, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        machine_.SetState(c.state);
        panel.OnTimer();
        EXPECT_EQ(panel.Item(Panel::kStart)->isEnabled(), c.start);
        EXPECT_EQ(panel.Item(Panel::kPause)->isEnabled(), c.pause);
        EXPECT_EQ(panel.Item(Panel::kStop)->isEnabled(), c.stop);
        EXPECT_EQ(panel.Item(Panel::kLaser)->isEnabled(), c.laser);
        EXPECT_EQ(panel.Item(Panel::kZDatum)->isEnabled(), c.laser);
    }
    // The handler runs at every tick, so it must not write to the card, whatever the state.
    EXPECT_TRUE(Tracking().log.empty());
}

// ---------------------------------------------------------------------------------- jogging

// The continuous jog's release stops the machine and waits; a step jog's release does nothing.
TEST_F(ControlPanelTest, JogReleaseEndsOnlyAContinuousJog) {
    Panel& panel = MakePanel();
    // The release waits for the machine to stand still; a card that reports done lets that wait
    // end.
    Tracking().isDoneAnswers = {1};
    // The running state is set by hand, so the release can be tested without a real jog in
    // progress.
    machine_.SetState(MACHINE_RUNNING);
    panel.OnJogRelease(Panel::kXPlus);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    EXPECT_FALSE(panel.JogHeld());
    qobject_cast<QAbstractButton*>(panel.Item(Panel::kStep))->setChecked(true);
    // setChecked does not emit clicked, so the handler of the Step button is called directly.
    panel.OnStep();
    panel.OnJogPress(Panel::kXPlus);
    // The step jog has already finished, so the state is set to running again. Had the release
    // stopped the machine, it would now be idle and no jog would be held.
    machine_.SetState(MACHINE_RUNNING);
    panel.OnJogRelease(Panel::kXPlus);
    EXPECT_EQ(machine_.GetState(), MACHINE_RUNNING);
    EXPECT_TRUE(panel.JogHeld());
}

// Z jogs borrow the lift: it is current while it moves, and the table is current again after.
TEST_F(ControlPanelTest, ZJogsMoveTheLiftAndGiveTheTableBack) {
    Panel& panel = MakePanel();
    CoordSystemManager& systems = machine_.CoordSystems();
    ASSERT_EQ(systems.GetCurrent(), systems.At(0));
    panel.OnJogPress(Panel::kZPlus);
    EXPECT_EQ(systems.GetCurrent(), systems.At(0));
    // The filter takes moves of axis 4, the lift, and the table's lines together, so a move of the
    // wrong system would show up as the first entry.
    const Log lift = Logged({"MoveAxis(4", "MoveLine2"});
    ASSERT_FALSE(lift.empty());
    EXPECT_EQ(lift.front().rfind("MoveAxis(4,", 0), 0U) << lift.front();
}

// X and Y jog fast only when Slow is off and the table is homed: the profile's speed is the
// table's hand speed, 200 or 50 mm/s, in pulses of 0.0078125 mm.
TEST_F(ControlPanelTest, XYJogsRunFastOnlyWhenNotSlowAndHomed) {
    struct Case {
        const char* name;
        bool slow;
        bool homed;
        long long speed;
    };
    // The expected speeds are 200 / 0.0078125 = 25600 and 50 / 0.0078125 = 6400. The case without
    // homing comes last, because nothing homes the table again after it.
    const Case cases[] = {
        {"fast", false, true, 25600},
        {"slow checked", true, true, 6400},
        {"not homed", false, false, 6400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting the table again forgets its datum.
        if (!c.homed) {
            ASSERT_EQ(machine_.CoordSystems().At(0)->Start(), 1);
        }
        Panel& panel = MakePanel();
        qobject_cast<QAbstractButton*>(panel.Item(Panel::kSlow))->setChecked(c.slow);
        for (int jog : {Panel::kXPlus, Panel::kXMinus, Panel::kYPlus, Panel::kYMinus}) {
            // The log is cleared for each direction, so exactly one profile belongs to each jog
            // and a second one would fail the count.
            Tracking().log.clear();
            panel.OnJogPress(jog);
            const Log profiles = Logged({"SetAxisProfile("});
            ASSERT_EQ(profiles.size(), 1U) << jog;
            long long axis = 0, start = 0, speed = 0;
            // The third number of the entry is the speed; the first two are the axis and the start
            // speed. Fewer than three numbers read means the entry has another form.
            ASSERT_EQ(std::sscanf(profiles[0].c_str(), "SetAxisProfile(%lld,%lld,%lld", &axis, &start, &speed), 3);
            EXPECT_EQ(speed, c.speed) << jog;
            EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
        }
    }
}

// ------------------------------------------------------------------------------- layer list

TEST_F(ControlPanelTest, TheListShowsEveryLayerWithItsTechnics) {
    Panel& panel = MakePanel();
    shell::CGridListCtrl& list = *panel.LayerList();
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetColumnCount(), 6);
    // Row 0 is layer 10 with its starting values: the caption without its blanks, the default
    // speed 10 of its type, the output flag set and one pass.
    EXPECT_EQ(list.GetCellText(0, 1), "Cut");
    EXPECT_EQ(list.GetCellText(0, 2), "10");
    EXPECT_EQ(list.GetCellValue(0, 4), 1);
    EXPECT_EQ(list.GetCellText(0, 5), "1");
}

TEST_F(ControlPanelTest, ChoosingAModeResetsTheLayerAndBecomesTheDefault) {
    Set(technics::kTechnicsLaserEngrave, "Speed", "250");
    Panel& panel = MakePanel();
    data_->Technics().MarkModified(0);
    shell::CGridListCtrl& list = *panel.LayerList();
    // The chosen text differs from the caption in case and has a trailing blank, yet it must still
    // select "Mark".
    list.SetCellChoice(0, 1, {"Cut", "Mark"}, "mark ");
    panel.OnLayerModeChanged(0, 1);
    // The files are read with an outside tool, so the check does not lean on the program's own ini
    // code. Its output ends with a newline, hence the one added to the expected text. If the tool
    // fails, the text is empty and the comparison fails.
    const auto crudini = [](const std::filesystem::path& file, const char* section, const char* key) {
        const std::string command = "crudini --get '" + file.string() + "' " + section + " " + key;
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
            pclose(pipe);
        }
        return text;
    };
    const std::string mark = std::string(technics::kTechnicsLaserEngrave) + "\n";
    EXPECT_EQ(crudini(Twin(), "TechnicsLayers_10", "TechnicsMode"), mark);
    EXPECT_EQ(crudini(SettingsFile(), "Technics", "CreateTechnicsCodeDefaultMode"), mark);
    // 250 is the program-wide speed of the new type. The layer's former speed of 10 must not
    // survive the change of mode.
    EXPECT_EQ(list.GetCellText(0, 2), "250");
    EXPECT_EQ(data_->Technics().GetModifiedLevel(), 2);
    // "Engrave" is no caption of the list, so the layer must keep the process type it has.
    list.SetCellChoice(0, 1, {"Cut", "Mark"}, "Engrave");
    panel.OnLayerModeChanged(0, 1);
    EXPECT_EQ(shell::ReadIniString(Twin(), "TechnicsLayers_10", "TechnicsMode", "") + "\n", mark);
}

// The arrows in an open Mode list only move its highlight: the layer keeps its process type
// until Enter takes the highlighted one, and Esc leaves it as it was.
TEST_F(ControlPanelTest, TheModeListChangesTheLayerOnlyOnEnter) {
    Panel& panel = MakePanel();
    // The panel is shown because the test sends real mouse and key events to its widgets.
    panel.show();
    shell::CGridListCtrl& list = *panel.LayerList();
    const auto mode = [this] { return shell::ReadIniString(Twin(), "TechnicsLayers_10", "TechnicsMode", ""); };
    const std::string cut = mode();
    ASSERT_EQ(list.GetCellText(0, 1), "Cut");
    const auto open = [&list] {
        // An item view takes its mouse events on the viewport, and the cell's rectangle is given
        // in the same coordinates.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.CellRect(0, 1).center());
        return list.ChoiceList();
    };
    QListWidget* choices = open();
    ASSERT_NE(choices, nullptr);
    ASSERT_NE(choices->currentItem(), nullptr);
    EXPECT_EQ(choices->currentItem()->text(), "Cut");
    QTest::keyClick(choices, Qt::Key_Down);
    // The list is still open and the settings unchanged, so moving the highlight has written
    // nothing.
    EXPECT_EQ(list.ChoiceList(), choices);
    EXPECT_EQ(mode(), cut);
    QTest::keyClick(choices, Qt::Key_Escape);
    EXPECT_EQ(list.ChoiceList(), nullptr);
    EXPECT_EQ(mode(), cut);
    EXPECT_EQ(list.GetCellText(0, 1), "Cut");
    // A widget given to deleteLater dies only when its deferred delete event is handled. No event
    // loop runs here, so the event is sent by hand before the list is opened again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    choices = open();
    ASSERT_NE(choices, nullptr);
    QTest::keyClick(choices, Qt::Key_Down);
    QTest::keyClick(choices, Qt::Key_Return);
    EXPECT_EQ(list.ChoiceList(), nullptr);
    EXPECT_EQ(mode(), technics::kTechnicsLaserEngrave);
    EXPECT_EQ(list.GetCellText(0, 1), "Mark");
}

TEST_F(ControlPanelTest, UpAndDownMoveTheSelectedBlockAndKeepItSelected) {
    struct Case {
        const char* name;
        std::vector<int> selected;
        void (Panel::*move)();
        std::vector<int32_t> order;
    };
    // Rows 1 and 2 of {10, 20, 30, 40} move down as one block: 40 goes above them, giving {10, 40,
    // 20, 30}. A block that already touches the end stays whole; its rows do not change places
    // among themselves.
    const Case cases[] = {
        {"down a block", {1, 2}, &Panel::OnLayerDown, {10, 40, 20, 30}},
        {"up a block", {1, 2}, &Panel::OnLayerUp, {20, 30, 10, 40}},
        {"down the last", {3}, &Panel::OnLayerDown, {10, 20, 30, 40}},
        {"up the first", {0}, &Panel::OnLayerUp, {10, 20, 30, 40}},
        {"down the last two", {2, 3}, &Panel::OnLayerDown, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order left by the former case is dropped and rebuilt, so each case starts from 10,
        // 20, 30, 40. The panel is made after that to show this order.
        data_->layerOrder.clear();
        data_->SyncLayerTechnics();
        Panel& panel = MakePanel();
        shell::CGridListCtrl& list = *panel.LayerList();
        for (int row : c.selected) Select(list, row);
        (panel.*c.move)();
        EXPECT_EQ(data_->WorkData().identifiers, c.order);
        EXPECT_EQ(data_->layerOrder, c.order);
        std::vector<int> selected;
        for (const auto& index : list.selectionModel()->selectedRows()) selected.push_back(index.row());
        std::sort(selected.begin(), selected.end());
        std::vector<int> expected = c.selected;
        // The selection has to follow the layers: rows {1, 2} become {2, 3} after a move down.
        // When the order did not change, the same rows stay selected.
        if (c.order != std::vector<int32_t>{10, 20, 30, 40})
            for (int& row : expected) row += c.move == &Panel::OnLayerDown ? 1 : -1;
        EXPECT_EQ(selected, expected);
    }
}

TEST_F(ControlPanelTest, TheSamePassCountAgainLeavesTheChangeLevel) {
    Panel& panel = MakePanel();
    Select(*panel.LayerList(), 1);
    data_->Technics().MarkModified(0);
    // The layer already has one pass, so this call changes nothing. An entry repeated by the grid
    // must not mark the job as changed.
    panel.OnLayerTimesChanged(1, 1);
    EXPECT_EQ(data_->Technics().GetModifiedLevel(), 0);
    // A real change goes to the section of layer 20, which is row 1, and raises the level to 2.
    panel.OnLayerTimesChanged(1, 4);
    EXPECT_EQ(data_->Technics().GetModifiedLevel(), 2);
    EXPECT_EQ(shell::ReadIniString(Twin(), "TechnicsLayers_20", "TechnicsWorkTimes", ""), "4");
}

TEST_F(ControlPanelTest, TheLayerDialogsAnswerIsTheChangeLevel) {
    Panel& panel = MakePanel();
    for (const std::int16_t answer : {0, 1, 2}) {
        SCOPED_TRACE(answer);
        ColumnTechnics::dialogAnswer = answer;
        ColumnTechnics::globalWrites = 0;
        // The level is cleared for each answer, so the value read afterwards is the one this
        // dialog gave.
        data_->Technics().MarkModified(0);
        panel.OnLayerDoubleClick(1);
        EXPECT_EQ(data_->Technics().GetModifiedLevel(), answer);
        EXPECT_EQ(ColumnTechnics::globalWrites, answer == 0 ? 0 : 1);
        // The row is shown anew for the answer 0 as well, since the dialog has written the layer's
        // speed by then.
        EXPECT_EQ(panel.LayerList()->GetCellText(1, 2), "99");
    }
}

// With hide-no-output the output flag also shows or hides the drawing's layer of the code's
// colour: on the list's rebuild and at every toggle. Without it the drawing is left alone. The
// flag is written either way and raises no change level.
TEST_F(ControlPanelTest, HideNoOutputMakesTheOutputFlagTheDrawingLayersVisibility) {
    auto application = core_test::Make<IZvApplication>(CLSID_ZvApplication);
    ASSERT_TRUE(application);
    com::ComPtr<IUxMap> map;
    ASSERT_EQ(application->GetMap(map.Put()), S_OK);
    com::ComPtr<ILayerObjectTable> table;
    ASSERT_EQ(map->get_LayerTable(table.Put()), S_OK);
    std::vector<com::ComPtr<IUxLayer>> drawn;
    // One drawing layer per layer of the list: a code without its own would find the nearest.
    for (const LONG code : {10, 20, 30, 40}) {
        auto layer = core_test::Make<IUxLayer>(CLSID_UxLayer);
        layer->put_LayerCode(code);
        layer->put_LayerType(UxFeatureLayer);
        auto symbol = core_test::Make<IUxSymbol>(CLSID_UxSymbol);
        // The layers are matched by the colour of their line symbol, so it gets the same number as
        // the layer's code in the list.
        symbol->put_LineColor(static_cast<OLE_COLOR>(code));
        layer->put_Symbol(symbol.Get());
        ASSERT_EQ(table->Add(layer.Get()), S_OK);
        drawn.push_back(layer);
    }
    const auto visible = [&] {
        std::vector<bool> shown;
        for (const auto& layer : drawn) {
            // The value starts as false, so a layer that cannot be asked counts as hidden.
            VARIANT_BOOL value = VARIANT_FALSE;
            layer->get_Visible(&value);
            shown.push_back(value != VARIANT_FALSE);
        }
        return shown;
    };
    g_ZvApplication = application.Get();
    struct Case {
        const char* hide;
        std::vector<bool> afterRebuild;
        std::vector<bool> afterToggles;
    };
    // With hiding on, the rebuild hides layer 20, whose flag is 0. Then row 0 is switched off and
    // row 1 on, so 10 disappears and 20 comes back. With hiding off, all four stay visible
    // throughout.
    const Case cases[] = {
        {"1", {true, false, true, true}, {false, true, true, true}},
        {"0", {true, true, true, true}, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hide);
        Set("LayerManager", "HideNoOutputLayer", c.hide);
        // The former case leaves layer 10 hidden, so every drawing layer is made visible again
        // first.
        for (const auto& layer : drawn) layer->put_Visible(VARIANT_TRUE);
        SetLayer(10, "TechnicsNeedOutput", "1");
        SetLayer(20, "TechnicsNeedOutput", "0");
        Panel& panel = MakePanel();
        EXPECT_EQ(visible(), c.afterRebuild);
        data_->Technics().MarkModified(0);
        shell::CGridListCtrl& list = *panel.LayerList();
        for (const auto& [row, state] : {std::pair{0, 0}, std::pair{1, 1}}) {
            // The toggle works on the selected rows and Select only adds to them, so row 0 would
            // be switched again along with row 1.
            list.clearSelection();
            Select(list, row);
            panel.OnLayerOutputToggled(state);
            EXPECT_EQ(list.GetCellValue(row, 4), state);
        }
        EXPECT_EQ(visible(), c.afterToggles);
        EXPECT_EQ(shell::ReadIniString(Twin(), "TechnicsLayers_10", "TechnicsNeedOutput", ""), "0");
        EXPECT_EQ(shell::ReadIniString(Twin(), "TechnicsLayers_20", "TechnicsNeedOutput", ""), "1");
        EXPECT_EQ(data_->Technics().GetModifiedLevel(), 0);
    }
    // The panel is closed while the application can still be reached; only then is the global
    // pointer cleared and the application ended.
    panel_.reset();
    g_ZvApplication = nullptr;
    VARIANT_BOOL done = VARIANT_FALSE;
    application->ExitInstance(&done);
}

TEST_F(ControlPanelTest, AllCopiesTheSelectedLayersSettingsToEveryLayer) {
    Panel& panel = MakePanel();
    // The speed is written behind the panel's back, so 77 reaches the rows only if the copy takes
    // it from the layer's settings and the list is then refreshed. Row 2 is layer 30, the source,
    // and must show 77 too.
    shell::WriteIniString(Twin(), "TechnicsLayers_30", "Speed", "77");
    Select(*panel.LayerList(), 2);
    panel.OnApplyToAllLayers();
    for (int row = 0; row < 4; ++row) EXPECT_EQ(panel.LayerList()->GetCellText(row, 2), "77") << row;
}

}  // namespace
}  // namespace machine
