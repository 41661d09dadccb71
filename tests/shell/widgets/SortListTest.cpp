// The sort list: the order of column texts, header clicks that sort and toggle, the value that
// follows its item, and the message after each sort.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>
#include <algorithm>
#include <random>

#include "shell/localisation/ControlNumbers.h"
#include "shell/widgets/CSortListCtrl.h"
#include "shell/widgets/SortOrder.h"
#include "tests/shell/widgets/WidgetTestSupport.h"

namespace shell {
namespace {

using ui::WindowMessage;

// Only the sign of the comparison is laid down. Its size is free.
struct OrderCase {
    const char* first;
    const char* second;
    int sign;  // of the comparison
};

// A rule applies only when both texts satisfy it, otherwise the next is tried. "2.5" is not
// hexadecimal, so "10" counts as ten there, but as sixteen against "9". A single "%" is ignored in
// a number, so "50%" is more than "7.5".
const OrderCase kOrders[] = {
    {"9", "10", -1},  // hexadecimal 9 < 0x10
    {"100", "10", 1},
    {"a", "A", 0},      // the same hexadecimal number
    {"2.5", "10", -1},  // not both hexadecimal: real numbers
    {"7%", "50%", -1},
    {"50%", "7.5", 1},
    {"5%%", "7", -1},  // two "%" are no number: bytes
    {"5%%", "40", 1},
    {"2024-01-02", "2023-12-31", 1},  // dates
    {"apple", "banana", -1},
    {"", "x", -1},
    {"", "", 0},
    {"1e5", "ff", 1},  // hexadecimal before real: 0x1e5 is 485
};

TEST(SortOrder, FirstRuleBothTextsSatisfyDecides) {
    for (const auto& c : kOrders) {
        const int sign = CompareListTexts(c.first, c.second);
        // Reduces an answer of any size to -1, 0 or 1: for 5 it is 1 - 0 = 1, for -3 it is 0 - 1 =
        // -1.
        EXPECT_EQ((sign > 0) - (sign < 0), c.sign) << c.first << " vs " << c.second;
        // Swapping the texts must turn the sign round and keep equal texts equal, or the sorted
        // order would depend on which text is passed first.
        EXPECT_EQ((CompareListTexts(c.second, c.first) > 0) - (CompareListTexts(c.second, c.first) < 0), -c.sign)
            << c.second << " vs " << c.first;
    }
}

TEST(SortOrder, SortOfAnyComparisonEndsWithEveryPositionOnce) {
    // A fixed seed gives the same answers on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int count : {0, 1, 2, 7, 100}) {
        // A comparison that is no order at all: random answers, even for the same pair.
        const auto order = SortPositions(count, [&](int, int) { return static_cast<int>(random() % 3) - 1; });
        // Sorted, the result must be exactly 0 to count - 1. That rules out lost, doubled and
        // out-of-range positions, which a standard sort does not promise for an inconsistent
        // comparison.
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> expected(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) expected[static_cast<size_t>(i)] = i;
        EXPECT_EQ(sorted, expected);
    }
    // Positions 1 and 3 share the key 1 and keep their order, then comes position 2 with key 2 and
    // position 0 with key 3.
    const std::vector<int> keys = {3, 1, 2, 1};
    EXPECT_EQ(SortPositions(4, [&](int a, int b) { return keys[size_t(a)] - keys[size_t(b)]; }),
              (std::vector<int>{1, 3, 2, 0}));  // stable
}

class SortListTest : public widget_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        parent_.resize(400, 300);
        ASSERT_TRUE(list_.Create(&parent_, 1042));
        ASSERT_TRUE(list_.SetColumns("number,80;name,80,1"));
        parent_.show();
    }

    // Row r gets its number, the text "item " plus that number and the value 100 + r, so a row can
    // be recognised by any of the three after a sort.
    void Fill(const std::vector<std::string>& numbers) {
        for (size_t row = 0; row < numbers.size(); ++row) {
            const int index = list_.InsertRow(static_cast<int>(row), numbers[row]);
            list_.SetCellText(index, 1, "item " + numbers[row]);
            list_.SetItemValue(index, static_cast<int32_t>(row) + 100);
        }
    }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        for (int row = 0; row < list_.CountItems(1); ++row) texts.push_back(list_.GetItemText(row, column));
        return texts;
    }
    void ClickHeader(int column) {
        QHeaderView* header = list_.horizontalHeader();
        // The middle of the section keeps the click away from its edges, where a header takes the
        // press as the start of a resize.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    // Has to be declared before the list: the list is then destroyed first and leaves its parent.
    // The other way round, the parent would delete a child that is a member and not on the heap.
    QWidget parent_;
    CSortListCtrl list_;
    widget_test::MessageLog log_{list_};
};

TEST_F(SortListTest, ListFillsItsParentWithItsNumber) {
    EXPECT_EQ(list_.parentWidget(), &parent_);
    EXPECT_EQ(ControlNumber(&list_), 1042);
    EXPECT_EQ(list_.geometry(), parent_.rect());
    EXPECT_EQ(list_.GetColumnCount(), 2);
}

