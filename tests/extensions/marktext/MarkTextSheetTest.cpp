// The mark text's property sheet answered from the modal script, its list of times against the
// date command, the lines of a text file under their bounds, and the Create Mark Text tool in a
// drawing with the selection tool registered.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/base/library/KestrixIdentifiers.h"
#include "extensions/marktext/CreateMarkTextCmd.h"
#include "extensions/marktext/ReplaceTextDlg.h"
#include "extensions/marktext/TextFileLines.h"
#include "extensions/marktext/TextPropertySheet.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"
#include "platform/ui/ModalRunner.h"
#include "tests/commands/base/DrawingFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using marrowby::CReplaceTextDlg;
using marrowby::CStylePropertyPage;
using marrowby::CTextPropertyPage;
using marrowby::CTextPropertySheet;
using marrowby::TextFileLines;
using marrowby::UxDbMarkText;

// The sheet tests queue their answers in the modal script, let a callback fill the pages by
// control number, and then check what the sheet wrote back to the mark. The line reader is tested
// on streams held in memory, apart from the dialogs. The creation tests send mouse presses to the
// command in a drawing and look at the selection, the layer, the current tool and the undo state.
// In each dialog test the answer must be queued before the action that opens the dialog.
template <class Widget>
Widget* SheetWidget(const shell::TemplateDialog& page, int number) {
    // A control of another class comes back as null. Click and Type then do nothing, so a wrong
    // number shows up only in a test's later expectations, while tests that use the result
    // directly need the control to be there.
    return qobject_cast<Widget*>(page.GetDlgItem(number));
}

void Click(const shell::TemplateDialog& page, int number) {
    if (auto* button = SheetWidget<QAbstractButton>(page, number)) button->click();
}

void Type(const shell::TemplateDialog& page, int number, const char* text) {
    if (auto* edit = SheetWidget<QLineEdit>(page, number)) edit->setText(QString::fromUtf8(text));
}

class MarkTextSheet : public testing::Test {
protected:
    // Widgets can exist only once there is a QApplication, so this comes before the first sheet is
    // built.
    static void SetUpTestSuite() { kestrix_test::EnsureQtApplication(); }
    void SetUp() override {
        ui::ModalScript::Instance().Start();
        // Sets a known plain text, face and height, so the tests can tell an unchanged value from
        // a written one without relying on the stored defaults.
        mark_->Text().bVariant = 0;
        mark_->Text().Text = "AB";
        mark_->Settings().DefaultName = "DejaVu Sans";
        mark_->Settings().Height = 10.0;
    }
    void TearDown() override { ui::ModalScript::Instance().Stop(); }

    // Runs the sheet; `fill` prepares its pages as the operator would before `answer`, and
    // `messages` message boxes after it are answered OK.
    void Run(int answer, std::function<void(CTextPropertySheet&)> fill, int messages = 0) {
        // Answers are used in the order they are queued: the sheet's first, then one OK for each
        // message box. The cast relies on the sheet being the first dialog to open.
        ui::ModalScript::Instance().Answer(answer,
                                           [fill](QDialog& dialog) { fill(static_cast<CTextPropertySheet&>(dialog)); });
        for (int i = 0; i < messages; ++i) ui::ModalScript::Instance().Answer(IDOK);
        CTextPropertySheet sheet(*mark_);
        sheet.DoModal();
    }
    std::vector<QString> Messages() const {
        std::vector<QString> texts;
        for (const auto& asked : ui::ModalScript::Instance().Asked())
            if (asked.kind == ui::AskedPrompt::Kind::MessageBox) texts.push_back(asked.text);
        return texts;
    }

    com::ComPtr<UxDbMarkText> mark_ = com::MakeObject<UxDbMarkText>();
};

TEST_F(MarkTextSheet, ATimeWithoutAPickAsksForATextAndStillWritesTheStyle) {
    const std::string before = mark_->Text().Text;
    Run(
        IDOK,
        [](CTextPropertySheet& sheet) {
            // The text page is left without a valid choice while the style page gets a new height.
            // OK then shows one message, the text keeps its value and bVariant stays 0, but the
            // height still becomes 7: each page is written on its own.
            Click(sheet.TextPage(), CTextPropertyPage::kSpecialCheck);
            Click(sheet.TextPage(), CTextPropertyPage::kTimeRadio);
            SheetWidget<QComboBox>(sheet.TextPage(), CTextPropertyPage::kTimeList)->setCurrentIndex(-1);
            Type(sheet.StylePage(), CStylePropertyPage::kHeightEdit, "7");
        },
        1);
    EXPECT_EQ(Messages(), std::vector<QString>{"Please Input text!"});
    EXPECT_EQ(mark_->Text().bVariant, 0);
    EXPECT_EQ(mark_->Text().Text, before);
    EXPECT_EQ(mark_->Settings().Height, 7.0);
}

