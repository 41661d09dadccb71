/*
 * Implements IStorage over the element tree of a document. A call checks its arguments and mode,
 * finds the element it works on through Current(), lets the entry do the work and turns the
 * outcome into an HRESULT with a recorded description. Streams and nested storages are handed out
 * as new objects that share the document and hold a claim on their element, and that claim is what
 * the checks for open elements look at. Changes pass CheckWritable first. Only the root object
 * commits or reverts the document as a whole.
 */
#include "platform/storage/StorageObject.h"

#include <algorithm>
#include <cstring>

#include "platform/com/Guid.h"
#include "platform/storage/ElementEnumerator.h"
#include "platform/storage/StatStg.h"
#include "platform/storage/StorageCopy.h"
#include "platform/storage/StorageResult.h"
#include "platform/storage/StreamObject.h"

namespace storage {
namespace {

HRESULT InvalidFlag(const std::string& refusal) { return ReportFailure(STG_E_INVALIDFLAG, refusal); }

HRESULT ElementIsOpen(std::u16string_view name) {
    return ReportFailure(STG_E_ACCESSDENIED, "the element " + QuotedEntryName(name) + " is open");
}

// Walks the tree with its own stack, so deep nesting costs heap and not call stack. Elements are
// compared by address, which tells apart equal names in different storages; the root itself counts
// as held.
bool SubtreeHolds(const StorageEntry& root, const Entry& wanted) {
    std::vector<const Entry*> pending{&root};
    while (!pending.empty()) {
        const Entry* entry = pending.back();
        pending.pop_back();
        if (entry == &wanted) return true;
        // Streams have no children, and the cast below is valid for storages only.
        if (entry->Type() != EntryType::Storage) continue;
        for (const auto& [name, child] : static_cast<const StorageEntry*>(entry)->ChildEntries()) {
            pending.push_back(child.get());
        }
    }
    return false;
}

}  // namespace

StorageObject::StorageObject(std::shared_ptr<StorageDocument> document, std::shared_ptr<StorageEntry> entry,
                             StorageMode mode, std::shared_ptr<void> openToken)
    : document_(std::move(document)), entry_(std::move(entry)), mode_(mode), openToken_(std::move(openToken)) {}

// Only the root object tells the document that it is gone; a nested storage just drops its
// references. An exception leaving a destructor would end the program, hence the catch-all.
StorageObject::~StorageObject() {
    if (!IsRoot()) return;
    try {
        document_->RootReleased();
    } catch (...) {
        // Nothing can be reported from a release; the file keeps its last committed content.
    }
}

// The root element is asked for on every call and not kept, because a revert may put another one
// in its place. Callers take the result into a local once, so that all steps of a call work on the
// same element.
std::shared_ptr<StorageEntry> StorageObject::Current() const { return IsRoot() ? document_->File().Root() : entry_; }

// The element is asked before the mode, so a refusal by the element itself is reported ahead of
// the plain "opened for reading only".
HRESULT StorageObject::CheckWritable() const {
    if (Status writable = Current()->CheckWritable(); !writable) return ReportError(writable.error());
    if (!mode_.canWrite) return ReportFailure(STG_E_ACCESSDENIED, "the storage was opened for reading only");
    return S_OK;
}

// An IStorage of another implementation fails the cast and one of another document fails the
// comparison; both count as outside. A stream encloses nothing, so it never gets as far as the
// walk.
bool StorageObject::Encloses(IStorage* target, const Entry& element) const {
    auto* ours = dynamic_cast<StorageObject*>(target);
    return ours && ours->document_ == document_ && element.Type() == EntryType::Storage &&
           SubtreeHolds(static_cast<const StorageEntry&>(element), *ours->Current());
}

// Claims the stream before building its object. No token means that someone holds the element
// already, so one element has at most one open object at a time. The token moves into the new
// object and stays with it.
HRESULT StorageObject::HandOutStream(std::shared_ptr<StreamEntry> stream, const StorageMode& mode, IStream** ppstm) {
    std::shared_ptr<void> token = document_->ClaimElement(*stream);
    if (!token) return ElementIsOpen(stream->Name());
    *ppstm = com::MakeObject<StreamObject>(document_, std::move(stream), mode, std::move(token)).Detach();
    return *ppstm ? S_OK : STG_E_INSUFFICIENTMEMORY;
}

// Same claim as for streams; the entry passed on is not null, so the new object acts as a nested
// storage and not as the root.
HRESULT StorageObject::HandOutStorage(std::shared_ptr<StorageEntry> storage, const StorageMode& mode,
                                      IStorage** ppstg) {
    std::shared_ptr<void> token = document_->ClaimElement(*storage);
    if (!token) return ElementIsOpen(storage->Name());
    *ppstg = com::MakeObject<StorageObject>(document_, std::move(storage), mode, std::move(token)).Detach();
    return *ppstg ? S_OK : STG_E_INSUFFICIENTMEMORY;
}

// Creates the stream in the tree and opens it in one call. The parent must be writable whatever
// access the mode asks for the stream.
HRESULT StorageObject::CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                                    IStream** ppstm) {
    return com::GuardCall([&]() -> HRESULT {
        if (!ppstm) return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        if (!pwcsName) return STG_E_INVALIDPOINTER;
        if (reserved1 || reserved2) return STG_E_INVALIDPARAMETER;
        const ParsedMode parsed = ParseStorageMode(grfMode, ModeUse::Stream);
        if (!parsed.mode) return InvalidFlag(parsed.refusal);
        if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
        const auto storage = Current();
        // STGM_CREATE would replace the existing element under the feet of whoever has it open, so
        // that is refused beforehand. Without the flag an existing name is left to the entry's
        // CreateStream, which is told not to replace.
        if (auto existing = storage->Find(pwcsName);
            existing && parsed.mode->create && document_->IsElementOpen(*existing)) {
            return ElementIsOpen(pwcsName);
        }
        auto stream = storage->CreateStream(pwcsName, parsed.mode->create);
        if (!stream) return ReportError(stream.error());
        return HandOutStream(std::move(*stream), *parsed.mode, ppstm);
    });
}

