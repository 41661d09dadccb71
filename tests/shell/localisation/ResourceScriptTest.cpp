/*
 * Feeds small resource scripts to the parser and checks the resulting catalogue, both through
 * typed lookups and through the line numbers carried by ResourceScriptError. A script is read top
 * to bottom: a LANGUAGE statement sets the language of the dialogs, menus and strings after it,
 * and text before the first such statement counts as English. The last test leaves the parser
 * aside and checks how the catalogue's lookups choose a language when the wanted one has no entry.
 */
#include "shell/localisation/ResourceScript.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/shell/localisation/TestResources.h"

namespace shell {
namespace {

TEST(ResourceScriptTest, ReadsEveryKindOfResource) {
    // The literal is raw, so the script holds a backslash and a t, and it is the parser that must
    // turn them into a tab. The two strings stand before LANGUAGE 2052 and are therefore looked up
    // in English below, while the dialog and the menu come after it and are looked up in Chinese.
    const ResourceCatalogue catalogue = ParseResourceScript(R"(
        // comment
        STRINGTABLE BEGIN 5 "five" 6 "tab\there" END
        LANGUAGE 2052
        DIALOG 7 100 50 "Caption" BEGIN
            LTEXT -1 1 2 3 4 "label"
            DEFPUSHBUTTON 1191 5 6 7 8 "Go"
        END
        MENU 9 BEGIN
            POPUP "P" BEGIN MENUITEM 10 "Ten" SEPARATOR END
            MENUITEM 11 "Eleven"
        END
    )");
    ASSERT_NE(catalogue.FindString(5, kEnglishLanguage), nullptr);
    EXPECT_EQ(*catalogue.FindString(6, kEnglishLanguage), "tab\there");

    const DialogTemplate* dialog = catalogue.FindDialog(7, kChineseLanguage);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->language, kChineseLanguage);
    EXPECT_EQ(dialog->caption, "Caption");
    EXPECT_EQ(dialog->width, 100);
    ASSERT_EQ(dialog->controls.size(), 2u);
    // The script's -1 is the number of controls that nobody addresses; it is kept in the template
    // and compares equal to kUnnumberedControl.
    EXPECT_EQ(dialog->controls[0].number, kUnnumberedControl);
    EXPECT_EQ(dialog->controls[0].kind, ControlKind::Label);
    EXPECT_EQ(dialog->controls[1].kind, ControlKind::DefaultPushButton);
    EXPECT_EQ(dialog->controls[1].number, 1191);
    // The four numbers after a control's own number are its position and size, so "5 6 7 8" ends
    // with a height of 8.
    EXPECT_EQ(dialog->controls[1].height, 8);

    const MenuTemplate* menu = catalogue.FindMenu(9, kChineseLanguage);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 2u);
    EXPECT_EQ(menu->items[0].kind, MenuItem::Kind::Popup);
    // A separator counts as an item of its popup, though it has neither number nor text: item 10
    // and the separator make two.
    ASSERT_EQ(menu->items[0].items.size(), 2u);
    EXPECT_EQ(menu->items[0].items[0].number, 10);
    EXPECT_EQ(menu->items[0].items[1].kind, MenuItem::Kind::Separator);
    EXPECT_EQ(menu->items[1].text, "Eleven");
}

