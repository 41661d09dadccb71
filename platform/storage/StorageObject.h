#pragma once
// A storage of a compound file as IStorage: the root storage of a document, or a storage nested
// in it. The root object follows the document's root element across a revert.
#include <memory>

#include "platform/com/Object.h"
#include "platform/storage/Storage.h"
#include "platform/storage/StorageDocument.h"
#include "platform/storage/StorageEntry.h"
#include "platform/storage/StorageMode.h"

namespace storage {

class StorageObject final : public com::Object<com::NoModule, IStorage> {
public:
    // entry null: the root storage of the document.
    StorageObject(std::shared_ptr<StorageDocument> document, std::shared_ptr<StorageEntry> entry, StorageMode mode,
                  std::shared_ptr<void> openToken);
    ~StorageObject() override;

    HRESULT CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                         IStream** ppstm) override;
    HRESULT OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                       IStream** ppstm) override;
    HRESULT CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                          IStorage** ppstg) override;
    HRESULT OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved,
                        IStorage** ppstg) override;
    HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* pstgDest) override;
    HRESULT MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest, const OLECHAR* pwcsNewName,
                          DWORD grfFlags) override;
    HRESULT Commit(DWORD grfCommitFlags) override;
    HRESULT Revert() override;
    HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) override;
    HRESULT DestroyElement(const OLECHAR* pwcsName) override;
    HRESULT RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) override;
    HRESULT SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime, const FILETIME* patime,
                            const FILETIME* pmtime) override;
    HRESULT SetClass(REFCLSID clsid) override;
    HRESULT SetStateBits(DWORD grfStateBits, DWORD grfMask) override;
    HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;

private:
    bool IsRoot() const { return !entry_; }
    std::shared_ptr<StorageEntry> Current() const;
    // S_OK when this storage may be changed; the reason otherwise (reported).
    HRESULT CheckWritable() const;
    // True when `target` is this storage's element or lies inside it, in the same file: copying
    // or moving there would copy a storage into itself.
    bool Encloses(IStorage* target, const Entry& element) const;
    HRESULT HandOutStream(std::shared_ptr<StreamEntry> stream, const StorageMode& mode, IStream** ppstm);
    HRESULT HandOutStorage(std::shared_ptr<StorageEntry> storage, const StorageMode& mode, IStorage** ppstg);

    std::shared_ptr<StorageDocument> document_;
    std::shared_ptr<StorageEntry> entry_;
    StorageMode mode_;
    std::shared_ptr<void> openToken_;
};

}  // namespace storage
