#pragma once
// A media folder, a home folder and an installer session of the test's own, with the prompts
// answered from a script.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QString>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ModalRunner.h"
#include "setup/CorelInstaller.h"
#include "setup/SetupSession.h"
#include "tests/app/shell/support/ShellTestSupport.h"
#include "tests/support/TempFolder.h"

namespace setup_test {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& text, fs::perms mode = fs::perms(0644)) {
    fs::create_directories(path.parent_path());
    shell_test::WriteFileText(path, text);
    fs::permissions(path, mode);
}

// The string number of a prompt's first line (the installer's English texts), 0 for none.
inline int TextNumber(const QString& text) {
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    for (int number = 101; number <= 141; ++number)
        if (!first.isEmpty() && setup::LoadText(number) == first) return number;
    return 0;
}

class SetupFixture : public testing::Test {
protected:
    void SetUp() override {
        // The other-users step of the vector-editor edition walks the folder that holds the
        // profiles and writes into the home folders it finds; the superuser's real check would
        // take the system's temporary folder for that folder when the tests run as root, and
        // write into the folders of whatever else runs meanwhile. Every case acts as another
        // user, inside its own folder; the one case about the superuser says so itself.
        ActAsAnotherUser();
        fs::create_directories(media_);
        fs::create_directories(home_ / "Desktop");
        // The registration tool of the fixture media: succeeds on whatever it is given.
        WriteFile(media_ / "uxregsvr", "#!/bin/sh\nexit 0\n", fs::perms(0755));
        ui::ModalScript::Instance().Start();
    }
    void TearDown() override {
        session_.reset();
        ui::ModalScript::Instance().Stop();
        ActAsAnotherUser();
    }

    void ActAsAnotherUser() {
        setup::SetOtherUsersSeam({[] { return false; }, root_.path().string()});
    }

    // The session starts once the media hold what the case needs.
    void StartSession() { session_ = std::make_unique<setup::SetupSession>(media_); }

    std::vector<int> AskedNumbers() const {
        std::vector<int> numbers;
        for (const ui::AskedPrompt& prompt : ui::ModalScript::Instance().Asked())
            numbers.push_back(TextNumber(prompt.text));
        return numbers;
    }
    std::vector<QString> AskedTexts() const {
        std::vector<QString> texts;
        for (const ui::AskedPrompt& prompt : ui::ModalScript::Instance().Asked()) texts.push_back(prompt.text);
        return texts;
    }

    static bool OwnerMayWrite(const fs::path& path) {
        return (fs::status(path).permissions() & fs::perms::owner_write) != fs::perms::none;
    }

    testing_support::TempFolder root_;
    fs::path media_ = root_ / "media";
    fs::path home_ = root_ / "home";
    fs::path install_ = root_ / "install";
    shell_test::ScopedEnvironment homeVariable_{"HOME", home_.string()};
    shell_test::ScopedEnvironment dataHome_{"XDG_DATA_HOME", (home_ / ".local/share").string()};
    shell_test::ScopedEnvironment configHome_{"XDG_CONFIG_HOME", (home_ / ".config").string()};
    shell_test::ScopedEnvironment language_{"LC_ALL", "C.UTF-8"};
    std::unique_ptr<setup::SetupSession> session_;
};

}  // namespace setup_test
