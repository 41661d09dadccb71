/*
 * Writes the udev rules file below a root folder and clears away those of earlier installs.
 * PrepareRulesFolder comes first, since it makes and resolves the folder that the removal and the
 * write need. The marker ties those two together: RulesText puts it on the first line, and the
 * removal takes a .rules file of another name only when its first line equals it.
 */
#include "tools/SetupKmx40/UdevRules.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/win/AtomicFile.h"

namespace setupkmx {

// Compared whole with the first line of files on disk, so after a change here the files written
// with the old text are no longer recognised.
const char* const kRulesMarker = "# Written by SetupKmx40: access for users to the KMX7720 USB controller";
const char* const kRulesFileName = "70-kmx7720.rules";

namespace {

namespace fs = std::filesystem;

constexpr mode_t kRulesMode = 0644;
constexpr std::string_view kRulesSuffix = ".rules";

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

std::string Reason(const fs::path& path, const std::error_code& error) { return Quoted(path) + ": " + error.message(); }

// Compares whole path components, so "/img2" does not count as inside "/img", while a folder
// counts as inside itself. Both paths must be canonical, because ".." and links are not resolved
// here.
bool IsInside(const fs::path& path, const fs::path& folder) {
    const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::getline(in, line);
    // A file saved with CRLF line ends still matches the marker. An unreadable or empty file gives
    // an empty line, which never does.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The name is tested first, so that unrelated files are not opened. is_regular_file follows links,
// hence the separate link test: a link stays even when its target carries the marker.
bool IsEarlierRulesFile(const fs::directory_entry& entry) {
    std::error_code error;
    const std::string name = entry.path().filename().string();
    return name != kRulesFileName && name.ends_with(kRulesSuffix) && entry.is_regular_file(error) &&
           !entry.is_symlink(error) && FirstLine(entry.path()) == kRulesMarker;
}

}  // namespace

// Access comes in two ways: mode 0660 for the group plugdev, and the uaccess tag for the user
// logged in at the machine. An empty id list gives the marker line alone.
std::string RulesText(const std::vector<UsbHardwareId>& ids) {
    std::string text = std::string(kRulesMarker) + "\n";
    for (const UsbHardwareId& id : ids) {
        text += "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"" + id.vendor + "\", ATTR{idProduct}==\"" + id.product +
                "\", MODE=\"0660\", GROUP=\"plugdev\", TAG+=\"uaccess\"\n";
    }
    return text;
}

std::string PrepareRulesFolder(const fs::path& root, fs::path& rulesFolder) {
    std::error_code error;
    const fs::path realRoot = fs::canonical(fs::absolute(root, error), error);
    if (error || !fs::is_directory(realRoot, error)) return Quoted(root) + ": not a folder";
    // Folder by folder, so that nothing is made where a link would lead outside the root.
    fs::path folder = realRoot;
    for (const char* part : {"etc", "udev", "rules.d"}) {
        folder /= part;
        // symlink_status looks at the entry itself, so a dangling link counts as present: nothing
        // is made through it, and canonical then reports the error.
        if (!fs::exists(fs::symlink_status(folder, error))) {
            // create_directory also answers false, without an error, when the folder has appeared
            // in the meantime, so the error decides.
            if (!fs::create_directory(folder, error) && error) return Reason(folder, error);
        }
        const fs::path realFolder = fs::canonical(folder, error);
        if (error) return Reason(folder, error);
        folder = realFolder;
        if (!IsInside(folder, realRoot))
            return Quoted(root / "etc/udev/rules.d") + " leads outside " + Quoted(realRoot);
        if (!fs::is_directory(folder, error)) return Quoted(folder) + ": not a folder";
    }
    rulesFolder = folder;
    return {};
}

std::string RemoveEarlierRules(const fs::path& rulesFolder) {
    std::error_code error;
    std::vector<fs::path> earlier;
    // The files are collected first and removed afterwards, so the folder does not change under
    // the iterator and a listing that fails halfway deletes nothing.
    for (fs::directory_iterator entry(rulesFolder, error), end; !error && entry != end; entry.increment(error))
        if (IsEarlierRulesFile(*entry)) earlier.push_back(entry->path());
    if (error) return Reason(rulesFolder, error);
    for (const fs::path& file : earlier)
        if (!fs::remove(file, error) && error) return Reason(file, error);
    return {};
}

std::string WriteRules(const fs::path& rulesFolder, const std::vector<UsbHardwareId>& ids) {
    const fs::path file = rulesFolder / kRulesFileName;
    win::ReplaceResult result = win::ReplaceFileAtomically(file, RulesText(ids));
    if (!result) return result.message;
    // A file replaced keeps the old one's mode; udev and the administrator expect this one.
    if (::chmod(file.c_str(), kRulesMode) != 0) return Reason(file, std::error_code(errno, std::generic_category()));
    return {};
}

}  // namespace setupkmx
