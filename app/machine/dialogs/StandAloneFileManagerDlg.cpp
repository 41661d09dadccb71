#include "app/machine/dialogs/StandAloneFileManagerDlg.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QItemSelectionModel>

#include <algorithm>
#include <system_error>
#include <vector>

#include "app/machine/base/MachineSettings.h"
#include "app/machine/dialogs/DialogFields.h"
#include "app/machine/output/ControllerProgramWriter.h"
#include "app/shell/frame/WorkControl.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/services/DataSide.h"
#include "app/shell/services/Kmx50LsDriver.h"
#include "app/shell/services/ProjectServices.h"
#include "app/shell/view/ProjectFiles.h"
#include "app/technics/MachinePlanning.h"
#include "commands/formats/model/ImportModel.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"
#include "shell/settings/PathNames.h"
#include "shell/widgets/CSortListCtrl.h"

namespace machine {

namespace fs = std::filesystem;

namespace {

constexpr int kFileListColumns = 159;
constexpr int kWorkFileFilter = 162;
constexpr int kConfigFileFilter = 173;
constexpr int kDownloadConfigQuestion = 61510;
constexpr int kReplaceFileQuestion = 61511;
constexpr int kDownloadFailedText = 61781;
constexpr int kEmptyWorkText = 61524;
constexpr int kNoControllerText = 61512;
constexpr int kCardMismatchText = 61725;
constexpr int kMismatchCaption = 100;
constexpr int kFileMessageCaption = 174;
// The control code on which the controller runs the configuration program it holds.
constexpr int kRunConfigurationCode = 1;
constexpr const char* kConfigProgramName = "CFG.MOL";
constexpr const char* kUnnamedProgramName = "aaa.mol";
constexpr const char* kPlainProgramName = "LASER.MOL";
// The card whose settings the configuration program carries.
constexpr const char* kStandAloneCard = "Step40Card";

std::string UpperCasedName(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool IsPlainTitleCharacter(unsigned char c) {
    return (c < 0x80 && std::isalnum(c)) || c == '.' || c == ':' || c == '\\';
}

// The path with its file name upper-cased and its extension replaced; the folders keep their case.
fs::path WithUpperName(const fs::path& path, const char* extension) {
    return orvane::WorkNameWithExtension(path.string(), extension);
}

// The name the controller gives its file with that number; its size when asked for.
std::string ControllerFileName(int number, std::int32_t* size = nullptr) {
    std::int32_t fileSize = 0;
    std::string name;
    g_Kmx50LsDriver.OpenFile(static_cast<std::uint8_t>(number), &fileSize, &name);
    if (size) *size = fileSize;
    return name;
}

int ShowFileManagerText(QWidget* parent, int text, int caption, unsigned type) {
    return MessageBox(parent, QString::fromStdString(orvane::ProgramText(text)),
                      QString::fromStdString(orvane::ProgramText(caption)), type);
}

}  // namespace

fs::path WorkProgramPath(const std::string& settingsFile) {
    if (settingsFile.empty()) return WithUpperName(win::DataFolder() / kUnnamedProgramName, "MOL");
    return WithUpperName(settingsFile, "MOL");
}

fs::path ProgramTextPath(const fs::path& path) { return WithUpperName(path, "TXT"); }

fs::path CheckWorkFileName(const fs::path& path) {
    const std::string title = shell::GetFileTitleOfPath(path.string());
    if (std::all_of(title.begin(), title.end(), [](unsigned char c) { return IsPlainTitleCharacter(c); })) return path;
    return path.parent_path() / kPlainProgramName;
}

CStandAloneFileManagerDlg::CStandAloneFileManagerDlg(Machine& machine, int mode, QWidget* parent)
    : TemplateDialog(orvane::OrvaneResources(), IDD, parent), machine_(machine), mode_(mode) {}

bool CStandAloneFileManagerDlg::OnInitDialog() {
    LocalizeTemplate(*this, kLocalisation);
    QRect area;
    if (QWidget* placeholder = GetDlgItem(kFileList)) {
        area = placeholder->geometry();
        delete placeholder;
    }
    list_ = new shell::CSortListCtrl(this);
    list_->Create(this, kFileList, area.isValid() ? &area : nullptr);
    list_->SetColumns(orvane::ProgramText(kFileListColumns));
    list_->EnableHeaderButtons(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    OnClick(*this, kDownloadCfg, [this] { OnDownloadCfg(); });
    OnClick(*this, kDownloadCurrent, [this] { OnDownloadCurrent(); });
    OnClick(*this, kDownloadFile, [this] { OnDownloadFile(); });
    OnClick(*this, kDel, [this] { OnDel(); });
    OnClick(*this, kDelAll, [this] { OnDelAll(); });
    OnClick(*this, kExportFile, [this] { OnExportFile(); });
    OnClick(*this, kExportCfg, [this] { OnExportCfg(); });
    if (!SameTextIgnoringCase(ReadTextSetting("MotionCard_0", "MotionCard_Name", kStandAloneCard), kStandAloneCard))
        ReportCardMismatch();
    FillFileList();
    CenterWindow();
    return true;
}

// The card type belongs to the machine options behind their password: a file dialog only says
// that the configuration program would not fit the machine.
void CStandAloneFileManagerDlg::ReportCardMismatch() {
    ShowFileManagerText(this, kCardMismatchText, kMismatchCaption, MB_OK | MB_ICONERROR);
}

int CStandAloneFileManagerDlg::Run() {
    if (!IsCreated() && !Create()) return Result();
    ui::RunModal(*this);
    return Result();
}

int CStandAloneFileManagerDlg::Result() const {
    if (mode_ == 0) return 0;
    if (!list_) return -1;
    for (int row = 0; row < list_->GetItemCount(); ++row)
        if (list_->selectionModel()->isRowSelected(row, {})) return list_->GetItemValue(row);
    return -1;
}

void CStandAloneFileManagerDlg::closeEvent(QCloseEvent* event) {
    done(Result());
    event->accept();
}

int CStandAloneFileManagerDlg::ControllerFileCount() const {
    std::int32_t first = 0;
    std::int32_t count = 0;
    if (mode_ == 0 || g_Kmx50LsDriver.GetFileNum(&first, &count) != 0) return -1;
    return std::clamp(count, 0, kMaxFiles);
}

void CStandAloneFileManagerDlg::FillFileList() {
    if (!list_) return;
    list_->clearSelection();
    while (list_->CountItems() > 0) list_->DeleteRow(list_->CountItems() - 1);
    const int count = ControllerFileCount();
    for (int number = 1; number <= count; ++number) {
        std::int32_t size = 0;
        const std::string name = ControllerFileName(number, &size);
        const int row = list_->InsertRow(list_->CountItems(), std::to_string(number));
        list_->SetCellText(row, 1, name);
        list_->SetCellText(row, 2, std::to_string(size));
        list_->SetItemValue(row, number);
        list_->selectionModel()->select(list_->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

int CStandAloneFileManagerDlg::FindFileByName(const fs::path& path) const {
    const std::string wanted = UpperCasedName(path.filename().string());
    const int count = ControllerFileCount();
    for (int number = 1; number <= count; ++number)
        if (UpperCasedName(ControllerFileName(number)) == wanted) return number;
    return 0;
}

// From the highest number down: a deletion renumbers only the files after the deleted one, which
// this walk has seen already.
void CStandAloneFileManagerDlg::DeleteFilesByName(const fs::path& path) const {
    const std::string wanted = UpperCasedName(path.filename().string());
    for (int number = ControllerFileCount(); number >= 1; --number)
        if (UpperCasedName(ControllerFileName(number)) == wanted) g_Kmx50LsDriver.DelFile(number);
}

bool CStandAloneFileManagerDlg::ControllerAnswers() {
    if (ControllerFileCount() >= 0) return true;
    ShowFileManagerText(this, kNoControllerText, kFileMessageCaption, MB_OK | MB_ICONWARNING);
    return false;
}

bool CStandAloneFileManagerDlg::Ask(int text) {
    return ShowFileManagerText(this, text, kFileMessageCaption, MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

bool CStandAloneFileManagerDlg::WorkReadyForOutput() {
    if (g_WorkControl) g_WorkControl->ApplyRunSettings();
    if (!orvane::SaveProject(orvane::kSaveForOutput)) return false;
    const auto* data = technics::CurrentMachinePlanning();
    if (data && !data->WorkData().identifiers.empty()) return true;
    ShowFileManagerText(this, kEmptyWorkText, kFileMessageCaption, MB_OK | MB_ICONINFORMATION);
    return false;
}

bool CStandAloneFileManagerDlg::WriteAndCompile(int programType, const fs::path& path) const {
    shell::MakeFileWritable(path);
    const fs::path text = ProgramTextPath(path);
    ControllerProgramWriter writer(machine_);
    writer.SetProgramType(programType);
    if (writer.Write(text) == 0) return false;
    return g_Kmx50LsDriver.CompileWorkFile(text.string()) == 0;
}

int CStandAloneFileManagerDlg::WriteAndDownload(int programType, const fs::path& path) {
    if (!WriteAndCompile(programType, path)) {
        ShowFileManagerText(this, kDownloadFailedText, kFileMessageCaption, MB_OK | MB_ICONWARNING);
        return -1;
    }
    return Replace(path);
}

// The controller has no rename: the new copy goes first, after every file there is, and the
// older copies of its name are deleted only once the controller shows it there. A download that
// fails, or one whose copy the controller does not show as its last file, deletes nothing and is
// said: a download the controller took without keeping it left the older copy in the list under
// the same name, as if it were the new one.
int CStandAloneFileManagerDlg::Replace(const fs::path& path) {
    const std::string wanted = UpperCasedName(path.filename().string());
    const int before = ControllerFileCount();
    std::vector<int> older;
    for (int number = 1; number <= before; ++number)
        if (UpperCasedName(ControllerFileName(number)) == wanted) older.push_back(number);
    if (before < 0 || g_Kmx50LsDriver.DownloadWorkFile(path.string()) != 0) {
        ShowFileManagerText(this, kDownloadFailedText, kFileMessageCaption, MB_OK | MB_ICONWARNING);
        return -1;
    }
    const int after = ControllerFileCount();
    if (after != before + 1 || UpperCasedName(ControllerFileName(after)) != wanted) {
        ShowFileManagerText(this, kDownloadFailedText, kFileMessageCaption, MB_OK | MB_ICONWARNING);
        return -1;
    }
    // From the highest number down: each deletion renumbers only files this walk has passed.
    for (auto number = older.rbegin(); number != older.rend(); ++number) g_Kmx50LsDriver.DelFile(*number);
    return after - static_cast<int>(older.size());
}

// The controller runs the configuration program once and keeps no copy of it.
void CStandAloneFileManagerDlg::OnDownloadCfg() {
    if (mode_ == 0 || !ControllerAnswers() || !Ask(kDownloadConfigQuestion)) return;
    const fs::path path = win::DataFolder() / kConfigProgramName;
    // Only the copy just downloaded runs: an older one the controller still shows is no answer.
    if (const int number = WriteAndDownload(ControllerProgramWriter::kConfigurationProgram, path); number > 0) {
        ControllerFileName(number);  // selects the file the code runs
        g_Kmx50LsDriver.ControlFunc(kRunConfigurationCode);
        DeleteFilesByName(path);
    }
    FillFileList();
}

void CStandAloneFileManagerDlg::OnDownloadCurrent() {
    if (mode_ == 0 || !ControllerAnswers() || !WorkReadyForOutput()) return;
    // The question is about the name the controller will hold, which may be the plain one.
    const fs::path path =
        CheckWorkFileName(WorkProgramPath(g_DataApp ? g_DataApp->GetSettingsFileName() : std::string()));
    if (FindFileByName(path) > 0 && !Ask(kReplaceFileQuestion)) return;
    WriteAndDownload(ControllerProgramWriter::kWorkProgram, path);
    FillFileList();
}

// A chosen file whose title the controller cannot take goes to it as a copy under the plain name.
void CStandAloneFileManagerDlg::OnDownloadFile() {
    if (mode_ == 0 || !ControllerAnswers()) return;
    const std::string chosen = AskFileName(false, kWorkFileFilter);
    if (chosen.empty()) return;
    const fs::path path = CheckWorkFileName(chosen);
    if (path != fs::path(chosen)) {
        std::error_code error;
        shell::MakeFileWritable(path);
        if (!fs::copy_file(chosen, path, fs::copy_options::overwrite_existing, error) || error) return;
    }
    Replace(path);
    FillFileList();
}

void CStandAloneFileManagerDlg::OnDel() {
    if (mode_ == 0) return;
    const int number = Result();
    if (number <= 0) return;
    g_Kmx50LsDriver.DelFile(number);
    FillFileList();
}

void CStandAloneFileManagerDlg::OnDelAll() {
    if (mode_ == 0) return;
    g_Kmx50LsDriver.DelAllFile();
    FillFileList();
}

void CStandAloneFileManagerDlg::OnExportFile() {
    if (!WorkReadyForOutput()) return;
    const std::string chosen = AskFileName(true, kWorkFileFilter);
    if (chosen.empty()) return;
    WriteAndCompile(ControllerProgramWriter::kWorkProgram, CheckWorkFileName(WithUpperName(chosen, "MOL")));
}

void CStandAloneFileManagerDlg::OnExportCfg() {
    const std::string chosen = AskFileName(true, kConfigFileFilter);
    if (chosen.empty()) return;
    WriteAndCompile(ControllerProgramWriter::kConfigurationProgram, CheckWorkFileName(WithUpperName(chosen, "MOL")));
}

std::string CStandAloneFileManagerDlg::AskFileName(bool save, int filterText) {
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("mol");
    dialog.setNameFilter(orvane::FileDialogFilter(orvane::ProgramText(filterText)));
    if (ui::RunModal(dialog) != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? std::string() : files.first().toStdString();
}

}  // namespace machine
