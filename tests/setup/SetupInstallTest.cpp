// The install sequence on small media folders of the test's own: where each media file lands,
// the driver files, the vision setup behind its question, the replace question over an existing
// install, and the failures that must end in message 113 and a failed install.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/win/Profile.h"
#include "setup/CSetupDlg.h"
#include "setup/ProgramInstaller.h"
#include "setup/SetupSettings.h"
#include "shell/localisation/ControlNumbers.h"
#include "tests/setup/SetupTestSupport.h"
#include "tests/support/FullDisk.h"

namespace {

using namespace setup_test;
using setup::CSetupDlg;

testing::Environment* const kApplication = testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

class SetupInstallTest : public SetupFixture {
protected:
    int Install() {
        StartSession();
        setup::ProgramInstaller installer;
        installer.m_installPath = " " + install_.string() + "/ ";
        return installer.Run();
    }

    // The main dialog's "Setup" pressed with the path it shows (or the one given).
    void PressSetup(const std::string* path = nullptr) {
        CSetupDlg dialog;
        dialog.Create();
        if (path)
            qobject_cast<QLineEdit*>(dialog.GetDlgItem(CSetupDlg::kPathEdit))->setText(QString::fromStdString(*path));
        qobject_cast<QAbstractButton*>(dialog.GetDlgItem(CSetupDlg::kSetupButton))->click();
        dialogClosed_ = dialog.result() == QDialog::Accepted;
    }

    fs::path Launcher() const { return home_ / ".local/share/applications/Telmaro50.desktop"; }

    bool dialogClosed_ = false;
};

struct VisionCase {
    const char* name;
    int answer;
    bool runs;
};

class MediaLayout : public SetupInstallTest, public testing::WithParamInterface<VisionCase> {};

TEST_P(MediaLayout, FilesLandWhereTheLayoutSaysAndTheVisionSetupRunsOnlyAfterYes) {
    WriteFile(media_ / "_WindowsXP_/usbdrv.inf", "inf");
    WriteFile(media_ / "_WindowsXP_/usbdrv.sys", "sys");
    WriteFile(media_ / "_Fonts/font.shx", "font");
    WriteFile(media_ / "a/b/f", "deep");
    WriteFile(media_ / "readonly.dat", "ro", fs::perms(0444));
    WriteFile(media_ / "_VisionSetup_/setup", "#!/bin/sh\necho ran > '" + (root_ / "vision-ran").string() + "'\n",
              fs::perms(0755));
    ui::ModalScript::Instance().Answer(GetParam().answer);

    EXPECT_EQ(Install(), 1);

    EXPECT_EQ(AskedNumbers(), std::vector<int>{setup::kVisionQuestion});
    for (const char* gone : {"usbdrv.inf", "usbdrv.sys", "_WindowsXP_", "a", "_VisionSetup_", "setup", "_Fonts"})
        EXPECT_FALSE(fs::exists(install_ / gone)) << gone;
    EXPECT_EQ(shell_test::ReadFileText(install_ / "b/f"), "deep");
    EXPECT_EQ(shell_test::ReadFileText(install_ / "font.shx"), "font");
    EXPECT_TRUE(OwnerMayWrite(install_ / "readonly.dat"));
    EXPECT_EQ(fs::exists(root_ / "vision-ran"), GetParam().runs);
    EXPECT_TRUE(fs::exists(Launcher()));
}

INSTANTIATE_TEST_SUITE_P(Answers, MediaLayout,
                         testing::Values(VisionCase{"Yes", IDYES, true}, VisionCase{"No", IDNO, false}),
                         [](const testing::TestParamInfo<VisionCase>& info) { return info.param.name; });

struct ReplaceCase {
    const char* name;
    int answer;
    bool millBefore;  // mil.dat already installed
    bool replaced;    // the installed files hold the media's afterwards
};

class ReplaceQuestion : public SetupInstallTest, public testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceQuestion, IsAskedOnceAndNoKeepsTheInstalledFiles) {
    WriteFile(media_ / "syscfg.INI", "[Setup]\r\nOrvaneTip=Orvane51\r\n");
    WriteFile(media_ / "mil.dat", "media mil");
    WriteFile(media_ / "language.ini", "[Orvane_ResourceString]\r\n100=media\r\n");
    WriteFile(install_ / "syscfg.INI", "[Old]\r\n");
    // The texts the operator edited in the install.
    WriteFile(install_ / "language.ini", "[Orvane_ResourceString]\r\n100=edited\r\n");
    if (GetParam().millBefore) WriteFile(install_ / "mil.dat", "old mil");
    ui::ModalScript::Instance().Answer(GetParam().answer);

