/*
 * Tests the options window that the select tool opens with the space bar: it shows one anchor
 * point of the selection, moves the selection so that the anchor lands on the typed position, and
 * stores array counts and spacings. The path is the same in most tests: select, Open(), fill boxes
 * by control number, click Apply, then read the entity or its box back. The window reads the
 * selection when it is refreshed, so a change made behind it shows only after Refresh, a click on
 * the tool or a key.
 */
#include "commands/draw/select/MoveDataOptionsDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/commands/draw/SelectToolFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;
using Dlg = CMoveDataOptionsDlg;

// Control numbers of three of the anchor buttons.
constexpr int kLeftTop = 379;
constexpr int kRightDown = 390;
constexpr int kCentre = 375;

// Edit, Button and the helpers built on them dereference the tool's window, so a test has to call
// Open() first.
class MoveOptions : public SelectToolFixture<SelectCommand> {
protected:
    // Opens the window with the space bar.
    Dlg& Open() {
        Key(VK_SPACE);
        Dlg* window = tool_->OptionsWindow();
        EXPECT_NE(window, nullptr);
        return *window;
    }
    QLineEdit* Edit(int number) { return qobject_cast<QLineEdit*>(tool_->OptionsWindow()->GetDlgItem(number)); }
    QAbstractButton* Button(int number) {
        return qobject_cast<QAbstractButton*>(tool_->OptionsWindow()->GetDlgItem(number));
    }
    void Type(int number, const char* text) { Edit(number)->setText(text); }
    std::string Text(int number) { return Edit(number)->text().toStdString(); }
    // Returns every checked anchor and not just the first, so comparing with a single number also
    // proves that the others are off.
    std::vector<int> CheckedAnchors() {
        std::vector<int> checked;
        for (int number : Dlg::kAnchorButtons)
            if (Button(number)->isChecked()) checked.push_back(number);
        return checked;
    }
};

// The window starts at the centre, ((10 + 30) / 2, (20 + 60) / 2) = (20, 40). The left top is (10,
// 60), which the boxes show only after Refresh.
TEST_F(MoveOptions, ShowsTheAnchorOfTheSelectionAndMovesItThereAsOneUndoableStep) {
    const LONG id = Add(Rectangle({10, 20}, {30, 60}));
    Select({id});
    Dlg& window = Open();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Move data options");
    EXPECT_EQ(CheckedAnchors(), std::vector<int>{kCentre});
    EXPECT_EQ(Text(Dlg::kPositionX), "20.0000");
    EXPECT_EQ(Text(Dlg::kPositionY), "40.0000");

    Button(kLeftTop)->click();
    EXPECT_EQ(window.Anchor(), 1);
    EXPECT_EQ(CheckedAnchors(), std::vector<int>{kLeftTop});
    EXPECT_EQ(Text(Dlg::kPositionX), "20.0000") << "a new anchor leaves the boxes";
    Button(Dlg::kRefreshButton)->click();
    EXPECT_EQ(Text(Dlg::kPositionX), "10.0000");
    EXPECT_EQ(Text(Dlg::kPositionY), "60.0000");

    // The left top goes to (0, 0). The object is 20 wide and 40 high, so its box becomes 0 to 20
    // and -40 to 0.
    Type(Dlg::kPositionX, "0");
    Type(Dlg::kPositionY, "zero");
    Button(Dlg::kApplyButton)->click();
    EXPECT_EQ(BoxOf(id), (Box{0, 20, -40, 0})) << "text that is no number reads as 0";
    EXPECT_EQ(Text(Dlg::kPositionY), "zero") << "Apply does not refresh the window";
    EXPECT_EQ(Events().back(), (MapEvent{ChangeType_MoveGeo, {id}, true}));
    undo_->Undo();
    EXPECT_EQ(BoxOf(id), (Box{10, 30, 20, 60}));
    // Nothing is left after one undo, so Apply records a single step.
    EXPECT_FALSE(CanUndo());
}

// The boxes still hold the present position, so the shift is zero, yet Apply records a step all
// the same.
TEST_F(MoveOptions, AnUnchangedPositionRecordsAMoveByNothing) {
    const LONG id = Add(Rectangle({10, 20}, {30, 60}));
    Select({id});
    Open();
    Button(Dlg::kApplyButton)->click();
    EXPECT_EQ(BoxOf(id), (Box{10, 30, 20, 60}));
    EXPECT_TRUE(CanUndo());
}

