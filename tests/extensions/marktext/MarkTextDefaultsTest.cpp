// The defaults of new mark text in Default.ini: read in their order, written back by a layout in
// one change of the file and only when one of them changed.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "extensions/marktext/MarkTextFonts.h"
#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"
#include "tests/extensions/marktext/StubGlyphs.h"
#include "tests/extensions/text/DefaultProfileKeys.h"

namespace {

using marktext_test::StubGlyphLayout;

std::filesystem::path DefaultsFile() { return win::DataFolder() / "Default.ini"; }

// The file's identity: the store replaces the file on every change.
ino_t FileIdentity() {
    struct stat status {};
    EXPECT_EQ(stat(DefaultsFile().c_str(), &status), 0);
    return status.st_ino;
}

// Counts the times the defaults file is replaced while it lives.
class ReplacementCounter {
public:
    ReplacementCounter() : fd_(inotify_init1(IN_NONBLOCK)) {
        inotify_add_watch(fd_, win::DataFolder().c_str(), IN_MOVED_TO);
    }
    ~ReplacementCounter() { close(fd_); }
    int Count() {
        alignas(inotify_event) char buffer[8192];
        int count = 0;
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && std::string(event->name) == "Default.ini") ++count;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }

private:
    int fd_;
};

TEST_F(StubGlyphLayout, ALayoutWritesTheDefaultsOnlyWhenOneChanged) {
    auto mark = MarkText("ab");
    for (const auto& key : marrowby_test::MarkTextKeys())
        win::WritePrivateProfileString(key.section, key.key, std::nullopt, DefaultsFile());
    mark->Settings().ExtendX = 40.0;
    mark->Regenerate();
    const auto section = win::GetPrivateProfileSection("DefaultText", DefaultsFile());
    for (const auto& key : marrowby_test::MarkTextKeys()) {
        EXPECT_TRUE(std::any_of(section.begin(), section.end(), [&](const auto& entry) {
            return entry.first == key.key;
        })) << key.key;
    }
    EXPECT_EQ(win::GetPrivateProfileString("DefaultText", "ExtendX", "", DefaultsFile()), "40.000");
    EXPECT_EQ(win::GetPrivateProfileString("DefaultText", "Height", "", DefaultsFile()), "1.000");

    const ino_t written = FileIdentity();
    mark->Regenerate();
    EXPECT_EQ(FileIdentity(), written) << "the file was rewritten with the values it held";
    // Three changed values, one change of the file.
    mark->Settings().Directory = 1;
    mark->Settings().ColSpace = 2.0;
    mark->Settings().ShxName = "txt";
    ReplacementCounter replacements;
    mark->Regenerate();
    EXPECT_EQ(replacements.Count(), 1);
    EXPECT_NE(FileIdentity(), written);
    EXPECT_EQ(win::GetPrivateProfileString("DefaultText", "Directory", "", DefaultsFile()), "1");

    // The next new mark text starts from them.
    auto next = com::MakeObject<marrowby::UxDbMarkText>();
    EXPECT_EQ(next->Settings().ExtendX, 40.0);
    EXPECT_EQ(next->Settings().Directory, 1);
}

TEST(MarkTextFonts, LayoutsOfAThreadShareOneFontManagerPerDataFolder) {
    marrowby::CFontManager& first = marrowby::SharedFontManager();
    EXPECT_EQ(&marrowby::SharedFontManager(), &first);
}

}  // namespace
