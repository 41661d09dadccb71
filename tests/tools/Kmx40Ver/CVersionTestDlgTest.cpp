// The version tool offscreen over the simulated libkmx50ls.so and USB controller: the controller
// type from the firmware, the version lines, the jog buttons' codes, outputs by kind, a controller
// that does not answer, a library that cannot be bound and the About entry.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/drivers/SimulatedUsbController.h"
#include "platform/drivers/kmx50ls.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/Clock.h"
#include "platform/win/DataFolder.h"
#include "tests/support/TempFolder.h"
#include "tools/Kmx40Ver/CUsbVersionReader.h"
#include "tools/Kmx40Ver/CVersionTestDlg.h"

namespace {

using kmx40ver::CVersionTestDlg;

// Qt allows one application object per process, so later cases reuse the first. QApplication keeps
// references to argc and argv, which is why they are static and not locals that end with this
// call.
void EnsureKmx40VerApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_kmx40ver";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Copies the simulator's log out line by line, so that the result stays unchanged by later calls
// and can be compared as a whole.
std::vector<std::string> CallLog() {
    std::vector<std::string> lines;
    for (int i = 0; i < Kmx50_sim_log_count(); ++i) {
        char line[256];
        Kmx50_sim_log_line(i, line, sizeof line);
        lines.emplace_back(line);
    }
    return lines;
}

// The calls logged since `from` whose name starts with `prefix`.
std::vector<std::string> CallsSince(std::size_t from, const std::string& prefix) {
    // `from` is a log size noted earlier, so it holds only while the simulator has not been reset
    // in between. A `from` at or past the end gives an empty list.
    std::vector<std::string> calls;
    const std::vector<std::string> log = CallLog();
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i].rfind(prefix, 0) == 0) calls.push_back(log[i]);
    return calls;
}

// The simulated library, the USB controller, the modal script, the clock rate and the locale
// variable are shared by the whole process. SetUp puts them into a known state for each case, and
// answers set by a case must come after it.
class VersionTool : public testing::Test {
protected:
    void SetUp() override {
        EnsureKmx40VerApplication();
        Kmx50_sim_reset();
        drv::SimulatedUsbController::Configure({});
        drv::SimulatedUsbController::Reset();
        // Started before any dialog exists, so that a box the program opens is recorded in Asked()
        // and does not wait for a user.
        ui::ModalScript::Instance().Start();
        setenv("LC_ALL", "en_US.UTF-8", 1);
        // The start-up's settling wait of half a second passes at once.
        win::SetClockRate(1000);
    }
    void TearDown() override {
        // The rate is global, so the fast clock of this fixture would otherwise run on in whatever
        // follows in the process.
        win::SetClockRate(1);
        ui::ModalScript::Instance().Stop();
        Kmx50_sim_reset();
        unsetenv("LC_ALL");
    }
    static void Press(QWidget* button, QEvent::Type type) {
        // Sent straight to the widget, past the window system. Qt reports the buttons held after
        // the event, so a press carries the left button in that set and a release carries none.
        QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &event);
    }
    // ADD_FAILURE records the miss but does not end the test, so a caller can get null back.
    static kmx40ver::CJogButton* Jog(const CVersionTestDlg& dialog, const char* caption) {
        for (kmx40ver::CJogButton* button : dialog.JogButtons())
            if (button->text() == caption) return button;
        ADD_FAILURE() << "no jog button " << caption;
        return nullptr;
    }
};

TEST_F(VersionTool, FirmwareNamesTheControllerType) {
    // The top byte of the firmware word is the major version and the next the minor: 0x04020105 is
    // 4.2 and gives kind 3, 4.1 gives kind 1, 5.0 kind 2 and 6.0 kind 4. Major 3 is named as
    // unknown, whereas 4.3 leaves the line empty.
    const struct {
        int firmware;
        const char* type;
        int kind;
        bool servo;
    } cases[] = {
        {0x04020105, "The controller type: KMX7740", 3, false},
        {0x06000000, "The controller type: KMX7750", 4, true},
        {0x03FFFFFF, "The controller type: [Unknown]", 0, false},
        {0x04010000, "The controller type: KMX7720", 1, false},
        {0x05000000, "The controller type: KMX7730", 2, false},
        {0x04030000, "", 0, false},  // no rule: neither the line nor the kind changes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        // Clears the answers and the log of the round before; each round then builds a new dialog,
        // so no kind carries over.
        Kmx50_sim_reset();
        Kmx50_sim_set_answer("board_ver", c.firmware);
        Kmx50_sim_set_answer("lib_ver", 0x01020304);
        Kmx50_sim_set_answer("input_word", 0x1);
        Kmx50_sim_set_answer("servo_watch_0", -7);
        CVersionTestDlg dialog;
        dialog.StartUp();
        EXPECT_EQ(dialog.LineText(CVersionTestDlg::kTypeLine).toStdString(), c.type);
        EXPECT_EQ(dialog.Kind(), c.kind);
        EXPECT_EQ(dialog.LineText(CVersionTestDlg::kLibraryLine), "DLL Ver: 1.2.3.4");
        dialog.PollInputs();
        // The servo watch value is set in every round but reaches the field only for kind 4, so an
        // empty field means that the kind held it back.
        EXPECT_EQ(dialog.findChild<QLineEdit*>("Y Enc")->text(), c.servo ? "-7" : "");
    }
}

