/*
 * Installs udev rules for the USB devices named in a driver INF file. NameSettingsFile has to run
 * first, because the title words, the file names and the device count are read from the settings
 * file it names. Install then checks that the expected files are present and passes on to
 * InstallRules, which reads the ids from the INF for this machine, removes earlier rules, writes
 * the new ones and has udev reload them where that applies. The first stage that fails ends the
 * run with its reason, and progress is reported through SetupProgress along the way.
 */
#include "tools/SetupKmx40/DriverSetup.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <system_error>
#include <utility>

#include "platform/win/AtomicFile.h"
#include "platform/win/DataFolder.h"
#include "platform/win/TextCodec.h"
#include "tools/Inkwell/Inkwell.h"
#include "tools/SetupKmx40/SetupTextNumbers.h"
#include "tools/SetupKmx40/UdevReload.h"
#include "tools/SetupKmx40/UdevRules.h"

namespace setupkmx {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSettingsFileName = "KXSetupCfg.ini";
constexpr const char* kFolder64 = "KXUSBamd64";
constexpr const char* kFolder32 = "KXUSBX86";
// The buffer the settings are read into: a Windows path's length.
constexpr int kValueBuffer = 260;
// The progress bar has this many steps besides one per device entry.
constexpr int kStagesBesideDevices = 13;
// Device entries cost nothing here; a wild count must still not overflow the bar's range.
constexpr int32_t kMostDeviceEntries = 1000;

std::string UpperAscii(std::string text) {
    // Only a to z change; the bytes of other UTF-8 characters fall outside that range and must
    // match exactly.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return text;
}

// A settings value, as UTF-8 text (the file may be CP936); empty when missing.
std::string ReadSetting(const char* section, const char* key) {
    char buffer[kValueBuffer] = "";
    if (INI_ReadItemStr(section, key, buffer, kValueBuffer) < 0) return {};
    return win::DecodeExternalText(buffer);
}

std::string MachineName() {
    utsname names{};
    // A failed uname gives an empty name, which Is64Bit then takes as 32-bit.
    return ::uname(&names) == 0 ? names.machine : "";
}

// The dialog shows the reason on a line of its own below the status text.
SetupOutcome Failed(std::string reason) { return {kSetupFailed, std::move(reason)}; }

}  // namespace

fs::path FindFileIgnoringCase(const fs::path& folder, const std::string& name) {
    const std::string wanted = UpperAscii(name);
    std::error_code error;
    // A missing or unreadable folder sets the error and ends the loop, so it gives an empty path
    // just as a missing file does. If two names differ only in case, the first one the directory
    // yields wins.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code kind;
        if (entry->is_regular_file(kind) && UpperAscii(entry->path().filename().string()) == wanted)
            return entry->path();
    }
    return {};
}

DriverSetup::DriverSetup(SetupOptions options) : options_(std::move(options)) {}

void DriverSetup::NameSettingsFile() {
    const fs::path found = FindFileIgnoringCase(win::DataFolder(), kSettingsFileName);
    INI_SetFileName(found.empty() ? kSettingsFileName : found.filename().c_str());
}

bool DriverSetup::Is64Bit() {
    const std::string machine = MachineName();
    // Names such as x86_64 and aarch64 contain the digits; s390x is 64-bit without them.
    return machine.find("64") != std::string::npos || machine == "s390x";
}

std::string DriverSetup::PlatformLine() { return "Linux " + MachineName(); }

std::string DriverSetup::TitleWords(bool chinese) const {
    return ReadSetting("Interface", chinese ? "TitleCh" : "TitleEn");
}

void DriverSetup::ReadFileNames() {
    // The position is the key's number: File0 names the INF and File3 the last catalogue. An
    // absent or empty key leaves the name as it was.
    std::string* const names[] = {&inf_, &driver_, &catalogue32_, &catalogue64_};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const std::string key = "File" + std::to_string(i);
        if (std::string value = ReadSetting("SetupDriver", key.c_str()); !value.empty()) *names[i] = value;
    }
}

std::vector<DriverSetup::SetupFile> DriverSetup::ExpectedFiles() const {
    // Both INF folders are looked for, although InstallRules reads only the one for this machine.
    return {{"", kSettingsFileName, kSettingsFile}, {kFolder64, inf_, kInf64}, {kFolder32, inf_, kInf32}};
}

