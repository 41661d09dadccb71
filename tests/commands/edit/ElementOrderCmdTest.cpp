/*
 * Drives the output order tool and its window. Entities selected in the drawing are placed into
 * the window's order list and from there brought to the front of the drawing order. The tool must
 * be activated before its click opens the window, and while "By Layer" is on, the window's layer
 * limits both the candidates and what a click in the drawing selects. A session ends when the
 * window hides, by its own keys or by another tool; undo and layer visibility are checked after
 * that.
 */
#include "commands/edit/arrange/ElementOrderCmd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "commands/edit/arrange/OutputOrderDialog.h"
#include "tests/commands/edit/ObjectCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

constexpr int kSpaceKey = 32;

class ElementOrder : public ObjectCommandFixture {
protected:
    // Lines on the open layer (10) and on layer 20, alternating: o0 t0 o1 t1 ...
    void AddLines(int pairs) {
        // Each pair shares y = 10 * i, the open layer's line at x 0 to 5 and the other at x 50 to
        // 55. So (52, 10) hits onTwenty_[1], and (2, 0) hits onOpen_[0].
        for (int i = 0; i < pairs; ++i) {
            onOpen_.push_back(AddLine({0, 10.0 * i}, {5, 10.0 * i}));
            onTwenty_.push_back(AddLine({50, 10.0 * i}, {55, 10.0 * i}, locked_.Get()));
        }
    }

    OutputOrderDialog& Open() {
        // The tool is activated once and reused while tool_ is set, so a test can open several
        // sessions on one command. Clearing tool_ makes the next call activate a new one.
        if (!tool_) command_ = Activate<ElementOrderCmd>();
        EXPECT_EQ(command_->OnClick(), S_OK);
        EXPECT_TRUE(command_->Window());
        return *command_->Window();
    }

    // Chooses the listed layer of the code.
    void ChooseLayer(OutputOrderDialog& window, LONG code) {
        // The layer is found by its code, because its row depends on which layers are listed:
        // hidden and excluded ones are left out.
        const auto layers = window.ListedLayers();
        for (size_t i = 0; i < layers.size(); ++i) {
            LONG each = 0;
            layers[i]->get_LayerCode(&each);
            if (each == code) return window.ChooseLayer(static_cast<int>(i));
        }
        ADD_FAILURE() << "layer " << code << " not listed";
    }

    static void Press(OutputOrderDialog& window, int button) {
        qobject_cast<QPushButton*>(window.GetDlgItem(button))->click();
    }

    static void SelectOrderRows(OutputOrderDialog& window, const std::vector<int>& rows) {
        auto* list = window.OrderList();
        // Select adds to what is already selected, so the old rows are cleared first.
        list->clearSelection();
        for (int row : rows) list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    }

    void Deactivate() {
        VARIANT_BOOL unused = VARIANT_FALSE;
        EXPECT_EQ(tool_->Deactivate(&unused), S_OK);
    }

    // A press at the point, which tracks a rubber band until the release there.
    void ClickAt(XY at) {
        // The static Press above hides the fixture's own Press, so the base class has to be named.
        DragWhile(Pixel(at.x, at.y), Pixel(at.x, at.y), [&] { DrawingToolFixture::Press(at); });
    }

    bool Visible(IUxLayer* layer) {
        VARIANT_BOOL visible = VARIANT_FALSE;
        layer->get_Visible(&visible);
        return visible != VARIANT_FALSE;
    }

    std::vector<LONG> onOpen_, onTwenty_;
    com::ComPtr<ElementOrderCmd> command_;
};

