#include "app/shell/view/ProjectFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileDialog>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/shell/frame/CompanyInfo.h"
#include "app/shell/frame/MainFrame.h"
#include "app/shell/frame/WorkControl.h"
#include "app/shell/mapdata/MapDataExchange.h"
#include "app/shell/program/CoreTexts.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/DataSide.h"
#include "app/shell/services/MachineSide.h"
#include "app/shell/services/ProjectServices.h"
#include "app/shell/view/AttribBarBinding.h"
#include "app/shell/view/CTarvelView.h"
#include "app/shell/view/CommandTable.h"
#include "app/shell/view/TableFit.h"
#include "app/shell/view/UnencodedBarcodes.h"
#include "app/shell/view/ViewAccess.h"
#include "commands/base/library/KestrixIdentifiers.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/formats/model/BarcodeInterface.h"
#include "commands/formats/model/MarkTextInterface.h"
#include "core/base/DrawingCopies.h"
#include "core/interfaces/BackGroundInterface.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/LibraryContracts.h"
#include "core/interfaces/ViewInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/FileDescriptor.h"
#include "shell/settings/NumberText.h"
#include "shell/settings/PathNames.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

namespace fs = std::filesystem;

constexpr const char* kProjectKey = "UX";
constexpr LONG kProjectVersion = 1000;
constexpr const char* kUntitledWork = "laser.uxp";
constexpr const char* kProjectExtension = "uxp";
constexpr double kOriginTolerance = 0.01;

constexpr int kDeleteFailedText = 61453;
constexpr int kWorkNotSavedText = 61743;
constexpr int kSaveChangesText = 61450;
constexpr int kFilterText = 61447;
constexpr int kOutputSelectionText = 61506;
constexpr int kUnencodedAtOpenText = 61771;
constexpr int kUnencodedAtOutputText = 61772;
constexpr int kFilesWarningCaption = 174;
constexpr int kQuestionCaption = 100;

QWidget* Parent() { return CMainFrame::Current(); }

int Ask(const std::string& text, int caption, unsigned type) {
    return MessageBox(Parent(), QString::fromStdString(text), QString::fromStdString(ProgramText(caption)), type);
}

// What went wrong with a file, for the operator: the core's description when it left one, and
// the file's name.
void ReportFileFailure(const char* what, const std::string& path) {
    std::string description = InProgramLanguage(com::TakeErrorDescription());
    if (description.empty()) description = what;
    Ask(description + "\n[" + path + "]", kFilesWarningCaption, MB_OK | MB_ICONWARNING);
}

com::ComPtr<IUxMap> Map() {
    com::ComPtr<IUxMap> map;
    com::ThrowIfFailed(g_ZvApplication->GetMap(map.Put()), IID_IZvApplication);
    if (!map) throw com::ComError(E_POINTER, IID_IZvApplication);
    return map;
}

com::ComPtr<IUxView> ActiveView() { return ActiveViewOf(g_ZvApplication); }
com::ComPtr<IBackGround> Background() { return BackgroundOf(ActiveView().Get()); }
com::ComPtr<ISelection> Selection() { return SelectionOf(ActiveView().Get()); }

MapChangeType ChangeType() {
    MapChangeType type = ChangeType_No;
    com::ThrowIfFailed(Map()->get_MapChangeType(&type), IID_IUxMap);
    return type;
}

void SetChangeType(MapChangeType type) { com::ThrowIfFailed(Map()->put_MapChangeType(type), IID_IUxMap); }

bool SamePathIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The core's project file call; false when it did not write or read.
bool CallProjectFile(HRESULT (IZvApplication::*call)(BSTR, BSTR, LONG, VARIANT_BOOL*), const std::string& path) {
    VARIANT_BOOL done = VARIANT_FALSE;
    const auto name = com::Bstr::FromUtf8(path);
    const auto key = com::Bstr::FromUtf8(kProjectKey);
    com::ThrowIfFailed((g_ZvApplication->*call)(name.Get(), key.Get(), kProjectVersion, &done), IID_IZvApplication);
    return done != VARIANT_FALSE;
}

