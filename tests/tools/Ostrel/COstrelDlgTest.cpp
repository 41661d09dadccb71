// The version check dialog offscreen: the USB controller's versions through the simulated
// libkmx50ls.so, the mismatch rule, the PCI board's flash information, the variant board's mode
// and uploads, a board that never boots or that another program holds, Auto Match's need of a
// check of the same card type, the About entry and a program path that cannot be read.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/drivers/BoardLock.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/drivers/kmx40ra.h"
#include "platform/drivers/kmx50ls.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/Clock.h"
#include "tests/support/TempFolder.h"
#include "tools/Ostrel/COstrelDlg.h"

namespace {

// Drives the version check dialog the way a user would: a card type is picked in the combo "1002",
// VersionCheck, AutoMatch or a menu action runs, and the prompts recorded by ModalScript are
// compared with the expected ones, along with the version getters and field texts. The simulated
// library and boards, the clock rate and the prompt script are process-wide, so the fixture sets
// them before a test and puts them back after it. Widgets need a QApplication, so one is made on
// first use and left alive; its argc and argv are static because Qt keeps referring to them.
void EnsureOstrelApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_ostrel";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class OstrelDialog : public testing::Test {
protected:
    void SetUp() override {
        EnsureOstrelApplication();
        setenv("LC_ALL", "en_US.UTF-8", 1);
        Kmx50_sim_reset();
        ra_sim_reset();
        drv::SimulatedBoard::Reset();
        drv::BoardOptions options;
        options.bootDelay = std::chrono::milliseconds(0);
        options.version = 0x03000412;
        options.hardwareVersion = 0x02000001;
        options.flashInfo[0] = 0x1234ABCD;
        drv::SimulatedBoard::Configure(options);
        win::SetClockRate(10);
        ui::ModalScript::Instance().Start();
    }
    void TearDown() override {
        ui::ModalScript::Instance().Stop();
        win::SetClockRate(1);
        drv::SimulatedBoard::Reset();
        Kmx50_sim_reset();
        ra_sim_reset();
        unsetenv("LC_ALL");
    }
    // Gives the texts in the order they were asked since the last Start, so a test that calls
    // Start again compares only what follows.
    static std::vector<std::string> Asked() {
        std::vector<std::string> texts;
        for (const ui::AskedPrompt& prompt : ui::ModalScript::Instance().Asked())
            texts.push_back(prompt.text.toStdString());
        return texts;
    }
    // Edit fields are found by their object name, a control number as text. The result is used
    // without a null check, so the number must belong to a QLineEdit of the dialog.
    static std::string Field(const ostrel::COstrelDlg& dialog, const char* number) {
        return dialog.findChild<QLineEdit*>(number)->text().toStdString();
    }
    // The type must be spelled exactly as in the list: setCurrentText on a list that cannot be
    // edited leaves the selection alone when no item matches.
    static void Select(ostrel::COstrelDlg& dialog, const char* type) {
        dialog.findChild<QComboBox*>("1002")->setCurrentText(type);
    }
};

const std::string kMismatch =
    "The DLL can not be used on this board!\nPlease contact with the provider to update your system.";

