// The grid list: its column format, typed cells painted as their kinds say, and the
// in-place check, choice and number editing with the messages each sends.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include "shell/localisation/ControlNumbers.h"
#include "shell/widgets/CGridListCtrl.h"
#include "tests/shell/widgets/WidgetTestSupport.h"

namespace shell {
namespace {

using ui::WindowMessage;

// Pairs a format string with the columns it must parse to. The vectors are compared whole, so a
// wrong count, order, width or alignment fails the case.
struct FormatCase {
    const char* format;
    std::vector<ListColumn> columns;
};

// Semicolons part the columns and commas part title, width and alignment. A lone "name" gets width
// 100. Alignment 1 centres and 2 aligns right, while 7, like a missing alignment, gives left. Text
// with only separators gives no columns.
const FormatCase kFormats[] = {
    {"layer,50;Mode,90;Speed,55", {{"layer", 50, LVCFMT_LEFT}, {"Mode", 90, LVCFMT_LEFT}, {"Speed", 55, LVCFMT_LEFT}}},
    {"name", {{"name", 100, LVCFMT_LEFT}}},
    {"name,,2", {{"name", 2, LVCFMT_LEFT}}},  // the empty width is dropped: 2 is the width
    {"a,40,1;;b,30,2;c,20,7", {{"a", 40, LVCFMT_CENTER}, {"b", 30, LVCFMT_RIGHT}, {"c", 20, LVCFMT_LEFT}}},
    {";;,;", {}},
    {"", {}},
};

TEST(ColumnFormat, EmptyPartsAreDroppedBeforeCounting) {
    for (const auto& c : kFormats) EXPECT_EQ(ParseColumnFormat(c.format), c.columns) << c.format;
}

// Three rows of five columns, with a colour, text, check, choice and number cell in each row, so a
// test picks a kind by its column. A fatal failure in SetUp keeps the test body from running on a
// half-built grid.
class GridListTest : public widget_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        grid_.resize(400, 200);
        ASSERT_TRUE(grid_.SetColumns("colour,40;text,60;check,50;choice,80;number,60"));
        for (int row = 0; row < 3; ++row) {
            ASSERT_EQ(grid_.AddRow(row, "row " + std::to_string(row)), row);
            grid_.SetCellColor(row, 0, 0x0000FF);  // red as a COLORREF
            grid_.SetCellText(row, 1, "t" + std::to_string(row));
            grid_.SetCellCheck(row, 2, 0);
            grid_.SetCellChoice(row, 3, {"Cut", "Engrave", "Mark"}, "Cut");
            grid_.SetCellEditText(row, 4, "3");
        }
        // Cell rectangles are used for clicks and pixel reads, so the grid is shown and its
        // pending events are run before a test asks for geometry.
        grid_.show();
        widget_test::ProcessEvents();
    }

    // The point is in viewport coordinates, which is what Click and Pixel expect.
    QPoint CellCentre(int row, int column) const { return grid_.CellRect(row, column).center(); }
    void Click(const QPoint& point) { QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, point); }
    // The events of a double click as the window system sends them: press, release, double
    // click, release.
    void DoubleClick(const QPoint& point) {
        Click(point);
        QTest::mouseDClick(grid_.viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(grid_.viewport(), Qt::LeftButton, {}, point);
    }
    // Renders the viewport at the moment of the call. The mask drops the alpha byte, so opaque red
    // 0xFF...0000 compares as 0xFF0000.
    QRgb Pixel(const QPoint& point) { return grid_.viewport()->grab().toImage().pixel(point) & 0xFFFFFF; }
    // The open choice list, a window of its own, in the grid's viewport coordinates.
    QRect ListInViewport() const {
        // A window of its own has its geometry in screen coordinates. Mapping the top left corner
        // is enough, because the size is the same in both systems.
        const QRect list = grid_.ChoiceList()->geometry();
        return QRect(grid_.viewport()->mapFromGlobal(list.topLeft()), list.size());
    }

    // Declared before the log, which is bound to it: members are built in this order and destroyed
    // in reverse, so the log never outlives the grid.
    CGridListCtrl grid_;
    widget_test::MessageLog log_{grid_};
};

