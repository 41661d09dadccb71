// The stand-alone file manager over the simulated kmx50ls and its file store: the list with every
// file selected and the result, the configuration run once and left nowhere, the work downloaded
// under a name the controller takes, deletes, exports, a controller that does not answer, and a
// card type that is reported, never rewritten.
#include "app/machine/dialogs/StandAloneFileManagerDlg.h"

#include <gtest/gtest.h>

#include <QFileDialog>

#include <algorithm>
#include <optional>

#include "app/machine/base/MachineWindows.h"
#include "app/machine/dialogs/MachineDialogs.h"
#include "app/machine/output/ControllerProgramWriter.h"
#include "app/shell/commandtext/CommandTextWriters.h"
#include "app/shell/services/Kmx50LsDriver.h"
#include "app/shell/services/ProjectServices.h"
#include "app/technics/LaserDataApp.h"
#include "shell/widgets/CSortListCtrl.h"
#include "tests/app/machine/TwoAxisTestSupport.h"
#include "tests/app/machine/dialogs/MachineDialogsTestSupport.h"
#include "tests/app/shell/services/SimulatedKmx50.h"
#include "tests/app/shell/support/ShellTestSupport.h"
#include "tests/support/FileBytes.h"

namespace machine {
namespace {

namespace fs = std::filesystem;
using namespace machine_dialogs_test;
using Manager = CStandAloneFileManagerDlg;
using Lines = std::vector<std::string>;

// A work of the given layers without items.
class LayersOnly : public technics::WorkSource {
public:
    explicit LayersOnly(std::vector<std::int32_t> layers) : layers_(std::move(layers)) {}
    // Succeeds without touching a file, so a work can be named in the settings without existing on
    // disk.
    bool Open(const std::string&, IZvApplication*, int32_t) override { return true; }
    int ReadInfo(kestrix::ImportData& summary) override {
        // Each layer becomes one attribute table whose colour carries the layer's number, and the
        // summary takes ownership of it. An empty list gives a work without layers, which the
        // downloads must refuse.
        for (const std::int32_t layer : layers_) {
            auto table = std::make_unique<kestrix::AttribTable>();
            table->colour = layer;
            summary.tables.push_back(std::move(table));
        }
        return 1;
    }
    int ReadItems(int32_t, kestrix::GeoEntityList&) override { return 1; }

private:
    std::vector<std::int32_t> layers_;
};

// The fixture joins a machine on the recording card, a simulated controller behind the global
// driver, and a work made of bare layers. Program writing and project saving are replaced by
// hooks, so the tests see what the file manager itself decides: which controller calls it makes,
// in which order, and which files remain. A test usually stores files, opens a Manager, notes the
// length of the log, clicks a button and compares the calls made since.
class FileManagerTest : public machine_test::TwoAxisTest {
protected:
    void SetUp() override {
        TwoAxisTest::SetUp();
        // The binding comes first, because the simulation is a handle on the library that the
        // driver loads. A failure here is fatal, and the test body does not run.
        ASSERT_EQ(g_Kmx50LsDriver.Bind(), 0);
        simulated_.emplace();
        Library().Reset();
        Start();
        // The machine runs on the recording card; the file manager reads the card type the
        // controller's configuration is written for.
        Set("MotionCard_0", "MotionCard_Name", "Step40Card");
        // Stands in for the real work output with a single line, so a test can recognise the end
        // of the program by "WORK".
        SetWorkProgramHook([](shell::TextFile& file) {
            orvane::WriteCommandLine(file, "WORK");
            return 1;
        });
        // Records the mode of each save and gives back an answer the test chooses; 0 stands for a
        // save that failed.
        orvane::TheProjectOperations().saveProject = [this](int mode) {
            saves_.push_back(mode);
            return saveAnswer_;
        };
        UseWork("job.MAP", {10});
        ui::ModalScript::Instance().Start();
    }
    void TearDown() override {
        // The replacement captures this fixture, so it has to go before the fixture does.
        orvane::TheProjectOperations().saveProject = nullptr;
        SetWorkProgramHook(nullptr);
        // The global only borrows the data object, so it is cleared before the owner releases it.
        g_DataApp = nullptr;
        data_.reset();
        // The handle is dropped before the driver lets go of the library, the reverse of the order
        // in SetUp.
        simulated_.reset();
        g_Kmx50LsDriver.Unbind();
        machine_.Destroy();
        TwoAxisTest::TearDown();
    }
    // The data side of a work in the data folder ("" for an unnamed one) with those layers.
    void UseWork(const std::string& name, std::vector<std::int32_t> layers) {
        // Assigning the new object destroys the old one, so the global must not point at it in the
        // meantime.
        g_DataApp = nullptr;
        data_ = std::make_unique<technics::LaserDataApp>(std::make_unique<LayersOnly>(std::move(layers)));
        data_->Init();
        // An unnamed work keeps its empty name; joined to the folder it would become a path and no
        // longer count as unnamed.
        data_->SetWork(name.empty() ? name : (DataFolder() / name).string());
        g_DataApp = data_.get();
    }
    // Files downloaded into the controller before the test, named as given.
    void Store(const Lines& names) const {
        // The folder does not matter, since the controller lists a file under its bare name.
        for (const std::string& name : names) g_Kmx50LsDriver.DownloadWorkFile("/elsewhere/" + name);
    }
    // The names of the controller's files, in their numbers' order.
    static Lines Table() {
        // Asks the driver directly rather than the dialog, so a list that was not refreshed cannot
        // hide a wrong state. File numbers run from 1 to the count.
        std::int32_t first = 0, count = 0;
        g_Kmx50LsDriver.GetFileNum(&first, &count);
        Lines names;
        for (int number = 1; number <= count; ++number) {
            std::int32_t size = 0;
            std::string name;
            g_Kmx50LsDriver.OpenFile(static_cast<std::uint8_t>(number), &size, &name);
            names.push_back(name);
        }
        return names;
    }
    // The calls since the log held `from` lines that change the controller or run something.
    Lines Actions(std::size_t from) const {
        // Counting and opening files are left out, because the dialog makes these calls just to
        // read the list. What remains is compiling, downloading, deleting and running, so tests
        // can compare exact sequences without depending on how often the list is refilled.
        Lines actions;
        const Lines log = Library().Log();
        for (std::size_t n = from; n < log.size(); ++n)
            if (!log[n].starts_with("Kmx50_get_file_num") && !log[n].starts_with("Kmx50_open_file"))
                actions.push_back(log[n]);
        return actions;
    }
    std::string Data(const std::string& name) const { return (DataFolder() / name).string(); }
    // Gives each row as number, name and size, with "|selected" added when the whole row is
    // selected, for example "1|A.MOL|100|selected".
    static Lines ListRows(const Manager& dialog) {
        Lines rows;
        const shell::CSortListCtrl& list = *dialog.FileList();
        for (int row = 0; row < list.GetItemCount(); ++row)
            rows.push_back(list.GetItemText(row, 0) + "|" + list.GetItemText(row, 1) + "|" + list.GetItemText(row, 2) +
                           (list.selectionModel()->isRowSelected(row, {}) ? "|selected" : ""));
        return rows;
    }
    static void AnswerFileDialog(const fs::path& path) {
        // The path is captured by value, because the function runs later, when the dialog opens.
        // The cast is not checked, so the next prompt really has to be a file dialog.
        ui::ModalScript::Instance().Answer(QDialog::Accepted, [path](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            files.setDirectory(QString::fromStdString(path.parent_path().string()));
            files.selectFile(QString::fromStdString(path.filename().string()));
        });
    }
    static void AnswerMessage(int answer) { ui::ModalScript::Instance().Answer(answer); }
    static Lines MessageBoxes() { return ShownMessageBoxes(); }
    const shell_test::SimulatedKmx50& Library() const { return *simulated_; }
    // Any answer but 0 is a failure, so a file count that answers 1 looks like a controller that
    // is not there.
    void ControllerSilent() const { Library().SetAnswer("Kmx50_get_file_num", 1); }