TEST_F(SortListTest, HeaderClicksSortAscendingThenDescending) {
    Fill({"9", "100", "10"});
    ClickHeader(0);
    // Read as hexadecimal the numbers are 9, 16 and 256. As plain text "9" would come last.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"9", "10", "100"}));
    ClickHeader(0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"100", "10", "9"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"item 100", "item 10", "item 9"}));
    // The message carries the column and then the direction, 1 for ascending and 0 for descending.
    EXPECT_EQ(log_.Take(), (std::vector<WindowMessage>{{42769, 0, 1}, {42769, 0, 0}}));
    ClickHeader(1);  // a new column sorts ascending
    EXPECT_EQ(log_.Take(), (std::vector<WindowMessage>{{42769, 1, 1}}));
}

TEST_F(SortListTest, ValuesFollowTheirItems) {
    Fill({"50%", "7%", "b", "2.5"});
    // Sorts forward, back and forward again, so a value that failed to move in either direction
    // ends up beside the wrong text.
    for (bool ascending : {true, false, true}) {
        list_.SortByColumn(1, ascending);
        for (int row = 0; row < 4; ++row) {
            const std::string number = list_.GetItemText(row, 0);
            const std::vector<std::string> filled = {"50%", "7%", "b", "2.5"};
            // The position in the original list gives the value that Fill attached: "b" stands at
            // 2 and must still have 102.
            const auto at = std::find(filled.begin(), filled.end(), number) - filled.begin();
            EXPECT_EQ(list_.GetItemValue(row), 100 + at) << number;
        }
    }
    list_.SortByColumn(0, true);
    // One copy is searched twice, since iterators from two calls of Column would belong to
    // different vectors.
    const auto numbers = Column(0);
    // Only the two percentages are compared. The rule used depends on the pair, so the mix with
    // "b" has no single scale.
    EXPECT_LT(std::find(numbers.begin(), numbers.end(), "7%"), std::find(numbers.begin(), numbers.end(), "50%"));
}

TEST_F(SortListTest, ChangesMakeTheNextClickAscendingAgain) {
    Fill({"3", "1", "2"});
    ClickHeader(0);
    list_.SetCellText(0, 1, "changed");
    // A change in any column forgets the sort, even though column 0 is still in order. Otherwise
    // the next click would turn to descending.
    EXPECT_EQ(list_.SortColumn(), -1);
    ClickHeader(0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3"}));
    list_.InsertRow(3, "0");
    ClickHeader(0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"0", "1", "2", "3"}));
    list_.SortByColumn(0, true);  // already so: nothing happens
    // Three clicks sorted and sent one message each. The repeated sort at the end added none.
    EXPECT_EQ(log_.Take().size(), 3u);
}

TEST_F(SortListTest, WithoutHeaderButtonsNothingSorts) {
    Fill({"3", "1", "2"});
    ClickHeader(0);
    EXPECT_EQ(list_.EnableHeaderButtons(false), 1);
    // Switching the buttons off also forgets the sort column.
    EXPECT_EQ(list_.SortColumn(), -1);
    log_.Take();
    ClickHeader(0);
    // A sort by call is held back too, not just the click. Descending is asked for because its
    // effect would show in the ascending column. Column 5 does not exist.
    list_.SortByColumn(0, false);
    list_.SortByColumn(5, true);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(log_.Messages().empty());
}

TEST_F(SortListTest, ColumnsChangeEveryRecord) {
    Fill({"3", "1"});
    // The new column pushes "name" from index 1 to 2. Its cells start empty, as the second row
    // shows below.
    EXPECT_EQ(list_.InsertColumn(1, "middle", LVCFMT_LEFT, 50, 1), 1);
    list_.SetCellText(0, 1, "m");
    EXPECT_EQ(Column(2), (std::vector<std::string>{"item 3", "item 1"}));
    list_.SortByColumn(2, false);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"m", ""}));
    EXPECT_TRUE(list_.DeleteColumn(1));
    list_.SortByColumn(1, true);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"item 1", "item 3"}));
    EXPECT_TRUE(list_.DeleteRow(0));
    // The deleted row was "item 1", so "item 3" moves up and still has the value 100 it was filled
    // with.
    EXPECT_EQ(list_.GetItemValue(0), 100);
    // A row that does not exist has the value 0.
    EXPECT_EQ(list_.GetItemValue(5), 0);
    // New columns discard the rows as well.
    EXPECT_TRUE(list_.SetColumns("one"));
    EXPECT_EQ(list_.CountItems(1), 0);
}

TEST_F(SortListTest, SpaceIsSwallowed) {
    Fill({"1", "2"});
    // A list selects its current item on Space; this one never sees the key.
    list_.clearSelection();
    // Makes row 1 current without selecting it, so a selection found later could only come from
    // the key.
    list_.selectionModel()->setCurrentIndex(list_.model()->index(1, 0), QItemSelectionModel::NoUpdate);
    QTest::keyClick(&list_, Qt::Key_Space);
    EXPECT_TRUE(list_.selectionModel()->selectedRows().isEmpty());
    // Shows that the keyboard still works: Up reaches the list and moves the current row from 1 to
    // 0.
    QTest::keyClick(&list_, Qt::Key_Up);
    EXPECT_EQ(list_.currentRow(), 0);
}

}  // namespace
}  // namespace shell
