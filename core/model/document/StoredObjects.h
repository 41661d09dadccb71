#pragma once
// Objects stored by class: whoever holds an entity (or a child geometry) writes the ProgID of its
// class before its record and recreates it from that ProgID when reading.
//
// A file never decides which library is loaded or which kind of object comes back: a ProgID read
// from a file is created only when it names a class that can be made in process here and that
// answers the interface its holder keeps.
#include "core/base/StoredValues.h"
#include "platform/com/ComPtr.h"

namespace ux {

// Nested records (groups inside groups) deeper than this fail the read.
constexpr int kMaxStoredNesting = 64;

// The versioned ProgID of the object's class, from its IPersist::GetClassID.
HRESULT StoredProgId(IUnknown* object, com::Bstr* progId);

// A new object of the class the ProgID names, as interface `iid`, for the read of its record to
// fill (see StoredClasses.h); CO_E_CLASSSTRING for a ProgID that names no class,
// REGDB_E_CLASSNOTREG for one that cannot be made in process and E_NOINTERFACE for one of another
// kind.
HRESULT CreateStoredObject(BSTR progId, REFIID iid, void** result);
template <class I>
HRESULT CreateStoredObject(BSTR progId, com::ComPtr<I>* result) {
    if (!result) return E_POINTER;
    return CreateStoredObject(progId, I::iid, result->PutVoid());
}

// Counts nested reads on this thread; Entered() is false once the depth passes the limit.
class StoredNestingGuard {
public:
    StoredNestingGuard();
    ~StoredNestingGuard();
    StoredNestingGuard(const StoredNestingGuard&) = delete;
    StoredNestingGuard& operator=(const StoredNestingGuard&) = delete;
    bool Entered() const { return entered_; }

private:
    bool entered_;
};

}  // namespace ux
