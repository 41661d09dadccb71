// The toolkit's own dialogs in the program's language, from the translations the system installs.
#include "app/shell/program/ToolkitTranslation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLibraryInfo>

#include "shell/localisation/ResourceCatalogue.h"
#include "tests/support/TempFolder.h"

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

QString Translated(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

// Chinese gets the file dialog's, the print dialog's and the standard buttons' texts in Chinese;
// English needs nothing; a folder without the translation leaves the toolkit English.
TEST(ToolkitTranslation, ChineseGetsTheToolkitsDialogsInChineseAndEnglishKeepsThem) {
    App();
    testing_support::TempFolder empty;
    EXPECT_FALSE(orvane::InstallToolkitTranslation(App(), shell::kChineseLanguage,
                                                   QString::fromStdString(empty.path().string())));
    EXPECT_FALSE(orvane::InstallToolkitTranslation(App(), shell::kEnglishLanguage));
    EXPECT_EQ(Translated("QFileDialog", "Save As"), "Save As");

    ASSERT_TRUE(orvane::InstallToolkitTranslation(App(), shell::kChineseLanguage))
        << "no qtbase_zh_CN.qm in " << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString()
        << " (package qt6-translations-l10n)";
    const struct {
        const char* context;
        const char* text;
        const char* chinese;
    } cases[] = {
        {"QFileDialog", "Save As", "另存为"},
        {"QFileDialog", "Look in:", "查找范围："},
        {"QPrintDialog", "Print", "打印"},
        {"QPlatformTheme", "Cancel", "取消"},
    };
    for (const auto& c : cases) EXPECT_EQ(Translated(c.context, c.text).toStdString(), c.chinese) << c.text;
}

}  // namespace
