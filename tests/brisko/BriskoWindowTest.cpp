// The raster utility's window offscreen: its controls at start, the coupled sizes, opening with
// the size cuts, the conversion's progress, and refusals and repeats of generating and saving.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <sys/stat.h>
#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "brisko/BriskoWindow.h"
#include "platform/ui/ModalRunner.h"
#include "tests/brisko/BriskoTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using brisko::BriskoWindow;

// Operates the window as a user would, through controls found by their object names, and checks
// the texts, picture and files that result. One application serves the whole program, while each
// test gets its own window and temporary folder. Dialogs are answered by the shared ModalScript,
// which also records what was asked. An answer therefore has to be queued before the click that
// opens its dialog, and the script is started again wherever a test wants to look at later prompts
// alone.
void EnsureBriskoApplication() {
    if (QCoreApplication::instance()) return;
    // Qt keeps references to argc and argv for as long as the application lives, so they must
    // outlast this function.
    static int argc = 1;
    static char name[] = "test_brisko";
    static char* argv[] = {name, nullptr};
    // Not deleted here: windows of later tests use the same application.
    new QApplication(argc, argv);
}

// Members are built in the order written and destroyed in reverse, so the window goes before the
// folder it worked with. SetUp starts the script only after the window has been built.
class BriskoWindowTest : public testing::Test {
protected:
    void SetUp() override { ui::ModalScript::Instance().Start(); }
    void TearDown() override { ui::ModalScript::Instance().Stop(); }

    // Tries the kinds of control in turn, radio buttons being found as QAbstractButton. An unknown
    // name fails the test and gives an empty text instead of following a null pointer.
    QString Text(const char* control) const {
        if (auto* edit = window_.findChild<QLineEdit*>(control)) return edit->text();
        if (auto* label = window_.findChild<QLabel*>(control)) return label->text();
        if (auto* button = window_.findChild<QAbstractButton*>(control)) return button->text();
        if (auto* combo = window_.findChild<QComboBox*>(control)) return combo->currentText();
        ADD_FAILURE() << "no control " << control;
        return {};
    }
    QLineEdit* Field(const char* name) const { return window_.findChild<QLineEdit*>(name); }
    // The click runs its handler before returning, dialogs included, so the result can be checked
    // on the next line.
    void Click(const char* button) const { window_.findChild<QPushButton*>(button)->click(); }
    // File dialogs are left out: only the texts of message boxes are returned, in the order they
    // appeared.
    static std::vector<std::string> Asked() {
        std::vector<std::string> texts;
        for (const ui::AskedPrompt& prompt : ui::ModalScript::Instance().Asked())
            if (prompt.kind == ui::AskedPrompt::Kind::MessageBox) texts.push_back(prompt.text.toStdString());
        return texts;
    }
    static void AnswerFile(const fs::path& file) {
        // The path is captured by value because the answer runs later, when the dialog opens and
        // this function has returned. That dialog must be a file dialog, since the cast does not
        // check it.
        ui::ModalScript::Instance().Answer(QDialog::Accepted, [file](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            files.setDirectory(QString::fromStdString(file.parent_path().string()));
            files.selectFile(QString::fromStdString(file.filename().string()));
        });
    }
    void Open(const image::Image& picture) {
        // The same file name is used for each picture, so a later call replaces the earlier file.
        AnswerFile(brisko_test::WriteBmp(picture, folder_ / "open.bmp"));
        Click("Command3");
    }
    // Generates, then saves under the name typed; the text of the file written.
    std::optional<std::string> GenerateAndSave(const std::string& typed, const std::string& written) {
        Click("CmdBrightness");
        AnswerFile(folder_ / typed);
        Click("Command1");
        // The two names differ when the ending is left to the window: "first" is written as
        // "first.tap".
        return testing_support::ReadBytes(folder_ / written);
    }

    // Made first: the window needs the application.
    struct ApplicationReady {
        ApplicationReady() { EnsureBriskoApplication(); }
    } ready_;
    testing_support::TempFolder folder_;
    BriskoWindow window_;
};

