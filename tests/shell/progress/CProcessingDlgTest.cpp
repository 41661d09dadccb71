/*
 * Drives the progress window the way a long operation does: show it, put a text in m_text, call
 * Pump(), and test m_cancel between steps. Pump() moves the text to the label and handles waiting
 * events, which is how a press of Cancel gets through while the operation runs. Nothing the user
 * does closes the window; it only raises the flag. Other tests follow the window's texts between
 * the embedded template, the language file and the system language, and the last checks the marks
 * added to a message.
 */
#include "shell/progress/CProcessingDlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/shell/program/ProgramResources.h"
#include "platform/win/Profile.h"
#include "shell/progress/ProgressText.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace shell {
namespace {

// The variable exists only so that its initialiser registers the environment before the tests
// start. Google Test takes ownership of the object, so nothing deletes it here.
const auto* const kApplication = testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

constexpr const char* kSection = "Vorlix_Dialog_30729";

// The main program's manager, made as start-up makes it.
class CProcessingDlgTest : public shell_test::DataFolderTest {
protected:
    // The switch is written to the settings file first, so that it is there when Init() runs. A
    // test may call this twice; the second manager then replaces the first, and windows made with
    // the old one should be gone by that time.
    void StartUp(bool createDefault = false) {
        if (createDefault)
            win::WritePrivateProfileString("ResourceManager", "CreateDefaultLanguageFile", "1", SettingsFile());
        manager_ = orvane::MakeProgramResourceManager();
        manager_->Init(kProgramModuleWord);
        g_ResourceManager = manager_.get();
    }
    // Clears the global pointer while manager_ is still alive, so it never outlasts the object it
    // points to.
    void TearDown() override { g_ResourceManager = nullptr; }

    std::unique_ptr<CProcessingDlg> ShowWindow() const {
        auto dialog = std::make_unique<CProcessingDlg>(*g_ResourceManager);
        // Checked before and after Create(), as only the explicit show() may bring the window up.
        // The checks are EXPECT because the fatal ASSERT macros do not compile in a function that
        // returns a value.
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(dialog->Create());
        EXPECT_FALSE(dialog->isVisible());
        dialog->show();
        return dialog;
    }

    std::string Stored(const char* key) const {
        return win::GetPrivateProfileString(kSection, key, "<missing>", LanguageFile());
    }

    std::unique_ptr<ResourceManager> manager_;
};

TEST_F(CProcessingDlgTest, WindowIsBuiltOnItsTemplate) {
    StartUp();
    const auto dialog = ShowWindow();
    EXPECT_EQ(dialog->TemplateNumber(), 30729);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Processing Data");
    auto* message = qobject_cast<QLabel*>(dialog->GetDlgItem(561));
    auto* cancel = qobject_cast<QPushButton*>(dialog->GetDlgItem(1191));
    ASSERT_NE(message, nullptr);
    ASSERT_NE(cancel, nullptr);
    // The label starts empty; its text arrives with the first Pump().
    EXPECT_EQ(message->text().toStdString(), "");
    EXPECT_EQ(cancel->text().toStdString(), "Cancel");
    EXPECT_TRUE(cancel->isDefault());
    EXPECT_EQ(dialog->m_text, "");
    EXPECT_EQ(dialog->m_cancel, 0);
    EXPECT_FALSE(dialog->Create());  // one window per object
}

TEST_F(CProcessingDlgTest, FirstShowingFillsTheLanguageFile) {
    ASSERT_FALSE(std::filesystem::exists(LanguageFile()));
    StartUp(true);
    // The returned window is destroyed at the end of this statement, so the language file must
    // have been filled while it was being created and shown.
    ShowWindow();
    EXPECT_EQ(Stored("title"), "Processing Data");
    EXPECT_EQ(Stored("1191"), "Cancel");
    // The string table is stored too, not just the texts of the dialog that was shown.
    EXPECT_EQ(win::GetPrivateProfileString("Vorlix_ResourceString", "128", "<missing>", LanguageFile()),
              "Calculating data, please wait");
}

TEST_F(CProcessingDlgTest, TranslatedTextsAreShownAndRewrittenInCreateDefaultMode) {
    win::WritePrivateProfileString(kSection, "title", "Verarbeitung", LanguageFile());
    win::WritePrivateProfileString(kSection, "1191", "Abbrechen", LanguageFile());
    StartUp();
    {
        // The block ends this window before the second StartUp() replaces the manager it was built
        // with.
        const auto dialog = ShowWindow();
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Verarbeitung");
        EXPECT_EQ(qobject_cast<QPushButton*>(dialog->GetDlgItem(1191))->text().toStdString(), "Abbrechen");
    }
    StartUp(true);
    ShowWindow();
    // In this mode the program's own texts overwrite the translations already in the file.
    EXPECT_EQ(Stored("title"), "Processing Data");
    EXPECT_EQ(Stored("1191"), "Cancel");
}

TEST_F(CProcessingDlgTest, ChineseSystemShowsTheChineseTemplate) {
    // Set before StartUp(), so that the manager is made and initialised under the Chinese locale.
    shell_test::ScopedEnvironment chinese("LC_ALL", "zh_CN.UTF-8");
    StartUp();
    const auto dialog = ShowWindow();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "正在处理数据");
    EXPECT_EQ(qobject_cast<QPushButton*>(dialog->GetDlgItem(1191))->text().toStdString(), "取消");
    EXPECT_EQ(g_ResourceManager->LoadResourceString(128), "正在计算数据，请稍等");
}

