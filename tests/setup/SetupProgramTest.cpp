// The built installer started as a person starts it, offscreen, on a copy of the media folder
// that the build assembles, with its answers scripted: the install folder holds the media less
// the installer, the real registration tool has registered the install's libraries, and both
// launchers are valid Desktop Entries that start the installed program. Nothing is written in the
// home folder outside the install folder and the two launcher folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "tests/app/shell/support/ShellTestSupport.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Quoted;
using testing_support::RunCommand;

// Generous: two registrations of the large libraries run in it, slow under the sanitizers on a busy machine.
constexpr int kRunTimeoutMilliseconds = 540000;

struct ProgramCase {
    const char* name;
    // A library of the media put in libMarrowby.so's place, or null.
    const char* marrowbyStandIn;
    const char* outcome;
};

class SetupProgram : public testing::TestWithParam<ProgramCase> {
protected:
    // The media by links: the installer replaces the files it writes (the settings file, copied
    // where hard links cannot reach), so the build's folder stays as it is.
    // Folders are made anew, since the installer walks no linked folder.
    void CopyMedia() {
        fs::create_directories(media_);
        for (const auto& entry : fs::recursive_directory_iterator(ORVANE_MEDIA_FOLDER)) {
            const fs::path copy = media_ / fs::relative(entry.path(), ORVANE_MEDIA_FOLDER);
            if (entry.is_directory()) {
                fs::create_directories(copy);
                continue;
            }
            std::error_code error;
            fs::create_hard_link(entry.path(), copy, error);
            if (!error) continue;
            if (entry.path().filename() == "syscfg.INI")
                fs::copy_file(entry.path(), copy);
            else
                fs::create_symlink(entry.path(), copy);
        }
        if (const char* standIn = GetParam().marrowbyStandIn) {
            fs::remove(media_ / "libMarrowby.so");
            fs::copy_file(media_ / standIn, media_ / "libMarrowby.so");
        }
        // The superuser's default folder lies outside the test's; anyone else's is in its home.
        if (::geteuid() == 0) {
            install_ = root_ / "opt/Orvane51";
            ASSERT_TRUE(
                win::WritePrivateProfileString("Setup", "InstallPath", install_.string(), media_ / "syscfg.INI"));
        }
    }

    std::string RunInstaller() {
        QProcess setup;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(home_.string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((home_ / ".local/share").string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home_ / ".config").string()));
        environment.insert("ORVANE_DATA_DIR", QString::fromStdString(data_.string()));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("LC_ALL", "C.UTF-8");
        setup.setProcessEnvironment(environment);
        setup.start(QString::fromStdString((media_ / "setup").string()),
                    {"--media", QString::fromStdString(media_.string()), "--answers", "1,1,1,1"});
        EXPECT_TRUE(setup.waitForFinished(kRunTimeoutMilliseconds));
        const std::string errors = setup.readAllStandardError().toStdString();
        EXPECT_EQ(setup.exitCode(), 0) << errors;
        for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error"})
            EXPECT_EQ(errors.find(report), std::string::npos) << errors;
        return setup.readAllStandardOutput().toStdString();
    }

    void ExpectValidLauncher(const fs::path& launcher) {
        const std::optional<std::string> validation = RunCommand("desktop-file-validate " + Quoted(launcher) + " 2>&1");
        ASSERT_TRUE(validation) << "desktop-file-validate refused " << launcher << " or is not installed";
        EXPECT_NE(shell_test::ReadFileText(launcher).find("\nExec=\"" + (install_ / "Orvane").string() + "\"\n"),
                  std::string::npos);
    }

    // Every file of the home folder lies in the install folder or in a launcher folder.
    void ExpectHomeWrittenOnlyWhereAllowed() {
        const std::vector<fs::path> allowed{install_, home_ / ".local/share/applications", home_ / "Desktop"};
        for (const auto& entry : fs::recursive_directory_iterator(home_)) {
            if (entry.is_directory()) continue;
            const std::string path = entry.path().string();
            bool inside = false;
            for (const fs::path& folder : allowed) inside = inside || path.rfind(folder.string() + "/", 0) == 0;
            EXPECT_TRUE(inside) << path;
        }
    }

    testing_support::TempFolder root_;
    fs::path media_ = root_ / "media";
    fs::path home_ = root_ / "home";
    fs::path data_ = root_ / "data";
    fs::path install_ = home_ / ".local/share/Orvane51";
};

