/*
 * Presents a shared StreamEntry as an IStream. The bytes and size live in the entry; this object
 * adds a position and the mode the stream was opened with, which data calls check before they
 * touch the entry. Read, Write and CopyTo start at the position and move it on, Seek sets it, and
 * SetSize leaves it where it is. Entry errors are turned into HRESULTs through ReportError or
 * ReportStatus. Commit goes on to the document.
 */
#include "platform/storage/StreamObject.h"

#include <algorithm>
#include <span>
#include <vector>

#include "platform/storage/StatStg.h"
#include "platform/storage/StorageResult.h"

namespace storage {
namespace {

// Upper limit of CopyTo's buffer, 1 MiB, so a large stream is never copied through one huge block;
// 2.5 MiB goes over in pieces of 1, 1 and 0.5 MiB. It also keeps each piece small enough for the
// ULONG count of IStream::Write.
constexpr std::uint64_t kCopyChunk = 1 << 20;

HRESULT NoAccess(const StreamEntry& entry, const char* what) {
    return ReportFailure(STG_E_ACCESSDENIED,
                         "the stream \"" + Utf16ToUtf8(entry.Name()) + "\" was not opened for " + what);
}

}  // namespace

// openToken is never looked into here, only held and handed on to clones, so it stays alive at
// least as long as this object or one of its clones.
StreamObject::StreamObject(std::shared_ptr<StorageDocument> document, std::shared_ptr<StreamEntry> entry,
                           StorageMode mode, std::shared_ptr<void> openToken, std::uint64_t position)
    : document_(std::move(document)), entry_(std::move(entry)), mode_(mode), openToken_(std::move(openToken)),
      position_(position) {}

HRESULT StreamObject::Read(void* pv, ULONG cb, ULONG* pcbRead) {
    return com::GuardCall([&]() -> HRESULT {
        // Cleared before the checks, so that a call that fails still reports zero bytes.
        if (pcbRead) *pcbRead = 0;
        // A null buffer is accepted only with a count of zero.
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        if (!mode_.canRead) return NoAccess(*entry_, "reading");
        auto got = entry_->Read(position_, std::span(static_cast<std::uint8_t*>(pv), cb));
        if (!got) return ReportError(got.error());
        // Moves by the bytes delivered, not by those asked for: at position 90 of a 100-byte
        // stream, a read of 20 gets 10 and ends at 100. That still returns S_OK, so a caller sees
        // the end of the stream only in *pcbRead.
        position_ += *got;
        if (pcbRead) *pcbRead = static_cast<ULONG>(*got);
        return S_OK;
    });
}

HRESULT StreamObject::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
    return com::GuardCall([&]() -> HRESULT {
        if (pcbWritten) *pcbWritten = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        if (!mode_.canWrite) return NoAccess(*entry_, "writing");
        const Status written = entry_->Write(position_, std::span(static_cast<const std::uint8_t*>(pv), cb));
        if (!written) return ReportError(written.error());
        // The entry reports only success or failure, so success counts as all cb bytes; after a
        // failure the position and the count stay as they were.
        position_ += cb;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    });
}

HRESULT StreamObject::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
    if (Status alive = entry_->CheckAlive(); !alive) return ReportError(alive.error());
    std::int64_t base = 0;
    switch (origin) {
    case STREAM_SEEK_SET:
        base = 0;
        break;
    case STREAM_SEEK_CUR:
        base = static_cast<std::int64_t>(position_);
        break;
    case STREAM_SEEK_END:
        base = static_cast<std::int64_t>(entry_->Size());
        break;
    default:
        return ReportFailure(STG_E_INVALIDFUNCTION, "unknown seek origin");
    }
    // Landing exactly on 0 is allowed: from position 10 a move of -10 passes and -11 is refused.
    // With STREAM_SEEK_SET the base is 0, so any negative move is refused, and a refused seek
    // leaves the position alone.
    if (move.QuadPart < 0 && base + move.QuadPart < 0) {
        return ReportFailure(STG_E_INVALIDFUNCTION, "a seek before the start of the stream");
    }
    // Unsigned addition wraps, so a negative move still comes out right: 10 and -3 give 7. The
    // size is not a limit here; from a position past the end, Read gets nothing and Write fills
    // the gap with zeros.
    position_ = static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(move.QuadPart);
    if (newPosition) newPosition->QuadPart = position_;
    return S_OK;
}

