/*
 * Checks how built-in texts and the translator's language file work together for strings, dialogs,
 * combo items and menus. In normal use a text found in the file wins, and a missing one is taken
 * from the resources and written to the file, so that a translator finds a key to fill. The
 * create-default setting turns this round for strings and captions, whose built-in texts overwrite
 * the file, while menu texts already there are kept. Init must come before the files are used, and
 * the tests look at the stored keys directly through the profile functions, not through the
 * manager.
 */
#include "shell/localisation/ResourceManager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/localisation/MenuBuilder.h"
#include "shell/localisation/ModuleWords.h"
#include "shell/localisation/TemplateDialog.h"
#include "tests/app/shell/support/ShellTestSupport.h"
#include "tests/shell/localisation/TestResources.h"

namespace shell {
namespace {

// Registered during static initialisation, so it is in place before any test runs; the widgets
// below need a Qt application. The test framework owns the object, and the pointer exists just to
// have the call made.
const auto* const kApplication = testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

// String and dialog sections start with the module's word, and a dialog section ends in the
// dialog's number. The menu section carries the menu number without the word.
constexpr const char* kWord = "TestWord";
constexpr const char* kStrings = "TestWord_ResourceString";
constexpr const char* kDialogSection = "TestWord_Dialog_500";
constexpr const char* kMenuSection = "menu248";

class ResourceManagerTest : public shell_test::DataFolderTest {
protected:
    // A manager of the test module, initialised; createDefault sets the setting first.
    std::unique_ptr<ResourceManager> MakeManager(bool createDefault = false) {
        // The setting has to be in the file before Init, which fills the language file at once in
        // this mode.
        if (createDefault)
            win::WritePrivateProfileString("ResourceManager", "CreateDefaultLanguageFile", "1", SettingsFile());
        auto manager = std::make_unique<ResourceManager>(ModuleSettings(&win::DataFolder), shell_test::TestResources());
        EXPECT_EQ(manager->Init(kWord), 1);
        return manager;
    }

    // The default "<missing>" tells an absent key from one that is present with an empty value.
    std::string Stored(const char* section, const std::string& key) const {
        return win::GetPrivateProfileString(section, key, "<missing>", LanguageFile());
    }
    void Store(const char* section, const std::string& key, const char* value) const {
        win::WritePrivateProfileString(section, key, value, LanguageFile());
    }

