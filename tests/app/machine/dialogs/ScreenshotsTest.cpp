// Pictures of every machine dialog and page for a look by eye, written only when the folder
// ORVANE_SHOTS_DIR names is given (scripts/dialog-shots.sh runs it under xvfb-run for the
// platform's own look); nothing is compared.
#include <gtest/gtest.h>

#include <QPixmap>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/machine/coords/OneAxisCoordSystem.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/dialogs/CompanyPage.h"
#include "app/machine/dialogs/CutFrameOptionsDlg.h"
#include "app/machine/dialogs/DebugMsgDlg.h"
#include "app/machine/dialogs/OneAxisPage.h"
#include "app/machine/dialogs/PulseUnitCalcDlg.h"
#include "app/machine/dialogs/TwoAxisPage.h"
#include "tests/app/machine/dialogs/MachineDialogsTestSupport.h"

namespace machine {
namespace {

using namespace machine_dialogs_test;

// Walks a table of dialog makers, creating, showing and grabbing each dialog in turn and saving it
// as a PNG named after its entry. Without a target folder the test is skipped, so an ordinary run
// writes nothing. A dialog that cannot be created ends the run, while a picture that cannot be
// saved is reported and the rest still follow.
TEST_F(DialogTest, Screenshots) {
    const char* folder = std::getenv("ORVANE_SHOTS_DIR");
    if (!folder || !*folder) GTEST_SKIP() << "ORVANE_SHOTS_DIR is not set";
    // The two pages are built on these objects by reference, so they stand outside the loop and
    // outlive each dialog.
    OneAxisCoordSystem axis;
    TwoAxisCoordSystem table;
    // The table holds functions, not dialogs, so that one dialog exists at a time and is gone
    // before the next is built.
    const std::pair<const char*, std::function<std::unique_ptr<shell::TemplateDialog>()>> dialogs[] = {
        {"308_pulse_unit_calculator", [] { return std::make_unique<CPulseUnitCalcDlg>(); }},
        {"207_one_axis_page", [&] { return std::make_unique<COneAxisPage>(axis); }},
        {"8034_two_axis_page", [&] { return std::make_unique<CTwoAxisPage>(table); }},
        {"330_company_page", [] { return std::make_unique<CCompanyPage>(nullptr, nullptr); }},
        {"8260_cut_frame_options",
         [] {
             return std::make_unique<CCutFrameOptionsDlg>(CutFrameFields{"40.0", "40.0", "2.00", "5.0"}, true);
         }},
        {"185_debug_message",
         [] {
             auto window = std::make_unique<CDebugMsgDlg>();
             window->SetLinkInUse([] { return false; });
             return window;
         }},
    };
    for (const auto& [name, make] : dialogs) {
        auto dialog = make();
        ASSERT_TRUE(dialog->Create()) << name;
        if (auto* debug = dynamic_cast<CDebugMsgDlg*>(dialog.get())) debug->RefreshText();
        dialog->show();
        // Lets Qt handle the pending show, layout and paint events, so the picture has the
        // finished window.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(QString::fromUtf8(folder) + "/" + name + ".png")) << name;
    }
}

}  // namespace
}  // namespace machine