// Valid rows are 0 to 2 and valid columns 0 to 4, so these indexes miss at both ends. Setters
// answer 0, getters an empty string and DeleteRow false, and the final count shows that no row was
// added or removed on the way.
TEST_F(GridListTest, OperationsOnMissingCellsAnswerNothing) {
    EXPECT_EQ(grid_.SetCellText(3, 0, "x"), 0);
    EXPECT_EQ(grid_.SetCellEditText(0, 5, "x"), 0);
    EXPECT_EQ(grid_.SetCellColor(-1, 0, 1), 0);
    EXPECT_EQ(grid_.SetCellCheck(0, 9, 1), 0);
    EXPECT_EQ(grid_.SetCellChoice(7, 3, {"a"}, "a"), 0);
    EXPECT_EQ(grid_.GetCellText(9, 9), "");
    EXPECT_EQ(grid_.GetCellText(0, -1), "");
    EXPECT_FALSE(grid_.DeleteRow(3));
    EXPECT_EQ(grid_.GetItemCount(), 3);
}

TEST_F(GridListTest, UntouchedCellIsABlackSwatchAndRowsStayWithTheirItems) {
    ASSERT_EQ(grid_.AddRow(0, "first"), 0);  // inserted before the others, record and item together
    // AddRow gave the new row text in column 0 only, so column 2 shows what a cell is before any
    // setter has touched it.
    EXPECT_EQ(grid_.GetCellKind(0, 2), CGridListCtrl::kColorCell);
    EXPECT_EQ(grid_.GetCellValue(0, 2), 0);
    EXPECT_EQ(grid_.GetCellText(0, 0), "first");
    // The old row 0 is now row 1. GetCellText and GetItemText are both asked, since a record and
    // an item that shifted differently would give two answers here.
    EXPECT_EQ(grid_.GetCellText(1, 1), "t0");
    EXPECT_EQ(grid_.GetItemText(1, 1), "t0");
    EXPECT_TRUE(grid_.DeleteRow(0));
    EXPECT_EQ(grid_.GetCellText(0, 1), "t0");
    grid_.DeleteAllRows();
    EXPECT_EQ(grid_.GetItemCount(), 0);
    EXPECT_EQ(grid_.GetCellText(0, 1), "");
}

TEST_F(GridListTest, CellsArePaintedByKind) {
    // The fixture stored 0x0000FF with red in the low byte, and the image has red in the high
    // byte, so a red cell reads as 0xFF0000.
    EXPECT_EQ(Pixel(CellCentre(1, 0)), 0xFF0000u);
    // One pixel in from the corner lies clear of the text and shows the plain background, white
    // before the click below selects the row.
    EXPECT_EQ(Pixel(grid_.CellRect(1, 1).topLeft() + QPoint(1, 1)), 0xFFFFFFu);
    Click(CellCentre(1, 1));
    EXPECT_EQ(Pixel(grid_.CellRect(1, 1).topLeft() + QPoint(1, 1)), 0x0080FFu);  // RGB(0, 128, 255)
    EXPECT_EQ(Pixel(CellCentre(1, 0)), 0xFF0000u);                               // the selection leaves colours alone
    // Row 2 was not clicked and must stay white, so the selection colour is bound to the row and
    // not to the column.
    EXPECT_EQ(Pixel(grid_.CellRect(2, 1).topLeft() + QPoint(1, 1)), 0xFFFFFFu);
    // The check picture of an empty box on a selected row has a blue frame.
    EXPECT_EQ(Pixel(grid_.CheckPictureRect(1, 2).topLeft()), 0x0000FFu);
    EXPECT_TRUE(log_.Messages().empty());
}

// A message carries the new state first: 1 after the first hit, 0 after the second. Its last field
// is 0 until ReportCheckColumn(true), and from then on it is the column, here 2. The row is not
// told.
TEST_F(GridListTest, CheckTogglesOnlyInsideItsPicture) {
    const QRect picture = grid_.CheckPictureRect(1, 2);
    EXPECT_EQ(picture.size(), QSize(12, 12));
    // Two pixels left of the picture's edge: a miss changes neither the value nor the log.
    Click(picture.topLeft() - QPoint(2, 0));
    EXPECT_EQ(grid_.GetCellValue(1, 2), 0);
    EXPECT_TRUE(log_.Messages().empty());
    Click(picture.center());
    EXPECT_EQ(grid_.GetCellValue(1, 2), 1);
    Click(picture.center());
    EXPECT_EQ(grid_.GetCellValue(1, 2), 0);
    // Take also empties the log, so the comparison after the next click sees that click's message
    // alone.
    EXPECT_EQ(log_.Take(), (std::vector<WindowMessage>{{1225, 1, 0}, {1225, 0, 0}}));
    grid_.ReportCheckColumn(true);  // as the command library's copy tells it
    Click(picture.center());
    EXPECT_EQ(log_.Take(), (std::vector<WindowMessage>{{1225, 1, 2}}));
}

