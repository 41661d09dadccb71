#include "setup/SetupInstaller.h"

#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "platform/ui/ModalRunner.h"
#include "setup/ChildProcess.h"
#include "setup/SetupSession.h"
#include "setup/SetupSettings.h"
#include "shell/progress/CProcessingDlg.h"
#include "shell/progress/ProgressText.h"
#include "shell/settings/PathNames.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

constexpr shell::ProcessingTemplate kSetupProgressTemplate{132, 1016, 1017};
constexpr const char* kVisionFolder = "_VisionSetup_";
constexpr const char* kVisionProgram = "_VisionSetup_/setup";
constexpr const char* kRegistrationTool = "uxregsvr";
// A registration loads one library and writes a few keys; a minute means it hangs. Programs
// built with the sanitizers load and run many times slower, the registration tool among them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSanitizerSlowdown = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int kSanitizerSlowdown = 10;
#else
constexpr int kSanitizerSlowdown = 1;
#endif
#else
constexpr int kSanitizerSlowdown = 1;
#endif
constexpr std::chrono::seconds kRegistrationBound{60 * kSanitizerSlowdown};
constexpr int kCopyingCounter = 5;
constexpr int kRegisteringCounter = 5;
constexpr int kVisionCounter = 3;

struct ComponentLibrary {
    const char* file;
    bool onlyWhenPresent;  // belongs to no deliverable of the suite; registered when the media carry it
};

constexpr std::array<ComponentLibrary, 6> kComponentLibraries{{
    {"libUx.so", false},
    {"libKestrix.so", false},
    {"libSandrel.so", true},
    {"libUxExternObj.so", true},
    {"libUxCustomObject.so", true},
    {"libMarrowby.so", false},
}};

// Files that only the installer needed, removed from the install folder's root at the end.
constexpr std::array<const char*, 24> kLeftovers{"setup",
                                                 "Quorlin.arx",
                                                 "acad.rx",
                                                 "Quorlin_04.arx",
                                                 "acad_04.rx",
                                                 "regsvr32.exe",
                                                 "CorelDRAW11.gms",
                                                 "CorelDRAW11.gms_CN",
                                                 "CorelDRAW 11 Bar.cfg",
                                                 "CorelDRAW 11 Bar.cfg_CN",
                                                 "CorelDRAW 11 Docker.cfg",
                                                 "CorelDRAW 11 Docker.cfg_CN",
                                                 "CorelDRAW 11 GlobalItemProp.cfg",
                                                 "CorelDRAW 11 GlobalItemProp.cfg_CN",
                                                 "CorelDRAW 11 ShortCutKeys.cfg",
                                                 "CorelDRAW 11 ShortCutKeys.cfg_CN",
                                                 "DrawUIConfig.xml",
                                                 "DrawUIConfig.xml_CN",
                                                 "GlobalMacros.gms",
                                                 "GlobalMacros.gms_CN",
                                                 "DrawUIConfig_13.xml",
                                                 "DrawUIConfig_13.xml_CN",
                                                 "GlobalMacros_13.gms",
                                                 "GlobalMacros_13.gms_CN"};

bool IsDriverFile(const std::string& path) {
    const std::string extension = shell::GetExtensionOfPath(fs::path(path).filename().string());
    return EqualsIgnoringCase(extension, "INF") || EqualsIgnoringCase(extension, "SYS") ||
           EqualsIgnoringCase(extension, "VXD");
}

// Where a copy waits until every copy is whole, and where a replaced file waits until the install
// has succeeded: beside the file, so that taking its place is a rename on the same disk.
constexpr const char* kStagedSuffix = ".setup-new";
constexpr const char* kReplacedSuffix = ".setup-old";

