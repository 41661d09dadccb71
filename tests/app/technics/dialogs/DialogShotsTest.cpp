// Pictures of every technics dialog and page in English and Chinese, for a look by eye; nothing is
// compared. Runs only when ORVANE_SHOTS_DIR names the folder for the pictures
// (scripts/dialog-shots.sh runs it under xvfb-run).
#include <QApplication>
#include <QPixmap>

#include <cstdlib>

#include "app/technics/dialogs/CutDialogs.h"
#include "app/technics/dialogs/EngraveDialogs.h"
#include "app/technics/dialogs/HitPointDialogs.h"
#include "app/technics/dialogs/PenDialogs.h"
#include "app/technics/processes/LaserEngraveTechnics.h"
#include "app/technics/processes/LaserGradeEngraveTechnics.h"
#include "app/technics/processes/LaserHitPointTechnics.h"
#include "app/technics/processes/OrvaneTechnics.h"
#include "app/technics/processes/PenCutTechnics.h"
#include "tests/app/technics/dialogs/DialogTestSupport.h"

namespace {

namespace dialogs = technics::dialogs;

// Saves a PNG of each listed dialog and page, once per language, from processes bound to the same
// layer of one settings twin. SetUp takes the target folder from the environment and skips before
// the base set-up when there is none; folder_ then stays empty, which tells TearDown to leave the
// base alone. The test makes new dialog objects for each language, and Shoot creates, shows, grabs
// and hides them one after another.
class DialogShotsTest : public dialog_test::DialogTest {
protected:
    void SetUp() override {
        const char* folder = std::getenv("ORVANE_SHOTS_DIR");
        // The skip returns from SetUp at once, but GoogleTest still calls TearDown. A variable set
        // to empty text counts as unset.
        if (!folder || !*folder) GTEST_SKIP() << "ORVANE_SHOTS_DIR is not set";
        folder_ = folder;
        DialogTest::SetUp();
    }
    void TearDown() override {
        if (!folder_.empty()) DialogTest::TearDown();
    }
    void Shoot(shell::TemplateDialog& dialog, const std::string& language) const {
        // A failed ASSERT leaves Shoot alone, so the loop still goes on to the next dialog.
        if (!dialog.IsCreated()) {
            ASSERT_TRUE(dialog.Create());
        }
        dialog.show();
        // Lets the pending layout and paint events run before the picture is taken.
        QApplication::processEvents();
        // Template 143 in English gives 143_en.png, so another run into the same folder replaces
        // the pictures.
        const auto path = folder_ / (std::to_string(dialog.TemplateNumber()) + "_" + language + ".png");
        EXPECT_TRUE(dialog.grab().save(QString::fromStdString(path.string())));
        dialog.hide();
    }
    std::filesystem::path folder_;
};

TEST_F(DialogShotsTest, EveryDialogAndPage) {
    std::filesystem::create_directories(folder_);
    // Above 0, so the machine has a second laser and the controls that depend on it are enabled in
    // the pictures.
    machine_.overlap = 5.0;
    auto cut = Bound<technics::OrvaneTechnics>();
    cut->circleSpeeds = {{0, 5, 30}, {5, 10, 50}};
    auto engrave = Bound<technics::LaserEngraveTechnics>();
    auto grade = Bound<technics::LaserGradeEngraveTechnics>();
    auto pen = Bound<technics::PenCutTechnics>();
    auto hit = Bound<technics::LaserHitPointTechnics>();
    technics::CircleSpeedRow row{0, 5, 30};
    technics::ScanBand band{0, 100, {25, 0, 40, 6000, 30, 1000, 0, 0}};
    for (const char* language : {"en", "zh"}) {
        // Declared inside the loop so that the locale holds while the dialogs are built and shot.
        // Comparing with a std::string compares the text, not the pointers.
        shell_test::ScopedEnvironment locale("LC_ALL", language == std::string("zh") ? "zh_CN.UTF-8" : "C.UTF-8");
        // Dialogs add the texts the language file lacks, so a file left from the English pass
        // would put English into the Chinese pictures.
        std::filesystem::remove(LanguageFile());
        cut->WriteGlobalSettings();
        dialogs::CCutOptionsDlg cutOptions(*cut, nullptr);
        dialogs::CCutAdvancedDlg cutAdvanced(*cut, nullptr);
        dialogs::CCutParamPage cutPage(*cut, nullptr);
        dialogs::CEngraveOptionsDlg engraveOptions(*engrave, nullptr);
        dialogs::CEngraveAdvancedDlg engraveAdvanced(*engrave, nullptr);
        dialogs::CEngraveParamPage engravePage(*engrave, nullptr);
        dialogs::CGradeEngraveOptionsDlg gradeOptions(*grade, nullptr);
        dialogs::CGradeEngraveParamPage gradePage(*grade, nullptr);
        dialogs::CScanBandDlg bandDialog(band, nullptr);
        dialogs::CPenOptionsDlg penOptions(*pen, nullptr);
        dialogs::CPenParamPage penPage(*pen, nullptr);
        dialogs::CCircleSpeedDlg circleDialog(row, dialogs::kLaserOutputCaption, nullptr);
        dialogs::CHoleOptionsDlg holeOptions(*hit, nullptr);
        dialogs::CHitPointAdvancedDlg hitAdvanced(*hit, nullptr);
        dialogs::CHitPointParamPage hitPage(*hit, nullptr);
        // The element type is spelled out because the addresses have different classes, from which
        // no common type could be deduced.
        for (shell::TemplateDialog* dialog : std::initializer_list<shell::TemplateDialog*>{
                 &cutOptions, &cutAdvanced, &cutPage, &engraveOptions, &engraveAdvanced, &engravePage, &gradeOptions,
                 &gradePage, &bandDialog, &penOptions, &penPage, &circleDialog, &holeOptions, &hitAdvanced, &hitPage})
            Shoot(*dialog, language);
    }
}

}  // namespace
