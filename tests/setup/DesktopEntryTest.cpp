// The launcher's file: names that must stay in their folder, the quoting of Exec, and the
// desktop folder that user-dirs.dirs names.
#include <gtest/gtest.h>

#include "setup/DesktopEntry.h"

namespace {

using setup::DesktopEntry;

TEST(DesktopEntryTest, OnlyPlainFileNamesAreAccepted) {
    // A name with spaces or non-ASCII letters is fine. Refused below are the empty name, the two
    // dot names, either kind of slash, and a line break.
    for (const char* name : {"Orvane", "Orvane 5.exe", "名字"}) EXPECT_TRUE(setup::IsPlainFileName(name)) << name;
    for (const char* name : {"", ".", "..", "../x", "a/b", "/x", "a\\b", "a\nb"})
        EXPECT_FALSE(setup::IsPlainFileName(name)) << name;
}

TEST(DesktopEntryTest, ExecQuotesTheTargetAndValuesKeepTheirBackslashes) {
    struct Case {
        const char* target;
        const char* exec;
    };
    // Exec is escaped twice: a backslash goes before a quote, "$", backtick or backslash, then
    // every backslash is doubled. So a quote gets two backslashes in front and one backslash
    // becomes four. "%" is doubled.
    for (const Case& c : {Case{"/opt/Orvane51/Orvane", "Exec=\"/opt/Orvane51/Orvane\""},
                          Case{"/opt/my laser/Orvane", "Exec=\"/opt/my laser/Orvane\""},
                          Case{"/o/a\"b$c`d", "Exec=\"/o/a\\\\\"b\\\\$c\\\\`d\""},
                          Case{"/o/a\\b", "Exec=\"/o/a\\\\\\\\b\""}, Case{"/o/100%", "Exec=\"/o/100%%\""}}) {
        const std::string text = setup::DesktopEntryText({"Telmaro50", c.target, "/o", {}});
        // The line breaks on both sides make this match a whole line, not a part of one.
        EXPECT_NE(text.find(std::string("\n") + c.exec + "\n"), std::string::npos) << text;
    }
    // Path is not quoted, so its backslash is doubled only once. The Icon line belongs to the
    // fourth field.
    EXPECT_EQ(
        setup::DesktopEntryText({"N", "/o/x", "/o\\p", "/o/title.ico"}),
        "[Desktop Entry]\nType=Application\nName=N\nExec=\"/o/x\"\nPath=/o\\\\p\nIcon=/o/title.ico\nTerminal=false\n");
    // A line break in the name would start a line of its own in the file, so no text is made at
    // all.
    EXPECT_EQ(setup::DesktopEntryText({"N\nX", "/o/x", "/o", {}}), "");
}

TEST(DesktopEntryTest, TheDesktopFolderComesFromUserDirs) {
    struct Case {
        const char* text;
        const char* expected;  // null: none
    };
    // The value must be quoted and be absolute or start with exactly $HOME: "$HOMEX", a relative
    // path and an unquoted value give none. Spaces around the key and "=" are allowed, and an
    // escaped quote loses its backslash.
    for (const Case& c :
         {Case{"# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/home/u/Schreibtisch"},
          Case{"XDG_DOWNLOAD_DIR=\"$HOME/x\"\r\n  XDG_DESKTOP_DIR = \"/data/desk\"\r\n", "/data/desk"},
          Case{"XDG_DESKTOP_DIR=\"$HOME\"", "/home/u"},
          Case{"XDG_DESKTOP_DIR=\"$HOME/my\\\"desk\"", "/home/u/my\"desk"}, Case{"XDG_DESKTOP_DIR=\"desk\"", nullptr},
          Case{"XDG_DESKTOP_DIR=\"$HOMEX/desk\"", nullptr}, Case{"XDG_DESKTOP_DIR=$HOME/desk", nullptr},
          Case{"XDG_DESKTOP_DIRS=\"/x\"", nullptr}, Case{"", nullptr}}) {
        const auto folder = setup::DesktopFolderFromUserDirs(c.text, "/home/u");
        if (c.expected) {
            ASSERT_TRUE(folder) << c.text;
            EXPECT_EQ(folder->string(), c.expected) << c.text;
        } else {
            EXPECT_FALSE(folder) << c.text;
        }
    }
}

}  // namespace