bool SameContent(const std::string& a, const std::string& b) {
    std::error_code error;
    if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

// Copies the file's bytes and its permissions, replacing the destination; the system's reason
// when it fails, empty when it did not. The library's copy reports some refusals of the disk (a
// file-size limit) as a plain input/output error; the operator is told the disk's own reason.
std::string CopyBytes(const std::string& source, const std::string& destination) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return std::strerror(errno);
    struct stat info {};
    if (::fstat(in, &info) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(in);
        return reason;
    }
    const int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777);
    if (out < 0) {
        const std::string reason = std::strerror(errno);
        ::close(in);
        return reason;
    }
    std::string reason;
    std::array<char, 1 << 16> buffer;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) reason = std::strerror(errno);
            break;
        }
        for (ssize_t done = 0; done < got && reason.empty();) {
            const ssize_t wrote = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote < 0) reason = std::strerror(errno);
            done += std::max<ssize_t>(wrote, 0);
        }
        if (!reason.empty()) break;
    }
    if (::fchmod(out, info.st_mode & 07777) != 0 && reason.empty()) reason = std::strerror(errno);
    if (::close(out) != 0 && reason.empty()) reason = std::strerror(errno);
    ::close(in);
    return reason;
}

std::string DescribeEnd(const ProgramEnd& end) {
    if (!end.started) return "it could not be started";
    if (!end.exitStatus) return "it was ended by a signal or ran past its time";
    return "it ended with status " + std::to_string(*end.exitStatus);
}

bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Entries by name, so that every run lists a media folder in the same order.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

