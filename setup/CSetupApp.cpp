/*
 * Reads the installer's command line and runs the main dialog once, either for an operator or with
 * prepared answers. In an unattended run the answers are queued in the shared ModalScript before
 * the dialog is made, and the prompts it recorded are printed before it is stopped.
 */
#include "setup/CSetupApp.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QStringList>

#include <cstdio>

#include "platform/ui/ModalRunner.h"
#include "setup/CSetupDlg.h"
#include "setup/SetupSession.h"
#include "shell/localisation/ControlNumbers.h"

namespace setup {
namespace {

// One item that is no number rejects the whole list, while empty items are dropped: "1,,6" gives 1
// and 6.
std::optional<std::vector<int>> ParseAnswers(const QString& list) {
    std::vector<int> answers;
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int answer = item.trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
        answers.push_back(answer);
    }
    return answers;
}

void PressControl(QDialog& dialog, int number) {
    if (auto* button = qobject_cast<QAbstractButton*>(shell::FindControl(&dialog, number))) button->click();
}

// Works on a copy, because replace changes the string in place.
std::string OneLine(const QString& text) {
    return QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n")).toStdString();
}

void PrintAskedPrompts() {
    for (const ui::AskedPrompt& prompt : ui::ModalScript::Instance().Asked())
        std::printf("%s\t%s\t%d\n", OneLine(prompt.caption).c_str(), OneLine(prompt.text).c_str(), prompt.answer);
    std::fflush(stdout);
}

}  // namespace

std::optional<SetupOptions> ParseSetupOptions(const QStringList& arguments) {
    SetupOptions options;
    // The first argument is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Both options take a value, so a last argument without one is refused whatever it is.
        if (i + 1 >= arguments.size()) return std::nullopt;
        if (argument == QLatin1String("--media")) {
            options.mediaFolder = QFile::encodeName(arguments[++i]).toStdString();
        } else if (argument == QLatin1String("--answers")) {
            options.answers = ParseAnswers(arguments[++i]);
            if (!options.answers) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

int CSetupApp::Run() {
    // The dialogs use SetupSession::Current(), so the session is made before them and outlives
    // them.
    SetupSession session(options_.mediaFolder);
    ui::ModalScript& script = ui::ModalScript::Instance();
    if (options_.answers) {
        script.Start();
        for (int answer : *options_.answers)
            script.Answer(answer, [answer](QDialog& dialog) { PressControl(dialog, answer); });
    }
    {
        // The inner block destroys the dialog before the prompts are printed and the script stops.
        CSetupDlg dialog;
        dialog.Create();
        ui::RunModal(dialog);
    }
    if (options_.answers) {
        PrintAskedPrompts();
        script.Stop();
    }
    return 0;
}

}  // namespace setup
