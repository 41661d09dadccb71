/*
 * Loads the toolkit's Chinese catalogue and installs it on the application; the shorter overload
 * supplies the toolkit's own folder.
 */
#include "app/shell/program/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "shell/localisation/ResourceCatalogue.h"

namespace orvane {

bool InstallToolkitTranslation(QCoreApplication& application, int language, const QString& folder) {
    if (language != shell::kChineseLanguage) return false;
    // The application is the parent, so an installed translator lives until the application is
    // destroyed.
    auto* translator = new QTranslator(&application);
    // "qtbase" holds the dialogs' and buttons' texts; "qt" is a catalogue that only names it.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China),
                          QStringLiteral("qtbase"), QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        // Without this, a translator that did not load or install would stay as the application's
        // child until exit.
        delete translator;
        return false;
    }
    return true;
}

bool InstallToolkitTranslation(QCoreApplication& application, int language) {
    return InstallToolkitTranslation(application, language, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace orvane
