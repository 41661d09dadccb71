// The built program started as a person starts it, offscreen and in a data folder of its own: it
// comes up (its instance lock is held and it has written its settings), also from a damaged
// settings or language file, and ends with code 0 and no sanitizer report when a second copy
// answered Yes asks it to.
//
// The copy runs from a program folder of its own, which holds a stand-alone-controller library
// that binds, so that no message box holds the start-up.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <filesystem>
#include <string>

#include "app/shell/program/InstanceCheck.h"
#include "platform/ui/ModalRunner.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

testing::Environment* const kApplication = testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

constexpr int kStartTimeoutMilliseconds = 120000;

// The program, its libraries and the stand-in controller library in one folder.
void MakeProgramFolder(const fs::path& folder) {
    const fs::path built = fs::path(ORVANE_PROGRAM).parent_path();
    fs::copy_file(ORVANE_PROGRAM, folder / "Orvane");
    for (const auto& entry : fs::directory_iterator(built))
        if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), folder / entry.path().filename());
    fs::copy_file(KMX50LS_STUB, folder / "libkmx50ls.so");
}

bool IsUp(const fs::path& dataFolder) {
    return shell::IsInstanceRunning(dataFolder) &&
           shell_test::ReadFileText(dataFolder / "syscfg.INI").find("MainFaceType") != std::string::npos;
}

struct StartCase {
    const char* name;
    const char* damagedFile;  // null: none
    std::string damage;
};

class ProgramStart : public testing::TestWithParam<StartCase> {};

TEST_P(ProgramStart, ComesUpAndEndsCleanlyWhenASecondCopyAnsweredYesAsks) {
    testing_support::TempFolder program;
    testing_support::TempFolder data;
    MakeProgramFolder(program.path());
    if (const char* damaged = GetParam().damagedFile)
        shell_test::WriteFileText(data / damaged, GetParam().damage);

    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORVANE_DATA_DIR", QString::fromStdString(data.path().string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    copy.setProcessEnvironment(environment);
    copy.setProgram(QString::fromStdString((program / "Orvane").string()));
    copy.start();
    ASSERT_TRUE(copy.waitForStarted(10000));
    for (int waited = 0; !IsUp(data.path()) && waited < kStartTimeoutMilliseconds; waited += 100) {
        if (copy.state() == QProcess::NotRunning) break;
        QThread::msleep(100);
    }
    ASSERT_TRUE(IsUp(data.path())) << copy.readAllStandardError().toStdString();

    {
        shell_test::ScopedEnvironment folder("ORVANE_DATA_DIR", data.path().string());
        ui::ModalScript::Instance().Start();
        ui::ModalScript::Instance().Answer(IDYES);
        EXPECT_EQ(shell::CheckRunningInstances("Orvane", "end it?"), 1);
        shell::ReleaseInstance();
        ui::ModalScript::Instance().Stop();
    }
    ASSERT_TRUE(copy.waitForFinished(60000));
    const std::string errors = copy.readAllStandardError().toStdString();
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy.exitCode(), 0) << errors;
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error"})
        EXPECT_EQ(errors.find(report), std::string::npos) << errors;
    // The view was there: its end stored the drawing's logical origin.
    EXPECT_NE(shell_test::ReadFileText(data / "syscfg.INI").find("LogicOrgPositionX"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Settings, ProgramStart,
                         // The damaged settings are text (broken sections and lines): the program
                         // then writes its keys, which tells the test that it is up.
                         testing::Values(StartCase{"Fresh", nullptr, {}},
                                         StartCase{"DamagedSettings", "syscfg.INI",
                                                   "[ApplicationSetting\r\nMainFace\r\n==\r\n]]]\r\n[=]\r\nFlashDelayTime=x\r\n"},
                                         StartCase{"DamagedLanguage", "language.ini",
                                                   std::string("\x00\xff[[Vorlix_ResourceString\x01=\n=\x80\x81]\r\n", 34)}),
                         [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

}  // namespace
