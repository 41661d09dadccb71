#include "platform/storage/StreamEntry.h"

#include <algorithm>
#include <new>

#include "platform/storage/EntryName.h"

namespace storage {
namespace {

Error TooLarge(const std::u16string& name) {
    return MakeError(Errc::MediumFull, "the stream \"" + Utf16ToUtf8(name) +
                                           "\" would grow beyond 2 GiB, the limit of the format");
}

Error NoMemory(const std::u16string& name) {
    return MakeError(Errc::OutOfMemory, "not enough memory for the stream \"" + Utf16ToUtf8(name) + "\"");
}

}  // namespace

StreamEntry::StreamEntry(std::u16string name, EntryMetadata metadata,
                         std::shared_ptr<EditState> state)
    : Entry(EntryType::Stream, std::move(name), metadata, std::move(state)) {}

StreamEntry::StreamEntry(std::u16string name, EntryMetadata metadata,
                         std::shared_ptr<EditState> state, std::uint64_t size,
                         std::shared_ptr<const SectorReader> source, StoredLocation location)
    : Entry(EntryType::Stream, std::move(name), metadata, std::move(state)),
      size_(size),
      loaded_(size == 0),
      source_(std::move(source)),
      location_(std::move(location)) {}

EntryInfo StreamEntry::Info() const {
    EntryInfo info = Entry::Info();
    info.size = size_;
    return info;
}

Result<std::vector<std::uint8_t>> StreamEntry::ReadStored() const {
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(size_);
    } catch (const std::bad_alloc&) {
        return NoMemory(Name());
    }
    if (Status read = source_->Read(location_, bytes); !read) {
        return MakeError(read.error().code, "cannot read the stream \"" + Utf16ToUtf8(Name()) +
                                                "\": " + read.error().message);
    }
    return bytes;
}

Status StreamEntry::EnsureLoaded() {
    if (Status alive = CheckAlive(); !alive) return alive;
    if (loaded_) return {};
    auto bytes = ReadStored();
    if (!bytes) return bytes.error();
    data_ = std::move(*bytes);
    loaded_ = true;
    return {};
}

Result<std::size_t> StreamEntry::Read(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (Status loaded = EnsureLoaded(); !loaded) return loaded.error();
    if (offset >= size_) return std::size_t{0};
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - offset));
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
    return count;
}

Status StreamEntry::Write(std::uint64_t offset, std::span<const std::uint8_t> data) {
    if (Status writable = CheckWritable(); !writable) return writable;
    if (data.empty()) return {};
    if (offset > kMaxStreamSize || data.size() > kMaxStreamSize - offset) return TooLarge(Name());
    const std::uint64_t end = offset + data.size();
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
    if (size == 0) loaded_ = true;  // nothing of the stored bytes survives, so none is read
    if (Status loaded = EnsureLoaded(); !loaded) return loaded;
    try {
        data_.resize(size);
        if (data_.capacity() > 2 * size + 4096) data_.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        return NoMemory(Name());
    }
    size_ = size;
    MarkModified();
    return {};
}

Result<std::vector<std::uint8_t>> StreamEntry::ReadAll() {
    if (Status loaded = EnsureLoaded(); !loaded) return loaded.error();
    try {
        return data_;
    } catch (const std::bad_alloc&) {
        return NoMemory(Name());
    }
}

Status StreamEntry::ReplaceContent(std::span<const std::uint8_t> data) {
    if (Status writable = CheckWritable(); !writable) return writable;
    if (data.size() > kMaxStreamSize) return TooLarge(Name());
    try {
        data_.assign(data.begin(), data.end());
    } catch (const std::bad_alloc&) {
        return NoMemory(Name());
    }
    loaded_ = true;
    size_ = data.size();
    MarkModified();
    return {};
}

Status StreamEntry::VisitContent(
    const std::function<Status(std::span<const std::uint8_t>)>& visit) const {
    if (loaded_) return visit(data_);
    auto bytes = ReadStored();
    if (!bytes) return bytes.error();
    return visit(*bytes);
}

void StreamEntry::SetStoredLocation(std::shared_ptr<const SectorReader> source,
                                    StoredLocation location) {
    source_ = std::move(source);
    location_ = std::move(location);
}

}  // namespace storage
