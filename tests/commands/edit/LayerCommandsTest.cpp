/*
 * Tests the command that moves selected objects to a layer given by its code, and the dialog that
 * shows and switches the layers in use. The first part sets a code, clicks and then looks at
 * layers, change events and selection. The second part runs a script inside the open dialog,
 * clicking the check pictures of its table and reading the layer flags straight after each click.
 * Both rest on the fixture's ready-made layers, where code 10 is the open one, 20 the locked one
 * and 30 the hidden one.
 */
#include "commands/edit/arrange/LayerCommands.h"

#include <gtest/gtest.h>

#include <QTest>

#include "commands/edit/arrange/GroupCommands.h"
#include "commands/edit/arrange/LayerPropertyDlg.h"
#include "platform/com/Bstr.h"
#include "shell/widgets/CGridListCtrl.h"
#include "tests/commands/edit/ObjectCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class LayerCommands : public ObjectCommandFixture {
protected:
    // Hands back the result of the click, so that the caller can decide what to expect.
    HRESULT MoveTo(LONG code) {
        auto command = MakeCommand<ChangeLayerCmd>();
        command->put_LayerCode(code);
        return command->OnClick();
    }
};

TEST_F(LayerCommands, ChangeLayerStartsAtTenAndAnswersOneNameForEveryCode) {
    auto command = MakeCommand<ChangeLayerCmd>();
    LONG code = 0;
    ASSERT_EQ(command->get_LayerCode(&code), S_OK);
    EXPECT_EQ(code, 10);
    // The name is asked for after the code has changed, which shows that it does not follow the
    // code.
    command->put_LayerCode(240);
    com::Bstr name;
    ASSERT_EQ(command->get_Name(name.Out()), S_OK);
    EXPECT_EQ(name.Utf8(), "Layer10");
}

TEST_F(LayerCommands, ObjectsMoveToTheLayerInOneStepExceptThoseOnLockedLayers) {
    const LONG open = AddLine({0, 0}, {10, 0});
    const LONG hidden = AddLine({0, 10}, {10, 10}, hidden_.Get());
    const LONG locked = AddLine({0, 20}, {10, 20}, locked_.Get());
    const LONG member = AddLine({0, 30}, {10, 30});
    const LONG other = AddLine({0, 40}, {10, 40}, hidden_.Get());
    // The members come from two layers, so moving the group must change each member's layer and
    // not just that of the group.
    Select({member, other});
    ASSERT_EQ(MakeCommand<CreateGroupCmd>()->OnClick(), S_OK);
    const LONG group = Selected().front();
    // A locked target still takes objects from open layers.
    Select({open, locked, hidden, group});
    // The assertion sits in a lambda, so a failure ends the lambda alone and the checks after it
    // still run.
    ExpectOneStep([&] { ASSERT_EQ(MoveTo(20), S_OK); }, {member, other});
    // The line named locked passes without being moved, since it stood on this layer from the
    // start; the event below shows that it was left out.
    for (LONG id : {open, hidden, locked, member, other}) EXPECT_EQ(LayerOfObject(id).Get(), locked_.Get()) << id;
    // The event names the selected objects that moved, in selection order. The group appears under
    // its own id and its members are not listed.
    EXPECT_EQ(ElementEvents(ChangeType_ChangeGeoLayer).back(), (std::vector<LONG>{open, hidden, group}));
    EXPECT_EQ(Selected(), (std::vector<LONG>{open, locked, hidden, group}));
}

TEST_F(LayerCommands, NothingToMoveRecordsAndAnnouncesNothing) {
    const LONG open = AddLine({0, 0}, {10, 0});
    const LONG locked = AddLine({0, 20}, {10, 20}, locked_.Get());
    const struct {
        LONG code;
        std::vector<LONG> selection;
    } cases[] = {{10, {open}}, {30, {locked}}, {77, {open}}};
    for (const auto& c : cases) {
        Select(c.selection);
        // Cleared after the selection is made, so that only what the command announces is left to
        // be counted.
        Events().clear();
        auto command = MakeCommand<ChangeLayerCmd>();
        command->put_LayerCode(c.code);
        ExpectNothingDone(command);
        EXPECT_TRUE(Events().empty()) << c.code;
    }
}

