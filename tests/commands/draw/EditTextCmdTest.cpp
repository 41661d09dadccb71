/*
 * Sends mouse and key messages to the text editing tool and checks the characters, their places on
 * the curve and the caret. Most tests select a three-character text on a line first, because the
 * tool works on the selected text. Places are compared as curve parameters, which ParamAt derives
 * from points on the line that AddTextOnLine keeps. Moving or removing single characters records
 * no undo step, while deleting the whole text does.
 */
#include <gtest/gtest.h>

#include "commands/draw/text/CreateTextCmd.h"
#include "commands/draw/text/EditTextCmd.h"
#include "tests/commands/draw/TextToolFixture.h"

namespace kestrix_test {
namespace {

class EditText : public TextToolFixture {
protected:
    void SetUp() override {
        TextToolFixture::SetUp();
        // Kept beside the fixture's tool_ because the caret can only be read through the concrete
        // type.
        tool_object_ = Activate<kestrix::EditTextCmd>();
    }

    // "ABC" along the line (20, 100)-(140, 100), the characters at 0, 40 and 80 along it.
    LONG AddTextOnLine(IUxLayer* layer = nullptr) {
        line_ = Line({20, 100}, {140, 100});
        std::vector<double> params;
        // A text stores curve parameters and not lengths, so each distance is converted by the
        // line itself.
        for (double length : {0.0, 40.0, 80.0}) {
            double param = 0;
            line_->GetParamByLength(length, &param);
            params.push_back(param);
        }
        const auto text = MakeText({0x41, 0x42, 0x43}, line_.As<IUxGeEntity2d>().Get(), params);
        // Null stands for the open layer; a member such as open_ cannot be a default argument.
        return AddEntity(text.As<IUxDbEntity>().Get(), layer ? layer : open_.Get());
    }

    // Needs line_, so AddTextOnLine must have run. The -1 shows up in a comparison if the lookup
    // writes nothing.
    double ParamAt(XY point) {
        double param = -1;
        line_->GetParam(Point(point).Get(), 1e-6, &param);
        return param;
    }

    bool Enabled() {
        VARIANT_BOOL enabled = VARIANT_FALSE;
        EXPECT_EQ(tool_.As<ICommand>()->get_Enabled(&enabled), S_OK);
        return enabled != VARIANT_FALSE;
    }

    LONG Caret() const { return tool_object_->Caret(); }