void TellSidesTheWorkName() {
    const std::string workName = MapNameFromProject(g_ProjectPath);
    if (g_DataApp) g_DataApp->SetWork(workName);
    if (g_Machine) g_Machine->SetWorkName(workName);
}

void DeleteOldWorkFile(const std::string& path) {
    std::error_code error;
    if (!fs::exists(path, error)) return;
    if (fs::remove(path, error) && !error) return;
    Ask(ProgramText(kDeleteFailedText) + "\n[" + path + "]", kFilesWarningCaption, MB_OK | MB_ICONWARNING);
}

// The attribute bar binds anew to the drawing that replaced the work: the rows of the old
// work's selection would edit objects that are gone.
void ShowTheWorkInTheAttribBar() {
    CMainFrame* frame = CMainFrame::Current();
    auto* view = frame ? dynamic_cast<CTarvelView*>(frame->centralWidget()) : nullptr;
    if (view && view->AttribBinding()) view->AttribBinding()->WorkReplaced();
}

// The command library's preview dialog, offering project files only; "" on Cancel.
std::string ChooseProjectToOpen() {
    com::ComPtr<IPreViewCmd> preview;
    com::ThrowIfFailed(
        CoCreateInstance(CLSID_PreViewCmd, nullptr, CLSCTX_INPROC_SERVER, IPreViewCmd::iid, preview.PutVoid()),
        IPreViewCmd::iid);
    if (!preview) throw com::ComError(E_POINTER, IPreViewCmd::iid);
    com::ThrowIfFailed(preview->SetSupportFileFormat(UXPFileFormat), IPreViewCmd::iid);
    const auto command = preview.As<ICommand>();
    if (!command) throw com::ComError(E_NOINTERFACE, ICommand::iid);
    com::ThrowIfFailed(command->OnCreate(g_ZvApplication), ICommand::iid);
    com::ThrowIfFailed(command->OnClick(), ICommand::iid);
    BSTR name = nullptr;
    com::ThrowIfFailed(preview->GetPreviewFileName(&name), IPreViewCmd::iid);
    return com::Bstr::Adopt(name).Utf8();
}

// A copy of `source` written beside `target` and put in its place only by Commit, so that until
// then, and whatever stops the copy (a full disk, a source that cannot be read, a kill), the file
// at `target` keeps its old content. A missing source copies nothing and keeps the target.
class StagedCopy {
public:
    StagedCopy(const std::string& source, const std::string& target) {
        std::error_code error;
        if (source.empty() || !fs::exists(source, error)) return;
        replacement_ = std::make_unique<win::FileReplacement>(target);
        if (!replacement_->Began()) {
            failure_ = replacement_->Status().message;
            return;
        }
        failure_ = CopyInto(source, target, replacement_->Descriptor());
    }

    // Which file failed and why, or "".
    const std::string& Failure() const { return failure_; }

    bool Commit() {
        if (!failure_.empty()) return false;
        if (!replacement_) return true;
        if (const win::ReplaceResult done = replacement_->Commit(); !done) failure_ = done.message;
        return failure_.empty();
    }

private:
    static std::string CopyInto(const std::string& source, const std::string& target, int fd) {
        const auto cannot = [](const char* action, const std::string& path, int error) {
            return std::string(action) + " \"" + path + "\": " + std::strerror(error);
        };
        // Not blocking: a pipe in the source's place is refused below rather than waited on.
        win::FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!in.IsOpen()) return cannot("cannot read", source, errno);
        struct stat info {};
        if (::fstat(in.get(), &info) != 0) return cannot("cannot read", source, errno);
        if (!S_ISREG(info.st_mode)) return cannot("cannot read", source, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return cannot("cannot read", source, errno);
            if (got == 0) return {};
            if (const int error = win::WriteAll(fd, std::string_view(buffer.data(), static_cast<size_t>(got))))
                return cannot("cannot write", target, error);
        }
    }

    std::unique_ptr<win::FileReplacement> replacement_;
    std::string failure_;
};

