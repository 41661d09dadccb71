#pragma once
// Structured storage with the names, flags, result codes and behaviour the Windows calls had:
// StgCreateDocfile / StgOpenStorage hand out an IStorage on a compound file, whose streams are
// the component runtime's IStream.
//
// What callers can rely on:
//  - A root storage opened for writing in direct mode (no STGM_TRANSACTED) writes the file when its
//    last reference is released, and at every Commit. The file on disk is always complete: saving
//    writes a new file beside it and renames it over the old one. Objects obtained from a storage
//    (streams, nested storages) keep the file open and usable after the root is released; the
//    file is written again and closed when the last of them goes.
//  - In transacted mode (STGM_TRANSACTED) changes reach the file only at the root's Commit;
//    Revert and a release without Commit drop them.
//  - A root storage locks its file: another opening of the same file, in this process or
//    another, fails with STG_E_SHAREVIOLATION. Read-only openings that deny writing only
//    (STGM_SHARE_DENY_WRITE or STGM_SHARE_DENY_NONE) share the file with each other; every opening
//    for writing is exclusive whatever its share flags.
//  - Opening a file that is not a compound file gives STG_E_INVALIDHEADER (where Windows answered
//    STG_E_FILEALREADYEXISTS), a damaged one STG_E_DOCFILECORRUPT; a missing file
//    STG_E_FILENOTFOUND, a missing folder STG_E_PATHNOTFOUND. Every failure also records a
//    description (SetErrorInfo) naming the file and what was wrong.
//  - Streams are opened and created with STGM_SHARE_EXCLUSIVE (anything else gives
//    STG_E_INVALIDFLAG, as on Windows); an element that is open cannot be opened again until it is
//    released (STG_E_ACCESSDENIED). Destroying an element that is open reverts it: its holders get
//    STG_E_REVERTED.
#include "platform/com/Interfaces.h"
#include "platform/com/Stream.h"

// Access.
constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
// Sharing.
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_PRIORITY = 0x00040000;
// Creation.
constexpr DWORD STGM_CREATE = 0x00001000;
constexpr DWORD STGM_CONVERT = 0x00020000;
constexpr DWORD STGM_FAILIFTHERE = 0x00000000;
// Transactions.
constexpr DWORD STGM_DIRECT = 0x00000000;
constexpr DWORD STGM_TRANSACTED = 0x00010000;
constexpr DWORD STGM_NOSCRATCH = 0x00100000;
constexpr DWORD STGM_NOSNAPSHOT = 0x00200000;
constexpr DWORD STGM_SIMPLE = 0x08000000;
constexpr DWORD STGM_DIRECT_SWMR = 0x00400000;
constexpr DWORD STGM_DELETEONRELEASE = 0x04000000;

constexpr DWORD STGC_OVERWRITE = 1;
constexpr DWORD STGC_ONLYIFCURRENT = 2;
constexpr DWORD STGC_DANGEROUSLYCOMMITMERELYTODISK = 4;
constexpr DWORD STGC_CONSOLIDATE = 8;

constexpr DWORD STGMOVE_MOVE = 0;
constexpr DWORD STGMOVE_COPY = 1;

constexpr DWORD STGTY_LOCKBYTES = 3;
constexpr DWORD STGTY_PROPERTY = 4;

// A list of element names, ended by a null pointer.
using SNB = OLECHAR**;

struct IEnumSTATSTG : IUnknown {
    COM_INTERFACE(IEnumSTATSTG, IUnknown, 0x0000000D, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
    // Fills up to celt entries; S_FALSE when fewer were left. Names are CoTaskMemAlloc'd.
    virtual HRESULT Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumSTATSTG** ppenum) = 0;

protected:
    ~IEnumSTATSTG() = default;
};

struct IStorage : IUnknown {
    COM_INTERFACE(IStorage, IUnknown, 0x0000000B, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
    virtual HRESULT CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                                 IStream** ppstm) = 0;
    virtual HRESULT OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                               IStream** ppstm) = 0;
    virtual HRESULT CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                                  IStorage** ppstg) = 0;
    virtual HRESULT OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                                DWORD reserved, IStorage** ppstg) = 0;
    // Copies every element (merging into storages that exist, replacing streams), and the class.
    // rgiidExclude may hold IID_IStorage or IID_IStream to leave out that kind of element.
    virtual HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* pstgDest) = 0;
    virtual HRESULT MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest, const OLECHAR* pwcsNewName,
                                  DWORD grfFlags) = 0;
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) = 0;
    virtual HRESULT DestroyElement(const OLECHAR* pwcsName) = 0;
    virtual HRESULT RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) = 0;
    // The format keeps times for storages only; times given for a stream are accepted and dropped.
    virtual HRESULT SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime, const FILETIME* patime,
                                    const FILETIME* pmtime) = 0;
    virtual HRESULT SetClass(REFCLSID clsid) = 0;
    virtual HRESULT SetStateBits(DWORD grfStateBits, DWORD grfMask) = 0;
    virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;

protected:
    ~IStorage() = default;
};

inline constexpr const IID& IID_IEnumSTATSTG = IEnumSTATSTG::iid;
inline constexpr const IID& IID_IStorage = IStorage::iid;

// pwcsName null creates a temporary file (removed on release with STGM_DELETEONRELEASE).
// Needs write access; STGM_CREATE replaces an existing file, without it an existing file gives
// STG_E_FILEALREADYEXISTS.
HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);
// pstgPriority and snbExclude must be null.
HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved,
                       IStorage** ppstgOpen);
// S_OK for a compound file, S_FALSE for any other file, STG_E_FILENOTFOUND when there is none.
HRESULT StgIsStorageFile(const OLECHAR* pwcsName);
