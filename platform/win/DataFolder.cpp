#include "platform/win/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

namespace win {
namespace {

const char* NonEmptyEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::optional<std::filesystem::path> HomeFolder() {
    if (const char* home = NonEmptyEnvironment("HOME")) return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && *user->pw_dir) return user->pw_dir;
    return std::nullopt;
}

// A fixed name in the shared temporary folder could be made first (or pointed elsewhere) by
// another user, who would then read and write this user's files. A folder made under a fresh
// name that only this user may enter cannot be; it serves the process that made it.
std::filesystem::path FreshPrivateFolder(const char* prefix) {
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) temporary = "/tmp";
    std::string pattern = (temporary / (std::string(prefix) + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

std::filesystem::path PrivateConfigFolder() {
    static const std::filesystem::path folder = FreshPrivateFolder("orvane-config");
    return folder;
}

// Removes the working folder at exit; a static object's destructor runs after main returns or
// exit() is called, which is when nothing may still write there.
class ProcessTempFolderOwner {
public:
    ProcessTempFolderOwner() : m_folder(FreshPrivateFolder("orvane-work")) {}
    ~ProcessTempFolderOwner() {
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    ProcessTempFolderOwner(const ProcessTempFolderOwner&) = delete;
    ProcessTempFolderOwner& operator=(const ProcessTempFolderOwner&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

}  // namespace

std::filesystem::path ProgramFolder() {
    // The program cannot move while it runs, so the link is read once.
    static const std::filesystem::path folder = [] {
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::filesystem::current_path() : program.parent_path();
    }();
    return folder;
}

namespace {

// The folder of this user's data for the program's folder, made when missing; empty when no home
// or data folder can be told or the folder cannot be made.
std::filesystem::path UsersOwnDataFolder(const std::filesystem::path& program) {
    std::filesystem::path base;
    if (const char* data = NonEmptyEnvironment("XDG_DATA_HOME"); data && *data == '/')
        base = data;
    else if (const auto home = HomeFolder())
        base = *home / ".local" / "share";
    else
        return {};
    // One folder per install: its path, the separators made part of one name.
    std::string name = program.relative_path().string();
    for (char& c : name)
        if (c == '/') c = '_';
    if (name.empty()) name = "root";
    const std::filesystem::path folder = base / "orvane" / name;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error) && access(folder.c_str(), W_OK | X_OK) == 0
               ? folder
               : std::filesystem::path();
}

std::filesystem::path ChooseDataFolder() {
    const std::filesystem::path program = ProgramFolder();
    if (access(program.c_str(), W_OK | X_OK) == 0) return program;
    const std::filesystem::path own = UsersOwnDataFolder(program);
    return own.empty() ? program : own;
}

// Chosen once for the user the process runs as; settings are read often, the choice asks the
// file system.
std::filesystem::path DefaultDataFolder() {
    static std::mutex mutex;
    static std::optional<uid_t> chosenFor;
    static std::filesystem::path folder;
    const std::lock_guard lock(mutex);
    if (chosenFor != geteuid()) {
        folder = ChooseDataFolder();
        chosenFor = geteuid();
    }
    return folder;
}

}  // namespace

std::filesystem::path DataFolder() {
    if (const char* folder = NonEmptyEnvironment("ORVANE_DATA_DIR")) return folder;
    return DefaultDataFolder();
}

std::filesystem::path UserConfigFolder() {
    if (NonEmptyEnvironment("ORVANE_DATA_DIR")) return DataFolder();
    // A relative XDG_CONFIG_HOME is invalid by the base-directory rules and is ignored.
    if (const char* config = NonEmptyEnvironment("XDG_CONFIG_HOME"); config && *config == '/')
        return std::filesystem::path(config) / "orvane";
    if (const auto home = HomeFolder()) return *home / ".config" / "orvane";
    return PrivateConfigFolder();
}

std::filesystem::path ProcessTempFolder() {
    static const ProcessTempFolderOwner owner;
    return owner.Folder();
}

}  // namespace win
