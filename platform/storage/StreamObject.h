#pragma once
// A stream of a compound file as the component runtime's IStream: a position over the stream's
// bytes, with the access it was opened with. Clones share the bytes and keep their own position.
#include <cstdint>
#include <memory>

#include "platform/com/Object.h"
#include "platform/com/Stream.h"
#include "platform/storage/StorageDocument.h"
#include "platform/storage/StorageMode.h"
#include "platform/storage/StreamEntry.h"

namespace storage {

class StreamObject final : public com::Object<com::NoModule, IStream> {
public:
    StreamObject(std::shared_ptr<StorageDocument> document, std::shared_ptr<StreamEntry> entry, StorageMode mode,
                 std::shared_ptr<void> openToken, std::uint64_t position = 0);

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    HRESULT SetSize(ULARGE_INTEGER newSize) override;
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override;
    HRESULT Commit(DWORD flags) override;
    HRESULT Revert() override;
    HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) override;
    HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD lockType) override;
    HRESULT Stat(STATSTG* statstg, DWORD statFlag) override;
    HRESULT Clone(IStream** ppstm) override;

private:
    std::shared_ptr<StorageDocument> document_;
    std::shared_ptr<StreamEntry> entry_;
    StorageMode mode_;
    std::shared_ptr<void> openToken_;
    std::uint64_t position_;
};

}  // namespace storage