    com::ComPtr<kestrix::EditTextCmd> tool_object_;
    Curve line_;
};

TEST_F(EditText, DraggingACharacterMovesItAlongTheCurve) {
    const LONG id = AddTextOnLine();
    Select({id});
    Press({60, 100});
    Move({100, 100});
    // One unit off the line, the pointer still counts as on it and the character lands at (121,
    // 100). It passes the third character at x = 100, yet keeps its index 1.
    Move({121, 101});
    Release({121, 101});
    const auto params = ParamsOf(id);
    ASSERT_EQ(params.size(), 3u);
    EXPECT_NEAR(params[0], ParamAt({20, 100}), 1e-9);
    EXPECT_NEAR(params[1], ParamAt({121, 100}), 1e-6);
    EXPECT_NEAR(params[2], ParamAt({100, 100}), 1e-9);
    EXPECT_EQ(Selected(), std::vector<LONG>{id});
    EXPECT_FALSE(CanUndo());
}

TEST_F(EditText, PointerOffTheCurveMovesNothing) {
    const LONG id = AddTextOnLine();
    Select({id});
    Press({60, 100});
    // At 50 units from the line the pointer no longer drags the character.
    Move({100, 150});
    Release({100, 150});
    EXPECT_NEAR(ParamsOf(id)[1], ParamAt({60, 100}), 1e-9);
}

TEST_F(EditText, BackspaceRemovesTheCharacterBeforeTheCaretAndTheNextClosesTheGap) {
    const LONG id = AddTextOnLine();
    Select({id});
    // Two steps right put the caret between the second and third characters, so Backspace takes
    // the second.
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    ASSERT_EQ(Caret(), 2);
    Key(VK_BACK);
    EXPECT_EQ(CodesOf(id), (std::vector<LONG>{0x41, 0x43}));
    const auto params = ParamsOf(id);
    ASSERT_EQ(params.size(), 2u);
    // The third character moves from x = 100 into the freed place at x = 60, and the caret drops
    // from 2 to 1.
    EXPECT_NEAR(params[1], ParamAt({60, 100}), 1e-9);
    EXPECT_EQ(Caret(), 1);
    EXPECT_FALSE(CanUndo());
}

TEST_F(EditText, DeleteRemovesTheCharacterAfterTheCaretButNothingAtTheEnd) {
    const LONG id = AddTextOnLine();
    Select({id});
    Key(VK_DELETE);
    EXPECT_EQ(CodesOf(id), (std::vector<LONG>{0x42, 0x43}));
    // Delete takes the character after the caret, so the caret itself stays where it is.
    EXPECT_EQ(Caret(), 0);
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    // Two characters are left and the caret is at 2, behind the last one.
    Key(VK_DELETE);
    EXPECT_EQ(CodesOf(id), (std::vector<LONG>{0x42, 0x43}));
}

TEST_F(EditText, CaretStaysBetweenZeroAndTheCount) {
    const LONG id = AddTextOnLine();
    Select({id});
    Key(VK_LEFT);
    EXPECT_EQ(Caret(), 0);
    // Five steps over three characters stop at 3.
    for (int i = 0; i < 5; ++i) Key(VK_RIGHT);
    EXPECT_EQ(Caret(), 3);
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(tool_->Deactivate(&result), S_OK);
    // Deactivating puts the caret back to 0, so no old position is carried over.
    EXPECT_EQ(Caret(), 0);
    EXPECT_EQ(tool_->Deactivate(nullptr), E_POINTER);
}

TEST_F(EditText, BackspaceOnTheLastCharacterDeletesTheTextAndUndoBringsItBack) {
    const LONG id = AddText({0x41}, {60, 60});
    Select({id});
    Key(VK_RIGHT);
    // A text without characters is not kept: the object leaves the drawing and the selection, and
    // this can be undone.
    Key(VK_BACK);
    EXPECT_FALSE(InDrawing(id));
    EXPECT_TRUE(Selected().empty());
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_TRUE(InDrawing(id));
}

TEST_F(EditText, ClickOnATextSelectsItAndOnEmptySpaceDeselects) {
    const LONG id = AddText({0x41}, {60, 60});
    // The A is the stroke from (60, 60) up to (60, 70).
    Click({60, 65});
    EXPECT_EQ(Selected(), std::vector<LONG>{id});
    Click({150, 20});
    EXPECT_TRUE(Selected().empty());
}

TEST_F(EditText, SpaceOpensTheTextEditWindow) {
    const LONG id = AddTextOnLine();
    Select({id});
    // Queued first, as the key opens a modal window that needs an answer.
    ui::ModalScript::Instance().Answer(IDCANCEL);
    Key(VK_SPACE);
    EXPECT_EQ(Asked(), std::vector<std::string>{"window: Text Edit"});
}

TEST_F(EditText, TextOnALockedLayerTurnsTheToolOffAndIsLeftAlone) {
    const LONG id = AddTextOnLine(locked_.Get());
    // With nothing selected the tool is on; it is the selected locked text that turns it off.
    EXPECT_TRUE(Enabled());
    Select({id});
    EXPECT_FALSE(Enabled());
    // Even a key that reaches the tool directly changes nothing.
    EXPECT_EQ(tool_->OnKeyDown(VK_DELETE, 0), S_OK);
    EXPECT_EQ(tool_->OnKeyDown(VK_SPACE, 0), S_OK);
    EXPECT_EQ(CodesOf(id), (std::vector<LONG>{0x41, 0x42, 0x43}));
    EXPECT_TRUE(Asked().empty());
}

TEST_F(EditText, EnabledWhileAnotherToolIsCurrent) {
    const LONG id = AddTextOnLine(locked_.Get());
    Select({id});
    // This second tool is never made current, so the locked selection does not turn it off.
    const auto other = com::MakeObject<kestrix::EditTextCmd>();
    ASSERT_EQ(other->OnCreate(app_.Get()), S_OK);
    VARIANT_BOOL enabled = VARIANT_FALSE;
    EXPECT_EQ(other->get_Enabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_TRUE);
}

TEST_F(EditText, RefreshMarksEveryCharacterOfTheSelectedText) {
    const LONG id = AddTextOnLine();
    Select({id});
    com::ComPtr<IUxView> view;
    app_->GetActiveView(view.Put());
    const auto screenWith = [&](ITool* tool) {
        manager_->put_CurrentTool(tool);
        view->Refresh();
        // Lets pending paint events run before the window is captured.
        QCoreApplication::processEvents();
        return Screen();
    };
    // Another tool draws nothing of its own.
    const auto other = com::MakeObject<kestrix::CreateTextCmd>();
    other->OnCreate(app_.Get());
    // Drawing and selection are the same in both pictures, so any difference comes from the
    // current tool.
    const QImage without = screenWith(other.As<ITool>().Get());
    const QImage with = screenWith(tool_.Get());
    // A marker square is drawn on each character's anchor, and nowhere between them.
    const auto changedAround = [&](XY at) {
        // Counts changed pixels in the 5 by 5 block round the point.
        int changed = 0;
        const QPoint centre = Pixel(at.x, at.y);
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (with.pixel(centre + QPoint(dx, dy)) != without.pixel(centre + QPoint(dx, dy))) ++changed;
        return changed;
    };
    for (double x : {20.0, 60.0, 100.0}) EXPECT_GT(changedAround({x, 100}), 0) << x;
    // Halfway between the anchors at x = 20 and x = 60.
    EXPECT_EQ(changedAround({40, 100}), 0);
}

}  // namespace
}  // namespace kestrix_test