TEST_F(ElementOrder, OpensByLayerWithTheListedLayersOnly) {
    AddLines(1);
    const LONG onHidden = AddLine({0, 0}, {1, 1}, hidden_.Get());
    auto command = MakeCommand<ElementOrderCmd>();
    EXPECT_TRUE(IsEnabled(command));
    command_ = Activate<ElementOrderCmd>();
    command_->AddInvalidLayer(10);
    OutputOrderDialog& window = Open();
    EXPECT_TRUE(qobject_cast<QCheckBox*>(window.GetDlgItem(OutputOrderDialog::kByLayer))->isChecked());
    // Layer 10 is excluded and layer 30 is hidden: only 20 is left, and chosen.
    ASSERT_EQ(window.LayerCombo()->count(), 1);
    EXPECT_EQ(window.CurrentLayer(), locked_.Get());
    EXPECT_EQ(window.Candidates(), onTwenty_);

    // Two entities on feature layers, even hidden, enable it; one does not.
    system_->Remove(onTwenty_[0]);
    // What remains is the line on the open layer and the one on the hidden layer: two, so enabled.
    // Removing the hidden one leaves one.
    EXPECT_TRUE(IsEnabled(command));
    system_->Remove(onHidden);
    EXPECT_FALSE(IsEnabled(command));
}

TEST_F(ElementOrder, PlacedIdsTakeTheFrontAndOneSessionIsOneUndoStep) {
    AddLines(4);
    const auto start = Order();
    OutputOrderDialog& window = Open();
    ChooseLayer(window, 20);
    // Two entities through the tool's Space and ">", then a third by double click.
    Select({onTwenty_[2], onTwenty_[0]});
    Key(kSpaceKey);
    Select({onTwenty_[3]});
    // The double click places the current selection, onTwenty_[3], although (0, 0) is where
    // onOpen_[0] starts.
    DoubleClick({0, 0});
    std::vector<LONG> expected{onTwenty_[2], onTwenty_[0], onTwenty_[3]};
    // The ids that were not placed follow in their earlier relative order.
    for (LONG id : start)
        if (std::find(expected.begin(), expected.end(), id) == expected.end()) expected.push_back(id);
    EXPECT_EQ(Order(), expected);
    EXPECT_EQ(window.Order(), (std::vector<LONG>{onTwenty_[2], onTwenty_[0], onTwenty_[3]}));
    EXPECT_EQ(window.Candidates(), (std::vector<LONG>{onTwenty_[1]}));

    const bool couldUndo = CanUndo();
    window.reject();
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(UndoOnce());
    EXPECT_EQ(Order(), start);
    // The same answer as before the window closed fits a closing that added one step, which the
    // undo then took away.
    EXPECT_EQ(CanUndo(), couldUndo);
    ASSERT_TRUE(RedoOnce());
    EXPECT_EQ(Order(), expected);

    // A session that changes nothing, ended by another tool, records nothing.
    undo_->Reset();
    Open();
    Deactivate();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(CanUndo());
}

TEST_F(ElementOrder, AClickSelectsOnTheWindowsLayerOnlyAndTheListFollows) {
    AddLines(3);
    OutputOrderDialog& window = Open();
    ChooseLayer(window, 20);
    const struct {
        XY at;
        std::vector<LONG> selected;
        std::vector<int> candidateRows;  // selected rows of the candidate list
    } byLayer[] = {
        {{52, 10}, {onTwenty_[1]}, {1}},
        {{52, 20}, {onTwenty_[2]}, {2}},
        // A line of another layer under the cursor is not taken; the selection is emptied.
        {{2, 0}, {}, {}},
        {{120, 120}, {}, {}},
    };
    for (const auto& c : byLayer) {
        ClickAt(c.at);
        EXPECT_EQ(Selected(), c.selected) << c.at.x << ", " << c.at.y;
        std::vector<int> rows;
        for (const QModelIndex& index : window.CandidateList()->selectionModel()->selectedRows())
            rows.push_back(index.row());
        EXPECT_EQ(rows, c.candidateRows) << c.at.x << ", " << c.at.y;
    }
    // Without "By Layer" a click takes an entity of any layer.
    window.SetByLayer(false);
    ClickAt({2, 0});
    EXPECT_EQ(Selected(), std::vector<LONG>{onOpen_[0]});
}

TEST_F(ElementOrder, AnIdGoneFromTheDrawingIsSkipped) {
    AddLines(3);
    OutputOrderDialog& window = Open();
    ChooseLayer(window, 20);
    Select({onTwenty_[2], onTwenty_[1]});
    window.PlaceSelection();
    // The removal comes between two placements, so the second one works in a session where a
    // placed id no longer exists. The two remaining ids must then stand next to each other, with
    // no gap.
    system_->Remove(onTwenty_[1]);
    Select({onTwenty_[0]});
    window.PlaceSelection();
    const auto order = Order();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], onTwenty_[2]);
    EXPECT_EQ(order[1], onTwenty_[0]);
}