std::string WithoutTrailingSeparator(std::string path) {
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

SetupInstaller::SetupInstaller() : m_mediaFolder(GetSetupFolder()) {}

SetupInstaller::~SetupInstaller() = default;

int SetupInstaller::Run() {
    // The operator installs: now, and not while the dialog was only looked at, the media learn
    // the defaults they lacked.
    WriteSetupDefaults();
    if (!MakeInstallFolder()) return Abandon(true);
    OpenProgress(kCopyingProgress, kCopyingCounter);
    if (!CollectMediaFiles()) {
        CloseProgress();
        ShowWarning(kNoSetupFilesMessage, kEmptyCaption);
        return Abandon(false);
    }
    if (!CopyMediaFiles() || !PlaceStagedFiles()) return Abandon(!cancelled_);
    CloseProgress();
    if (!RegisterLibraries()) return Abandon(false);
    InstallDriverFiles();
    if (failures_ > 0) return Abandon(true);
    // The host step reads what the media put into the install folder; the leftovers go after it.
    if (!InstallHostPart()) {
        ShowWarning(kCopyFailedMessage, kEmptyCaption);
        return Abandon(false);
    }
    RemoveLeftovers();
    if (failures_ > 0) {
        UndoHostPart();
        return Abandon(true);
    }
    DropReplacedFiles();
    RunVisionSetup();
    return 1;
}

int SetupInstaller::MakeInstallFolder() {
    m_installPath = WithoutTrailingSeparator(TrimBlanks(m_installPath));
    std::error_code error;
    madeInstallFolder_ = !fs::exists(m_installPath, error);
    fs::create_directories(m_installPath, error);
    if (!fs::is_directory(m_installPath)) {
        CountFailure(m_installPath, error ? error.message() : "not a folder");
        return 0;
    }
    return 1;
}

int SetupInstaller::CollectMediaFiles() {
    m_mediaFiles.clear();
    ListMediaFolder(WithoutTrailingSeparator(m_mediaFolder));
    return !m_mediaFiles.empty();
}

void SetupInstaller::ListMediaFolder(const std::string& folder) {
    for (const fs::directory_entry& entry : SortedEntries(folder)) {
        const std::string path = entry.path().string();
        std::error_code error;
        // A linked folder could lead back into the media; only real folders are walked.
        if (entry.is_directory(error) && !entry.is_symlink(error)) {
            ListMediaFolder(path);
        } else if (entry.is_regular_file(error) && path.compare(0, m_mediaFolder.size(), m_mediaFolder) == 0 &&
                   path.find(kVisionFolder, m_mediaFolder.size()) == std::string::npos) {
            m_mediaFiles.push_back(path);
        }
    }
}

// Every copy is made beside its place before any takes it, so a disk that fills up or a Cancel
// leaves the previous install as it was.
int SetupInstaller::CopyMediaFiles() {
    int replaceAnswer = 0;  // 0 until question 103 was asked in this run
    for (const std::string& file : m_mediaFiles) {
        if (PumpAndCheckCancel()) return 0;
        const std::string name = fs::path(file).filename().string();
        const std::string installed = InstallFile(name);
        if (IsUsersOwnFile(name) && IsRegularFile(installed) && !SameContent(file, installed)) {
            if (replaceAnswer == 0) replaceAnswer = AskYesNo(kReplaceSettingsQuestion) ? IDYES : IDNO;
            if (replaceAnswer == IDNO) continue;
        }
        bool madeFolder = false;
        const std::string relative = GetInstallRelativePath(m_installPath, file, m_mediaFolder, &madeFolder);
        if (madeFolder) madeFolders_.push_back(fs::path(InstallFile(relative)).parent_path().string());
        if (!StageCopy(file, InstallFile(relative))) return 0;
    }
    return !m_mediaFiles.empty();
}

int SetupInstaller::RegisterLibraries() {
    OpenProgress(kRegisteringProgress, kRegisteringCounter);
    std::string failure;
    for (const ComponentLibrary& library : kComponentLibraries) {
        const std::string path = InstallFile(library.file);
        if (library.onlyWhenPresent && !IsRegularFile(path)) continue;
        // The tool of this install, never one found on the search path or on the media.
        const ProgramEnd end = RunProgramAndWait({InstallFile(kRegistrationTool), "/s", path}, kRegistrationBound);
        if (!end.Succeeded()) {
            failure = path + "\n" + DescribeEnd(end);
            break;
        }
        if (PumpAndCheckCancel()) break;
    }
    CloseProgress();
    if (!failure.empty()) ShowWarning(kRegisterFailedMessage, kInformationCaption, failure);
    return failure.empty() && !cancelled_;
}

int SetupInstaller::InstallDriverFiles() {
    // The Windows driver sets have no place on Linux (the controller's USB access comes from its
    // udev rule); what the copy left of them in the install folder's root goes.
    for (const std::string& file : m_mediaFiles)
        if (IsDriverFile(file)) RemoveFileCounted(InstallFile(fs::path(file).filename().string()));
    return 1;
}

int SetupInstaller::RunVisionSetup() {
    const std::string program = m_mediaFolder + kVisionProgram;
    if (!IsRegularFile(program)) return 1;
    // A program of the media runs only when the operator wants it.
    if (!AskYesNo(kVisionQuestion)) return 1;
    OpenProgress(kVisionProgress, kVisionCounter);
    RunProgramAndWait({program}, std::nullopt);
    CloseProgress();
    return 1;
}

int SetupInstaller::RemoveLeftovers() {
    for (const char* name : kLeftovers) RemoveFileCounted(InstallFile(name));
    return 1;
}

bool SetupInstaller::CopyFileCounted(const std::string& source, const std::string& destination) {
    std::error_code error;
    const bool copied = fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
    // Files from read-only media become writable in the install folder.
    shell::MakeFileWritable(destination);
    if (!copied) CountFailure(destination, error.message());
    return copied;
}

void SetupInstaller::RemoveFileCounted(const std::string& path) {
    std::error_code error;
    fs::remove(path, error);
    if (error && error != std::errc::no_such_file_or_directory) CountFailure(path, error.message());
}

void SetupInstaller::CountFailure(const std::string& path, const std::string& reason) {
    if (failures_++ == 0) firstFailure_ = reason.empty() ? path : path + "\n" + reason;
}

bool SetupInstaller::StageCopy(const std::string& source, const std::string& destination) {
    const std::string staged = destination + kStagedSuffix;
    // Media folders of one name below different folders land in one: the last copy wins.
    if (std::none_of(placed_.begin(), placed_.end(),
                     [&](const PlacedFile& file) { return file.destination == destination; }))
        placed_.push_back({destination});
    if (const std::string reason = CopyBytes(source, staged); !reason.empty()) {
        CountFailure(destination, reason);
        return false;
    }
    // Files from read-only media become writable in the install folder.
    shell::MakeFileWritable(staged);
    return true;
}

bool SetupInstaller::PlaceStagedFiles() {
    for (PlacedFile& file : placed_) {
        std::error_code error;
        const std::string aside = file.destination + kReplacedSuffix;
        if (fs::exists(fs::symlink_status(file.destination, error))) {
            fs::rename(file.destination, aside, error);
            if (error) {
                CountFailure(file.destination, error.message());
                return false;
            }
            file.replacedOld = true;
        }
        fs::rename(file.destination + kStagedSuffix, file.destination, error);
        if (error) {
            CountFailure(file.destination, error.message());
            return false;
        }
        file.placed = true;
    }
    return true;
}

void SetupInstaller::DropReplacedFiles() {
    for (const PlacedFile& file : placed_) {
        std::error_code ignored;
        if (file.replacedOld) fs::remove(file.destination + kReplacedSuffix, ignored);
    }
    placed_.clear();
}

int SetupInstaller::Abandon(bool report) {
    CloseProgress();
    if (report && failures_ > 0) ShowWarning(kCopyFailedMessage, kEmptyCaption, firstFailure_);
    std::error_code ignored;
    for (auto file = placed_.rbegin(); file != placed_.rend(); ++file) {
        if (file->placed) fs::remove(file->destination, ignored);
        fs::remove(file->destination + kStagedSuffix, ignored);
        if (file->replacedOld) fs::rename(file->destination + kReplacedSuffix, file->destination, ignored);
    }
    placed_.clear();
    // Only what this run made goes, and only when nothing else was put there meanwhile.
    for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder) fs::remove(*folder, ignored);
    madeFolders_.clear();
    if (madeInstallFolder_) fs::remove_all(m_installPath, ignored);
    return 0;
}

