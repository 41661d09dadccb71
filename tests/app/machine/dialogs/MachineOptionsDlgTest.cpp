// "Machine Options": the tree and its pages in order, the page shown for a clicked item, Save
// behind the configuration password, and the machine opening it only while idle.
#include "app/machine/dialogs/MachineOptionsDlg.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include "app/machine/Machine.h"
#include "app/machine/base/MachineSettings.h"
#include "app/machine/base/MachineWindows.h"
#include "app/machine/coords/CoordSystemManager.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/dialogs/MachineDialogs.h"
#include "app/machine/dialogs/SecurityCheckDlg.h"
#include "app/shell/program/ProgramResources.h"
#include "app/technics/LaserDataApp.h"
#include "app/technics/processes/OrvaneTechnics.h"
#include "shell/widgets/COptionPage.h"
#include "shell/widgets/CPageTabCtrl.h"
#include "tests/app/machine/dialogs/MachineDialogsTestSupport.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace machine {
namespace {

using namespace machine_dialogs_test;
using Options = CMachineOptionsDlg;

// Opens the machine options dialog on a machine built from test settings and follows it from tree
// to pages to the guarded save. SetUp writes the settings and registers the coordinate system type
// before the machine is created from them, then installs the page makers the dialog uses. TearDown
// clears the process-wide makers and destroys the machine before the base class cleans up. The
// tests share this machine and the data application, and set what they need again in each round.
class MachineOptionsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        RegisterCoordSystemCreator(TwoAxisCoordSystem::kTypeName, TwoAxisCoordSystem::Make);
        WriteRecordingMachine(2, 1, 6);
        Set("TWOAXIS_0", "NeedRevise", "0");
        // Fixes the password the save test types, and with saving it switched off the check is
        // asked for on each save.
        Set(kConfigPasswordSection, "LASER_MODIFYCFG_PASSWORD", "42");
        Set(kConfigPasswordSection, "LASER_MODIFYCFG_SAVEPASSWORD", "0");
        machine_.Create();
        technics::RegisterOrvaneTechnics();
        InstallMachineDialogs();  // the coordinate systems' pages
        ui::ModalScript::Instance().Start();
    }
    void TearDown() override {
        // The page maker is static and would outlive this test, giving later ones a process page
        // they did not ask for.
        technics::OrvaneTechnics::SetParameterPage({});
        SetMachineWindowMaker(nullptr);
        machine_.Destroy();
        DialogTest::TearDown();
    }
    // The tree as "name=page" lines, children indented.
    static std::vector<std::string> TreeLines(const QTreeWidget& tree) {
        std::vector<std::string> lines;
        // A named std::function lets the lambda call itself for the children, each level adding
        // two spaces to the indent.
        std::function<void(const QTreeWidgetItem*, const std::string&)> walk = [&](const QTreeWidgetItem* item,
                                                                                   const std::string& indent) {
            // The page number is kept in the item's user data; -1 marks an item that has no page.
            lines.push_back(indent + item->text(0).toStdString() + "=" +
                            std::to_string(item->data(0, Qt::UserRole).toInt()));
            for (int n = 0; n < item->childCount(); ++n) walk(item->child(n), indent + "  ");
        };
        for (int n = 0; n < tree.topLevelItemCount(); ++n) walk(tree.topLevelItem(n), "");
        return lines;
    }
    std::string TableName() { return machine_.CoordSystems().At(0)->GetName(); }

    Machine machine_;
    technics::LaserDataApp dataApp_;
};

