/*
 * Tests the tool that moves the table origin, either by dragging in the view or through a window
 * opened with Space. SetUp activates the tool; the helpers then reach the window's controls by
 * number through Dialog(). In the window an anchor picks a point of the data's box, and Apply
 * moves the table until that point has the typed table coordinates. Since Dialog() is dereferenced
 * without a check, the tests press Space before using the controls.
 */
#include "commands/draw/transform/MoveTableCmd.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

#include "tests/commands/draw/ViewCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class MoveTable : public ViewCommandFixture {
protected:
    void SetUp() override {
        ViewCommandFixture::SetUp();
        tool_cmd_ = Activate<MoveTableCmd>();
    }

    CMoveTableDlg* Dialog() { return tool_cmd_->Dialog(); }
    QAbstractButton* Button(int number) { return qobject_cast<QAbstractButton*>(Dialog()->GetDlgItem(number)); }
    QLineEdit* Edit(int number) { return qobject_cast<QLineEdit*>(Dialog()->GetDlgItem(number)); }
    // Anchors are numbered from 1 to 9 while the array starts at 0.
    QAbstractButton* Anchor(int anchor) { return Button(CMoveTableDlg::kAnchorButtons[anchor - 1]); }
    std::vector<int> CheckedAnchors() {
        std::vector<int> checked;
        for (int anchor = 1; anchor <= 9; ++anchor)
            if (Anchor(anchor)->isChecked()) checked.push_back(anchor);
        return checked;
    }
    std::pair<QString, QString> Edits() {
        return {Edit(CMoveTableDlg::kPositionX)->text(), Edit(CMoveTableDlg::kPositionY)->text()};
    }
    void Type(const char* x, const char* y) {
        Edit(CMoveTableDlg::kPositionX)->setText(x);
        Edit(CMoveTableDlg::kPositionY)->setText(y);
    }

    com::ComPtr<MoveTableCmd> tool_cmd_;
};

TEST_F(MoveTable, ADragMovesTheTableByTheDragVectorWithoutARecord) {
    const bool couldUndo = CanUndo();
    Press({50, 50});
    Move({55, 47});
    Release({55, 47});
    const XY moved = TableOrigin();
    // The drag from (50, 50) to (55, 47) is the vector (5, -3); the tolerance allows for mapping
    // through window pixels.
    EXPECT_NEAR(moved.x, 5, 1e-9);
    EXPECT_NEAR(moved.y, -3, 1e-9);
    // A press and release on the same spot is a zero vector, so the origin stays exactly the same.
    Press({80, 80});
    Release({80, 80});
    EXPECT_EQ(TableOrigin(), moved);
    EXPECT_EQ(CanUndo(), couldUndo);
    EXPECT_TRUE(Events().empty());
}

TEST_F(MoveTable, SpaceOpensTheWindowOnceWithTheCentreAnchor) {
    Key(VK_SPACE);
    CMoveTableDlg* dialog = Dialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Move Table");
    EXPECT_EQ(CheckedAnchors(), (std::vector<int>{5}));
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    Key(VK_SPACE);
    // The same pointer shows that closing merely hides the window and Space brings it back.
    EXPECT_EQ(Dialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MoveTable, TheAnchorsActAsOneGroup) {
    AddRectangle({10, 20}, {50, 60});
    Key(VK_SPACE);
    // The repeated 6 checks that clicking an anchor already chosen does not switch it off.
    for (int anchor : {6, 6, 1, 9}) {
        Anchor(anchor)->click();
        EXPECT_EQ(CheckedAnchors(), (std::vector<int>{anchor}));
    }
}

TEST_F(MoveTable, ApplyPutsTheAnchorOnTheTypedTableCoordinates) {
    AddRectangle({10, 20}, {50, 60});
    Events().clear();
    Key(VK_SPACE);
    EXPECT_EQ(Edits(), (std::pair<QString, QString>{"30.00", "40.00"}));
    // Anchor 7 is the corner with the smallest x and y, here (10, 20); the centre anchor gave (30,
    // 40).
    Anchor(7)->click();
    Button(CMoveTableDlg::kRefreshButton)->click();
    EXPECT_EQ(Edits(), (std::pair<QString, QString>{"10.00", "20.00"}));
    Type("100", "100");
    Button(CMoveTableDlg::kApplyButton)->click();
    // The origin is the anchor minus the typed values: (10 - 100, 20 - 100) = (-90, -80).
    EXPECT_EQ(TableOrigin(), (XY{-90, -80}));
    EXPECT_EQ(Events(), (std::vector<MapEvent>{{ChangeType_MapModify, {}, false}}));
    // The edits read relative to the moved table at the next refresh.
    tool_cmd_->OnClick();
    EXPECT_EQ(Edits(), (std::pair<QString, QString>{"100.00", "100.00"}));
}

TEST_F(MoveTable, TextThatIsNoNumberReadsAsZero) {
    AddRectangle({10, 20}, {50, 60});
    Key(VK_SPACE);
    Type("abc", "");
    Button(CMoveTableDlg::kApplyButton)->click();
    // Both edits count as 0, so the origin lands on the centre anchor itself, (30, 40).
    EXPECT_EQ(TableOrigin(), (XY{30, 40}));
}

TEST_F(MoveTable, WithoutDataTheControlsAreDisabledAndApplyDoesNothing) {
    Key(VK_SPACE);
    EXPECT_EQ(Edits(), (std::pair<QString, QString>{"0", "0"}));
    EXPECT_FALSE(Button(CMoveTableDlg::kApplyButton)->isEnabled());
    EXPECT_FALSE(Anchor(1)->isEnabled());
    EXPECT_TRUE(Button(CMoveTableDlg::kRefreshButton)->isEnabled());
    Type("5", "5");
    // Qt ignores click() on a disabled button, so the typed 5 never reaches the table.
    Button(CMoveTableDlg::kApplyButton)->click();
    EXPECT_EQ(TableOrigin(), (XY{0, 0}));
}

}  // namespace
