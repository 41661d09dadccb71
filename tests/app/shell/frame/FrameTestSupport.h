#pragma once
// What the frame tests share: the application object, a data folder per test, the message door
// scripted, the program's localisation manager, and a machine whose state a test sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/TarvelApp.h"
#include "app/shell/frame/MainFrame.h"
#include "app/shell/program/AppProfile.h"
#include "app/shell/program/InstanceCheck.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/DataSide.h"
#include "app/shell/services/MachineSide.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace frame_test {

inline testing::Environment* const kApplication =
    testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

class MachineDouble : public orvane::IdleMachine {
public:
    int State() const override { return state; }
    int Create() override {
        ++created;
        return 1;
    }
    int Save() override {
        ++savedTotal;
        return 1;
    }
    bool JobLiesOffTable() override {
        ++tableChecks;
        return offTable;
    }
    int state = orvane::kMachineIdle;
    int created = 0;
    // What the table check answers, and how often it was asked.
    bool offTable = false;
    int tableChecks = 0;
    // Counted across doubles, since the shut-down deletes the machine it saved.
    static inline int savedTotal = 0;
};

class FrameTest : public shell_test::DataFolderTest {
protected:
    void SetUp() override {
        ui::ModalScript::Instance().Start();
        g_ResourceManager = orvane::MakeProgramResourceManager().release();
        g_ResourceManager->Init("Vorlix");
        machine_ = new MachineDouble;
        g_Machine = machine_;
        g_DataApp = new orvane::EmptyDataSide;
        orvane::SetRegistryKey("Local AppWizard-Generated Applications");
    }
    void TearDown() override {
        frame_.reset();
        orvane::ShutDown();
        orvane::ReleaseInstance();
        ui::ModalScript::Instance().Stop();
    }

    // A frame built as the program builds it, for the face in the settings.
    orvane::CMainFrame& MakeFrame(const char* face = "0") {
        shell_test::WriteFileText(SettingsFile(), std::string("[ApplicationSetting]\r\nMainFaceType=") + face + "\r\n");
        frame_.reset();
        frame_ = std::make_unique<orvane::CMainFrame>();
        EXPECT_EQ(frame_->LoadFrame(248), 0);
        return *frame_;
    }

    // The program's start-up makes its own manager, data side and machine: the doubles go.
    void LeaveTheSidesToTheProgram() {
        delete g_ResourceManager;
        g_ResourceManager = nullptr;
        delete g_DataApp;
        g_DataApp = nullptr;
        delete g_Machine;
        g_Machine = nullptr;
    }
    // The data folder as the program starts one, from the defaults beside the program (the
    // machine and its board included), with no splash to wait for.
    void SeedTheShippedSettings() {
        std::filesystem::remove(SettingsFile());
        ASSERT_TRUE(orvane::SeedSettingsFromDefaults(win::ProgramFolder()));
        orvane::WriteProfileString("ApplicationSetting", "FlashDelayTime", "0");
    }

    const std::vector<ui::AskedPrompt>& Asked() const { return ui::ModalScript::Instance().Asked(); }

    MachineDouble* machine_ = nullptr;
    std::unique_ptr<orvane::CMainFrame> frame_;
};

}  // namespace frame_test
