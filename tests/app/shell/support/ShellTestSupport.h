#pragma once
// Helpers of the shell's tests: a fresh data folder per test, an application object for the
// widget tests, environment variables set for one test, and file contents.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace shell_test {

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Every test starts in an empty data folder of its own, in English.
class DataFolderTest : public testing::Test {
protected:
    std::filesystem::path DataFolder() const { return folder_.path(); }
    std::filesystem::path SettingsFile() const { return folder_ / "syscfg.INI"; }
    std::filesystem::path LanguageFile() const { return folder_ / "language.ini"; }

private:
    testing_support::TempFolder folder_;
    ScopedEnvironment dataFolder_{"ORVANE_DATA_DIR", folder_.path().string()};
    ScopedEnvironment language_{"LC_ALL", "C.UTF-8"};
};

inline std::string ReadFileText(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

inline void WriteFileText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// One application object for the widget tests of a test program, made before the first test
// and destroyed after the last. Register it with
//   testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment)
// from a static initialiser of one source of the test program.
class QtApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "shell-test";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<QApplication> application_;
};

}  // namespace shell_test
