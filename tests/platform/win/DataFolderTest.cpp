#include "platform/win/DataFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/platform/win/ScopedEnvironment.h"

namespace {

using Value = std::optional<std::string>;

TEST(DataFolder, ProgramFolderHoldsTheRunningProgram) {
    EXPECT_TRUE(std::filesystem::is_regular_file(win::ProgramFolder() / "test_platform_win"));
}

TEST(DataFolder, DataFolderIsTheEnvironmentFolderWhenSetElseTheProgramFolder) {
    testing_support::ScopedEnvironment environment;
    environment.Set("ORVANE_DATA_DIR", "/somewhere/data");
    EXPECT_EQ(win::DataFolder(), "/somewhere/data");
    environment.Set("ORVANE_DATA_DIR", "");
    EXPECT_EQ(win::DataFolder(), win::ProgramFolder());
    environment.Set("ORVANE_DATA_DIR", std::nullopt);
    EXPECT_EQ(win::DataFolder(), win::ProgramFolder());
}

TEST(DataFolder, UserConfigFolderFollowsDataFolderThenXdgThenHome) {
    struct Case {
        const char* what;
        Value dataDir, xdgConfigHome, home;
        const char* expected;
    };
    const Case cases[] = {
        {"data folder set", "/data", "/xdg", "/home/me", "/data"},
        {"xdg", std::nullopt, "/xdg", "/home/me", "/xdg/orvane"},
        {"empty data folder is unset", "", "/xdg", "/home/me", "/xdg/orvane"},
        {"home", std::nullopt, std::nullopt, "/home/me", "/home/me/.config/orvane"},
        {"empty xdg", std::nullopt, "", "/home/me", "/home/me/.config/orvane"},
        {"relative xdg is ignored", std::nullopt, "relative", "/home/me", "/home/me/.config/orvane"},
    };
    for (const Case& c : cases) {
        testing_support::ScopedEnvironment environment;
        environment.Set("ORVANE_DATA_DIR", c.dataDir);
        environment.Set("XDG_CONFIG_HOME", c.xdgConfigHome);
        environment.Set("HOME", c.home);
        EXPECT_EQ(win::UserConfigFolder(), c.expected) << c.what;
    }
}

}  // namespace