// Opens an existing stream. Both the argument checks and the mode come before the lookup, so a bad
// mode is reported even if the name does not exist.
HRESULT StorageObject::OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                                  IStream** ppstm) {
    return com::GuardCall([&]() -> HRESULT {
        if (!ppstm) return STG_E_INVALIDPOINTER;
        *ppstm = nullptr;
        if (!pwcsName) return STG_E_INVALIDPOINTER;
        if (reserved1 || reserved2) return STG_E_INVALIDPARAMETER;
        const ParsedMode parsed = ParseStorageMode(grfMode, ModeUse::Stream);
        if (!parsed.mode) return InvalidFlag(parsed.refusal);
        // ParseStorageMode refuses STGM_CREATE only for opening files, so opening an element has
        // to refuse it here.
        if (parsed.mode->create) return InvalidFlag("STGM_CREATE when opening a stream");
        // A read-only stream can be opened in a read-only storage; write access to it needs a
        // writable parent.
        if (parsed.mode->canWrite) {
            if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
        }
        auto stream = Current()->OpenStream(pwcsName);
        if (!stream) return ReportError(stream.error());
        return HandOutStream(std::move(*stream), *parsed.mode, ppstm);
    });
}

// Follows the same order as CreateStream, but the mode is checked as one of a storage, which
// allows STGM_TRANSACTED and sharing other than exclusive.
HRESULT StorageObject::CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                                     IStorage** ppstg) {
    return com::GuardCall([&]() -> HRESULT {
        if (!ppstg) return STG_E_INVALIDPOINTER;
        *ppstg = nullptr;
        if (!pwcsName) return STG_E_INVALIDPOINTER;
        if (reserved1 || reserved2) return STG_E_INVALIDPARAMETER;
        const ParsedMode parsed = ParseStorageMode(grfMode, ModeUse::Storage);
        if (!parsed.mode) return InvalidFlag(parsed.refusal);
        if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
        const auto parent = Current();
        // An open storage must not be replaced, for the same reason as an open stream.
        if (auto existing = parent->Find(pwcsName);
            existing && parsed.mode->create && document_->IsElementOpen(*existing)) {
            return ElementIsOpen(pwcsName);
        }
        auto storage = parent->CreateStorage(pwcsName, parsed.mode->create);
        if (!storage) return ReportError(storage.error());
        return HandOutStorage(std::move(*storage), *parsed.mode, ppstg);
    });
}

