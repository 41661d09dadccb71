#pragma once
// The install sequence that every edition shares: make the install folder, copy the media into
// it, the edition's host step, registration of the component libraries, driver files, the
// vision-system setup of the media, and removal of what only the installer needed.
//
// Media layout (relative to the media folder): files in the media folder or in a folder whose
// name begins or ends with "_" go to the install folder's root; files in any other folder go to
// a folder of the same (last) name below it; nothing below "_VisionSetup_" is copied.
//
// An install is whole or leaves nothing: the media are copied beside their places first (each
// file under a name of its own), and only once every copy is whole do they take their places,
// the files they replace kept aside until the end. The first copy, folder or removal that fails
// stops the sequence with message 113 naming the file and the system's reason; a library that
// does not register stops it with message 118 naming the library; the operator's Cancel stops it
// too. Each way, what the run copied goes, the files it replaced come back, and the edition's host
// step (the launchers) is undone or never taken.
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace shell {
class CProcessingDlg;
}

namespace setup {

class SetupInstaller {
public:
    SetupInstaller();
    virtual ~SetupInstaller();
    SetupInstaller(const SetupInstaller&) = delete;
    SetupInstaller& operator=(const SetupInstaller&) = delete;

    // The sequence; 1 on success, 0 on failure or when the operator cancelled (the caller shows
    // the outcome).
    int Run();
    // The edition's host step: 1 for success, 0 for failure (having undone what it did).
    virtual int InstallHostPart() { return 1; }
    // Takes back what a host step that succeeded did, when a later step fails.
    virtual void UndoHostPart() {}
    // The operator stopped the run with the progress window's Cancel (or its close box).
    bool Cancelled() const { return cancelled_; }

    int MakeInstallFolder();
    int CollectMediaFiles();
    void ListMediaFolder(const std::string& folder);
    int CopyMediaFiles();
    int RegisterLibraries();
    int InstallDriverFiles();
    int RunVisionSetup();
    int RemoveLeftovers();

    // The window that owns the progress windows (the main dialog).
    void SetOwner(QWidget* owner) { owner_ = owner; }

    // 0: the Chinese file set, 1: the plain one; only the vector-editor edition reads it.
    int32_t m_language = 0;
    std::string m_mediaFolder;  // with a trailing separator
    std::string m_installPath;
    std::vector<std::string> m_mediaFiles;

protected:
    // Copies over an existing file and makes the copy writable; a failure is counted.
    bool CopyFileCounted(const std::string& source, const std::string& destination);
    // Removes a file of the install folder; a missing one is no failure.
    void RemoveFileCounted(const std::string& path);
    void CountFailure(const std::string& path, const std::string& reason = {});
    std::string InstallFile(const std::string& name) const;

private:
    // One media file on its way into the install folder.
    struct PlacedFile {
        std::string destination;
        bool replacedOld = false;  // the file it replaces waits under its aside name
        bool placed = false;       // in its place
    };

    // Copies the media file beside its place; false (counted) when the copy fails.
    bool StageCopy(const std::string& source, const std::string& destination);
    // Puts every staged copy in its place; false (counted) at the first that cannot be.
    bool PlaceStagedFiles();
    // The files replaced, no longer needed once the install has succeeded.
    void DropReplacedFiles();
    // Takes the run back: the copies go, the replaced files come back, the folders the run made
    // go when empty. With report, message 113 names the first failure.
    int Abandon(bool report);
    // Shows the window's text and lets the operator reach its Cancel; true once cancelled.
    bool PumpAndCheckCancel();
    void OpenProgress(int text, int counter);
    void CloseProgress();

    QPointer<QWidget> owner_;
    std::unique_ptr<shell::CProcessingDlg> progress_;
    int failures_ = 0;
    std::string firstFailure_;
    bool cancelled_ = false;
    bool madeInstallFolder_ = false;
    std::vector<std::string> madeFolders_;
    std::vector<PlacedFile> placed_;
};

// The media file's path relative to the install folder; creates its folder below the install
// folder when it has one (madeFolder, when given, tells whether this call made it).
std::string GetInstallRelativePath(const std::string& installPath, const std::string& mediaFile,
                                   const std::string& mediaFolder, bool* madeFolder = nullptr);

// The names of files that users change in an install (settings and texts): "*.ini" and "mil.dat"
// in any case. An install asks before it replaces one that differs from the media's.
bool IsUsersOwnFile(const std::string& name);

// The Windows version code: none of the Windows families, so 0 here.
int GetWindowsVersionCode();

}  // namespace setup