// The sizes at start belong together: 0.3 x 640 is 192 and 0.3 x 480 is 144.
TEST_F(BriskoWindowTest, OpensWithItsTextsAndSample) {
    const struct {
        const char* control;
        const char* text;
    } controls[] = {
        {"Command3", "Kép megnyitás"},
        {"CmdDither", "Színes kép konvertálása 2 bit-tesé."},
        {"CmdBrightness", "G-Code generálás"},
        {"Command1", "G-code mentés"},
        {"Option1", "Fekete"},
        {"Option2", "Fehér"},
        {"Combo1", "X"},
        {"laser", "0.3"},
        {"xx", "192"},
        {"yy", "144"},
        {"kepox", "0"},
        {"kepoy", "0"},
        {"zmax", "0"},
        {"zmin", "-1"},
        {"feed", "2000"},
        {"szel", "640"},
        {"mag", "480"},
        {"LblProg", "0%"},
        {"Label6", "0"},
    };
    for (const auto& c : controls) EXPECT_EQ(Text(c.control).toStdString(), c.text) << c.control;
    EXPECT_EQ(window_.windowTitle(), "Brisko");
    EXPECT_TRUE(window_.findChild<QRadioButton*>("Option1")->isChecked());
    auto* combo = window_.findChild<QComboBox*>("Combo1");
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), "Y");
    EXPECT_EQ(window_.Picture().width(), 640);
    // The picture stands on a fixed lower edge at 680, so its top depends on its height.
    EXPECT_EQ(window_.findChild<QLabel*>("Picture1")->geometry().top(), 680 - 480);
    EXPECT_EQ(window_.findChild<QLabel*>("PicDither")->pixmap().size(), QSize(176, 16));
}

// Changing one of laser, xx and yy rewrites the other two and brings the field itself to three
// decimals. Here 0.35 x 640 = 224 and 0.35 x 480 = 168.
TEST_F(BriskoWindowTest, CoupledSizesSettleWhenTheirTextsAgree) {
    Field("laser")->setText("0.35");
    EXPECT_EQ(Text("xx"), "224.000");
    EXPECT_EQ(Text("yy"), "168.000");
    EXPECT_EQ(Text("laser"), "0.350");
    // Text that is not yet a number leaves the others alone.
    for (const char* typed : {"-", "", "."}) {
        Field("yy")->setText(typed);
        EXPECT_EQ(Text("xx"), "224.000") << typed;
        EXPECT_EQ(Text("laser"), "0.350") << typed;
    }
    // The way back: 48 / 480 gives laser 0.1, and 0.1 x 640 gives xx 64.
    Field("yy")->setText("48");
    EXPECT_EQ(Text("xx"), "64.000");
    EXPECT_EQ(Text("laser"), "0.100");
}

// The area holds 650x550 pixels. A picture of exactly 550 rows passes without a message, and one
// too large both ways is reported for its height first.
TEST_F(BriskoWindowTest, OpeningCutsWhatTheAreaCannotHold) {
    const struct {
        int width, height;
        std::vector<std::string> messages;
        int keptWidth, keptHeight;
    } cases[] = {
        {651, 20, {"Tul szélles a kép! Max. 650pixel."}, 650, 20},
        {30, 550, {}, 30, 550},
        {700, 551, {"Tul magas a kép! Max. 550pixel.", "Tul szélles a kép! Max. 650pixel."}, 650, 550},
    };
    for (const auto& c : cases) {
        // Begins a new record, so that Asked() holds this case's messages only.
        ui::ModalScript::Instance().Start();
        Open(brisko_test::MakePicture(c.width, c.height, [](int x, int y) {
            // The colour encodes the position modulo 256: column 649 has red 137 and row 549 has
            // green 37. A cut that shifted the picture would show in the corner pixel below.
            return image::Colour::Rgb(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7);
        }));
        EXPECT_EQ(Asked(), c.messages) << c.width << "x" << c.height;
        EXPECT_EQ(window_.Picture().width(), c.keptWidth);
        EXPECT_EQ(window_.Picture().height(), c.keptHeight);
        // The last kept pixel still has the colour of its old position, so the cut takes columns
        // from the right and rows from the far end.
        EXPECT_EQ(window_.Picture().pixelAt(c.keptWidth - 1, c.keptHeight - 1),
                  image::Colour::Rgb(static_cast<std::uint8_t>(c.keptWidth - 1),
                                     static_cast<std::uint8_t>(c.keptHeight - 1), 7));
        EXPECT_EQ(Text("szel").toStdString(), std::to_string(c.keptWidth));
        EXPECT_EQ(Text("mag").toStdString(), std::to_string(c.keptHeight));
        EXPECT_EQ(window_.findChild<QLabel*>("Picture1")->geometry().top(), 680 - c.keptHeight);
    }
    // xx follows the width through laser (0.3 x 650), and yy through xx.
    EXPECT_EQ(Text("xx"), "195.000");
    // 0.3 x 550, the height after the cut rather than the 551 of the file.
    EXPECT_EQ(Text("yy"), "165.000");
}

