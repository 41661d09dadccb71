/*
 * Drives the command that lengthens a straight line by a typed amount at its start, its end or
 * both. The dialog's answer is prepared first, then the click runs the command, which opens the
 * dialog and, on OK, changes the line. The last length and type are kept as settings, which SetUp
 * blanks so that one test does not feed the next.
 */
#include "commands/edit/curves/ExtendLineCmd.h"

#include <gtest/gtest.h>

#include "commands/edit/curves/ExtendLineDlg.h"
#include "tests/commands/edit/CurveCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class ExtendLine : public CurveCommandFixture {
protected:
    void SetUp() override {
        CurveCommandFixture::SetUp();
        SetSetting("ExtedLine", "ExtendLen", "");
        SetSetting("ExtedLine", "ExtendType", "");
    }
    static void AnswerExtend(int type, const char* length) {
        AnswerDialog(IDOK, [=](shell::TemplateDialog& dialog) {
            // The type is the position in this array: 0 start, 1 end, 2 both ends by half each.
            const int buttons[] = {CExtendLineDlg::kStartButton, CExtendLineDlg::kEndButton,
                                   CExtendLineDlg::kMidButton};
            Button(dialog, buttons[type])->setChecked(true);
            Edit(dialog, CExtendLineDlg::kLengthEdit)->setText(length);
        });
    }
};

TEST_F(ExtendLine, GrowsTheLineWhereAskedAndOneUndoGivesTheRecordBack) {
    const struct {
        int type;
        Points ends;
    } cases[] = {
        {1, {{0, 0}, {15, 0}}},
        {0, {{-5, 0}, {10, 0}}},
        {2, {{-2.5, 0}, {12.5, 0}}},
    };
    for (const auto& c : cases) {
        const LONG line = AddLine({0, 0}, {10, 0});
        Select({line});
        const auto record = Record(line);
        AnswerExtend(c.type, "5");
        EXPECT_EQ(MakeCommand<ExtendLineCmd>()->OnClick(), S_OK);
        EXPECT_EQ(Ends(line), c.ends) << c.type;
        EXPECT_EQ(Setting("ExtedLine", "ExtendType"), std::to_string(c.type));
        EXPECT_EQ(ElementEvents(ChangeType_ModifyGeo).back(), std::vector<LONG>{line});
        EXPECT_TRUE(UndoOnce());
        EXPECT_EQ(Record(line), record) << c.type;
    }
    // The typed "5" is stored with six decimals.
    EXPECT_EQ(Setting("ExtedLine", "ExtendLen"), "5.000000");
}

TEST_F(ExtendLine, ASlantedTwoPointPolylineGrowsAlongItself) {
    const LONG line = AddPolyline({{0, 0}, {30, 40}});
    Select({line});
    AnswerExtend(1, "10");
    EXPECT_EQ(MakeCommand<ExtendLineCmd>()->OnClick(), S_OK);
    const auto points = PolylinePointsOf(line);
    ASSERT_EQ(points.size(), 2u);
    // The line is 50 long, so 10 more scales it by 60 / 50 = 1.2: (30, 40) becomes (36, 48).
    EXPECT_NEAR(points[1].x, 36, 1e-9);
    EXPECT_NEAR(points[1].y, 48, 1e-9);
}

TEST_F(ExtendLine, IsEnabledOnlyForOneStraightLineOfSomeLengthOnAnUnlockedLayer) {
    const auto command = MakeCommand<ExtendLineCmd>();
    const LONG line = AddLine({0, 0}, {10, 0});
    const struct {
        const char* what;
        std::vector<LONG> selection;
        bool enabled;
    } cases[] = {
        {"a line", {line}, true},
        {"a two-point polyline", {AddPolyline({{0, 5}, {10, 5}})}, true},
        {"two lines", {line, AddLine({0, 20}, {10, 20})}, false},
        {"a three-point polyline", {AddPolyline({{0, 30}, {10, 30}, {10, 40}})}, false},
        {"an arc", {Add(Arc({50, 50}, 10, 0, 1))}, false},
        {"a zero-length line", {AddLine({60, 60}, {60, 60})}, false},
        {"a locked line", {AddLine({0, 80}, {10, 80}, locked_.Get())}, false},
    };
    for (const auto& c : cases) {
        Select(c.selection);
        EXPECT_EQ(IsEnabled(command), c.enabled) << c.what;
    }
    Select({AddLine({60, 60}, {60, 60})});
    // A click on a disabled command ends with S_OK and opens no dialog.
    EXPECT_EQ(command->OnClick(), S_OK);
    EXPECT_EQ(ui::ModalScript::Instance().Asked().size(), 0u);
}

TEST_F(ExtendLine, ALengthThatIsNoNumberOrWouldUseTheLineUpIsRefused) {
    const LONG line = AddLine({0, 0}, {10, 0});
    Select({line});
    for (const char* typed : {"abc", "inf", "-10", "-12"}) {
        EXPECT_TRUE(RefusedOnOk(MakeCommand<ExtendLineCmd>(), [&](shell::TemplateDialog& dialog) {
            Edit(dialog, CExtendLineDlg::kLengthEdit)->setText(typed);
        })) << typed;
    }
    EXPECT_EQ(Ends(line), (Points{{0, 0}, {10, 0}}));
    EXPECT_FALSE(CanUndo());
}

}  // namespace
