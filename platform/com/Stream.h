#pragma once
// Byte streams: the medium of every stored record. A memory stream stands where a Windows build
// used a global-memory stream; compound-file streams come from platform/storage.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/com/ComPtr.h"

constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

constexpr DWORD STGTY_STORAGE = 1;
constexpr DWORD STGTY_STREAM = 2;

constexpr DWORD STATFLAG_DEFAULT = 0;
constexpr DWORD STATFLAG_NONAME = 1;

constexpr DWORD STGC_DEFAULT = 0;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct STATSTG {
    LPOLESTR pwcsName;  // allocated with CoTaskMemAlloc unless STATFLAG_NONAME; the caller frees it
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* block);

struct ISequentialStream : IUnknown {
    COM_INTERFACE(ISequentialStream, IUnknown, 0x0C733A30, 0x2A1C, 0x11CE, 0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77,
                  0x3D);
    // Reads up to cb bytes; *pcbRead (when given) tells how many came. A read at the end of the
    // stream succeeds with fewer bytes: callers that need all of them compare.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

protected:
    ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
    COM_INTERFACE(IStream, ISequentialStream, 0x0000000C, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER newSize) = 0;
    virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) = 0;
    virtual HRESULT Stat(STATSTG* statstg, DWORD statFlag) = 0;
    virtual HRESULT Clone(IStream** ppstm) = 0;

protected:
    ~IStream() = default;
};

inline constexpr const IID& IID_ISequentialStream = ISequentialStream::iid;
inline constexpr const IID& IID_IStream = IStream::iid;

namespace com {

// Where record writers put bytes at a stream's position without a call through IStream for each
// value: a memory stream's own bytes, or the fixed-size buffer of a stream written straight to a
// file.
class ByteAppender {
public:
    // Writes at the position and moves it on; false when memory or the medium runs out.
    virtual bool Append(const void* data, size_t count) = 0;

protected:
    ~ByteAppender() = default;
};

// What a stream answers when it has a ByteAppender.
struct IStreamAppend : IUnknown {
    COM_INTERFACE(IStreamAppend, IUnknown, 0x5B0E2C61, 0x93D4, 0x4F7A, 0x8E, 0x1C, 0x27, 0x6A, 0xD0, 0x4B, 0x19, 0xE5);
    // Valid while the stream lives.
    virtual ByteAppender* Appender() = 0;

protected:
    ~IStreamAppend() = default;
};

// The appender of a stream; null for a stream without one.
ByteAppender* AppenderOf(IStream* stream);

// Where record readers take bytes at a stream's position without a call through IStream for each
// value: a memory stream's own bytes, or the window of a stream read piece by piece from a file.
//
// A source may keep a run of bytes from its position on in next_..limit_: Ahead and Skip are then
// answered inline from that run, which is what keeps a record's values from costing two calls
// through the source each. A source that keeps no run leaves both null and answers every call
// through Fetch and Pass.
class ByteSource {
public:
    // The bytes from the position on: at least `count` of them, or all that are left when fewer
    // are; fewer also when the medium fails. Valid until the next call on the stream.
    std::span<const uint8_t> Ahead(size_t count) {
        const auto kept = static_cast<size_t>(limit_ - next_);
        if (kept != 0 && kept >= count) return {next_, kept};
        return Fetch(count);
    }
    // Moves the position over `count` bytes that Ahead gave.
    void Skip(size_t count) {
        if (count <= static_cast<size_t>(limit_ - next_))
            next_ += count;
        else
            Pass(count);
    }
    // How many bytes follow the position.
    virtual uint64_t Left() const = 0;

protected:
    ~ByteSource() = default;
    // Ahead when the kept run is shorter than `count`.
    virtual std::span<const uint8_t> Fetch(size_t count) = 0;
    // Skip past the kept run.
    virtual void Pass(size_t count) = 0;