// An unreadable file and a cancelled dialog end alike: the same message, with the picture and its
// sizes left as they were.
TEST_F(BriskoWindowTest, AFailedOpenChangesNothing) {
    Field("xx")->setText("64");
    // Emptied after xx was set, so xx keeps its "64.000" and there is no spacing to work with.
    Field("laser")->setText("");
    const fs::path notAPicture = folder_ / "text.bmp";
    testing_support::WriteBytes(notAPicture, "no picture");
    AnswerFile(notAPicture);
    Click("Command3");
    ui::ModalScript::Instance().Answer(QDialog::Rejected);
    Click("Command3");
    EXPECT_EQ(Asked(), (std::vector<std::string>{"Nincs új kép megnyitva!", "Nincs új kép megnyitva!"}));
    EXPECT_EQ(window_.Picture().width(), 640);
    EXPECT_EQ(Text("szel"), "640");
    EXPECT_EQ(Text("xx"), "64.000");
    // With laser empty, a new picture leaves xx and yy as they were.
    const QString yy = Text("yy");
    Open(brisko_test::Filled(10, 10, 0));
    EXPECT_EQ(Text("xx"), "64.000");
    EXPECT_EQ(Text("yy"), yy);
}

// The label keeps the text of the last row. For 50x2 that is (49 + 50) / (49 x 1) = 99 / 49, or
// 202.04%; a picture one pixel wide or high ends at 100.00%.
TEST_F(BriskoWindowTest, ConversionShowsItsProgress) {
    const struct {
        int width, height;
        const char* last;
    } cases[] = {{50, 2, "202.04%"}, {1, 5, "100.00%"}, {7, 1, "100.00%"}};
    for (const auto& c : cases) {
        Open(brisko_test::Filled(c.width, c.height, 250));
        Click("CmdDither");
        EXPECT_EQ(Text("LblProg").toStdString(), c.last) << c.width << "x" << c.height;
        // The picture was filled with 250, so a black pixel can only come from the conversion.
        EXPECT_EQ(window_.Picture().pixelAt(0, 0), image::Colour::Rgb(0, 0, 0));
    }
}

TEST_F(BriskoWindowTest, SavingTwiceWritesTheSameFileUnderTheNameShown) {
    Open(brisko_test::Filled(3, 3, 0));
    const std::optional<std::string> first = GenerateAndSave("first", "first.tap");
    // Nine black pixels: 1 + 9 x 3.
    EXPECT_EQ(Text("Label6"), "28");
    // The fields change, the generation saved does not.
    Field("zmax")->setText("9");
    // Saves without generating again, so the file must come from the generation kept by the window
    // and still carry the old zmax.
    AnswerFile(folder_ / "second.tap");
    Click("Command1");
    ASSERT_TRUE(first);
    EXPECT_EQ(testing_support::ReadBytes(folder_ / "second.tap"), first);
    // Four opening lines, 9 x 3 for the pixels and three closing lines.
    EXPECT_EQ(brisko_test::CrLfLines(*first).size(), 34u);
    EXPECT_FALSE(fs::exists(folder_ / "first"));
    // The box shows the path really used, with the ending added to "first".
    EXPECT_EQ(Asked(), (std::vector<std::string>{(folder_ / "first.tap").string(), (folder_ / "second.tap").string()}));
}