// The upper three bytes of library and firmware must agree. 0x04000412 against 0x04000512 compares
// 0x040004 with 0x040005 and warns. Firmware 0x05000412 fails the check itself, and the zero
// version that remains then mismatches too, hence two messages in that order.
TEST_F(OstrelDialog, UsbControllerVersionsAndTheMismatchRule) {
    const struct {
        int library, firmware;
        std::vector<std::string> messages;
    } cases[] = {
        {0x0300040C, 0x04000412, {kMismatch}},  // the library's upper bytes differ from the firmware's
        {0x0400040C, 0x04000412, {}},           // 4.0.4.12 against 4.0.4.18 belong together
        {0x04000412, 0x04000512, {kMismatch}},
        {0x04000412, 0x05000412, {"Checking Failed!\nPlease ensure the KMX7720 is Working well!", kMismatch}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        // Starting again drops the prompts of the case before, so each case is compared with its
        // own messages only.
        ui::ModalScript::Instance().Start();
        Kmx50_sim_set_answer("lib_ver", c.library);
        Kmx50_sim_set_answer("board_ver", c.firmware);
        Kmx50_sim_set_answer("card_number", 0x00A1B2C3);
        ostrel::COstrelDlg dialog;
        dialog.VersionCheck();
        EXPECT_EQ(Asked(), c.messages);
        // A firmware counts as read when its top byte is 4. 0x04000512 is therefore still shown
        // although it mismatches, while 0x05000412 leaves version and card number at zero.
        const bool read = c.firmware >> 24 == 4;
        EXPECT_EQ(dialog.FirmwareVersion(), read ? static_cast<uint32_t>(c.firmware) : 0u);
        EXPECT_EQ(Field(dialog, "1008"), read ? " 00a1b2c3" : " 00000000");
    }
}

TEST_F(OstrelDialog, PciBoardFlashWordsGiveItsVersions) {
    // No library answer is set here, so later prompts are left open and only the first one is
    // compared.
    ostrel::COstrelDlg dialog;
    Select(dialog, "KMX40-RB");
    dialog.VersionCheck();
    EXPECT_EQ(dialog.FirmwareVersion(), 0x03000412u);
    EXPECT_EQ(dialog.SerialNumber(), 0x1234ABCDu);
    EXPECT_EQ(dialog.HardwareVersion(), 0x02000001u);
    // Each byte is printed in decimal, padded with a space to two places: 03 00 04 12 becomes " 3.
    // 0. 4.18".
    EXPECT_EQ(Field(dialog, "1006"), " 3. 0. 4.18");
    // The reset message, then the library beside the program answers its own version.
    ASSERT_FALSE(Asked().empty());
    EXPECT_EQ(Asked().front(), "DSP软复位等待...");
}

// The variant board is opened, takes its mode by a download and is opened again (the reset
// message twice); its firmware, hardware version and serial number come by three uploads, and an
// upload whose sum is spoiled is asked again.
TEST_F(OstrelDialog, VariantBoardTakesItsModeAndAnswersThreeUploads) {
    // Starting from the current options keeps the hardware version and serial number of SetUp,
    // which are expected again below.
    drv::BoardOptions options = drv::SimulatedBoard::Options();
    options.exchangeFirmware = true;
    options.version = 0x03000418;
    drv::SimulatedBoard::Configure(options);
    drv::SimulatedBoard::InjectFault(drv::BoardFault::BadTransferSum);
    ra_sim_set_answer("ra_get_lib_ver", 0x0300040C);
    ostrel::COstrelDlg dialog;
    Select(dialog, "KMX40-RA");
    dialog.VersionCheck();
    // No mismatch message may follow: 0x0300040C and 0x03000418 share the upper bytes 0x030004.
    EXPECT_EQ(Asked(), (std::vector<std::string>{"DSP软复位等待...", "DSP软复位等待..."}));
    EXPECT_EQ(dialog.LibraryVersion(), 0x0300040Cu);
    EXPECT_EQ(dialog.FirmwareVersion(), 0x03000418u);
    EXPECT_EQ(dialog.HardwareVersion(), 0x02000001u);
    EXPECT_EQ(dialog.SerialNumber(), 0x1234ABCDu);
    EXPECT_EQ(Field(dialog, "1008"), " 1234abcd");
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> downloads;
    std::vector<std::pair<uint32_t, int>> uploadEndings;
    // The trace also holds other kinds of records. Of the exchanges, channel 1 carries the
    // downloads, kept with their words, and channel 2 the uploads, kept with the event that ended
    // them.
    for (const drv::TraceRecord& record : drv::SimulatedBoard::Trace()) {
        if (record.kind != drv::TraceKind::Exchange) continue;
        if (record.channel == 1) downloads.emplace_back(record.opcode, record.words);
        if (record.channel == 2) uploadEndings.emplace_back(record.opcode, record.event);
    }
    EXPECT_EQ(downloads, (std::vector<std::pair<uint32_t, std::vector<uint32_t>>>{{0x60000, {4096}}}));
    // The spoiled sum ends the first 0xFF020000 with event 5, so the same opcode is asked again
    // and ends with 4. Three uploads thus leave four records.
    EXPECT_EQ(uploadEndings, (std::vector<std::pair<uint32_t, int>>{
                                 {0xFF020000, 5}, {0xFF020000, 4}, {0xFF030000, 4}, {0xFF000300, 4}}));
}

TEST_F(OstrelDialog, ABoardThatNeverBootsOrIsHeldIsNotLoaded) {
    // The card type is put straight before the text with no space between, so "KMX40-RBCard" is
    // the expected spelling.
    const std::string kCardLoad = "KMX40-RBCard Load Failed!\nPlease Ensure the card is working well!";
    {
        drv::BoardOptions options = drv::SimulatedBoard::Options();
        options.neverBoots = true;
        drv::SimulatedBoard::Configure(options);
        ostrel::COstrelDlg dialog;
        Select(dialog, "KMX40-RB");
        // The wait is measured on the win clock, whose rate SetUp changed, so these three seconds
        // need not be three real ones.
        const int64_t start = win::CalendarSeconds();
        dialog.VersionCheck();
        EXPECT_GE(win::CalendarSeconds() - start, 3);
        // Only the last prompt is compared, because others may come before the failure.
        EXPECT_EQ(Asked().back(), kCardLoad);
    }
    // The first dialog is gone by now. The reset also takes back neverBoots, so the lock is what
    // stops the second dialog.
    drv::SimulatedBoard::Reset();
    ui::ModalScript::Instance().Start();
    // This lock stands for the other program. It stays held to the end of the test, so the
    // dialog's check runs entirely against a taken board.
    drv::BoardLock other;
    ASSERT_TRUE(other.Acquire(0));
    ostrel::COstrelDlg dialog;
    Select(dialog, "KMX40-RC");
    dialog.VersionCheck();
    // Exactly one prompt and an empty trace show that the refusal comes before the reset message
    // and before any access to the board.
    EXPECT_EQ(Asked(), std::vector<std::string>{"KMX40-RCCard Load Failed!\nPlease Ensure the card is working well!"});
    EXPECT_TRUE(drv::SimulatedBoard::Trace().empty());
}

TEST_F(OstrelDialog, AutoMatchNeedsACheckOfTheSelectedType) {
    Kmx50_sim_set_answer("board_ver", 0x04000412);
    ostrel::COstrelDlg dialog;
    dialog.VersionCheck();
    // The check above ran for the type selected at the start. Changing the type afterwards makes
    // its result unusable for AutoMatch.
    Select(dialog, "KMX40-RB");
    // Drops any prompt of the version check, so the one compared below comes from AutoMatch.
    ui::ModalScript::Instance().Start();
    dialog.AutoMatch();
    EXPECT_EQ(Asked(), std::vector<std::string>{"Get The Card Information Failed!\n"});
}

// The window's menu ends in the About entry, which opens the About box of the program.
TEST_F(OstrelDialog, AboutEntryOpensTheAboutBox) {
    ostrel::COstrelDlg dialog;
    const QList<QAction*> entries = dialog.actions();
    // Asserted rather than expected, since the entries are indexed right after.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0]->isSeparator());
    EXPECT_EQ(entries[1]->text(), QString::fromUtf8("关于 Ostrel(&A)..."));
    QString shown;
    // The answer must be in place before the trigger, which returns only once the box is closed.
    // The label is read inside the callback, while the box still exists.
    ui::ModalScript::Instance().Answer(IDOK, [&shown](QDialog& box) { shown = box.findChild<QLabel*>()->text(); });
    entries[1]->trigger();
    EXPECT_EQ(Asked(), std::vector<std::string>{"关于 Ostrel"});
    EXPECT_EQ(shown, "Ostrel Version 1.0");
}

// Without its own path the program warns; with it, the folder is the program's.
TEST_F(OstrelDialog, AnUnreadableProgramPathIsASystemError) {
    testing_support::TempFolder folder;
    ostrel::COstrelDlg dialog(nullptr, folder.path());
    EXPECT_EQ(dialog.ProgramFolderOf(folder / "missing"), std::filesystem::path());
    // The failed read gives an empty path and one warning. The count is asserted first because the
    // prompt is indexed below.
    ASSERT_EQ(ui::ModalScript::Instance().Asked().size(), 1u);
    EXPECT_EQ(Asked()[0], "System error!\nPlease reinstall the program!");
    EXPECT_EQ(ui::ModalScript::Instance().Asked()[0].type, MB_ICONWARNING);
    // The folder is taken from the target of the link, not from where the link lies: "program"
    // sits in the temporary folder but yields /usr/bin.
    std::filesystem::create_symlink("/usr/bin/env", folder / "program");
    EXPECT_EQ(dialog.ProgramFolderOf(folder / "program"), std::filesystem::path("/usr/bin"));
    // Still one prompt, so the successful read added none.
    EXPECT_EQ(ui::ModalScript::Instance().Asked().size(), 1u);
}

}  // namespace
