/*
 * Checks the text windows in steps, from pure arithmetic up to whole edits of a drawing. Tables
 * first drive the free functions for character codes and curve parameters. The later tests queue
 * an answer in the modal script before they open a window, because the window runs to its end
 * inside Ask or OpenTextEditDialog. The queued lambda works the controls by number and copies what
 * they show into locals, which are compared once the window is gone. The fixture then reads back
 * the settings or the drawing to show what was written.
 */
#include <gtest/gtest.h>

#include <QRadioButton>

#include "commands/draw/text/TextDialogs.h"
#include "platform/fonts/FontCatalog.h"
#include "tests/commands/draw/TextToolFixture.h"

namespace kestrix_test {
namespace {

using kestrix::AnsiCodesOfText;
using kestrix::SpreadCurveParams;

struct CodesCase {
    const char* behaviour;
    QString text;
    // No value means that some character cannot be encoded; an empty vector is the valid answer
    // for an empty text.
    std::optional<std::vector<LONG>> codes;
};

// A two-byte character becomes one number, lead byte times 256 plus trail byte: 0xD6 and 0xD0 give
// 214 * 256 + 208 = 54992, which is 0xD6D0. One character outside the code page makes the whole
// text fail, even after an encodable "A".
const CodesCase kCodes[] = {
    {"AsciiIsOneByte", QStringLiteral("AB"), std::vector<LONG>{0x41, 0x42}},
    {"ChineseIsLeadTimesTrail", QString::fromUtf8("中A"), std::vector<LONG>{0xD6D0, 0x41}},
    {"EmptyText", QString(), std::vector<LONG>{}},
    {"OutsideTheCodePage", QString::fromUtf8("A\U0001F600"), std::nullopt},
    {"ThaiIsOutsideTheCodePage", QString::fromUtf8("\u0E01"), std::nullopt},
};

TEST(TextCodes, FollowTheCodePage) {
    for (const auto& c : kCodes) {
        SCOPED_TRACE(c.behaviour);
        EXPECT_EQ(AnsiCodesOfText(c.text), c.codes);
        // The way back is tried only where there are codes, since reading an empty optional is
        // undefined.
        if (c.codes) {
            EXPECT_EQ(kestrix::TextOfAnsiCodes(*c.codes), c.text);
        }
    }
}

struct SpreadCase {
    const char* behaviour;
    std::vector<double> old;
    size_t n;
    std::vector<double> expected;
};

// The curve ends at 100 in these cases. Old places stay, and the new characters divide the rest so
// that none lands on the end: two after 20 step by (100 - 20) / 3, giving about 46.67 and 73.33.
// Without old places the steps start from 0, so three characters step by 100 / 4 = 25.
const SpreadCase kSpreads[] = {
    {"MoreCharactersSpreadToTheEnd", {0, 10, 20}, 5, {0, 10, 20, 20 + 80.0 / 3, 20 + 160.0 / 3}},
    {"FewerKeepTheFirst", {0, 10, 20}, 1, {0}},
    {"AsManyKeepAll", {0, 10, 20}, 3, {0, 10, 20}},
    {"NoneBeforeStartAtTheCurvesStart", {}, 3, {25, 50, 75}},
};

TEST(CurveParams, NewCharactersSpreadBetweenTheLastOldOneAndTheEnd) {
    for (const auto& c : kSpreads) {
        SCOPED_TRACE(c.behaviour);
        const auto params = SpreadCurveParams(c.old, c.n, 100.0);
        // Sizes must agree before the loop, which indexes the expected values by the result's
        // length.
        ASSERT_EQ(params.size(), c.expected.size());
        for (size_t i = 0; i < params.size(); ++i) EXPECT_NEAR(params[i], c.expected[i], 1e-9) << i;
    }
}

class TextDialogs : public TextToolFixture {
protected:
    // Keeps the order of the list, so a comparison checks the sorting as well as the names.
    static QStringList Items(QComboBox* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i));
        return items;
    }
};