// The data side's output files (GetOutputFileName, GetSettingsFileName) copied under the names it
// gives the files of a work at `newPath`, each beside its place until Commit.
class OutputFileCopies {
public:
    explicit OutputFileCopies(const std::string& newPath) {
        if (!g_DataApp) return;
        copies_.push_back(std::make_unique<StagedCopy>(g_DataApp->GetOutputFileName(),
                                                       ProjectTwinName(newPath, kOutputFileExtension)));
        if (!copies_.back()->Failure().empty()) return;
        copies_.push_back(std::make_unique<StagedCopy>(g_DataApp->GetSettingsFileName(),
                                                       ProjectTwinName(newPath, kSettingsFileExtension)));
    }

    // Which file failed and why, or "".
    std::string Failure() const {
        for (const auto& copy : copies_)
            if (!copy->Failure().empty()) return copy->Failure();
        return {};
    }

    // Puts every copy in its place; false at the first that could not be (Failure says which).
    bool Commit() {
        for (const auto& copy : copies_)
            if (!copy->Commit()) return false;
        return true;
    }

private:
    std::vector<std::unique_ptr<StagedCopy>> copies_;
};

// The names as they were before a save that failed.
struct WorkNames {
    std::string path = g_ProjectPath;
    int32_t untitled = g_ProjectUntitled;

    void Restore() const {
        g_ProjectPath = path;
        g_ProjectUntitled = untitled;
        UpdateMainTitle(path);
    }
};

// The data side follows the drawing and writes its settings twin; non-zero when it wrote.
int SyncDataSide() {
    if (g_DataApp) g_DataApp->SyncLayerTechnics(g_ZvApplication);
    project::SyncDataAppFromMap();
    return g_DataApp ? g_DataApp->WriteWorkSettings() : 0;
}

void ReportCopyFailure(const std::string& failure) {
    Ask(QString::fromStdString(ProgramText(kWorkNotSavedText)).arg(QString::fromStdString(failure)).toStdString(),
        kFilesWarningCaption, MB_OK | MB_ICONWARNING);
}

// Writes the work under g_ProjectPath, which `before` held before the save. Under a new name the
// output files follow, each copied beside its place first: only when they are all whole and the
// project is written (the core writes it beside its place too) do the copies take the names, so a
// save that fails, or is killed, leaves every file under the name chosen as it was.
// An untitled work's settings go into its own twin first, which is then copied with it; a titled
// work saved under a new name leaves its old files alone, and the data side writes the new twin
// once it has taken the new name.
int WriteWork(const WorkNames& before) {
    const bool renamed = !SamePathIgnoringCase(before.path, g_ProjectPath);
    const bool settingsFirst = renamed && before.untitled == 1;
    int wroteSettings = settingsFirst ? SyncDataSide() : 0;
    std::optional<OutputFileCopies> copies;
    if (renamed) copies.emplace(g_ProjectPath);
    if (copies && !copies->Failure().empty()) {
        ReportCopyFailure(copies->Failure());
        before.Restore();
        return 0;
    }
    if (!CallProjectFile(&IZvApplication::WriteFile, g_ProjectPath)) {
        ReportFileFailure("The project file could not be written.", g_ProjectPath);
        before.Restore();
        return 0;
    }
    if (copies && !copies->Commit()) {
        ReportCopyFailure(copies->Failure());
        before.Restore();
        return 0;
    }
    if (!settingsFirst) {
        // The data side reads the settings twin when it takes a name, so it takes it only now.
        if (renamed && g_DataApp) g_DataApp->SetWork(MapNameFromProject(g_ProjectPath));
        wroteSettings = SyncDataSide();
    }
    SetChangeType(ChangeType_No);
    if (wroteSettings != 0 || renamed) TellSidesTheWorkName();
    return 1;
}

