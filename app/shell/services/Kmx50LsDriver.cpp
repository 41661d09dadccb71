/*
 * Talks to the controller through a library loaded at run time. Bind loads it and resolves its
 * entries into function pointers, and Unbind drops both; a wrapper whose pointer is null answers
 * -1 without calling anything. The three link functions at the end work on the one global driver
 * and act only when their flag is 1. They do not bind it themselves, so Bind has to succeed before
 * a link can open.
 */
#include "app/shell/services/Kmx50LsDriver.h"

#include <dlfcn.h>
#include <QApplication>
#include <QString>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/TrustedLibrary.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"
#include "shell/progress/CProcessingDlg.h"

orvane::Kmx50LsDriver g_Kmx50LsDriver;

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

constexpr int kBaudRate = 115200;
constexpr int kBindFailureText = 61541;
constexpr int kMessageCaption = 174;

// Names the file and the folder searched, so that the operator knows what to put where.
void ShowBindFailure(const std::filesystem::path& library) {
    // One arg call fills in both parts, so a percent sequence in the file name is not mistaken for
    // the folder's place.
    const QString text = QString::fromStdString(ProgramText(kBindFailureText))
                             .arg(QString::fromStdString(library.filename().string()),
                                  QString::fromStdString(library.parent_path().string()));
    MessageBox(QApplication::activeWindow(), text, QString::fromStdString(ProgramText(kMessageCaption)),
               MB_OK | MB_ICONINFORMATION);
}

// dlsym answers null for a name the library lacks, and that null is what the wrappers test. The
// cast checks nothing: Entry has to match the signature of the library's function.
template <class Entry>
Entry Resolve(void* library, const char* name) {
    return reinterpret_cast<Entry>(dlsym(library, name));
}

}  // namespace

Kmx50LsDriver::~Kmx50LsDriver() { Unbind(); }

int Kmx50LsDriver::Bind() { return Bind(win::ProgramFolder() / kLibraryName); }

int Kmx50LsDriver::Bind(const std::filesystem::path& library) {
    // Lets go of an earlier library first, so that its handle is not lost. If the new load fails,
    // the driver is left unbound and does not return to the old one.
    Unbind();
    library_ = LoadTrustedLibrary(library);
    if (!library_) {
        ShowBindFailure(library);
        return -1;
    }
    // The one entry that Bind insists on. Any other may be missing: Bind still answers 0, and only
    // that entry's wrapper answers -1.
    initBoard_ = Resolve<NoArgumentEntry>(library_, "Kmx50_init_board");
    if (!initBoard_) {
        Unbind();
        ShowBindFailure(library);
        return -1;
    }
    onComm_ = Resolve<IntEntry>(library_, "Kmx50_on_comm");
    openLink_ = Resolve<TwoIntEntry>(library_, "Kmx50_open_link");
    closeLink_ = Resolve<IntEntry>(library_, "Kmx50_close_link");
    compileWorkFile_ = Resolve<PathEntry>(library_, "Kmx50_compile_work_file");
    delAllFile_ = Resolve<NoArgumentEntry>(library_, "Kmx50_del_all_file");
    downloadWorkFile_ = Resolve<PathEntry>(library_, "Kmx50_download_work_file");
    getFileNum_ = Resolve<FileNumEntry>(library_, "Kmx50_get_file_num");
    openFile_ = Resolve<OpenFileEntry>(library_, "Kmx50_open_file");
    controlFunc_ = Resolve<IntEntry>(library_, "Kmx50_control_func");
    delFile_ = Resolve<IntEntry>(library_, "Kmx50_del_file");
    getIdentity_ = Resolve<IdentityEntry>(library_, "Kmx50_get_identity");
    return 0;
}

// Closing may unmap the library's code, so the pointers into it are cleared along with the handle.
// Calling this again, or before any Bind, does nothing more.
void Kmx50LsDriver::Unbind() {
    if (library_) dlclose(library_);
    library_ = nullptr;
    ClearEntries();
}

void Kmx50LsDriver::ClearEntries() {
    initBoard_ = nullptr;
    onComm_ = closeLink_ = controlFunc_ = delFile_ = nullptr;
    compileWorkFile_ = downloadWorkFile_ = nullptr;
    openLink_ = nullptr;
    delAllFile_ = nullptr;
    getFileNum_ = nullptr;
    openFile_ = nullptr;
    getIdentity_ = nullptr;
}