int32_t DriverSetup::CheckFiles(SetupProgress& progress, std::string& missing) const {
    int32_t mask = 0;
    for (const SetupFile& file : ExpectedFiles()) {
        if (!FindFileIgnoringCase(win::DataFolder() / file.folder, file.name).empty()) {
            mask |= file.bit;
        } else {
            missing += (missing.empty() ? "" : ", ") + (fs::path(file.folder) / file.name).string();
        }
        progress.Step();
    }
    return mask;
}

SetupOutcome DriverSetup::Install(SetupProgress& progress) {
    progress.ShowStatus(kCheckingFiles);
    int32_t deviceEntries = 0;
    INI_ReadItemInt("UnloadDevice", "DeviceNum", &deviceEntries);
    // A negative count must become 0 too: -20 would put the bar's upper end at -7, below its start
    // of 1.
    deviceEntries = std::clamp(deviceEntries, 0, kMostDeviceEntries);
    // Two entries give a range of 1 to 15. A full run makes eight steps plus one per entry and so
    // ends at 11; the dialog fills the rest on success.
    progress.SetRange(1, deviceEntries + kStagesBesideDevices);
    // Must come before CheckFiles, which looks for the INF under the name read here.
    ReadFileNames();
    progress.Step();
    std::string missing;
    if (CheckFiles(progress, missing) != kRequiredFiles) return Failed("missing: " + missing);
    return InstallRules(progress, deviceEntries);
}

// The part after the root has no leading slash, because joining an absolute path would discard the
// root.
std::filesystem::path DriverSetup::RulesFile() const { return options_.root / "etc/udev/rules.d" / kRulesFileName; }

bool DriverSetup::IsSystemRoot() const {
    std::error_code error;
    // Compares the folders themselves and not their spelling, so a link to / counts as well; an
    // error counts as no.
    return fs::equivalent(options_.root, "/", error);
}

bool DriverSetup::MayWriteTheRoot(std::string& reason) const {
    // Another root is not tested here; a folder that cannot be written shows up when the rules are
    // prepared or written.
    if (IsSystemRoot() && ::geteuid() != 0) {
        reason = "writing the rules of / needs the superuser's rights (start the tool with sudo)";
        return false;
    }
    return true;
}

// Nothing is changed before the INF's ids are known and the root may be written.
SetupOutcome DriverSetup::InstallRules(SetupProgress& progress, int deviceEntries) {
    const fs::path inf = FindFileIgnoringCase(win::DataFolder() / (Is64Bit() ? kFolder64 : kFolder32), inf_);
    const win::detail::FileRead read = win::detail::ReadWholeFile(inf);
    if (read.status != win::detail::FileRead::Status::Read) return Failed("\"" + inf.string() + "\": cannot be read");
    const std::vector<UsbHardwareId> ids = ReadUsbHardwareIds(read.bytes);
    // Stopping here keeps the earlier rules in place when there would be nothing to write instead.
    if (ids.empty()) return Failed("\"" + inf.string() + "\" names no USB\\VID_xxxx&PID_yyyy id");
    progress.Step();
    std::string reason;
    fs::path rulesFolder;
    if (!MayWriteTheRoot(reason)) return Failed(reason);
    // The helpers answer with an empty string on success, so any text is the reason for a failure.
    if (reason = PrepareRulesFolder(options_.root, rulesFolder); !reason.empty()) return Failed(reason);

    // Earlier installs are found by the marker of their rules files; a device that is plugged in
    // needs no removal, since the trigger applies the new rule to it.
    progress.ShowStatus(kRemovingEarlier);
    // No work is done per entry; the steps only keep the bar in line with the range set from the
    // same count.
    for (int entry = 0; entry < deviceEntries; ++entry) progress.Step();
    // Has to precede WriteRules, since this removal would also take a new file that carries the
    // marker.
    if (reason = RemoveEarlierRules(rulesFolder); !reason.empty()) return Failed(reason);
    progress.Step();

    progress.ShowStatus(kWritingRules);
    if (reason = WriteRules(rulesFolder, ids); !reason.empty()) return Failed(reason);
    progress.Step();
    // Rules under another root are not the running system's, so udev is told of them only when the
    // options ask for it. A failed reload is reported as a failed setup although the rules are
    // already written.
    if (options_.reload || IsSystemRoot()) {
        if (reason = ReloadUdevRules(ids); !reason.empty()) return Failed(reason);
    }
    progress.Step();
    return {kSetupDone, {}};
}

}  // namespace setupkmx