TEST_P(SetupProgram, InstallsTheMediaRegistersTheLibrariesAndWritesTheLaunchers) {
    fs::create_directories(home_ / "Desktop");
    fs::create_directories(data_);
    CopyMedia();

    const std::string prompts = RunInstaller();
    EXPECT_NE(prompts.find(GetParam().outcome), std::string::npos) << prompts;
    ExpectHomeWrittenOnlyWhereAllowed();
    if (GetParam().marrowbyStandIn) {
        // The failure is the first word, and the install it stopped leaves nothing to start.
        EXPECT_EQ(prompts.find("Failed to register DLL"), prompts.find('\t') + 1) << prompts;
        EXPECT_FALSE(fs::exists(install_));
        EXPECT_FALSE(fs::exists(home_ / ".local/share/applications/Telmaro50.desktop"));
        EXPECT_FALSE(fs::exists(home_ / "Desktop/Telmaro50.desktop"));
        return;
    }

    // The installer writes nothing of its own into the media or the install: its texts are not
    // the program's, which makes its own language file.
    EXPECT_TRUE(RunCommand("diff -r -x setup " + Quoted(media_) + " " + Quoted(install_)))
        << RunCommand("diff -r -x setup " + Quoted(media_) + " " + Quoted(install_) + "; true").value_or("");
    // The default SHX font, which the standard text style of a drawing names.
    EXPECT_EQ(shell_test::ReadFileText(install_ / "shx/txt.shx").rfind("AutoCAD-86 shapes 1.0\r\n", 0), 0u);
    EXPECT_FALSE(fs::exists(install_ / "setup"));
    // The installed program's settings offer the five process types and describe the machine, the
    // table on the card's axes with the simulated board's switches, as its defaults do.
    for (const fs::path& settings : {install_ / "syscfg.INI", install_ / "syscfg.default.INI"}) {
        EXPECT_EQ(win::GetPrivateProfileString("Technics", "CreateTechnicsCodeNumber", "", settings), "5") << settings;
        EXPECT_EQ(win::GetPrivateProfileString("CreateTechnicsCode_4", "CreateTechnicsCodeName", "", settings),
                  "TECHNICS_PENCUT")
            << settings;
        EXPECT_EQ(win::GetPrivateProfileString("CoordSystem_0", "CoordSystem_Type", "", settings), "TWOAXIS")
            << settings;
        EXPECT_EQ(win::GetPrivateProfileString("MotionAxis_1", "MotionCard_axisOID", "", settings), "3") << settings;
        EXPECT_EQ(win::GetPrivateProfileString("SimulatedBoard", "TableSwitches", "", settings), "1") << settings;
    }

    shell_test::ScopedEnvironment registryFolder("ORVANE_DATA_DIR", data_.string());
    const std::vector<std::string> classes = win::RegEnumSubkeys(win::RegistryRoot::ClassesRoot, "CLSID");
    ASSERT_FALSE(classes.empty());
    bool uxFound = false;
    for (const std::string& clsid : classes) {
        const auto server =
            win::RegGetString(win::RegistryRoot::ClassesRoot, "CLSID\\" + clsid + "\\InprocServer32", "");
        ASSERT_TRUE(server) << clsid;
        EXPECT_EQ(server->rfind(install_.string() + "/", 0), 0u) << *server;
        uxFound = uxFound || *server == (install_ / "libUx.so").string();
    }
    EXPECT_TRUE(uxFound);

    const fs::path menuLauncher = home_ / ".local/share/applications/Telmaro50.desktop";
    const fs::path desktopLauncher = home_ / "Desktop/Telmaro50.desktop";
    ExpectValidLauncher(menuLauncher);
    ExpectValidLauncher(desktopLauncher);
    EXPECT_EQ(fs::status(desktopLauncher).permissions() & fs::perms::all, fs::perms(0755));
}

INSTANTIATE_TEST_SUITE_P(Media, SetupProgram,
                         testing::Values(ProgramCase{"StandAlone", nullptr, "Succeed in install !"},
                                         ProgramCase{"MarrowbyNoComponentLibrary", "libhalftone.so",
                                                     "Failed to install !"}),
                         [](const testing::TestParamInfo<ProgramCase>& info) { return info.param.name; });

}  // namespace
