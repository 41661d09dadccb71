// The error history and the boxes of fatal errors, answered through the scripted modal door.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "controller/ErrorReport.h"
#include "controller/LibraryState.h"
#include "controller/kmx40ls.h"
#include "platform/ui/ModalRunner.h"

namespace {

using kmx::State;

// Checks the error history, the message boxes for fatal errors and version mismatches, and how an
// ending error stops an open board. A script answers the boxes, and each case starts and ends with
// a reset library state. Boxes need a QApplication, so App creates one on first use and keeps it
// for the life of the process. Its argc and argv are static because Qt keeps referring to them. A
// report from another thread shows its box only when the main thread processes events.
QApplication& App() {
    static int argc = 1;
    static char name[] = "test_controller";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Sets the language variables for one case.
class Language {
public:
    // The old value is saved in the initializer, before setenv replaces it. LC_ALL is used because
    // it overrides LANG and the other locale variables.
    explicit Language(const char* locale) : previous_(Get()) { setenv("LC_ALL", locale, 1); }
    // A variable that was unset is removed again instead of being left as an empty string.
    ~Language() {
        if (previous_)
            setenv("LC_ALL", previous_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    // Copies the text, because the pointer from getenv may become invalid at the next setenv.
    static std::optional<std::string> Get() {
        const char* value = std::getenv("LC_ALL");
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::optional<std::string> previous_;
};

class ErrorReportTest : public testing::Test {
protected:
    void SetUp() override {
        App();
        kmx::ResetLibraryState();
        ui::ModalScript::Instance().Start();
    }
    void TearDown() override {
        // Runs boxes still queued while the script can answer them, so that none reaches the next
        // case.
        QCoreApplication::processEvents();
        ui::ModalScript::Instance().Stop();
        kmx::ResetLibraryState();
    }
    static const std::vector<ui::AskedPrompt>& Asked() { return ui::ModalScript::Instance().Asked(); }
};

// Of the codes 1 to 12 the history keeps 3 to 12. Position 1 is the newest and 10 the oldest;
// positions outside that range are clamped, so 0 and -5 give 12 and 11 gives 3.
TEST_F(ErrorReportTest, HistoryKeepsTheTenNewestCodes) {
    for (int code = 1; code <= 12; ++code) kmx::PushErrorCode(code);
    EXPECT_EQ(get_last_err(), 12);
    EXPECT_EQ(get_err(1), 12);
    EXPECT_EQ(get_err(0), 12);
    EXPECT_EQ(get_err(-5), 12);
    EXPECT_EQ(get_err(10), 3);
    EXPECT_EQ(get_err(11), 3);
    EXPECT_EQ(reset_err(), 0);
    EXPECT_EQ(get_last_err(), 0);
    EXPECT_EQ(get_err(10), 0);
}

TEST_F(ErrorReportTest, FatalErrorShowsOneBoxAndTheProcessGoesOn) {
    ui::ModalScript::Instance().Answer(IDOK);
    const Language english("en_GB.UTF-8");
    kmx::report_fatal_error(kmx::kDriverOpenFailed);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].text.toStdString(),
              "Error Code: 00010001\nFailed to open driver, make sure the board and the driver have been setup "
              "correctly.");
    EXPECT_EQ(Asked()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(get_last_err(), 0x10001);
    EXPECT_EQ(kmx::check_axis(2), -1);
}

// 2052 is the Windows language identifier for Simplified Chinese, selected here through the zh_CN
// locale.
TEST_F(ErrorReportTest, FatalErrorSpeaksChineseUnder2052) {
    ui::ModalScript::Instance().Answer(IDOK);
    const Language chinese("zh_CN.UTF-8");
    kmx::report_fatal_error(kmx::kDriverOpenFailed);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].text.toStdString(),
              "错误代码：00010001\n打开驱动失败,请检查卡是否插好,并且驱动程序是否正确安装!");
}

TEST_F(ErrorReportTest, MessagesOffKeepTheCodeWithoutABox) {
    show_err(0);
    kmx::report_fatal_error(kmx::kDriverOpenFailed);
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(get_last_err(), 0x10001);
}

TEST_F(ErrorReportTest, FailedTransferIsShownEvenWithMessagesOff) {
    show_err(0);
    kmx::report_fatal_error(kmx::kCommandTransferFailed);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(get_last_err(), 0x20001);
}

// Where the program used to end, an open board stops taking work instead.
TEST_F(ErrorReportTest, EndingErrorLatchesAnOpenBoard) {
    for (const int code : {kmx::kCriticalSystemError, kmx::kOutOfMemory, kmx::kDriverFault}) {
        kmx::ResetLibraryState();
        // Sets the open flag directly, so the latch can be tested without a simulated board. The
        // reset above clears the latch left by the previous code.
        State().board_open = 1;
        kmx::report_fatal_error(code);
        EXPECT_EQ(kmx::check_axis(2), -1) << code;
    }
    kmx::ResetLibraryState();
    State().board_open = 1;
    kmx::report_fatal_error(kmx::kCommandTransferFailed);
    // A failed transfer is reported but does not latch, so the axis check still passes.
    EXPECT_EQ(kmx::check_axis(2), 0);
}

TEST_F(ErrorReportTest, ReportFromAnotherThreadNeverWaitsForTheBox) {
    ui::ModalScript::Instance().Answer(IDOK);
    std::thread sender([] { kmx::report_fatal_error(kmx::kDriverOpenFailed); });
    // The join returns before any event is processed. A report that waited for its box would hang
    // here, since this thread is the one that shows it.
    sender.join();
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(get_last_err(), 0x10001);
    QCoreApplication::processEvents();
    EXPECT_EQ(Asked().size(), 1u);
}

TEST_F(ErrorReportTest, VersionMismatchGoesToTheHistoryOnlyWithMessagesOff) {
    show_err(0);
    kmx::report_version_mismatch(0x03000500);
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(get_last_err(), 0x10003);
}

// Each version part is one byte: 0x03010400 reads as 3.1.4.0. When the box is shown the code stays
// out of the history, unlike with messages off.
TEST_F(ErrorReportTest, VersionMismatchBoxNamesBothVersions) {
    const Language english("C");
    kmx::report_version_mismatch(0x03010400);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].text.toStdString(),
              "Error Code: 00010003\nThe DLL can not be used on this board!\nCurrent DLL version: V 3.0.4.18 ；\n"
              "Board version : V 3.1.4.0 ；\nPlease contact with the provider to update your system.");
    EXPECT_EQ(get_last_err(), 0);
}

}  // namespace
