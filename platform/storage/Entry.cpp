/*
 * Guards and applies metadata changes on an element. Each setter passes CheckWritable, which
 * itself begins with CheckAlive, before it touches metadata_, so a refused call changes nothing. A
 * change that goes through sets the modified flag in the EditState that the file's elements share.
 */
#include "platform/storage/Entry.h"

#include <chrono>

#include "platform/storage/EntryName.h"

namespace storage {

std::uint64_t CurrentFileTime() {
    // 100 ns intervals between 1601-01-01 and 1970-01-01.
    constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;
    const auto sinceUnixEpoch = std::chrono::system_clock::now().time_since_epoch();
    // A second gives 10,000,000 ticks; the division drops any remainder below 100 ns.
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceUnixEpoch).count() / 100;
    return kUnixEpochAsFileTime + static_cast<std::uint64_t>(ticks);
}

EntryInfo Entry::Info() const { return EntryInfo{name_, type_, 0, metadata_}; }

Status Entry::CheckAlive() const {
    if (reverted_) {
        return MakeError(Errc::Reverted, "the element \"" + Utf16ToUtf8(name_) + "\" was removed or reverted");
    }
    return {};
}

Status Entry::CheckWritable() const {
    // Tested first, so a removed element in a read-only file reports Reverted, not AccessDenied.
    if (Status alive = CheckAlive(); !alive) return alive;
    if (state_->readOnly) {
        return MakeError(Errc::AccessDenied,
                         "the element \"" + Utf16ToUtf8(name_) + "\" belongs to a file opened for reading only");
    }
    return {};
}

Status Entry::SetClsid(const cfb::Clsid& clsid) {
    if (Status writable = CheckWritable(); !writable) return writable;
    metadata_.clsid = clsid;
    MarkModified();
    return {};
}

Status Entry::SetStateBits(std::uint32_t bits, std::uint32_t mask) {
    if (Status writable = CheckWritable(); !writable) return writable;
    // With stateBits 1100, bits 0011 and mask 0110 (binary), 1000 is kept, 0010 is taken, and the
    // result is 1010.
    metadata_.stateBits = (metadata_.stateBits & ~mask) | (bits & mask);
    MarkModified();
    return {};
}

Status Entry::SetTimes(std::uint64_t creationTime, std::uint64_t modifiedTime) {
    if (Status writable = CheckWritable(); !writable) return writable;
    if (creationTime != 0) metadata_.creationTime = creationTime;
    if (modifiedTime != 0) metadata_.modifiedTime = modifiedTime;
    MarkModified();
    return {};
}

}  // namespace storage