class LayerProperty : public LayerCommands {
protected:
    // Opens the dialog and runs `work` on its table before OK.
    void WithTable(const std::function<void(shell::CGridListCtrl&)>& work) {
        // The answer has to be prepared before the click further down, because OnClick runs the
        // dialog and the work happens inside that call.
        AnswerDialog(IDOK, [&](shell::TemplateDialog& dialog) {
            auto* table = qobject_cast<shell::CGridListCtrl*>(dialog.GetDlgItem(LayerPropertyDlg::kLayerList));
            // Stops the work when the control is missing or of another type, since qobject_cast
            // gives null for both.
            ASSERT_NE(table, nullptr);
            // Shown, so that the table lays out its rows where the clicks land.
            dialog.show();
            // Lets pending events run, among them those that showing the dialog has posted, before
            // any cell position is asked for.
            QCoreApplication::processEvents();
            work(*table);
            dialog.hide();
        });
        ASSERT_EQ(MakeCommand<LayerPropCmd>()->OnClick(), S_OK);
        // The dialog is the one prompt expected; a message box on the way would raise the count.
        EXPECT_EQ(ui::ModalScript::Instance().Asked().size(), 1u);
    }
    static std::vector<std::string> Codes(shell::CGridListCtrl& table) {
        std::vector<std::string> codes;
        for (int row = 0; row < table.GetItemCount(); ++row) codes.push_back(table.GetCellText(row, 0));
        return codes;
    }
    // Clicks the middle of the check picture. The event goes to the viewport, which is the widget
    // that receives the mouse in a Qt scroll area and whose coordinates the rectangle must use.
    static void ClickCheck(shell::CGridListCtrl& table, int row, int column) {
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.CheckPictureRect(row, column).center());
    }
    bool Visible(IUxLayer* layer) { return FlagsOf(layer).visible; }
    bool Locked(IUxLayer* layer) { return FlagsOf(layer).locked; }

    LibraryStarted library_;
};

TEST_F(LayerProperty, ListsFeatureLayersInUseByTheirFirstObjectAndSwitchesThemAtOnce) {
    const LONG onHidden = AddLine({0, 0}, {10, 0}, hidden_.Get());
    const LONG onOpen = AddLine({0, 10}, {10, 10});
    const LONG alsoOpen = AddLine({0, 20}, {10, 20});
    AddLine({0, 30}, {10, 30}, hidden_.Get());
    AddLine({0, 40}, {10, 40}, system_layer_.Get());
    Select({onOpen, onHidden, alsoOpen});
    WithTable([&](shell::CGridListCtrl& table) {
        // Rows follow the objects in the drawing, not the selection: the first line is on layer
        // 30, the next on 10. Further objects on the same layers add no rows, and the one on the
        // system layer gives none at all.
        EXPECT_EQ(Codes(table), (std::vector<std::string>{"30", "10"}));
        EXPECT_EQ(table.GetCellValue(0, LayerPropertyDlg::kVisibleColumn), 0);
        EXPECT_EQ(table.GetCellValue(1, LayerPropertyDlg::kVisibleColumn), 1);
        EXPECT_EQ(table.GetCellKind(0, 0), shell::CGridListCtrl::kColorCell);

        ClickCheck(table, 1, LayerPropertyDlg::kVisibleColumn);
        EXPECT_FALSE(Visible(open_.Get()));
        // Hiding the layer drops its two lines from the selection at once, while the dialog is
        // still open.
        EXPECT_EQ(Selected(), std::vector<LONG>{onHidden});
        ClickCheck(table, 0, LayerPropertyDlg::kVisibleColumn);
        EXPECT_TRUE(Visible(hidden_.Get()));
        ClickCheck(table, 1, LayerPropertyDlg::kLockColumn);
        EXPECT_TRUE(Locked(open_.Get()));
        // The same cell is clicked twice to show that it switches both ways.
        ClickCheck(table, 1, LayerPropertyDlg::kLockColumn);
        EXPECT_FALSE(Locked(open_.Get()));
    });
    // View settings, not edits of the drawing.
    EXPECT_FALSE(CanUndo());
}

TEST_F(LayerProperty, ADrawingWithoutFeatureObjectsShowsAnEmptyTableAndOneWithoutLayersDisablesTheCommand) {
    AddLine({0, 40}, {10, 40}, system_layer_.Get());
    WithTable([&](shell::CGridListCtrl& table) { EXPECT_EQ(table.GetItemCount(), 0); });
    auto command = MakeCommand<LayerPropCmd>();
    // An empty table does not disable the command; it takes a drawing without layers to do that,
    // as the end of the test shows.
    EXPECT_TRUE(IsEnabled(command));
    system_->Clear();
    shapes_->Clear();
    layers_->Clear();
    EXPECT_FALSE(IsEnabled(command));
}

}  // namespace