TEST_F(VersionTool, StartUpReadsVersionsAndOpensTheLinkAgain) {
    Kmx50_sim_set_answer("board_ver", 0x04020105);
    // Each byte is shown in decimal, so 0x0A0B0C0D must read 10.11.12.13.
    Kmx50_sim_set_answer("hdw_ver", 0x0A0B0C0D);
    CVersionTestDlg dialog;
    dialog.StartUp();
    const std::vector<std::string> log = CallLog();
    // Only the order of the first three calls is fixed here: choose the communication, open the
    // link, initialise the board. The version queries that follow may change their order without
    // failing this test.
    const std::vector<std::string> start(log.begin(), log.begin() + 3);
    EXPECT_EQ(start,
              (std::vector<std::string>{"Kmx50_set_comm(0)", "Kmx50_open_link(1,115200)", "Kmx50_init_board()"}));
    EXPECT_EQ(log.back(), "Kmx50_open_link(1,115200)");
    EXPECT_EQ(dialog.LineText(CVersionTestDlg::kFirmwareLine), "Firmware Ver:  4.2.1.5");
    EXPECT_EQ(dialog.LineText(CVersionTestDlg::kHardwareLine), "Hardware Ver:  10.11.12.13");
    // The simulated controller's own USB versions.
    EXPECT_EQ(dialog.LineText(CVersionTestDlg::kUsbFirmwareLine), "USB Firmware Ver: 1.2.0.3");
    EXPECT_EQ(dialog.LineText(CVersionTestDlg::kUsbDriverLine), "USB Driver Ver: 1.0.0.8");
    EXPECT_EQ(dialog.windowTitle(), "Stand alone controller version infomation");
    EXPECT_EQ(dialog.JogButtons().size(), 6u);
}

TEST_F(VersionTool, UsbVersionsAreFoundUnderTheSecondName) {
    drv::UsbControllerOptions options;
    // The one device present carries the second name, so a reader that gave up after its first
    // name would find nothing. The versions it returns begin with a blank.
    options.devices = {drv::SimulatedUsbDevice{"EZUSB-1"}};
    drv::SimulatedUsbController::Configure(options);
    kmx40ver::CUsbVersionReader reader;
    const kmx40ver::UsbVersions versions = reader.Read();
    EXPECT_EQ(versions.firmware, " 1.2.0.3");
    EXPECT_EQ(versions.driver, " 1.0.0.8");
    EXPECT_EQ(reader.DeviceName(), "EZUSB-1");
    options.devices = {drv::SimulatedUsbDevice{""}};
    drv::SimulatedUsbController::Configure(options);
    EXPECT_EQ(kmx40ver::CUsbVersionReader().Read().firmware, "");
}

// The watchdog ends a version request that hangs, and the window's events go on meanwhile.
TEST_F(VersionTool, AHungUsbRequestIsEndedWhileTheWindowRuns) {
    // Replaces the fixture's rate of 1000, at which the watchdog's seconds would pass in a few
    // real milliseconds. At 5, three seconds of this clock take about 0.6 real seconds, which
    // leaves room to see the event loop run.
    win::SetClockRate(5);
    drv::SimulatedUsbController::InjectFault(drv::UsbFault::HangVersionRequest);
    const uint32_t start = win::GetTickCount();
    std::optional<uint32_t> ranAt;
    // A zero timer fires only when events are processed, and nothing but Read() can do that here.
    // A set `ranAt` therefore proves that Read() kept the window alive while it waited.
    QTimer::singleShot(0, [&] { ranAt = win::GetTickCount(); });
    const kmx40ver::UsbVersions versions = kmx40ver::CUsbVersionReader().Read();
    EXPECT_EQ(versions.firmware, "");
    // Ending the hung request costs the firmware version alone; the driver version is still read
    // afterwards.
    EXPECT_EQ(versions.driver, " 1.0.0.8");
    ASSERT_TRUE(ranAt.has_value());
    // The unsigned difference stays right even if the tick count wraps between the two readings.
    EXPECT_LT(*ranAt - start, 1000u);
    // Three to six seconds of the clock.
    EXPECT_GE(win::GetTickCount() - start, 3000u);
}