// Counts that take the drawing past the bound of copies (with what the drawing's other arrays
// make) are refused with the reason, and neither the array nor the position changes; counts
// within it are taken.
TEST_F(MoveOptions, CountsThatTakeTheDrawingPastTheBoundOfCopiesAreRefusedWithTheReason) {
    const LONG other = Add(Rectangle({100, 20}, {120, 60}));
    const auto big = Entity(other);
    big->put_IsArray(VARIANT_TRUE);
    big->put_Row(1000);
    big->put_Column(500);  // 500,000 copies
    const LONG id = Add(Rectangle({10, 20}, {30, 60}));
    Select({id});
    Open();
    const struct {
        const char *rows, *columns;
        bool taken;
        LONG storedRows, storedColumns;
    } cases[] = {
        {"1000", "501", false, 1, 1},  // 1,001,000 with the other's
        {"3", "2", true, 3, 2},
        {"2147483647", "2147483647", false, 3, 2},
        {"1000", "500", true, 1000, 500},  // 1,000,000: the bound itself
    };
    // Cases build on each other: after 3 × 2 is taken, the refused case that follows must still
    // find 3 and 2 stored.
    const auto entity = Entity(id);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
        // The list of messages grows over the cases, so a refusal is seen as one more than before.
        const size_t asked = Asked().size();
        const Box before = BoxOf(id);
        // A new position goes along with the counts, so a refusal that checked only after moving
        // would show in the object's box.
        Type(Dlg::kPositionX, "0");
        Type(Dlg::kArrayBoxes[0], c.rows);
        Type(Dlg::kArrayBoxes[1], c.columns);
        Button(Dlg::kApplyButton)->click();
        LONG rows = 0, columns = 0;
        entity->get_Row(&rows);
        entity->get_Column(&columns);
        EXPECT_EQ(std::make_pair(rows, columns), std::make_pair(c.storedRows, c.storedColumns));
        ASSERT_EQ(Asked().size(), asked + (c.taken ? 0 : 1));
        if (c.taken) continue;
        EXPECT_EQ(BoxOf(id), before);
        EXPECT_NE(Asked().back().text.toStdString().find("more than 1,000,000 copies"), std::string::npos)
            << Asked().back().text.toStdString();
    }
}

struct ArrayCase {
    const char* rows;
    const char* columns;
    LONG storedRows, storedColumns;
    VARIANT_BOOL isArray;
};

// Text is read up to the first character that is no digit: "2 rows" is 2, "x" is 0, and anything
// under 1 is raised to 1. The object counts as an array as soon as it has more than one copy, so 1
// × 3 does and 1 × 1 does not.
TEST_F(MoveOptions, ApplyStoresTheArrayOfASingleObjectWithRowsAndColumnsAtLeastOne) {
    const LONG id = Add(Rectangle({10, 20}, {30, 60}));
    Select({id});
    Open();
    const ArrayCase cases[] = {
        {"0", "3", 1, 3, VARIANT_TRUE},
        {"1", "1", 1, 1, VARIANT_FALSE},
        {"2 rows", "x", 2, 1, VARIANT_TRUE},
    };
    const auto entity = Entity(id);
    for (const ArrayCase& c : cases) {
        Type(Dlg::kArrayBoxes[0], c.rows);
        Type(Dlg::kArrayBoxes[1], c.columns);
        Button(Dlg::kApplyButton)->click();
        LONG rows = 0, columns = 0;
        VARIANT_BOOL isArray = VARIANT_FALSE;
        entity->get_Row(&rows);
        entity->get_Column(&columns);
        entity->get_IsArray(&isArray);
        EXPECT_EQ(rows, c.storedRows) << c.rows;
        EXPECT_EQ(columns, c.storedColumns) << c.columns;
        EXPECT_EQ(isArray, c.isArray) << c.rows << " " << c.columns;
    }
}

