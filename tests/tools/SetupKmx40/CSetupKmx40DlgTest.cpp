// The setup tool's dialog, offscreen, on setup folders made in the test's data folder and a root
// folder of its own: no case writes outside its temporary folders.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ui/ModalRunner.h"
#include "shell/localisation/ControlNumbers.h"
#include "tests/platform/win/ScopedEnvironment.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"
#include "tools/SetupKmx40/CSetupKmx40Dlg.h"
#include "tools/SetupKmx40/UdevRules.h"

namespace {

namespace fs = std::filesystem;
using setupkmx::CSetupKmx40Dlg;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

QApplication& App() {
    // QApplication keeps references to argc and argv, so they must live as long as it does; the
    // object itself is never deleted.
    static int argc = 1;
    static char name[] = "test_setupkmx40";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The Chinese title ends in bytes that are not UTF-8, while the window title test expects readable
// characters, so the dialog has to convert them.
const std::string kSettings =
    "[SetupDriver]\r\nFile0=KMX7720.INF\r\n[Interface]\r\nTitleEn=KMX7720\r\nTitleCh=KMX7720 "
    "\xBF\xD8\xD6\xC6\xC6\xF7\r\n";
const std::string kInf =
    "[Version]\r\nSignature=\"$CHICAGO$\"\r\n[Devices]\r\n%Dev%=Install, USB\\VID_04B4&PID_8613\r\n";
// The INF writes its ids in capitals; the rule must carry them in lower case and end with a bare
// line feed.
const std::string kRule =
    "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"04b4\", ATTR{idProduct}==\"8613\", MODE=\"0660\", GROUP=\"plugdev\", "
    "TAG+=\"uaccess\"\n";

class SetupKmx40Dialog : public testing::Test {
protected:
    void SetUp() override {
        App();
        // Fixes the language to English, which the comparisons with kDone and kFailed rely on; it
        // must be set before a dialog is built.
        environment_.Set("LC_ALL", "C");
        ui::ModalScript::Instance().Start();
        MakeSetupFiles();
    }
    void TearDown() override { ui::ModalScript::Instance().Stop(); }

    fs::path Data() const { return testing_support::TestDataFolder(); }
    fs::path Rules() const { return root_ / "etc/udev/rules.d"; }
    fs::path OurRules() const { return Rules() / "70-kmx7720.rules"; }

    // Fills the folders of both platforms, because the install reports files missing from either
    // one. Every file is written anew, so calling this again undoes a case that deleted or
    // overwrote one of them.
    void MakeSetupFiles() {
        WriteBytes(Data() / "KXSetupCfg.ini", kSettings);
        for (const char* folder : {"KXUSBamd64", "KXUSBX86"}) {
            fs::create_directories(Data() / folder);
            WriteBytes(Data() / folder / "KMX7720.INF", kInf);
            WriteBytes(Data() / folder / "EZUSB.SYS", "driver");
        }
        WriteBytes(Data() / "KXUSBamd64/KXUSBX64.CAT", "catalogue");
        WriteBytes(Data() / "KXUSBX86/KXUSB.CAT", "catalogue");
    }

    // A udevadm first on PATH that logs its arguments and ends with `status`.
    fs::path PutRecordingUdevadm(int status) {
        // The script finds its log through its own path, so the log lands beside it whatever the
        // working directory is.
        const fs::path bin = tools_ / "bin";
        fs::create_directories(bin);
        WriteBytes(bin / "udevadm",
                   "#!/bin/sh\necho \"$*\" >> \"$(dirname \"$0\")/calls.log\"\nexit " + std::to_string(status) + "\n");
        // The file is written as plain data; without the execute right the search along PATH would
        // pass it over.
        fs::permissions(bin / "udevadm", fs::perms::owner_all);
        // The old PATH stays behind the new folder, since the script itself still needs dirname.
        environment_.Set("PATH", bin.string() + ":" + std::getenv("PATH"));
        // The log does not exist until the first call, so a test can take its absence as proof
        // that udevadm was not run.
        return bin / "calls.log";
    }

    // Reloading is off unless a test asks for it, so the other tests do not send commands to the
    // udev of the machine they run on.
    std::unique_ptr<CSetupKmx40Dlg> Dialog(bool reload = false) {
        return std::make_unique<CSetupKmx40Dlg>(setupkmx::SetupOptions{root_.path(), reload});
    }

    template <class Widget>
    static Widget* Control(const CSetupKmx40Dlg& dialog, int number) {
        // The cast gives null when the control is not of the wanted widget type.
        return qobject_cast<Widget*>(shell::FindControl(&dialog, number));
    }

    // Clicks the install button and answers the status line.
    static QString Install(CSetupKmx40Dlg& dialog) {
        // click() runs the connected handler before it returns, so the label read next already
        // shows how the install ended.
        Control<QPushButton>(dialog, CSetupKmx40Dlg::kSetupControl)->click();
        return Control<QLabel>(dialog, CSetupKmx40Dlg::kStatusControl)->text();
    }

    testing_support::ScopedEnvironment environment_;
    testing_support::TempFolder root_;
    testing_support::TempFolder tools_;
};

const QString kDone =
    QStringLiteral("Setup completed. Please connect the device to the PC with its USB cable and power on the device.");
const QString kFailed = QStringLiteral("Setup failed. Operation to files and disk is wrong.");

TEST_F(SetupKmx40Dialog, WritesTheRuleOfTheInfIdsWithItsMarker) {
    // The INF of the other platform's folder names another controller, which must not be taken.
    const std::string otherInf = "%Dev%=Install, USB\\VID_0547&PID_1002\r\n";
    // Spoils the folder this machine does not use: on a 64-bit system that is KXUSBX86, so the
    // foreign ids would appear only if the wrong folder were read.
    WriteBytes(Data() / (setupkmx::DriverSetup::Is64Bit() ? "KXUSBX86" : "KXUSBamd64") / "KMX7720.INF", otherInf);
    const auto dialog = Dialog();
    EXPECT_EQ(Install(*dialog), kDone);
    EXPECT_EQ(ReadBytes(OurRules()), std::string(setupkmx::kRulesMarker) + "\n" + kRule);
    struct stat info {};
    ASSERT_EQ(::stat(OurRules().c_str(), &info), 0);
    // The mask drops the file type and keeps the permission and special bits. 0644 lets everyone
    // read the rules but only the owner change them.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    const auto* progress = dialog->findChild<QProgressBar*>();
    EXPECT_EQ(progress->value(), progress->maximum());
    // Both buttons must be usable again once the install has ended.
    EXPECT_TRUE(Control<QPushButton>(*dialog, CSetupKmx40Dlg::kSetupControl)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(*dialog, CSetupKmx40Dlg::kExitControl)->isEnabled());
}

TEST_F(SetupKmx40Dialog, AsksUdevToReloadOnlyWhenTold) {
    const fs::path calls = PutRecordingUdevadm(0);
    EXPECT_EQ(Install(*Dialog(false)), kDone);
    EXPECT_FALSE(fs::exists(calls));
    // The second install goes to the same root, so it also covers writing over a rules file that
    // is already there.
    EXPECT_EQ(Install(*Dialog(true)), kDone);
    // The order matters: the rules are reloaded first, so that the devices triggered afterwards
    // are handled by the new ones. The trigger is narrowed to the vendor id taken from the INF.
    EXPECT_EQ(ReadBytes(calls),
              "control --reload-rules\ntrigger --action=add --subsystem-match=usb --attr-match=idVendor=04b4\n");
}

TEST_F(SetupKmx40Dialog, FailsWhenUdevadmFails) {
    const fs::path calls = PutRecordingUdevadm(3);
    const QString status = Install(*Dialog(true));
    EXPECT_TRUE(status.startsWith(kFailed + "\n")) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("udevadm control --reload-rules ended with status 3")))
        << status.toStdString();
    // Only the first command is logged: once the reload fails, the trigger is not tried.
    EXPECT_EQ(ReadBytes(calls), "control --reload-rules\n");
}