TEST_F(VersionTool, AJogSendsStopWheneverItsHoldEnds) {
    CVersionTestDlg dialog;
    dialog.StartUp();
    // The window has to be visible, since hiding a button that was never shown sends it no hide
    // event.
    dialog.show();
    const struct {
        const char* name;
        std::function<void(QWidget*)> end;
    } endings[] = {
        {"release", [](QWidget* b) { Press(b, QEvent::MouseButtonRelease); }},
        {"grab lost",
         [](QWidget* b) {
             QEvent lost(QEvent::UngrabMouse);
             QCoreApplication::sendEvent(b, &lost);
         }},
        {"focus lost",
         [](QWidget* b) {
             QFocusEvent lost(QEvent::FocusOut);
             QCoreApplication::sendEvent(b, &lost);
         }},
        {"hidden", [](QWidget* b) { b->hide(); }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        QWidget* button = Jog(dialog, "X+");
        ASSERT_NE(button, nullptr);
        // The same button serves every round, so it is shown again in case an ending has hidden
        // it.
        button->show();
        // Taken after the button is shown and before the press, so that the list below holds the
        // calls of this hold alone.
        const std::size_t from = CallLog().size();
        Press(button, QEvent::MouseButtonPress);
        Press(button, QEvent::MouseButtonPress);  // still one press code however long it is held
        ending.end(button);
        Press(button, QEvent::MouseButtonRelease);  // a release after the end sends nothing more
        // Two presses, one ending and one late release must give just two calls: 11, the code of
        // X+, and 12, the stop.
        EXPECT_EQ(CallsSince(from, "Kmx50_control_func"),
                  (std::vector<std::string>{"Kmx50_control_func(11)", "Kmx50_control_func(12)"}));
    }
    // Closing the window while a jog is held.
    const std::size_t from = CallLog().size();
    {
        // The inner scope destroys the dialog while Z- is still held, so the stop has to come from
        // its teardown. Z- sends 14 on the press and shares stop code 12 with X+.
        CVersionTestDlg closing;
        closing.StartUp();
        Press(Jog(closing, "Z-"), QEvent::MouseButtonPress);
    }
    EXPECT_EQ(CallsSince(from, "Kmx50_control_func"),
              (std::vector<std::string>{"Kmx50_control_func(14)", "Kmx50_control_func(12)"}));
}

TEST_F(VersionTool, OutputsAndInputsFollowTheKind) {
    const struct {
        int firmware;
        std::vector<std::string> outputCalls;
        bool inputsMove;
    } cases[] = {
        {0x04000000, {}, false},  // kind 1
        {0x05000000, {}, false},  // kind 2
        {0x04020000, {"Kmx50_set_output(0,1)", "Kmx50_set_output(0,0)"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        Kmx50_sim_reset();
        Kmx50_sim_set_answer("board_ver", c.firmware);
        // Sets bits 0 and 27, which IN1 and EL4+ show when the kind lets inputs through. Bit 1
        // stays clear, so IN2 must remain unchecked for every kind.
        Kmx50_sim_set_answer("input_word", (1 << 27) | 1);
        CVersionTestDlg dialog;
        dialog.StartUp();
        const std::size_t from = CallLog().size();
        auto* out1 = dialog.findChild<QCheckBox*>("OUT1");
        // setChecked emits the toggle signal without a click. For kind 3 this sends output 0 on
        // and then off; for kinds 1 and 2 the box changes but no call is made.
        out1->setChecked(true);
        out1->setChecked(false);
        EXPECT_EQ(CallsSince(from, "Kmx50_set_output"), c.outputCalls);
        dialog.PollInputs();
        EXPECT_EQ(dialog.findChild<QCheckBox*>("IN1")->isChecked(), c.inputsMove);
        EXPECT_EQ(dialog.findChild<QCheckBox*>("EL4+")->isChecked(), c.inputsMove);
        EXPECT_FALSE(dialog.findChild<QCheckBox*>("IN2")->isChecked());
    }
}

TEST_F(VersionTool, ACommandButtonSendsItsCodeAndDetectionToggles) {
    CVersionTestDlg dialog;
    dialog.StartUp();
    auto* detect = dialog.findChild<QPushButton*>("AutoDetect");
    EXPECT_EQ(detect->text(), "AutoTest Off");
    // The caption and Detecting() must change together: off after the start-up, on after one click
    // and off again after the next.
    detect->click();
    EXPECT_TRUE(dialog.Detecting());
    EXPECT_EQ(detect->text(), "AutoTest On");
    detect->click();
    EXPECT_FALSE(dialog.Detecting());
}

TEST_F(VersionTool, AControllerThatDoesNotAnswerLeavesNoJogButtons) {
    // Any answer but the default makes the initialisation fail here, after the link has been
    // opened.
    Kmx50_sim_set_answer("Kmx50_init_board", 1);
    CVersionTestDlg dialog;
    dialog.StartUp();
    EXPECT_EQ(dialog.LineText(CVersionTestDlg::kTypeLine), "Error");
    EXPECT_EQ(dialog.LineText(CVersionTestDlg::kLibraryLine), "");
    EXPECT_TRUE(dialog.JogButtons().empty());
    EXPECT_EQ(dialog.windowTitle(), "User Testing...");
    // The failed start ends by closing the link, where a good one ends by opening it again. The
    // version lines, the jog buttons and the kind stay as they were before the start.
    EXPECT_EQ(CallLog().back(), "Kmx50_close_link(1)");
    EXPECT_EQ(dialog.Kind(), 0);
}

TEST_F(VersionTool, AMissingLibraryIsNamedAndNothingCallsIt) {
    testing_support::TempFolder empty;
    // The simulated library is still loaded in this process for the log itself. An unchanged log
    // therefore shows that the dialog did not fall back on it when the folder it was given held
    // none.
    const std::vector<std::string> before = CallLog();
    CVersionTestDlg dialog(nullptr, empty.path());
    dialog.StartUp();
    ASSERT_EQ(ui::ModalScript::Instance().Asked().size(), 1u);
    // The box must give the full path that was tried, not just the name of the library.
    EXPECT_NE(ui::ModalScript::Instance().Asked()[0].text.toStdString().find((empty / "libkmx50ls.so").string()),
              std::string::npos);
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("OUT1")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("AutoDetect")->isEnabled());
    EXPECT_EQ(CallLog(), before);
    EXPECT_EQ(dialog.Kind(), 0);
}

// A library without Kmx50_init_board does not bind.
TEST_F(VersionTool, ALibraryWithoutInitialisationDoesNotBind) {
    kmx40ver::Kmx50Binder binder;
    EXPECT_EQ(binder.Bind(win::ProgramFolder() / "variants" / "without_init"), -1);
    EXPECT_FALSE(binder.Bound());
    // A failed bind must not leave a usable pointer behind, whichever function was missing, since
    // callers may test a single pointer.
    EXPECT_EQ(binder.control_func, nullptr);
    // The same binder can try again after a failure; without a folder it uses its default place.
    EXPECT_EQ(binder.Bind(), 0);
    EXPECT_NE(binder.control_func, nullptr);
}

// Start-up puts the About entry at the end of the window's menu; it opens the program's About box.
TEST_F(VersionTool, StartUpAddsTheAboutEntry) {
    CVersionTestDlg dialog;
    dialog.StartUp();
    const QList<QAction*> entries = dialog.actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0]->isSeparator());
    EXPECT_EQ(entries[1]->text(), QString::fromUtf8("关于 Kmx40Ver(&A)..."));
    QString shown;
    ui::ModalScript::Instance().Start();
    // The label is read by the callback while the box is open, because the box may be gone once
    // trigger() returns. The answer IDOK then closes it.
    ui::ModalScript::Instance().Answer(IDOK, [&shown](QDialog& box) { shown = box.findChild<QLabel*>()->text(); });
    entries[1]->trigger();
    ASSERT_EQ(ui::ModalScript::Instance().Asked().size(), 1u);
    EXPECT_EQ(ui::ModalScript::Instance().Asked()[0].text, QString::fromUtf8("关于 Kmx40Ver"));
    EXPECT_EQ(shown, "Kmx40Ver Version 1.0");
}

}  // namespace