    // Each call gives a new dialog with its built-in texts, so a translation applied to an earlier
    // one cannot show through.
    std::unique_ptr<TemplateDialog> MakeDialog() const {
        auto dialog = std::make_unique<TemplateDialog>(shell_test::TestResources(), shell_test::kTestDialog);
        EXPECT_TRUE(dialog->Create());
        return dialog;
    }
};

TEST_F(ResourceManagerTest, InitPlacesTheFilesAndWritesTheCreateDefaultSetting) {
    const auto manager = MakeManager();
    EXPECT_EQ(manager->LanguageFilePath(), LanguageFile());
    EXPECT_EQ(manager->ModuleWord(), kWord);
    EXPECT_FALSE(manager->CreatesDefaultLanguageFile());
    EXPECT_EQ(win::GetPrivateProfileString("ResourceManager", "CreateDefaultLanguageFile", "<missing>", SettingsFile()),
              "0");
    // Init alone writes the settings file; the language file appears once a text is asked for.
    EXPECT_FALSE(std::filesystem::exists(LanguageFile()));
}

TEST_F(ResourceManagerTest, StringsComeFromTheFileElseFromTheTableWhichFillsTheFile) {
    const auto manager = MakeManager();
    EXPECT_EQ(manager->LoadResourceString(128), "Calculating data, please wait");
    EXPECT_EQ(Stored(kStrings, "128"), "Calculating data, please wait");

    // The same manager sees the change at its next call, so texts are looked up in the file each
    // time and not kept from the first load.
    Store(kStrings, "128", "Berechne Daten");
    EXPECT_EQ(manager->LoadResourceString(128), "Berechne Daten");

    // Deleting the key brings the built-in text back, and writes it again.
    win::WritePrivateProfileString(kStrings, "128", std::nullopt, LanguageFile());
    EXPECT_EQ(manager->LoadResourceString(128), "Calculating data, please wait");
    EXPECT_EQ(Stored(kStrings, "128"), "Calculating data, please wait");

    // A number without a text gives an empty text and an empty key for the translator.
    EXPECT_EQ(manager->LoadResourceString(12345), "");
    EXPECT_EQ(Stored(kStrings, "12345"), "");
}

TEST_F(ResourceManagerTest, TextsKeepLineBreaksBlanksAndLength) {
    const auto manager = MakeManager();
    const int32_t numbers[] = {200, 300, 400};
    for (int32_t number : numbers) {
        const std::string builtIn = *shell_test::TestResources().FindString(number, kEnglishLanguage);
        // The first load takes the text from the table and stores it, the second finds it in the
        // file. Both must match, so storing may not lose line breaks or outer blanks.
        EXPECT_EQ(manager->LoadResourceString(number), builtIn) << number;
        EXPECT_EQ(manager->LoadResourceString(number), builtIn) << number << ", read back from the file";
    }
    const std::string longText(700, 'y');
    Store(kStrings, "100", longText.c_str());
    EXPECT_EQ(manager->LoadResourceString(100), longText);
}

TEST_F(ResourceManagerTest, ChineseSystemGetsChineseTextsAndEnglishWhereThereIsNone) {
    // The locale is set before the manager and the dialog are made, and goes back to its former
    // value at the end of the test.
    shell_test::ScopedEnvironment chinese("LC_ALL", "zh_CN.UTF-8");
    const auto manager = MakeManager();
    EXPECT_EQ(manager->LoadResourceString(100), "第一");
    EXPECT_EQ(manager->LoadResourceString(61465), "Last");
    // This dialog never passes through the manager: the template itself picks the Chinese caption.
    const auto dialog = MakeDialog();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "测试对话框");
}

TEST_F(ResourceManagerTest, CreateDefaultModeWritesEveryStringOfTheRangeOverTheFile) {
    // Both keys are stored before Init, to show that it replaces one inside the range and leaves
    // one outside it alone.
    Store(kStrings, "100", "Translated");
    Store(kStrings, "5", "Outside the table");
    const auto manager = MakeManager(true);
    EXPECT_TRUE(manager->CreatesDefaultLanguageFile());
    EXPECT_EQ(Stored(kStrings, "100"), "First");
    EXPECT_EQ(Stored(kStrings, "61465"), "Last");
    // The range runs from 100 to 61465 with both ends included, so the neighbours 99 and 61466 get
    // no key.
    EXPECT_EQ(Stored(kStrings, "99"), "<missing>");
    EXPECT_EQ(Stored(kStrings, "61466"), "<missing>");
    EXPECT_EQ(Stored(kStrings, "5"), "Outside the table");

    // The file is not read in this mode, and a number without a text writes nothing.
    Store(kStrings, "128", "Translated");
    EXPECT_EQ(manager->LoadResourceString(128), "Calculating data, please wait");
    EXPECT_EQ(manager->LoadResourceString(12345), "");
    // 12345 lies inside the range but has no text, so neither Init nor the load leaves a key,
    // where normal mode would store an empty one.
    EXPECT_EQ(Stored(kStrings, "12345"), "<missing>");
}

TEST_F(ResourceManagerTest, DialogCaptionAndControlsAreLocalisedByNumber) {
    const auto manager = MakeManager();
    {
        const auto dialog = MakeDialog();
        manager->LocalizeDialog(dialog.get(), shell_test::kTestDialog);
        manager->LocalizeControl(dialog.get(), shell_test::kTestDialog, 502);
        // An unknown control number is passed over without a key, so the file gains no entry for a
        // control that does not exist.
        manager->LocalizeControl(dialog.get(), shell_test::kTestDialog, 999);  // no such control
        EXPECT_EQ(Stored(kDialogSection, "title"), "Test Dialog");
        EXPECT_EQ(Stored(kDialogSection, "502"), "&Apply");
        EXPECT_EQ(Stored(kDialogSection, "999"), "<missing>");
    }
    Store(kDialogSection, "title", "Testdialog");
    Store(kDialogSection, "502", "&Anwenden");
    Store(kDialogSection, "501", "<b>not bold</b>");
    // A new dialog is needed here, since the first one has served to record the built-in texts.
    const auto dialog = MakeDialog();
    for (int control : {502, 501}) manager->LocalizeControl(dialog.get(), shell_test::kTestDialog, control);
    manager->LocalizeDialog(dialog.get(), shell_test::kTestDialog);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Testdialog");
    EXPECT_EQ(qobject_cast<QPushButton*>(dialog->GetDlgItem(502))->text().toStdString(), "&Anwenden");
    // A text from the file is shown as it is written, never as markup.
    auto* label = qobject_cast<QLabel*>(dialog->GetDlgItem(501));
    ASSERT_NE(label, nullptr);
    // The format is checked besides the text, because text() returns the same string whether or
    // not the label renders it as markup.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text().toStdString(), "<b>not bold</b>");
}

TEST_F(ResourceManagerTest, CreateDefaultModeWritesTheBuiltInCaptionOverATranslation) {
    Store(kDialogSection, "title", "Testdialog");
    const auto manager = MakeManager(true);
    const auto dialog = MakeDialog();
    manager->LocalizeDialog(dialog.get(), shell_test::kTestDialog);
    // Normal mode would show "Testdialog" here; in this mode the stored caption is ignored and
    // then overwritten.
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Test Dialog");
    EXPECT_EQ(Stored(kDialogSection, "title"), "Test Dialog");
}

TEST_F(ResourceManagerTest, ComboItemsAreReplacedInKeyOrderOrRecorded) {
    const auto manager = MakeManager();
    const auto dialog = MakeDialog();
    auto* combo = qobject_cast<QComboBox*>(dialog->GetDlgItem(504));
    ASSERT_NE(combo, nullptr);
    // Reads the combo anew at each call, so one helper serves before and after the replacement.
    const auto items = [combo] {
        std::vector<std::string> texts;
        for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->itemText(i).toStdString());
        return texts;
    };

