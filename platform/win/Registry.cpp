#include "platform/win/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "platform/win/AtomicFile.h"
#include "platform/win/DataFolder.h"
#include "platform/win/ParsedFileCache.h"
#include "platform/win/RegistryDocument.h"

namespace win {
namespace detail {

// An exclusive lock on the store's lock file, shared by every process that changes the store.
// The store itself cannot carry the lock, since every change replaces it by another file.
class RegistryStoreLock {
public:
    explicit RegistryStoreLock(const std::filesystem::path& lockFile)
        : fd_(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_ < 0) return;
        int result;
        do result = ::flock(fd_, LOCK_EX);
        while (result != 0 && errno == EINTR);
        if (result != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RegistryStoreLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    RegistryStoreLock(const RegistryStoreLock&) = delete;
    RegistryStoreLock& operator=(const RegistryStoreLock&) = delete;

    bool IsHeld() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace detail

namespace {

using detail::FileRead;
using detail::RegistryDocument;
using detail::RegistryKey;
using detail::RegistryStoreLock;
using detail::RegistryValue;
using detail::SplitRegistryKeyPath;

constexpr const char* kStoreFileName = "registry.ini";
constexpr const char* kLockFileName = "registry.ini.lock";

detail::ParsedFileCache<RegistryDocument>& RegistryCache() {
    static detail::ParsedFileCache<RegistryDocument> cache(2);
    return cache;
}

std::shared_ptr<const RegistryDocument> ReadStoreFile() {
    static const auto empty = std::make_shared<const RegistryDocument>();
    const std::filesystem::path folder = UserConfigFolder();
    // No folder of this user's own: a relative name would read whatever the working folder holds.
    if (folder.empty()) return empty;
    const std::filesystem::path file = folder / kStoreFileName;
    const FileRead read = detail::ReadWholeFile(file);
    if (read.status != FileRead::Status::Read) return empty;
    return RegistryCache().Parsed(file.string(), read.bytes);
}

// Rewriting the store drops the lines it could not understand; a copy of the file as it was
// keeps them for whoever edited it by hand.
thread_local std::string t_lastFailure;

// Keeps why, for TakeRegistryWriteFailure.
bool Succeeded(const ReplaceResult& result) {
    if (!result) t_lastFailure = result.message;
    return static_cast<bool>(result);
}

bool SetAsideMalformedStore(const std::filesystem::path& file, const std::string& bytes) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    std::filesystem::path copy = file;
    copy += ".bad-" + std::to_string(seconds.count());
    return Succeeded(ReplaceFileAtomically(copy, bytes));
}

// Changes of the threads of one process are serialised here, those of several processes by the
// store's lock file.
std::mutex& StoreMutex() {
    static std::mutex mutex;
    return mutex;
}

bool SaveStore(const std::filesystem::path& file, const FileRead& before, const RegistryDocument& document) {
    if (document.HasMalformedLines() && !SetAsideMalformedStore(file, before.bytes)) return false;
    const std::string bytes = document.Serialize();
    if (!Succeeded(ReplaceFileAtomically(file, bytes))) return false;
    RegistryCache().Parsed(file.string(), bytes);
    return true;
}

}  // namespace

// The copy of the store that an open transaction edits, with the locks that keep it current.
struct RegistryTransaction::Open {
    std::unique_lock<std::mutex> threadLock{StoreMutex()};
    std::filesystem::path folder = UserConfigFolder();
    std::optional<RegistryStoreLock> processLock;
    std::filesystem::path file;
    FileRead before;
    RegistryDocument document;
    bool changed = false;

