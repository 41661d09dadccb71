// The configuration password: the security check compares the typed text, blanks dropped and
// case ignored, with the stored text; the change dialog compares numbers; no message carries a
// password; a settings file without a password gets the factory one written in.
#include "app/machine/dialogs/SecurityCheckDlg.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>

#include "app/machine/base/MachineSettings.h"
#include "platform/com/ErrorInfo.h"
#include "tests/app/machine/dialogs/MachineDialogsTestSupport.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace machine {
namespace {

using namespace machine_dialogs_test;
using Check = CSecurityCheckDlg;
using Change = CModifyPasswordDlg;

// The tests drive both password dialogs through RunTyped, which queues the answers first and then
// runs the dialog modally. Each test starts from a known stored password, and the outcome is
// judged from the dialog's return value, the messages it raised and the settings file. The check
// compares texts and the change compares numbers, so the same entry can be refused by one and
// taken by the other.
class PasswordTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        Set(kConfigPasswordSection, "LASER_MODIFYCFG_PASSWORD", "42");
    }
    // Runs the dialog with the fields typed and OK pressed; a refusal is answered and the dialog
    // closed with Escape.
    template <class Dialog>
    bool RunTyped(const std::vector<std::pair<int, std::string>>& typed, bool refused) {
        ui::ModalScript::Instance().Start();
        Dialog dialog;
        AnswerDialog(IDCANCEL, [&](QDialog& shown) {
            for (const auto& [control, text] : typed) Type(shown, control, text);
            Click(shown, Dialog::kOk);
            // An accepted OK has already closed the dialog, so there is nothing left to check or
            // to press.
            if (!refused) return;
            EXPECT_EQ(shown.result(), 0) << "a refused entry keeps the dialog open";
            // The refusal left the dialog open; without this key Run would not return.
            QTest::keyClick(&shown, Qt::Key_Escape);
        });
        // Meant for the refusal's message box, which opens during the click on OK and so after the
        // dialog has taken the first answer.
        if (refused) AnswerDialog(IDOK);
        return dialog.Run();
    }
};

TEST_F(PasswordTest, TheCheckComparesTrimmedTextRegardlessOfCase) {
    struct Case {
        const char* stored;
        const char* typed;
        bool accepted;
    };
    // Blanks around the entry and the case of letters do not matter, but the digits are compared
    // as text: "042" is refused for a stored "42". An empty entry and a mere beginning of the
    // password are refused as well.
    const Case cases[] = {{"42a", " 42a ", true}, {"42a", "42A", true}, {"42a", "042a", false}, {"42a", "", false},
                          {"42a", "42", false},   {"42", " 42 ", true}, {"42", "042", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " typed " + c.typed);
        Set(kConfigPasswordSection, "LASER_MODIFYCFG_PASSWORD", c.stored);
        // The whole file is kept, so a refused check that writes any entry at all is noticed.
        const std::string settings = shell_test::ReadFileText(SettingsFile());
        EXPECT_EQ(RunTyped<Check>({{Check::kPassword, c.typed}}, !c.accepted), c.accepted);
        EXPECT_EQ(MessageBoxes(),
                  c.accepted ? NoMessage() : std::vector<std::string>{"Laser output: Password error !"});
        if (!c.accepted) {
            EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), settings);
        }
    }
}

TEST_F(PasswordTest, KeepFillsThePasswordInAndACancelledCheckWritesNothing) {
    for (const char* keep : {"1", "0"}) {
        SCOPED_TRACE(keep);
        Set(kConfigPasswordSection, "LASER_MODIFYCFG_SAVEPASSWORD", keep);
        const std::string settings = shell_test::ReadFileText(SettingsFile());
        ui::ModalScript::Instance().Start();
        Check dialog;
        AnswerDialog(IDCANCEL, [&](QDialog& shown) {
            // The field is filled only when the stored flag is "1". The echo mode is checked for
            // both flags, so a password filled in is masked just like a typed one.
            EXPECT_EQ(TextOf(shown, Check::kPassword), keep[0] == '1' ? "42" : "");
            EXPECT_EQ(ControlOf<QLineEdit>(shown, Check::kPassword)->echoMode(), QLineEdit::Password);
            Click(shown, Check::kCancel);
        });
        EXPECT_FALSE(dialog.Run());
        EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), settings);
    }
}

// The old password is a number: "042" is the stored 42. No message names a password.
TEST_F(PasswordTest, TheChangeComparesNumbersAndNamesNoPassword) {
    struct Case {
        const char* name;
        const char* old;
        const char* fresh;
        const char* again;
        std::vector<std::string> messages;
        const char* stored;
    };
    // The rows build on each other: the first changes the stored password to 4711, and the later
    // rows must leave that value in place. Each later row fails for one reason: a wrong old
    // number, two new entries that differ, text that is no number, or nine digits.
    const Case cases[] = {
        {"old with a leading zero", "042", "4711", "4711", {}, "4711"},
        {"wrong old", "41", "4711", "4711", {"Laser output: Old password error !"}, "4711"},
        {"repeat differs", "4711", "5000", "5001", {"Laser output: New password error !"}, "4711"},
        {"no number", "4711", "abc", "abc", {"Message: Parameter error!"}, "4711"},
        {"too long", "4711", "100000000", "100000000", {"Message: Parameter error!"}, "4711"},
    };
    // Capturing starts before the first change, so the log search below covers every run in this
    // test.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool refused = !c.messages.empty();
        EXPECT_EQ(RunTyped<Change>(
                      {{Change::kOldPassword, c.old}, {Change::kNewPassword, c.fresh}, {Change::kNewAgain, c.again}},
                      refused),
                  !refused);
        EXPECT_EQ(MessageBoxes(), c.messages);
        EXPECT_EQ(Stored(kConfigPasswordSection, "LASER_MODIFYCFG_PASSWORD"), c.stored);
    }
    // A wrong password after the change: its message, and no text of the run with the password.
    EXPECT_FALSE(RunTyped<Check>({{Check::kPassword, "4712"}}, true));
    // The typed 4712 differs from the stored password, so finding 4711 in a message would mean
    // that the stored one leaked.
    for (const auto& asked : Asked()) EXPECT_FALSE(asked.text.contains("4711")) << asked.text.toStdString();
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged.find("4711"), std::string::npos) << logged;
    // The text kept for the last error is a further way out for a password, apart from the
    // messages and the log.
    EXPECT_EQ(com::TakeErrorDescription().find("4711"), std::string::npos);
}

TEST_F(PasswordTest, AFileWithoutPasswordGetsTheFactoryOneWrittenIn) {
    orvane::WriteProfileString(kConfigPasswordSection, "LASER_MODIFYCFG_PASSWORD", "");
    // Reading has a side effect here: with no password stored, the call writes the factory one and
    // returns it. The test compares the two and checks the length, without spelling the password
    // out.
    const std::string factory = ReadConfigPassword();
    EXPECT_EQ(factory.size(), 1U);
    EXPECT_EQ(Stored(kConfigPasswordSection, "LASER_MODIFYCFG_PASSWORD"), factory);
    EXPECT_TRUE(RunTyped<Check>({{Check::kPassword, factory}}, false));
}

}  // namespace
}  // namespace machine
