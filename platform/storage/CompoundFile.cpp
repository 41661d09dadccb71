/*
 * Keeps a compound file as a tree of storage and stream entries in memory and turns path-based
 * calls into walks from the root of that tree. The tree and the CompoundFile share one EditState,
 * which tells Commit whether there is anything to write and whether writing is allowed. Commit
 * writes the whole tree through LockedFile::Replace and then points the streams at their places in
 * the new file, while Revert reads a second tree from the disk and swaps it in. The two free save
 * functions need no open CompoundFile: they build a short-lived tree and write it through
 * ReplaceFileContent.
 */
#include "platform/storage/CompoundFile.h"

#include <unistd.h>

#include "platform/storage/CfbFormat.h"
#include "platform/storage/CompoundFileReader.h"
#include "platform/storage/CompoundFileWriter.h"
#include "platform/storage/EntryName.h"
#include "platform/storage/SectorStream.h"

namespace storage {
namespace {

// Keeps the code, so callers can still branch on it, and puts the quoted path before the message.
// Apply it once per error, or the path appears twice.
Error InFile(const Error& error, const std::filesystem::path& path) {
    return MakeError(error.code, "\"" + path.string() + "\": " + error.message);
}

// The root sits at depth 0 and holds the same state object as its owner, so an edit anywhere below
// it can be seen by Commit.
std::shared_ptr<StorageEntry> NewRoot(std::shared_ptr<EditState> state) {
    EntryMetadata metadata;
    metadata.modifiedTime = CurrentFileTime();
    return std::make_shared<StorageEntry>(u"Root Entry", metadata, std::move(state), 0);
}

Status CheckVersion(std::uint16_t majorVersion) {
    if (majorVersion != 3 && majorVersion != 4) {
        return MakeError(Errc::InvalidParameter, "compound files have versions 3 and 4 only");
    }
    return {};
}

}  // namespace

// `root` must have been built with this same `state`; with two separate objects, edits to the tree
// would not show in IsModified and Commit would write nothing.
CompoundFile::CompoundFile(LockedFile file, std::shared_ptr<EditState> state, std::shared_ptr<StorageEntry> root,
                           std::uint16_t majorVersion)
    : file_(std::move(file)), state_(std::move(state)), root_(std::move(root)), majorVersion_(majorVersion) {}

CompoundFile::~CompoundFile() = default;

Result<std::unique_ptr<CompoundFile>> CompoundFile::Create(const std::filesystem::path& path, CreateMode mode,
                                                           std::uint16_t majorVersion) {
    // Checked before the path is opened, so a wrong version leaves an existing file as it is.
    if (Status valid = CheckVersion(majorVersion); !valid) return valid.error();
    auto file = LockedFile::OpenForCreate(path, mode == CreateMode::FailIfExists);
    if (!file) return file.error();
    auto state = std::make_shared<EditState>();
    // An empty tree has had no edits, and Commit returns early for an unmodified one; setting the
    // flag makes it write the first file.
    state->modified = true;
    auto root = NewRoot(state);
    std::unique_ptr<CompoundFile> compound(new CompoundFile(std::move(*file), state, std::move(root), majorVersion));
    if (Status committed = compound->Commit(); !committed) {
        // Only a file that this call brought into being is deleted after a failure; one that was
        // there before is kept.
        if (compound->file_.WasCreated()) compound->file_.RemoveFromDisk();
        return committed.error();
    }
    return compound;
}

Result<std::unique_ptr<CompoundFile>> CompoundFile::Open(const std::filesystem::path& path, OpenMode mode,
                                                         Sharing sharing) {
    const bool readOnly = mode == OpenMode::ReadOnly;
    // Only a read-only opening with DenyWrite takes the shared lock. ReadWrite with DenyWrite
    // still locks exclusively.
    const LockKind lock = (readOnly && sharing == Sharing::DenyWrite) ? LockKind::Shared : LockKind::Exclusive;
    auto file = LockedFile::OpenExisting(path, !readOnly, lock);
    if (!file) return file.error();
    auto state = std::make_shared<EditState>();
    state->readOnly = readOnly;
    auto tree = ReadCompoundFile(file->Descriptor(), state);
    if (!tree) return InFile(tree.error(), path);
    return std::unique_ptr<CompoundFile>(
        new CompoundFile(std::move(*file), state, std::move(tree->root), tree->majorVersion));
}

Status CompoundFile::Commit() {
    // Comes before the test for changes, so committing a read-only file fails even when nothing
    // was modified.
    if (state_->readOnly) {
        return MakeError(Errc::AccessDenied, "\"" + Path().string() + "\" is open for reading only");
    }
    if (!state_->modified) return {};
    WrittenLayout layout;
    Status replaced = file_.Replace([&](int fd) -> Status {
        auto written = WriteCompoundFile(*root_, majorVersion_, fd);
        if (!written) return written.error();
        layout = std::move(*written);
        return {};
    });
    // After a failure the modified flag and the streams' stored locations are untouched, so the
    // changes are still pending and Commit can be called again.
    if (!replaced) return InFile(replaced.error(), Path());
    // Streams not read yet are now read from the new file.
    auto reader =
        std::make_shared<SectorReader>(file_.Descriptor(), layout.sectorSize, std::move(layout.miniStreamSectors));
    // Sector numbers mean something only together with the file they were laid out for, so each
    // stream gets the new reader and its new location in one call.
    for (auto& [stream, location] : layout.streams) stream->SetStoredLocation(reader, std::move(location));
    state_->modified = false;
    return {};
}

Status CompoundFile::Revert() {
    if (!state_->modified) return {};
    auto state = std::make_shared<EditState>();
    state->readOnly = state_->readOnly;
    // The second tree is read completely before the current one is touched; if reading fails, the
    // edits and the entries remain as they were.
    auto tree = ReadCompoundFile(file_.Descriptor(), state);
    if (!tree) return InFile(tree.error(), Path());
    // Has to run while root_ still refers to the old tree, because callers may hold entries of it.
    root_->RevertTree();
    root_ = std::move(tree->root);
    state_ = std::move(state);
    return {};
}

Result<std::shared_ptr<StorageEntry>> CompoundFile::WalkStorages(const std::vector<std::u16string>& names,
                                                                 std::size_t count, bool create) const {
    std::shared_ptr<StorageEntry> storage = root_;
    for (std::size_t i = 0; i < count; ++i) {
        auto next = storage->OpenStorage(names[i]);
        // A storage is created only when nothing has the name. If a stream has it, OpenStorage's
        // error is returned instead.
        if (!next && create && !storage->Find(names[i])) next = storage->CreateStorage(names[i], false);
        if (!next) return next.error();
        storage = std::move(*next);
    }
    return storage;
}

Result<std::shared_ptr<StreamEntry>> CompoundFile::FindStream(std::u16string_view path) const {
    auto names = SplitEntryPath(path);
    if (!names) return names.error();
    // Also guards the subtraction below, which would wrap around for an empty list. For "A/B/C"
    // two storages are walked and C is opened as the stream.
    if (names->empty()) return MakeError(Errc::InvalidName, "a stream path cannot be empty");
    auto parent = WalkStorages(*names, names->size() - 1, false);
    if (!parent) return parent.error();
    return (*parent)->OpenStream(names->back());
}

Result<std::shared_ptr<StorageEntry>> CompoundFile::FindStorage(std::u16string_view path) const {
    auto names = SplitEntryPath(path);
    if (!names) return names.error();
    return WalkStorages(*names, names->size(), false);
}

// Storages that exist already are opened and kept with their contents, so repeating the call is
// harmless; the empty path gives the root.
Result<std::shared_ptr<StorageEntry>> CompoundFile::MakeStorage(std::u16string_view path) {
    auto names = SplitEntryPath(path);
    if (!names) return names.error();
    return WalkStorages(*names, names->size(), true);
}

Result<std::vector<std::uint8_t>> CompoundFile::ReadStream(std::u16string_view path) const {
    auto stream = FindStream(path);
    if (!stream) return stream.error();
    return (*stream)->ReadAll();
}

Status CompoundFile::WriteStream(std::u16string_view path, std::span<const std::uint8_t> data) {
    auto names = SplitEntryPath(path);
    if (!names) return names.error();
    if (names->empty()) return MakeError(Errc::InvalidName, "a stream path cannot be empty");
    auto parent = WalkStorages(*names, names->size() - 1, true);
    if (!parent) return parent.error();
    auto existing = (*parent)->OpenStream(names->back());
    // An existing stream keeps its entry and only its content is replaced, so handles obtained
    // earlier refer to the new data too.
    auto stream = existing ? std::move(existing) : (*parent)->CreateStream(names->back(), false);
    if (!stream) return stream.error();
    return (*stream)->ReplaceContent(data);
}

Status CompoundFile::Remove(std::u16string_view path) {
    auto names = SplitEntryPath(path);
    if (!names) return names.error();
    if (names->empty()) return MakeError(Errc::InvalidName, "the root storage cannot be removed");
    auto parent = WalkStorages(*names, names->size() - 1, false);
    if (!parent) return parent.error();
    return (*parent)->Remove(names->back());
}

Result<std::vector<EntryInfo>> CompoundFile::List(std::u16string_view storagePath) const {
    auto storage = FindStorage(storagePath);
    if (!storage) return storage.error();
    return (*storage)->List();
}

Status WriteWholeCompoundFile(const std::filesystem::path& path, std::span<const NamedStream> streams,
                              std::uint16_t majorVersion) {
    if (Status valid = CheckVersion(majorVersion); !valid) return valid;
    const auto root = NewRoot(std::make_shared<EditState>());
    for (const NamedStream& named : streams) {
        auto stream = root->CreateStream(named.name, false);
        if (!stream) return InFile(stream.error(), path);
        // The entry refers to the caller's bytes, which must stay valid until the replacement
        // below has finished; the tree itself ends with this function.
        if (Status filled = (*stream)->BorrowContent(named.bytes); !filled) return InFile(filled.error(), path);
    }
    // The failures of the replacement name the file already.
    auto replaced = ReplaceFileContent(path, [&](int fd) -> Status {
        auto written = WriteCompoundFile(*root, majorVersion, fd);
        if (!written) return InFile(written.error(), path);
        return {};
    });
    if (!replaced) return replaced.error();
    return {};
}

namespace {

// Sector 0 of a version 3 file starts after its 512-byte header.
constexpr std::uint16_t kStreamedVersion = 3;
constexpr std::uint64_t kStreamedSectorSize = 512;

// A stream too small for the large sectors belongs in the mini stream, which comes before the
// large streams: it is read back (it is small) and the file written again the usual way.
Status RewriteWithSmallStream(const StorageEntry& root, StreamEntry& entry, int fd) {
    std::vector<std::uint8_t> bytes(entry.Size());
    // pread takes an explicit offset: the content was written from sector 0 on, directly after the
    // header's 512 bytes. A stream of no bytes reads 0 and passes.
    if (::pread(fd, bytes.data(), bytes.size(), kStreamedSectorSize) != static_cast<ssize_t>(bytes.size())) {
        return MakeError(Errc::ReadFault, "cannot read back the compound file being written");
    }
    // The content must be in the entry before the truncation below, which erases the only other
    // copy.
    if (Status filled = entry.ReplaceContent(bytes); !filled) return filled;
    // Truncating does not move the file position, so it is set back to the start separately.
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        return MakeError(Errc::WriteFault, "cannot write the compound file again");
    }
    auto written = WriteCompoundFile(root, kStreamedVersion, fd);
    if (!written) return written.error();
    return {};
}

Status WriteStreamedContent(std::u16string_view name, const std::function<bool(IStream*)>& fill, int fd) {
    const auto stream = com::MakeObject<SectorStream>(fd, kStreamedSectorSize);
    if (!stream) return MakeError(Errc::OutOfMemory, "not enough memory to write the compound file");
    const bool filled = fill(stream.Get());
    // Flushed and checked before `filled`, so that a failed write, such as a full disk, is
    // reported as itself even when `fill` gave up because of it.
    if (Status flushed = stream->Flush(); !flushed) return flushed;
    if (!filled) return MakeError(Errc::WriteFault, "the stream's content could not be made");
    const auto state = std::make_shared<EditState>();
    const auto root = NewRoot(state);
    // The entry has a size but neither reader nor location, as its bytes are already in the file
    // from sector 0 on.
    const auto entry = std::make_shared<StreamEntry>(std::u16string(name), EntryMetadata{}, state, stream->Size(),
                                                     nullptr, StoredLocation{});
    root->AdoptLoadedChild(entry);
    // The size is known only now, after writing. 4095 bytes go to the rewrite, while 4096 bytes
    // can stay where they are.
    if (stream->Size() < cfb::kMiniStreamCutoff) return RewriteWithSmallStream(*root, *entry, fd);
    return FinishStreamsFirstFile(*root, kStreamedVersion, fd);
}

}  // namespace

Status WriteStreamedCompoundFile(const std::filesystem::path& path, std::u16string_view name,
                                 const std::function<bool(IStream*)>& fill) {
    // The entry is later built directly rather than through CreateStream, so the name is checked
    // here, before `fill` runs or a file is made.
    if (Status valid = ValidateEntryName(name); !valid) return InFile(valid.error(), path);
    auto replaced = ReplaceFileContent(path, [&](int fd) -> Status {
        if (Status written = WriteStreamedContent(name, fill, fd); !written) return InFile(written.error(), path);
        return {};
    });
    if (!replaced) return replaced.error();
    return {};
}

}  // namespace storage
