// The pulse-unit calculator: the length it opens with, and the unit that OK stores from typed
// texts or refuses.
#include "app/machine/dialogs/PulseUnitCalcDlg.h"

#include <gtest/gtest.h>

#include "tests/app/machine/dialogs/MachineDialogsTestSupport.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace machine {
namespace {

using namespace machine_dialogs_test;

// The one application object of this test program.
const auto* const kApplication = testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

using PulseUnitCalcTest = DialogTest;

// The length shown is pulses times unit: 6400 × 0.00484375 gives 31, and 6400 × 0.0031875 gives
// 20.4, both printed with six decimals. Pulses that are no number count as 0, yet their text stays
// in the field.
TEST_F(PulseUnitCalcTest, OpeningShowsWhatThePulsesMoveAtTheCurrentUnit) {
    struct Case {
        const char* pulses;
        double unit;
        const char* shown;
    };
    const Case cases[] = {
        {"6400", 0.00484375, "31.000000"},
        {"6400", 0.0031875, "20.400000"},
        {"abc", 0.00484375, "0.000000"},  // what the opener remembered is shown as it reads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pulses);
        CPulseUnitCalcDlg dialog;
        dialog.pulseText = c.pulses;
        dialog.pulseUnit = c.unit;
        // Queued before Ask, because Ask blocks until the dialog closes; the function runs on the
        // dialog while it is open.
        AnswerDialog(IDCANCEL, [&](QDialog& shown) {
            EXPECT_EQ(TextOf(shown, CPulseUnitCalcDlg::kLength), c.shown);
            EXPECT_EQ(TextOf(shown, CPulseUnitCalcDlg::kPulses), c.pulses);
            EXPECT_EQ(shown.windowTitle(), "Pulse unit calculation");
        });
        EXPECT_EQ(dialog.Ask(), IDCANCEL);
        EXPECT_FALSE(dialog.accepted);
        EXPECT_EQ(dialog.pulseUnit, c.unit);
        EXPECT_EQ(dialog.pulseText, c.pulses);
    }
}

// The stored unit is length divided by pulses, so 20.4 over 6400 gives 0.0031875.
TEST_F(PulseUnitCalcTest, OkStoresTheLengthOfOnePulseOrRefusesTheTexts) {
    struct Case {
        const char* length;
        const char* pulses;
        bool accepted;
        double unit;
    };
    // The unit a new dialog starts with, since this test never sets it. A refused entry must leave
    // exactly this value.
    const double unchanged = 0.00484375;
    // Blanks around a number and a leading plus are accepted. Zero pulses would divide by zero,
    // 1e400 does not fit a double, and a length of 0 would give a unit of 0, so these are refused
    // like the negative and fractional pulse counts.
    const Case cases[] = {
        {"20.4", "6400", true, 0.0031875},   {" 24.8 ", "+6400", true, 24.8 / 6400},
        {"20.4", "0", false, unchanged},     {"20.4", "-6400", false, unchanged},
        {"20.4", "64x0", false, unchanged},  {"20.4", "6400.5", false, unchanged},
        {"nan", "6400", false, unchanged},   {"inf", "6400", false, unchanged},
        {"1e400", "6400", false, unchanged}, {"", "6400", false, unchanged},
        {"0", "6400", false, unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.length) + " / " + c.pulses);
        ui::ModalScript::Instance().Start();
        CPulseUnitCalcDlg dialog;
        // A refused OK asks once and leaves the dialog open; the person then cancels.
        AnswerDialog(c.accepted ? IDOK : IDCANCEL, [&](QDialog& shown) {
            Type(shown, CPulseUnitCalcDlg::kLength, c.length);
            Type(shown, CPulseUnitCalcDlg::kPulses, c.pulses);
            Click(shown, IDOK);
            // A result of 0 means that the dialog has not been closed with OK.
            EXPECT_EQ(shown.result(), c.accepted ? IDOK : 0);
        });
        // The second answer is for the error message, which opens while the dialog is still up, so
        // it is queued behind the dialog's own answer.
        if (!c.accepted) AnswerDialog(IDOK);
        dialog.Ask();
        EXPECT_EQ(dialog.accepted, c.accepted);
        EXPECT_DOUBLE_EQ(dialog.pulseUnit, c.unit);
        EXPECT_EQ(MessageBoxes(), c.accepted ? NoMessage() : ParameterError());
        // An accepted text is kept as typed, including the blanks of " 24.8 ". After a refusal the
        // field still holds its initial "24.8".
        EXPECT_EQ(dialog.lengthText, c.accepted ? std::string(c.length) : "24.8");
    }
}

}  // namespace
}  // namespace machine