    EXPECT_EQ(Install(), 1);

    EXPECT_EQ(AskedNumbers(), std::vector<int>{setup::kReplaceSettingsQuestion});
    EXPECT_EQ(shell_test::ReadFileText(install_ / "syscfg.INI") == "[Old]\r\n", !GetParam().replaced);
    EXPECT_EQ(shell_test::ReadFileText(install_ / "language.ini").find("edited") != std::string::npos,
              !GetParam().replaced);
    const bool millReplaced = GetParam().replaced || !GetParam().millBefore;
    EXPECT_EQ(shell_test::ReadFileText(install_ / "mil.dat"), millReplaced ? "media mil" : "old mil");
}

// A settings file the install holds as the media do loses nothing when replaced: no question.
TEST_F(SetupInstallTest, FilesThatDifferFromNothingAreNotAskedAbout) {
    for (const fs::path& folder : {media_, install_}) {
        WriteFile(folder / "syscfg.INI", "[Setup]\r\nOrvaneTip=Orvane51\r\n");
        WriteFile(folder / "language.ini", "[Setup_ResourceString]\r\n");
    }
    EXPECT_EQ(Install(), 1);
    EXPECT_EQ(AskedNumbers(), std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Answers, ReplaceQuestion,
                         testing::Values(ReplaceCase{"NoKeepsBoth", IDNO, true, false},
                                         ReplaceCase{"NoCopiesAMissingOne", IDNO, false, false},
                                         ReplaceCase{"YesReplacesBoth", IDYES, true, true}),
                         [](const testing::TestParamInfo<ReplaceCase>& info) { return info.param.name; });

struct FreshMediaCase {
    const char* name;
    bool settingsWritable;
};

class FreshMedia : public SetupInstallTest, public testing::WithParamInterface<FreshMediaCase> {};

TEST_P(FreshMedia, OffersTheThreeEditionsWithTheStandAloneProgramAndTheDefaultFolder) {
    // A folder in the file's place: the settings cannot be written, as on read-only media, also
    // for the superuser.
    if (!GetParam().settingsWritable) fs::create_directories(media_ / "syscfg.INI");
    StartSession();
    CSetupDlg dialog;
    dialog.Create();
    const auto* editions = qobject_cast<QComboBox*>(dialog.GetDlgItem(CSetupDlg::kEditionList));
    ASSERT_EQ(editions->count(), 3);
    EXPECT_EQ(editions->itemText(0), "AutoCAD");
    EXPECT_EQ(editions->itemText(1), "CorelDraw");
    EXPECT_EQ(editions->itemText(2), "Orvane51");
    EXPECT_EQ(editions->currentIndex(), CSetupDlg::kProgramEdition);
    EXPECT_EQ(dialog.InstallPath(), setup::DefaultInstallPath());
    EXPECT_EQ(win::GetPrivateProfileString("Setup", "OrvaneTip", "", media_ / "syscfg.INI"), "")
        << "nothing is written before Install";
    // Installing writes back the defaults the media lacked, but for the install folder, which is
    // each user's own.
    WriteFile(media_ / "top.txt", "top");
    const std::string path = install_.string();
    PressSetup(&path);
    EXPECT_EQ(win::GetPrivateProfileString("Setup", "OrvaneTip", "", media_ / "syscfg.INI"),
              GetParam().settingsWritable ? "Orvane51" : "");
    EXPECT_EQ(win::GetPrivateProfileString("Setup", "InstallPath", "", media_ / "syscfg.INI"), "");
}

// Everything in a folder, by relative path: the file's bytes (folders as empty texts).
std::map<std::string, std::string> FolderContents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        contents[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? shell_test::ReadFileText(entry.path()) : std::string();
    return contents;
}

// One user opens the setup and cancels: the media stay as they were, byte for byte, so the next
// user of the same media meets them as the first did. A folder the media name that this user
// cannot make (another user's, or below a file) is not offered: each user gets one of their own.
TEST_F(SetupInstallTest, LookingAndCancellingWritesNothingAndEachUserIsOfferedAFolderTheyMayWrite) {
    WriteFile(root_ / "plain", "");
    WriteFile(media_ / "syscfg.INI", "[Setup]\r\nInstallPath=" + (root_ / "plain/Orvane51").string() + "\r\n");
    WriteFile(media_ / "top.txt", "top");
    const auto before = FolderContents(media_);
    StartSession();
    {
        CSetupDlg dialog;
        dialog.Create();
        EXPECT_EQ(dialog.InstallPath(), setup::DefaultInstallPath());
        qobject_cast<QAbstractButton*>(dialog.GetDlgItem(CSetupDlg::kCancelButton))->click();
    }
    session_.reset();
    EXPECT_EQ(FolderContents(media_), before);
    EXPECT_EQ(AskedNumbers(), std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Media, FreshMedia,
                         testing::Values(FreshMediaCase{"Writable", true}, FreshMediaCase{"SettingsUnwritable", false}),
                         [](const testing::TestParamInfo<FreshMediaCase>& info) { return info.param.name; });

TEST_F(SetupInstallTest, ABlankPathAsksForAnotherAndTheDialogStays) {
    WriteFile(media_ / "top.txt", "top");
    StartSession();
    const std::string blanks = "   ";
    PressSetup(&blanks);
    EXPECT_EQ(AskedNumbers(), std::vector<int>{setup::kChoosePathMessage});
    EXPECT_FALSE(dialogClosed_);
}

TEST_F(SetupInstallTest, AnUnknownSetupTypeOffersNoEditionAndInstallsTheStandAloneProgram) {
    WriteFile(media_ / "syscfg.INI", "[Setup]\r\nSetUpType=10\r\nInstallPath=" + install_.string() + "\r\n");
    StartSession();
    CSetupDlg dialog;
    dialog.Create();
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.GetDlgItem(CSetupDlg::kEditionList))->count(), 0);
    // Only the stand-alone edition's path comes from the settings.
    EXPECT_EQ(dialog.InstallPath(), setup::DefaultInstallPath());
    const std::string path = install_.string();
    PressSetup(&path);
    EXPECT_EQ(AskedNumbers(), std::vector<int>{setup::kSucceededMessage});
    EXPECT_TRUE(fs::exists(install_ / "syscfg.INI"));
    EXPECT_TRUE(dialogClosed_);
}