int Kmx50LsDriver::OnComm(int on) { return onComm_ ? onComm_(on) : -1; }
int Kmx50LsDriver::OpenLink(int port, int baudRate) { return openLink_ ? openLink_(port, baudRate) : -1; }
int Kmx50LsDriver::CloseLink(int flag) { return closeLink_ ? closeLink_(flag) : -1; }
int Kmx50LsDriver::InitBoard() { return initBoard_ ? initBoard_() : -1; }
int Kmx50LsDriver::CompileWorkFile(const std::string& path) {
    return compileWorkFile_ ? compileWorkFile_(path.c_str()) : -1;
}
int Kmx50LsDriver::DelAllFile() { return delAllFile_ ? delAllFile_() : -1; }
int Kmx50LsDriver::DownloadWorkFile(const std::string& path) {
    return downloadWorkFile_ ? downloadWorkFile_(path.c_str()) : -1;
}
int Kmx50LsDriver::GetFileNum(int32_t* first, int32_t* fileCount) {
    return getFileNum_ ? getFileNum_(first, fileCount) : -1;
}
int Kmx50LsDriver::OpenFile(uint8_t fileNumber, int32_t* size, std::string* name) {
    if (!openFile_) return -1;
    // Zeroed beforehand, so that a call that writes nothing yields an empty name.
    char text[kFileNameBytes] = {};
    const int result = openFile_(fileNumber, size, text);
    text[kFileNameBytes - 1] = '\0';
    // Copied whatever the result is, so the caller has to check the result before using the name.
    if (name) *name = text;
    return result;
}
int Kmx50LsDriver::ControlFunc(int code) { return controlFunc_ ? controlFunc_(code) : -1; }
int Kmx50LsDriver::DelFile(int fileNumber) { return delFile_ ? delFile_(fileNumber) : -1; }
int Kmx50LsDriver::GetIdentity(std::string* identity) {
    if (!getIdentity_) return -1;
    char text[kFileNameBytes] = {};
    const int result = getIdentity_(text, kFileNameBytes);
    // Ends the text within the buffer even when the identity fills all of it.
    text[kFileNameBytes - 1] = '\0';
    if (identity) *identity = text;
    return result;
}

// Answers 1 when the link is ready or the flag asks for none, and 0 once the operator has been
// told of a failure.
int OpenKmx50Link(int flag) {
    if (flag != 1) return 1;
    std::unique_ptr<CProcessingDlg> progress;
    if (g_ResourceManager) {
        progress = std::make_unique<CProcessingDlg>(*g_ResourceManager, QApplication::activeWindow());
        if (progress->Create()) {
            progress->m_text = ProgramText(61466);
            progress->show();
            // Lets the window's waiting events through now, as the link calls below do not pump it
            // again.
            progress->Pump();
        }
    }
    // A missing key gives port 1; a value that does not start with a number gives 0.
    const int port = std::atoi(ReadProfileString("ApplicationSetting", "Kmx50PortNumber", "1").c_str());
    g_Kmx50LsDriver.OnComm(0);
    // A link that did not open has no controller to initialise, and the operator needs to know
    // which port it was.
    const int opened = g_Kmx50LsDriver.OpenLink(port, kBaudRate);
    // With no library bound, OpenLink answers -1, InitBoard is skipped and the -1 leads to the
    // error box.
    const int answered = opened == 0 ? g_Kmx50LsDriver.InitBoard() : opened;
    // Taken down before the error box, which could otherwise get the progress window as its owner.
    progress.reset();
    if (answered == 0) return 1;
    MessageBox(QApplication::activeWindow(),
               QString::fromStdString(ProgramText(117)) + QStringLiteral(" (port %1)").arg(port),
               QString::fromStdString(ProgramText(100)), MB_OK | MB_ICONERROR);
    return 0;
}

// The result of closing is ignored: the answer is 1 even when no library is bound.
int CloseKmx50Link(int flag) {
    if (flag == 1) g_Kmx50LsDriver.CloseLink(1);
    return 1;
}

// Answers 0 only when the flag is 1 and ControlFunc gives anything but 0, which includes the -1 of
// an unbound driver.
int Kmx50LinkControl(int flag, int code, double) {
    if (flag == 1 && g_Kmx50LsDriver.ControlFunc(code) != 0) return 0;
    return 1;
}

}  // namespace orvane
