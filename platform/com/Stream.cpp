#include "platform/com/Stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/com/Object.h"

void* CoTaskMemAlloc(size_t size) { return std::malloc(size ? size : 1); }
void CoTaskMemFree(void* block) { std::free(block); }

namespace {

// Clones share the bytes and keep their own positions, as clones of a Windows stream do.
class MemoryStream final : public com::Object<com::NoModule, IStream> {
public:
    explicit MemoryStream(std::shared_ptr<std::vector<uint8_t>> bytes, uint64_t position = 0)
        : bytes_(std::move(bytes)), position_(position) {}

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        const uint64_t size = bytes_->size();
        const uint64_t n = position_ >= size ? 0 : std::min<uint64_t>(cb, size - position_);
        if (n) std::memcpy(pv, bytes_->data() + position_, n);
        position_ += n;
        if (pcbRead) *pcbRead = static_cast<ULONG>(n);
        return S_OK;
    }

    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (pcbWritten) *pcbWritten = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        if (!cb) return S_OK;
        try {
            const uint64_t end = position_ + cb;
            if (end > bytes_->size()) bytes_->resize(end);
            std::memcpy(bytes_->data() + position_, pv, cb);
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        position_ += cb;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
        int64_t base = 0;
        switch (origin) {
            case STREAM_SEEK_SET: base = 0; break;
            case STREAM_SEEK_CUR: base = static_cast<int64_t>(position_); break;
            case STREAM_SEEK_END: base = static_cast<int64_t>(bytes_->size()); break;
            default: return STG_E_INVALIDFUNCTION;
        }
        const int64_t target = base + move.QuadPart;
        if (target < 0) return STG_E_INVALIDFUNCTION;
        position_ = static_cast<uint64_t>(target);
        if (newPosition) newPosition->QuadPart = position_;
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER newSize) override {
        try {
            bytes_->resize(newSize.QuadPart);
        } catch (const std::exception&) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }

    HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                   ULARGE_INTEGER* pcbWritten) override {
        if (!target) return STG_E_INVALIDPOINTER;
        const uint64_t size = bytes_->size();
        const uint64_t n = position_ >= size ? 0 : std::min<uint64_t>(cb.QuadPart, size - position_);
        uint64_t written = 0;
        HRESULT hr = S_OK;
        while (written < n && SUCCEEDED(hr)) {
            const ULONG chunk = static_cast<ULONG>(std::min<uint64_t>(n - written, 1u << 30));
            ULONG done = 0;
            hr = target->Write(bytes_->data() + position_ + written, chunk, &done);
            written += done;
            if (done < chunk) break;
        }
        position_ += n;
        if (pcbRead) pcbRead->QuadPart = n;
        if (pcbWritten) pcbWritten->QuadPart = written;
        return hr;
    }

    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

    HRESULT Stat(STATSTG* statstg, DWORD) override {
        if (!statstg) return STG_E_INVALIDPOINTER;
        std::memset(statstg, 0, sizeof *statstg);
        statstg->type = STGTY_STREAM;
        statstg->cbSize.QuadPart = bytes_->size();
        return S_OK;
    }

    HRESULT Clone(IStream** ppstm) override {
        if (!ppstm) return STG_E_INVALIDPOINTER;
        *ppstm = com::MakeObject<MemoryStream>(bytes_, position_).Detach();
        return *ppstm ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::shared_ptr<std::vector<uint8_t>> bytes_;
    uint64_t position_;
};

}  // namespace

namespace com {

ComPtr<IStream> CreateMemoryStream() { return CreateMemoryStream({}); }

ComPtr<IStream> CreateMemoryStream(const std::vector<uint8_t>& bytes) {
    return MakeObject<MemoryStream>(std::make_shared<std::vector<uint8_t>>(bytes));
}

uint64_t StreamPosition(IStream* stream) {
    ULARGE_INTEGER position{};
    if (!stream || FAILED(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position))) return 0;
    return position.QuadPart;
}

uint64_t StreamSize(IStream* stream) {
    STATSTG stat{};
    if (!stream || FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return 0;
    return stat.cbSize.QuadPart;
}

uint64_t StreamBytesLeft(IStream* stream) {
    const uint64_t size = StreamSize(stream);
    const uint64_t position = StreamPosition(stream);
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
    bytes.resize(read);
    stream->Seek(LARGE_INTEGER{static_cast<int64_t>(position)}, STREAM_SEEK_SET, nullptr);
    return bytes;
}

}  // namespace com

HRESULT CreateStreamOnHGlobal(void* global, BOOL, IStream** ppstm) {
    if (!ppstm) return E_INVALIDARG;
    *ppstm = nullptr;
    if (global) return E_INVALIDARG;
    *ppstm = com::CreateMemoryStream().Detach();
    return *ppstm ? S_OK : E_OUTOFMEMORY;
}
