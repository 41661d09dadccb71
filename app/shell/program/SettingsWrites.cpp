#include "app/shell/program/SettingsWrites.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>

#include <mutex>
#include <optional>
#include <utility>

#include "app/shell/program/ProgramResources.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/ProfileWriteBack.h"
#include "platform/win/TextCodec.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

constexpr int kSettingsMessageCaption = 174;
constexpr int kSettingsNotSavedText = 61742;

struct Report {
    std::mutex mutex;
    std::optional<std::string> noted;  // the first failure of the run, until it is shown
    bool told = false;
};

Report& SettingsReport() {
    static Report report;
    return report;
}

// Through the localisation manager while it exists; at the end of the program, when it is gone,
// the built-in text in the system's language.
QString SettingsMessageText(int number) {
    if (g_ResourceManager) return QString::fromStdString(ProgramText(number));
    const int language = win::SystemLanguageId() == kChineseLanguage ? kChineseLanguage : kEnglishLanguage;
    const std::string* text = OrvaneResources().FindString(number, language);
    return text ? QString::fromStdString(*text) : QString();
}

}  // namespace

void InstallSettingsWriteReport() {
    win::SetProfileWriteFailureHandler(
        [](const win::ProfileWriteFailure& failure) { NoteSettingsWriteFailure(failure.reason); });
}

void NoteSettingsWriteFailure(const std::string& reason) {
    {
        Report& report = SettingsReport();
        std::lock_guard lock(report.mutex);
        if (report.told || report.noted) return;
        report.noted = reason;
    }
    // Shown by the user-interface thread, between events: a write may fail deep inside a step
    // that a box must not interrupt, and in the writer thread.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, &ShowSettingsWriteFailure, Qt::QueuedConnection);
}

void ShowSettingsWriteFailure() {
    std::string reason;
    {
        Report& report = SettingsReport();
        std::lock_guard lock(report.mutex);
        if (report.told || !report.noted) return;
        report.told = true;
        reason = *std::exchange(report.noted, std::nullopt);
    }
    // Loading a text may write it to the language file, which may fail too: that failure finds
    // the report told.
    const QString text = SettingsMessageText(kSettingsNotSavedText).arg(QString::fromStdString(reason));
    MessageBox(nullptr, text, SettingsMessageText(kSettingsMessageCaption), MB_OK | MB_ICONWARNING);
}

void ForgetSettingsWriteReport() {
    Report& report = SettingsReport();
    std::lock_guard lock(report.mutex);
    report.noted.reset();
    report.told = false;
}

}  // namespace orvane
