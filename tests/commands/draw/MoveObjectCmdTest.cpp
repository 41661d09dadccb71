/*
 * Tests moving the selected objects by numbers typed into a modal dialog, and the number parser
 * behind such input. A test selects objects, queues a scripted dialog answer and then calls Click,
 * which runs the command and the dialog to the end. Results are read from the object boxes, the
 * undo state, the move events and the three stored settings. The answer has to be queued before
 * Click, because the dialog runs inside it.
 */
#include "commands/draw/transform/MoveObjectCmd.h"

#include <gtest/gtest.h>

#include "commands/base/library/TypedNumbers.h"
#include "tests/commands/draw/TransformCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

constexpr int kXEdit = 1031;
constexpr int kYEdit = 1034;
constexpr int kAbsoluteBox = 1029;

class MoveObject : public TransformCommandFixture {
protected:
    void SetUp() override {
        TransformCommandFixture::SetUp();
        // Blanked so that values kept by an earlier test cannot prefill the dialog of the next
        // one.
        for (const char* key : {"XLen", "YLen", "AbsValue"}) SetSetting("MoveObject", key, "");
    }
    void Click() { EXPECT_EQ(MakeCommand<MoveObjectCmd>()->OnClick(), S_OK); }
    // The lambda copies the two pointers, not the text, so the strings must live until the dialog
    // has run; string literals do.
    static void AnswerMove(const char* x, const char* y, bool absolute) {
        AnswerDialog(IDOK, [=](shell::TemplateDialog& dialog) {
            Edit(dialog, kXEdit)->setText(x);
            Edit(dialog, kYEdit)->setText(y);
            Button(dialog, kAbsoluteBox)->setChecked(absolute);
        });
    }
    std::vector<std::string> Settings() {
        return {Setting("MoveObject", "XLen"), Setting("MoveObject", "YLen"), Setting("MoveObject", "AbsValue")};
    }
};

TEST_F(MoveObject, MovesByTheTypedDistanceAsOneStepAndKeepsTheValues) {
    const LONG id = AddRectangle({10, 10}, {20, 15});
    Select({id});
    AnswerMove("5", "-2", false);
    Click();
    // The box {10, 20, 10, 15} shifted by (5, -2) gives {15, 25, 8, 13}.
    EXPECT_EQ(BoxOf(id), (Box{15, 25, 8, 13}));
    EXPECT_EQ(Settings(), (std::vector<std::string>{"5.000000", "-2.000000", "0"}));
    EXPECT_EQ(ElementEvents(ChangeType_MoveGeo), std::vector<std::vector<LONG>>{{id}});
    EXPECT_TRUE(UndoOnce());
    EXPECT_EQ(BoxOf(id), (Box{10, 20, 10, 15}));
}

TEST_F(MoveObject, TheAbsoluteFormPutsTheLowerLeftCornerOfTheSelectionOnThePoint) {
    const LONG a = AddRectangle({10, 10}, {20, 15});
    const LONG b = AddRectangle({30, 40}, {35, 50});
    Select({a, b});
    AnswerMove("0", "0", true);
    Click();
    // The common lower left corner is (10, 10), so putting it on (0, 0) shifts both rectangles by
    // (-10, -10) and keeps their distance from each other.
    EXPECT_EQ(BoxOf(a), (Box{0, 10, 0, 5}));
    EXPECT_EQ(BoxOf(b), (Box{20, 25, 30, 40}));
    EXPECT_EQ(Setting("MoveObject", "AbsValue"), "1");
}

TEST_F(MoveObject, TheDialogOpensWithTheKeptValues) {
    SetSetting("MoveObject", "XLen", "1.5");
    SetSetting("MoveObject", "YLen", "-4.000000");
    // The flag is read as a number, so "1.0" ticks the box just as the "1" the command itself
    // writes.
    SetSetting("MoveObject", "AbsValue", "1.0");
    Select({AddRectangle({10, 10}, {20, 15})});
    std::vector<std::string> shown;
    bool absolute = false;
    AnswerDialog(IDCANCEL, [&](shell::TemplateDialog& dialog) {
        shown = {Text(dialog, kXEdit), Text(dialog, kYEdit)};
        absolute = Button(dialog, kAbsoluteBox)->isChecked();
    });
    Click();
    EXPECT_EQ(shown, (std::vector<std::string>{"1.5", "-4"}));
    EXPECT_TRUE(absolute);
}