// The project is written under the name it is saved under: for the first save of an untitled
// work, the one just typed, of which only the output files follow from the untitled work's. A
// project written as LASER.UXP and copied had a full disk reported against LASER.UXP, a file the
// operator never named.
int SaveUnderCurrentName() {
    const WorkNames before;
    if (g_ProjectUntitled == 1) {
        const std::string chosen = AskSaveFileName(Parent());
        if (chosen.empty()) return 0;
        g_ProjectPath = chosen;
        g_ProjectUntitled = 0;
        UpdateMainTitle(g_ProjectPath);
    }
    return WriteWork(before);
}

// The project is written under the new name rather than the old file copied there: the old copy
// was written over the file at the new name in place, so that a failed or killed copy destroyed
// the project that was there.
int SaveUnderNewName() {
    if (g_ProjectUntitled == 1) return SaveUnderCurrentName();
    const WorkNames before;
    const std::string chosen = AskSaveFileName(Parent());
    if (chosen.empty()) return 0;
    g_ProjectPath = chosen;
    UpdateMainTitle(g_ProjectPath);
    return WriteWork(before);
}

bool IsEmptyUntitledWork() {
    if (g_ProjectUntitled != 1) return false;
    com::ComPtr<IUxGeBound2d> bound;
    com::ThrowIfFailed(Map()->GetBound(bound.Put()), IID_IUxMap);
    if (!bound) return true;
    double xMin = 0, xMax = 0;
    com::ThrowIfFailed(bound->get_XMin(&xMin), IID_IUxGeBound2d);
    com::ThrowIfFailed(bound->get_XMax(&xMax), IID_IUxGeBound2d);
    return xMin == xMax && xMax == 0;
}

// Asks only about a work with changes that no save has written: a saved work, titled or not,
// is replaced or closed without a question.
int SaveBeforeReplace() {
    if (ChangeType() == ChangeType_No || IsEmptyUntitledWork()) return 1;
    switch (Ask(ProgramText(kSaveChangesText), kQuestionCaption, MB_YESNOCANCEL | MB_ICONINFORMATION)) {
    case IDNO:
        return 1;
    case IDYES:
        return SaveUnderCurrentName();
    default:
        return 0;
    }
}

// The output-selected flag: 1 when the operator wants only the selection planned.
int AskOutputSelection() {
    if (std::atoi(ReadProfileString("ApplicationSetting", "SelectOut", "0").c_str()) == 0) return 0;
    const auto selection = Selection();
    LONG count = 0;
    com::ThrowIfFailed(selection->get_Count(&count), IID_ISelection);
    if (count < 1) return 0;
    if (Ask(ProgramText(kOutputSelectionText), kFilesWarningCaption, MB_YESNO | MB_ICONINFORMATION) == IDYES) {
        SetChangeType(ChangeType_ModifyGeo);
        if (g_DataApp) g_DataApp->MarkModified();
        return 1;
    }
    com::ThrowIfFailed(selection->Clear(), IID_ISelection);
    return 0;
}

// Whether the entity is a mark text or a barcode whose variable text has a next value.
bool HasNextValue(const com::ComPtr<IUxDbEntity>& entity) {
    LONG more = 0;
    if (const auto markText = entity.As<IUxDbMarkText>()) return SUCCEEDED(markText->IsContinue(&more)) && more != 0;
    if (const auto linear = entity.As<IUxDbBarCode>()) return SUCCEEDED(linear->IsContinue(&more)) && more != 0;
    if (const auto matrix = entity.As<IUxDb2DBarCode>()) return SUCCEEDED(matrix->IsContinue(&more)) && more != 0;
    return false;
}

