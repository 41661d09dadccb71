/*
 * Tests the main frame as the program builds it: its bars, panes, keys, stored sizes, command
 * states and the path of commands to panel, view and machine. A test usually gets its frame from
 * MakeFrame, drives it through OnCommand, UpdateCommandUI or close, and then reads the outcome
 * from the widgets, the profile, the scripted prompts or the global data side. Whatever the frame
 * reads while it is built, such as settings, a stored bar size or a machine with its own panel,
 * has to be in place before MakeFrame. Callbacks put into TheProjectOperations capture locals of
 * the test, so they are cleared before the test returns.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "app/shell/frame/FrameToolbars.h"
#include "app/shell/frame/WorkControl.h"
#include "app/shell/mapdata/MapDataExchange.h"
#include "app/shell/program/AppProfile.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/services/ProjectServices.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/localisation/ResourceCatalogue.h"
#include "shell/widgets/CFlatToolBar.h"
#include "shell/widgets/CTabDockingBar.h"
#include "tests/app/shell/frame/FrameTestSupport.h"

namespace {

using frame_test::FrameTest;
using orvane::CMainFrame;

// The expected DumpToolbar result per bar. Whole vectors are compared, so order, count and the
// zeros must match: moving a button fails the test just as removing one does.
const std::vector<std::pair<int, std::vector<int>>> kToolbarButtons = {
    {orvane::kStandardBar, {6030, 6060, 6040, 0, 7104, 0, 7114, 7007, 7014, 7013, 7015, 7010, 7009, 0, 7029, 7030}},
    {orvane::kTechnicsBar, {7037, 7040, 7100, 0, 6070, 6110, 6090}},
    {orvane::kEditBar,
     {7099, 7017, 7098, 7024, 7050, 0, 7097, 7103, 7035, 7512, 7033, 0, 7096, 7510, 0, 7076, 7315, 7311}},
    {orvane::kAlignBar, {7053, 7054, 7055, 7056, 7058, 7057, 7059, 0, 7625}},
    {orvane::kLayersBar, {7601, 7602, 7603, 7604, 7605, 7606, 7607, 7608, 7609, 7610,
                          7611, 7612, 7613, 7615, 7616, 7617, 7626, 7618, 7619, 7620}},
};

// The parameter is the MainFaceType text that MakeFrame writes into the settings, not a number.
class FaceTest : public FrameTest, public testing::WithParamInterface<const char*> {};

TEST_P(FaceTest, FacesZeroAndOneBuildTheBarsPanelAndWorkControl) {
    CMainFrame& frame = MakeFrame(GetParam());
    for (const auto& [barNumber, buttons] : kToolbarButtons) {
        const QToolBar* bar = frame.Toolbar(barNumber);
        // Asserted rather than expected, because the next line dereferences the bar.
        ASSERT_NE(bar, nullptr) << barNumber;
        EXPECT_EQ(orvane::DumpToolbar(*bar), buttons) << barNumber;
    }
    EXPECT_EQ(frame.toolBarArea(frame.Toolbar(orvane::kStandardBar)), Qt::TopToolBarArea);
    EXPECT_EQ(frame.toolBarArea(frame.Toolbar(orvane::kTechnicsBar)), Qt::TopToolBarArea);
    EXPECT_EQ(frame.toolBarArea(frame.Toolbar(orvane::kEditBar)), Qt::LeftToolBarArea);
    EXPECT_EQ(frame.toolBarArea(frame.Toolbar(orvane::kAlignBar)), Qt::BottomToolBarArea);
    EXPECT_EQ(frame.toolBarArea(frame.Toolbar(orvane::kLayersBar)), Qt::BottomToolBarArea);
    std::vector<uint32_t> colours;
    // The codes 10, 20 and so on up to 200 give twenty colours, and the bar must hold them in that
    // same order.
    for (int16_t code = 10; code <= 200; code += 10) colours.push_back(orvane::LayerColorByCode(code));
    EXPECT_EQ(frame.LayersToolbar()->Colors(), colours);
    ASSERT_NE(frame.Panel(), nullptr);
    EXPECT_EQ(shell::ControlNumber(frame.Panel()), 8001);
    EXPECT_EQ(frame.TabDockingBar()->Pages().size(), 1u);
    EXPECT_FALSE(frame.TabDockingBar()->TabsShown());
    EXPECT_EQ(frame.dockWidgetArea(frame.TabDockingBar()), Qt::RightDockWidgetArea);
    // The frame itself becomes the global work control, which WorkControlReachesThePanel relies on
    // when it calls through g_WorkControl.
    EXPECT_EQ(g_WorkControl, static_cast<IWorkControl*>(&frame));
    // The attribute bar of the object-extension library, docked on the right and empty.
    ASSERT_NE(frame.AttribEditManager(), nullptr);
    // The tab docking bar is a dock widget too, so the attribute bar is picked out by its control
    // number and not by its type.
    QDockWidget* attribBar = nullptr;
    for (auto* bar : frame.findChildren<QDockWidget*>())
        if (shell::ControlNumber(bar) == orvane::kAttribBar) attribBar = bar;
    ASSERT_NE(attribBar, nullptr);
    EXPECT_EQ(frame.dockWidgetArea(attribBar), Qt::RightDockWidgetArea);
    com::Bstr page;
    frame.AttribEditManager()->GetActivePage(page.Out());
    EXPECT_EQ(page.Utf8(), "");
}

// Both faces run through the same expectations, so a layout change made for one of them alone
// fails here.
INSTANTIATE_TEST_SUITE_P(Faces, FaceTest, testing::Values("0", "1"));

TEST_F(FrameTest, OtherFacesStopAfterTheBaseWindow) {
    // MakeFrame expects LoadFrame to return 0 for these faces too: an unknown or negative face
    // gives a bare window, not a failed start. It also destroys the previous round's frame before
    // it builds the next.
    for (const char* face : {"5", "2", "-1"}) {
        CMainFrame& frame = MakeFrame(face);
        EXPECT_TRUE(frame.findChildren<QToolBar*>().empty()) << face;
        EXPECT_EQ(frame.Panel(), nullptr);
        EXPECT_EQ(frame.TabDockingBar(), nullptr);
        EXPECT_EQ(g_WorkControl, nullptr);
    }
}

TEST_F(FrameTest, StatusPanesAndMenuAndKeys) {
    // MakeFrame writes its own text to the settings file, so this test writes the company name and
    // builds its frame by hand.
    shell_test::WriteFileText(SettingsFile(), "[CompanyInfo]\r\nCompanyName=C\r\n");
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_EQ(frame->LoadFrame(248), 0);
    const int widths[] = {100, 300, 200, 130};
    for (int pane = 1; pane <= 4; ++pane) {
        // A pane's label carries the pane number plus one as its control number, while the widths
        // count from zero: pane 3 is control 4 and has the minimum width widths[2], which is 200.
        auto* label = shell::FindControl(frame->statusBar(), pane + 1);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->minimumWidth(), widths[pane - 1]);
    }
    EXPECT_EQ(frame->PaneText(3), "C");
    for (const int number :
         {6030, 6060, 6040, 6050, 7104, 7105, 6010, 57665, 6120, 6130, 6070, 6341, 32785, 59393, 6080, 57664})
        EXPECT_NE(frame->FindCommandAction(number), nullptr) << number;
    // Counts only the actions added to the frame itself. Shortcuts on actions that belong solely
    // to a menu or a toolbar are not in actions().
    int keys = 0;
    for (QAction* action : frame->actions())
        if (!action->shortcut().isEmpty()) ++keys;
    EXPECT_EQ(keys, 21);
}

// Every key of the accelerator table, and every key a menu item shows after its tab, runs the
// item's command when pressed in the frame.
TEST_F(FrameTest, EveryKeyOfTheTableAndOfTheMenuRunsItsCommand) {
    CMainFrame& frame = MakeFrame();
    // A view handler that answers true to any number stands in for the view. The check below
    // listens to the actions' triggered signals, not to this handler.
    frame.SetViewHandlers([](int) { return true; }, {});
    std::vector<int> fired;
    // The number is copied into the lambda as n, because the optional it comes from is gone by the
    // time a key is pressed.
    for (QAction* action : frame.findChildren<QAction*>())
        if (const auto number = shell::ControlNumber(action))
            QObject::connect(action, &QAction::triggered, &frame, [&fired, n = *number] { fired.push_back(n); });
    std::vector<std::pair<QKeySequence, int>> keys;
    const shell::AcceleratorTable* table = orvane::OrvaneResources().FindAccelerators(248);
    ASSERT_NE(table, nullptr);
    for (const shell::Accelerator& accelerator : table->entries)
        keys.emplace_back(QKeySequence(QString::fromStdString(accelerator.keys)), accelerator.command);
    for (QAction* action : frame.menuBar()->findChildren<QAction*>()) {
        // The key is the text behind the tab: for "Open\tCtrl+O" the tab is at 4 and mid(5) gives
        // "Ctrl+O". Items without a tab or without a number are passed over.
        const qsizetype tab = action->text().indexOf('\t');
        const auto number = shell::ControlNumber(action);
        if (tab >= 0 && number) keys.emplace_back(QKeySequence(action->text().mid(tab + 1)), *number);
    }
    // Guards against a loop that passes because there was next to nothing to press.
    ASSERT_GT(keys.size(), 20u);
    frame.show();
    frame.activateWindow();
    // Qt delivers window shortcuts only in the active window, so pressing keys before this wait
    // ends could fire nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    for (const auto& [key, number] : keys) {
        // Cleared for each key so that a command fired by an earlier one cannot satisfy the
        // search. The number needs only to be among those fired, since several actions may carry
        // it.
        fired.clear();
        QTest::keySequence(&frame, key);
        EXPECT_NE(std::find(fired.begin(), fired.end(), number), fired.end())
            << key.toString().toStdString() << " " << number;
    }
}

// A numbered pane shows its whole text however narrow the window is: the work counts of a long
// job are wider than the pane's table width.
TEST_F(FrameTest, StatusPanesAreAsWideAsTheirTexts) {
    CMainFrame& frame = MakeFrame();
    frame.resize(640, 480);
    frame.show();
    for (int pane = 1; pane <= 4; ++pane) {
        // For pane 1 this is "[finished:1 times]" four times over, 72 characters, while the window
        // is only 640 wide.
        const QString text = QString("[finished:%1 times]").arg(pane).repeated(4);
        frame.SetPaneText(pane, text);
        // Lets the layout take up the new text before the label is measured, with the label's own
        // font.
        QCoreApplication::processEvents();
        auto* label = static_cast<QLabel*>(shell::FindControl(frame.statusBar(), pane + 1));
        ASSERT_NE(label, nullptr);
        const int textWidth = label->fontMetrics().horizontalAdvance(text);
        EXPECT_GE(label->contentsRect().width(), textWidth) << pane;
    }
}

TEST_F(FrameTest, TabBarSizeIsStoredAtCloseAndComesBack) {
    CMainFrame& first = MakeFrame();
    EXPECT_EQ(first.TabDockingBar()->VertDockedSize(), QSize(260, 600));
    first.resize(1200, 900);
    first.show();
    QApplication::processEvents();
    // The window is shown at a generous size and its events handled first, so that the dock has a
    // settled layout in which it can really become 300 wide; the assertion below confirms that it
    // did.
    first.resizeDocks({first.TabDockingBar()}, {300}, Qt::Horizontal);
    QApplication::processEvents();
    ASSERT_EQ(first.TabDockingBar()->width(), 300);
    EXPECT_TRUE(first.close());
    const auto stored = orvane::GetProfileBinary("PROPERTYCONTROLBAR", "BARSIZE");
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 16u);
    // The 16 stored bytes are four 32-bit integers, with the left edge at index 0 and the right
    // edge at index 2, so their difference is the width.
    int32_t rect[4];
    std::memcpy(rect, stored->data(), sizeof rect);
    EXPECT_EQ(rect[2] - rect[0], 300);
    // MakeFrame destroys the frame that `first` refers to, so `first` must not be used from here
    // on. The new frame can know the 300 only from the profile.
    EXPECT_EQ(MakeFrame().TabDockingBar()->VertDockedSize().width(), 300);
}

TEST_F(FrameTest, AStoredBarSizeThatIsNotARectangleCountsAsMissing) {
    // Three ways to be invalid: 8 bytes instead of 16, a rectangle with no area, and one with left
    // 100 and right 10, whose width would be -90.
    const std::vector<std::vector<uint8_t>> bad = {
        std::vector<uint8_t>(8, 1),
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},      // empty
        {100, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 50, 0, 0, 0},  // right left of left
    };
    for (const auto& bytes : bad) {
        // Written before MakeFrame because the frame takes up the stored size while it is built;
        // the expected 260 by 600 is the default of a first start.
        orvane::WriteProfileBinary("PROPERTYCONTROLBAR", "BARSIZE", bytes);
        EXPECT_EQ(MakeFrame().TabDockingBar()->VertDockedSize(), QSize(260, 600));
    }
}

TEST_F(FrameTest, AMovingMachineKeepsTheFrameOpenAndDisablesOutput) {
    CMainFrame& frame = MakeFrame();
    frame.show();
    machine_->state = orvane::kMachineMoving;
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].text, QString::fromStdString(g_ResourceManager->LoadResourceString(61454)));
    EXPECT_EQ(Asked()[0].caption, QString::fromStdString(g_ResourceManager->LoadResourceString(174)));
    // The mask keeps only the icon bits of the message box type, so the choice of buttons does not
    // matter here.
    EXPECT_EQ(Asked()[0].type & 0xF0, MB_ICONWARNING);
    // Command states follow the machine only when an update runs, so the test runs one after each
    // change of state.
    frame.UpdateCommandUI();
    for (const int number : {6010, 6070, 6090, 6110, 6120})
        EXPECT_FALSE(frame.FindCommandAction(number)->isEnabled()) << number;
    for (const int number : {6030, 6040, 6060}) EXPECT_TRUE(frame.FindCommandAction(number)->isEnabled()) << number;
    machine_->state = orvane::kMachineIdle;
    frame.UpdateCommandUI();
    EXPECT_TRUE(frame.FindCommandAction(6070)->isEnabled());
}

TEST_F(FrameTest, CancelInTheSaveQuestionKeepsTheFrame) {
    CMainFrame& frame = MakeFrame();
    frame.show();
    int asked = 0;
    orvane::TheProjectOperations().saveProject = [&](int mode) {
        EXPECT_EQ(mode, orvane::kSaveBeforeReplace);
        ++asked;
        // Zero stands for a cancelled save, and the close is then refused.
        return 0;
    };
    EXPECT_FALSE(frame.close());
    orvane::TheProjectOperations() = {};
    EXPECT_EQ(asked, 1);
    // The bar size is stored only by a close that goes through, so a refused one leaves no entry.
    EXPECT_FALSE(orvane::GetProfileBinary("PROPERTYCONTROLBAR", "BARSIZE"));
}

TEST_F(FrameTest, TogglesShowAndHideTheBars) {
    CMainFrame& frame = MakeFrame();
    // Child widgets of a hidden window report themselves as not visible, so the bars can be
    // checked only once the frame is shown.
    frame.show();
    const std::pair<int, QWidget*> toggles[] = {
        {6341, frame.Toolbar(orvane::kStandardBar)}, {6342, frame.Toolbar(orvane::kTechnicsBar)},
        {6343, frame.Toolbar(orvane::kEditBar)},     {6344, frame.Toolbar(orvane::kLayersBar)},
        {32785, frame.Toolbar(orvane::kAlignBar)},   {32771, frame.TabDockingBar()}};
    for (const auto& [number, bar] : toggles) {
        ASSERT_TRUE(bar->isVisible()) << number;
        frame.OnCommand(number);
        EXPECT_FALSE(bar->isVisible()) << number;
        frame.OnCommand(number);
        EXPECT_TRUE(bar->isVisible()) << number;
    }
}

TEST_F(FrameTest, SimulationSpeedIsOneHundredLessTheSliderPosition) {
    CMainFrame& frame = MakeFrame();
    g_DataApp->SetStepDelay(30);
    // Stays -1 if the dialog never opens, so the check for 70 also proves that it was shown.
    int sliderAtStart = -1;
    // The answer is scripted before the command, because OnCommand runs the dialog to its end
    // before it returns. A delay of 30 shows as 100 - 30 = 70, and the position 75 is stored as
    // 100 - 75 = 25.
    ui::ModalScript::Instance().Answer(IDOK, [&](QDialog& dialog) {
        auto* slider = dialog.findChild<QSlider*>();
        ASSERT_NE(slider, nullptr);
        sliderAtStart = slider->value();
        slider->setValue(75);
    });
    frame.OnCommand(6110);
    EXPECT_EQ(sliderAtStart, 70);
    EXPECT_EQ(g_DataApp->GetStepDelay(), 25);
}

// The slider runs from 0 to 100; only OK takes its position, and only an idle machine opens it.
TEST_F(FrameTest, SimulationSpeedChangesOnlyThroughOkOnAnIdleMachine) {
    struct Case {
        const char* name;
        int state;
        int answer;
        bool shown;
        int speed;
    };
    const Case cases[] = {
        {"OK", orvane::kMachineIdle, IDOK, true, 25},
        {"closed otherwise", orvane::kMachineIdle, IDCANCEL, true, 30},
        {"machine moving", orvane::kMachineMoving, IDOK, false, 30},
    };
    CMainFrame& frame = MakeFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so that the 25 left by the OK case cannot pass for a result of the
        // next.
        g_DataApp->SetStepDelay(30);
        machine_->state = c.state;
        ui::ModalScript::Instance().Start();
        bool shown = false;
        ui::ModalScript::Instance().Answer(c.answer, [&](QDialog& dialog) {
            shown = true;
            auto* slider = dialog.findChild<QSlider*>();
            ASSERT_NE(slider, nullptr);
            EXPECT_EQ(slider->minimum(), 0);
            EXPECT_EQ(slider->maximum(), 100);
            EXPECT_NE(shell::FindControl(&dialog, 1059), nullptr);  // its OK
            slider->setValue(75);
        });
        frame.OnCommand(6110);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(g_DataApp->GetStepDelay(), c.speed);
    }
    machine_->state = orvane::kMachineIdle;
}

TEST_F(FrameTest, CalculateMarksTheOutputForRewriting) {
    CMainFrame& frame = MakeFrame();
    std::vector<int> modes;
    orvane::TheProjectOperations().saveProject = [&](int mode) {
        modes.push_back(mode);
        // Checked inside the callback, because the mark has to be set before the save runs, not
        // merely by the time the command ends.
        EXPECT_EQ(g_DataApp->Fields().changeLevel, 2);
        return 1;
    };
    frame.OnCommand(6120);
    // With the machine standing the same command must not reach the save, so modes keeps the
    // single entry from the idle run.
    machine_->state = orvane::kMachineStanding;
    frame.OnCommand(6120);
    orvane::TheProjectOperations() = {};
    EXPECT_EQ(modes, std::vector<int>{orvane::kSaveForOutput});
}

TEST_F(FrameTest, AFailingCommandIsReportedOnceAndTheProgramGoesOn) {
    CMainFrame& frame = MakeFrame();
    orvane::TheProjectOperations().newProject = [] {
        throw com::ComError(E_FAIL, GUID_NULL, "The drawing cannot be emptied.");
    };
    frame.OnCommand(6030);
    // S_FALSE is a success code: thrown as an error it ends the command without a message, which
    // is why only one prompt is counted after two failing commands.
    orvane::TheProjectOperations().newProject = [] { throw com::ComError(S_FALSE); };
    frame.OnCommand(6030);
    orvane::TheProjectOperations() = {};
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].text, "The drawing cannot be emptied.");
    EXPECT_EQ(Asked()[0].caption, QString::fromStdString(g_ResourceManager->LoadResourceString(174)));
    EXPECT_EQ(Asked()[0].type & 0xF0, MB_ICONWARNING);
}

// The test's machine replaced by one whose panel is of the test's own kind.
template <class PanelKind>
struct MachineWithPanel : frame_test::MachineDouble {
    // The parent widget owns the panel; the pointer kept here is only for looking at it, and is
    // null until a frame has been built.
    orvane::ControlPanel* CreateControlPanel(QWidget* parent) override { return panel = new PanelKind(parent); }
    PanelKind* panel = nullptr;
};
// Call this before MakeFrame, since the frame has the machine create its panel while it is built.
// The fixture's pointer is passed by reference and redirected as well, as it would otherwise point
// to the deleted machine.
template <class PanelKind>
MachineWithPanel<PanelKind>* UseMachineWithPanel(frame_test::MachineDouble*& testMachine) {
    delete g_Machine;
    auto* machine = new MachineWithPanel<PanelKind>;
    g_Machine = testMachine = machine;
    return machine;
}

TEST_F(FrameTest, WorkControlReachesThePanel) {
    struct Panel : orvane::ControlPanel {
        using ControlPanel::ControlPanel;
        void Start() override { calls += "start "; }
        void Stop() override { calls += "stop "; }
        std::string calls;
    };
    auto* machine = UseMachineWithPanel<Panel>(machine_);
    MakeFrame();
    g_WorkControl->Start();
    g_WorkControl->Stop();
    // The test's panel does not override Pause, so the call ends in the base class and adds
    // nothing to the record.
    g_WorkControl->Pause();
    EXPECT_EQ(machine->panel->calls, "start stop ");
}

// A panel whose controls reach past the bar's default width widens the bar: a narrower bar cut
// off the panel's right column.
TEST_F(FrameTest, TheBarIsWideEnoughForThePanelsControls) {
    struct Panel : orvane::ControlPanel {
        // The label's right edge lies at 380 + 80 = 460, well past the default bar width of 260.
        explicit Panel(QWidget* parent) : ControlPanel(parent) { (new QLabel(this))->setGeometry(380, 10, 80, 24); }
    };
    UseMachineWithPanel<Panel>(machine_);
    CMainFrame& frame = MakeFrame();
    EXPECT_GE(frame.TabDockingBar()->VertDockedSize().width(), 380 + 80);
}

// The drawing commands and their states go through the panel to the view's handlers, each once;
// other numbers go to the view directly.
TEST_F(FrameTest, DrawingCommandsPassThroughThePanel) {
    struct Panel : orvane::ControlPanel {
        using ControlPanel::ControlPanel;
        // Records the number and then calls the base class, which hands it on to the view. Without
        // that call the view would miss the routed numbers.
        bool OnCommandRange(int number) override {
            commands.push_back(number);
            return ControlPanel::OnCommandRange(number);
        }
        bool OnUpdateCommandRange(int number, QAction& action) override {
            updates.push_back(number);
            return ControlPanel::OnUpdateCommandRange(number, action);
        }
        std::vector<int> commands;
        std::vector<int> updates;
    };
    auto* machine = UseMachineWithPanel<Panel>(machine_);
    CMainFrame& frame = MakeFrame();
    std::vector<int> viewCommands;
    std::vector<int> viewUpdates;
    frame.SetViewHandlers(
        [&](int number) {
            viewCommands.push_back(number);
            return true;
        },
        [&](int number, QAction& action) {
            viewUpdates.push_back(number);
            action.setEnabled(false);
        });
    // Chosen around the limits of the routed range: 7000 and 8000 are still routed through the
    // panel, 6999 and 8001 are not.
    const std::vector<int> numbers = {6999, 7000, 7099, 8000, 8001, 57607};
    for (int number : numbers) frame.OnCommand(number);
    EXPECT_EQ(machine->panel->commands, (std::vector<int>{7000, 7099, 8000}));
    // Equality with the whole list shows that no number reaches the view twice, once through the
    // panel and once directly.
    EXPECT_EQ(viewCommands, numbers);

    frame.UpdateCommandUI();
    QAction* undo = frame.FindCommandAction(7029);
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled());
    std::vector<int> routedUpdates;
    // The view also sees updates for numbers that bypass the panel, so these are filtered out
    // before the two records are compared, order included.
    std::copy_if(viewUpdates.begin(), viewUpdates.end(), std::back_inserter(routedUpdates),
                 orvane::ControlPanel::IsRoutedNumber);
    EXPECT_EQ(routedUpdates, machine->panel->updates);
    EXPECT_NE(std::find(routedUpdates.begin(), routedUpdates.end(), 7029), routedUpdates.end());
    // The handlers refer to vectors of this test, while the frame lives on until TearDown, so they
    // are removed here.
    frame.SetViewHandlers({}, {});
}

// The periodic command update of an unchanged work leaves the title alone: setting the modified
// mark again would set the title again on the window system's window five times a second.
TEST_F(FrameTest, CommandUpdateOfAnUnchangedWorkLeavesTheTitleAlone) {
    struct MarkChanges : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::ModifiedChange) ++count;
            return false;
        }
    } changes;
    CMainFrame& frame = MakeFrame();
    frame.show();
    // A first update before the filter is installed lets the frame settle its modified mark, so
    // that only the repeated updates are counted.
    frame.UpdateCommandUI();
    frame.installEventFilter(&changes);
    for (int update = 0; update < 3; ++update) frame.UpdateCommandUI();
    frame.removeEventFilter(&changes);
    EXPECT_EQ(changes.count, 0);
    EXPECT_FALSE(frame.isWindowModified());
}

}  // namespace