    combo->addItems({"Zero", "One", "Two"});
    // No item keys exist yet, so the items stay and are recorded under the control number and the
    // index, 504_0 to 504_2.
    manager->LocalizeListItems(dialog.get(), shell_test::kTestDialog, 504);
    EXPECT_EQ(items(), (std::vector<std::string>{"Zero", "One", "Two"}));
    EXPECT_EQ(Stored(kDialogSection, "504_0"), "Zero");
    EXPECT_EQ(Stored(kDialogSection, "504_2"), "Two");

    // Keys for items 0 and 2 only: two items, in key order; keys beyond the count are ignored.
    win::WritePrivateProfileString(kDialogSection, "504_1", std::nullopt, LanguageFile());
    Store(kDialogSection, "504_0", "Null");
    Store(kDialogSection, "504_2", "Zwei");
    Store(kDialogSection, "504_3", "Drei");
    manager->LocalizeListItems(dialog.get(), shell_test::kTestDialog, 504);
    // The combo held three items, so indexes 0 to 2 are looked up: 504_1 is gone and leaves no
    // gap, "Zwei" moves up to index 1, and 504_3 is not reached.
    EXPECT_EQ(items(), (std::vector<std::string>{"Null", "Zwei"}));
}

TEST_F(ResourceManagerTest, MenusAreRecordedWithPercentAndReadWithTab) {
    QMenuBar menuBar;
    BuildMenu(&menuBar, *shell_test::TestResources().FindMenu(shell_test::kTestMenu, kEnglishLanguage));
    {
        // This manager records the built-in menu texts, and a later one reads the edited file into
        // a second menu bar.
        const auto manager = MakeManager();
        manager->LocalizeMenu(&menuBar, shell_test::kTestMenu);
    }
    struct Case {
        const char* key;
        const char* stored;
    };
    // Commands are stored under their number. Popups have none, so their key is built from
    // positions: 1_0 is the first popup of the bar and 1_0_2 the entry at index 2 inside it. The
    // tab before a shortcut is stored as a percent sign.
    const Case cases[] = {
        {"1_0", "&File"},  {"6001", "&New%Ctrl+N"}, {"1_0_2", "&Recent"}, {"6010", "First file"},
        {"6002", "E&xit"}, {"1_1", "&Help"},        {"6100", "&About"},
    };
    for (const Case& c : cases) EXPECT_EQ(Stored(kMenuSection, c.key), c.stored) << c.key;

    Store(kMenuSection, "6001", "&Neu%Strg+N");
    Store(kMenuSection, "1_0", "&Datei");
    Store(kMenuSection, "1_0_2", "&Zuletzt");
    QMenuBar translated;
    BuildMenu(&translated, *shell_test::TestResources().FindMenu(shell_test::kTestMenu, kEnglishLanguage));
    MakeManager()->LocalizeMenu(&translated, shell_test::kTestMenu);
    // The percent sign turns back into a tab, which Qt uses to set the shortcut text apart in a
    // menu entry.
    EXPECT_EQ(FindMenuCommand(&translated, 6001)->text().toStdString(), "&Neu\tStrg+N");
    EXPECT_EQ(translated.actions().at(0)->text().toStdString(), "&Datei");
    EXPECT_EQ(translated.actions().at(0)->menu()->actions().at(2)->text().toStdString(), "&Zuletzt");
    // The popup keeps its items when its text changes.
    EXPECT_NE(FindMenuCommand(&translated, 6010), nullptr);
}