    const uint8_t* next_ = nullptr;   // the byte at the position, when a run is kept
    const uint8_t* limit_ = nullptr;  // one past the kept run
};

// What a stream answers when it has a ByteSource.
struct IStreamSource : IUnknown {
    COM_INTERFACE(IStreamSource, IUnknown, 0x2E7A94C3, 0x51B8, 0x4D06, 0x9F, 0x42, 0x8C, 0x1D, 0x63, 0xE5, 0x0A, 0xB7);
    // Valid while the stream lives.
    virtual ByteSource* Source() = 0;

protected:
    ~IStreamSource() = default;
};

// The byte source of a stream; null for a stream without one.
ByteSource* SourceOf(IStream* stream);

// A new, empty memory stream (one reference owned by the caller).
ComPtr<IStream> CreateMemoryStream();
// A memory stream holding a copy of the bytes, positioned at the start.
ComPtr<IStream> CreateMemoryStream(const std::vector<uint8_t>& bytes);

// The bytes of a memory stream, shared by the stream and its clones. They are malloc'd, so that a
// large block grows by moving its pages (realloc) instead of copying its bytes, and room is not
// cleared before it is written.
class ByteBlock {
public:
    ByteBlock() = default;
    ~ByteBlock() { std::free(data_); }
    ByteBlock(const ByteBlock&) = delete;
    ByteBlock& operator=(const ByteBlock&) = delete;

    uint8_t* Data() { return data_; }
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    // Bytes beyond the old size are left as they come; false when memory runs out, with nothing
    // changed.
    bool ResizeUnfilled(size_t size) {
        if (size > capacity_) return Reallocate(size);
        size_ = size;
        return true;
    }

private:
    bool Reallocate(size_t size);

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// The bytes and position of a memory stream. The stream works on these, and so may readers and
// writers of records that move values straight to and from memory instead of through a call per
// value: calls through the stream and through this take turns freely. Clones of a stream share
// its bytes and have positions of their own.
class StreamMemory final : public ByteAppender, public ByteSource {
public:
    explicit StreamMemory(std::shared_ptr<ByteBlock> block, uint64_t position = 0)
        : block_(std::move(block)), position_(position) {}

    const std::shared_ptr<ByteBlock>& Block() const { return block_; }
    std::span<const uint8_t> Bytes() const { return {block_->Data(), block_->Size()}; }
    // The bytes to fill in place after ResizeUnfilled.
    std::span<uint8_t> MutableBytes() { return {block_->Data(), block_->Size()}; }
    uint64_t Position() const { return position_; }
    // Any position, also one past the end.
    void SetPosition(uint64_t position) { position_ = position; }

    // The bytes after the position; none at or past the end.
    std::span<const uint8_t> Unread() const {
        return position_ < block_->Size() ? Bytes().subspan(position_) : std::span<const uint8_t>();
    }
    uint64_t Left() const override { return Unread().size(); }

    // Writes at the position and moves it on, growing the bytes (zeros fill a gap before the
    // position). False when memory runs out, with nothing written.
    bool Write(const void* data, size_t count) {
        ByteBlock& block = *block_;
        const size_t size = block.Size();
        const uint64_t end = position_ + count;
        if (end > size) {
            if (end > SIZE_MAX || !block.ResizeUnfilled(end)) return false;
            if (position_ > size) std::memset(block.Data() + size, 0, position_ - size);
        }
        if (count) std::memcpy(block.Data() + position_, data, count);
        position_ = end;
        return true;
    }
    bool Append(const void* data, size_t count) override { return Write(data, count); }
    // New bytes are zeros. False when memory runs out, with the size unchanged.
    bool Resize(uint64_t size) {
        const size_t old = block_->Size();
        if (size > SIZE_MAX || !block_->ResizeUnfilled(size)) return false;
        if (size > old) std::memset(block_->Data() + old, 0, size - old);
        return true;
    }
    // New bytes are left for the caller to fill (MutableBytes) before anything reads them.
    bool ResizeUnfilled(uint64_t size) { return size <= SIZE_MAX && block_->ResizeUnfilled(size); }

private:
    // No run is kept: the bytes move when a write grows them, and the position is set from
    // outside.
    std::span<const uint8_t> Fetch(size_t) override { return Unread(); }
    void Pass(size_t count) override { position_ += count; }

    std::shared_ptr<ByteBlock> block_;
    uint64_t position_;
};

// The memory of a stream that CreateMemoryStream made, valid while the stream lives; null for
// any other stream.
StreamMemory* MemoryOf(IStream* stream);
// Everything a stream holds, from its start, leaving its position where it was.
std::vector<uint8_t> ReadAllBytes(IStream* stream);

// Position and size of a stream, and the bytes left after the position.
uint64_t StreamPosition(IStream* stream);
uint64_t StreamSize(IStream* stream);
uint64_t StreamBytesLeft(IStream* stream);

}  // namespace com

// The Windows spelling of a memory stream; `global` must be null here.
HRESULT CreateStreamOnHGlobal(void* global, BOOL deleteOnRelease, IStream** ppstm);
