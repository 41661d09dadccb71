// StgCreateDocfile, StgOpenStorage and StgIsStorageFile.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/com/ErrorInfo.h"
#include "platform/storage/CfbFormat.h"
#include "platform/storage/Storage.h"
#include "platform/storage/StorageObject.h"
#include "platform/storage/StorageResult.h"

namespace storage {
namespace {

// The name goes through UTF-8 so that non-ASCII characters reach the file system as UTF-8 bytes.
std::filesystem::path PathFromName(std::u16string_view name) { return std::filesystem::path(Utf16ToUtf8(name)); }

// Each byte becomes one UTF-16 unit, which keeps the text intact for ASCII alone; a name from a
// caller never takes this way.
std::u16string NameFromPath(const std::filesystem::path& path) {
    const std::string utf8 = path.string();
    return std::u16string(utf8.begin(), utf8.end());  // the temporary folder's names are ASCII
}

// A new, empty file of a unique name in the temporary folder, for a docfile created without one.
Result<std::filesystem::path> MakeTemporaryFile() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "~stg-XXXXXX").string();
    // mkstemp overwrites the six X's in place and creates the file, so pattern holds the real name
    // afterwards. The descriptor is not needed further, because the compound file is opened again
    // by path.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return MakeError(Errc::AccessDenied, "cannot create a temporary compound file");
    ::close(fd);
    return std::filesystem::path(pattern);
}

// Last step of both creating and opening: wraps the file in a document and hands the caller a root
// object that carries one reference. The document takes over the file, the transacted and
// delete-on-release choices and the name that Stat reports.
HRESULT HandOutRoot(std::unique_ptr<CompoundFile> file, const StorageMode& mode, std::u16string displayName,
                    IStorage** ppstgOpen) {
    auto document = std::make_shared<StorageDocument>(std::move(file), mode.transacted, std::move(displayName),
                                                      mode.deleteOnRelease);
    *ppstgOpen = com::MakeObject<StorageObject>(std::move(document), nullptr, mode, nullptr).Detach();
    return *ppstgOpen ? S_OK : STG_E_INSUFFICIENTMEMORY;
}

// Maps the STGM sharing onto the two kinds the file layer is asked for. Read-only with no sharing
// given, or with STGM_SHARE_DENY_NONE, becomes DenyWrite; read-only with STGM_SHARE_DENY_READ
// becomes Exclusive, and so does read-write with any sharing.
Sharing SharingFor(const StorageMode& mode) {
    // Readers that let others read share the file; anything that writes holds it alone.
    const bool letsOthersRead =
        mode.share == 0 || mode.share == STGM_SHARE_DENY_WRITE || mode.share == STGM_SHARE_DENY_NONE;
    return (!mode.canWrite && letsOthersRead) ? Sharing::DenyWrite : Sharing::Exclusive;
}

}  // namespace
}  // namespace storage

using namespace storage;

// Creates the file first and wraps it afterwards. The out pointer is cleared before anything can
// fail, so every later refusal leaves the caller with null. A null name asks for a temporary file,
// while an empty one is an error.
HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen) {
    return com::GuardCall([&]() -> HRESULT {
        if (!ppstgOpen) return STG_E_INVALIDPOINTER;
        *ppstgOpen = nullptr;
        if (reserved) return STG_E_INVALIDPARAMETER;
        const ParsedMode parsed = ParseStorageMode(grfMode, ModeUse::CreateFile);
        if (!parsed.mode) return ReportFailure(STG_E_INVALIDFLAG, parsed.refusal);
        if (pwcsName && !*pwcsName) return ReportFailure(STG_E_INVALIDNAME, "a file name cannot be empty");

        std::filesystem::path path;
        if (pwcsName) {
            path = PathFromName(pwcsName);
        } else {
            auto temporary = MakeTemporaryFile();
            if (!temporary) return ReportError(temporary.error());
            path = *temporary;
        }
        // The temporary file already exists by now, since mkstemp made it, so failing on an
        // existing file would refuse every docfile created without a name.
        const bool replace = parsed.mode->create || !pwcsName;
        auto file = CompoundFile::Create(path, replace ? CreateMode::ReplaceExisting : CreateMode::FailIfExists);
        if (!file) return ReportError(file.error());
        // Without a name from the caller, the path of the temporary file becomes the one Stat
        // shows.
        return HandOutRoot(std::move(*file), *parsed.mode, pwcsName ? std::u16string(pwcsName) : NameFromPath(path),
                           ppstgOpen);
    });
}

// Opens an existing file. Unlike creation, a null name is refused here just as an empty one is.
HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved,
                       IStorage** ppstgOpen) {
    return com::GuardCall([&]() -> HRESULT {
        if (!ppstgOpen) return STG_E_INVALIDPOINTER;
        *ppstgOpen = nullptr;
        if (!pwcsName || !*pwcsName) return ReportFailure(STG_E_INVALIDNAME, "no file name was given");
        if (pstgPriority || snbExclude || reserved) {
            return ReportFailure(STG_E_INVALIDPARAMETER, "priority storages and excluded names are not offered");
        }
        const ParsedMode parsed = ParseStorageMode(grfMode, ModeUse::OpenFile);
        if (!parsed.mode) return ReportFailure(STG_E_INVALIDFLAG, parsed.refusal);
        // The access of the file follows the mode, so a read-only opening does not ask the system
        // for write permission.
        const OpenMode access = parsed.mode->canWrite ? OpenMode::ReadWrite : OpenMode::ReadOnly;
        auto file = CompoundFile::Open(PathFromName(pwcsName), access, SharingFor(*parsed.mode));
        if (!file) return ReportError(file.error());
        return HandOutRoot(std::move(*file), *parsed.mode, pwcsName, ppstgOpen);
    });
}

// Answers from the header alone, without building a document: S_OK for a header that parses,
// S_FALSE for a file that is something else, and an error only when the file cannot be opened.
HRESULT StgIsStorageFile(const OLECHAR* pwcsName) {
    return com::GuardCall([&]() -> HRESULT {
        if (!pwcsName || !*pwcsName) return STG_E_INVALIDNAME;
        const std::filesystem::path path = PathFromName(pwcsName);
        // O_NONBLOCK keeps the call from hanging when the name is a FIFO without a writer, and
        // O_CLOEXEC keeps the descriptor out of programs started meanwhile.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return errno == ENOENT ? STG_E_FILENOTFOUND : STG_E_ACCESSDENIED;
        const FileDescriptor file(fd);
        std::array<std::uint8_t, cfb::kHeaderRecordSize> header{};
        // A header that cannot be read means "not a compound file" here, not a failure.
        if (!file.ReadAt(0, header)) return S_FALSE;
        return cfb::ParseHeader(header) ? S_OK : S_FALSE;
    });
}
