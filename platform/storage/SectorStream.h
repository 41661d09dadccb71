#pragma once
// A stream written straight into a compound file being made: its bytes fill the file's sectors
// from sector 0 on, one contiguous run, through a buffer of fixed size, so that a large stream is
// never held in memory whole. The file's tables are written after it (FinishStreamsFirstFile).
// Writers may seek back and overwrite; reads see what was written.
#include <cstdint>
#include <vector>

#include "platform/com/Object.h"
#include "platform/com/Stream.h"
#include "platform/storage/StorageError.h"

namespace storage {

class SectorStream final : public com::Object<com::NoModule, IStream, com::IStreamAppend>, com::ByteAppender {
public:
    // Byte 0 of the stream goes to offset `start` of `fd`, which stays open while the stream lives.
    SectorStream(int fd, std::uint64_t start);

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    HRESULT SetSize(ULARGE_INTEGER newSize) override;
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override;
    HRESULT Commit(DWORD flags) override;
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* statstg, DWORD statFlag) override;
    // One writer owns the file's position: no clones.
    HRESULT Clone(IStream**) override { return STG_E_INVALIDFUNCTION; }

    com::ByteAppender* Appender() override { return this; }
    bool Append(const void* data, std::size_t count) override;

    // Writes out what the buffer holds; the first failure of any write, kept.
    Status Flush();
    std::uint64_t Size() const { return size_; }

private:
    // Where the buffer's bytes start in the stream: the position less what the buffer holds.
    std::uint64_t BufferStart() const { return position_ - used_; }
    bool WriteAt(std::uint64_t position, const std::uint8_t* data, std::size_t count);
    HRESULT Failed() const;

    int fd_;
    std::uint64_t start_;
    std::vector<std::uint8_t> buffer_;
    std::size_t used_ = 0;        // bytes of the buffer not yet in the file
    std::uint64_t position_ = 0;  // the writer's position in the stream
    std::uint64_t size_ = 0;      // the stream's size, buffered bytes included
    Status failure_;              // the first failed write
};

}  // namespace storage
