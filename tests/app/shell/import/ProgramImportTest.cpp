// The main program's format factory and its one report per read, with the program's own texts.
#include "app/shell/import/ProgramImport.h"

#include <gtest/gtest.h>

#include "app/shell/program/ProgramResources.h"
#include "platform/ui/ModalRunner.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace orvane {

using namespace ::shell;
namespace {

class ProgramImport : public shell_test::DataFolderTest {
protected:
    // Recording starts before the resource manager is made, so a prompt raised while it starts up
    // would be captured too. The factory's result is released into a raw global, which leaves
    // TearDown as the owner that must delete it.
    void SetUp() override {
        ui::ModalScript::Instance().Start();
        g_ResourceManager = orvane::MakeProgramResourceManager().release();
        g_ResourceManager->Init("Vorlix");
    }
    void TearDown() override {
        delete g_ResourceManager;
        g_ResourceManager = nullptr;
        ui::ModalScript::Instance().Stop();
    }
    static const std::vector<ui::AskedPrompt>& Asked() { return ui::ModalScript::Instance().Asked(); }
};

TEST_F(ProgramImport, TheFactoryReadsByTheProgramsRulesAndReports) {
    const kestrix::FileFormatFactory factory = orvane::MakeProgramFormatFactory();
    EXPECT_EQ(factory.rules, kestrix::ReaderRules::Program);
    ASSERT_TRUE(factory.problemReport);
    // An empty set of problems must ask nothing, so a read without trouble ends silently.
    factory.problemReport({});
    EXPECT_TRUE(Asked().empty());
}

TEST_F(ProgramImport, OneBoxNamesTheFirstOfEachKindAndCountsTheRest) {
    kestrix::ImportProblems problems;
    problems.textsWithoutOutline.Add("<b>x</b>");
    orvane::ReportImportProblems(problems);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].text, "(<b>x</b>)IDS_NOTFINDFONT_TEXT");
    EXPECT_EQ(Asked()[0].caption, "Message");
    EXPECT_EQ(Asked()[0].type, MB_OK | MB_ICONINFORMATION);

    for (int i = 0; i < 12; ++i) problems.missingImageFiles.Add("f" + std::to_string(i) + ".bmp");
    // The text problem is still in the set, so the second box holds both kinds, and the missing
    // files turn the icon from information to error.
    orvane::ReportImportProblems(problems);
    ASSERT_EQ(Asked().size(), 2u);
    QString expected = "(<b>x</b>)IDS_NOTFINDFONT_TEXT";
    // Twelve files were added: f0 to f9 each get a line of their own, and the last two, f10 and
    // f11, become "(+2)".
    for (int i = 0; i < 10; ++i) expected += QString("\nf%1.bmpFile not exist , read failed !").arg(i);
    EXPECT_EQ(Asked()[1].text, expected + "\n... (+2)");
    EXPECT_EQ(Asked()[1].type, MB_OK | MB_ICONERROR);

    // A long text shows its start.
    kestrix::ImportProblems longText;
    longText.textsWithoutOutline.Add(std::string(300, 'w'));
    ReportImportProblems(longText);
    // Of the 300 characters the first 120 are kept, and one ellipsis character follows.
    EXPECT_EQ(Asked().back().text, "(" + QString(120, 'w') + QChar(0x2026) + ")IDS_NOTFINDFONT_TEXT");
}

}  // namespace
}  // namespace orvane
