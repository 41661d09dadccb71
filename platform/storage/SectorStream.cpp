/*
 * Gives the part of a file from start_ on the IStream interface, gathering sequential writes in a
 * buffer. position_ runs ahead of the file by used_ bytes, so Read, SetSize, Commit and a Seek
 * that moves call Flush before they go on. Stream positions count from start_, which is added at
 * each system call. A write error stays in failure_; WriteAt then writes nothing more, and Failed
 * turns the error into an HRESULT.
 */
#include "platform/storage/SectorStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace storage {
namespace {

// Large enough that the system call per buffer costs nothing beside the records put into it,
// small enough to stay in the cache while it fills.
constexpr std::size_t kBufferSize = 256 * 1024;

Error FileError(const char* doing) {
    // A full disk, a used-up quota and the file size limit are kept apart from other faults,
    // because Failed gives them STG_E_MEDIUMFULL.
    const Errc code = (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) ? Errc::MediumFull : Errc::WriteFault;
    return MakeError(code, std::string(doing) + ": " + std::strerror(errno));
}

}  // namespace

SectorStream::SectorStream(int fd, std::uint64_t start) : fd_(fd), start_(start), buffer_(kBufferSize) {}

bool SectorStream::WriteAt(std::uint64_t position, const std::uint8_t* data, std::size_t count) {
    // failure_ tests true while it holds no error, so after one failure the loop is skipped. A
    // short write moves data, position and count on together, and the rest is tried again.
    while (count > 0 && failure_) {
        const ssize_t wrote = ::pwrite(fd_, data, count, static_cast<off_t>(start_ + position));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) {
            failure_ = FileError("cannot write the compound file");
            break;
        }
        data += wrote;
        position += static_cast<std::uint64_t>(wrote);
        count -= static_cast<std::size_t>(wrote);
    }
    return static_cast<bool>(failure_);
}

Status SectorStream::Flush() {
    // used_ is reset only after a complete write. The kept status is returned even with an empty
    // buffer, so an earlier failure shows up here again.
    if (used_ > 0 && WriteAt(BufferStart(), buffer_.data(), used_)) used_ = 0;
    return failure_;
}

bool SectorStream::Append(const void* data, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (count > buffer_.size() - used_) {
        if (!Flush()) return false;
        // The flush has emptied the 256 KiB buffer. A 100 KiB piece is now copied in below, while
        // a 300 KiB piece goes straight to the file.
        if (count >= buffer_.size()) {
            if (!WriteAt(position_, bytes, count)) return false;
            position_ += count;
            size_ = std::max(size_, position_);
            return true;
        }
    }
    std::memcpy(buffer_.data() + used_, bytes, count);
    used_ += count;
    position_ += count;
    size_ = std::max(size_, position_);
    return true;
}

// Call it only after a failure, since it reads the error held in failure_.
HRESULT SectorStream::Failed() const {
    return failure_.error().code == Errc::MediumFull ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
}

HRESULT SectorStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    if (!Append(pv, cb)) return Failed();
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
}

HRESULT SectorStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
    if (pcbRead) *pcbRead = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    if (!Flush()) return Failed();
    // Past the end the count is 0; without the comparison, size_ 100 and position_ 120 would wrap
    // to a huge unsigned number.
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(cb, size_ > position_ ? size_ - position_ : 0));
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd_, static_cast<std::uint8_t*>(pv) + done, count - done,
                                    static_cast<off_t>(start_ + position_ + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return STG_E_READFAULT;
        // Bytes never written (a gap left by a seek) read as zeros.
        if (got == 0) {
            std::memset(static_cast<std::uint8_t*>(pv) + done, 0, count - done);
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    position_ += count;
    if (pcbRead) *pcbRead = static_cast<ULONG>(count);
    return S_OK;
}

HRESULT SectorStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
    std::int64_t base = 0;
    switch (origin) {
    case STREAM_SEEK_SET:
        base = 0;
        break;
    case STREAM_SEEK_CUR:
        base = static_cast<std::int64_t>(position_);
        break;
    case STREAM_SEEK_END:
        base = static_cast<std::int64_t>(size_);
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    const std::int64_t target = base + move.QuadPart;
    if (target < 0) return STG_E_INVALIDFUNCTION;
    // A seek that only asks for the position does not move it, so the buffer can go on filling.
    if (static_cast<std::uint64_t>(target) != position_) {
        // The buffer holds the bytes just before the position only.
        if (!Flush()) return Failed();
        position_ = static_cast<std::uint64_t>(target);
    }
    if (newPosition) newPosition->QuadPart = position_;
    return S_OK;
}

HRESULT SectorStream::SetSize(ULARGE_INTEGER newSize) {
    // Buffered bytes go out first, so that a later flush does not write them back beyond a
    // shortened end. position_ stays where it is.
    if (!Flush()) return Failed();
    if (::ftruncate(fd_, static_cast<off_t>(start_ + newSize.QuadPart)) != 0) {
        failure_ = FileError("cannot size the compound file");
        return Failed();
    }
    size_ = newSize.QuadPart;
    return S_OK;
}

HRESULT SectorStream::CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) {
    if (!target) return STG_E_INVALIDPOINTER;
    std::vector<std::uint8_t> chunk(kBufferSize);
    std::uint64_t read = 0, written = 0;
    HRESULT hr = S_OK;
    while (read < cb.QuadPart && SUCCEEDED(hr)) {
        ULONG got = 0;
        // For 600000 bytes the chunks are 262144, 262144 and 75712. Read starts at the current
        // position and moves it.
        hr = Read(chunk.data(), static_cast<ULONG>(std::min<std::uint64_t>(cb.QuadPart - read, chunk.size())), &got);
        if (FAILED(hr) || got == 0) break;
        read += got;
        ULONG done = 0;
        hr = target->Write(chunk.data(), got, &done);
        written += done;
    }
    if (pcbRead) pcbRead->QuadPart = read;
    if (pcbWritten) pcbWritten->QuadPart = written;
    return hr;
}

HRESULT SectorStream::Commit(DWORD) { return Flush() ? S_OK : Failed(); }

HRESULT SectorStream::Stat(STATSTG* statstg, DWORD) {
    if (!statstg) return STG_E_INVALIDPOINTER;
    std::memset(statstg, 0, sizeof *statstg);
    statstg->type = STGTY_STREAM;
    // size_ also counts bytes that are still in the buffer.
    statstg->cbSize.QuadPart = size_;
    return S_OK;
}

}  // namespace storage
