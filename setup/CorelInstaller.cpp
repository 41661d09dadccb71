/*
 * Turns CorelDRAW registry keys into version codes, lets the operator pick one, and copies that
 * version's configuration and macro files. The code is both the index into kCorelVersions and the
 * first column of kCorelFiles, so it ties the search, the messages and the copying together.
 * InstallHostPart needs a readable "LastWorkspaceUsed" value first; both copy steps then derive
 * their workspace folders from that same value. The install steps return 1 for success and 0 for
 * failure.
 */
#include "setup/CorelInstaller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

#include "setup/CChooseEditionDlg.h"
#include "setup/HostRegistry.h"
#include "setup/SetupSession.h"
#include "setup/SetupSettings.h"
#include "shell/settings/PathNames.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCorelKey = "SOFTWARE\\Corel\\CorelDRAW";
// The profile root ends at the first separator from this position on ("/home" of "/home/u/...").
constexpr size_t kProfileRootSearchStart = 3;

struct CorelVersion {
    std::string_view keyVersion;
    const char* name;
    int runOnceMessage;
};

// A row's position is its version code, so a new order here must be matched in the code column of
// kCorelFiles.
constexpr std::array<CorelVersion, 4> kCorelVersions{{
    {"11.0", "CorelDraw11.0", 126},
    {"12.0", "CorelDraw12.0", 127},
    {"13.0", "CorelDrawX3", 137},
    {"14.0", "CorelDrawX4", 139},
}};

enum class CorelTarget { Workspace, Macros };

struct CorelFile {
    int32_t code;
    const char* source;
    CorelTarget folder;
    const char* target;
    bool otherUsers;
};

// The sources of all versions share one folder and need distinct names, while the target keeps the
// name used there: "DrawUIConfig_13.xml" and "DrawUIConfig_14.xml" both become "DrawUIConfig.xml".
// Macro rows are not for other users, because their folder comes from a LocalMachine value and not
// from a profile.
constexpr std::array<CorelFile, 12> kCorelFiles{{
    {0, "CorelDRAW 11 Bar.cfg", CorelTarget::Workspace, "CorelDRAW 11 Bar.cfg", true},
    {0, "CorelDRAW 11 Docker.cfg", CorelTarget::Workspace, "CorelDRAW 11 Docker.cfg", true},
    {0, "CorelDRAW 11 GlobalItemProp.cfg", CorelTarget::Workspace, "CorelDRAW 11 GlobalItemProp.cfg", true},
    {0, "CorelDRAW 11 ShortCutKeys.cfg", CorelTarget::Workspace, "CorelDRAW 11 ShortCutKeys.cfg", true},
    {0, "CorelDRAW11.gms", CorelTarget::Macros, "CorelDRAW11.gms", false},
    {1, "DrawUIConfig.xml", CorelTarget::Workspace, "DrawUIConfig.xml", true},
    {1, "GlobalMacros.gms", CorelTarget::Macros, "GlobalMacros.gms", false},
    {2, "DrawUIConfig_13.xml", CorelTarget::Workspace, "DrawUIConfig.xml", true},
    {2, "GlobalMacros_13.gms", CorelTarget::Macros, "GlobalMacros.gms", false},
    {3, "DrawUIConfig_14.xml", CorelTarget::Workspace, "DrawUIConfig.xml", true},
    {3, "GlobalMacros_14.gms", CorelTarget::Macros, "GlobalMacros.gms", false},
    {3, "GlobalMacros_14.gms", CorelTarget::Macros, "GMS/GlobalMacros.gms", false},
}};

// Until SetOtherUsersSeam replaces it, both members are empty, so the real user id and the real
// root apply.
OtherUsersSeam& OtherUsers() {
    static OtherUsersSeam seam;
    return seam;
}

bool MayWriteOtherUsers() {
    const OtherUsersSeam& seam = OtherUsers();
    return seam.mayWrite ? seam.mayWrite() : ::geteuid() == 0;
}

// UserKey and ProgramKey index the table without a check of their own, so this test has to come
// before them.
bool IsKnownVersion(int32_t code) { return code >= 0 && code < static_cast<int32_t>(kCorelVersions.size()); }