// The Icon line of a launcher's text; "" without one.
std::string IconOf(const std::string& launcher) {
    const size_t at = launcher.find("\nIcon=");
    if (at == std::string::npos) return {};
    const size_t from = at + 6;
    return launcher.substr(from, launcher.find('\n', from) - from);
}

// "title.ico" beside the program: every run copies it under a new name ending in ".ico", which
// both launchers show; once they are written, the menu database is renewed by the tools the
// search path offers, and without them nothing is said.
TEST_F(SetupInstallTest, TheLaunchersShowANewCopyOfTheIconAndTheMenuIsRenewed) {
    WriteFile(install_ / "title.ico", "icon bytes");
    const fs::path tools = root_ / "tools";
    const fs::path log = root_ / "renewed";
    // Each tool writes down how it was called, and whether the launcher was there by then.
    for (const std::string tool : {"update-desktop-database", "xdg-desktop-menu"})
        WriteFile(
            tools / tool,
            "#!/bin/sh\n[ -f '" + Launcher().string() + "' ] && echo \"" + tool + " $*\" >> '" + log.string() + "'\n",
            fs::perms(0755));
    StartSession();
    std::vector<std::string> icons;
    for (const fs::path& searched : {tools, root_ / "no-tools"}) {
        SCOPED_TRACE(searched.string());
        const shell_test::ScopedEnvironment search("PATH", searched.string());
        setup::ProgramInstaller installer;
        installer.m_installPath = install_.string();
        ASSERT_EQ(installer.CreateDesktopShortcut(), 1);
        const std::string launcher = shell_test::ReadFileText(Launcher());
        EXPECT_EQ(shell_test::ReadFileText(home_ / "Desktop/Telmaro50.desktop"), launcher);
        const fs::path icon = IconOf(launcher);
        EXPECT_EQ(icon.parent_path(), install_);
        EXPECT_EQ(icon.extension(), ".ico");
        EXPECT_EQ(icon.filename().string().rfind("title", 0), 0u);
        EXPECT_NE(icon.filename(), "title.ico");
        EXPECT_EQ(shell_test::ReadFileText(icon), "icon bytes");
        icons.push_back(icon.string());
    }
    EXPECT_NE(icons[0], icons[1]);
    EXPECT_TRUE(fs::exists(icons[0])) << "each run adds a copy";
    EXPECT_EQ(shell_test::ReadFileText(log), "update-desktop-database " +
                                                 (home_ / ".local/share/applications").string() +
                                                 "\nxdg-desktop-menu forceupdate\n");
}

