/*
 * Keeps a growing block of bytes in memory and serves it as an IStream, together with helpers that
 * work on whichever stream they are given. Reads, writes and seeks on a MemoryStream all end in
 * its StreamMemory, which pairs a position of its own with a ByteBlock shared between clones.
 * MemoryOf, AppenderOf and SourceOf ask a stream through QueryInterface for direct access and give
 * null when it has none. The size and position helpers use only Stat and Seek, so they also work
 * on other kinds of stream.
 */
#include "platform/com/Stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/com/Object.h"
#include "platform/com/StreamDefaults.h"

// malloc(0) may return null, which callers would take for a failure, so an empty request gets one
// byte.
void* CoTaskMemAlloc(size_t size) { return std::malloc(size ? size : 1); }
void CoTaskMemFree(void* block) { std::free(block); }

namespace {

// What a memory stream answers beside IStream, for MemoryOf: its memory in place.
struct IStreamMemoryAccess : IUnknown {
    COM_INTERFACE(IStreamMemoryAccess, IUnknown, 0xC314E753, 0x6CA8, 0x4760, 0xA7, 0xD0, 0xB7, 0x6C, 0xDA, 0x3F, 0x83,
                  0x84);
    virtual com::StreamMemory* Memory() = 0;

protected:
    ~IStreamMemoryAccess() = default;
};

// Clones share the bytes and keep their own positions, as clones of a Windows stream do.
class MemoryStream final
    : public com::StreamDefaults<
          com::Object<com::NoModule, IStream, IStreamMemoryAccess, com::IStreamAppend, com::IStreamSource>> {
public:
    explicit MemoryStream(std::shared_ptr<com::ByteBlock> block, uint64_t position = 0)
        : memory_(std::move(block), position) {}

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        // Past the end Unread is empty, so the read succeeds with a count of 0.
        const std::span<const uint8_t> unread = memory_.Unread();
        const size_t n = std::min<size_t>(cb, unread.size());
        if (n) std::memcpy(pv, unread.data(), n);
        // StreamMemory keeps no run, so a nonzero count passes through Skip to Pass, which moves
        // the position.
        memory_.Skip(n);
        if (pcbRead) *pcbRead = static_cast<ULONG>(n);
        return S_OK;
    }

    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        // Cleared first, so that every failing return reports nothing written.
        if (pcbWritten) *pcbWritten = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        // An empty write must stop here: StreamMemory::Write would otherwise grow the bytes up to
        // a position that lies past the end.
        if (!cb) return S_OK;
        if (!memory_.Write(pv, cb)) return STG_E_MEDIUMFULL;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
        int64_t base = 0;
        switch (origin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = static_cast<int64_t>(memory_.Position());
            break;
        case STREAM_SEEK_END:
            base = static_cast<int64_t>(memory_.Bytes().size());
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        // With 10 bytes, a move of -4 from STREAM_SEEK_END gives 6. A target past the end is
        // accepted, and a later write fills the gap with zeros.
        const int64_t target = base + move.QuadPart;
        if (target < 0) return STG_E_INVALIDFUNCTION;
        memory_.SetPosition(static_cast<uint64_t>(target));
        if (newPosition) newPosition->QuadPart = memory_.Position();
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER newSize) override {
        return memory_.Resize(newSize.QuadPart) ? S_OK : STG_E_MEDIUMFULL;
    }

    HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override {
        if (!target) return STG_E_INVALIDPOINTER;
        const std::span<const uint8_t> unread = memory_.Unread();
        // Clamped to what is left, so a caller can pass a huge count to copy the rest of the
        // stream.
        const uint64_t n = std::min<uint64_t>(cb.QuadPart, unread.size());
        uint64_t written = 0;
        HRESULT hr = S_OK;
        while (written < n && SUCCEEDED(hr)) {
            // A chunk has to fit the ULONG that Write takes; 3 GiB go out in three chunks of 1
            // GiB.
            const ULONG chunk = static_cast<ULONG>(std::min<uint64_t>(n - written, 1u << 30));
            ULONG done = 0;
            hr = target->Write(unread.data() + written, chunk, &done);
            written += done;
            // A target may succeed and still take less than it was offered; going on would then
            // risk an endless loop.
            if (done < chunk) break;
        }
        memory_.Skip(n);
        if (pcbRead) pcbRead->QuadPart = n;
        if (pcbWritten) pcbWritten->QuadPart = written;
        return hr;
    }

    // StreamDefaults::Stat reports this as cbSize, which is where StreamSize gets it.
    uint64_t StreamBytes() const override { return memory_.Bytes().size(); }

