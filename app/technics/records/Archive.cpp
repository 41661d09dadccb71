/*
 * Moves bytes between callers and a file or memory through one window per archive, in one
 * direction only. Storing copies values into buffer_ until MakeRoom has Flush empty it; loading
 * takes them from window_, which Refill renews from the file. The header's inline Put and Get
 * handle values that fit the window and come here otherwise, so direction and closed state are
 * checked on these slow paths. A stored file takes effect only through Close, which flushes the
 * last bytes and then commits the replacement.
 */
#include "app/technics/records/Archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/win/AtomicFile.h"

namespace technics {

namespace {

// Large enough that a file of millions of vertices costs few system calls, small enough to be
// nothing beside the records it holds.
constexpr std::size_t kBufferSize = 1 << 16;

// Archive string length prefixes: one byte below this, else 0xFF and a uint16 up to
// kLongestShortLength, else 0xFF, 0xFFFF and a uint32.
constexpr std::uint8_t kLongerLength = 0xFF;
constexpr std::uint16_t kLongestLength = 0xFFFF;
// 65535 as a uint16 is the mark of the uint32 form. 65534 is written in the long form too, though
// ReadString would take it as a plain uint16 length.
constexpr std::size_t kLongestShortLength = 65533;

[[noreturn]] void Fail(ArchiveError::Kind kind, const std::string& what) { throw ArchiveError(kind, what); }

}  // namespace

// A load archive without a descriptor gets no buffer here: LoadFrom points window_ at the caller's
// bytes instead.
Archive::Archive(Mode mode, int fd, std::uint64_t total) : mode_(mode), fd_(fd), total_(total) {
    if (mode == Mode::Store) {
        buffer_.resize(kBufferSize);
        storeEnd_ = buffer_.size();
    } else if (fd >= 0) {
        buffer_.resize(kBufferSize);
        window_ = buffer_.data();
    }
}

std::unique_ptr<Archive> Archive::OpenFile(const std::filesystem::path& path, Mode mode) {
    if (path.empty()) return nullptr;
    if (mode == Mode::Store) {
        // The replacement owns the descriptor and the archive only borrows it, so Close and the
        // destructor set fd_ to -1 instead of closing it.
        auto replacement = std::make_unique<win::FileReplacement>(path);
        if (!replacement->Began()) return nullptr;
        std::unique_ptr<Archive> archive(new Archive(mode, replacement->Descriptor(), 0));
        archive->replacement_ = std::move(replacement);
        return archive;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status {};
    // st_size becomes total_, the bound that ReadCount, ReadString and Skip test against, so a
    // load takes only a regular file: the size of a pipe or directory does not tell how many bytes
    // can be read.
    if (::fstat(fd, &status) != 0 || (mode == Mode::Load && !S_ISREG(status.st_mode))) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<Archive>(new Archive(mode, fd, static_cast<std::uint64_t>(status.st_size)));
}

std::unique_ptr<Archive> Archive::LoadFrom(std::span<const std::uint8_t> bytes) {
    // With -1 as descriptor Refill answers false, so reading past the span ends in ShortRead.
    std::unique_ptr<Archive> archive(new Archive(Mode::Load, -1, bytes.size()));
    archive->window_ = bytes.data();
    archive->end_ = bytes.size();
    return archive;
}

std::unique_ptr<Archive> Archive::StoreInMemory() {
    std::unique_ptr<Archive> archive(new Archive(Mode::Store, -1, 0));
    archive->storeInMemory_ = true;
    return archive;
}

Archive::~Archive() {
    // An unclosed file is abandoned: the replacement removes its temporary file.
    if (replacement_) {
        fd_ = -1;
        return;
    }
    if (!closed_ && mode_ == Mode::Store) {
        try {
            Flush();
        } catch (const ArchiveError&) {
            // Only Close reports a failed write; a writer that never closed has nothing to tell.
        }
    }
    if (fd_ >= 0) ::close(fd_);
}

void Archive::CheckDirection(Mode wanted) const {
    if (closed_) Fail(ArchiveError::Kind::WrongDirection, "the archive is closed");
    if (mode_ != wanted)
        Fail(ArchiveError::Kind::WrongDirection,
             wanted == Mode::Store ? "a load archive cannot store" : "a store archive cannot load");
}

void Archive::WriteString(std::string_view text) {
    const std::size_t length = text.size();
    // 254 bytes get the one-byte prefix FE; 300 bytes get FF 2C 01; 70000 bytes get FF FF FF 70 11
    // 01 00.
    if (length < kLongerLength) {
        Put(static_cast<std::uint8_t>(length));
    } else {
        Put(kLongerLength);
        if (length <= kLongestShortLength) {
            Put(static_cast<std::uint16_t>(length));
        } else {
            if (length > std::numeric_limits<std::uint32_t>::max())
                Fail(ArchiveError::Kind::Oversized, "a string longer than an archive can hold");
            Put(kLongestLength);
            Put(static_cast<std::uint32_t>(length));
        }
    }
    WriteBytes(text.data(), length);
}

// Copies in parts, so a block may exceed the buffer: 100000 bytes into an empty one go as 65536, a
// flush, then 34464. In a closed or load archive both store indexes are 0, so the first byte
// reaches MakeRoom and is refused.
void Archive::WriteBytes(const void* bytes, std::size_t size) {
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    while (size > 0) {
        if (storeNext_ == storeEnd_) MakeRoom(1);
        const std::size_t part = std::min(size, storeEnd_ - storeNext_);
        std::memcpy(buffer_.data() + storeNext_, from, part);
        storeNext_ += part;
        from += part;
        size -= part;
    }
}

void Archive::MakeRoom(std::size_t size) {
    CheckDirection(Mode::Store);
    Flush();
    if (storeEnd_ - storeNext_ < size) Fail(ArchiveError::Kind::WriteFailed, "a value larger than the buffer");
}

void Archive::Flush() {
    if (storeInMemory_) {
        memory_.append(reinterpret_cast<const char*>(buffer_.data()), storeNext_);
        storeNext_ = 0;
        return;
    }
    std::size_t done = 0;
    while (done < storeNext_) {
        // write may take fewer bytes than offered, so the loop goes on from `done`; an interrupted
        // call is simply repeated.
        const ssize_t wrote = ::write(fd_, buffer_.data() + done, storeNext_ - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            storeNext_ = 0;
            Fail(ArchiveError::Kind::WriteFailed, "the output file could not be written");
        }
        done += static_cast<std::size_t>(wrote);
    }
    storeNext_ = 0;
}

void Archive::Close() {
    if (closed_) return;
    // Must come before closed_ is set and before Commit: if it throws, this call ends with the
    // previous file still in place.
    if (mode_ == Mode::Store) Flush();
    closed_ = true;
    // Empty windows send any later call to the slow paths, which refuse it.
    storeEnd_ = storeNext_ = 0;
    next_ = end_ = 0;
    if (replacement_) {
        fd_ = -1;
        const win::ReplaceResult replaced = replacement_->Commit();
        replacement_.reset();
        if (!replaced)
            Fail(ArchiveError::Kind::WriteFailed, "the output file could not be written: " + replaced.message);
        return;
    }
    if (fd_ >= 0 && ::close(fd_) != 0 && mode_ == Mode::Store) {
        fd_ = -1;
        Fail(ArchiveError::Kind::WriteFailed, "the output file could not be closed");
    }
    fd_ = -1;
}

bool Archive::Refill() {
    if (fd_ < 0) return false;
    // Callers refill only once next_ has reached end_, so adding end_ keeps BytesLeft unchanged
    // across the switch. At the end of the file end_ stays 0, and repeated calls add nothing.
    windowStart_ += end_;
    next_ = end_ = 0;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        end_ = static_cast<std::size_t>(got);
        return true;
    }
}

// Get also lands here when a value straddles two windows: a double with 3 bytes left takes those,
// refills, then takes the other 5.
void Archive::ReadBytes(void* bytes, std::size_t size) {
    CheckDirection(Mode::Load);
    auto* to = static_cast<std::uint8_t*>(bytes);
    while (size > 0) {
        if (next_ == end_ && !Refill()) Fail(ArchiveError::Kind::ShortRead, "the output file ends too early");
        const std::size_t part = std::min(size, end_ - next_);
        std::memcpy(to, window_ + next_, part);
        next_ += part;
        to += part;
        size -= part;
    }
}

void Archive::Skip(std::uint64_t size) {
    CheckDirection(Mode::Load);
    // Tested up front so that an oversized skip consumes nothing; the test in the loop still
    // catches a file that yields fewer bytes than its size promised.
    if (size > BytesLeft()) Fail(ArchiveError::Kind::ShortRead, "the output file ends too early");
    while (size > 0) {
        if (next_ == end_ && !Refill()) Fail(ArchiveError::Kind::ShortRead, "the output file ends too early");
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(size, end_ - next_));
        next_ += part;
        size -= part;
    }
}

std::uint32_t Archive::ReadCount(std::uint64_t itemBytes) {
    const std::int32_t count = ReadInt32();
    // The count's own 4 bytes are already taken, so 1000 items of 16 bytes need 16000 more. The
    // sign is tested before the cast, which would turn a negative count into a huge one. An
    // itemBytes of 0 leaves only the sign test.
    if (count < 0 || static_cast<std::uint64_t>(count) * itemBytes > BytesLeft())
        Fail(ArchiveError::Kind::Oversized, "a count larger than the bytes left");
    return static_cast<std::uint32_t>(count);
}

std::string Archive::ReadString() {
    std::uint64_t length = Get<std::uint8_t>();
    if (length == kLongerLength) {
        length = Get<std::uint16_t>();
        if (length == kLongestLength) length = Get<std::uint32_t>();
    }
    if (length > BytesLeft()) Fail(ArchiveError::Kind::Oversized, "a string longer than the bytes left");
    std::string text(static_cast<std::size_t>(length), '\0');
    ReadBytes(text.data(), text.size());
    return text;
}

}  // namespace technics
