// What a handler lets escape into the event loop reaches the operator as a message and the
// program goes on: uncaught, it ended the program (a barcode's refused serial number from the
// panel's Calculate and Start).
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>

#include "app/shell/program/GuardedApplication.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/ModalRunner.h"

namespace {

class GuardedApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "guarded-application-test";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<orvane::GuardedApplication>(argc, argv);
    }
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<orvane::GuardedApplication> application_;
};

[[maybe_unused]] testing::Environment* const kApplication =
    testing::AddGlobalTestEnvironment(new GuardedApplicationEnvironment);

class GuardedApplicationTest : public testing::Test {
protected:
    void SetUp() override { ui::ModalScript::Instance().Start(); }
    void TearDown() override { ui::ModalScript::Instance().Stop(); }
};

// Through a timer, the way the program's own timers and posted calls run: a mouse or key event
// that an exception cuts short leaves the toolkit's bookkeeping of that event behind, so the
// handlers of buttons, menus and keys guard themselves (GuardSlot), and this is what is left when
// one does not.
TEST_F(GuardedApplicationTest, AFailureThatEscapesAHandlerIsSaidAndTheProgramGoesOn) {
    QWidget window;
    int reached = 0;
    QTimer::singleShot(0, &window, [&reached] {
        ++reached;
        throw com::ComError(E_FAIL, GUID_NULL, "the serial number 105 cannot be encoded");
    });
    for (int n = 0; n < 50 && reached == 0; ++n) QTest::qWait(10);
    ASSERT_EQ(reached, 1);
    const auto& asked = ui::ModalScript::Instance().Asked();
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0].kind, ui::AskedPrompt::Kind::MessageBox);
    EXPECT_EQ(asked[0].text.toStdString(), "the serial number 105 cannot be encoded");
    // The event loop still runs.
    bool later = false;
    QTimer::singleShot(0, [&later] { later = true; });
    for (int n = 0; n < 50 && !later; ++n) QTest::qWait(10);
    EXPECT_TRUE(later);
}

}  // namespace