TEST_F(ElementOrder, OrderButtonsMoveTheSelectedRows) {
    // With rows 0 and 2 chosen, Up leaves everything in place, since row 0 cannot rise; row 2 does
    // not move alone to give 0 2 1 3. Rows 1 and 2 rise together, giving 1 2 0 3.
    const struct {
        int button;
        std::vector<int> rows;
        std::vector<int> order;  // indices into the placed ids a b c d
        bool applied;            // whether the drawing follows the list
    } cases[] = {
        {OutputOrderDialog::kTopButton, {1, 3}, {1, 3, 0, 2}, true},
        {OutputOrderDialog::kBottomButton, {0, 2}, {1, 3, 0, 2}, true},
        {OutputOrderDialog::kUpButton, {1, 2}, {1, 2, 0, 3}, true},
        {OutputOrderDialog::kUpButton, {0, 2}, {0, 1, 2, 3}, true},
        {OutputOrderDialog::kDownButton, {1, 2}, {0, 3, 1, 2}, true},
        {OutputOrderDialog::kDownButton, {1, 3}, {0, 1, 2, 3}, true},
        {OutputOrderDialog::kReverseButton, {}, {3, 2, 1, 0}, true},
        {OutputOrderDialog::kTopButton, {}, {0, 1, 2, 3}, false},
    };
    AddLines(4);
    for (const auto& c : cases) {
        OutputOrderDialog& window = Open();
        ChooseLayer(window, 20);
        const auto before = Order();
        Press(window, OutputOrderDialog::kPlaceAllButton);
        ASSERT_EQ(window.Order(), onTwenty_);
        // Placing everything by button fills the list but leaves the drawing alone. It is the
        // order button that applies the list, and even one that moves no row, such as Up on rows 0
        // and 2, does so.
        EXPECT_EQ(Order(), before);
        SelectOrderRows(window, c.rows);
        Press(window, c.button);
        std::vector<LONG> expected;
        for (int i : c.order) expected.push_back(onTwenty_[static_cast<size_t>(i)]);
        EXPECT_EQ(window.Order(), expected) << c.button;
        const auto order = Order();
        if (c.applied)
            EXPECT_EQ(std::vector<LONG>(order.begin(), order.begin() + 4), expected) << c.button;
        else
            EXPECT_EQ(order, before);
        // Closing and undoing puts the alternating order back for the next case. The case that
        // applied nothing has no step to undo.
        window.reject();
        ASSERT_TRUE(!c.applied || UndoOnce());
    }
}

TEST_F(ElementOrder, ClosingOtherLayersIsUndoneWhenTheWindowHides) {
    AddLines(1);
    const LONG third = AddLine({0, 0}, {1, 1}, unselectable_.Get());
    // This layer is already hidden before the session, so the restore must bring back the earlier
    // visibility and not simply show every layer.
    unselectable_->put_Visible(VARIANT_FALSE);
    ASSERT_NE(third, 0);
    enum class Way { kEscape, kEnter, kOtherTool };
    for (Way way : {Way::kEscape, Way::kEnter, Way::kOtherTool}) {
        OutputOrderDialog& window = Open();
        ChooseLayer(window, 20);
        window.SetCloseOthers(true);
        EXPECT_FALSE(Visible(open_.Get()));
        EXPECT_TRUE(Visible(locked_.Get()));
        if (way == Way::kOtherTool)
            Deactivate();
        else
            QTest::keyClick(&window, way == Way::kEnter ? Qt::Key_Return : Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(Visible(open_.Get())) << static_cast<int>(way);
        EXPECT_TRUE(Visible(locked_.Get()));
        EXPECT_FALSE(Visible(unselectable_.Get()));
        EXPECT_FALSE(Visible(hidden_.Get()));
        tool_ = nullptr;
    }
}

}  // namespace
