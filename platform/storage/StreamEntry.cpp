/*
 * Holds the content of one stream, which is in one of three places: in data_ once loaded_ is set,
 * in memory of the caller while borrowed_ is not empty, or otherwise in the file behind source_ at
 * location_. Reading and partial writing first bring it into data_ through EnsureLoaded; the
 * copying and visiting methods leave it where it is. size_ is right in all three states, so it can
 * be asked without loading. Each change checks CheckWritable first and ends with MarkModified.
 */
#include "platform/storage/StreamEntry.h"

#include <algorithm>
#include <new>

#include "platform/storage/EntryName.h"

namespace storage {
namespace {

Error TooLarge(const std::u16string& name) {
    return MakeError(Errc::MediumFull,
                     "the stream \"" + Utf16ToUtf8(name) + "\" would grow beyond 2 GiB, the limit of the format");
}

Error NoMemory(const std::u16string& name) {
    return MakeError(Errc::OutOfMemory, "not enough memory for the stream \"" + Utf16ToUtf8(name) + "\"");
}

}  // namespace

StreamEntry::StreamEntry(std::u16string name, EntryMetadata metadata, std::shared_ptr<EditState> state)
    : Entry(EntryType::Stream, std::move(name), metadata, std::move(state)) {}

// An empty stream counts as loaded from the start, so its source is never read.
StreamEntry::StreamEntry(std::u16string name, EntryMetadata metadata, std::shared_ptr<EditState> state,
                         std::uint64_t size, std::shared_ptr<const SectorReader> source, StoredLocation location)
    : Entry(EntryType::Stream, std::move(name), metadata, std::move(state)), size_(size), loaded_(size == 0),
      source_(std::move(source)), location_(std::move(location)) {}

EntryInfo StreamEntry::Info() const {
    EntryInfo info = Entry::Info();
    info.size = size_;
    return info;
}

// For content that is not loaded; out must have room for size_ bytes. Borrowed bytes come first,
// because they are newer than what the file holds. A read error keeps its code and gains the
// stream's name.
Status StreamEntry::CopyStored(std::span<std::uint8_t> out) const {
    if (!borrowed_.empty()) {
        std::copy(borrowed_.begin(), borrowed_.end(), out.begin());
        return {};
    }
    if (Status read = source_->Read(location_, out); !read) {
        return MakeError(read.error().code,
                         "cannot read the stream \"" + Utf16ToUtf8(Name()) + "\": " + read.error().message);
    }
    return {};
}

Result<std::vector<std::uint8_t>> StreamEntry::ReadStored() const {
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(size_);
    } catch (const std::bad_alloc&) {
        return NoMemory(Name());
    }
    if (Status copied = CopyStored(bytes); !copied) return copied.error();
    return bytes;
}

// The members change only after the read has succeeded, so a failed load leaves the stream as it
// was and a later call can try again.
Status StreamEntry::EnsureLoaded() {
    if (Status alive = CheckAlive(); !alive) return alive;
    if (loaded_) return {};
    auto bytes = ReadStored();
    if (!bytes) return bytes.error();
    data_ = std::move(*bytes);
    loaded_ = true;
    borrowed_ = {};
    return {};
}

Result<std::size_t> StreamEntry::Read(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (Status loaded = EnsureLoaded(); !loaded) return loaded.error();
    // Reading at or past the end is a success with zero bytes.
    if (offset >= size_) return std::size_t{0};
    // With a size of 10, offset 8 and room for 4 bytes, the count is 2.
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - offset));
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
    return count;
}

Status StreamEntry::Write(std::uint64_t offset, std::span<const std::uint8_t> data) {
    if (Status writable = CheckWritable(); !writable) return writable;
    if (data.empty()) return {};
    // Subtracting from the limit avoids the overflow that offset + data.size() could have; the
    // first comparison keeps the subtraction from wrapping.
    if (offset > kMaxStreamSize || data.size() > kMaxStreamSize - offset) return TooLarge(Name());
    const std::uint64_t end = offset + data.size();
    // Growing goes through Resize, which also loads the old bytes and fills a gap with zeros.
    // Writing 4 bytes at offset 12 of a 10-byte stream gives end 16, with bytes 10 and 11 zero. A
    // write within the size still needs the load, or the bytes around it would be lost.
    if (end > size_) {
        if (Status resized = Resize(end); !resized) return resized;
    } else if (Status loaded = EnsureLoaded(); !loaded) {
        return loaded;
    }
    std::copy(data.begin(), data.end(), data_.begin() + static_cast<std::ptrdiff_t>(offset));
    MarkModified();
    return {};
}

Status StreamEntry::Resize(std::uint64_t size) {
    if (Status writable = CheckWritable(); !writable) return writable;
    if (size > kMaxStreamSize) return TooLarge(Name());
    if (size == 0) {
        // Nothing of the stored bytes survives, so none is read.
        loaded_ = true;
        borrowed_ = {};
    }
    if (Status loaded = EnsureLoaded(); !loaded) return loaded;
    try {
        data_.resize(size);
        // Gives memory back after a strong cut while small changes keep their spare room. At a
        // size of 1000 the limit is 6096 bytes of capacity.
        if (data_.capacity() > 2 * size + 4096) data_.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        return NoMemory(Name());
    }
    size_ = size;
    MarkModified();
    return {};
}