TEST_F(SetupInstallTest, WithoutAnIconTheLaunchersNameNone) {
    StartSession();
    setup::ProgramInstaller installer;
    installer.m_installPath = install_.string();
    ASSERT_EQ(installer.CreateDesktopShortcut(), 1);
    EXPECT_EQ(IconOf(shell_test::ReadFileText(Launcher())), "");
}

struct FailureCase {
    const char* name;
    const char* executeFileName;
    bool prefixUnwritable;
    std::vector<int> messages;
    bool namesPrefix;  // the second line of 113 names the install folder
};

class InstallFailure : public SetupInstallTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(InstallFailure, EndsInMessage113AndAFailedInstall) {
    WriteFile(media_ / "syscfg.INI", std::string("[SetUp]\r\nExecuteFileName=") + GetParam().executeFileName + "\r\n");
    if (GetParam().prefixUnwritable) {
        // Below a plain file no folder can be made, whoever runs the test.
        WriteFile(root_ / "plain", "");
        install_ = root_ / "plain/Orvane51";
    }
    StartSession();
    const std::string path = install_.string();
    PressSetup(&path);
    EXPECT_EQ(AskedNumbers(), GetParam().messages);
    if (GetParam().namesPrefix) {
        ASSERT_GE(AskedTexts().size(), 1u);
        EXPECT_EQ(AskedTexts()[0].section(QLatin1Char('\n'), 1, 1).toStdString(), install_.string());
        EXPECT_FALSE(AskedTexts()[0].section(QLatin1Char('\n'), 2).isEmpty()) << "the system's reason";
    }
    EXPECT_FALSE(fs::exists(Launcher()));
    EXPECT_FALSE(fs::exists(home_ / "Desktop/Telmaro50.desktop"));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, InstallFailure,
    testing::Values(FailureCase{"ProgramWithPathParts",
                                "../x",
                                false,
                                {setup::kShortcutFailedMessage, setup::kCopyFailedMessage, setup::kFailedMessage},
                                false},
                    FailureCase{
                        "UnwritablePrefix", "Orvane", true, {setup::kCopyFailedMessage, setup::kFailedMessage}, true}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(SetupPathsTest, TheInstallFolderIsAnAbsoluteLinuxPathOrTheDefault) {
    shell_test::ScopedEnvironment dataHome("XDG_DATA_HOME", "/home/u/data");
    EXPECT_EQ(setup::DefaultInstallPath(true), "/opt/Orvane51");
    EXPECT_EQ(setup::DefaultInstallPath(false), "/home/u/data/Orvane51");
    const std::string fallback = setup::DefaultInstallPath();
    struct Case {
        const char* setting;
        std::string expected;
    };
    for (const Case& c : {Case{"C:\\Orvane51", fallback}, Case{"/srv/laser", "/srv/laser"}, Case{" /srv/x ", "/srv/x"},
                          Case{"Orvane51", fallback}, Case{"/srv\\x", fallback}, Case{"", fallback}})
        EXPECT_EQ(setup::InstallPathFromSetting(c.setting), c.expected) << c.setting;
}

}  // namespace

namespace {

// A media folder of a program install: its libraries, its settings, the installer.
void WriteProgramMedia(const fs::path& media, char fill) {
    WriteFile(media / "libKestrix.so", std::string(64 * 1024, fill));
    WriteFile(media / "libUx.so", std::string(8 * 1024, fill));
    WriteFile(media / "libMarrowby.so", std::string(8 * 1024, fill));
    WriteFile(media / "shx/txt.shx", std::string(100, fill));
    WriteFile(media / "syscfg.INI", "[Setup]\r\nOrvaneTip=Orvane51\r\n");
}

enum class Stop { FullDisk, Unregistered, Cancel };

struct StopCase {
    const char* name;
    Stop stop;
    bool earlierInstall;
    std::vector<int> messages;  // what Run says, in order
};

class StoppedInstall : public SetupInstallTest, public testing::WithParamInterface<StopCase> {};

// An install that cannot finish, or that the operator cancels, leaves the install folder as it
// found it (no folder when there was none; the earlier install's files byte for byte, no file
// cut short, no copy on the side), writes no launcher and keeps the one of the earlier install;
// its first message is the failure with the file and the system's reason.
TEST_P(StoppedInstall, LeavesTheFolderAsItWasAndNoLauncher) {
    const StopCase& c = GetParam();
    WriteProgramMedia(media_, 'n');
    if (c.stop == Stop::Unregistered) WriteFile(media_ / "uxregsvr", "#!/bin/sh\nexit 3\n", fs::perms(0755));
    std::map<std::string, std::string> before;
    const std::string oldLauncher = "[Desktop Entry]\nName=earlier\n";
    if (c.earlierInstall) {
        WriteProgramMedia(install_, 'o');
        WriteFile(install_ / "uxregsvr", "#!/bin/sh\nexit 0\n", fs::perms(0755));
        WriteFile(Launcher(), oldLauncher);
        before = FolderContents(install_);
    }
    testing_support::FullDisk disk;
    if (c.stop == Stop::FullDisk) {
        ASSERT_TRUE(disk.Limit(16 * 1024));
    }
    if (c.stop == Stop::Cancel) {
        // The operator's click reaches the progress window at its first look for events.
        QTimer::singleShot(0, [] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* cancel = qobject_cast<QAbstractButton*>(shell::FindControl(window, 1017))) cancel->click();
        });
    }
    StartSession();
    setup::ProgramInstaller installer;
    installer.m_installPath = install_.string();
    const int result = installer.Run();
    disk.Lift();