// Every mark text and barcode of the drawing with a next variable value (a serial number) moves
// on to it before output; `advanced` is set when one did (the map is then marked changed). A
// barcode whose next number its encoder refuses keeps its number and is said: false, and no job
// is written without it.
bool AdvanceVariableTexts(bool& advanced) {
    const auto map = Map();
    com::ComPtr<ISysObjectTable> table;
    com::ThrowIfFailed(map->get_SystemTable(table.Put()), IID_IUxMap);
    LONG count = 0;
    com::ThrowIfFailed(table->get_Count(&count), IID_ISysObjectTable);
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        com::ComPtr<IUxDbEntity> entity;
        com::ThrowIfFailed(table->GetID(i, &id), IID_ISysObjectTable);
        com::ThrowIfFailed(table->GetObject(id, entity.Put()), IID_ISysObjectTable);
        if (!entity || !HasNextValue(entity)) continue;
        VARIANT index{};
        index.vt = VT_I4;
        index.lVal = 0;
        VARIANT_BOOL moved = 0;
        if (const HRESULT hr = entity->Next(index, &moved); FAILED(hr)) {
            std::string why = com::TakeErrorDescription();
            if (why.empty()) why = com::DescribeResult(hr);
            const std::string object = ux::FilledText(ProgramText(ux::kCopiesObjectNumberText), {std::to_string(id)});
            Ask(ux::FilledText(ProgramText(kUnencodedAtOutputText), {"\n" + object + ": " + why}), kFilesWarningCaption,
                MB_OK | MB_ICONWARNING);
            return false;
        }
        SetChangeType(ChangeType_ModifyGeo);
        advanced = true;
    }
    return true;
}

int SaveForOutput(MapChangeType changeAtStart) {
    // A drawing past the bound of copies is neither calculated nor started: the view shows such
    // an array by its outline, and the operator learns which object takes the drawing there.
    const ux::DrawingCopies counted = ux::CountDrawingCopies(Map().Get());
    if (counted.Past()) {
        Ask(ux::DrawingCopiesRefusal(counted, ProgramText), kFilesWarningCaption, MB_OK | MB_ICONWARNING);
        return 0;
    }
    // A barcode without its symbol would leave the job without a word.
    if (const std::string unencoded = UnencodedBarcodes(Map().Get()); !unencoded.empty()) {
        Ask(ux::FilledText(ProgramText(kUnencodedAtOutputText), {unencoded}), kFilesWarningCaption,
            MB_OK | MB_ICONWARNING);
        return 0;
    }
    bool advanced = false;
    if (!AdvanceVariableTexts(advanced)) return 0;
    if (advanced || changeAtStart != ChangeType_No) {
        if (!CallProjectFile(&IZvApplication::WriteFile, g_ProjectPath)) {
            ReportFileFailure("The project file could not be written.", g_ProjectPath);
            return 0;
        }
        SetChangeType(ChangeType_No);
        if (g_DataApp) {
            g_DataApp->MarkModified();
            g_DataApp->SyncLayerTechnics(g_ZvApplication);
        }
        project::SyncDataAppFromMap();
    }
    const int outputSelected = AskOutputSelection();
    if (!g_DataApp) return 1;
    if (g_DataApp->WriteWorkSettings() == 0) return 1;
    g_DataApp->Fields().outputSelected = outputSelected;
    g_DataApp->SetWork(MapNameFromProject(g_ProjectPath));
    if (g_DataApp->WriteOutputData() == 0) return 0;
    if (g_Machine) g_Machine->SetWorkName(MapNameFromProject(g_ProjectPath));
    return 1;
}

void RaiseChangeLevel(DataSideFields& fields, int level) { fields.changeLevel = std::max(fields.changeLevel, level); }

// The drawing's array (F9) as the output settings name it. The view spaces the rows by the row
// gap along Y and the columns by the column gap along X, and shifts odd rows along X and odd
// columns along Y; the output steps along X by ExportRowSpace and along Y by ExportColumnSpace,
// and shifts odd rows by ExportColumnCW and odd columns by ExportRowCW. Each value goes where it
// keeps its place, so that the copies are cut where they are drawn and a stored settings file
// keeps its meaning.
void SyncArrayOutput(IUxMap* map, DataSideFields& fields) {
    LONG rows = 0, columns = 0;
    double rowGap = 0, columnGap = 0, oddRowShift = 0, oddColumnShift = 0;
    com::ThrowIfFailed(map->GetArrayOffsetCfg(&rows, &columns, &rowGap, &columnGap, &oddRowShift, &oddColumnShift),
                       IID_IUxMap);
    const double offsets[4] = {columnGap, rowGap, oddColumnShift, oddRowShift};
    if (rows == fields.rows && columns == fields.columns && std::equal(offsets, offsets + 4, fields.arrayOffsets))
        return;
    fields.rows = rows;
    fields.columns = columns;
    std::copy(offsets, offsets + 4, fields.arrayOffsets);
    RaiseChangeLevel(fields, 1);
}