TEST_F(GridListTest, PickFromTheDropDownListSetsTheCellAndTellsRowAndColumn) {
    Click(CellCentre(1, 3));
    QListWidget* list = grid_.ChoiceList();
    ASSERT_NE(list, nullptr);
    // The number makes the list findable from outside the grid, as the FindControl call at the end
    // of this test does.
    EXPECT_EQ(ControlNumber(list), 200);
    ASSERT_EQ(list->count(), 3);
    const QRect cell = grid_.CellRect(1, 3);
    // QRect::bottom() is the last row of pixels inside the rectangle, so one more is the first
    // line below the cell: the list touches the cell without covering it.
    EXPECT_EQ(ListInViewport().top(), cell.bottom() + 1);
    EXPECT_EQ(ListInViewport().left(), cell.left());
    EXPECT_EQ(list->width(), cell.width() - 1);
    // Item rectangles are relative to the list's own viewport, so the click is sent there and not
    // to the grid. Index 2 is the third choice, "Mark".
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(grid_.ChoiceList(), nullptr);
    EXPECT_EQ(grid_.GetCellText(1, 3), "Mark");
    EXPECT_EQ(grid_.GetItemText(1, 3), "Mark");
    // The message names the row and the column but not the choice, so a receiver has to read the
    // cell. The text must therefore be set by the time it is handled.
    EXPECT_EQ(log_.Take(), (std::vector<WindowMessage>{{1224, 1, 3}}));
    // ChoiceList() is null at once, but the widget itself is looked for only after the event loop
    // has run, which leaves room for a deferred deletion.
    widget_test::ProcessEvents();
    EXPECT_EQ(FindControl(&grid_, 200), nullptr);
}

TEST_F(GridListTest, ClickElsewhereClosesTheListWithoutAPick) {
    Click(CellCentre(0, 3));
    ASSERT_NE(grid_.ChoiceList(), nullptr);
    // The click lands on a text cell of another row. Closing this way counts as no choice: the old
    // text stays and no message goes out.
    Click(CellCentre(2, 1));
    EXPECT_EQ(grid_.ChoiceList(), nullptr);
    EXPECT_EQ(grid_.GetCellText(0, 3), "Cut");
    EXPECT_TRUE(log_.Messages().empty());
}

TEST_F(GridListTest, ListWithoutChoicesIsOneRowHigh) {
    grid_.SetCellChoice(0, 3, {}, "");
    Click(CellCentre(0, 3));
    ASSERT_NE(grid_.ChoiceList(), nullptr);
    EXPECT_EQ(grid_.ChoiceList()->count(), 0);
    // A height taken from the number of choices alone would be zero here and leave nothing to see.
    EXPECT_EQ(grid_.ChoiceList()->height(), grid_.RowHeight());
}

TEST_F(GridListTest, ListNearTheBottomOpensAboveTheCell) {
    // Forty rows fill the page, so a cell on its last whole row has no space for a list beneath
    // it.
    for (int row = 3; row < 40; ++row) {
        grid_.AddRow(row, "more");
        grid_.SetCellChoice(row, 3, {"Cut", "Engrave", "Mark"}, "Cut");
    }
    // Integer division drops a row that is only partly visible at the bottom.
    const int perPage = grid_.viewport()->height() / grid_.RowHeight();
    const int row = perPage - 1;  // the last whole row on the page
    Click(CellCentre(row, 3));
    ASSERT_NE(grid_.ChoiceList(), nullptr);
    const QRect list = ListInViewport();
    // The mirror image of opening downwards: the list's last line lies directly above the cell's
    // first.
    EXPECT_EQ(list.bottom() + 1, grid_.CellRect(row, 3).top());
    // Three choices give four row heights and an empty list gives one, so both tests agree on one
    // row more than the choices.
    EXPECT_EQ(list.height(), 4 * grid_.RowHeight());
}