    HRESULT Clone(IStream** ppstm) override {
        if (!ppstm) return STG_E_INVALIDPOINTER;
        *ppstm = com::MakeObject<MemoryStream>(memory_.Block(), memory_.Position()).Detach();
        return *ppstm ? S_OK : E_OUTOFMEMORY;
    }

    com::StreamMemory* Memory() override { return &memory_; }
    com::ByteAppender* Appender() override { return &memory_; }
    com::ByteSource* Source() override { return &memory_; }

private:
    com::StreamMemory memory_;
};

}  // namespace

namespace com {

// Called when the size exceeds the capacity. With a capacity of 256, a request for 300 bytes
// reserves 384, the largest of 300, 384 and 256.
bool ByteBlock::Reallocate(size_t size) {
    // Room grows by half again, so that a stream written value by value is moved a few times only.
    const size_t capacity = std::max({size, capacity_ + capacity_ / 2, size_t{256}});
    auto* data = static_cast<uint8_t*>(std::realloc(data_, capacity));
    // realloc leaves the old block intact when it fails, so the members change only after it has
    // succeeded.
    if (!data) return false;
    data_ = data;
    capacity_ = capacity;
    size_ = size;
    return true;
}

ComPtr<IStream> CreateMemoryStream() {
    // make_shared throws when memory runs out; callers of this layer expect a null stream instead.
    try {
        return MakeObject<MemoryStream>(std::make_shared<ByteBlock>());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ComPtr<IStream> CreateMemoryStream(const std::vector<uint8_t>& bytes) {
    auto stream = CreateMemoryStream();
    if (stream && !MemoryOf(stream.Get())->Write(bytes.data(), bytes.size())) return nullptr;
    // The write left the position at the end, and readers expect to begin with the first byte.
    if (stream) MemoryOf(stream.Get())->SetPosition(0);
    return stream;
}

StreamMemory* MemoryOf(IStream* stream) {
    ComPtr<IStreamMemoryAccess> access;
    // The reference taken by the query ends with this function, so the caller's own reference must
    // keep the stream alive.
    if (!stream || FAILED(stream->QueryInterface(IStreamMemoryAccess::iid, access.PutVoid()))) return nullptr;
    return access->Memory();
}

ByteAppender* AppenderOf(IStream* stream) {
    ComPtr<IStreamAppend> access;
    if (!stream || FAILED(stream->QueryInterface(IStreamAppend::iid, access.PutVoid()))) return nullptr;
    return access->Appender();
}

ByteSource* SourceOf(IStream* stream) {
    ComPtr<IStreamSource> access;
    if (!stream || FAILED(stream->QueryInterface(IStreamSource::iid, access.PutVoid()))) return nullptr;
    return access->Source();
}

uint64_t StreamPosition(IStream* stream) {
    ULARGE_INTEGER position{};
    // Moving by 0 from the current position changes nothing and reports where the stream is. A
    // failure also reads as 0.
    if (!stream || FAILED(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position))) return 0;
    return position.QuadPart;
}

uint64_t StreamSize(IStream* stream) {
    STATSTG stat{};
    // STATFLAG_NONAME asks for no name, so there is none to free.
    if (!stream || FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return 0;
    return stat.cbSize.QuadPart;
}

uint64_t StreamBytesLeft(IStream* stream) {
    const uint64_t size = StreamSize(stream);
    const uint64_t position = StreamPosition(stream);
    // A position past the end gives 0; the unsigned subtraction would wrap round.
    return position < size ? size - position : 0;
}

std::vector<uint8_t> ReadAllBytes(IStream* stream) {
    std::vector<uint8_t> bytes;
    if (!stream) return bytes;
    const uint64_t position = StreamPosition(stream);
    bytes.resize(StreamSize(stream));
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    // Cut to what really arrived, so a short or failed read leaves no padding zeros in the result.
    bytes.resize(read);
    stream->Seek(LARGE_INTEGER{static_cast<int64_t>(position)}, STREAM_SEEK_SET, nullptr);
    return bytes;
}

}  // namespace com

HRESULT CreateStreamOnHGlobal(void* global, BOOL, IStream** ppstm) {
    if (!ppstm) return E_INVALIDARG;
    *ppstm = nullptr;
    // Existing global memory can't be adopted, because the bytes always live in a ByteBlock of the
    // stream's own.
    if (global) return E_INVALIDARG;
    *ppstm = com::CreateMemoryStream().Detach();
    return *ppstm ? S_OK : E_OUTOFMEMORY;
}