std::string UserKey(int32_t code) {
    return "Software\\Corel\\CorelDraw\\" + std::string(kCorelVersions[static_cast<size_t>(code)].keyVersion) +
           "\\CorelDRAW";
}

std::string ProgramKey(int32_t code) {
    return "Software\\Corel\\CorelDRAW\\" + std::string(kCorelVersions[static_cast<size_t>(code)].keyVersion);
}

// The folder part of the current user's "LastWorkspaceUsed"; nothing when it cannot be read.
std::optional<std::string> WorkspaceHome(int32_t code) {
    std::string value;
    if (!IsKnownVersion(code) ||
        !ReadRegistryString(win::RegistryRoot::CurrentUser, UserKey(code), "LastWorkspaceUsed", value))
        return std::nullopt;
    return shell::GetFolderOfPath(value);
}

// The suffix follows the extension: for language 0 "DrawUIConfig.xml" is read from
// "DrawUIConfig.xml_CN". The target name does not change.
std::string SourceName(const CorelFile& file, int32_t language) {
    return language == 0 ? std::string(file.source) + "_CN" : std::string(file.source);
}

// Every component from the start folder down is a real folder, never a link.
bool IsFolderWithoutLinks(const fs::path& start, const fs::path& below) {
    fs::path path = start;
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(path, error))) return false;
    for (const fs::path& part : below) {
        // Appending "/" to a path would replace it by the root, so such parts are skipped.
        if (part.empty() || part == "/") continue;
        path /= part;
        if (!fs::is_directory(fs::symlink_status(path, error))) return false;
    }
    return true;
}

bool CopyCorelFile(const fs::path& source, const fs::path& target) {
    std::error_code error;
    return fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
}

}  // namespace

void SetOtherUsersSeam(OtherUsersSeam seam) { OtherUsers() = std::move(seam); }

// For "SOFTWARE\Corel\CorelDRAW\13.0" the version stands at position 25 and is the third in the
// table, so the code is 2. On failure the code keeps its old value.
bool CorelCodeFromKeyPath(std::string_view keyPath, int32_t& code) {
    if (keyPath.empty()) return false;
    std::vector<std::string_view> versions;
    for (const CorelVersion& version : kCorelVersions) versions.push_back(version.keyVersion);
    const int found = FirstVersionFrom2(keyPath, versions);
    if (found < 0) return false;
    code = found;
    return true;
}

bool FindCorelProducts(std::vector<CorelProduct>& products) {
    products.clear();
    std::vector<std::string> keys;
    if (!EnumRegistrySubkeys(kCorelKey, keys)) {
        ShowWarning(kInstallCorelMessage);
        return false;
    }
    for (const std::string& key : keys) {
        int32_t code = 0;
        if (!CorelCodeFromKeyPath(key, code)) {
            ShowWarning(kCorelVersionMessage);
            continue;
        }
        products.push_back({kCorelVersions[static_cast<size_t>(code)].name, code});
    }
    // Also reached when each key was skipped, so success does not promise a filled list.
    return true;
}

bool ChooseCorelProduct(int32_t& code) {
    std::vector<CorelProduct> products;
    if (!FindCorelProducts(products)) return false;
    const int chosen = ChooseProduct(products);
    if (chosen < 0) return false;
    code = products[static_cast<size_t>(chosen)].code;
    return true;
}

int CorelInstaller::CheckHostRunOnce() {
    if (!IsKnownVersion(m_versionCode)) return 1;
    if (WorkspaceHome(m_versionCode)) return 1;
    ShowWarning(kCorelVersions[static_cast<size_t>(m_versionCode)].runOnceMessage);
    return 0;
}

int CorelInstaller::InstallHostPart() {
    if (!CheckHostRunOnce()) return 0;
    // CheckHostRunOnce lets an unknown code pass, so it ends here as a success with nothing
    // copied.
    if (!IsKnownVersion(m_versionCode)) return 1;
    return CopyCurrentUserFiles() && CopyOtherUsersFiles();
}

