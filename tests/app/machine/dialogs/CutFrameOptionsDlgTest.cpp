// The frame cut's options: typed texts to the fields the frame cut takes, by the button that
// closed the dialog; Escape takes nothing; the second power only with a second laser.
#include "app/machine/dialogs/CutFrameOptionsDlg.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "app/machine/Machine.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "tests/app/machine/dialogs/MachineDialogsTestSupport.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace machine {
namespace {

using namespace machine_dialogs_test;
using D = CCutFrameOptionsDlg;

using CutFrameOptionsTest = DialogTest;

// Runs the frame cut's options dialog with scripted answers and checks which texts reach the
// caller's fields. The answers are queued first, then Run opens the dialog, the queued function
// types and clicks in it, and Run returns how it was closed. The four fields are joined into one
// string, speed first, so a single comparison shows whether a closed or refused dialog left them
// all alone. A second test builds a machine from settings to see when the second power can be
// edited.
std::string Joined(const CutFrameFields& f) { return f.speed + " " + f.power + " " + f.power2 + " " + f.offsetLength; }

TEST_F(CutFrameOptionsTest, CutAndSaveTakeTheTextsEscapeTakesNothing) {
    struct Case {
        const char* name;
        const char* speed;
        int close;  // a button, or 0 for Escape
        CutFrameAnswer answer;
        const char* fields;
        bool refused;
    };
    // The initialisers follow the order of the struct, with power, second power, offset length and
    // then speed, while Joined puts speed first. That is why these values read "5.0 40.0 35.0
    // 2.00" in the rows below.
    const CutFrameFields opened{"40.0", "35.0", "2.00", "5.0"};
    const Case cases[] = {
        {"Cut", "8", D::kCut, CutFrameAnswer::Cut, "8 40.0 35.0 2.00", false},
        {"Save", "8", D::kSave, CutFrameAnswer::Save, "8 40.0 35.0 2.00", false},
        {"Escape", "8", 0, CutFrameAnswer::Closed, "5.0 40.0 35.0 2.00", false},
        {"Cut with a speed that is no number", "fast", D::kCut, CutFrameAnswer::Closed, "5.0 40.0 35.0 2.00", true},
        {"Save with a speed that is not finite", "-inf", D::kSave, CutFrameAnswer::Closed, "5.0 40.0 35.0 2.00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::ModalScript::Instance().Start();
        const std::string settings = shell_test::ReadFileText(SettingsFile());
        // Run writes into this copy, so each row starts again from the opening values.
        CutFrameFields fields = opened;
        D dialog(fields, false);
        AnswerDialog(c.answer == CutFrameAnswer::Closed ? IDCANCEL : c.close, [&](QDialog& shown) {
            EXPECT_EQ(TextOf(shown, D::kSpeed), "5.0");
            EXPECT_EQ(TextOf(shown, D::kPower2), "35.0");
            Type(shown, D::kSpeed, c.speed);
            if (c.close) Click(shown, c.close);
            // A refused speed leaves the dialog open after the button's click, so Escape has to
            // close it, or Run would not return. The row then ends as Closed with the old fields.
            if (!c.close || c.refused) QTest::keyClick(&shown, Qt::Key_Escape);
        });
        // Queued after the dialog's own answer because answers are taken in the order the prompts
        // open: first the dialog, then the message box raised from inside it.
        if (c.refused) AnswerDialog(IDOK);
        EXPECT_EQ(dialog.Run(fields), c.answer);
        EXPECT_EQ(Joined(fields), c.fields);
        EXPECT_EQ(MessageBoxes(), c.refused ? ParameterError() : NoMessage());
        // The dialog itself writes nothing; the frame cut stores what Cut or Save took.
        EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), settings);
    }
}

TEST_F(CutFrameOptionsTest, SecondPowerOnlyWithASecondLaser) {
    // The type has to be registered before the coordinate systems are created below, as they are
    // made by the type name in the settings.
    RegisterCoordSystemCreator(TwoAxisCoordSystem::kTypeName, TwoAxisCoordSystem::Make);
    struct Case {
        const char* type;
        const char* spacing;
        bool secondLaser;
    };
    // A second laser needs both the TWOAXIS type and a spacing above zero: 100 gives one, 0 and -5
    // do not. The ONEAXIS row still writes 100 to the TWOAXIS_0 section, which shows that the
    // spacing alone is not enough.
    const Case cases[] = {
        {"TWOAXIS", "100", true}, {"TWOAXIS", "0", false}, {"TWOAXIS", "-5", false}, {"ONEAXIS", "100", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.spacing);
        Set("MachineControl", "CoordSystemNumber", "1");
        Set("CoordSystem_0", "CoordSystem_Type", c.type);
        Set("TWOAXIS_0", "OneAxisOverLapLength", c.spacing);
        Machine machine;
        machine.CoordSystems().Create(&machine);
        EXPECT_EQ(HasSecondLaser(machine.CoordSystems()), c.secondLaser);
        CutFrameFields fields;
        // The flag comes from the row and not from HasSecondLaser, so the dialog's enabling is
        // checked apart from the detection.
        D dialog(fields, c.secondLaser);
        ASSERT_TRUE(dialog.Create());
        EXPECT_EQ(shell::FindControl(&dialog, D::kPower2)->isEnabled(), c.secondLaser);
        EXPECT_TRUE(shell::FindControl(&dialog, D::kPower)->isEnabled());
        EXPECT_EQ(dialog.windowTitle(), "Cut Frame Options");
    }
}

}  // namespace
}  // namespace machine
