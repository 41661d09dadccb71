#pragma once
// What the technics dialog tests share: the program's texts, a data folder of the case's own, the
// modal door scripted (a dialog's answer runs a "person" who types and clicks), a machine whose
// main coordinate system is two-axis with a chosen second-laser distance, and the settings read
// back through the profile functions and through Python's configparser.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/program/ProgramSettings.h"
#include "app/technics/dialogs/TechnicsDialogs.h"
#include "app/technics/hooks/MachineCoordSystems.h"
#include "app/technics/processes/Technics.h"
#include "platform/win/Profile.h"
#include "shell/localisation/TemplateDialog.h"
#include "shell/widgets/COptionPage.h"
#include "shell/widgets/CPageTabCtrl.h"
#include "tests/app/technics/TechnicsTestSupport.h"
#include "tests/support/RunCommand.h"

namespace dialog_test {

class MainTwoAxisSystem : public technics::CoordSystemView, public technics::MachineCoordSystems {
public:
    std::int32_t GetId() const override { return 0; }
    std::int32_t GetType() const override { return technics::kTwoAxisSystem; }
    double GetXPulseLength() const override { return 0.01; }
    double GetYPulseLength() const override { return 0.01; }
    double GetOverlapLength() const override { return overlap; }
    technics::TwoAxisFields GetTwoAxisFields() const override { return {}; }
    const CoordSystemView* FindById(std::int32_t id) const override { return id == 0 ? this : nullptr; }
    const CoordSystemView* GetMain() const override { return this; }
    const CoordSystemView* GetAt(std::int32_t index) const override { return index == 0 ? this : nullptr; }

    std::optional<technics::MotionRange> GetMotionRange() const override { return range; }