TEST_F(MachineOptionsTest, TheTreeListsThePagesInOrderAndWorkModeOnlyWithAProcessTypePage) {
    for (const bool withCutPage : {false, true}) {
        SCOPED_TRACE(withCutPage);
        if (withCutPage)
            technics::OrvaneTechnics::SetParameterPage([](technics::OrvaneTechnics&) {
                return std::make_unique<shell::COptionPage>(orvane::OrvaneResources(), 8046);
            });
        // The processes are built anew in each round, after the page maker has been set or left
        // out, so the dialog sees processes that match the round.
        dataApp_.Technics().DeleteAll();
        dataApp_.Technics().CreateTechnics();
        Options dialog(machine_, &dataApp_);
        ASSERT_TRUE(dialog.Create());
        std::vector<std::string> expected = {"Machine options=0", "  Motion-Card=1", "  " + TableName() + "=2"};
        // Only a process with a parameter page brings in the "Work mode" branch. The heading takes
        // no page number, so the process below it gets 3, the next after the table's 2.
        if (withCutPage) {
            expected.push_back("Work mode=-1");
            expected.push_back("  " + dataApp_.Technics().GetTechnics().at(0)->caption + "=3");
        }
        EXPECT_EQ(TreeLines(*dialog.Tree()), expected);
        // In page order; the last entry is reached only in the round with the process page, when
        // the count is 4.
        const std::vector<int> templates = {330, 279, 8034, 8046};
        ASSERT_EQ(dialog.Pages()->PageCount(), withCutPage ? 4 : 3);
        for (int n = 0; n < dialog.Pages()->PageCount(); ++n) EXPECT_EQ(dialog.Pages()->PageTemplate(n), templates[n]);
        EXPECT_TRUE(dialog.Tree()->topLevelItem(0)->isExpanded());

        // A click shows the item's page; the item without a page leaves the shown one.
        QTreeWidgetItem* table = dialog.Tree()->topLevelItem(0)->child(1);
        // The item's rectangle is in viewport coordinates, so the click goes to the viewport and
        // not to the tree. It also needs the parent expanded, as a hidden child has no rectangle.
        QTest::mouseClick(dialog.Tree()->viewport(), Qt::LeftButton, {}, dialog.Tree()->visualItemRect(table).center());
        EXPECT_EQ(dialog.Pages()->CurrentPage(), 2);
        if (withCutPage) {
            QTreeWidgetItem* workMode = dialog.Tree()->topLevelItem(1);
            QTest::mouseClick(dialog.Tree()->viewport(), Qt::LeftButton, {},
                              dialog.Tree()->visualItemRect(workMode).center());
            // Page 2 is still the table's page from the click before, so the heading's -1 was not
            // taken as a page to show.
            EXPECT_EQ(dialog.Pages()->CurrentPage(), 2);
        }
    }
}

// The company page stores the advanced-options flag when it is saved.
TEST_F(MachineOptionsTest, SaveStoresThePagesOnlyBehindTheRightPassword) {
    struct Case {
        const char* name;
        const char* typed;  // null: the check is cancelled
        bool saved;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"cancelled", nullptr, false, {}},
        {"wrong password", "41", false, {"Laser output: Password error !"}},
        {"right password", " 42 ", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag and the modified level go back to 0 for each row, so that a 1 or a raised level
        // afterwards can only come from this row's save.
        Set("ApplicationSetting", "UserHighConfige", "0");
        dataApp_.Technics().MarkModified(0);
        ui::ModalScript::Instance().Start();
        Options dialog(machine_, &dataApp_);
        ASSERT_TRUE(dialog.Create());
        // Ticks the advanced options on the company page, the first page, which gives the save a
        // change that can be seen in the file.
        ControlOf<QAbstractButton>(*dialog.Pages()->Page(0), 1031)->setChecked(true);
        const std::string before = shell_test::ReadFileText(SettingsFile());
        // Clicking OK with the right password closes the check with its own result, so the queued
        // IDCANCEL does not stop that save. The password is compared without its outer spaces, as
        // " 42 " matches the stored 42.
        AnswerDialog(IDCANCEL, [&](QDialog& shown) {
            if (!c.typed) return Click(shown, CSecurityCheckDlg::kCancel);
            Type(shown, CSecurityCheckDlg::kPassword, c.typed);
            Click(shown, CSecurityCheckDlg::kOk);
            // A wrong password keeps the check open after its message, so Escape is needed to end
            // it.
            if (!c.saved) QTest::keyClick(&shown, Qt::Key_Escape);
        });
        // Just the wrong password raises a box; it opens inside the check, so its answer is queued
        // second.
        if (c.typed && !c.saved) AnswerDialog(IDOK);  // the message box
        // The whole exchange runs inside this click, which is why the answers had to be queued
        // before it.
        Click(dialog, Options::kSave);
        EXPECT_EQ(MessageBoxes(), c.messages);
        EXPECT_EQ(dataApp_.Technics().GetModifiedLevel(), c.saved ? technics::kOutputChanged : 0);
        if (c.saved) {
            EXPECT_EQ(Stored("ApplicationSetting", "UserHighConfige"), "1");
        } else {
            EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), before);
        }
    }
}

TEST_F(MachineOptionsTest, TheMachineOpensItOnlyWhileIdle) {
    for (const int state : {orvane::kMachineMoving, orvane::kMachineIdle}) {
        SCOPED_TRACE(state);
        // While the machine moves, no dialog opens and the queued answer stays unused. Starting
        // the script again keeps it from running in the next round, where it would write to a
        // variable that is gone.
        ui::ModalScript::Instance().Start();
        machine_.SetState(state);
        bool shown = false;
        // The cast makes sure that the dialog opened is the options dialog and not some other
        // prompt that took the answer.
        AnswerDialog(Options::kClose, [&](QDialog& dialog) { shown = dynamic_cast<Options*>(&dialog) != nullptr; });
        machine_.ShowMachineOptions(nullptr);
        EXPECT_EQ(shown, state == orvane::kMachineIdle);
    }
}

}  // namespace
}  // namespace machine
