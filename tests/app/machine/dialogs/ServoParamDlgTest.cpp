// The servo dialog: the defaults written on first opening, OK storing all values and staying open,
// and a field that is no number refusing the entry.
#include "app/machine/dialogs/ServoParamDlg.h"

#include <gtest/gtest.h>

#include "tests/app/machine/dialogs/MachineDialogsTestSupport.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace machine {
namespace {

using namespace machine_dialogs_test;
using Servo = CServoParamDlg;

class ServoParamDlgTest : public DialogTest {};

TEST_F(ServoParamDlgTest, OkStoresEveryValueAndKeepsTheDialogOpen) {
    std::filesystem::remove(SettingsFile());
    ui::ModalScript::Instance().Start();
    Servo dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(Stored("Step40Card_0", "YIntegralCtrl"), "0.011500");  // the default written on reading
    EXPECT_EQ(TextOf(dialog, 1008), "0.011500");
    Type(dialog, 1023, "2.5");
    Click(dialog, Servo::kOk);
    Click(dialog, Servo::kOk);
    const auto output = testing_support::RunCommand("crudini --get " + testing_support::Quoted(SettingsFile()) +
                                                    " Step40Card_0 YIntegralCtrl");
    EXPECT_EQ(output.value_or("<failed>"), "0.011500\n");
    EXPECT_EQ(Stored("Step40Card_0", "DaLimX"), "2.500000");
    EXPECT_EQ(Stored("Step40Card_0", "YZero"), "0.000000");
    EXPECT_EQ(dialog.result(), 0);  // OK does not close it
    EXPECT_EQ(MessageBoxes(), NoMessage());

    for (const char* typed : {"abc", "nan", ""}) {
        SCOPED_TRACE(typed);
        ui::ModalScript::Instance().Start();
        const std::string before = shell_test::ReadFileText(SettingsFile());
        Type(dialog, 1005, "1234");
        Type(dialog, 1006, typed);
        EXPECT_FALSE(dialog.OnOk());
        EXPECT_EQ(MessageBoxes(), ParameterError());
        EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), before);
    }
}

}  // namespace
}  // namespace machine
