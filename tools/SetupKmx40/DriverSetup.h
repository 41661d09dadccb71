#pragma once
// What the setup tool does, apart from its window: it reads its settings file through Inkwell,
// checks that its setup files are complete, and installs the controller's udev rule.
//
// The working folder is the data folder: it holds the settings file "KXSetupCfg.ini" and the two
// setup folders "KXUSBamd64" (64-bit files) and "KXUSBX86" (32-bit files). File names from the
// settings and on disk are compared in upper case (folders as spelled); the files found are used
// under the names they have on disk.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/SetupKmx40/UsbHardwareIds.h"

namespace setupkmx {

struct SetupOptions {
    // The folder whose etc/udev/rules.d receives the rule ("--root DIR").
    std::filesystem::path root = "/";
    // Ask udev to reload its rules although the root is not "/" ("--reload").
    bool reload = false;
};

// Where the install stands, for the window: the progress bar and the status text by number.
class SetupProgress {
public:
    virtual ~SetupProgress() = default;
    virtual void SetRange(int low, int high) = 0;
    virtual void Step() = 0;
    virtual void ShowStatus(int textNumber) = 0;
};

struct SetupOutcome {
    int status = 0;      // kSetupDone or kSetupFailed
    std::string reason;  // on failure, the file and the error
};

// The bits of the completeness check.
enum SetupFileBit : int32_t {
    kInf64 = 1,
    kDriver64 = 2,
    kCatalogue64 = 4,
    kSettingsFile = 8,
    kInf32 = 16,
    kDriver32 = 32,
    kCatalogue32 = 64,
    kEveryFile = 127,
    // What this system needs of them: the settings and the INFs, which name the controller's ids.
    // The Windows driver and its catalogues are placed nowhere here, so none is asked for.
    kRequiredFiles = kSettingsFile | kInf64 | kInf32,
};

class DriverSetup {
public:
    explicit DriverSetup(SetupOptions options);

    // Names the settings file to Inkwell: the file of the data folder whose name matches, or the
    // name as spelled when there is none.
    void NameSettingsFile();

    // A 64-bit machine takes its files from "KXUSBamd64".
    static bool Is64Bit();
    // "Linux x86_64": the system and the machine.
    static std::string PlatformLine();
    // The "TitleCh" or "TitleEn" value of section "Interface" as UTF-8; empty when missing.
    std::string TitleWords(bool chinese) const;

    SetupOutcome Install(SetupProgress& progress);

    // The rules file the install writes.
    std::filesystem::path RulesFile() const;

private:
    struct SetupFile {
        const char* folder;  // below the data folder; empty for the data folder itself
        std::string name;
        int32_t bit;
    };

    void ReadFileNames();
    int32_t CheckFiles(SetupProgress& progress, std::string& missing) const;
    std::vector<SetupFile> ExpectedFiles() const;
    SetupOutcome InstallRules(SetupProgress& progress, int deviceEntries);
    bool IsSystemRoot() const;
    bool MayWriteTheRoot(std::string& reason) const;

    SetupOptions options_;
    std::string inf_ = "KMX7720.INF";
    std::string driver_ = "EZUSB.SYS";
    std::string catalogue32_ = "KXUSB.CAT";
    std::string catalogue64_ = "KXUSBX64.CAT";
};

// The file of the folder whose name matches `name` in upper case; empty when there is none.
std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& folder, const std::string& name);

}  // namespace setupkmx
