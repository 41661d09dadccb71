/*
 * Drives the text tool by dragging a box and answering the windows it opens, then checks the
 * objects that result. Answers are queued before the drag, because the drag is what opens the
 * window. Depending on settings, selection and what lies under the box, the tool enters a text,
 * enters curves instead, spreads characters along a curve or opens an existing text for editing. A
 * character it cannot handle stops the whole entry.
 */
#include <gtest/gtest.h>

#include "commands/draw/text/CreateTextCmd.h"
#include "tests/commands/draw/TextToolFixture.h"

namespace kestrix_test {
namespace {

// The modal script records message boxes with "box: " in front and windows with "window: "; the
// rest must match the tool's message letter for letter.
const char* const kRefusal = "box: ShxFile Can't Support char Convert,Stopping!";

class CreateText : public TextToolFixture {
protected:
    void SetUp() override {
        TextToolFixture::SetUp();
        Activate<kestrix::CreateTextCmd>();
        // "0" keeps the result a text object, which most tests here read codes from. Tests change
        // these settings after the tool is active, so it must read them when it is used.
        SetSetting("CreateTextCmd", "Convert2Curve", "0");
        SetSetting("CreateTextCmd", "SupportReverse", "0");
    }

    // Drags the tool's box from `from` to `to` (map points, one unit per pixel).
    void DragBox(XY from, XY to) {
        // DragWhile takes window pixels while Press takes map points; both describe the same
        // starting spot.
        DragWhile(Pixel(from.x, from.y), Pixel(to.x, to.y), [&] { Press(from); });
    }

    // Answers the window with the text and drags a box at (30, 30).
    void Write(const QString& text, bool trueType = false) {
        TextWindowAnswer answer;
        answer.text = text;
        answer.trueType = trueType;
        AnswerTextWindow(answer);
        DragBox({30, 30}, {60, 50});
    }
};

TEST_F(CreateText, ClickMakesNothingAndAsksNothing) {
    // Three pixels each way is still a click and not a box.
    DragBox({30, 30}, {33, 33});
    EXPECT_TRUE(Asked().empty());
    EXPECT_TRUE(Created().empty());
}

TEST_F(CreateText, ChineseAndLatinBecomeTheirCodePageCodes) {
    Write(QString::fromUtf8("中A"));
    const LONG id = OnlyCreated();
    // In the Chinese code page the first character is the two-byte code 0xD6D0, entered as one
    // value; the Latin letter keeps 0x41.
    EXPECT_EQ(CodesOf(id), (std::vector<LONG>{0xD6D0, 0x41}));
    EXPECT_EQ(Selected(), std::vector<LONG>{id});
    EXPECT_EQ(LayerOfObject(id), open_);
    EXPECT_TRUE(CanUndo());
    // The text stands where the drag began.
    com::ComPtr<IUxGePoint2d> anchor = GeometryOf(id).As<IUxGePoint2d>();
    ASSERT_TRUE(anchor);
    ExpectNear(Read(anchor.Get()), {30, 30}, "anchor");
}

TEST_F(CreateText, ReverseSettingEntersTheCharactersBackwards) {
    // 65537 is 0x10001: its low 16 bits are 1, so reversing is on.
    SetSetting("CreateTextCmd", "SupportReverse", "65537");
    Write(QStringLiteral("AB"), true);
    EXPECT_EQ(CodesOf(OnlyCreated()), (std::vector<LONG>{0x42, 0x41}));
}

TEST_F(CreateText, ReverseSettingLooksAtTheLow16BitsOnly) {
    // 65536 is 0x10000: its low 16 bits are 0, so the order stays although the whole number is not
    // zero.
    SetSetting("CreateTextCmd", "SupportReverse", "65536");
    Write(QStringLiteral("AB"), true);
    EXPECT_EQ(CodesOf(OnlyCreated()), (std::vector<LONG>{0x41, 0x42}));
}

TEST_F(CreateText, ByDefaultOnlyCurvesAreEnteredAllSelected) {
    // An empty value makes the tool fall back on its default, which is to convert.
    SetSetting("CreateTextCmd", "Convert2Curve", "");
    Write(QStringLiteral("AC"));
    const auto ids = Created();
    // One polyline for each of the two letters; a single Undo takes both away again.
    ASSERT_EQ(ids.size(), 2u);
    for (LONG id : ids) EXPECT_EQ(KindOfGeometry(id), UxPolyline2dType);
    EXPECT_EQ(Selected(), ids);
    ASSERT_EQ(undo_->Undo(), S_OK);
    for (LONG id : ids) EXPECT_FALSE(InDrawing(id));
}

struct RefusedCase {
    const char* behaviour;
    QString text;
};

class CreateTextRefusal : public CreateText, public testing::WithParamInterface<RefusedCase> {};

TEST_P(CreateTextRefusal, StopsEverythingAndTheToolStaysReady) {
    Write(GetParam().text);
    EXPECT_TRUE(Created().empty());
    EXPECT_FALSE(CanUndo());
    ASSERT_FALSE(Asked().empty());
    // The text window was asked first, so the refusal is the last entry.
    EXPECT_EQ(Asked().back(), kRefusal);
    // The next drag makes a text again.
    Write(QStringLiteral("A"));
    EXPECT_EQ(Created().size(), 1u);
}

// Both texts start with a letter that can be drawn, which shows that nothing is entered for the
// good part either.
const RefusedCase kRefused[] = {
    {"CharacterNeitherFontDraws", QStringLiteral("AZ")},
    {"CharacterOutsideTheCodePage", QString::fromUtf8("A\U0001F600")},
};

INSTANTIATE_TEST_SUITE_P(Cases, CreateTextRefusal, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.behaviour); });