TEST_F(TextDialogs, TrueTypeListHoldsEveryFamilyOnce) {
    QComboBox list;
    // An entry put in beforehand shows that filling replaces the old content instead of adding to
    // it.
    list.addItem(QStringLiteral("stale"));
    kestrix::FillTrueTypeFontList(&list);
    QStringList expected;
    for (const auto& family : fonts::FontCatalog::System()->FamilyNames())
        expected.push_back(QString::fromStdString(family));
    // The list sorts its names, as a sorted drop-down list does.
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(Items(&list), expected);
    // Two empty lists would also compare equal, so one family is looked up by name.
    EXPECT_GE(list.findText(QStringLiteral("DejaVu Sans")), 0);
}

TEST_F(TextDialogs, CreateWindowStartsFromTheDefaultsAndWritesThemBack) {
    QStringList small, big, trueTypeShown;
    // Starts as the opposite of what is expected, so the check fails if the lambda never runs.
    bool shxEnabled = true;
    // Capturing by reference works because the lambda runs inside Ask, while these locals are
    // still alive.
    ui::ModalScript::Instance().Answer(IDOK, [&](QDialog& dialog) {
        small = Items(ControlOf<QComboBox>(dialog, 313));
        big = Items(ControlOf<QComboBox>(dialog, 315));
        trueTypeShown = {ControlOf<QLineEdit>(dialog, 344)->text(), ControlOf<QLineEdit>(dialog, 348)->text(),
                         ControlOf<QLineEdit>(dialog, 340)->text(), ControlOf<QComboBox>(dialog, 315)->currentText()};
        shxEnabled = ControlOf<QComboBox>(dialog, 313)->isEnabled();
        // Control 1 is the OK button; clicking it sends the choices through the window's own OK
        // handling.
        ControlOf<QAbstractButton>(dialog, 1)->click();
    });
    kestrix::CCreateTextDlg dialog(app_.Get());
    ASSERT_TRUE(dialog.Ask());
    // The data folder's font, then the default font beside the program.
    EXPECT_EQ(small, (QStringList{"small", "txt"}));
    EXPECT_EQ(big, (QStringList{"big", "bigtoo", "NULL"}));
    EXPECT_EQ(trueTypeShown, (QStringList{"10.0", "3.0", "Text", "NULL"}));
    // TrueType is the default choice, and it disables the SHX font lists.
    EXPECT_FALSE(shxEnabled);
    EXPECT_TRUE(dialog.trueType);
    EXPECT_EQ(dialog.mainShxName, "small");
    // The list entry "NULL" stands for no big font: the dialog gives an empty name for it, while
    // the settings keep the word "NULL".
    EXPECT_EQ(dialog.subShxName, "");
    EXPECT_DOUBLE_EQ(dialog.fontHeight, 10.0);
    EXPECT_DOUBLE_EQ(dialog.fontSpace, 3.0);
    EXPECT_EQ(dialog.text, "Text");
    // Arial, the default font, is not installed here: a plain sans face stands in for it, not
    // the first family of the list.
    EXPECT_EQ(dialog.trueTypeFontName, "DejaVu Sans");
    EXPECT_EQ(Setting("textdefault", "IsTrueType"), "1");
    EXPECT_EQ(Setting("textdefault", "mainShxName"), "small");
    EXPECT_EQ(Setting("textdefault", "subShxName"), "NULL");
}

TEST_F(TextDialogs, CreateWindowRemembersTheLastChoice) {
    SetSetting("textdefault", "IsTrueType", "0");
    // The stored name differs in case from the font file's title, yet the list must come up on
    // "bigtoo".
    SetSetting("textdefault", "subShxName", "BIGTOO");
    SetSetting("textdefault", "mainShxName", "small");
    bool shxEnabled = false, trueTypeEnabled = true;
    QString bigShown;
    ui::ModalScript::Instance().Answer(IDOK, [&](QDialog& dialog) {
        shxEnabled = ControlOf<QComboBox>(dialog, 315)->isEnabled();
        trueTypeEnabled = ControlOf<QComboBox>(dialog, 352)->isEnabled();
        bigShown = ControlOf<QComboBox>(dialog, 315)->currentText();
        // The font fields are left at their defaults, so "big" is chosen and replaces the
        // remembered "bigtoo".
        FillTextWindow(dialog, {QStringLiteral("ABC"), false, QStringLiteral("12.5mm"), QStringLiteral("x")});
        ControlOf<QAbstractButton>(dialog, 1)->click();
    });
    kestrix::CCreateTextDlg dialog(app_.Get());
    ASSERT_TRUE(dialog.Ask());
    EXPECT_TRUE(shxEnabled);
    EXPECT_FALSE(trueTypeEnabled);
    EXPECT_EQ(bigShown, "bigtoo");
    EXPECT_FALSE(dialog.trueType);
    EXPECT_EQ(dialog.subShxName, "big");
    // atof reads the leading number and stops; a text without one reads 0.
    EXPECT_DOUBLE_EQ(dialog.fontHeight, 12.5);
    EXPECT_DOUBLE_EQ(dialog.fontSpace, 0.0);
    // The settings keep the text as typed, while the dialog's members hold the numbers read from
    // it: "12.5mm" here against 12.5 above.
    EXPECT_EQ(Setting("textdefault", "FontHeight"), "12.5mm");
    EXPECT_EQ(Setting("textdefault", "FontSpace"), "x");
    EXPECT_EQ(Setting("textdefault", "text"), "ABC");
    EXPECT_EQ(Setting("textdefault", "IsTrueType"), "0");
    EXPECT_EQ(Setting("textdefault", "subShxName"), "big");
}

