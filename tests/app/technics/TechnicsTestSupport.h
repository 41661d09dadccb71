#pragma once
// The setting of the technics tests: a data folder of their own, the program's texts in English,
// and every message box answered through the door and recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/program/ProgramResources.h"
#include "platform/ui/ModalRunner.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace technics_test {

class TechnicsTest : public shell_test::DataFolderTest {
protected:
    void SetUp() override {
        resources_ = orvane::MakeProgramResourceManager();
        resources_->Init(shell::kProgramModuleWord);
        g_ResourceManager = resources_.get();
        ui::ModalScript::Instance().Start();
    }
    void TearDown() override {
        ui::ModalScript::Instance().Stop();
        g_ResourceManager = nullptr;
    }

    static const std::vector<ui::AskedPrompt>& Asked() { return ui::ModalScript::Instance().Asked(); }
    // The texts of the message boxes shown so far.
    static std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& prompt : Asked()) texts.push_back(prompt.text.toStdString());
        return texts;
    }

private:
    std::unique_ptr<shell::ResourceManager> resources_;
};

}  // namespace technics_test
