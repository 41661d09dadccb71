// The debug window: made by the debug switch of software.ini in the working folder, its dump
// file in the data folder, Cancel, and its saved position.
#include <QPushButton>
#include <QWidget>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "controller/DebugWindow.h"
#include "platform/win/Registry.h"
#include "tests/controller/BoardFixture.h"

namespace {

using namespace kmx;
namespace fs = std::filesystem;

// Gives each case a private folder that is both the working folder, where software.ini is read,
// and the data folder, where the dump goes. The process id in its name keeps test programs running
// side by side apart.
class DebugWindowTest : public kmx::testing::BoardTest {
protected:
    // The base class has already loaded the library once, before the folder change; the cases load
    // it again through LoadWith to have their own software.ini read.
    void SetUp() override {
        BoardTest::SetUp();
        folder_ = fs::temp_directory_path() / ("kmx40ls_debug_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        previous_ = fs::current_path();
        fs::current_path(folder_);
        setenv("ORVANE_DATA_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        // The window goes first, while its folders still exist, and the switch is cleared so that
        // later library calls do not make it again. The old working folder is restored before the
        // temporary one is removed.
        DestroyDebugWindow();
        State().debug_switch = 0;
        fs::current_path(previous_);
        unsetenv("ORVANE_DATA_DIR");
        fs::remove_all(folder_);
        BoardTest::TearDown();
    }

    // The library loads with this software.ini, then the application's thread calls it.
    static void LoadWith(const char* ini) {
        // The temporary stream closes at the end of this statement, so the file is complete when
        // the library reads it.
        std::ofstream("software.ini") << ini;
        OnLibraryLoad();
        // Any result will do here: the call is made because the window appears on a library call,
        // not on loading.
        check_done(2);
    }

    // Buttons are found by object name, for example control13 for Save. Without a window the
    // result is null, so cases check it before clicking.
    static QPushButton* Button(int id) {
        return DebugWindow() ? DebugWindow()->findChild<QPushButton*>(QStringLiteral("control%1").arg(id)) : nullptr;
    }

    fs::path folder_, previous_;
};

TEST_F(DebugWindowTest, SwitchOffMakesNoWindow) {
    LoadWith("[x]\r\nDEBUGWIN=0\r\n");
    EXPECT_EQ(DebugWindow(), nullptr);
    // A missing file must act like a switch that is off.
    fs::remove("software.ini");
    OnLibraryLoad();
    check_done(2);
    EXPECT_EQ(DebugWindow(), nullptr);
}

TEST_F(DebugWindowTest, SaveWritesTheDumpInTheDataFolder) {
    LoadWith("DEBUGWIN=1\r\n");
    ASSERT_NE(DebugWindow(), nullptr);
    EXPECT_TRUE(DebugWindow()->isVisible());
    EXPECT_EQ(DebugWindow()->windowTitle(), QStringLiteral("Debug Window [1%]"));
    ASSERT_NE(Button(13), nullptr);
    // Queued before the click, since Save opens its box inside click().
    ui::ModalScript::Instance().Answer(1);
    Button(13)->click();
    std::ifstream file(folder_ / "KMX40RCDB.DAT", std::ios::binary);
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    const std::string dump = text.str();
    EXPECT_EQ(dump.substr(0, dump.find('\n')), "[KMX40-RC 调试信息]");
    // Blocks are separated by empty lines: header, date and time, version and serial number.
    size_t third = dump.find("\n\n");
    // The second search starts behind the first empty line, and the final 2 skips the second one,
    // so the index lands on the first digit of the version.
    third = dump.find("\n\n", third + 2) + 2;
    EXPECT_EQ(dump.substr(third, 8), "03000412");
    ASSERT_FALSE(ui::ModalScript::Instance().Asked().empty());
    EXPECT_NE(ui::ModalScript::Instance().Asked().back().text.toStdString().find((folder_ / "KMX40RCDB.DAT").string()),
              std::string::npos);
}

TEST_F(DebugWindowTest, CancelHidesItForTheRun) {
    LoadWith("DEBUGWIN=1\r\n");
    ASSERT_NE(Button(10), nullptr);
    Button(10)->click();
    EXPECT_FALSE(DebugWindow()->isVisible());
    // Counter refreshes still reach the hidden window's text, and never show it again.
    for (int i = 0; i < 2100; ++i) CountCounter(5);
    // Delivers updates still waiting in the event queue, which could otherwise show the window
    // after the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(DebugWindow()->isVisible());
}

TEST_F(DebugWindowTest, PositionIsKeptOnTheScreenOnly) {
    LoadWith("DEBUGWIN=1\r\n");
    ASSERT_NE(DebugWindow(), nullptr);
    DebugWindow()->move(20, 30);
    // Destroying the window is what writes its position to the registry.
    DestroyDebugWindow();
    EXPECT_EQ(win::RegGetDword(win::RegistryRoot::CurrentUser, "Software\\kmx40ls\\Settings", "X"), 20u);
    EXPECT_EQ(win::RegGetDword(win::RegistryRoot::CurrentUser, "Software\\kmx40ls\\Settings", "Y"), 30u);
    check_done(2);
    ASSERT_NE(DebugWindow(), nullptr);
    EXPECT_EQ(DebugWindow()->pos(), QPoint(20, 30));
    // Off the screen: centred instead.
    DestroyDebugWindow();
    // This must follow DestroyDebugWindow, which would overwrite the value with the real position.
    // The registry holds -50 as the unsigned 0xFFFFFFCE, so it has to be read back as signed.
    win::RegSetDword(win::RegistryRoot::CurrentUser, "Software\\kmx40ls\\Settings", "X", static_cast<uint32_t>(-50));
    check_done(2);
    ASSERT_NE(DebugWindow(), nullptr);
    EXPECT_NE(DebugWindow()->pos(), QPoint(-50, 30));
}

}  // namespace