bool SetupInstaller::PumpAndCheckCancel() {
    if (progress_) {
        progress_->Pump();
        cancelled_ = cancelled_ || progress_->m_cancel != 0;
    }
    return cancelled_;
}

std::string SetupInstaller::InstallFile(const std::string& name) const { return m_installPath + "/" + name; }

void SetupInstaller::OpenProgress(int text, int counter) {
    CloseProgress();
    progress_ = std::make_unique<shell::CProcessingDlg>(SetupSession::Current().Localiser(), owner_.data(),
                                                        kSetupProgressTemplate);
    progress_->Create();
    progress_->CenterWindow();
    progress_->show();
    progress_->m_text = shell::MakeProgressText(LoadText(text).toStdString(), counter);
    progress_->Pump();
}

void SetupInstaller::CloseProgress() {
    if (!progress_) return;
    cancelled_ = cancelled_ || progress_->m_cancel != 0;
    progress_->hide();
    progress_.reset();
}

std::string GetInstallRelativePath(const std::string& installPath, const std::string& mediaFile,
                                   const std::string& mediaFolder, bool* madeFolder) {
    const fs::path file(mediaFile);
    const std::string name = file.filename().string();
    const fs::path parent = file.parent_path();
    const std::string sub = parent.filename().string();
    if (parent.string() == WithoutTrailingSeparator(mediaFolder) || sub.empty() || sub.front() == '_' ||
        sub.back() == '_')
        return name;
    std::error_code ignored;  // a folder that cannot be made fails the copy, which is counted
    const bool made = fs::create_directories(fs::path(installPath) / sub, ignored);
    if (madeFolder) *madeFolder = made;
    return sub + "/" + name;
}

bool IsUsersOwnFile(const std::string& name) {
    const std::string extension = shell::GetExtensionOfPath(name);
    return EqualsIgnoringCase(extension, "INI") || EqualsIgnoringCase(name, "mil.dat");
}

int GetWindowsVersionCode() { return 0; }

}  // namespace setup