TEST_F(CProcessingDlgTest, PumpShowsTheTextAsPlainText) {
    StartUp();
    const auto dialog = ShowWindow();
    // Counter 2 gives three marks. The tags must reach the label as typed, which a label left to
    // detect rich text by itself would not ensure.
    dialog->m_text = MakeProgressText("<i>Reading</i>", 2);
    EXPECT_EQ(dialog->Pump(), 1);
    auto* message = qobject_cast<QLabel*>(dialog->GetDlgItem(561));
    EXPECT_EQ(message->text().toStdString(), "<i>Reading</i> * * *");
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
}

TEST_F(CProcessingDlgTest, CancelStopsTheOperationAtItsNextFlagTest) {
    StartUp();
    const auto dialog = ShowWindow();
    auto* cancel = qobject_cast<QPushButton*>(dialog->GetDlgItem(1191));
    const std::string message = g_ResourceManager->LoadResourceString(128);

    int stepsDone = 0;
    // The bound of 1000 ends the loop even if the cancel flag is never raised.
    for (int step = 0; step < 1000 && dialog->m_cancel == 0; ++step) {
        // Queued, so the click waits for the event loop as a real one would. It is posted in step
        // 5 and handled by that step's Pump(); step 5 still finishes, and the test before step 6
        // ends the loop after six steps (0 to 5).
        if (step == 5) QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
        dialog->m_text = MakeProgressText(message, step);
        dialog->Pump();
        ++stepsDone;
    }
    EXPECT_EQ(stepsDone, 6);
    EXPECT_EQ(dialog->m_cancel, 1);
    EXPECT_TRUE(dialog->isVisible());  // the window does not close by itself
}

TEST_F(CProcessingDlgTest, EscapeAndCloseAskToCancelAndKeepTheWindow) {
    StartUp();
    for (const char* way : {"escape", "close", "return"}) {
        SCOPED_TRACE(way);
        const auto dialog = ShowWindow();
        if (std::string(way) == "escape") {
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        } else if (std::string(way) == "close") {
            dialog->close();
        } else {
            // Return presses the default button, which in this window is Cancel.
            QTest::keyClick(dialog.get(), Qt::Key_Return);
        }
        EXPECT_EQ(dialog->m_cancel, 1);
        EXPECT_TRUE(dialog->isVisible());
    }
}

TEST(MakeProgressTextTest, AddsOneToSixMarks) {
    struct Case {
        int32_t counter;
        const char* expected;
    };
    // The expected marks follow counter % 6 + 1 with C++'s remainder, which takes the sign of the
    // counter: 7 gives 2 marks and -6 gives 1, while -1 and -7 give 0 and -5 gives -4, which also
    // means none.
    const Case cases[] = {
        {0, "Wait *"}, {1, "Wait * *"}, {5, "Wait * * * * * *"},
        {6, "Wait *"}, {7, "Wait * *"}, {-6, "Wait *"},
        {-1, "Wait"},  {-5, "Wait"},    {-7, "Wait"},
    };
    for (const Case& c : cases) EXPECT_EQ(MakeProgressText("Wait", c.counter), c.expected) << c.counter;
    EXPECT_EQ(MakeProgressText("Calculating data, please wait", 7), "Calculating data, please wait * *");
}

}  // namespace
}  // namespace shell