// Opens a nested storage; as with streams, write access is granted only if this storage may be
// changed itself.
HRESULT StorageObject::OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                                   DWORD reserved, IStorage** ppstg) {
    return com::GuardCall([&]() -> HRESULT {
        if (!ppstg) return STG_E_INVALIDPOINTER;
        *ppstg = nullptr;
        if (!pwcsName) return STG_E_INVALIDPOINTER;
        if (pstgPriority || snbExclude || reserved) {
            return ReportFailure(STG_E_INVALIDPARAMETER, "priority storages and excluded names are not offered");
        }
        const ParsedMode parsed = ParseStorageMode(grfMode, ModeUse::Storage);
        if (!parsed.mode) return InvalidFlag(parsed.refusal);
        if (parsed.mode->create) return InvalidFlag("STGM_CREATE when opening a storage");
        // Checked before the lookup, so a read-only parent answers with access denied even for a
        // name it does not hold.
        if (parsed.mode->canWrite) {
            if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
        }
        auto storage = Current()->OpenStorage(pwcsName);
        if (!storage) return ReportError(storage.error());
        return HandOutStorage(std::move(*storage), *parsed.mode, ppstg);
    });
}

// Copies the content of this storage into the target, leaving out names and kinds of elements the
// caller excludes. The source needs to be alive but not writable.
HRESULT StorageObject::CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* pstgDest) {
    return com::GuardCall([&]() -> HRESULT {
        if (!pstgDest || (ciidExclude && !rgiidExclude)) return STG_E_INVALIDPOINTER;
        const auto source = Current();
        if (Status alive = source->CheckAlive(); !alive) return ReportError(alive.error());
        CopyFilter filter;
        filter.excludedNames = snbExclude;
        // Each identifier can only switch a skip on, so order and duplicates do not matter. A list
        // of just IID_IStream skips the streams and still copies storages; other identifiers have
        // no effect.
        for (DWORD i = 0; i < ciidExclude; ++i) {
            filter.skipStorages = filter.skipStorages || rgiidExclude[i] == IID_IStorage;
            filter.skipStreams = filter.skipStreams || rgiidExclude[i] == IID_IStream;
        }
        // A target inside the source would grow while it is being copied. The source itself as
        // target is caught as well, since the walk starts with it.
        if (Encloses(pstgDest, *source)) {
            return ReportFailure(STG_E_ACCESSDENIED, "a storage cannot be copied into itself");
        }
        return CopyElements(*source, pstgDest, filter);
    });
}

// Moves by copying and then removing the source, so the target may be in another file or another
// implementation of IStorage. A failed copy leaves the source element in place.
HRESULT StorageObject::MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest, const OLECHAR* pwcsNewName,
                                     DWORD grfFlags) {
    return com::GuardCall([&]() -> HRESULT {
        if (!pwcsName || !pstgDest || !pwcsNewName) return STG_E_INVALIDPOINTER;
        // The two values are compared whole, because STGMOVE_MOVE is zero and cannot be tested as
        // a bit.
        if (grfFlags != STGMOVE_MOVE && grfFlags != STGMOVE_COPY) return InvalidFlag("unknown move flags");
        const bool move = grfFlags == STGMOVE_MOVE;
        const auto source = Current();
        // Copying only reads this storage, so write access is asked for moves alone.
        if (move) {
            if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
        }
        const std::shared_ptr<Entry> element = source->Find(pwcsName);
        if (!element) return ReportFailure(STG_E_FILENOTFOUND, "there is no element " + QuotedEntryName(pwcsName));
        // The same storage with an equal name would make the element its own target. The same
        // storage with a different name passes, so "A" can be copied to "B" beside it.
        const auto* target = dynamic_cast<StorageObject*>(pstgDest);
        const bool ontoItself = target && target->document_ == document_ && target->Current() == source &&
                                CompareEntryNames(pwcsName, pwcsNewName) == 0;
        if (ontoItself || Encloses(pstgDest, *element)) {
            return ReportFailure(STG_E_ACCESSDENIED,
                                 "the element " + QuotedEntryName(pwcsName) + " cannot go onto or into itself");
        }
        // A move ends in removing the element, which must not happen while it is open; a copy may
        // go ahead.
        if (move && document_->IsElementOpen(*element)) return ElementIsOpen(pwcsName);
        const HRESULT hr = element->Type() == EntryType::Stream
                               ? CopyStream(static_cast<const StreamEntry&>(*element), pstgDest, pwcsNewName)
                               : CopyStorage(static_cast<const StorageEntry&>(*element), pstgDest, pwcsNewName, true);
        if (FAILED(hr) || !move) return hr;
        // Reached only after a complete copy. If the removal fails, its error is returned and the
        // element exists in both places.
        return ReportStatus(source->Remove(pwcsName));
    });
}

// The commit flags are ignored. The root commits the document; a nested storage asks for a commit
// only where the document is in direct mode.
HRESULT StorageObject::Commit(DWORD) {
    return com::GuardCall([&]() -> HRESULT {
        if (Status alive = Current()->CheckAlive(); !alive) return ReportError(alive.error());
        // A read-only storage has nothing of its own to commit, so this is a success and not a
        // refusal.
        if (!mode_.canWrite) return S_OK;
        return IsRoot() ? document_->Commit() : document_->CommitIfDirect();
    });
}

