// Every text of the resource scripts exists in both of the program's languages: each English
// string has its Chinese one, each dialog template with a text its Chinese template and each menu
// its Chinese menu. A Chinese string that repeats its English one word for word is a text left
// untranslated, unless it is a name (of a file format, a font, the library itself). The dialogs
// that have no Chinese on purpose are those the README lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/shell/program/CoreTexts.h"
#include "app/shell/program/ProgramResources.h"
#include "shell/localisation/ResourceCatalogue.h"
#include "shell/localisation/ResourceScript.h"
#include "tests/app/shell/support/ShellTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct Script {
    const char* path;
    // Dialog templates that show in English whatever the language (the README says which).
    std::set<int> englishOnlyDialogs;
    // Strings that are names, the same in both languages.
    std::set<int> names;
};

const Script kScripts[] = {
    {"app/shell/program/Orvane.rc", {}, {}},
    // The origin and reference position dialogs (136, 473), "Edit text" (181), the DST and PLT
    // import options (190, 219), "Text Edit" (201), "Point Position" (474), "Move Table" (493).
    // The file formats' names, and the font kind.
    {"commands/base/Kestrix.rc", {136, 181, 190, 201, 219, 473, 474, 493}, {118, 119, 120, 122, 124, 143, 163, 437}},
    // The library's own name.
    {"extensions/text/Marrowby.rc", {}, {1000}},
    {"setup/setup.rc", {}, {}},
};

std::string ScriptText(const char* path) {
    std::ifstream in(fs::path(testing_support::SourceTestData()).parent_path().parent_path() / path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool HasText(const shell::DialogTemplate& dialog) {
    if (!dialog.caption.empty()) return true;
    for (const auto& control : dialog.controls)
        if (!control.text.empty()) return true;
    return false;
}

// An English word of three letters or more: what a Chinese text holds only where it names.
bool HasEnglishWord(const std::string& text) {
    static const std::regex word("[A-Za-z][a-z]{2,}");
    return std::regex_search(text, word);
}

TEST(StringTables, EveryTextOfTheScriptsHasItsChinese) {
    for (const Script& script : kScripts) {
        SCOPED_TRACE(script.path);
        const std::string text = ScriptText(script.path);
        ASSERT_FALSE(text.empty());
        const shell::ResourceCatalogue catalogue = shell::ParseResourceScript(text);
        const auto& tables = catalogue.StringTables();
        ASSERT_TRUE(tables.count(shell::kEnglishLanguage));
        const auto& english = tables.at(shell::kEnglishLanguage);
        const auto chineseTable = tables.find(shell::kChineseLanguage);
        ASSERT_NE(chineseTable, tables.end());
        const auto& chinese = chineseTable->second;
        std::vector<int> missing, untranslated;
        for (const auto& [number, words] : english) {
            const auto found = chinese.find(number);
            if (found == chinese.end())
                missing.push_back(number);
            else if (found->second == words && HasEnglishWord(words) && !script.names.count(number))
                untranslated.push_back(number);
        }
        EXPECT_EQ(missing, std::vector<int>{}) << "strings without their Chinese";
        EXPECT_EQ(untranslated, std::vector<int>{}) << "Chinese strings that are the English words";

        std::set<int> chineseDialogs, chineseMenus;
        for (const auto& dialog : catalogue.Dialogs())
            if (dialog.language == shell::kChineseLanguage) chineseDialogs.insert(dialog.number);
        for (const auto& menu : catalogue.Menus())
            if (menu.language == shell::kChineseLanguage) chineseMenus.insert(menu.number);
        std::vector<int> dialogs, menus;
        for (const auto& dialog : catalogue.Dialogs())
            if (dialog.language == shell::kEnglishLanguage && HasText(dialog) && !chineseDialogs.count(dialog.number) &&
                !script.englishOnlyDialogs.count(dialog.number))
                dialogs.push_back(dialog.number);
        for (const auto& menu : catalogue.Menus())
            if (menu.language == shell::kEnglishLanguage && !chineseMenus.count(menu.number))
                menus.push_back(menu.number);
        EXPECT_EQ(dialogs, std::vector<int>{}) << "dialog templates without their Chinese";
        EXPECT_EQ(menus, std::vector<int>{}) << "menus without their Chinese";
        // The exceptions are still exceptions: a dialog given its Chinese leaves the list.
        for (const int number : script.englishOnlyDialogs)
            EXPECT_FALSE(chineseDialogs.count(number)) << "dialog " << number << " has its Chinese now";
    }
}

// The core library's refusals reach the operator in the program's language, with their values
// and what leads them; in English they stay as the core words them, and a description the
// program does not know passes as it came.
// The program started in the language, in a data folder of its own (its language file keeps the
// texts of the language it was first written in).
class CoreDescriptions : public shell_test::DataFolderTest {
protected:
    void StartIn(const char* locale) {
        Stop();
        const fs::path folder = DataFolder() / locale;
        fs::create_directories(folder);
        folder_ = std::make_unique<shell_test::ScopedEnvironment>("ORVANE_DATA_DIR", folder.string());
        language_ = std::make_unique<shell_test::ScopedEnvironment>("LC_ALL", locale);
        g_ResourceManager = orvane::MakeProgramResourceManager().release();
        g_ResourceManager->Init("Vorlix");
    }
    void Stop() {
        delete g_ResourceManager;
        g_ResourceManager = nullptr;
        language_.reset();
        folder_.reset();
    }
    void TearDown() override { Stop(); }

    std::unique_ptr<shell_test::ScopedEnvironment> folder_, language_;
};

TEST_F(CoreDescriptions, ComeInTheProgramsLanguage) {
    // As the core gives them when a project holds a number that is not finite, or a drawing a
    // negative list count (core/base/StoredValues.cpp, core/model/application/ProjectFile.cpp).
    const std::string notFinite =
        "The project file was refused: UxMap: a number that is not finite (nan) is "
        "refused: geometry holds finite numbers only.";
    const std::string negative = "a list count of -4 is negative.";
    const std::string unknown = "The stream ended early.";
    const struct {
        const char* locale;
        std::string given, shown;
    } cases[] = {
        {"C.UTF-8", notFinite, notFinite},
        {"C.UTF-8", negative, negative},
        {"zh_CN.UTF-8", notFinite, "工程文件被拒绝: UxMap: 不接受非有限的数值 (nan)：图形只能含有有限的数值。"},
        {"zh_CN.UTF-8", negative, "列表个数 -4 为负数。"},
        {"zh_CN.UTF-8", unknown, unknown},
    };
    for (const auto& c : cases) {
        StartIn(c.locale);
        EXPECT_EQ(orvane::InProgramLanguage(c.given), c.shown) << c.locale << ": " << c.given;
    }
}

}  // namespace
