#include "extensions/text/DefaultProfile.h"

#include <sys/stat.h>
#include <QApplication>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>

#include "extensions/text/MarrowbyModule.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"
#include "platform/win/TextCodec.h"
#include "shell/settings/IniFile.h"
#include "shell/settings/NumberText.h"

namespace marrowby {
namespace {

constexpr int kCaption = 1000;
constexpr int kCannotSave = 1001;
constexpr int kReasonUnreadable = 1002;
constexpr int kReasonUndecodable = 1003;
constexpr int kReasonFolder = 1004;

std::mutex& ErrorMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& LastErrorText() {
    static std::string text;
    return text;
}

// Why a write of the file failed, judged after the fact from what stands at the path.
int FailureReason(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return kReasonFolder;
    const win::detail::FileRead read = win::detail::ReadWholeFile(file);
    if (read.status == win::detail::FileRead::Status::Unreadable) return kReasonUnreadable;
    if (read.status == win::detail::FileRead::Status::Read && !win::IsDecodableText(read.bytes))
        return kReasonUndecodable;
    return kReasonFolder;
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// A value as a single read gives it: one pair of surrounding quotes removed.
std::string Unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// Profile keys compare without regard to ASCII case.
bool SameKey(std::string_view a, std::string_view b) { return AsciiLower(a) == AsciiLower(b); }

// Replaces the first "%s" of the pattern with each argument in turn.
std::string FillIn(std::string pattern, std::initializer_list<std::string_view> arguments) {
    size_t from = 0;
    for (std::string_view argument : arguments) {
        const size_t at = pattern.find("%s", from);
        if (at == std::string::npos) break;
        pattern.replace(at, 2, argument);
        from = at + argument.size();
    }
    return pattern;
}

using Section = std::map<std::string, std::string>;
using SharedSection = std::shared_ptr<Section>;

// One version of the file as the file system tells it. Every write of ours puts a new file in
// place (a new inode); an edit in place changes the size or the times.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;  // -1: no file
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& other) const {
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == other.device && inode == other.inode && size == other.size && same(modified, other.modified) &&
               same(changed, other.changed);
    }
};

FileStamp StampOf(const std::string& path) {
    struct stat info {};
    FileStamp stamp;
    if (::stat(path.c_str(), &info) != 0) return stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    return stamp;
}

std::chrono::nanoseconds SinceEpoch(const timespec& time) {
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// The sections read from the file, kept between batches while the file stays the same version:
// every new mark text and variable text reads its defaults, and a DXF drawing of thousands of
// texts makes thousands of them. A file written shortly before it was read is not kept: file
// times advance by a clock tick (up to seconds on file systems that keep no fractions), so an
// edit within that tick could leave the stamp as it was.
class SectionCache {
public:
    static SectionCache& Instance() {
        static SectionCache cache;
        return cache;
    }

    SharedSection Read(const std::string& path, const std::string& lowerSection, std::string_view section) {
        const FileStamp stamp = StampOf(path);
        std::lock_guard lock(mutex_);
        if (path == path_ && stamp == stamp_) {
            if (const auto kept = sections_.find(lowerSection); kept != sections_.end()) return kept->second;
        }
        const auto readAt = std::chrono::system_clock::now().time_since_epoch();
        auto read = std::make_shared<Section>();
        for (const auto& [key, value] : win::GetPrivateProfileSection(section, path))
            read->try_emplace(AsciiLower(key), Unquoted(value));
        if (path != path_ || !(stamp == stamp_)) Forget();
        if (stamp.size < 0 || IsSettled(stamp, readAt)) {
            path_ = path;
            stamp_ = stamp;
            sections_[lowerSection] = read;
        }
        return read;
    }

    // After a write of ours: the next read goes to the file.
    void Forget() {
        path_.clear();
        stamp_ = {};
        sections_.clear();
    }

    std::mutex& Mutex() { return mutex_; }

private:
    static bool IsSettled(const FileStamp& stamp, std::chrono::nanoseconds readAt) {
        const bool whole = stamp.modified.tv_nsec == 0 && stamp.changed.tv_nsec == 0;
        const std::chrono::nanoseconds settle = whole ? std::chrono::seconds(2) : std::chrono::milliseconds(50);
        return std::max(SinceEpoch(stamp.modified), SinceEpoch(stamp.changed)) + settle < readAt;
    }

    std::mutex mutex_;
    std::string path_;
    FileStamp stamp_;
    // Shared with the batches that read them; a batch that writes takes its own copy.
    std::map<std::string, SharedSection> sections_;
};

void ForgetCachedSections() {
    SectionCache& cache = SectionCache::Instance();
    std::lock_guard lock(cache.Mutex());
    cache.Forget();
}

}  // namespace

void DefaultProfile::ProfileInit() {
    path_ = (win::DataFolder() / "Default.ini").string();
    sections_.clear();
}

void DefaultProfile::ProfileFree() {
    path_.clear();
    sections_.clear();
}

const DefaultProfile::Section& DefaultProfile::Snapshot(std::string_view section) const {
    const std::string lower = AsciiLower(section);
    const auto [entry, made] = sections_.try_emplace(lower);
    if (made) entry->second = SectionCache::Instance().Read(path_, lower, section);
    return *entry->second;
}

void DefaultProfile::Note(std::string_view section, std::string_view key, std::string value) const {
    const auto known = sections_.find(AsciiLower(section));
    if (known == sections_.end()) return;
    if (known->second.use_count() > 1) known->second = std::make_shared<Section>(*known->second);
    (*known->second)[AsciiLower(key)] = std::move(value);
}

std::string DefaultProfile::ProfileGet(std::string_view section, std::string_view key,
                                       std::string_view defaultValue) const {
    const Section& stored = Snapshot(section);
    const auto found = stored.find(AsciiLower(key));
    // An empty default over an empty value would write what the file holds.
    if (found != stored.end() && (!found->second.empty() || defaultValue.empty())) return found->second;
    bool written = true;
    std::string value = shell::ReadIniStringWritingDefault(path_, section, key, defaultValue, &written);
    ForgetCachedSections();
    if (!written) ReportFailure();
    Note(section, key, value);
    return value;
}

void DefaultProfile::ProfileWriteString(std::string_view section, std::string_view key, std::string_view value) const {
    if (!win::WritePrivateProfileString(section, key, value, path_)) ReportFailure();
    ForgetCachedSections();
    Note(section, key, std::string(value));
}

void DefaultProfile::ProfileWriteShort(std::string_view section, std::string_view key, int16_t value) const {
    ProfileWriteString(section, key, std::to_string(value));
}

void DefaultProfile::ProfileWriteInt(std::string_view section, std::string_view key, int32_t value) const {
    ProfileWriteString(section, key, std::to_string(value));
}

void DefaultProfile::ProfileWriteDouble(std::string_view section, std::string_view key, double value) const {
    ProfileWriteString(section, key, FormatDouble(value));
}

std::string DefaultProfile::FormatDouble(double value) { return shell::FormatFixed(value, 3); }

void DefaultProfile::ProfileWriteBatch(std::string_view section, const KeyValues& values) const {
    win::ProfileKeyValues stored = win::GetPrivateProfileSection(section, path_);
    bool changed = false;
    for (const auto& [key, value] : values) {
        const std::string_view wanted = key;
        const auto same = [wanted](const auto& entry) { return SameKey(entry.first, wanted); };
        const auto entry = std::find_if(stored.begin(), stored.end(), same);
        if (entry == stored.end()) {
            stored.emplace_back(key, value);
            changed = true;
        } else if (entry->second != value) {
            entry->second = value;
            changed = true;
        }
    }
    if (changed && !win::WritePrivateProfileSection(section, stored, path_)) ReportFailure();
    if (changed) ForgetCachedSections();
    sections_.erase(AsciiLower(section));
}

std::string DefaultProfile::LastError() {
    std::lock_guard lock(ErrorMutex());
    return LastErrorText();
}

void DefaultProfile::ReportFailure() const {
    const std::string text = FillIn(LibraryString(kCannotSave), {path_, LibraryString(FailureReason(path_))});
    {
        std::lock_guard lock(ErrorMutex());
        LastErrorText() = text;
    }
    // Every later batch fails the same way; one message tells the operator all there is to know.
    static std::atomic<bool> reported{false};
    if (reported.exchange(true)) return;
    // A host without windows (a command-line tool) has nobody to tell; LastError still has it.
    if (!ui::ModalScript::Instance().IsScripted() && !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    MessageBox(nullptr, QString::fromStdString(text), QString::fromStdString(LibraryString(kCaption)),
               MB_OK | MB_ICONWARNING);
}

}  // namespace marrowby