HRESULT StreamObject::SetSize(ULARGE_INTEGER newSize) {
    return com::GuardCall([&]() -> HRESULT {
        if (!mode_.canWrite) return NoAccess(*entry_, "writing");
        // The position is not pulled back when the stream shrinks, so it may lie past the new end.
        return ReportStatus(entry_->Resize(newSize.QuadPart));
    });
}

HRESULT StreamObject::CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) {
    return com::GuardCall([&]() -> HRESULT {
        if (pcbRead) pcbRead->QuadPart = 0;
        if (pcbWritten) pcbWritten->QuadPart = 0;
        if (!target) return STG_E_INVALIDPOINTER;
        if (!mode_.canRead) return NoAccess(*entry_, "reading");
        std::vector<std::uint8_t> buffer;
        std::uint64_t read = 0;
        std::uint64_t written = 0;
        HRESULT hr = S_OK;
        // Stops at cb bytes, at the end of the stream, or when the target fails or takes less than
        // it was given. A cb larger than the rest of the stream therefore simply copies what is
        // left.
        while (read < cb.QuadPart && SUCCEEDED(hr)) {
            buffer.resize(static_cast<std::size_t>(std::min(kCopyChunk, cb.QuadPart - read)));
            auto got = entry_->Read(position_, buffer);
            if (!got) return ReportError(got.error());
            if (*got == 0) break;
            // Position and read count follow the source alone; when the target takes only part of
            // a piece, they are ahead of the written count.
            position_ += *got;
            read += *got;
            ULONG done = 0;
            hr = target->Write(buffer.data(), static_cast<ULONG>(*got), &done);
            written += done;
            // A short write ends the copy with the target's own result, which may be a success, so
            // callers have to compare the two counts.
            if (done < *got) break;
        }
        if (pcbRead) pcbRead->QuadPart = read;
        if (pcbWritten) pcbWritten->QuadPart = written;
        return hr;
    });
}

HRESULT StreamObject::Commit(DWORD) {
    return com::GuardCall([&]() -> HRESULT {
        if (Status alive = entry_->CheckAlive(); !alive) return ReportError(alive.error());
        // A stream opened without write access has nothing of its own to commit and answers S_OK.
        return mode_.canWrite ? document_->CommitIfDirect() : S_OK;
    });
}

HRESULT StreamObject::Revert() {
    // A stream is never transacted by itself: its changes go with its storage.
    return entry_->IsReverted() ? STG_E_REVERTED : S_OK;
}

HRESULT StreamObject::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return ReportFailure(STG_E_INVALIDFUNCTION, "compound file streams have no region locks");
}

HRESULT StreamObject::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return ReportFailure(STG_E_INVALIDFUNCTION, "compound file streams have no region locks");
}

HRESULT StreamObject::Stat(STATSTG* statstg, DWORD statFlag) {
    return com::GuardCall([&]() -> HRESULT {
        if (!statstg) return STG_E_INVALIDPOINTER;
        if (Status alive = entry_->CheckAlive(); !alive) return ReportError(alive.error());
        // The mode reported is the one this object was opened with, not a property of the entry.
        return FillStatStg(entry_->Info(), entry_->Name(), mode_.flags, statFlag, statstg);
    });
}

// The clone starts at the current position and then moves independently, while document, entry and
// open token are shared. *ppstm is nulled first, so a failed call leaves no stale pointer.
HRESULT StreamObject::Clone(IStream** ppstm) {
    return com::GuardCall([&]() -> HRESULT {
        if (!ppstm) return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        if (Status alive = entry_->CheckAlive(); !alive) return ReportError(alive.error());
        *ppstm = com::MakeObject<StreamObject>(document_, entry_, mode_, openToken_, position_).Detach();
        return *ppstm ? S_OK : STG_E_INSUFFICIENTMEMORY;
    });
}

}  // namespace storage