// An entity that bounds its copies as the mark text does: it takes counts whose copies stay within
// 10000, or are no more than those it holds, and refuses others.
class CopyBoundProbe : public ProbeEntity {
public:
    // Each setter judges the new count together with the other one as held now, so the order of
    // the two calls decides whether a change gets through.
    HRESULT put_Row(LONG rows) override {
        LONG columns = 1;
        get_Column(&columns);
        return Takes(rows, columns) ? ProbeEntity::put_Row(rows) : E_INVALIDARG;
    }
    HRESULT put_Column(LONG columns) override {
        LONG rows = 1;
        get_Row(&rows);
        return Takes(rows, columns) ? ProbeEntity::put_Column(columns) : E_INVALIDARG;
    }

private:
    bool Takes(LONG rows, LONG columns) {
        LONG heldRows = 1, heldColumns = 1;
        get_Row(&heldRows);
        get_Column(&heldColumns);
        // Multiplied in 64 bits, because 65536 × 32768 is 2,147,483,648, one more than a LONG can
        // hold.
        const int64_t copies = int64_t{rows} * columns;
        // The second condition lets an array that is already over the bound shrink step by step.
        return copies <= 10000 || copies <= int64_t{heldRows} * heldColumns;
    }
};

// Both counts change as one: the one that shrinks is set first, so no step in between asks such an
// entity for more copies than it may hold.
TEST_F(MoveOptions, ApplySwapsTheCountsOfAnArrayThatBoundsItsCopies) {
    // To go from 1 × 5000 to 5000 × 1, setting rows first would ask for 25,000,000 copies and be
    // refused; columns first passes through 1 × 1. In the last case 2 × 32768 is 65,536, above
    // 10000, and is taken only because the entity holds more already.
    const struct {
        LONG heldRows, heldColumns;
        const char *rows, *columns;
        LONG storedRows, storedColumns;
    } cases[] = {
        {1, 5000, "5000", "1", 5000, 1},
        {5000, 1, "1", "5000", 1, 5000},
        {65536, 32768, "1", "1", 1, 1},
        {65536, 32768, "2", "32768", 2, 32768},
    };
    Dlg& window = Open();
    for (const auto& c : cases) {
        LONG id = -1;
        const auto probe = AddProbe<CopyBoundProbe>(Rectangle({10, 20}, {30, 60}), open_.Get(), &id);
        // The qualified calls go round the probe's own bound, which would refuse to build up 65536
        // × 32768 from a single copy.
        probe->ProbeEntity::put_Row(c.heldRows);
        probe->ProbeEntity::put_Column(c.heldColumns);
        probe->put_IsArray(VARIANT_TRUE);
        Select({id});
        // The window has been open since before this selection, so it has to read the new entity's
        // values first.
        window.Refresh();
        Type(Dlg::kArrayBoxes[0], c.rows);
        Type(Dlg::kArrayBoxes[1], c.columns);
        Button(Dlg::kApplyButton)->click();
        LONG rows = 0, columns = 0;
        probe->get_Row(&rows);
        probe->get_Column(&columns);
        EXPECT_EQ(std::make_pair(rows, columns), std::make_pair(c.storedRows, c.storedColumns))
            << c.heldRows << " x " << c.heldColumns << " to " << c.rows << " x " << c.columns;
    }
}

// Boxes 2 to 5 are row offset, column offset, row shift and column shift, in this order. Four
// different values make a swapped pair visible.
TEST_F(MoveOptions, TheSpacingBoxesGoToTheirProperties) {
    const LONG id = Add(Rectangle({10, 20}, {30, 60}));
    Select({id});
    Open();
    const char* spacings[] = {"1.5", "2.5", "3.5", "4.5"};
    for (int index = 0; index < 4; ++index) Type(Dlg::kArrayBoxes[2 + index], spacings[index]);
    Button(Dlg::kApplyButton)->click();
    const auto entity = Entity(id);
    double rowOffset = 0, columnOffset = 0, rowShift = 0, columnShift = 0;
    entity->get_RowOffset(&rowOffset);
    entity->get_ColumnOffset(&columnOffset);
    entity->get_OffsetCWRow(&rowShift);
    entity->get_OffsetCWCol(&columnShift);
    EXPECT_EQ(rowOffset, 1.5);
    EXPECT_EQ(columnOffset, 2.5);
    EXPECT_EQ(rowShift, 3.5);
    EXPECT_EQ(columnShift, 4.5);

    // Switching the array off keeps the stored spacing: the row box falls back to 1 while the
    // column offset still shows 2.5000.
    entity->put_IsArray(VARIANT_FALSE);
    tool_->OnClick();
    EXPECT_EQ(Text(Dlg::kArrayBoxes[0]), "1") << "an object without array output shows one row";
    EXPECT_EQ(Text(Dlg::kArrayBoxes[3]), "2.5000");
}