TEST_F(SetupKmx40Dialog, IsNoFailureWithoutUdevadm) {
    // PATH now holds nothing but an empty folder, so udevadm cannot be found although a reload is
    // asked for. The rule is still written and the install counts as done.
    environment_.Set("PATH", tools_.path().string());
    EXPECT_EQ(Install(*Dialog(true)), kDone);
    EXPECT_TRUE(fs::exists(OurRules()));
}

// Each case spoils the fixture one way; the install then fails, says why, and writes nothing.
TEST_F(SetupKmx40Dialog, FailsAndWritesNothingWhenTheSetupIsIncomplete) {
    // The lambdas capture nothing, so they convert to the plain function pointer and get the data
    // folder as an argument. The missing files are listed for both platform folders, whichever one
    // this machine uses.
    const struct {
        const char* name;
        void (*spoil)(const fs::path& data);
        const char* reason;
    } cases[] = {
        {"no 64-bit INF", [](const fs::path& data) { fs::remove(data / "KXUSBamd64/KMX7720.INF"); },
         "missing: KXUSBamd64/KMX7720.INF"},
        {"no settings file", [](const fs::path& data) { fs::remove(data / "KXSetupCfg.ini"); },
         "missing: KXSetupCfg.ini"},
        {"an INF named in the settings that is not there",
         [](const fs::path& data) { WriteBytes(data / "KXSetupCfg.ini", "[SetupDriver]\r\nFile0=other.inf\r\n"); },
         "missing: KXUSBamd64/other.inf, KXUSBX86/other.inf"},
        {"no valid id in the INF",
         [](const fs::path& data) {
             // Neither line holds a valid id: the first is a remark, and the second has a product
             // number of five digits.
             for (const char* folder : {"KXUSBamd64", "KXUSBX86"})
                 WriteBytes(data / folder / "KMX7720.INF", "; USB\\VID_04B4&PID_8613\r\nUSB\\VID_04B4&PID_86131\r\n");
         },
         "names no USB\\VID_xxxx&PID_yyyy id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Repairs what the previous case spoiled, so each case has a single fault.
        MakeSetupFiles();
        c.spoil(Data());
        const QString status = Install(*Dialog());
        EXPECT_TRUE(status.startsWith(kFailed + "\n")) << status.toStdString();
        EXPECT_TRUE(status.contains(QString::fromUtf8(c.reason))) << status.toStdString();
        // Not even the first folder on the way to the rules may be made before the checks have
        // passed.
        EXPECT_FALSE(fs::exists(root_ / "etc"));
    }
}

TEST_F(SetupKmx40Dialog, MatchesFileNamesWithoutRegardToLetterCase) {
    WriteBytes(Data() / "kxsetupcfg.INI", "[SetupDriver]\r\nFile0=kmx7720.inf\r\nFile3=kxusbx64.cat\r\n");
    // Removing the original leaves only the file with the other spelling to be found.
    fs::remove(Data() / "KXSetupCfg.ini");
    // Covers a name that differs on disk, whereas the settings above spell the INF differently
    // from the file on disk.
    fs::rename(Data() / "KXUSBX86/KXUSB.CAT", Data() / "KXUSBX86/kxusb.cat");
    EXPECT_EQ(Install(*Dialog()), kDone);
    EXPECT_TRUE(fs::exists(OurRules()));
}

TEST_F(SetupKmx40Dialog, RangesTheProgressOverTheDeviceEntries) {
    // These settings name no INF, and the install still succeeds with the fixture's files.
    WriteBytes(Data() / "KXSetupCfg.ini", "[UnloadDevice]\r\nDeviceNum=2\r\nDevice0=KMX7720 Driver\r\n");
    const auto dialog = Dialog();
    EXPECT_EQ(Install(*dialog), kDone);
    const auto* progress = dialog->findChild<QProgressBar*>();
    EXPECT_EQ(progress->minimum(), 1);
    EXPECT_EQ(progress->maximum(), 15);
}

TEST_F(SetupKmx40Dialog, RemovesOnlyEarlierRulesFilesThatCarryItsMarker) {
    fs::create_directories(Rules());
    // The marker line ends with a carriage return and line feed here, and must be recognised all
    // the same.
    const std::string marked = std::string(setupkmx::kRulesMarker) + "\r\nSUBSYSTEM==\"usb\"\r\n";
    WriteBytes(Rules() / "60-kmx-old.rules", marked);
    // This one carries the name the install writes to, so it is replaced with the new rule and not
    // just removed.
    WriteBytes(Rules() / "70-kmx7720.rules", marked);
    // Mentioning the tool is not enough; the file lacks the exact marker line.
    WriteBytes(Rules() / "71-other.rules", "# mentions SetupKmx40\nSUBSYSTEM==\"usb\"\n");
    // The marker counts only as the first line, so this file stays.
    WriteBytes(Rules() / "72-late.rules", "# first\n" + std::string(setupkmx::kRulesMarker) + "\n");
    // Has the marker but not the .rules ending, so it is left alone.
    WriteBytes(Rules() / "kmx.txt", marked);
    EXPECT_EQ(Install(*Dialog()), kDone);
    EXPECT_FALSE(fs::exists(Rules() / "60-kmx-old.rules"));
    EXPECT_EQ(ReadBytes(OurRules()), std::string(setupkmx::kRulesMarker) + "\n" + kRule);
    for (const char* kept : {"71-other.rules", "72-late.rules", "kmx.txt"})
        EXPECT_TRUE(fs::exists(Rules() / kept)) << kept;
}

TEST_F(SetupKmx40Dialog, RefusesARulesFolderThatLeadsOutOfTheRoot) {
    const testing_support::TempFolder outside;
    // With etc as a link, the path of the rules still begins with the root but ends up in the
    // other folder.
    fs::create_directory_symlink(outside.path(), root_ / "etc");
    const QString status = Install(*Dialog());
    EXPECT_TRUE(status.contains(QStringLiteral("leads outside"))) << status.toStdString();
    // No folders may be created on the far side of the link either, so the refusal has to come
    // before any are made.
    EXPECT_TRUE(fs::is_empty(outside.path()));
}

// The superuser is what "/" needs; a test that runs as the superuser drops to "nobody" in a child
// process first, so that not even a fault could write the real /etc.
TEST_F(SetupKmx40Dialog, RefusesTheSystemRootWithoutTheSuperusersRights) {
    // The child may run as "nobody", who must still be able to read the setup files in this
    // folder.
    fs::permissions(Data(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    // In this style gtest starts the test program afresh for the child instead of going on in a
    // fork of a process that has already loaded Qt.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path data = Data();
    // The group is dropped before the user, because after setuid the process no longer has the
    // right to change its group. If dropping fails the child ends with 2, which does not match the
    // expected 0. The child prints status and reason to stderr, where the pattern looks for 5004
    // and the text about the superuser.
    EXPECT_EXIT(
        {
            constexpr uid_t kNobody = 65534;
            if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) std::_Exit(2);
            setenv("ORVANE_DATA_DIR", data.c_str(), 1);
            struct Progress : setupkmx::SetupProgress {
                // The child uses DriverSetup without a dialog, so progress reports have nowhere to
                // go and are discarded.
                void SetRange(int, int) override {}
                void Step() override {}
                void ShowStatus(int) override {}
            } progress;
            setupkmx::DriverSetup setup({"/", false});
            setup.NameSettingsFile();
            const setupkmx::SetupOutcome outcome = setup.Install(progress);
            std::fprintf(stderr, "%d %s\n", outcome.status, outcome.reason.c_str());
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "5004 writing the rules of / needs the superuser's rights");
}

TEST_F(SetupKmx40Dialog, ShowsItsTextsInTheSystemsLanguage) {
    // The platform label ends with the machine name, which differs between systems, so the
    // expected text asks uname for it.
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    const auto english = Dialog();
    EXPECT_EQ(english->windowTitle(), QStringLiteral("KX USB drivers setup V2.4 [For KMX7720]"));
    EXPECT_EQ(Control<QLabel>(*english, CSetupKmx40Dlg::kPlatformControl)->text(),
              QStringLiteral("Current OS type: Linux ") + QString::fromUtf8(names.machine));
    EXPECT_EQ(Control<QPushButton>(*english, CSetupKmx40Dlg::kSetupControl)->text(), QStringLiteral("Setup"));
    EXPECT_EQ(Control<QPushButton>(*english, CSetupKmx40Dlg::kExitControl)->text(), QStringLiteral("Exit"));
    EXPECT_EQ(Control<QLabel>(*english, CSetupKmx40Dlg::kLabelControl)->text(), QStringLiteral("Description:"));
    // Before Setup: what it will write, and that it needs the superuser.
    const QString instructions = Control<QLabel>(*english, CSetupKmx40Dlg::kInstructionsControl)->text();
    // The path lies below the test's root, which shows that the text is put together from the
    // dialog's options and is not fixed.
    EXPECT_TRUE(instructions.contains(QString::fromStdString(OurRules().string()))) << instructions.toStdString();
    EXPECT_TRUE(instructions.contains(QStringLiteral("sudo"))) << instructions.toStdString();

    // Set before the second dialog is built, since the texts are expected in the language in force
    // at that time.
    environment_.Set("LC_ALL", "zh_CN.UTF-8");
    const auto chinese = Dialog();
    EXPECT_EQ(chinese->windowTitle(), QString::fromUtf8("KX USB 驱动安装 V2.4 [适用于 KMX7720 控制器]"));
    EXPECT_EQ(Control<QPushButton>(*chinese, CSetupKmx40Dlg::kSetupControl)->text(), QString::fromUtf8("安装"));
    EXPECT_TRUE(Control<QLabel>(*chinese, CSetupKmx40Dlg::kInstructionsControl)
                    ->text()
                    .contains(QString::fromStdString(OurRules().string())));

    // Settings without the title's words: a title without an empty bracket.
    environment_.Set("LC_ALL", "C");
    WriteBytes(Data() / "KXSetupCfg.ini", "[SetupDriver]\r\nFile0=KMX7720.INF\r\n");
    EXPECT_EQ(Dialog()->windowTitle(), QStringLiteral("KX USB drivers setup V2.4"));
}

// A failure's whole reason shows, however long, and the bar does not claim the setup went through.
TEST_F(SetupKmx40Dialog, AFailureShowsItsWholeReasonAndLeavesTheBarShort) {
    fs::remove(Data() / "KXSetupCfg.ini");
    // With the settings and both INF files gone the reason lists several names. The test looks for
    // one from the second folder, which a cut-off text could lose.
    for (const char* folder : {"KXUSBamd64", "KXUSBX86"}) fs::remove(Data() / folder / "KMX7720.INF");
    const auto dialog = Dialog();
    // The label gets its real size only when the window is laid out, and the height check below
    // depends on that.
    dialog->show();
    const QString status = Install(*dialog);
    EXPECT_TRUE(status.contains(QStringLiteral("KXUSBX86/KMX7720.INF"))) << status.toStdString();
    const auto* label = Control<QLabel>(*dialog, CSetupKmx40Dlg::kStatusControl);
    // heightForWidth gives the height the wrapped text needs at the label's present width;
    // anything less would hide lines.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    const auto* progress = dialog->findChild<QProgressBar*>();
    EXPECT_LT(progress->value(), progress->maximum());
}

TEST_F(SetupKmx40Dialog, OpensItsAboutBoxThroughTheModalRunner) {
    const auto dialog = Dialog();
    ASSERT_EQ(dialog->actions().size(), 1);
    EXPECT_EQ(dialog->actions().front()->text(), QStringLiteral("&About SetupKmx40..."));
    // The answer has to be waiting before the action is triggered, because the about box is modal
    // and trigger() returns only after it has closed.
    ui::ModalScript::Instance().Answer(QDialog::Accepted);
    dialog->actions().front()->trigger();
    ASSERT_EQ(ui::ModalScript::Instance().Asked().size(), 1u);
    EXPECT_EQ(ui::ModalScript::Instance().Asked()[0].kind, ui::AskedPrompt::Kind::Dialog);
    EXPECT_EQ(ui::ModalScript::Instance().Asked()[0].text, QStringLiteral("About SetupKmx40..."));
}

// udev's own reading of the file, where this system's udev can check one (systemd 254 or later).
TEST_F(SetupKmx40Dialog, WritesARulesFileThatUdevAccepts) {
    // A udevadm that does not know "verify" ends with an error, and the test is then skipped, not
    // failed.
    if (!testing_support::RunCommand("udevadm verify --help >/dev/null 2>&1"))
        GTEST_SKIP() << "no \"udevadm verify\" here: it needs systemd 254 or later (Debian 12 has 252)";
    ASSERT_EQ(Install(*Dialog()), kDone);
    // The file is checked at its place below the temporary root, so nothing needs to be installed
    // on the system.
    EXPECT_TRUE(testing_support::RunCommand("udevadm verify " + testing_support::Quoted(OurRules()) + " 2>&1"));
}

}  // namespace