TEST_F(MoveObject, CancelMovesNothingAndWritesNothing) {
    const LONG id = AddRectangle({10, 10}, {20, 15});
    Select({id});
    SetSetting("MoveObject", "XLen", "3");
    AnswerDialog(IDCANCEL, [](shell::TemplateDialog& dialog) { Edit(dialog, kXEdit)->setText("9"); });
    Click();
    EXPECT_EQ(BoxOf(id), (Box{10, 20, 10, 15}));
    EXPECT_EQ(Setting("MoveObject", "XLen"), "3");
    EXPECT_FALSE(CanUndo());
}

TEST_F(MoveObject, ABoxThatHoldsNoNumberKeepsTheDialogOpenWithAMessage) {
    const LONG id = AddRectangle({10, 10}, {20, 15});
    Select({id});
    bool stillOpen = false;
    AnswerDialog(IDCANCEL, [&](shell::TemplateDialog& dialog) {
        Edit(dialog, kXEdit)->setText("5 mm");
        // Button 1 is IDOK. The click is refused because of "5 mm", so result() is still 0
        // afterwards.
        Button(dialog, 1)->click();
        stillOpen = dialog.result() == 0;
    });
    // Second answer in the queue, for the message box that the click on OK raises while the dialog
    // is still running.
    ui::ModalScript::Instance().Answer(IDOK);
    Click();
    EXPECT_TRUE(stillOpen);
    const auto& asked = ui::ModalScript::Instance().Asked();
    ASSERT_EQ(asked.size(), 2u);
    // The message box comes first in the list although the dialog opened before it.
    EXPECT_EQ(asked[0].kind, ui::AskedPrompt::Kind::MessageBox);
    EXPECT_EQ(asked[0].text.toStdString(), "Please enter a number.");
    EXPECT_EQ(BoxOf(id), (Box{10, 20, 10, 15}));
}

// One locked object stops the whole move: the rectangle on the open layer stays as well, so the
// selection is never torn apart.
TEST_F(MoveObject, NothingMovesOrIsRecordedWhenAnObjectLiesOnALockedLayer) {
    const LONG open = AddRectangle({10, 10}, {20, 15});
    const LONG locked = AddRectangle({30, 30}, {40, 40}, locked_.Get());
    Select({open, locked});
    AnswerMove("5", "-2", false);
    Click();
    EXPECT_EQ(BoxOf(open), (Box{10, 20, 10, 15}));
    EXPECT_EQ(BoxOf(locked), (Box{30, 40, 30, 40}));
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(ElementEvents(ChangeType_MoveGeo).empty());
}

TEST_F(MoveObject, IsEnabledByAnySelectedGeometryObjectButAnEnvelope) {
    const auto command = MakeCommand<MoveObjectCmd>();
    const LONG line = AddLine({0, 0}, {5, 5});
    const LONG point = AddPoint({3, 3});
    const LONG envelopeId = AddEnvelope({0, 0}, {1, 1});
    EXPECT_FALSE(IsEnabled(command));
    Select({envelopeId});
    EXPECT_FALSE(IsEnabled(command));
    // The envelope does not veto the command; one other geometry object beside it is enough.
    Select({envelopeId, point});
    EXPECT_TRUE(IsEnabled(command));
    Select({line});
    EXPECT_TRUE(IsEnabled(command));
}

TEST(TypedNumber, IsTheWholeTextAsANumberOrNone) {
    EXPECT_EQ(ReadTypedNumber(" -2.5 "), -2.5);
    EXPECT_EQ(ReadTypedNumber("+1e3"), 1000.0);
    EXPECT_EQ(ReadTypedNumber("5"), 5.0);
    // Trailing text, a decimal comma, a doubled sign, nan, infinities and 1e999, which exceeds the
    // range of a double, are all refused rather than read in part.
    for (const char* text : {"", "  ", "5 mm", "abc", "1,5", "--1", "nan", "-inf", "infinity", "1e999"})
        EXPECT_FALSE(ReadTypedNumber(text)) << text;
}

}  // namespace
