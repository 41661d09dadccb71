/*
 * Builds Qt dialogs from the embedded test templates and checks their controls, keys and
 * placement. Construction only names the template; Create() makes the controls, calls OnInitDialog
 * and leaves the window hidden until the caller shows it. Controls are then reached by number
 * through GetDlgItem, which gives null before Create() and for unknown numbers.
 */
#include "shell/localisation/TemplateDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "shell/localisation/ControlNumbers.h"
#include "tests/app/shell/support/ShellTestSupport.h"
#include "tests/shell/localisation/TestResources.h"

namespace shell {
namespace {

class TemplateDialogTest : public shell_test::DataFolderTest {};

// Records whether the dialog's initialisation ran after its controls existed.
class ProbeDialog : public TemplateDialog {
public:
    ProbeDialog() : TemplateDialog(shell_test::TestResources(), shell_test::kTestDialog) {}
    bool sawControls = false;

protected:
    // Looks up a control from inside the hook, which shows that a derived dialog may fill its
    // controls here.
    bool OnInitDialog() override {
        sawControls = GetDlgItem(502) != nullptr;
        return true;
    }
};

TEST_F(TemplateDialogTest, ControlsGetTheirKindNumberAndText) {
    ProbeDialog dialog;
    EXPECT_EQ(dialog.GetDlgItem(502), nullptr);
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.sawControls);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Test Dialog");
    EXPECT_EQ(WindowText(dialog.GetDlgItem(501)), "Static");
    EXPECT_NE(qobject_cast<QLabel*>(dialog.GetDlgItem(501)), nullptr);
    EXPECT_NE(qobject_cast<QPushButton*>(dialog.GetDlgItem(502)), nullptr);
    // Of the two push buttons only number 1 is the default one, so the template's distinction has
    // to survive the conversion to Qt.
    EXPECT_TRUE(qobject_cast<QPushButton*>(dialog.GetDlgItem(1))->isDefault());
    EXPECT_FALSE(qobject_cast<QPushButton*>(dialog.GetDlgItem(502))->isDefault());
    EXPECT_NE(qobject_cast<QLineEdit*>(dialog.GetDlgItem(503)), nullptr);
    EXPECT_NE(qobject_cast<QComboBox*>(dialog.GetDlgItem(504)), nullptr);
    EXPECT_NE(qobject_cast<QCheckBox*>(dialog.GetDlgItem(505)), nullptr);
    EXPECT_EQ(WindowText(dialog.GetDlgItem(506)), "Group");
    EXPECT_EQ(dialog.GetDlgItem(-1), nullptr);  // unnumbered controls are not addressed

    // Positions follow the dialog units: the Apply button sits below the Static label.
    EXPECT_GT(dialog.GetDlgItem(502)->y(), dialog.GetDlgItem(501)->y());
    EXPECT_GT(dialog.GetDlgItem(501)->x(), 0);
    // The dialog itself must be sized from the template as well, or its controls would be cut off.
    EXPECT_GT(dialog.width(), dialog.GetDlgItem(501)->geometry().right());
}

// Esc ends a dialog of its own; a form placed inside another window (a docked panel, a page of a
// sheet) stays, and Esc goes on to that window, which ends when it is a dialog itself.
TEST_F(TemplateDialogTest, EscEndsADialogButNeverHidesAFormInsideAnotherWindow) {
    // Declared before the form, so the form is destroyed first and detaches itself. In the other
    // order the sheet would delete a child that lives on the stack.
    QDialog sheet;
    ProbeDialog form;
    // Qt::Widget drops the window flag and makes the form an embedded child, the situation in
    // which Esc must not end it.
    form.setParent(&sheet, Qt::Widget);
    ASSERT_TRUE(form.Create());
    int formEnded = 0;
    QObject::connect(&form, &QDialog::finished, [&formEnded] { ++formEnded; });
    form.show();
    sheet.show();
    // A line edit, a push button and a check box, since each kind of control sees the key before
    // the form does.
    for (int control : {503, 502, 505}) {
        form.GetDlgItem(control)->setFocus();
        QTest::keyClick(form.GetDlgItem(control), Qt::Key_Escape);
        // isHidden() and not isVisible(): a child is also invisible while its parent is hidden,
        // whereas isHidden() turns true only when the form itself was hidden.
        EXPECT_FALSE(form.isHidden()) << control;
        EXPECT_EQ(formEnded, 0) << control;
        EXPECT_FALSE(sheet.isVisible()) << control;
        // Esc has just ended the sheet, so it is shown again for the next control.
        sheet.show();
    }

    ProbeDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    QTest::keyClick(dialog.GetDlgItem(503), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(TemplateDialogTest, MissingTemplateBuildsNothing) {
    TemplateDialog dialog(shell_test::TestResources(), 4242);
    // An unknown template number makes Create() fail before any child widget exists.
    EXPECT_FALSE(dialog.Create());
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_TRUE(dialog.findChildren<QWidget*>().isEmpty());
}

TEST_F(TemplateDialogTest, CenterWindowCentresOnTheScreenWithoutAParent) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) GTEST_SKIP() << "no screen";
    TemplateDialog dialog(shell_test::TestResources(), shell_test::kTestDialog);
    ASSERT_TRUE(dialog.Create());
    dialog.CenterWindow();
    const QPoint offset = dialog.frameGeometry().center() - screen->availableGeometry().center();
    // Centres are whole pixels, so halving odd sizes can shift each axis by one; the sum of both
    // may reach 2.
    EXPECT_LE(offset.manhattanLength(), 2);
}

TEST(ControlTextTest, WindowTitlesShowTheModifiedMarkLiterally) {
    QWidget window;
    // Qt reads "[*]" in a window title as the place of its modified marker and would not show it
    // as typed, so setting and reading have to agree on how the mark is protected.
    SetWindowText(&window, "Untitled [*]");
    EXPECT_EQ(WindowText(&window), "Untitled [*]");
}

}  // namespace
}  // namespace shell
