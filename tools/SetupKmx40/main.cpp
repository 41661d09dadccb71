// SetupKmx40: installs the udev rule that gives users the KMX7720 USB controller.
//
//   SetupKmx40 [--root DIR] [--reload]
//
// --root DIR writes the rule below DIR instead of "/" (image builds, tests), as the systemd tools'
// option of that name does; --reload asks udev to reload its rules also then. With the root "/"
// udev always reloads.
#include <QApplication>

#include <QFile>
#include <QStringList>
#include <clocale>

#include <cstdio>

#include "platform/ui/ModalRunner.h"
#include "tools/SetupKmx40/CSetupKmx40Dlg.h"

namespace {

constexpr int kUsageError = 2;

bool ParseOptions(const QStringList& arguments, setupkmx::SetupOptions& options) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--reload")) {
            options.reload = true;
        } else if (argument == QLatin1String("--root") && i + 1 < arguments.size()) {
            options.root = QFile::encodeName(arguments[++i]).toStdString();
        } else if (argument.startsWith(QLatin1String("--root=")) && argument.size() > 7) {
            options.root = QFile::encodeName(argument.mid(7)).toStdString();
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Qt has just set every category from the user's locale; numbers in files and rows keep the dot.
    std::setlocale(LC_NUMERIC, "C");
    setupkmx::SetupOptions options;
    if (!ParseOptions(QApplication::arguments(), options)) {
        std::fprintf(stderr, "usage: SetupKmx40 [--root DIR] [--reload]\n");
        return kUsageError;
    }
    setupkmx::CSetupKmx40Dlg dialog(options);
    ui::RunModal(dialog);
    return 0;
}
