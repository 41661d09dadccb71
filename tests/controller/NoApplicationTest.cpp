// A process without an application object has no windows to show a box in: reports go to the
// history only.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "controller/ErrorReport.h"
#include "controller/LibraryState.h"
#include "controller/kmx40ls.h"
#include "platform/ui/ModalRunner.h"

namespace {

TEST(ErrorReportWithoutApplication, KeepsTheCodeOnly) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    kmx::ResetLibraryState();
    ui::ModalScript::Instance().Start();
    kmx::report_fatal_error(kmx::kCommandTransferFailed);
    kmx::report_fatal_error(kmx::kDeviceStartFailed);
    EXPECT_TRUE(ui::ModalScript::Instance().Asked().empty());
    EXPECT_EQ(get_err(1), 0x10002);
    EXPECT_EQ(get_err(2), 0x20001);
    ui::ModalScript::Instance().Stop();
}

}  // namespace