    EXPECT_EQ(result, 0);
    EXPECT_EQ(installer.Cancelled(), c.stop == Stop::Cancel);
    EXPECT_EQ(AskedNumbers(), c.messages);
    if (c.stop == Stop::FullDisk) {
        ASSERT_FALSE(AskedTexts().empty());
        const QString text = AskedTexts().front();
        EXPECT_EQ(text.section(QLatin1Char('\n'), 1, 1).toStdString(), (install_ / "libKestrix.so").string());
        EXPECT_EQ(text.section(QLatin1Char('\n'), 2).toStdString(), std::strerror(EFBIG));
    }
    if (c.stop == Stop::Unregistered) {
        ASSERT_FALSE(AskedTexts().empty());
        EXPECT_TRUE(AskedTexts().front().contains("libUx.so")) << AskedTexts().front().toStdString();
    }
    if (c.earlierInstall) {
        EXPECT_EQ(FolderContents(install_), before);
        EXPECT_EQ(shell_test::ReadFileText(Launcher()), oldLauncher);
    } else {
        EXPECT_FALSE(fs::exists(install_));
        EXPECT_FALSE(fs::exists(Launcher()));
    }
    EXPECT_FALSE(fs::exists(home_ / "Desktop/Telmaro50.desktop"));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, StoppedInstall,
    testing::Values(StopCase{"FullDiskFresh", Stop::FullDisk, false, {setup::kCopyFailedMessage}},
                    StopCase{"FullDiskOverAnEarlierInstall", Stop::FullDisk, true, {setup::kCopyFailedMessage}},
                    StopCase{"UnregisteredFresh", Stop::Unregistered, false, {setup::kRegisterFailedMessage}},
                    StopCase{
                        "UnregisteredOverAnEarlierInstall", Stop::Unregistered, true, {setup::kRegisterFailedMessage}},
                    StopCase{"CancelFresh", Stop::Cancel, false, {}},
                    StopCase{"CancelOverAnEarlierInstall", Stop::Cancel, true, {}}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST_F(SetupInstallTest, ACancelledInstallSaysSoAndNotThatItFailed) {
    WriteProgramMedia(media_, 'n');
    QTimer::singleShot(0, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* cancel = qobject_cast<QAbstractButton*>(shell::FindControl(window, 1017))) cancel->click();
    });
    StartSession();
    const std::string path = install_.string();
    PressSetup(&path);
    EXPECT_EQ(AskedNumbers(), std::vector<int>{setup::kCancelledMessage});
    EXPECT_FALSE(fs::exists(install_));
}

}  // namespace