TEST_F(ResourceManagerTest, CreateDefaultModeKeepsTranslatedMenuTexts) {
    Store(kMenuSection, "6002", "&Beenden");
    QMenuBar menuBar;
    BuildMenu(&menuBar, *shell_test::TestResources().FindMenu(shell_test::kTestMenu, kEnglishLanguage));
    MakeManager(true)->LocalizeMenu(&menuBar, shell_test::kTestMenu);
    EXPECT_EQ(FindMenuCommand(&menuBar, 6002)->text().toStdString(), "&Beenden");
    EXPECT_EQ(Stored(kMenuSection, "6002"), "&Beenden");
    // A menu entry without a key still gets its built-in text written, so this mode completes the
    // menu section without replacing anything in it.
    EXPECT_EQ(Stored(kMenuSection, "6100"), "&About");
}

TEST_F(ResourceManagerTest, EachModuleUsesItsOwnWordAndFolder) {
    // A component library's copy: its own word, its own folder, its own settings file.
    const testing_support::TempFolder libraryFolder;
    const std::filesystem::path folder = libraryFolder.path();
    // Built by hand because MakeManager would use the test word and the fixture's data folder. The
    // folder is given as a function, which here holds its own copy of the path.
    ResourceManager library(ModuleSettings([folder] { return folder; }), shell_test::TestResources());
    library.Init(kCommandLibraryModuleWord);
    EXPECT_EQ(library.LanguageFilePath(), folder / "language.ini");
    EXPECT_EQ(library.LoadResourceString(100), "First");
    const auto dialog = MakeDialog();
    library.LocalizeDialog(dialog.get(), shell_test::kTestDialog);

    // The fixture's Stored reads the language file of the data folder, so this one looks in the
    // library's folder instead.
    const auto stored = [&](const char* section, const char* key) {
        return win::GetPrivateProfileString(section, key, "<missing>", folder / "language.ini");
    };
    EXPECT_EQ(stored("KestrixDLL_ResourceString", "100"), "First");
    EXPECT_EQ(stored("KestrixDLL_Dialog_500", "title"), "Test Dialog");
    EXPECT_EQ(win::GetPrivateProfileString("ResourceManager", "CreateDefaultLanguageFile", "<missing>",
                                           folder / "syscfg.INI"),
              "0");
    // Shows that nothing of the library's went to the program's own data folder.
    EXPECT_TRUE(std::filesystem::is_empty(DataFolder()));
}

TEST_F(ResourceManagerTest, BeforeInitNothingTouchesTheFiles) {
    ResourceManager manager(ModuleSettings(&win::DataFolder), shell_test::TestResources());
    // The mode counts as on until Init has read the setting, yet the calls below write nothing:
    // texts come from the built-in resources and the folder stays empty.
    EXPECT_TRUE(manager.CreatesDefaultLanguageFile());
    EXPECT_EQ(manager.LoadResourceString(100), "First");
    const auto dialog = MakeDialog();
    manager.LocalizeDialog(dialog.get(), shell_test::kTestDialog);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Test Dialog");
    EXPECT_TRUE(std::filesystem::is_empty(DataFolder()));
}

}  // namespace
}  // namespace shell
