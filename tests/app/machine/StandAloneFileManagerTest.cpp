// The stand-alone file manager's door: shown only over the stand-alone link, answering the
// dialog's result.
#include <gtest/gtest.h>

#include "app/machine/StandAloneFileManagerDlg.h"
#include "tests/app/technics/TechnicsTestSupport.h"

namespace machine {
namespace {

[[maybe_unused]] testing::Environment* const kQt = testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

using StandAloneFileManagerTest = technics_test::TechnicsTest;

TEST_F(StandAloneFileManagerTest, ShownOnlyOverTheLinkAndAnsweringTheDialogsResult) {
    ui::ModalScript::Instance().Answer(3);
    EXPECT_EQ(ShowStandAloneFileManager(0), 0);
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(ShowStandAloneFileManager(1), 3);
    ASSERT_EQ(Asked().size(), 1U);
    EXPECT_EQ(Asked()[0].kind, ui::AskedPrompt::Kind::Dialog);
    EXPECT_EQ(Asked()[0].text.toStdString(), "Stand-alone file manager");
}

}  // namespace
}  // namespace machine
