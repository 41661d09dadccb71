/*
 * Serves a read-only IStream of fixed size on top of a callback that reads bytes at an offset,
 * buffering them in one window. Read and CopyTo take spans from Ahead and advance with Skip; when
 * the kept run can't answer, Fetch reuses the window or has Fill reload it from the current
 * position. Callers using the ByteSource directly share that same position. It is held either in
 * position_ or as a pointer into the window, so code that changes it must call Settle first.
 */
#include "platform/com/WindowStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/com/Object.h"
#include "platform/com/StreamDefaults.h"

namespace com {

namespace {

class WindowStream final : public StreamDefaults<Object<NoModule, IStream, IStreamSource>>, public ByteSource {
public:
    // The floor of 16 keeps the request size in Read and CopyTo above zero; a zero-byte window
    // would make their loops report a read fault.
    WindowStream(uint64_t size, ReadAtFunction readAt, size_t windowBytes)
        : size_(size), readAt_(std::move(readAt)), windowBytes_(std::max<size_t>(windowBytes, 16)) {}

    // ByteSource.
    uint64_t Left() const override {
        // Seek may leave the position past the end, so this check stops the unsigned subtraction
        // from wrapping round.
        const uint64_t position = Position();
        return position < size_ ? size_ - position : 0;
    }

    // IStream.
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (pcbRead) *pcbRead = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        // A read that crosses the end is shortened and still returns S_OK; the caller learns of it
        // from the count.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(cb, Left()));
        auto* out = static_cast<uint8_t*>(pv);
        size_t done = 0;
        while (done < n) {
            // Asking for at most one window at a time keeps large reads from widening the buffer.
            // With a 64-byte window, 100 bytes arrive as 64 and then 36.
            const std::span<const uint8_t> ahead = Ahead(std::min(n - done, windowBytes_));
            if (ahead.empty()) return STG_E_READFAULT;
            // The span may run to the end of the window, beyond what was asked for, so it is cut
            // to what the caller still needs.
            const size_t piece = std::min(ahead.size(), n - done);
            std::memcpy(out + done, ahead.data(), piece);
            Skip(piece);
            done += piece;
        }
        if (pcbRead) *pcbRead = static_cast<ULONG>(done);
        return S_OK;
    }

    HRESULT Write(const void*, ULONG, ULONG* pcbWritten) override {
        if (pcbWritten) *pcbWritten = 0;
        return STG_E_ACCESSDENIED;
    }

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
        int64_t base = 0;
        switch (origin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = static_cast<int64_t>(Position());
            break;
        case STREAM_SEEK_END:
            base = static_cast<int64_t>(size_);
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        const int64_t target = base + move.QuadPart;
        if (target < 0) return STG_E_INVALIDFUNCTION;
        // Must come before the assignment: while next_ is set, Position() ignores position_ and
        // the seek would have no effect.
        Settle();
        position_ = static_cast<uint64_t>(target);
        if (newPosition) newPosition->QuadPart = position_;
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }

    HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override {
        if (!target) return STG_E_INVALIDPOINTER;
        uint64_t read = 0, written = 0;
        HRESULT hr = S_OK;
        const uint64_t n = std::min<uint64_t>(cb.QuadPart, Left());
        while (read < n && SUCCEEDED(hr)) {
            const std::span<const uint8_t> ahead =
                Ahead(static_cast<size_t>(std::min<uint64_t>(n - read, windowBytes_)));
            if (ahead.empty()) {
                hr = STG_E_READFAULT;
                break;
            }
            const ULONG piece = static_cast<ULONG>(std::min<uint64_t>(ahead.size(), n - read));
            ULONG done = 0;
            hr = target->Write(ahead.data(), piece, &done);
            // The source moves by the whole piece whatever the target accepted. If it takes 10 of
            // 64 bytes, read grows by 64, written by 10, and the loop ends.
            Skip(piece);
            read += piece;
            written += done;
            if (done < piece) break;
        }
        if (pcbRead) pcbRead->QuadPart = read;
        if (pcbWritten) pcbWritten->QuadPart = written;
        return hr;
    }

    uint64_t StreamBytes() const override { return size_; }

    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

    // No reference is added, so the pointer is good only while the stream object lives.
    ByteSource* Source() override { return this; }

private:
    std::span<const uint8_t> Fetch(size_t count) override {
        Settle();
        // Clamping to the bytes left avoids pointless refills at the end: with 64 bytes all in the
        // window, asking for 10 at position 60 wants only 4.
        const uint64_t wanted = std::min<uint64_t>(count, Left());
        if (position_ < start_ || position_ + wanted > start_ + filled_) Fill(static_cast<size_t>(wanted));
        if (position_ < start_ || position_ >= start_ + filled_) return {};
        // Keep the rest of the window as the run that Ahead and Skip answer from inline.
        next_ = window_.get() + (position_ - start_);
        limit_ = window_.get() + filled_;
        return {next_, static_cast<size_t>(limit_ - next_)};
    }
    void Pass(size_t count) override {
        Settle();
        position_ += count;
    }

    // While a run is kept, the position is where its next byte is.
    uint64_t Position() const { return next_ ? start_ + static_cast<uint64_t>(next_ - window_.get()) : position_; }
    // Brings position_ up to date and drops the run, before anything moves the position or the
    // window other than the inline Skip.
    void Settle() {
        position_ = Position();
        next_ = limit_ = nullptr;
    }

    // Refills the window from the position with at least `wanted` bytes (the window widens when
    // it is smaller); on a failed fetch the window is left empty.
    void Fill(size_t wanted) {
        const size_t capacity = std::max(windowBytes_, wanted);
        if (capacity > capacity_) {
            window_.reset(new (std::nothrow) uint8_t[capacity]);
            // A failed allocation leaves capacity 0, which makes n zero below, so the callback
            // never gets a null buffer.
            capacity_ = window_ ? capacity : 0;
        }
        start_ = position_;
        filled_ = 0;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(capacity_, Left()));
        if (n && readAt_(start_, {window_.get(), n})) filled_ = n;
    }

    uint64_t size_;
    ReadAtFunction readAt_;
    size_t windowBytes_;
    std::unique_ptr<uint8_t[]> window_;
    size_t capacity_ = 0;
    uint64_t start_ = 0;  // where in the stream the window begins
    size_t filled_ = 0;
    uint64_t position_ = 0;  // while no run is kept
};

}  // namespace

// Returns null when memory runs out. The window is not allocated here but on the first fetch,
// where a failure shows up as a read fault.
ComPtr<IStream> CreateWindowStream(uint64_t size, ReadAtFunction readAt, size_t windowBytes) {
    try {
        return MakeObject<WindowStream>(size, std::move(readAt), windowBytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace com
