#pragma once
// The toolkit's own texts in the program's language: the file dialogs, Print, Page Setup and
// Print Preview, and the standard buttons come from the toolkit, not from the resource scripts,
// and stayed English in a Chinese program. Debian ships their translations (qt6-translations-l10n).
#include <QString>

class QCoreApplication;

namespace orvane {

// Installs the toolkit's translation for the language (a language identifier, 2052 for Chinese)
// from the folder on the application, which keeps it. English needs none; false when none is
// installed, the program then showing the toolkit's texts in English.
bool InstallToolkitTranslation(QCoreApplication& application, int language, const QString& folder);
// The same from the folder the toolkit's own translations are installed in.
bool InstallToolkitTranslation(QCoreApplication& application, int language);

}  // namespace orvane