// Reverting works on the whole document and only through the root. On a nested storage that is
// alive it changes nothing and succeeds.
HRESULT StorageObject::Revert() {
    return com::GuardCall([&]() -> HRESULT {
        if (Status alive = Current()->CheckAlive(); !alive) return ReportError(alive.error());
        return IsRoot() ? document_->Revert() : S_OK;
    });
}

HRESULT StorageObject::EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) {
    return com::GuardCall([&]() -> HRESULT {
        if (!ppenum) return STG_E_INVALIDPOINTER;
        *ppenum = nullptr;
        if (reserved1 || reserved2 || reserved3) return STG_E_INVALIDPARAMETER;
        const auto storage = Current();
        if (Status alive = storage->CheckAlive(); !alive) return ReportError(alive.error());
        // The list is taken once and shared with the enumerator, so elements added or removed
        // later do not disturb a running enumeration.
        auto elements = std::make_shared<const std::vector<EntryInfo>>(storage->List());
        *ppenum = com::MakeObject<ElementEnumerator>(std::move(elements)).Detach();
        return *ppenum ? S_OK : STG_E_INSUFFICIENTMEMORY;
    });
}

// An open element does not stop this, unlike in RenameElement and in moves.
HRESULT StorageObject::DestroyElement(const OLECHAR* pwcsName) {
    return com::GuardCall([&]() -> HRESULT {
        if (!pwcsName) return STG_E_INVALIDPOINTER;
        if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
        return ReportStatus(Current()->Remove(pwcsName));
    });
}

// A missing old name is not handled here; the entry's Rename reports it.
HRESULT StorageObject::RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) {
    return com::GuardCall([&]() -> HRESULT {
        if (!pwcsOldName || !pwcsNewName) return STG_E_INVALIDPOINTER;
        if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
        const auto storage = Current();
        if (auto element = storage->Find(pwcsOldName); element && document_->IsElementOpen(*element)) {
            return ElementIsOpen(pwcsOldName);
        }
        return ReportStatus(storage->Rename(pwcsOldName, pwcsNewName));
    });
}

// The access time is accepted and ignored. A time the caller leaves out is passed to the entry as
// 0.
HRESULT StorageObject::SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime, const FILETIME*,
                                       const FILETIME* pmtime) {
    return com::GuardCall([&]() -> HRESULT {
        if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
        // A null name sets the times of this storage itself.
        std::shared_ptr<Entry> element = pwcsName ? Current()->Find(pwcsName) : Current();
        // Only a named lookup can come back empty, so pwcsName is not null when it is quoted here.
        if (!element) return ReportFailure(STG_E_FILENOTFOUND, "there is no element " + QuotedEntryName(pwcsName));
        return ReportStatus(element->SetTimes(pctime ? FromFileTime(*pctime) : 0, pmtime ? FromFileTime(*pmtime) : 0));
    });
}

// The class is stored as a byte array, the form the file format layer uses, and not as the GUID
// struct.
HRESULT StorageObject::SetClass(REFCLSID clsid) {
    return com::GuardCall([&]() -> HRESULT {
        if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
        cfb::Clsid bytes{};
        const auto stored = com::GuidToBytes(clsid);
        std::copy(stored.begin(), stored.end(), bytes.begin());
        return ReportStatus(Current()->SetClsid(bytes));
    });
}

HRESULT StorageObject::SetStateBits(DWORD grfStateBits, DWORD grfMask) {
    return com::GuardCall([&]() -> HRESULT {
        if (HRESULT hr = CheckWritable(); FAILED(hr)) return hr;
        return ReportStatus(Current()->SetStateBits(grfStateBits, grfMask));
    });
}

// The flags reported are those this object was opened with, not a property of the element, so they
// can differ from one opening to the next.
HRESULT StorageObject::Stat(STATSTG* pstatstg, DWORD grfStatFlag) {
    return com::GuardCall([&]() -> HRESULT {
        if (!pstatstg) return STG_E_INVALIDPOINTER;
        const auto storage = Current();
        if (Status alive = storage->CheckAlive(); !alive) return ReportError(alive.error());
        // The root reports the document's display name, normally the file name the caller gave, in
        // place of its element's name.
        const std::u16string& name = IsRoot() ? document_->DisplayName() : storage->Name();
        return FillStatStg(storage->Info(), name, mode_.flags, grfStatFlag, pstatstg);
    });
}

}  // namespace storage