// The control is changed before the window closes, so an unchanged setting shows that Cancel skips
// the write.
TEST_F(TextDialogs, CancelWritesNothing) {
    ui::ModalScript::Instance().Answer(
        IDCANCEL, [](QDialog& dialog) { ControlOf<QLineEdit>(dialog, 340)->setText(QStringLiteral("changed")); });
    kestrix::CCreateTextDlg dialog(app_.Get());
    EXPECT_FALSE(dialog.Ask());
    EXPECT_EQ(Setting("textdefault", "text"), "Text");
}

TEST_F(TextDialogs, EditWindowShowsTheTextAndItsFirstStyle) {
    const LONG id = AddText({0xD6D0, 0x41}, {20, 20});
    QStringList shown;
    bool shx = false;
    ui::ModalScript::Instance().Answer(IDCANCEL, [&](QDialog& dialog) {
        shown = {ControlOf<QLineEdit>(dialog, 340)->text(), ControlOf<QLineEdit>(dialog, 344)->text(),
                 ControlOf<QLineEdit>(dialog, 348)->text(), ControlOf<QComboBox>(dialog, 313)->currentText(),
                 ControlOf<QComboBox>(dialog, 315)->currentText()};
        shx = ControlOf<QRadioButton>(dialog, 310)->isChecked();
    });
    kestrix::OpenTextEditDialog(app_.Get(), Entity(id).Get());
    // The values come from the fixture's style, height 10 and space 2, and are shown with two
    // decimals.
    EXPECT_EQ(shown, (QStringList{QString::fromUtf8("中A"), "10.00", "2.00", "small", "big"}));
    EXPECT_TRUE(shx);
    EXPECT_EQ(CodesOf(id), (std::vector<LONG>{0xD6D0, 0x41}));
}

class TextEdits : public TextToolFixture {
protected:
    // "ABC" on the line (0, 100)-(100, 100) at parameters 0, a tenth and a fifth of the way.
    LONG AddTextOnLine() {
        const auto line = Line({0, 100}, {100, 100});
        line->GetTotalParam(&total_);
        const auto text = MakeText({0x41, 0x42, 0x43}, line.As<IUxGeEntity2d>().Get(), {0, total_ / 10, total_ / 5});
        return AddEntity(text.As<IUxDbEntity>().Get(), open_.Get());
    }
    // The answer has to be queued first, because the call that opens the window returns only after
    // it has closed. Apart from the text, the answer keeps the defaults: SHX fonts "small" and
    // "big", height 10, space 2.
    void Edit(LONG id, const QString& text) {
        TextWindowAnswer answer;
        answer.text = text;
        AnswerTextWindow(answer);
        kestrix::OpenTextEditDialog(app_.Get(), Entity(id).Get());
    }
    // Filled by AddTextOnLine from the line itself, so it is meaningful only after that call.
    double total_ = 0;
};

