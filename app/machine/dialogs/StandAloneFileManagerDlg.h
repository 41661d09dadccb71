#pragma once
// The stand-alone file manager (template 8091, localised as 196): the modal dialog through which
// the operator lists, downloads, deletes and exports the work files kept in a stand-alone
// controller, and through which the control panel chooses the work file that Start runs.
//
// A program goes to the controller as text written to a ".TXT" file, compiled by the controller
// library into the ".MOL" file of the same name, which is downloaded. The configuration program
// ("CFG.MOL") and an unnamed work ("AAA.MOL") live in the data folder. The controller takes only
// plain file titles (ASCII letters, digits, ".", ":" and "\"): any other work is written as
// "LASER.MOL" in its folder.
//
// A download first asks the controller for its file count and stops, writing nothing, when it
// does not answer ("Can't connect device!"). The controller has no rename: the new copy is
// downloaded first, and the older files of its name are deleted only once the controller shows
// it, from the highest number down, since the controller numbers the files after a deleted one
// lower. A compile or download that fails is reported and leaves the controller's files as they
// were. Deletes that fail are not reported: the list shows what the controller holds.
#include <filesystem>
#include <string>

#include "shell/localisation/TemplateDialog.h"

class QCloseEvent;

namespace shell {
class CSortListCtrl;
}

namespace machine {

class Machine;

class CStandAloneFileManagerDlg : public shell::TemplateDialog {
public:
    static constexpr int IDD = 8091;
    static constexpr int kLocalisation = 196;
    static constexpr int kFileList = 1057;
    static constexpr int kDownloadCfg = 1061, kDownloadCurrent = 1118, kDownloadFile = 1189;
    static constexpr int kDel = 1070, kDelAll = 1117, kExportFile = 1010, kExportCfg = 1016;
    // A file is addressed by one byte: the controller holds at most this many.
    static constexpr int kMaxFiles = 255;

    // mode: the frame's stand-alone mode value; with 0 the downloads and deletes do nothing.
    CStandAloneFileManagerDlg(Machine& machine, int mode, QWidget* parent = nullptr);

    // Shows the dialog modally and answers Result() as it was when the dialog closed, however it
    // was closed.
    int Run();
    // The number of the first selected file, -1 when none is selected, 0 in mode 0.
    int Result() const;

    void FillFileList();
    void OnDownloadCfg();
    void OnDownloadCurrent();
    void OnDownloadFile();
    void OnDel();
    void OnDelAll();
    void OnExportFile();
    void OnExportCfg();

    // The number of the first controller file with the path's file name, case ignored; 0 when
    // there is none or in mode 0.
    int FindFileByName(const std::filesystem::path& path) const;
    // Deletes every controller file with the path's file name, case ignored.
    void DeleteFilesByName(const std::filesystem::path& path) const;

    shell::CSortListCtrl* FileList() const { return list_; }

protected:
    bool OnInitDialog() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The controller's file count; -1 when it does not answer.
    int ControllerFileCount() const;
    // True when the controller answers; otherwise the operator is told.
    bool ControllerAnswers();
    void ReportCardMismatch();
    // Run settings taken, the work saved for output and holding layers; false (told) otherwise.
    bool WorkReadyForOutput();
    // Writes the program of the type to the path's ".TXT" twin and compiles it; false when the
    // program could not be written or compiled.
    bool WriteAndCompile(int programType, const std::filesystem::path& path) const;
    // WriteAndCompile, then Replace: Replace's answer, or -1 (told) when the program could not be
    // written or compiled.
    int WriteAndDownload(int programType, const std::filesystem::path& path);
    // Replaces the controller's files of the path's name by the path: the new copy's number; 0
    // when the controller does not show it as its last file (the old files kept); -1 (told) when
    // the download failed, the old files kept.
    int Replace(const std::filesystem::path& path);
    bool Ask(int text);
    std::string AskFileName(bool save, int filterText);

    Machine& machine_;
    int mode_;
    shell::CSortListCtrl* list_ = nullptr;
};

// The work program of a settings file ("/w/a.ini" gives "/w/A.MOL"), "AAA.MOL" in the data
// folder for an unnamed work.
std::filesystem::path WorkProgramPath(const std::string& settingsFile);
// The path with its file name upper-cased and its extension replaced by ".TXT".
std::filesystem::path ProgramTextPath(const std::filesystem::path& path);
// The path itself when its file title is plain, otherwise "LASER.MOL" in its folder.
std::filesystem::path CheckWorkFileName(const std::filesystem::path& path);

}  // namespace machine
