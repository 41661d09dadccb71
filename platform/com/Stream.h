#pragma once
// Byte streams: the medium of every stored record. A memory stream stands where a Windows build
// used a global-memory stream; compound-file streams come from platform/storage.
#include <cstdint>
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
    COM_INTERFACE(ISequentialStream, IUnknown, 0x0C733A30, 0x2A1C, 0x11CE, 0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D);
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
    virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                           ULARGE_INTEGER* pcbWritten) = 0;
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

// A new, empty memory stream (one reference owned by the caller).
ComPtr<IStream> CreateMemoryStream();
// A memory stream holding a copy of the bytes, positioned at the start.
ComPtr<IStream> CreateMemoryStream(const std::vector<uint8_t>& bytes);
// Everything a stream holds, from its start, leaving its position where it was.
std::vector<uint8_t> ReadAllBytes(IStream* stream);

// Position and size of a stream, and the bytes left after the position.
uint64_t StreamPosition(IStream* stream);
uint64_t StreamSize(IStream* stream);
uint64_t StreamBytesLeft(IStream* stream);

}  // namespace com

// The Windows spelling of a memory stream; `global` must be null here.
HRESULT CreateStreamOnHGlobal(void* global, BOOL deleteOnRelease, IStream** ppstm);
