#pragma once
// A stream element: its bytes, held in memory once first used. A stream that was read from a file
// and never used stays on disk and is copied from there at the next save; ReadAll of such a
// stream reads it for the caller alone.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/storage/Entry.h"
#include "platform/storage/SectorReader.h"

namespace storage {

// Version 3 files hold streams up to 2 GiB.
inline constexpr std::uint64_t kMaxStreamSize = 0x80000000ULL;

class StreamEntry final : public Entry {
public:
    // A new, empty stream.
    StreamEntry(std::u16string name, EntryMetadata metadata, std::shared_ptr<EditState> state);
    // A stream stored in a file, `size` bytes at `location`.
    StreamEntry(std::u16string name, EntryMetadata metadata, std::shared_ptr<EditState> state, std::uint64_t size,
                std::shared_ptr<const SectorReader> source, StoredLocation location);

    std::uint64_t Size() const { return size_; }
    EntryInfo Info() const override;

    // Copies up to out.size() bytes from offset; fewer at the end of the stream, none past it.
    Result<std::size_t> Read(std::uint64_t offset, std::span<std::uint8_t> out);
    // Writes at offset, growing the stream (with zeros in any gap) as needed.
    Status Write(std::uint64_t offset, std::span<const std::uint8_t> data);
    Status Resize(std::uint64_t size);

    Result<std::vector<std::uint8_t>> ReadAll();
    // Fills `out`, which must be Size() bytes, with the stream's bytes; a stream still on disk is
    // read straight into it and not kept.
    Status ReadAllInto(std::span<std::uint8_t> out) const;
    // Reads the stream's bytes piece by piece: the function fills `out` from `offset` on. A stream
    // still on disk is read from the file each time, which the function keeps open, and is never
    // held whole; one in memory is copied once for the function. Corrupt when the stored sectors
    // do not cover the stream.
    using PieceReader = std::function<Status(std::uint64_t offset, std::span<std::uint8_t> out)>;
    Result<PieceReader> ReadInPieces() const;
    Status ReplaceContent(std::span<const std::uint8_t> data);
    // Like ReplaceContent, but without a copy: the stream's bytes are `data` itself, which the
    // caller keeps alive and unchanged until the tree is dropped or the stream changes again. For
    // a tree written once and dropped (WriteWholeCompoundFile).
    Status BorrowContent(std::span<const std::uint8_t> data);

    // Hands the current bytes to `visit`; a stream still on disk is read for the call only.
    Status VisitContent(const std::function<Status(std::span<const std::uint8_t>)>& visit) const;
    // After a save: the stream's bytes now sit at `location` in the new file.
    void SetStoredLocation(std::shared_ptr<const SectorReader> source, StoredLocation location);

private:
    Status EnsureLoaded();
    // The bytes not loaded: the borrowed ones, or those stored in the file.
    Status CopyStored(std::span<std::uint8_t> out) const;
    Result<std::vector<std::uint8_t>> ReadStored() const;

    std::uint64_t size_ = 0;
    bool loaded_ = true;
    std::vector<std::uint8_t> data_;
    // The caller's bytes of BorrowContent, while the stream is not loaded and still holds them.
    std::span<const std::uint8_t> borrowed_;
    std::shared_ptr<const SectorReader> source_;
    StoredLocation location_;
};

}  // namespace storage