// In the open list the arrows only move the highlight, which starts on the cell's choice; Enter
// picks the highlighted choice and Esc closes the list with the cell as it was.
TEST_F(GridListTest, ArrowsMoveTheHighlightAndOnlyEnterPicks) {
    // The last key closes the list and the ones before it only move. "down, up, escape" goes from
    // Engrave to Mark and back to Engrave before it closes.
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        const char* highlighted;  // before the last key
        const char* shown;
        bool picked;
    };
    const Case cases[] = {
        {"down, escape", {Qt::Key_Down, Qt::Key_Escape}, "Mark", "Engrave", false},
        {"down, enter", {Qt::Key_Down, Qt::Key_Return}, "Mark", "Mark", true},
        {"up, keypad enter", {Qt::Key_Up, Qt::Key_Enter}, "Cut", "Cut", true},
        {"down, up, escape", {Qt::Key_Down, Qt::Key_Up, Qt::Key_Escape}, "Engrave", "Engrave", false},
    };
    for (const Case& c : cases) {
        // An earlier case may have left "Mark" or "Cut" in the cell, so every case starts from
        // "Engrave" again.
        grid_.SetCellChoice(1, 3, {"Cut", "Engrave", "Mark"}, "Engrave");
        Click(CellCentre(1, 3));
        QListWidget* list = grid_.ChoiceList();
        ASSERT_NE(list, nullptr) << c.name;
        ASSERT_NE(list->currentItem(), nullptr) << c.name;
        EXPECT_EQ(list->currentItem()->text(), "Engrave") << c.name;
        // Stops one short of the end: with three keys k is 0 and 1, and the closing key is sent
        // after the loop. Adding to k instead of subtracting from the unsigned size avoids
        // wrapping on an empty vector.
        for (size_t k = 0; k + 1 < c.keys.size(); ++k) {
            QTest::keyClick(list, c.keys[k]);
            // Comparing the pointer also catches a list that was closed and replaced by a new one.
            EXPECT_EQ(grid_.ChoiceList(), list) << c.name << ": the list closed at key " << k;
            EXPECT_EQ(grid_.GetCellText(1, 3), "Engrave") << c.name;
            EXPECT_TRUE(log_.Messages().empty()) << c.name;
        }
        EXPECT_EQ(list->currentItem()->text(), c.highlighted) << c.name;
        // The pointer must not be used after this key, since the list it names is closed.
        QTest::keyClick(list, c.keys.back());
        EXPECT_EQ(grid_.ChoiceList(), nullptr) << c.name;
        EXPECT_EQ(grid_.GetCellText(1, 3), c.shown) << c.name;
        const std::vector<WindowMessage> told =
            c.picked ? std::vector<WindowMessage>{{1224, 1, 3}} : std::vector<WindowMessage>{};
        EXPECT_EQ(log_.Take(), told) << c.name;
        widget_test::ProcessEvents();
    }
}