    // Locks and reads the store; false when that fails.
    bool Begin() {
        if (folder.empty()) return false;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) return false;
        processLock.emplace(folder / kLockFileName);
        if (!processLock->IsHeld()) return false;
        file = folder / kStoreFileName;
        before = detail::ReadWholeFile(file);
        if (before.status == FileRead::Status::Unreadable) return false;
        if (before.status == FileRead::Status::Read) document = *RegistryCache().Parsed(file.string(), before.bytes);
        return true;
    }
};

namespace {

thread_local RegistryTransaction::Open* t_transaction = nullptr;

// Reads the current store, lets change edit it and writes it back, all under the store lock, so
// that changes of several processes never overwrite each other. change returns whether it
// changed anything; an unchanged store is not rewritten. Inside a transaction the change goes to
// the transaction's copy.
template <typename Change>
bool ChangeStore(Change change) {
    if (t_transaction) {
        if (change(t_transaction->document)) t_transaction->changed = true;
        return true;
    }
    RegistryTransaction::Open store;
    if (!store.Begin()) return false;
    if (!change(store.document)) return true;
    return SaveStore(store.file, store.before, store.document);
}

// Inside a transaction reads see its copy, changes and all; the copy outlives every read of it.
std::shared_ptr<const RegistryDocument> ReadStore() {
    if (t_transaction)
        return std::shared_ptr<const RegistryDocument>(std::shared_ptr<void>(), &t_transaction->document);
    return ReadStoreFile();
}

bool SetValue(RegistryRoot root, std::string_view keyPath, std::string_view valueName,
              std::variant<std::string, uint32_t> data) {
    const auto path = SplitRegistryKeyPath(keyPath);
    return ChangeStore([&](RegistryDocument& document) {
        const bool created = !document.KeyExists(root, path);
        const bool changed = document.CreateKey(root, path).SetValue(valueName, std::move(data));
        return created || changed;
    });
}

template <typename Type>
std::optional<Type> GetValue(RegistryRoot root, std::string_view keyPath, std::string_view valueName) {
    const auto document = ReadStore();
    const RegistryKey* key = document->FindKey(root, SplitRegistryKeyPath(keyPath));
    const RegistryValue* value = key ? key->FindValue(valueName) : nullptr;
    const Type* data = value ? std::get_if<Type>(&value->data) : nullptr;
    return data ? std::optional<Type>(*data) : std::nullopt;
}

}  // namespace

bool RegCreateKey(RegistryRoot root, std::string_view keyPath) {
    const auto path = SplitRegistryKeyPath(keyPath);
    return ChangeStore([&](RegistryDocument& document) {
        if (document.KeyExists(root, path)) return false;
        document.CreateKey(root, path);
        return true;
    });
}

bool RegKeyExists(RegistryRoot root, std::string_view keyPath) {
    return ReadStore()->KeyExists(root, SplitRegistryKeyPath(keyPath));
}

bool RegSetString(RegistryRoot root, std::string_view keyPath, std::string_view valueName, std::string_view value) {
    return SetValue(root, keyPath, valueName, std::string(value));
}

bool RegSetDword(RegistryRoot root, std::string_view keyPath, std::string_view valueName, uint32_t value) {
    return SetValue(root, keyPath, valueName, value);
}

std::optional<std::string> RegGetString(RegistryRoot root, std::string_view keyPath, std::string_view valueName) {
    return GetValue<std::string>(root, keyPath, valueName);
}

std::optional<uint32_t> RegGetDword(RegistryRoot root, std::string_view keyPath, std::string_view valueName) {
    return GetValue<uint32_t>(root, keyPath, valueName);
}

bool RegDeleteValue(RegistryRoot root, std::string_view keyPath, std::string_view valueName) {
    const auto path = SplitRegistryKeyPath(keyPath);
    bool deleted = false;
    const bool written = ChangeStore([&](RegistryDocument& document) {
        RegistryKey* key = document.FindKey(root, path);
        deleted = key && key->DeleteValue(valueName);
        return deleted;
    });
    return written && deleted;
}

bool RegDeleteTree(RegistryRoot root, std::string_view keyPath) {
    const auto path = SplitRegistryKeyPath(keyPath);
    return ChangeStore([&](RegistryDocument& document) { return document.DeleteTree(root, path); });
}

std::vector<std::string> RegEnumSubkeys(RegistryRoot root, std::string_view keyPath) {
    return ReadStore()->Subkeys(root, SplitRegistryKeyPath(keyPath));
}

RegistryTransaction::RegistryTransaction() {
    if (t_transaction) return;
    auto open = std::make_unique<Open>();
    if (!open->Begin()) return;
    open_ = std::move(open);
    t_transaction = open_.get();
}

RegistryTransaction::~RegistryTransaction() {
    if (open_) t_transaction = nullptr;
}

bool RegistryTransaction::Commit() {
    if (!open_) return false;
    t_transaction = nullptr;
    const std::unique_ptr<Open> open = std::move(open_);
    return !open->changed || SaveStore(open->file, open->before, open->document);
}

std::string TakeRegistryWriteFailure() { return std::exchange(t_lastFailure, std::string()); }

std::vector<std::string> RegEnumValueNames(RegistryRoot root, std::string_view keyPath) {
    std::vector<std::string> names;
    const auto document = ReadStore();
    if (const RegistryKey* key = document->FindKey(root, SplitRegistryKeyPath(keyPath)))
        for (const RegistryValue& value : key->values) names.push_back(value.name);
    return names;
}

}  // namespace win
