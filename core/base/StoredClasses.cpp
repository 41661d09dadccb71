#include "core/base/StoredClasses.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/interfaces/DocumentInternals.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"

namespace ux {

namespace {

struct ProgIdHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
};

// How the objects of one class are made during a read.
struct ClassMaker {
    com::ComPtr<IClassFactory> factory;
    // An object of the class that makes blank ones, when the class offers that.
    com::ComPtr<IBlankForRead> blanks;
};

HRESULT FindClassMaker(REFCLSID clsid, ClassMaker* maker) {
    if (!com::IsInProcessClass(clsid)) return REGDB_E_CLASSNOTREG;
    HRESULT hr = CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, maker->factory.PutVoid());
    if (FAILED(hr)) return hr;
    // One object made the usual way tells whether the class makes blank ones.
    com::ComPtr<IUnknown> sample;
    hr = maker->factory->CreateInstance(nullptr, IID_IUnknown, sample.PutVoid());
    if (SUCCEEDED(hr)) sample->QueryInterface(IBlankForRead::iid, maker->blanks.PutVoid());
    return S_OK;
}

}  // namespace

// Only successful lookups are kept: a failed one fails its read.
struct StoredClassTables {
    std::unordered_map<std::u16string, CLSID, ProgIdHash, std::equal_to<>> progIds;
    std::unordered_map<CLSID, ClassMaker, com::GuidHash> makers;
    // The last class found, by name and by identifier: a drawing names one class many times in a
    // row, and comparing with the last one costs less than hashing again.
    const std::u16string* lastName = nullptr;
    CLSID lastNameClass{};
    CLSID lastMakerClass{};
    const ClassMaker* lastMaker = nullptr;
};

namespace {
// In the static TLS block, as every thread-local of the library (see StoredObjects.cpp).
[[gnu::tls_model("initial-exec")]] thread_local StoredClassTables* g_tables = nullptr;
}  // namespace

StoredClassCache::StoredClassCache() {
    if (g_tables) return;
    tables_ = std::make_unique<StoredClassTables>();
    g_tables = tables_.get();
}

StoredClassCache::~StoredClassCache() {
    if (tables_) g_tables = nullptr;
}

HRESULT FindStoredClass(BSTR progId, CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_NULL;
    if (!progId || SysStringLen(progId) == 0) return CO_E_CLASSSTRING;
    const std::u16string_view name(progId, SysStringLen(progId));
    if (g_tables) {
        const std::u16string* last = g_tables->lastName;
        if (last && last->size() == name.size() &&
            std::memcmp(last->data(), name.data(), name.size() * sizeof(char16_t)) == 0) {
            *clsid = g_tables->lastNameClass;
            return S_OK;
        }
        if (const auto found = g_tables->progIds.find(name); found != g_tables->progIds.end()) {
            g_tables->lastName = &found->first;
            g_tables->lastNameClass = found->second;
            *clsid = found->second;
            return S_OK;
        }
    }
    const HRESULT hr = CLSIDFromProgID(progId, clsid);
    if (SUCCEEDED(hr) && g_tables) {
        const auto added = g_tables->progIds.emplace(name, *clsid).first;
        g_tables->lastName = &added->first;
        g_tables->lastNameClass = added->second;
    }
    return hr;
}

bool LastStoredClass(std::u16string_view* progId, CLSID* clsid) {
    if (!g_tables || !g_tables->lastName) return false;
    *progId = *g_tables->lastName;
    *clsid = g_tables->lastNameClass;
    return true;
}

HRESULT CreateStoredClassObject(REFCLSID clsid, REFIID iid, void** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (!g_tables) {
        if (!com::IsInProcessClass(clsid)) return REGDB_E_CLASSNOTREG;
        return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, result);
    }
    if (!g_tables->lastMaker || g_tables->lastMakerClass != clsid) {
        auto found = g_tables->makers.find(clsid);
        if (found == g_tables->makers.end()) {
            ClassMaker maker;
            const HRESULT hr = FindClassMaker(clsid, &maker);
            if (FAILED(hr)) return hr;
            found = g_tables->makers.emplace(clsid, std::move(maker)).first;
        }
        g_tables->lastMakerClass = clsid;
        g_tables->lastMaker = &found->second;
    }
    const ClassMaker& maker = *g_tables->lastMaker;
    if (maker.blanks) return maker.blanks->NewBlankForRead(iid, result);
    return maker.factory->CreateInstance(nullptr, iid, result);
}

}  // namespace ux