int CorelInstaller::CopyCurrentUserFiles() {
    const std::optional<std::string> home = WorkspaceHome(m_versionCode);
    if (!home) return 0;
    std::string config;
    if (!ReadRegistryString(win::RegistryRoot::LocalMachine, ProgramKey(m_versionCode), "ConfigDir", config)) return 0;
    // Files are copied for languages 0 and 1 only; another language counts as done, not as failed.
    if (m_language != 0 && m_language != 1) return 1;
    const fs::path workspace = fs::path(*home) / "_default";
    const fs::path macros = fs::path(shell::GetFolderOfPath(config)) / "Draw";
    for (const CorelFile& file : kCorelFiles) {
        if (file.code != m_versionCode) continue;
        const fs::path folder = file.folder == CorelTarget::Workspace ? workspace : macros;
        // Copying creates no folders, so a missing target folder, such as "GMS" for code 3, fails
        // the whole step.
        if (!CopyCorelFile(InstallFile(SourceName(file, m_language)), folder / file.target)) return 0;
    }
    return 1;
}

int CorelInstaller::CopyOtherUsersFiles() {
    // Other users' home folders are theirs: only the superuser writes there.
    if (!MayWriteOtherUsers()) return 1;
    const std::optional<std::string> workspaceHome = WorkspaceHome(m_versionCode);
    if (!workspaceHome) return 0;
    const std::string& base = OtherUsers().fileSystemRoot;
    if (workspaceHome->compare(0, base.size(), base) != 0) return 0;
    const std::string homePath = workspaceHome->substr(base.size());
    // Starting at 3 passes over the leading separator. For "/home/u/Corel/ws" the separator at 5
    // ends the root "/home", the next one at 7 ends the profile, and the tail is "/Corel/ws".
    const size_t rootEnd = homePath.find('/', kProfileRootSearchStart);
    if (rootEnd == std::string::npos) return 0;
    std::vector<std::string> profiles;
    ListFolderEntries(base + homePath.substr(0, rootEnd), profiles);
    if (profiles.empty()) return 0;
    const size_t tailStart = homePath.find('/', rootEnd + 1);
    const std::string tail = tailStart == std::string::npos ? std::string() : homePath.substr(tailStart);
    if (m_language != 0 && m_language != 1) return 1;
    for (const std::string& profile : profiles) {
        const std::string workspace = profile + tail;
        // The entries carry the root prefix again, so they compare directly with the current
        // user's workspace, which CopyCurrentUserFiles has already served.
        if (EqualsIgnoringCase(workspace, *workspaceHome)) continue;
        const fs::path target = fs::path(workspace) / "_default";
        // A profile without this workspace folder is passed over; no folder is created for it and
        // the step does not fail.
        if (!IsFolderWithoutLinks(profile, fs::path(tail).relative_path() / "_default")) continue;
        struct stat owner {};
        if (::stat(target.c_str(), &owner) != 0) continue;
        for (const CorelFile& file : kCorelFiles) {
            if (file.code != m_versionCode || !file.otherUsers) continue;
            const fs::path copy = target / file.target;
            // A link in the other user's folder could aim the superuser's copy anywhere.
            std::error_code error;
            const fs::file_status present = fs::symlink_status(copy, error);
            // A name that is still free gets a new file and a regular file is overwritten;
            // anything else is left alone without failing the step.
            if (fs::exists(present) && !fs::is_regular_file(present)) continue;
            if (!CopyCorelFile(InstallFile(SourceName(file, m_language)), copy)) return 0;
            // A file newly created by the superuser would belong to the superuser, so it is handed
            // to the owner of the workspace folder.
            if (::lchown(copy.c_str(), owner.st_uid, owner.st_gid) != 0) return 0;
        }
    }
    return 1;
}

// Sorting makes the order independent of the file system. A folder that cannot be opened adds
// nothing, which CopyOtherUsersFiles sees as an empty list.
void ListFolderEntries(const std::string& folder, std::vector<std::string>& list) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    // For "/" the prefix is empty, so an entry reads "/name" and not "//name".
    const std::string prefix = folder == "/" ? std::string() : folder;
    for (const std::string& name : names) list.push_back(prefix + "/" + name);
}

}  // namespace setup