// Each refusal names its field and leaves no generation. Text behind a valid number, as in "-1
// M5", must not reach the file as a further command. The start 32767.5 is a number but rounds to
// 32768, beyond sixteen bits.
TEST_F(BriskoWindowTest, TextsThatAreNoNumbersAreRefusedByName) {
    const struct {
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {
        {"zmin", "-1 M5", "Hibás szám: Z min."},
        {"zmax", "0;M5", "Hibás szám: Z max."},
        {"feed", "2000 M30", "Hibás szám: Sebesség"},
        {"laser", "-", "Hibás szám: Pixelek közti távolság"},
        {"kepox", "32767.5", "Hibás szám: Kezdőpozicíó X"},
        {"kepoy", "abc", "Hibás szám: Kezdőpozicíó Y"},
    };
    Open(brisko_test::Filled(2, 2, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        ui::ModalScript::Instance().Start();
        // Kept to be put back at the end of the round; otherwise this field would still be refused
        // in the next case.
        const QString before = Field(c.field)->text();
        Field(c.field)->setText(c.text);
        Click("CmdBrightness");
        EXPECT_EQ(window_.LastGeneration().LineCount(), 0);
        EXPECT_EQ(Text("Label6"), "0");
        EXPECT_EQ(Asked(), std::vector<std::string>{c.message});
        Field(c.field)->setText(before);
    }
    // What goes into the file as typed is checked when saving too, before a name is asked.
    Field("zmin")->setText("-1 M5");
    ui::ModalScript::Instance().Start();
    // This answer should stay unused. Asked() does not list file dialogs, so the absent file is
    // checked as well.
    AnswerFile(folder_ / "refused.tap");
    Click("Command1");
    EXPECT_EQ(Asked(), std::vector<std::string>{"Hibás szám: Z min."});
    EXPECT_FALSE(fs::exists(folder_ / "refused.tap"));
}

TEST_F(BriskoWindowTest, AFailedSaveKeepsTheEarlierFile) {
    Open(brisko_test::Filled(2, 2, 0));
    const fs::path file = folder_ / "kept.tap";
    testing_support::WriteBytes(file, "earlier");
    // No write permission for anyone: refused also for the superuser.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Click("CmdBrightness");
    AnswerFile(file);
    Click("Command1");
    // The box with the path comes first and the one about the failure second, so the path alone
    // does not tell that the file was written.
    EXPECT_EQ(Asked(), (std::vector<std::string>{file.string(), "Kiléptél! Nincs mentve a G-Code!"}));
    EXPECT_EQ(testing_support::ReadBytes(file), "earlier");
    ui::ModalScript::Instance().Start();
    // Cancelling gives the same failure text, but without a path before it.
    ui::ModalScript::Instance().Answer(QDialog::Rejected);
    Click("Command1");
    EXPECT_EQ(Asked(), std::vector<std::string>{"Kiléptél! Nincs mentve a G-Code!"});
}

// Under a decimal-comma locale the file still writes points. The test command generates the
// locale; without it the test fails rather than passing unchecked.
TEST_F(BriskoWindowTest, NumbersKeepTheirPointUnderADecimalCommaLocale) {
    // Copied into a string because a later setlocale call may overwrite the text that the returned
    // pointer refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "locale de_DE.UTF-8 is missing";
    Open(brisko_test::Filled(4, 3, 0));
    Field("laser")->setText("0.35");
    Field("zmin")->setText("-0.5");
    Click("CmdDither");
    const std::optional<std::string> text = GenerateAndSave("comma.tap", "comma.tap");
    // Restored before the assertion that can leave the test, so that later tests do not inherit
    // the comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find(','), std::string::npos);
    // The far corner of the 4x3 picture: 3 x 0.35 = 1.05 and 2 x 0.35 = 0.7.
    EXPECT_NE(text->find("G1 X1.05 Y0.7 Z-0.5\r\n"), std::string::npos);
    // Read after the locale is back, but written while it was in force: 0.35 x 4 = 1.4.
    EXPECT_EQ(Text("xx"), "1.400");
    // For the last row of 4x3, (2 x 3 + 4) / (3 x 2) = 10 / 6.
    EXPECT_EQ(Text("LblProg"), "166.67%");
}

}  // namespace