// Returns a copy in either case, and a stream that was not loaded stays that way.
Result<std::vector<std::uint8_t>> StreamEntry::ReadAll() {
    if (Status alive = CheckAlive(); !alive) return alive.error();
    // Kept as well, the bytes would be in memory twice.
    if (!loaded_) return ReadStored();
    try {
        return data_;
    } catch (const std::bad_alloc&) {
        return NoMemory(Name());
    }
}

Status StreamEntry::ReadAllInto(std::span<std::uint8_t> out) const {
    if (Status alive = CheckAlive(); !alive) return alive;
    // The sizes must match exactly; a larger buffer is refused as well.
    if (out.size() != size_) return MakeError(Errc::InvalidParameter, "the buffer is not the size of the stream");
    if (!loaded_) return CopyStored(out);
    std::copy(data_.begin(), data_.end(), out.begin());
    return {};
}

// Gives a reader that no longer depends on this object. Content in memory is copied for it, so
// later writes do not show; content in the file is read piece by piece without loading it whole.
Result<StreamEntry::PieceReader> StreamEntry::ReadInPieces() const {
    if (Status alive = CheckAlive(); !alive) return alive.error();
    if (loaded_ || !borrowed_.empty()) {
        std::shared_ptr<std::vector<std::uint8_t>> bytes;
        try {
            bytes = std::make_shared<std::vector<std::uint8_t>>(size_);
        } catch (const std::bad_alloc&) {
            return NoMemory(Name());
        }
        if (Status copied = ReadAllInto(*bytes); !copied) return copied.error();
        return PieceReader([bytes](std::uint64_t offset, std::span<std::uint8_t> out) -> Status {
            // Checking the offset first keeps the subtraction from wrapping. A read must lie
            // wholly inside the stream, and is not shortened as in Read.
            if (offset > bytes->size() || out.size() > bytes->size() - offset) {
                return MakeError(Errc::ReadFault, "a read past the end of the stream");
            }
            std::copy_n(bytes->begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
            return {};
        });
    }
    auto ranges = source_->RangesOf(location_, size_);
    std::uint64_t covered = 0;
    for (const SectorReader::FileRange& range : ranges) covered += range.length;
    // A damaged chain is found here, before any piece is handed out: a size of 10000 with ranges
    // that cover 8192 bytes is Corrupt.
    if (covered != size_) {
        return MakeError(Errc::Corrupt, "cannot read the stream \"" + Utf16ToUtf8(Name()) +
                                            "\": a stream is longer than its sector chain");
    }
    return PieceReader(
        [source = source_, ranges = std::move(ranges)](std::uint64_t offset, std::span<std::uint8_t> out) {
            return source->ReadRanges(ranges, offset, out);
        });
}

// Replaces everything without reading the old content, unlike a Write from offset 0.
Status StreamEntry::ReplaceContent(std::span<const std::uint8_t> data) {
    if (Status writable = CheckWritable(); !writable) return writable;
    if (data.size() > kMaxStreamSize) return TooLarge(Name());
    try {
        data_.assign(data.begin(), data.end());
    } catch (const std::bad_alloc&) {
        return NoMemory(Name());
    }
    loaded_ = true;
    borrowed_ = {};
    size_ = data.size();
    MarkModified();
    return {};
}

// Keeps a view and no copy, so the caller's memory must stay valid and unchanged until the content
// is loaded, replaced or given a stored location.
Status StreamEntry::BorrowContent(std::span<const std::uint8_t> data) {
    if (Status writable = CheckWritable(); !writable) return writable;
    if (data.size() > kMaxStreamSize) return TooLarge(Name());
    // Swapping with an empty vector frees the memory, which clear() would keep.
    std::vector<std::uint8_t>().swap(data_);
    borrowed_ = data;
    // An empty view looks the same as no view at all, so empty content has to count as loaded.
    loaded_ = data.empty();
    size_ = data.size();
    MarkModified();
    return {};
}

// The bytes passed to visit may belong to a temporary that ends with this call, so the visitor
// must not keep the span.
Status StreamEntry::VisitContent(const std::function<Status(std::span<const std::uint8_t>)>& visit) const {
    if (loaded_) return visit(data_);
    if (!borrowed_.empty()) return visit(borrowed_);
    auto bytes = ReadStored();
    if (!bytes) return bytes.error();
    return visit(*bytes);
}

// Ends the borrowing: content that is not loaded is read from the new location from now on, which
// must therefore hold size_ bytes. Loaded content stays in memory.
void StreamEntry::SetStoredLocation(std::shared_ptr<const SectorReader> source, StoredLocation location) {
    source_ = std::move(source);
    location_ = std::move(location);
    borrowed_ = {};
}

}  // namespace storage