// A list of a short grid shows every choice whole from any row: no scroll bar, no name cut,
// whatever the cell's width.
TEST_F(GridListTest, TheListShowsEveryChoiceWholeFromAnyRow) {
    const std::vector<std::string> choices = {"Cut", "Engrave", "HitPoint", "GradeEngrave", "PenCut"};
    // The header, four rows and the frame on both sides leave a viewport about four rows high.
    // Five choices cannot fit in it, so the list has to reach beyond the grid.
    grid_.resize(400, grid_.horizontalHeader()->height() + 4 * grid_.RowHeight() + 2 * grid_.frameWidth());
    for (int row = 3; row < 8; ++row) grid_.AddRow(row, "more");
    for (int row = 0; row < 8; ++row) grid_.SetCellChoice(row, 3, choices, "GradeEngrave");
    widget_test::ProcessEvents();
    const int perPage = grid_.viewport()->height() / grid_.RowHeight();
    // Guards the setup: with more rows on the page than choices, the loop below would prove
    // nothing.
    ASSERT_LT(perPage, static_cast<int>(choices.size()));
    for (int row = 0; row < perPage; ++row) {
        Click(CellCentre(row, 3));
        QListWidget* list = grid_.ChoiceList();
        ASSERT_NE(list, nullptr) << row;
        widget_test::ProcessEvents();
        ASSERT_EQ(list->count(), 5) << row;
        EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << row;
        // Wherever the list finds room, it must leave the cell it belongs to uncovered.
        EXPECT_FALSE(ListInViewport().intersects(grid_.CellRect(row, 3))) << row;
        // Qt's item delegate keeps this margin on both sides of the text, so it is taken off twice
        // from the item's width below.
        const int textMargin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        for (int i = 0; i < list->count(); ++i) {
            const QRect item = list->visualItemRect(list->item(i));
            const QString text = list->item(i)->text();
            EXPECT_TRUE(list->viewport()->rect().contains(item)) << row << " " << text.toStdString();
            // elidedText returns its input unchanged only when the text fits, so equality means
            // that the name is not cut.
            EXPECT_EQ(list->fontMetrics().elidedText(text, Qt::ElideRight, item.width() - 2 * textMargin), text) << row;
        }
        QTest::keyClick(list, Qt::Key_Escape);
        widget_test::ProcessEvents();
    }
    EXPECT_TRUE(log_.Messages().empty());
}

TEST_F(GridListTest, ZeroTypedIsCorrectedToOneWithOneMessage) {
    Click(CellCentre(1, 4));
    QLineEdit* edit = grid_.NumberEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(ControlNumber(edit), 201);
    EXPECT_EQ(edit->text(), "3");
    QTest::keyClick(edit, Qt::Key_Backspace);
    // The "x" is refused and the "0" is taken, so the field holds "0". A zero is not reported
    // while it stands in the field.
    QTest::keyClicks(edit, "x0");  // letters are not taken
    EXPECT_EQ(edit->text(), "0");
    EXPECT_TRUE(log_.Messages().empty());
    Click(CellCentre(2, 1));
    EXPECT_EQ(grid_.NumberEdit(), nullptr);
    EXPECT_EQ(grid_.GetCellText(1, 4), "1");
    EXPECT_EQ(grid_.GetItemText(1, 4), "1");
    // The message carries the row and the number, here row 1 and the corrected value 1. The column
    // is not part of it.
    EXPECT_EQ(log_.Take(), (std::vector<WindowMessage>{{1227, 1, 1}}));
}

TEST_F(GridListTest, NumbersAreToldWhileTypedAndNotAgainAtTheEnd) {
    // Without more rows than fit, the scroll bar has no range and setValue(1) would be clamped to
    // 0, which scrolls nothing.
    for (int row = 3; row < 40; ++row) grid_.AddRow(row, "more");
    Click(CellCentre(0, 4));
    ASSERT_NE(grid_.NumberEdit(), nullptr);
    QTest::keyClick(grid_.NumberEdit(), Qt::Key_Backspace);
    // "0" alone tells nothing, and "07" is told as 7. Ending the edit stores "7" without the
    // leading zero and sends no second message, so the log holds one entry.
    QTest::keyClicks(grid_.NumberEdit(), "07");
    grid_.verticalScrollBar()->setValue(1);  // scrolling ends the edit too
    EXPECT_EQ(grid_.NumberEdit(), nullptr);
    EXPECT_EQ(grid_.GetCellText(0, 4), "7");
    EXPECT_EQ(log_.Take(), (std::vector<WindowMessage>{{1227, 0, 7}}));
}

TEST_F(GridListTest, DoubleClickReachesTheListOnlyOnListedColumns) {
    // The spy counts over the whole test, so the expected 1 at the end belongs to the last double
    // click alone.
    QSignalSpy clicks(&grid_, &QTableWidget::cellDoubleClicked);
    DoubleClick(CellCentre(0, 1));
    EXPECT_EQ(clicks.count(), 0);  // no columns listed
    // Column 1 is left out, so the same double click as before must still be held back, while
    // column 0 lets it through.
    grid_.SetDblClickColumns({0, 2, 3});
    DoubleClick(CellCentre(0, 1));
    EXPECT_EQ(clicks.count(), 0);
    DoubleClick(CellCentre(0, 0));
    EXPECT_EQ(clicks.count(), 1);
}

}  // namespace
}  // namespace shell
