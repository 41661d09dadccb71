#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "extensions/text/DefaultProfile.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using marrowby::DefaultProfile;

std::string ReadHeight() {
    DefaultProfile profile;
    profile.ProfileInit();
    return profile.ProfileGet("DefaultText", "Height", "10");
}

// A profile that cannot be stored gives the defaults, loses nothing, and is reported once per
// process however often and however it fails.
TEST(DefaultProfileFailures, DefaultsAreReturnedNothingIsReplacedAndOneReportIsMade) {
    ui::ModalScript::Instance().Start();
    testing_support::TempFolder place;

    // A data folder that cannot be written: read-only, or (for root, who may write anyway) a
    // path below a regular file.
    fs::path folder = place / "readonly";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (geteuid() == 0) {
        testing_support::WriteBytes(place / "plain", "x");
        folder = place / "plain" / "data";
    }
    setenv("ORVANE_DATA_DIR", folder.c_str(), 1);
    for (int read = 0; read < 3; ++read) EXPECT_EQ(ReadHeight(), "10");
    EXPECT_FALSE(fs::exists(folder / "Default.ini"));
    EXPECT_NE(DefaultProfile::LastError().find("Default.ini"), std::string::npos);
    ASSERT_EQ(ui::ModalScript::Instance().Asked().size(), 1u);
    EXPECT_EQ(ui::ModalScript::Instance().Asked()[0].text.toStdString(), DefaultProfile::LastError());
    fs::permissions(place / "readonly", fs::perms::owner_all);

    // A folder in the place of the file.
    const fs::path writable = place / "writable";
    fs::create_directories(writable / "Default.ini");
    setenv("ORVANE_DATA_DIR", writable.c_str(), 1);
    EXPECT_EQ(ReadHeight(), "10");
    EXPECT_TRUE(fs::is_directory(writable / "Default.ini"));
    fs::remove(writable / "Default.ini");

    // A file nobody may read (root reads it anyway).
    if (geteuid() != 0) {
        testing_support::WriteBytes(writable / "Default.ini", "[DefaultText]\r\nHeight=20\r\n");
        fs::permissions(writable / "Default.ini", fs::perms::none);
        EXPECT_EQ(ReadHeight(), "10");
        fs::permissions(writable / "Default.ini", fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(testing_support::ReadBytes(writable / "Default.ini"), "[DefaultText]\r\nHeight=20\r\n");
    }

    // A file whose text decodes as neither UTF-8 nor CP936 is read as far as it goes, never rewritten.
    const std::string undecodable = "[DefaultText]\r\nWidth=7\r\nDefaultName=\xFF\xFF\r\n";
    testing_support::WriteBytes(writable / "Default.ini", undecodable);
    EXPECT_EQ(ReadHeight(), "10");
    EXPECT_EQ(testing_support::ReadBytes(writable / "Default.ini"), undecodable);
    EXPECT_NE(DefaultProfile::LastError().find("CP936"), std::string::npos);

    EXPECT_EQ(ui::ModalScript::Instance().Asked().size(), 1u);
    ui::ModalScript::Instance().Stop();
}

}  // namespace