TEST_F(CreateText, SpaceWithoutOutlineIsAccepted) {
    Write(QStringLiteral("A A"));
    // A space has no outline, but unlike the refused Z it passes and keeps its code.
    EXPECT_EQ(CodesOf(OnlyCreated()), (std::vector<LONG>{0x41, 0x20, 0x41}));
}

TEST_F(CreateText, EmptyTextOrCancelMakesNothing) {
    Write(QString());
    ui::ModalScript::Instance().Answer(IDCANCEL);
    DragBox({30, 30}, {60, 50});
    EXPECT_TRUE(Created().empty());
}

TEST_F(CreateText, CharactersSpreadAlongTheSelectedCurveWhenAskedTo) {
    const LONG line = Add(Line({20, 150}, {140, 150}));
    Select({line});
    // The question about the curve comes before the text window, so its answer is queued ahead of
    // the one Write adds.
    ui::ModalScript::Instance().Answer(IDYES);
    Write(QStringLiteral("ACA"));
    const LONG id = OnlyCreated();
    const auto curve = GeometryOf(id).As<IUxGeCurve2d>();
    ASSERT_TRUE(curve);
    // The text must hold a curve object other than the line's own.
    EXPECT_NE(static_cast<IUnknown*>(curve.Get()), static_cast<IUnknown*>(GeometryOf(line).Get()));
    const auto params = ParamsOf(id);
    ASSERT_EQ(params.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        com::ComPtr<IUxGePoint2d> point;
        curve->GetPointByParam(params[k], point.Put());
        // The line is 120 long and is shared by three characters, 120 / 3 = 40 apart: they stand
        // at x = 20, 60 and 100, and none at the end, 140.
        ExpectNear(Read(point.Get()), {20 + 40.0 * static_cast<double>(k), 150}, "character");
    }
    EXPECT_EQ(Asked().front(), "box: Along with Selected Curve?");
    EXPECT_TRUE(InDrawing(line));
}

TEST_F(CreateText, DecliningTheCurvePlacesTheTextAtThePoint) {
    const LONG line = Add(Line({20, 150}, {140, 150}));
    Select({line});
    ui::ModalScript::Instance().Answer(IDNO);
    Write(QStringLiteral("A"));
    // A point as geometry means the text was not tied to the line.
    EXPECT_EQ(KindOfGeometry(OnlyCreated()), UxPointEnt2dType);
}

TEST_F(CreateText, BoxOverATextOpensTheFirstInTheEditWindow) {
    const LONG first = AddText({0x41}, {40, 40});
    AddText({0x43}, {42, 40});
    ui::ModalScript::Instance().Answer(IDCANCEL);
    // The box takes in both anchors, (40, 40) and (42, 40); the text added first is the one opened
    // and selected.
    DragBox({35, 35}, {60, 55});
    EXPECT_EQ(Asked(), std::vector<std::string>{"window: Text Edit"});
    EXPECT_EQ(Selected(), std::vector<LONG>{first});
    EXPECT_TRUE(Created().empty());
}

TEST_F(CreateText, TextOnALockedLayerIsNotOpened) {
    const auto text = MakeText({0x41}, Point({40, 40}).As<IUxGeEntity2d>().Get());
    AddEntity(text.As<IUxDbEntity>().Get(), locked_.Get());
    DragBox({35, 35}, {60, 55});
    // The locked text is not opened, and the drag does not go on to ask for a new text either.
    EXPECT_TRUE(Asked().empty());
}

TEST_F(CreateText, NameAndCursor) {
    com::Bstr name;
    ASSERT_EQ(tool_.As<ICommand>()->get_Name(name.Out()), S_OK);
    EXPECT_EQ(name.Utf8(), "CreateText");
    OLE_HANDLE cursor = 0;
    ASSERT_EQ(tool_->get_Cursor(&cursor), S_OK);
    EXPECT_NE(cursor, 0);
}

}  // namespace
}  // namespace kestrix_test
