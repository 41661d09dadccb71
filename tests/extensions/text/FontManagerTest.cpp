#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "extensions/text/FontManager.h"
#include "extensions/text/ShxFontEngine.h"
#include "platform/ui/ModalRunner.h"
#include "shell/localisation/TemplateDialog.h"
#include "tests/extensions/text/ShxFontFixtures.h"

namespace {

using marrowby::CFontEngine;
using marrowby::CFontManager;

// Qt widgets need a QApplication before the first of them is made. It keeps referring to argc and
// argv for its whole life, so these are static too, and the object is never deleted.
QApplication& App() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A TrueType stand-in that lists two faces and records what it is asked.
class RecordingEngine : public CFontEngine {
public:
    // Holds a reference to the caller's list, so that list must outlive the engine.
    explicit RecordingEngine(std::vector<std::string>& calls) : calls_(calls) {}

    // Answers TRUE without touching the out pointer. The entry names the face held at this moment,
    // so a SetFont that comes too late shows up in the recorded text.
    BOOL GetOutline(std::string_view character, ISet**) override {
        calls_.push_back("GetOutline " + std::string(character) + " with " + face_ + "/" + big_);
        return TRUE;
    }
    void SetFont(const std::string& face, const std::string& big) override {
        face_ = face;
        big_ = big;
        calls_.push_back("SetFont " + face + "/" + big);
    }
    // Any flag but 0 lists index 0 as Arial and index 1 as Courier. On FALSE the name is left as
    // it was. The range must agree with the count GetFontCount gives.
    BOOL GetFontName(std::int32_t flag, std::int32_t index, std::string& name) override {
        if (flag == 0 || index < 0 || index >= 2) return FALSE;
        name = index == 0 ? "Arial" : "Courier";
        return TRUE;
    }
    BOOL GetFontCount(std::int32_t flag, std::int32_t& count) override {
        count = flag != 0 ? 2 : 0;
        return TRUE;
    }
    BOOL GetEngineType(std::int32_t& type) override {
        type = kTrueTypeEngine;
        return TRUE;
    }

private:
    std::vector<std::string>& calls_;
    std::string face_, big_;
};

class FontManager : public shx_font_test::ShxFontFolder {
protected:
    // The base class writes the font files first, since the SHX engine is then built on that
    // folder. The order of the two push_back calls fixes the engine numbers used throughout the
    // tests: 0 records, 1 draws SHX fonts.
    void SetUp() override {
        ShxFontFolder::SetUp();
        App();
        ui::ModalScript::Instance().Start();
        std::vector<std::unique_ptr<CFontEngine>> engines;
        engines.push_back(std::make_unique<RecordingEngine>(calls_));
        engines.push_back(std::make_unique<marrowby::CShxFontEngine>(Folder()));
        manager_ = std::make_unique<CFontManager>(std::move(engines));
    }
    // The script is a single shared instance, so it is stopped here rather than left running for
    // the next test.
    void TearDown() override { ui::ModalScript::Instance().Stop(); }

    // The index starts at -1 so that a GetFont which leaves it alone cannot pass for engine 0.
    void ExpectFont(std::int32_t engine, const std::string& face, const std::string& big) {
        std::int32_t index = -1;
        std::string f, b;
        EXPECT_EQ(manager_->GetFont(index, f, b), TRUE);
        EXPECT_EQ(index, engine);
        EXPECT_EQ(f, face);
        EXPECT_EQ(b, big);
    }