    // Opened once the driver has loaded the library.
    std::optional<shell_test::SimulatedKmx50> simulated_;
    std::unique_ptr<technics::LaserDataApp> data_;
    std::vector<int> saves_;
    int saveAnswer_ = 1;
};

TEST_F(FileManagerTest, TheListShowsEveryFileSelectedAndTheResultIsTheFirstSelected) {
    Store({"A.MOL", "B.MOL"});
    Manager dialog(machine_, 1);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Stand-alone file manager");
    EXPECT_EQ(dialog.FileList()->horizontalHeaderItem(1)->text().toStdString(), "Filename");
    // A freshly filled list has every row selected, which is why the result just below is file 1.
    EXPECT_EQ(ListRows(dialog), (Lines{"1|A.MOL|100|selected", "2|B.MOL|200|selected"}));
    EXPECT_EQ(dialog.Result(), 1);
    dialog.FileList()->clearSelection();
    dialog.FileList()->selectRow(1);
    // Row 1 is the second row, and the result is the file's number, so it is 2. With nothing
    // selected it is -1.
    EXPECT_EQ(dialog.Result(), 2);
    dialog.FileList()->clearSelection();
    EXPECT_EQ(dialog.Result(), -1);
    // In mode 0 the result is 0, even for a dialog that was never created.
    EXPECT_EQ(Manager(machine_, 0).Result(), 0);

    ControllerSilent();
    // Refilling against a silent controller empties the list and raises no message.
    dialog.FillFileList();
    EXPECT_TRUE(ListRows(dialog).empty());
    EXPECT_EQ(MessageBoxes(), Lines{});
}

// Shown only in mode 1, answering the selection however it is closed.
TEST_F(FileManagerTest, ThePanelsDoorShowsItOnlyInModeOne) {
    // The panel reaches the file manager through an installed maker. It is global, so it is taken
    // out again at the end of the test.
    InstallMachineDialogs();
    Store({"A.MOL", "B.MOL"});
    // Neither mode opens anything, and both answer 0.
    for (const int mode : {0, 2}) EXPECT_EQ(RunStandAloneFileManager(machine_, mode, nullptr), 0) << mode;
    EXPECT_TRUE(Asked().empty());
    // Even when cancelled, the dialog answers with the first selected file, which is 1 as all rows
    // start out selected.
    ui::ModalScript::Instance().Answer(IDCANCEL);
    EXPECT_EQ(RunStandAloneFileManager(machine_, 1, nullptr), 1);
    ui::ModalScript::Instance().Answer(IDCANCEL, [](QDialog& dialog) {
        auto& manager = dynamic_cast<Manager&>(dialog);
        manager.FileList()->clearSelection();
        manager.FileList()->selectRow(1);
        // Closing the window takes another way out than a button, yet it must give the selected
        // number, 2, as the result.
        manager.close();
        EXPECT_EQ(manager.result(), 2);
    });
    EXPECT_EQ(RunStandAloneFileManager(machine_, 1, nullptr), 2);
    ASSERT_EQ(Asked().size(), 2U);
    EXPECT_EQ(Asked()[0].kind, ui::AskedPrompt::Kind::Dialog);
    SetMachineWindowMaker(nullptr);
}

// Old copies go once the new one is there, from the highest number down (the controller numbers
// the files after a deleted one lower); the configuration runs once and is deleted again.
TEST_F(FileManagerTest, DownloadCfgRunsTheConfigurationOnceAndLeavesNoCopy) {
    struct Case {
        const char* name;
        Lines stored;
        Lines actions;
        Lines after;
    };
    // In the second row the old copies are files 2 and 3, B.MOL is 4 and the new copy is 5.
    // Deleting 3 and then 2 leaves A.MOL, B.MOL and the new copy as 1, 2 and 3, so file 3 is run
    // and deleted. Deleting 2 first would move CFG.MOL down to 2, and the next delete of 3 would
    // hit B.MOL.
    const Case cases[] = {
        {"no old copy",
         {"A.MOL", "B.MOL"},
         {"Kmx50_compile_work_file(" + Data("CFG.TXT") + ")", "Kmx50_download_work_file(" + Data("CFG.MOL") + ")",
          "Kmx50_control_func(1)", "Kmx50_del_file(3)"},
         {"A.MOL", "B.MOL"}},
        {"old copies side by side",
         {"A.MOL", "cfg.mol", "CFG.MOL", "B.MOL"},
         {"Kmx50_compile_work_file(" + Data("CFG.TXT") + ")", "Kmx50_download_work_file(" + Data("CFG.MOL") + ")",
          "Kmx50_del_file(3)", "Kmx50_del_file(2)", "Kmx50_control_func(1)", "Kmx50_del_file(3)"},
         {"A.MOL", "B.MOL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library().Reset();
        Store(c.stored);
        Manager dialog(machine_, 1);
        ASSERT_TRUE(dialog.Create());
        // Taken after Create, so the calls that filled the list at opening do not count.
        const std::size_t from = Library().Log().size();
        AnswerMessage(IDYES);
        Click(dialog, Manager::kDownloadCfg);
        EXPECT_EQ(Actions(from), c.actions);
        const Lines log = Library().Log();
        // The search runs over the full log, not the filtered one, because the call just before
        // the run is an open, which Actions leaves out.
        const auto run = std::find(log.begin(), log.end(), "Kmx50_control_func(1)");
        ASSERT_NE(run, log.end());
        EXPECT_EQ(*(run - 1), "Kmx50_open_file(3)");  // the new copy follows the two kept files
        EXPECT_EQ(Table(), c.after);
        // The text and the compiled program stay on disk; only the controller's copy is deleted.
        EXPECT_TRUE(fs::exists(DataFolder() / "CFG.TXT"));
        EXPECT_TRUE(fs::exists(DataFolder() / "CFG.MOL"));
        EXPECT_EQ(ListRows(dialog).size(), c.after.size());
    }

    // No: nothing written, nothing sent.
    fs::remove(DataFolder() / "CFG.TXT");
    Manager dialog(machine_, 1);
    ASSERT_TRUE(dialog.Create());
    const std::size_t from = Library().Log().size();
    AnswerMessage(IDNO);
    Click(dialog, Manager::kDownloadCfg);
    EXPECT_EQ(Actions(from), Lines{});
    EXPECT_FALSE(fs::exists(DataFolder() / "CFG.TXT"));
}

TEST_F(FileManagerTest, DownloadCurrentSendsTheWorkUnderANameTheControllerTakes) {
    struct Case {
        const char* name;
        const char* work;  // "" unnamed
        Lines stored;
        int replaceAnswer;    // 0: not asked
        std::string program;  // "" nothing downloaded
        Lines after;
    };
    // The title is upper-cased, a title with a blank becomes LASER and an unnamed work becomes
    // AAA. Existing files match in either case, so "job.mol" brings up the question for JOB.MOL.
    // After a Yes the new copy is added at the end and the old one deleted, which leaves A.MOL in
    // front of JOB.MOL.
    const Case cases[] = {
        {"plain title", "job.MAP", {"A.MOL"}, 0, Data("JOB.MOL"), {"A.MOL", "JOB.MOL"}},
        {"blank in the title", "a b.MAP", {}, 0, Data("LASER.MOL"), {"LASER.MOL"}},
        {"unnamed work", "", {}, 0, Data("AAA.MOL"), {"AAA.MOL"}},
        {"replaced", "job.MAP", {"job.mol", "A.MOL"}, IDYES, Data("JOB.MOL"), {"A.MOL", "JOB.MOL"}},
        {"kept", "job.MAP", {"job.mol"}, IDNO, "", {"job.mol"}},
        // The question is about the name the controller will hold.
        {"plain name replaced", "a b.MAP", {"laser.mol", "A.MOL"}, IDYES, Data("LASER.MOL"), {"A.MOL", "LASER.MOL"}},
        {"plain name kept", "a b.MAP", {"LASER.MOL"}, IDNO, "", {"LASER.MOL"}},
        {"title's own name not asked about", "a b.MAP", {"A B.MOL"}, 0, Data("LASER.MOL"), {"A B.MOL", "LASER.MOL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library().Reset();
        Store(c.stored);
        UseWork(c.work, {10});
        saves_.clear();
        ui::ModalScript::Instance().Start();
        Manager dialog(machine_, 1);
        ASSERT_TRUE(dialog.Create());
        const std::size_t from = Library().Log().size();
        if (c.replaceAnswer) AnswerMessage(c.replaceAnswer);
        Click(dialog, Manager::kDownloadCurrent);
        // The project is saved once, with the mode for output, even when the operator then keeps
        // the old file.
        EXPECT_EQ(saves_, std::vector<int>{orvane::kSaveForOutput});
        EXPECT_EQ(MessageBoxes().size(), c.replaceAnswer ? 1U : 0U);
        const Lines actions = Actions(from);
        if (c.program.empty()) {
            EXPECT_EQ(actions, Lines{});
        } else {
            const std::string text = fs::path(c.program).replace_extension(".TXT").string();
            // A fatal check, because the next two lines read these elements. A third call may
            // follow, the deletion of a replaced copy.
            ASSERT_GE(actions.size(), 2U);
            EXPECT_EQ(actions[0], "Kmx50_compile_work_file(" + text + ")");
            EXPECT_EQ(actions[1], "Kmx50_download_work_file(" + c.program + ")");
            const std::string program = testing_support::ReadBytes(text).value_or("none");
            // The program must contain the type line for a work and end with the hook's line, with
            // Windows line ends.
            EXPECT_TRUE(program.find("\r\nTYP,1\r\n") != std::string::npos && program.ends_with("\r\nWORK")) << program;
        }
        EXPECT_EQ(Table(), c.after);
    }
}

// A controller that does not answer, a save that fails or a work without layers stop the
// download before anything is written.
TEST_F(FileManagerTest, DownloadsStopBeforeWritingWhenTheWorkOrTheControllerIsNotReady) {
    struct Case {
        const char* name;
        bool silent;
        int saveAnswer;
        std::vector<std::int32_t> layers;
        int button;
        Lines messages;
    };
    // The rows cover three causes: a controller that does not answer, a failed save and a work
    // without layers. The failed save expects no message from this dialog, while the other causes
    // are each reported once. The export is stopped by missing layers too, although it needs no
    // controller.
    const Case cases[] = {
        {"silent controller, current", true, 1, {10}, Manager::kDownloadCurrent, {"Message: Can't connect device!"}},
        {"silent controller, configuration", true, 1, {10}, Manager::kDownloadCfg, {"Message: Can't connect device!"}},
        {"silent controller, file", true, 1, {10}, Manager::kDownloadFile, {"Message: Can't connect device!"}},
        {"save failed", false, 0, {10}, Manager::kDownloadCurrent, {}},
        {"no layers", false, 1, {}, Manager::kDownloadCurrent, {"Message: Data is empty,Can't create output-data!"}},
        {"no layers, export", false, 1, {}, Manager::kExportFile, {"Message: Data is empty,Can't create output-data!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library().Reset();
        UseWork("job.MAP", c.layers);
        saveAnswer_ = c.saveAnswer;
        // Files from an earlier row would make the check for unwritten programs fail, so they are
        // removed first.
        for (const char* file : {"JOB.TXT", "CFG.TXT"}) fs::remove(DataFolder() / file);
        ui::ModalScript::Instance().Start();
        Manager dialog(machine_, 1);
        ASSERT_TRUE(dialog.Create());
        // Silenced after the dialog has opened, so the click is what meets the dead controller.
        if (c.silent) ControllerSilent();
        const std::size_t from = Library().Log().size();
        Click(dialog, c.button);
        EXPECT_EQ(MessageBoxes(), c.messages);
        EXPECT_EQ(Actions(from), Lines{});
        for (const char* file : {"JOB.TXT", "CFG.TXT"}) EXPECT_FALSE(fs::exists(DataFolder() / file)) << file;
        EXPECT_TRUE(ListRows(dialog).empty());
    }
}

TEST_F(FileManagerTest, DownloadFileSendsTheChosenFileUnderAPlainName) {
    const fs::path folder = DataFolder() / "chosen";
    fs::create_directories(folder);
    testing_support::WriteBytes(folder / "JOB.MOL", "job");
    testing_support::WriteBytes(folder / "my job.mol", "mine");
    Store({"JOB.MOL", "A.MOL"});
    Manager dialog(machine_, 1);
    ASSERT_TRUE(dialog.Create());
    std::size_t from = Library().Log().size();
    AnswerFileDialog(folder / "JOB.MOL");
    Click(dialog, Manager::kDownloadFile);
    // The new copy arrives as file 3, behind the old JOB.MOL and A.MOL, and then file 1, the old
    // copy, is deleted.
    EXPECT_EQ(Actions(from),
              (Lines{"Kmx50_download_work_file(" + (folder / "JOB.MOL").string() + ")", "Kmx50_del_file(1)"}));
    from = Library().Log().size();
    AnswerFileDialog(folder / "my job.mol");
    Click(dialog, Manager::kDownloadFile);
    // The blank in "my job.mol" is not taken, so the contents are copied to LASER.MOL beside it
    // and that copy is sent. No LASER.MOL was stored, so nothing is deleted.
    EXPECT_EQ(Actions(from), Lines{"Kmx50_download_work_file(" + (folder / "LASER.MOL").string() + ")"});
    EXPECT_EQ(testing_support::ReadBytes(folder / "LASER.MOL").value_or("none"), "mine");
    EXPECT_EQ(ListRows(dialog).size(), 3U);
    from = Library().Log().size();
    Click(dialog, Manager::kDownloadFile);  // cancelled
    EXPECT_EQ(Actions(from), Lines{});
}

// A compile or download the controller refuses, or a download it takes without showing the new
// copy as its last file, leaves every file it held; each failure is said once, and no
// configuration (not an older copy either) is run.
TEST_F(FileManagerTest, AFailedDownloadKeepsTheOldWorkAndSaysSo) {
    struct Case {
        const char* name;
        int button;
        const char* refusedEntry;  // nullptr: the download is taken but not shown
    };
    // Each way of sending a file is tried with a refused download and with one that is taken but
    // not shown; the refused compile is tried with the current work.
    const Case cases[] = {
        {"download refused, current", Manager::kDownloadCurrent, "Kmx50_download_work_file"},
        {"compile refused, current", Manager::kDownloadCurrent, "Kmx50_compile_work_file"},
        {"download refused, file", Manager::kDownloadFile, "Kmx50_download_work_file"},
        {"download refused, configuration", Manager::kDownloadCfg, "Kmx50_download_work_file"},
        {"download not shown, current", Manager::kDownloadCurrent, nullptr},
        {"download not shown, file", Manager::kDownloadFile, nullptr},
        {"download not shown, configuration", Manager::kDownloadCfg, nullptr},
    };
    const fs::path folder = DataFolder() / "chosen";
    fs::create_directories(folder);
    testing_support::WriteBytes(folder / "JOB.MOL", "job");
    const std::string failed =
        "Message: The download to the controller failed: the controller keeps its files as they were !";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library().Reset();
        // The controller already holds an old copy under each name in use, JOB.MOL for the work
        // and the file and CFG.MOL for the configuration. A failed attempt therefore has something
        // it could wrongly delete or run.
        const Lines stored{"A.MOL", "JOB.MOL", "CFG.MOL"};
        Store(stored);
        ui::ModalScript::Instance().Start();
        Manager dialog(machine_, 1);
        ASSERT_TRUE(dialog.Create());
        // The refusal is set after the files are stored, because storing goes through the same
        // download call.
        if (c.refusedEntry)
            Library().SetAnswer(c.refusedEntry, 1);
        else
            Library().SetAnswer("downloads_kept", 1);
        const std::size_t from = Library().Log().size();
        // JOB.MOL is already stored, so the download of the current work asks whether to replace
        // it; the configuration has a question of its own.
        if (c.button == Manager::kDownloadCurrent) AnswerMessage(IDYES);
        if (c.button == Manager::kDownloadCfg) AnswerMessage(IDYES);
        if (c.button == Manager::kDownloadFile) AnswerFileDialog(folder / "JOB.MOL");
        Click(dialog, c.button);
        EXPECT_EQ(Table(), stored);
        // Compile and download calls may appear here, since some rows fail late. A delete or a run
        // may not.
        for (const std::string& action : Actions(from)) {
            EXPECT_FALSE(action.starts_with("Kmx50_del_file")) << action;
            EXPECT_FALSE(action.starts_with("Kmx50_control_func")) << action;
        }
        const Lines shown = MessageBoxes();
        // Just this text is counted, because the list also holds the question that was answered
        // before the download.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), failed), 1);
        EXPECT_EQ(ListRows(dialog).size(), stored.size());
    }
}

TEST_F(FileManagerTest, DelRemovesTheFirstSelectedFileAndDelAllEveryFile) {
    Store({"A.MOL", "B.MOL", "C.MOL"});
    Manager idle(machine_, 0);
    ASSERT_TRUE(idle.Create());
    std::size_t from = Library().Log().size();
    // With mode 0 these buttons must do nothing, although the controller holds three files that
    // could be deleted.
    for (const int button : {Manager::kDel, Manager::kDelAll, Manager::kDownloadCfg, Manager::kDownloadCurrent})
        Click(idle, button);
    EXPECT_EQ(Actions(from), Lines{});  // mode 0

    Manager dialog(machine_, 1);
    ASSERT_TRUE(dialog.Create());
    dialog.FileList()->clearSelection();
    dialog.FileList()->selectRow(1);
    from = Library().Log().size();
    Click(dialog, Manager::kDel);
    EXPECT_EQ(Actions(from), Lines{"Kmx50_del_file(2)"});
    // After the delete C.MOL has moved up to number 2, and the refilled list has every row
    // selected again. The simulated size follows the number, which is why C.MOL shows 200 here.
    EXPECT_EQ(ListRows(dialog), (Lines{"1|A.MOL|100|selected", "2|C.MOL|200|selected"}));
    dialog.FileList()->clearSelection();
    from = Library().Log().size();
    // With no row selected there is no first file, so Del sends nothing, while Del all needs no
    // selection.
    Click(dialog, Manager::kDel);
    EXPECT_EQ(Actions(from), Lines{});
    Click(dialog, Manager::kDelAll);
    EXPECT_EQ(Actions(from), Lines{"Kmx50_del_all_file()"});
    EXPECT_TRUE(ListRows(dialog).empty());
}

// Exports need no controller: the program is written and compiled where the operator chose.
TEST_F(FileManagerTest, ExportsWriteAndCompileWithoutAController) {
    struct Case {
        int button;
        const char* chosen;
        const char* text;
        const char* typeLine;
    };
    // Exports follow the download's naming rule: upper case, and LASER for a name with a blank.
    // The type line tells the programs apart, 1 for a work and 2 for a configuration.
    const Case cases[] = {
        {Manager::kExportFile, "out.mol", "OUT.TXT", "\r\nTYP,1\r\n"},
        {Manager::kExportFile, "out put.mol", "LASER.TXT", "\r\nTYP,1\r\n"},
        {Manager::kExportCfg, "machine.mol", "MACHINE.TXT", "\r\nTYP,2\r\n"},
    };
    const fs::path folder = DataFolder() / "export";
    fs::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        Library().Reset();
        // Both the silent controller and mode 0 would stop a download, so an export that succeeds
        // here depends on neither.
        ControllerSilent();
        Manager dialog(machine_, 0);
        ASSERT_TRUE(dialog.Create());
        const std::size_t from = Library().Log().size();
        AnswerFileDialog(folder / c.chosen);
        Click(dialog, c.button);
        // The one call expected is the compile; nothing is sent to the controller.
        EXPECT_EQ(Actions(from), Lines{"Kmx50_compile_work_file(" + (folder / c.text).string() + ")"});
        EXPECT_TRUE(testing_support::ReadBytes(folder / c.text).value_or("none").find(c.typeLine) != std::string::npos);
    }
}

// The card type belongs to the machine options behind their password.
TEST_F(FileManagerTest, AnotherCardTypeIsReportedAndLeftAsItIs) {
    Set("MotionCard_0", "MotionCard_Name", "Step40LXCard");
    const std::string settings = shell_test::ReadFileText(SettingsFile());
    Manager dialog(machine_, 1);
    ASSERT_TRUE(dialog.Create());
    // Opening the dialog raises the report, before any button is pressed. The check is fatal
    // because the lines below read the first prompt.
    ASSERT_EQ(Asked().size(), 1U);
    EXPECT_EQ(Asked()[0].caption.toStdString(), "Laser output");
    // The mask keeps the icon bits of the message box type, so the choice of buttons does not
    // affect the check.
    EXPECT_EQ(Asked()[0].type & 0xF0, MB_ICONERROR);
    EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), settings);
}

TEST(WorkProgramNameTest, OnlyTheFileNameIsUpperCasedAndOnlyTheExtensionReplaced) {
    // The first path has ".ini" inside a folder name, which a plain search and replace would
    // damage. The folder "Work" keeps its lower-case letters, and a hyphen is refused just like a
    // blank, so both such titles become LASER.
    const std::pair<std::string, std::string> cases[] = {
        {"/w/my.ini.d/job.ini", "/w/my.ini.d/JOB.MOL"},
        {"/w/Work/a b.ini", "/w/Work/LASER.MOL"},
        {"/w/Work/a-b.ini", "/w/Work/LASER.MOL"},
        {"/w/Work/Plan2.ini", "/w/Work/PLAN2.MOL"},
    };
    for (const auto& [settings, expected] : cases)
        EXPECT_EQ(CheckWorkFileName(WorkProgramPath(settings)).string(), expected) << settings;
    // The text path changes just the file name as well: job.mol becomes JOB.TXT in the same
    // folder.
    EXPECT_EQ(ProgramTextPath("/w/Work/job.mol").string(), "/w/Work/JOB.TXT");
}

}  // namespace
}  // namespace machine