bool Differs(double a, double b) { return std::fabs(a - b) > kOriginTolerance; }

void SyncLogicalOrigin(double originX, double originY, DataSideFields& fields) {
    const CoordinateRange range = g_Machine ? g_Machine->MainCoordinateRange() : CoordinateRange{};
    const auto width = static_cast<double>(static_cast<int32_t>(range.xEnd - range.xStart));
    const auto height = static_cast<double>(static_cast<int32_t>(range.yEnd - range.yStart));
    double x = 0, y = 0;
    const bool found = FindLogicalOrigin(g_ZvApplication, &x, &y) != 0;
    const bool inside = found && originX < x && x < originX + width && originY < y && y < originY + height;
    if (!inside) {
        x = (originX + (originX + width)) * 0.5;
        y = (originY + (originY + height)) * 0.5;
        SetLogicalOrigin(g_ZvApplication, x, y);
    }
    if (!Differs(x, fields.logicalOriginX) && !Differs(y, fields.logicalOriginY)) return;
    fields.logicalOriginX = x;
    fields.logicalOriginY = y;
    RaiseChangeLevel(fields, 2);
}

}  // namespace

std::string ProjectTwinName(std::string_view projectPath, std::string_view extension) {
    return WorkNameWithExtension(projectPath, extension);
}

