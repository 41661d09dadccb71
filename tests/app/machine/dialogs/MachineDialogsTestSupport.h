/*
 * Lets a test act on a dialog by control number and then check what was shown and stored. Modal
 * prompts are answered from a queue, so a test calls AnswerDialog before the action that opens the
 * prompt, in the order the prompts will appear. The queue and the record of shown prompts live in
 * one shared ModalScript, which tests start afresh for each case.
 */
#pragma once
// The setting of the machine dialogs' tests: the machine tests' data folder, English texts and
// the modal door answered from a queue, with the dialogs' controls driven by number, settings
// read back through the profile reader and through Python's configparser.
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ModalRunner.h"
#include "platform/win/Profile.h"
#include "shell/localisation/ControlNumbers.h"
#include "tests/app/machine/MachineTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunCommand.h"

namespace machine_dialogs_test {

using SettingKey = std::pair<std::string, std::string>;

// Gives null both when the number is not found and when the control is of another class, so
// callers that dereference it at once rely on the dialog having it.
template <typename Widget>
Widget* ControlOf(const QWidget& dialog, int number) {
    return qobject_cast<Widget*>(shell::FindControl(&dialog, number));
}

inline std::string TextOf(const QWidget& dialog, int number) {
    const QWidget* control = shell::FindControl(&dialog, number);
    return control ? shell::WindowText(control) : "<no control>";
}

// Replaces the whole text at once, without key events. A failed ASSERT here ends this helper but
// not the calling test, which goes on with the field unchanged.
inline void Type(QWidget& dialog, int number, const std::string& text) {
    auto* edit = ControlOf<QLineEdit>(dialog, number);
    ASSERT_NE(edit, nullptr) << number;
    edit->setText(QString::fromStdString(text));
}

// Sends a real press and release, so the button's own handling runs, and it may open or close a
// dialog before this returns.
inline void Click(QWidget& dialog, int number) {
    auto* button = ControlOf<QAbstractButton>(dialog, number);
    ASSERT_NE(button, nullptr) << number;
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void Choose(QWidget& dialog, int number, int item) {
    auto* list = ControlOf<QComboBox>(dialog, number);
    ASSERT_NE(list, nullptr) << number;
    list->setCurrentIndex(item);
}

// The message boxes shown so far, as "caption: text".
inline std::vector<std::string> ShownMessageBoxes() {
    std::vector<std::string> shown;
    // The record also holds the dialogs that were asked, so they are filtered out to leave a list
    // that can be compared with the expected boxes.
    for (const auto& asked : ui::ModalScript::Instance().Asked())
        if (asked.kind == ui::AskedPrompt::Kind::MessageBox)
            shown.push_back((asked.caption + ": " + asked.text).toStdString());
    return shown;
}

class DialogTest : public machine_test::MachineTest {
protected:
    // The next modal dialog gets `answer` after `prepare` ran on it.
    static void AnswerDialog(int answer, std::function<void(QDialog&)> prepare = {}) {
        ui::ModalScript::Instance().Answer(answer, std::move(prepare));
    }
    static std::vector<std::string> MessageBoxes() { return ShownMessageBoxes(); }
    static std::vector<std::string> NoMessage() { return {}; }
    static std::vector<std::string> ParameterError() { return {"Message: Parameter error!"}; }
    // The default text tells an absent key apart from one stored as empty.
    std::string Stored(const std::string& section, const std::string& key) const {
        return win::GetPrivateProfileString(section, key, "<missing>", SettingsFile());
    }
    // The keys as Python's configparser reads the settings file; "<missing>" for a key it lacks.
    std::map<SettingKey, std::string> StoredAsPythonReadsIt(const std::vector<SettingKey>& keys) const {
        const std::filesystem::path script = DataFolder() / "read_keys.py";
        // Interpolation is off so that a percent sign in a value is read as it stands, and strict
        // is off so that repeated sections or keys do not stop the reading.
        testing_support::WriteBytes(script,
                                    "import configparser, sys\n"
                                    "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
                                    "c.read(sys.argv[1], encoding='utf-8')\n"
                                    "for pair in sys.argv[2:]:\n"
                                    "    s, k = pair.split('/')\n"
                                    "    print(c.get(s, k, fallback='<missing>'))\n");
        std::string command =
            "/usr/bin/python3 " + testing_support::Quoted(script) + " " + testing_support::Quoted(SettingsFile());
        // The script splits each argument at its slash and takes exactly two parts, and the shell
        // sees it in single quotes, so a section or key must contain neither character.
        for (const auto& [section, key] : keys) command += " '" + section + "/" + key + "'";
        const auto output = testing_support::RunCommand(command);
        std::map<SettingKey, std::string> values;
        // A failed run gives an empty map, so a caller using at() gets an exception and not a
        // wrong value.
        if (!output) return values;
        std::size_t start = 0;
        // The script prints one line per key in the order asked, so lines are matched to keys by
        // position. Output that ends early leaves the remaining keys out of the map.
        for (const SettingKey& key : keys) {
            const std::size_t end = output->find('\n', start);
            if (end == std::string::npos) break;
            values[key] = output->substr(start, end - start);
            start = end + 1;
        }
        return values;
    }
};

}  // namespace machine_dialogs_test