    // Declared before manager_ because members are destroyed in reverse order: the manager and its
    // recording engine go first, while the list they refer to still exists.
    std::vector<std::string> calls_;
    std::unique_ptr<CFontManager> manager_;
};

// Gives null when the dialog is not a template dialog or the control is of another widget class
// than the one asked for.
template <class Widget>
Widget* ControlOf(QDialog& dialog, int number) {
    auto* templated = dynamic_cast<shell::TemplateDialog*>(&dialog);
    return templated ? qobject_cast<Widget*>(templated->GetDlgItem(number)) : nullptr;
}

// A failed ASSERT leaves just this helper. The test that called it runs on.
void Click(QDialog& dialog, int number) {
    auto* button = ControlOf<QAbstractButton>(dialog, number);
    ASSERT_TRUE(button) << number;
    button->click();
}

// findText gives -1 for a text that is not in the list, and setting -1 clears the selection, so a
// missing entry shows up later as a wrong font or an unexpected prompt.
void Choose(QDialog& dialog, int list, const QString& text) {
    auto* combo = ControlOf<QComboBox>(dialog, list);
    ASSERT_TRUE(combo) << list;
    combo->setCurrentIndex(combo->findText(text));
}

TEST_F(FontManager, StartsWithArialOnTheFirstEngine) {
    CFontManager standard;
    std::int32_t index = -1;
    // The big font starts as "x" to prove that GetFont overwrites it with the empty string.
    std::string face, big = "x";
    standard.GetFont(index, face, big);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(face, "Arial");
    EXPECT_EQ(big, "");
    std::int32_t type = -1;
    ASSERT_EQ(standard.EngineCount(), 2);
    standard.Engine(1)->GetEngineType(type);
    EXPECT_EQ(type, CFontEngine::kShxEngine);
}

TEST_F(FontManager, EngineIndexOutsideChangesNothing) {
    manager_->SetFont(1, "txt", "big");
    // With two engines, 2 and -1 are the nearest indices outside the range on either side.
    manager_->SetFont(2, "ROMANS", "");
    manager_->SetFont(-1, "ROMANS", "");
    ExpectFont(1, "txt", "big");
    // Starting from 7 shows that the count is set to 0 even though the answer is FALSE.
    std::int32_t count = 7;
    EXPECT_EQ(manager_->GetFontCount(5, 1, count), FALSE);
    EXPECT_EQ(count, 0);
    std::string name;
    EXPECT_EQ(manager_->GetFontName(5, 1, 0, name), FALSE);
}

TEST_F(FontManager, FontNameIsTrueWhateverTheEngineAnswered) {
    std::string name;
    EXPECT_EQ(manager_->GetFontName(0, 1, 1, name), TRUE);
    EXPECT_EQ(name, "Courier");
    // Index 99 is past the end for both engines, yet the answer stays TRUE. A caller cannot find
    // the end of the list from this answer and has to take it from the font count.
    EXPECT_EQ(manager_->GetFontName(0, 1, 99, name), TRUE);
    EXPECT_EQ(manager_->GetFontName(1, 1, 99, name), TRUE);
}

TEST_F(FontManager, CharOutlineSetsTheStoredFontFirst) {
    manager_->SetFont(0, "Courier", "");
    // Changes the engine behind the manager's back. The manager still stores Courier and must set
    // it again before it asks for the outline; clearing the list leaves just the calls of
    // GetCharOutline to compare.
    manager_->Engine(0)->SetFont("Other", "");
    calls_.clear();
    com::ComPtr<ISet> set;
    EXPECT_EQ(manager_->GetCharOutline("A", set.Put()), TRUE);
    EXPECT_EQ(calls_, (std::vector<std::string>{"SetFont Courier/", "GetOutline A with Courier/"}));
}

TEST_F(FontManager, CharOutlineOfABrokenShxFontFailsWithItsReason) {
    manager_->SetFont(1, "broken", "");
    com::ComPtr<ISet> set;
    EXPECT_EQ(manager_->GetCharOutline("A", set.Put()), FALSE);
    EXPECT_FALSE(set);
    EXPECT_NE(manager_->LastError().find("broken.shx"), std::string::npos) << manager_->LastError();
    // One failure must not stick: the same manager draws again once a sound font is set.
    manager_->SetFont(1, "txt", "");
    EXPECT_EQ(manager_->GetCharOutline("A", set.Put()), TRUE);
    EXPECT_TRUE(set);
}

// ---- The font dialog ------------------------------------------------------------------------------

TEST_F(FontManager, DialogHandsBackTheShxFontAndBigFont) {
    ui::ModalScript::Instance().Answer(IDOK, [](QDialog& dialog) {
        // The SHX lists start disabled because the manager begins on engine 0. Clicking 229 swaps
        // which lists are enabled, so it has to come before the choices.
        EXPECT_FALSE(ControlOf<QWidget>(dialog, 233)->isEnabled());
        Click(dialog, 229);
        EXPECT_FALSE(ControlOf<QWidget>(dialog, 231)->isEnabled());
        EXPECT_TRUE(ControlOf<QWidget>(dialog, 233)->isEnabled());
        EXPECT_TRUE(ControlOf<QWidget>(dialog, 235)->isEnabled());
        Choose(dialog, 233, "ROMANS");
        Choose(dialog, 235, "big");
        Click(dialog, 1);
    });
    EXPECT_EQ(manager_->SelectFontDialog(), 1);
    ExpectFont(1, "ROMANS", "big");
    // A single prompt means the dialog itself and no message box after it.
    EXPECT_EQ(ui::ModalScript::Instance().Asked().size(), 1u);
}

TEST_F(FontManager, DialogOpensOnTheCurrentFont) {
    manager_->SetFont(1, "txt", "big");
    ui::ModalScript::Instance().Answer(IDCANCEL, [](QDialog& dialog) {
        EXPECT_EQ(ControlOf<QComboBox>(dialog, 233)->currentText(), "txt");
        EXPECT_EQ(ControlOf<QComboBox>(dialog, 235)->currentText(), "big");
        EXPECT_EQ(ControlOf<QComboBox>(dialog, 231)->currentText(), "");
        EXPECT_EQ(ControlOf<QComboBox>(dialog, 231)->count(), 2);
    });
    EXPECT_EQ(manager_->SelectFontDialog(), 2);
    ExpectFont(1, "txt", "big");
}

TEST_F(FontManager, DialogWithoutAChosenShxFontAsksOnceAndStaysOpen) {
    manager_->SetFont(0, "Arial", "");
    // This entry answers the font dialog. Its click on 1 without a selected font opens a message
    // box from inside the callback, and the dialog must still be open afterwards, so that IDCANCEL
    // is what ends it with 2.
    ui::ModalScript::Instance().Answer(IDCANCEL, [](QDialog& dialog) {
        Click(dialog, 229);
        ControlOf<QComboBox>(dialog, 233)->setCurrentIndex(-1);
        Click(dialog, 1);
        EXPECT_NE(dialog.result(), IDOK);
        // The click answered by the queue's next entry: the message box.
    });
    // Has to be queued before SelectFontDialog runs, because the message box opens while the
    // callback above is still at work.
    ui::ModalScript::Instance().Answer(IDOK);
    EXPECT_EQ(manager_->SelectFontDialog(), 2);
    ExpectFont(0, "Arial", "");
    int messages = 0;
    for (const ui::AskedPrompt& asked : ui::ModalScript::Instance().Asked()) {
        // The font dialog is in the list of prompts as well, so it is passed over before counting.
        if (asked.kind != ui::AskedPrompt::Kind::MessageBox) continue;
        ++messages;
        EXPECT_EQ(asked.text, "Please select font type");
    }
    EXPECT_EQ(messages, 1);
}

TEST_F(FontManager, DialogWithTrueTypeHandsBackNoBigFont) {
    // Starts with a big font set, so the empty one expected at the end proves that the choice of
    // TrueType dropped it.
    manager_->SetFont(1, "txt", "big");
    ui::ModalScript::Instance().Answer(IDOK, [](QDialog& dialog) {
        Click(dialog, 228);
        Choose(dialog, 231, "Courier");
        Click(dialog, 1);
    });
    EXPECT_EQ(manager_->SelectFontDialog(), 1);
    ExpectFont(0, "Courier", "");
}

}  // namespace
