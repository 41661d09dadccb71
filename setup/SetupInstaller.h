#pragma once
// The install sequence that every edition shares: make the install folder, copy the media into
// it, the edition's host step, registration of the component libraries, driver files, the
// vision-system setup of the media, and removal of what only the installer needed.
//
// Media layout (relative to the media folder): files in the media folder or in a folder whose
// name begins or ends with "_" go to the install folder's root; files in any other folder go to
// a folder of the same (last) name below it; nothing below "_VisionSetup_" is copied.
//
// A folder, a copy or a removal that fails does not stop the sequence, but it is counted and the
// install fails at the end with message 113 naming the first failing file; so does a library
// that does not register (message 118).
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;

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

    // The sequence; 1 on success, 0 on failure (the caller shows the outcome).
    int Run();
    // The edition's host step: 1 for success, 0 for failure.
    virtual int InstallHostPart() { return 1; }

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
    void CountFailure(const std::string& path);
    std::string InstallFile(const std::string& name) const;

private:
    void OpenProgress(int text, int counter);
    void CloseProgress();
    // Message 113 naming the first failing file when anything failed; 1 when nothing did.
    int ReportFailures();

    QPointer<QWidget> owner_;
    std::unique_ptr<shell::CProcessingDlg> progress_;
    int failures_ = 0;
    std::string firstFailure_;
    bool registrationFailed_ = false;
};

// The media file's path relative to the install folder; creates its folder below the install
// folder when it has one.
std::string GetInstallRelativePath(const std::string& installPath, const std::string& mediaFile,
                                   const std::string& mediaFolder);

// The Windows version code: none of the Windows families, so 0 here.
int GetWindowsVersionCode();

}  // namespace setup