QString FileDialogFilter(const std::string& filterText) {
    const QStringList parts = QString::fromStdString(filterText).split(u'|', Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return filters.join(";;");
}

std::string AskSaveFileName(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(kProjectExtension);
    dialog.setNameFilter(FileDialogFilter(ProgramText(kFilterText)));
    // Beside the work being saved: the data folder while it is untitled.
    if (!g_ProjectPath.empty())
        dialog.setDirectory(QString::fromStdString(fs::path(g_ProjectPath).parent_path().string()));
    if (ui::RunModal(dialog) != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? std::string() : files.first().toStdString();
}

void StoreLogicalOrigin() {
    double x = 0, y = 0;
    if (!g_ZvApplication || FindLogicalOrigin(g_ZvApplication, &x, &y) == 0) return;
    WriteProfileString("MachineControl", "LogicOrgPositionX", FormatFixed(x, 6));
    WriteProfileString("MachineControl", "LogicOrgPositionY", FormatFixed(y, 6));
}

void project::NewProject() {
    if (!g_ZvApplication) return;
    if (!g_ProjectPath.empty()) StoreLogicalOrigin();
    g_ProjectUntitled = 1;
    g_ProjectPath = ProjectTwinName(GetModuleFolder() + kUntitledWork, "UXP");
    DeleteOldWorkFile(g_ProjectPath);
    DeleteOldWorkFile(ProjectTwinName(g_ProjectPath, kSettingsFileExtension));
    DeleteOldWorkFile(ProjectTwinName(g_ProjectPath, kOutputFileExtension));
    VARIANT_BOOL done = VARIANT_FALSE;
    com::ThrowIfFailed(Map()->NewDocument(&done), IID_IUxMap);
    SetUpNewMap(g_ZvApplication);
    UpdateMainTitle(g_ProjectPath);
    SetChangeType(ChangeType_No);
    TellSidesTheWorkName();
    ShowTheWorkInTheAttribBar();
    ShowWholeTable(g_ZvApplication);
}

void project::OpenProject() {
    if (!g_ZvApplication) return;
    std::string path = ChooseProjectToOpen();
    const auto first = path.find_first_not_of(' ');
    path = first == std::string::npos ? std::string() : path.substr(first, path.find_last_not_of(' ') - first + 1);
    if (path.empty()) return;
    // The work the file replaces is asked about as New asks, once the operator has chosen a file.
    if (project::SaveProject(kSaveBeforeReplace) == 0) return;
    // A file that cannot be read leaves the drawing as it was; the work keeps its old name.
    if (!CallProjectFile(&IZvApplication::ReadFile, path)) {
        ReportFileFailure("The project file could not be read.", path);
        return;
    }
    g_ProjectPath = path;
    g_ProjectUntitled = 0;
    UpdateMainTitle(g_ProjectPath);
    TellSidesTheWorkName();
    if (g_DataApp) {
        g_DataApp->Fields().tableOriginX = 0;
        g_DataApp->Fields().tableOriginY = 0;
    }
    if (g_WorkControl) g_WorkControl->UpdateFromMachine();
    com::ThrowIfFailed(ActiveView()->Refresh(), IID_IUxView);
    SetChangeType(ChangeType_No);
    ShowTheWorkInTheAttribBar();
    const auto map = Map();
    com::ComPtr<ISysObjectTable> systemTable;
    com::ComPtr<IUxDbObjectTable> shapes;
    com::ThrowIfFailed(map->get_SystemTable(systemTable.Put()), IID_IUxMap);
    com::ThrowIfFailed(map->get_ShapeTable(shapes.Put()), IID_IUxMap);
    if (!systemTable || !shapes) return;
    LONG count = 0;
    com::ThrowIfFailed(systemTable->get_Count(&count), IID_IUnknown);
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        com::ThrowIfFailed(systemTable->GetID(i, &id), IID_IUnknown);
        com::ComPtr<IUxDbEntity> entity;
        com::ThrowIfFailed(shapes->FindObject(id, entity.Put()), IID_IUnknown);
        com::ComPtr<IUxAttribEdit> editor;
        if (entity && SUCCEEDED(entity->QueryInterface(IUxAttribEdit::iid, editor.PutVoid())) && editor)
            com::ThrowIfFailed(editor->SetRefApplication(g_ZvApplication), IUxAttribEdit::iid);
    }
    if (const std::string unencoded = UnencodedBarcodes(map.Get()); !unencoded.empty())
        Ask(ux::FilledText(ProgramText(kUnencodedAtOpenText), {unencoded}), kFilesWarningCaption,
            MB_OK | MB_ICONWARNING);
}

int project::SaveProject(int mode) {
    if (!g_ZvApplication) return 1;
    if (g_WorkControl) g_WorkControl->ApplyRunSettings();
    switch (mode) {
    case kSaveProject:
        return SaveUnderCurrentName();
    case kSaveProjectAs:
        return SaveUnderNewName();
    case kSaveBeforeReplace:
        return SaveBeforeReplace();
    case kSaveForOutput:
        return SaveForOutput(ChangeType());
    default:
        return 1;
    }
}

void project::SyncDataAppFromMap() {
    if (!g_ZvApplication || !g_DataApp) return;
    DataSideFields& fields = g_DataApp->Fields();
    const auto map = Map();
    SyncArrayOutput(map.Get(), fields);
    double originX = 0, originY = 0;
    com::ThrowIfFailed(Background()->GetOrignPosition(&originX, &originY), IID_IBackGround);
    if (Differs(originX, fields.tableOriginX) || Differs(originY, fields.tableOriginY)) {
        fields.tableOriginX = originX;
        fields.tableOriginY = originY;
        RaiseChangeLevel(fields, 1);
    }
    SyncLogicalOrigin(originX, originY, fields);
    VARIANT_BOOL simple = VARIANT_FALSE;
    com::ThrowIfFailed(map->get_IsSimpleDrawArray(&simple), IID_IUxMap);
    fields.simpleArray = simple != VARIANT_FALSE ? 1 : 0;
}

void InstallProjectOperations() {
    ProjectOperations& operations = TheProjectOperations();
    operations.saveProject = [](int mode) { return project::SaveProject(mode); };
    operations.newProject = [] { project::NewProject(); };
    operations.openProject = [] { project::OpenProject(); };
    operations.restoreSelectTool = [](int32_t number) { RestoreSelectTool(g_ZvApplication, number); };
    operations.syncDataAppFromMap = [] { project::SyncDataAppFromMap(); };
}

}  // namespace orvane
