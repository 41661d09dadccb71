#pragma once
// Creating the objects that stored records name by class. A file never decides which code is
// loaded: a class is created only when it can be made in process here.
//
// A drawing holds many objects of few classes. While a StoredClassCache lives on the thread, each
// class is looked up in the runtime (its ProgID, its registration, its class factory) once instead
// of once per object, and a class that answers IBlankForRead has its objects made blank for their
// reads to fill.
#include <memory>
#include <string_view>

#include "platform/com/ComPtr.h"

namespace ux {

// The class a ProgID names; CO_E_CLASSSTRING for an empty ProgID or one that names no class.
HRESULT FindStoredClass(BSTR progId, CLSID* clsid);

// A new object of the class, as interface `iid`, for the read of its record to fill: it is whole
// only once that read has succeeded. REGDB_E_CLASSNOTREG for a class that cannot be made in
// process here.
HRESULT CreateStoredClassObject(REFCLSID clsid, REFIID iid, void** result);

// The ProgID that FindStoredClass found last while a StoredClassCache lives on this thread, and its
// class; false before the first or without a cache. The text stays valid as long as the cache.
bool LastStoredClass(std::u16string_view* progId, CLSID* clsid);

struct StoredClassTables;

// Remembers the classes looked up on this thread while it lives. A cache made while another lives
// leaves the outer one in charge.
class StoredClassCache {
public:
    StoredClassCache();
    ~StoredClassCache();
    StoredClassCache(const StoredClassCache&) = delete;
    StoredClassCache& operator=(const StoredClassCache&) = delete;

private:
    std::unique_ptr<StoredClassTables> tables_;  // null when an outer cache is in charge
};

}  // namespace ux