TEST_F(MarkTextSheet, ASerialNumberStoresTheNumberToStartFromAndTheStep) {
    Run(IDOK, [](CTextPropertySheet& sheet) {
        Click(sheet.TextPage(), CTextPropertyPage::kSpecialCheck);
        Click(sheet.TextPage(), CTextPropertyPage::kNumberRadio);
        Type(sheet.TextPage(), CTextPropertyPage::kNumberEdit, "0010");
        Type(sheet.TextPage(), CTextPropertyPage::kStepEdit, "5");
    });
    EXPECT_EQ(mark_->Text().bVariant, 1);
    EXPECT_EQ(mark_->Text().VariantType, 0);
    // The number is kept as text, so the leading zeros of 0010 survive, while the step becomes the
    // integer 5.
    EXPECT_EQ(mark_->Text().CurrentNumber, "0010");
    EXPECT_EQ(mark_->Text().strCurNumValue, "0010");
    EXPECT_EQ(mark_->Text().nStep, 5);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MarkTextSheet, LinesOfAFileFollowTheListsLinesInOrder) {
    testing_support::TempFolder folder;
    const auto file = folder.path() / "three.txt";
    // Binary mode writes the line ends exactly as given; the carriage returns must not turn up in
    // the lines read.
    std::ofstream(file, std::ios::binary) << "c\r\nd\r\ne\r\n";
    mark_->Text().FileLines = {"a", "b"};
    Run(IDOK, [&](CTextPropertySheet& sheet) {
        Click(sheet.TextPage(), CTextPropertyPage::kSpecialCheck);
        Click(sheet.TextPage(), CTextPropertyPage::kTextRadio);
        // The answer for the inner dialog is queued while the outer one is being filled, and
        // before the click on the add button, because that click opens the dialog and does not
        // return until it is closed.
        ui::ModalScript::Instance().Answer(IDOK, [&](QDialog& dialog) {
            auto& lines = static_cast<CReplaceTextDlg&>(dialog);
            Type(lines, CReplaceTextDlg::kPathEdit, file.string().c_str());
            Click(lines, IDOK);
        });
        Click(sheet.TextPage(), CTextPropertyPage::kAddLineButton);
    });
    EXPECT_EQ(mark_->Text().FileLines, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(mark_->Text().VariantType, 2);
    // Adding lines leaves the current line at the first one, a.
    EXPECT_EQ(mark_->Text().CurLine, 0);
}

TEST_F(MarkTextSheet, CancelAndAnEmptyPlainTextWriteNothingOfThePage) {
    Run(IDCANCEL, [](CTextPropertySheet& sheet) {
        SheetWidget<QPlainTextEdit>(sheet.TextPage(), CTextPropertyPage::kTextEdit)->setPlainText("XY");
        Type(sheet.StylePage(), CStylePropertyPage::kHeightEdit, "3");
    });
    EXPECT_EQ(mark_->Text().Text, "AB");
    EXPECT_EQ(mark_->Settings().Height, 10.0);
    // The second run uses the same mark, which the cancelled run must have left at AB and 10.
    Run(
        IDOK,
        [](CTextPropertySheet& sheet) {
            SheetWidget<QPlainTextEdit>(sheet.TextPage(), CTextPropertyPage::kTextEdit)->setPlainText("");
        },
        1);
    EXPECT_EQ(Messages(), std::vector<QString>{"Please Input text!"});
    EXPECT_EQ(mark_->Text().Text, "AB");
}

// Each entry of the time list is the injected time in its format, as the date command gives it.
TEST_F(MarkTextSheet, TheTimeListShowsTheTimeInEachFormat) {
    const char* zone = std::getenv("TZ");
    // Copied because setenv may overwrite or release the string that getenv returned; the pointer
    // itself is used later only to tell an unset variable from an empty one.
    const std::string savedZone = zone ? zone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // Adding 13 hours moves 22:13:20 to 11:13:20 UTC on the next day, 15 November 2023.
    constexpr std::int64_t when = 1700000000 + 13 * 3600;
    mark_->Text().SetClock([] { return when; });
    // The list is read without running the sheet, so the clock has to be set before the sheet is
    // built.
    CTextPropertySheet sheet(*mark_);
    const auto* times = SheetWidget<QComboBox>(sheet.TextPage(), CTextPropertyPage::kTimeList);
    ASSERT_EQ(times->count(), static_cast<int>(mark_->Text().TimeFormats.size()));
    for (int i = 0; i < times->count(); ++i) {
        const std::string format = mark_->Text().TimeFormats[static_cast<std::size_t>(i)];
        // LC_ALL=C fixes the language of day and month names, and TZ matches the zone set above
        // for this process.
        const auto date =
            testing_support::RunCommand("LC_ALL=C TZ=UTC date -d @" + std::to_string(when) + " '+" + format + "'");
        ASSERT_TRUE(date) << format;
        // The date command ends its output with a newline, which the list entry does not have.
        EXPECT_EQ(times->itemText(i).toStdString() + "\n", *date) << format;
    }
    // An unset variable is removed again and not left as an empty string, and tzset makes the
    // library take up the restored zone.
    if (zone)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(TextFileLines, LinesAreTakenWithinTheirBounds) {
    // Exactly as long as a line may be, so a single further byte goes over the limit.
    const std::string longest(marrowby::kMaxTextFileLineBytes, 'x');
    std::string mostLines;
    for (std::size_t i = 0; i < marrowby::kMaxTextFileLines; ++i) mostLines += "1\n";
    // The first case ends lines with CR LF, LF and CR, and its last line has no end at all, which
    // gives four lines. A final line end opens no further line: "a\n\nb\n" is three lines, not
    // four. The line end does not count towards the length, so the longest line passes with CR LF
    // after it. An unfinished last line does count towards the number of lines, so one extra "1"
    // is too many.
    const struct {
        const char* name;
        std::string bytes;
        TextFileLines::Outcome outcome;
        std::vector<std::string> lines;  // checked when not empty
        std::size_t count;
    } cases[] = {
        {"ends", "a\r\nb\nc\rd", TextFileLines::Outcome::Read, {"a", "b", "c", "d"}, 4},
        {"empty lines", "a\n\nb\n", TextFileLines::Outcome::Read, {"a", "", "b"}, 3},
        {"mark", "\xEF\xBB\xBFx\n", TextFileLines::Outcome::Read, {"x"}, 1},
        {"cp936", "\xC4\xE3\xBA\xC3\n", TextFileLines::Outcome::Read, {"你好"}, 1},
        {"utf8", "你好\n", TextFileLines::Outcome::Read, {"你好"}, 1},
        {"longest line", longest + "\r\n", TextFileLines::Outcome::Read, {longest}, 1},
        {"line too long", longest + "x\n", TextFileLines::Outcome::TooLong, {}, 0},
        {"most lines", mostLines, TextFileLines::Outcome::Read, {}, marrowby::kMaxTextFileLines},
        {"a line too many", mostLines + "1", TextFileLines::Outcome::TooLong, {}, 0},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.bytes);
        const TextFileLines read = marrowby::ReadTextFileLines(in);
        EXPECT_EQ(read.outcome, c.outcome) << c.name;
        // TooLong hands back no lines at all, not the ones read up to the limit.
        EXPECT_EQ(read.lines.size(), c.count) << c.name;
        if (!c.lines.empty()) {
            EXPECT_EQ(read.lines, c.lines) << c.name;
        }
    }
    EXPECT_EQ(marrowby::ReadTextFileLines(std::filesystem::path("/nonexistent/lines.txt")).outcome,
              TextFileLines::Outcome::NotOpened);
}

// ---- Create Mark Text ----------------------------------------------------------------------------

class MarkTextCreation : public kestrix_test::DrawingFixture {
protected:
    void SetUp() override {
        // The base fixture comes first, because app_ has to exist before its command manager can
        // be asked for.
        DrawingFixture::SetUp();
        ui::ModalScript::Instance().Start();
        app_->GetCommandManager(manager_.Put());
        // The command hands over to the selection tool after placing a text, so that tool must be
        // registered for the switch to succeed.
        ASSERT_EQ(com::CreateInstance(CLSID_SelectCommand, &select_), S_OK);
        ASSERT_EQ(manager_->Add(select_.Get(), 1), S_OK);
        command_ = com::MakeObject<marrowby::CreateMarkTextCmd>();
        command_->OnCreate(app_.Get());
        manager_->put_CurrentTool(command_.As<ITool>().Get());
    }
    void TearDown() override {
        ui::ModalScript::Instance().Stop();
        // The references are released before the base fixture takes down the application they
        // belong to.
        command_ = nullptr;
        manager_ = nullptr;
        select_ = nullptr;
        DrawingFixture::TearDown();
    }
    LONG Drawn() {
        LONG count = 0;
        system_->get_Count(&count);
        return count;
    }
    com::ComPtr<ITool> Current() {
        com::ComPtr<ITool> current;
        manager_->get_CurrentTool(current.Put());
        return current;
    }

    com::ComPtr<ICommandManager> manager_;
    com::ComPtr<ICommand> select_;
    com::ComPtr<marrowby::CreateMarkTextCmd> command_;
};

TEST_F(MarkTextCreation, OneClickPlacesTheTextSelectedAloneOnTheCurrentLayerWithOneUndoStep) {
    const LONG other = Add(kestrix_test::Line({0, 0}, {5, 5}));
    // A line is selected beforehand, so finding exactly one selected entity afterwards shows that
    // the click replaced the selection and did not add to it.
    Select({other});
    const LONG before = Drawn();
    const QPoint at = Pixel(40, 60);
    EXPECT_EQ(command_->OnMouseDown(1, 0, at.x(), at.y()), S_OK);  // another button places nothing
    EXPECT_EQ(Drawn(), before);
    EXPECT_TRUE(ui::ModalScript::Instance().Asked().empty());

    // Queued only after the other button was tried, so that press had no answer waiting and the
    // empty prompt list shows that it opened no sheet.
    ui::ModalScript::Instance().Answer(IDOK, [](QDialog& dialog) {
        auto& sheet = static_cast<CTextPropertySheet&>(dialog);
        SheetWidget<QPlainTextEdit>(sheet.TextPage(), CTextPropertyPage::kTextEdit)->setPlainText("ABC");
    });
    ASSERT_EQ(command_->OnMouseDown(0, 0, at.x(), at.y()), S_OK);
    ASSERT_EQ(Drawn(), before + 1);
    const std::vector<LONG> selected = Selected();
    ASSERT_EQ(selected.size(), 1u);
    const com::ComPtr<IUxDbEntity> placed = Entity(selected[0]);
    auto* mark = static_cast<UxDbMarkText*>(placed.Get());
    ASSERT_EQ(placed.As<IUxDbMarkText>().Get() != nullptr, true);
    EXPECT_EQ(mark->Text().Text, "ABC");
    com::ComPtr<IUxLayer> layer, current;
    placed->get_Layer(layer.Put());
    map_->get_CurrentLayer(current.Put());
    EXPECT_EQ(layer.Get(), current.Get());
    // After one placement the selection tool is current again, so a second click would not place
    // another text.
    EXPECT_EQ(Current().Get(), select_.As<ITool>().Get());
    ASSERT_TRUE(CanUndo());
    // A single undo removes the text and leaves nothing more to undo, so the placing, layer and
    // selection together make up one step.
    undo_->Undo();
    EXPECT_EQ(Drawn(), before);
    EXPECT_FALSE(CanUndo());
}

TEST_F(MarkTextCreation, CancelStillPlacesATextWithTheDefaults) {
    // The expected text comes from a newly made mark, so the test does not depend on what the
    // stored default happens to be.
    const std::string defaults = com::MakeObject<UxDbMarkText>()->Text().Text;
    const LONG before = Drawn();
    ui::ModalScript::Instance().Answer(IDCANCEL);
    ASSERT_EQ(command_->OnMouseDown(0, 0, 30, 30), S_OK);
    ASSERT_EQ(Drawn(), before + 1);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_EQ(static_cast<UxDbMarkText*>(Entity(Selected()[0]).Get())->Text().Text, defaults);
}

TEST_F(MarkTextCreation, TheCommandAnswersItsTooltipAndIsAlwaysEnabled) {
    com::Bstr tooltip;
    EXPECT_EQ(command_->get_Tooltip(tooltip.Out()), S_OK);
    EXPECT_EQ(tooltip.Utf8(), "Create Mark Text");
    VARIANT_BOOL enabled = VARIANT_FALSE;
    EXPECT_EQ(command_->get_Enabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_TRUE);
    EXPECT_EQ(command_->get_Enabled(nullptr), E_POINTER);
    EXPECT_EQ(command_->get_Tooltip(nullptr), E_POINTER);
    // Starts at 0, so a call that returned S_OK without setting a cursor would fail the check.
    OLE_HANDLE cursor = 0;
    EXPECT_EQ(command_->get_Cursor(&cursor), S_OK);
    EXPECT_NE(cursor, 0);
}

}  // namespace
