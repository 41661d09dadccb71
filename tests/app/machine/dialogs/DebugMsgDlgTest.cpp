// The debug-message window: made by the machine once the dialogs are installed, refreshed by its
// 200 ms timer 4 with the controller library's debug text, empty while the stand-alone link is in
// use.
#include "app/machine/dialogs/DebugMsgDlg.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <memory>

#include "app/machine/Machine.h"
#include "app/machine/base/MachineWindows.h"
#include "app/machine/dialogs/MachineDialogs.h"
#include "controller/kmx40ls.h"
#include "tests/app/machine/dialogs/MachineDialogsTestSupport.h"

namespace machine {
namespace {

using namespace machine_dialogs_test;

using DebugMsgDlgTest = DialogTest;

// The library's text as a text box shows it: its CRLF line ends as line breaks.
std::string LibraryDebugText() {
    char text[2048] = {};
    get_debug_info(text);
    QString shown = QString::fromUtf8(text);
    shown.remove(QLatin1Char('\r'));
    return shown.toStdString();
}

std::string Shown(const CDebugMsgDlg& window) {
    const auto* box = ControlOf<QPlainTextEdit>(window, CDebugMsgDlg::kText);
    return box ? box->toPlainText().toStdString() : "<no text box>";
}

TEST_F(DebugMsgDlgTest, TheMachineMakesItOnceTheDialogsAreInstalled) {
    Machine machine;
    SetMachineWindowMaker(nullptr);
    EXPECT_EQ(machine.CreateDebugWindow(nullptr), nullptr);
    InstallMachineDialogs();
    QPointer<QWidget> window = machine.CreateDebugWindow(nullptr);
    auto* debug = dynamic_cast<CDebugMsgDlg*>(window.data());
    ASSERT_NE(debug, nullptr);
    // Refreshed once before it is shown, its timer running.
    EXPECT_FALSE(LibraryDebugText().empty());
    EXPECT_EQ(Shown(*debug), LibraryDebugText());
    ASSERT_NE(debug->RefreshTimer(), nullptr);
    EXPECT_TRUE(debug->RefreshTimer()->isActive());
    EXPECT_EQ(debug->RefreshTimer()->interval(), 200);
    EXPECT_EQ(debug->RefreshTimer()->objectName(), "4");
    EXPECT_TRUE(ControlOf<QPlainTextEdit>(*debug, CDebugMsgDlg::kText)->isReadOnly());
    window->close();  // a closed window goes
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    SetMachineWindowMaker(nullptr);
}

TEST_F(DebugMsgDlgTest, EachTickShowsTheLibrarysTextUnlessTheStandAloneLinkIsInUse) {
    for (const bool linked : {false, true, false}) {
        SCOPED_TRACE(linked);
        auto window = std::make_unique<CDebugMsgDlg>();
        window->SetLinkInUse([linked] { return linked; });
        ASSERT_TRUE(window->Create());
        EXPECT_EQ(Shown(*window), "");
        QSignalSpy tick(window->RefreshTimer(), &QTimer::timeout);
        ASSERT_TRUE(tick.wait(2000));
        EXPECT_EQ(Shown(*window), linked ? "" : LibraryDebugText());
    }
}

}  // namespace
}  // namespace machine