TEST(ResourceScriptTest, MistakesAreReportedWithTheirLine) {
    struct Case {
        const char* script;
        int line;
    };
    const Case cases[] = {
        {"BITMAP 5", 1},
        {"STRINGTABLE\nBEGIN\n 5 \"open\nEND", 3},
        {"STRINGTABLE BEGIN\n5 \"a\"\n5 \"b\"\nEND", 3},
        {"STRINGTABLE BEGIN\nfive \"a\"\nEND", 2},
        {"STRINGTABLE BEGIN\n5 \"bad \\q\"\nEND", 2},
        {"STRINGTABLE BEGIN\n5 \"a\"\n", 3},
        {"DIALOG 1 2 3 \"c\" BEGIN\nBUTTON 1 2 3 4 5 \"x\"\nEND", 2},
        {"DIALOG 1 2 3 \"c\" BEGIN END\nDIALOG 1 2 3 \"d\" BEGIN END", 2},
        {"MENU 1 BEGIN\nITEM 5 \"x\"\nEND", 2},
        {"LANGUAGE", 1},
        {"ACCELERATORS 9 BEGIN\n5 \"Ctrl+N\"\nEND", 2},
        {"ACCELERATORS 9 BEGIN END\nLANGUAGE 2052\nACCELERATORS 9 BEGIN END", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        try {
            ParseResourceScript(c.script);
            // Reached only when the parser accepted a faulty script. The failure is not fatal, so
            // the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const ResourceScriptError& error) {
            EXPECT_EQ(error.line(), c.line) << error.what();
        }
    }
}

TEST(ResourceScriptTest, PopupsNestUpToTheLimit) {
    // One popup a line after "MENU 1 BEGIN", each holding the next.
    const auto nested = [](int popups) {
        std::string script = "MENU 1 BEGIN\n";
        for (int k = 0; k < popups; ++k) script += "POPUP \"p\" BEGIN\n";
        // One END more than there are popups, because the menu's own BEGIN has to be closed too.
        for (int k = 0; k <= popups; ++k) script += "END\n";
        return script;
    };
    EXPECT_EQ(ParseResourceScript(nested(kMostNestedPopups)).Menus().size(), 1u);
    try {
        ParseResourceScript(nested(kMostNestedPopups + 1));
        ADD_FAILURE() << "no error";
    } catch (const ResourceScriptError& error) {
        EXPECT_EQ(error.line(), kMostNestedPopups + 2) << error.what();
    }
    // Far deeper than any stack would hold.
    EXPECT_THROW(ParseResourceScript(nested(200000)), ResourceScriptError);
}

TEST(ResourceScriptTest, KeyTablesSlidersRightLabelsAndListsAreRead) {
    const ResourceCatalogue catalogue = ParseResourceScript(
        "LANGUAGE 2052\nACCELERATORS 248\nBEGIN\n  \"Ctrl+Shift+S\" 6050\n  \"F10\" 6120\nEND\n"
        "DIALOG 137 10 10 \"s\" BEGIN\n SLIDER 1000 1 2 3 4 \"\"\n RTEXT 316 1 2 3 4 \"r\"\n"
        " LISTVIEW 358 1 2 3 4 \"List1\"\n LISTBOX 1001 1 2 3 4 \"\"\nEND");
    // The table was read under LANGUAGE 2052, yet the lookup takes no language.
    const AcceleratorTable* keys = catalogue.FindAccelerators(248);
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->entries.size(), 2u);
    EXPECT_EQ(keys->entries[0].keys, "Ctrl+Shift+S");
    EXPECT_EQ(keys->entries[0].command, 6050);
    EXPECT_EQ(keys->entries[1].command, 6120);
    EXPECT_EQ(catalogue.FindAccelerators(249), nullptr);
    // The dialog exists only in Chinese here; the English request finds it through the fallback to
    // any language.
    const DialogTemplate* dialog = catalogue.FindDialog(137, kEnglishLanguage);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->controls.size(), 4u);
    EXPECT_EQ(dialog->controls[0].kind, ControlKind::Slider);
    EXPECT_EQ(dialog->controls[1].kind, ControlKind::RightLabel);
    EXPECT_EQ(dialog->controls[2].kind, ControlKind::ListView);
    EXPECT_EQ(dialog->controls[3].kind, ControlKind::ListBox);
}

TEST(ResourceCatalogueTest, LookupsFallBackToEnglishThenToAnyLanguage) {
    const ResourceCatalogue& catalogue = shell_test::TestResources();
    struct Case {
        int number;
        int language;
        const char* expected;  // null: no text
    };
    // Language 1041 expects the English text, which is the first fallback. Number 12345 has no
    // text at all, and that must come back as null and not as an empty string.
    const Case cases[] = {
        {100, kChineseLanguage, "第一"},
        {100, kEnglishLanguage, "First"},
        {100, 1041, "First"},
        {200, kChineseLanguage, "Two\nlines"},
        {12345, kEnglishLanguage, nullptr},
        {400, kEnglishLanguage, "Quoted \"word\" and back\\slash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string* text = catalogue.FindString(c.number, c.language);
        if (!c.expected) {
            EXPECT_EQ(text, nullptr);
        } else {
            // Fatal on purpose, since the next line dereferences the pointer.
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(*text, c.expected);
        }
    }
    EXPECT_EQ(catalogue.FindDialog(shell_test::kTestDialog, kChineseLanguage)->caption, "测试对话框");
    EXPECT_EQ(catalogue.FindDialog(shell_test::kTestDialog, 1041)->caption, "Test Dialog");
    EXPECT_EQ(catalogue.FindDialog(1, kEnglishLanguage), nullptr);

    // With no English entry to fall back on, the lookup must settle for whatever language holds
    // the number.
    ResourceCatalogue chineseOnly;
    chineseOnly.AddString(kChineseLanguage, 1, "一");
    ASSERT_NE(chineseOnly.FindString(1, kEnglishLanguage), nullptr);
    EXPECT_EQ(*chineseOnly.FindString(1, kEnglishLanguage), "一");
}

}  // namespace
}  // namespace shell