// The anchor belongs to the common box (10, 20)-(70, 60), whose right bottom is (70, 20). Sending
// it to (80, 10) shifts both objects by (10, -10) and keeps the distance between them.
TEST_F(MoveOptions, TwoObjectsMoveTogetherWithTheArrayBoxesDisabled) {
    const LONG a = Add(Rectangle({10, 20}, {30, 60}));
    const LONG b = Add(Rectangle({50, 20}, {70, 40}));
    Select({a, b});
    Open();
    EXPECT_FALSE(Edit(Dlg::kArrayBoxes[0])->isEnabled());
    Button(kRightDown)->click();
    Type(Dlg::kPositionX, "80");
    Type(Dlg::kPositionY, "10");
    Button(Dlg::kApplyButton)->click();
    EXPECT_EQ(BoxOf(a), (Box{20, 40, 10, 50}));
    EXPECT_EQ(BoxOf(b), (Box{60, 80, 10, 30}));
}

// The drawing holds an object, but it is not selected, and the window must not take it instead.
TEST_F(MoveOptions, WithoutASelectionThePositionIsDisabledAndApplyDoesNothing) {
    Add(Rectangle({10, 20}, {30, 60}));
    Open();
    EXPECT_FALSE(Edit(Dlg::kPositionX)->isEnabled());
    EXPECT_FALSE(Button(Dlg::kApplyButton)->isEnabled());
    EXPECT_FALSE(Button(kLeftTop)->isEnabled());
    EXPECT_FALSE(Edit(Dlg::kArrayBoxes[5])->isEnabled());
    EXPECT_EQ(Text(Dlg::kPositionX), "0");
    EXPECT_EQ(Text(Dlg::kPositionY), "0");
    tool_->OptionsWindow()->Refresh();
    EXPECT_FALSE(CanUndo());
}

TEST_F(MoveOptions, ClosingHidesTheWindowAndTheSpaceBarBringsItBackRefreshed) {
    const LONG id = Add(Rectangle({10, 20}, {30, 60}));
    Select({id});
    Dlg& window = Open();
    // The close button, Return and Escape all discard the typed 99. Return in particular must not
    // act as Apply.
    for (const auto& close : std::vector<std::function<void()>>{
             [&] { Button(Dlg::kCloseButton)->click(); },
             [&] { QTest::keyClick(Edit(Dlg::kPositionX), Qt::Key_Return); },
             [&] { QTest::keyClick(Edit(Dlg::kPositionX), Qt::Key_Escape); },
         }) {
        Type(Dlg::kPositionX, "99");
        close();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(BoxOf(id), (Box{10, 30, 20, 60})) << "nothing is applied";
        // The tool hides and shows one window, so references to it stay valid across closing.
        EXPECT_EQ(&Open(), &window);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(Text(Dlg::kPositionX), "20.0000");
    }
}

// The window can outlast the tool's turn, so its controls are switched off at once and a click on
// the tool enables them again.
TEST_F(MoveOptions, DeactivatingTheToolDisablesThePositionUntilTheNextRefresh) {
    Select({Add(Rectangle({10, 20}, {30, 60}))});
    Open();
    VARIANT_BOOL unused = VARIANT_FALSE;
    EXPECT_EQ(tool_->Deactivate(&unused), S_OK);
    EXPECT_FALSE(Edit(Dlg::kPositionY)->isEnabled());
    EXPECT_FALSE(Button(Dlg::kApplyButton)->isEnabled());
    EXPECT_EQ(tool_->OnClick(), S_OK);
    EXPECT_TRUE(Edit(Dlg::kPositionY)->isEnabled());
}

TEST_F(MoveOptions, TheToolRefreshesTheWindowAfterAKey) {
    const LONG id = Add(Rectangle({10, 20}, {30, 60}));
    Select({id});
    Open();
    // The key moves the selection by 1, so the centre goes from 20 to 21, and the window shows it
    // without its own Refresh button.
    Key(VK_RIGHT);
    EXPECT_EQ(Text(Dlg::kPositionX), "21.0000");
}

}  // namespace