TEST_F(TextEdits, LongerTextKeepsThePlacesAndSpreadsTheNewCharactersToTheEnd) {
    const LONG id = AddTextOnLine();
    Edit(id, QStringLiteral("ABCDE"));
    EXPECT_EQ(CodesOf(id), (std::vector<LONG>{0x41, 0x42, 0x43, 0x44, 0x45}));
    const double last = total_ / 5;
    const auto params = ParamsOf(id);
    // D and E divide what is left after C into three equal steps. On a curve with a total of 100
    // the places would be 0, 10, 20, 46.67 and 73.33.
    const std::vector<double> expected{0, total_ / 10, last, last + (total_ - last) / 3,
                                       last + 2 * (total_ - last) / 3};
    ASSERT_EQ(params.size(), expected.size());
    for (size_t i = 0; i < params.size(); ++i) EXPECT_NEAR(params[i], expected[i], 1e-9) << i;
    // Replacing characters records no undo step, unlike the deletion through an empty text.
    EXPECT_FALSE(CanUndo());
}

// Places belong to positions, not to characters: C stood a fifth of the way along, but as the new
// first character it takes place 0.
TEST_F(TextEdits, ShorterTextKeepsOnlyTheFirstPlaces) {
    const LONG id = AddTextOnLine();
    Edit(id, QStringLiteral("C"));
    EXPECT_EQ(CodesOf(id), std::vector<LONG>{0x43});
    EXPECT_EQ(ParamsOf(id), std::vector<double>{0});
}

TEST_F(TextEdits, EmptyTextDeletesTheTextAndUndoBringsItBack) {
    const LONG id = AddTextOnLine();
    Select({id});
    Edit(id, QString());
    EXPECT_FALSE(InDrawing(id));
    // The deleted text must leave the selection too, or the selection would name an object that is
    // no longer in the drawing.
    EXPECT_TRUE(Selected().empty());
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_TRUE(InDrawing(id));
}

TEST_F(TextEdits, UndrawableOrUnencodableCharactersLeaveTheTextAlone) {
    // "Z" can be encoded but has no shape in either fixture font, while the second text has no
    // code at all. Both begin with a drawable "A", so a partial replacement would show in the
    // codes.
    for (const QString& typed : {QStringLiteral("AZ"), QString::fromUtf8("A\U0001F600")}) {
        const LONG id = AddTextOnLine();
        Edit(id, typed);
        EXPECT_EQ(CodesOf(id), (std::vector<LONG>{0x41, 0x42, 0x43}));
        ASSERT_FALSE(Asked().empty());
        // Prompts pile up over both rounds, so the newest one is compared.
        EXPECT_EQ(Asked().back(), "box: ShxFile Can't Support char Convert,Stopping!");
    }
}

// Starts from one SHX character, so the edit has to convert the existing style as well as give one
// to the added character.
TEST_F(TextEdits, TrueTypeChoiceGivesEveryCharacterItsOwnTrueTypeStyle) {
    const LONG id = AddText({0x41}, {20, 20});
    TextWindowAnswer answer;
    answer.text = QStringLiteral("AB");
    answer.trueType = true;
    answer.height = QStringLiteral("7");
    AnswerTextWindow(answer);
    kestrix::OpenTextEditDialog(app_.Get(), Entity(id).Get());
    const auto text = TextOf(id);
    std::vector<IUxTextStyle*> styles;
    for (LONG i = 0; i < 2; ++i) {
        com::ComPtr<IUxCharItem> item;
        text->GetAt(i, item.Put());
        com::ComPtr<IUxTextStyle> style;
        item->get_TextStyle(style.Put());
        ASSERT_TRUE(style.As<IUxTrueTypeTextStyle>());
        double height = 0;
        style->get_FontHeight(&height);
        EXPECT_DOUBLE_EQ(height, 7.0);
        // Only the address is kept, for the comparison after the loop; nothing is read through it.
        styles.push_back(style.Get());
    }
    // With one shared style object, a change made for one character would also alter the other.
    EXPECT_NE(styles[0], styles[1]);
}

TEST_F(TextEdits, TextOnALockedLayerIsNeverOpened) {
    const auto text = MakeText({0x41}, Point({20, 20}).As<IUxGeEntity2d>().Get());
    const LONG id = AddEntity(text.As<IUxDbEntity>().Get(), locked_.Get());
    kestrix::OpenTextEditDialog(app_.Get(), Entity(id).Get());
    // No answer is queued; an empty list shows that neither the window nor a message box came up.
    EXPECT_TRUE(Asked().empty());
}

}  // namespace
}  // namespace kestrix_test