    // OneAxisOverLapLength: a second laser head only above 0.
    double overlap = 0.0;
    // What its card runs; none (every value passes) unless a case sets it.
    std::optional<technics::MotionRange> range;
};

// One step of the person at a dialog.
using Person = std::function<void(shell::TemplateDialog&)>;

inline QWidget* Control(const shell::TemplateDialog& dialog, int control) {
    QWidget* widget = dialog.GetDlgItem(control);
    EXPECT_NE(widget, nullptr) << "control " << control;
    return widget;
}

// Types the text into the edit (replacing it), or chooses the item of a drop-down list; a
// disabled control takes nothing.
inline void Type(const shell::TemplateDialog& dialog, int control, const std::string& text) {
    QWidget* widget = Control(dialog, control);
    if (!widget || !widget->isEnabled()) return;
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
        list->setCurrentIndex(list->findText(QString::fromStdString(text)));
        EXPECT_GE(list->currentIndex(), 0) << text;
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->clear();
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
}

inline void Click(const shell::TemplateDialog& dialog, int control) {
    if (auto* button = qobject_cast<QAbstractButton*>(Control(dialog, control))) button->click();
}

inline std::string TextOf(const shell::TemplateDialog& dialog, int control) {
    QWidget* widget = Control(dialog, control);
    if (auto* list = qobject_cast<QComboBox*>(widget)) return list->currentText().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
    return {};
}

inline bool Enabled(const shell::TemplateDialog& dialog, int control) { return Control(dialog, control)->isEnabled(); }
inline bool Checked(const shell::TemplateDialog& dialog, int control) {
    auto* button = qobject_cast<QAbstractButton*>(Control(dialog, control));
    return button && button->isChecked();
}

// Values of a settings file as Python's configparser reads them, one per (section, key); "<missing>"
// for a key the file does not have.
inline std::vector<std::string> PythonIniValues(const std::filesystem::path& file,
                                                const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string program =
        "import configparser,sys\n"
        "c=configparser.RawConfigParser(strict=False)\n"
        "c.optionxform=str\n"
        "c.read(sys.argv[1],encoding='utf-8')\n"
        "for s,k in zip(sys.argv[2::2],sys.argv[3::2]): print(c.get(s,k,fallback='<missing>'))\n";
    std::string command = "/usr/bin/python3 -c \"" + program + "\" " + testing_support::Quoted(file);
    for (const auto& [section, key] : keys) command += " '" + section + "' '" + key + "'";
    const auto output = testing_support::RunCommand(command);
    EXPECT_TRUE(output.has_value()) << command;
    std::vector<std::string> values;
    std::string line;
    for (const char c : output.value_or("")) {
        if (c == '\n') {
            values.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    return values;
}

// What the person types into a control, or "click" to click it.
struct Typed {
    int control;
    std::string text;
};

class DialogTest : public technics_test::TechnicsTest {
protected:
    void SetUp() override {
        TechnicsTest::SetUp();
        technics::SetMachineCoordSystems(&machine_);
        technics::dialogs::InstallTechnicsDialogs();
        AllowAdvanced(true);
    }
    void TearDown() override {
        technics::SetMachineCoordSystems(nullptr);
        TechnicsTest::TearDown();
    }

    static void AllowAdvanced(bool allow) {
        orvane::WriteProfileString("ApplicationSetting", "UserHighConfige", allow ? "1" : "0");
    }
    // The next dialog is answered by the person's steps, in order.
    static void Answer(std::vector<Person> steps, int answer = 1) {
        ui::ModalScript::Instance().Answer(answer, [steps = std::move(steps)](QDialog& dialog) {
            auto& templated = dynamic_cast<shell::TemplateDialog&>(dialog);
            for (const Person& step : steps) step(templated);
        });
    }
    static Person Typing(int control, std::string text) {
        return [control, text = std::move(text)](shell::TemplateDialog& d) { Type(d, control, text); };
    }
    static Person Clicking(int control) {
        return [control](shell::TemplateDialog& d) { Click(d, control); };
    }
    static Person Looking(std::function<void(shell::TemplateDialog&)> look) { return look; }
    // The prompts asked so far: "D:<title>" for a dialog, "M:<text>|<caption>" for a message.
    static std::vector<std::string> Prompts() {
        std::vector<std::string> prompts;
        for (const auto& p : Asked())
            prompts.push_back(p.kind == ui::AskedPrompt::Kind::Dialog
                                  ? "D:" + p.text.toStdString()
                                  : "M:" + p.text.toStdString() + "|" + p.caption.toStdString());
        return prompts;
    }

    // Runs the dialog on the technics with the person's steps, then the OK button; its change flag
    // and the messages shown.
    template <class Dialog, class Technics>
    std::pair<int, std::vector<std::string>> Run(Technics& technics, const std::vector<Typed>& typed, int ok) {
        ui::ModalScript::Instance().Start();
        std::vector<Person> steps;
        for (const auto& [control, text] : typed)
            steps.push_back(text == "click" ? Clicking(control) : Typing(control, text));
        steps.push_back(Clicking(ok));
        Answer(steps);
        Dialog dialog(technics, nullptr);
        dialog.DoModal();
        std::vector<std::string> messages;
        for (const auto& prompt : Prompts())
            if (prompt.starts_with("M:")) messages.push_back(prompt);
        return {dialog.changeFlag, messages};
    }

    std::filesystem::path Twin() const { return DataFolder() / "WORK.ini"; }
    // A process type of the class bound to layer 10 of the case's settings twin. Its program
    // section as the first case's Init wrote it is given to later cases in one write, which
    // spares each case the key-by-key writes of the defaults.
    template <class T>
    std::unique_ptr<T> Bound() const {
        static win::ProfileKeyValues programSection;
        auto technics = std::make_unique<T>();
        if (!programSection.empty()) win::WritePrivateProfileSection(technics->code, programSection, SettingsFile());
        technics->Init(0);
        if (programSection.empty()) programSection = win::GetPrivateProfileSection(technics->code, SettingsFile());
        technics->BindLayer(Twin().string(), kLayer);
        return technics;
    }
    std::string Layer(const std::string& key) const {
        return win::GetPrivateProfileString(technics::LayerSectionOf(kLayer), key, "<missing>", Twin());
    }
    std::string Program(const std::string& section, const std::string& key) const {
        return win::GetPrivateProfileString(section, key, "<missing>", SettingsFile());
    }

    // The page of the process type, created in a page tab control as the machine options host it.
    std::unique_ptr<shell::COptionPage> HostPage(technics::Technics& technics, int expectedTemplate) {
        int templateId = 0;
        auto page = technics.CreateParameterPage(templateId);
        EXPECT_EQ(templateId, expectedTemplate);
        if (!page) return page;
        tabs_ = std::make_unique<shell::CPageTabCtrl>();
        tabs_->resize(700, 520);
        tabs_->AddPage("page", page.get(), templateId);
        EXPECT_TRUE(tabs_->CreatePages());
        return page;
    }

    static constexpr std::int32_t kLayer = 10;
    MainTwoAxisSystem machine_;
    std::unique_ptr<shell::CPageTabCtrl> tabs_;
};

}  // namespace dialog_test
