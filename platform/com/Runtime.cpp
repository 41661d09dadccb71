/*
 * Turns class identifiers and ProgIDs into class factories and objects through one process-wide
 * table. A lookup tries the table, then loads component libraries one at a time until the class
 * turns up, then follows the registry. The table's mutex is held for the whole lookup, library
 * loading included, but the result is a copy, so factories and constructors run with the mutex
 * free and may create further components. Creation does not consult the per-thread initialise
 * count, which only decides what CoInitialize returns.
 */
#include "platform/com/Runtime.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/com/Server.h"
#include "platform/com/Stream.h"
#include "platform/win/DataFolder.h"
#include "platform/win/Registry.h"
#include "platform/win/TextCodec.h"

namespace {

using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
using DescribeServerFunction = const com::ServerDescription* (*)();
using CanUnloadFunction = HRESULT (*)();

// One of the two function pointers is set and the other is null; CoGetClassObject chooses its
// route by testing getClassObject.
struct ClassRecord {
    CLSID clsid;
    std::string progId;                               // versioned
    GetClassObjectFunction getClassObject = nullptr;  // a library's export
    com::CreateInstanceFunction create = nullptr;     // a class of the process itself
};

// Folds ASCII letters only, whatever the locale, and leaves other bytes of UTF-8 text alone. Keys
// of progIds_ must pass through here when stored, looked up and erased, or they will not match.
std::string FoldCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// Drops a numeric last part, but only when an earlier dot remains: "Ux.UxGeContext.1" gives
// "Ux.UxGeContext", while "Ux.1" and "Ux.UxGeContext" come back unchanged.
std::string StripVersion(const std::string& progId) {
    const auto dot = progId.rfind('.');
    if (dot == std::string::npos || dot == 0) return progId;
    const std::string tail = progId.substr(dot + 1);
    const bool numeric =
        !tail.empty() && std::all_of(tail.begin(), tail.end(), [](char c) { return c >= '0' && c <= '9'; });
    return numeric && progId.find('.') != dot ? progId.substr(0, dot) : progId;
}

// The mutex is not recursive. Methods ending in Locked expect it to be held, and library code that
// runs under it (static constructors, ComServerDescription, DllCanUnloadNow) must not call back
// into the table.
class ClassTable {
public:
    static ClassTable& Instance() {
        static ClassTable table;
        return table;
    }

    std::optional<ClassRecord> Find(REFCLSID clsid) {
        std::lock_guard lock(mutex_);
        if (auto r = FindLocked(clsid)) return r;
        // The table is searched again after each load, so libraries after the one that has the
        // class stay unloaded.
        while (LoadNextLibraryLocked())
            if (auto r = FindLocked(clsid)) return r;
        // Success here only means that the library is loaded; it may still not list this class, so
        // the table decides.
        if (LoadRegisteredLibraryLocked(clsid)) return FindLocked(clsid);
        return std::nullopt;
    }

    std::optional<CLSID> FindProgId(std::string_view progId) {
        const std::string key = FoldCase(progId);
        std::lock_guard lock(mutex_);
        if (auto c = FindProgIdLocked(key)) return c;
        while (LoadNextLibraryLocked())
            if (auto c = FindProgIdLocked(key)) return c;
        // The registry is asked with the caller's spelling, not the folded key. It yields an
        // identifier without loading anything; a library is loaded only when Find is asked for
        // that class.
        return ProgIdFromRegistry(std::string(progId));
    }

    bool Add(const ClassRecord& record) {
        std::lock_guard lock(mutex_);
        return AddLocked(record);
    }

    void Remove(REFCLSID clsid) {
        std::lock_guard lock(mutex_);
        const auto it = classes_.find(clsid);
        if (it == classes_.end()) return;
        // The names go before the record, because they are built from the progId that the last
        // erase destroys.
        progIds_.erase(FoldCase(it->second.progId));
        progIds_.erase(FoldCase(StripVersion(it->second.progId)));
        classes_.erase(it);
    }

    void AskLibrariesToUnload() {
        std::lock_guard lock(mutex_);
        // The answers are dropped and no handle is closed, so function pointers held in the table
        // stay valid.
        for (void* handle : loaded_)
            if (auto canUnload = reinterpret_cast<CanUnloadFunction>(dlsym(handle, "DllCanUnloadNow"))) canUnload();
    }

private:
    std::optional<ClassRecord> FindLocked(REFCLSID clsid) const {
        const auto it = classes_.find(clsid);
        if (it == classes_.end()) return std::nullopt;
        return it->second;
    }

    std::optional<CLSID> FindProgIdLocked(const std::string& folded) const {
        const auto it = progIds_.find(folded);
        if (it == progIds_.end()) return std::nullopt;
        return it->second;
    }

    // The first registration of a class wins, so a process class added before a library is loaded
    // takes precedence over the library's class of the same identifier. emplace likewise keeps the
    // first owner of a ProgID, and does nothing the second time when the ProgID has no version to
    // strip.
    bool AddLocked(const ClassRecord& record) {
        if (classes_.count(record.clsid)) return false;
        classes_.emplace(record.clsid, record);
        progIds_.emplace(FoldCase(record.progId), record.clsid);
        progIds_.emplace(FoldCase(StripVersion(record.progId)), record.clsid);
        return true;
    }

    // Loads the next component library of the program's folder not tried yet; false when none is left.
    bool LoadNextLibraryLocked() {
        const auto& names = com::ComponentLibraryNames();
        while (nextLibrary_ < names.size()) {
            // The index moves on before the attempt, so a library that is absent or fails to load
            // is not tried again by this loop.
            const auto path = win::ProgramFolder() / names[nextLibrary_++];
            if (std::filesystem::exists(path) && LoadLibraryLocked(path)) return true;
        }
        return false;
    }

    bool LoadLibraryLocked(const std::filesystem::path& path) {
        // RTLD_NOW makes unresolved symbols fail here instead of at a later call. RTLD_LOCAL keeps
        // the libraries' identically named exports out of each other's symbol resolution.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return false;
        auto getClassObject = reinterpret_cast<GetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
        auto describe = reinterpret_cast<DescribeServerFunction>(dlsym(handle, "ComServerDescription"));
        if (!getClassObject || !describe) {
            dlclose(handle);
            return false;
        }
        // dlopen gives the same handle for a library that is already open, for instance when the
        // registry names one of the known libraries. Its classes are therefore read only once.
        if (std::find(loaded_.begin(), loaded_.end(), handle) != loaded_.end()) return true;
        loaded_.push_back(handle);
        const com::ServerDescription* server = describe();
        // Entries without a creator cannot be instantiated and stay out of the table.
        for (const com::ClassEntry& entry : server->classes)
            if (entry.create) AddLocked({*entry.clsid, com::VersionedProgId(*server, entry), getClassObject, nullptr});
        return true;
    }

    // A class registered in the store by a library that is not one of the known names; only a
    // library inside the program's folder is loaded, so the store cannot point the process at
    // code from elsewhere.
    bool LoadRegisteredLibraryLocked(REFCLSID clsid) {
        const auto path = win::RegGetString(win::RegistryRoot::ClassesRoot,
                                            "CLSID\\" + com::GuidToString(clsid) + "\\InprocServer32", "");
        if (!path) return false;
        std::error_code ec;
        // Links and ".." are resolved on both sides before comparing. The parent must equal the
        // program's folder, so a library in a subfolder is refused too.
        const auto library = std::filesystem::weakly_canonical(*path, ec);
        const auto folder = std::filesystem::weakly_canonical(win::ProgramFolder(), ec);
        if (ec || library.parent_path() != folder || !std::filesystem::exists(library)) return false;
        return LoadLibraryLocked(library);
    }

    static std::optional<CLSID> ProgIdFromRegistry(const std::string& progId) {
        constexpr auto root = win::RegistryRoot::ClassesRoot;
        std::string name = progId;
        // A version-independent name leads to the current version first: "Ux.UxGeContext" becomes
        // "Ux.UxGeContext.1", whose CLSID key is then read. Without CurVer the name is used as
        // given.
        if (auto current = win::RegGetString(root, name + "\\CurVer", "")) name = *current;
        const auto text = win::RegGetString(root, name + "\\CLSID", "");
        if (!text) return std::nullopt;
        return com::GuidFromString(*text);
    }

    std::mutex mutex_;
    std::unordered_map<CLSID, ClassRecord, com::GuidHash> classes_;
    std::unordered_map<std::string, CLSID> progIds_;
    std::vector<void*> loaded_;
    size_t nextLibrary_ = 0;
};

thread_local int initialiseCount = 0;

}  // namespace

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, 0); }

HRESULT CoInitializeEx(void*, DWORD) { return initialiseCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
    // Surplus calls leave the count at zero, so the next CoInitialize on this thread still returns
    // S_OK.
    if (initialiseCount > 0) --initialiseCount;
}

HRESULT OleInitialize(void* reserved) { return CoInitialize(reserved); }
void OleUninitialize() { CoUninitialize(); }

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Only in-process contexts are served; a request for other contexts alone fails before any
    // library is loaded.
    if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
    const auto record = ClassTable::Instance().Find(clsid);
    if (!record) return REGDB_E_CLASSNOTREG;
    // A library makes its own factory, while a process class gets one counted under NoModule.
    if (record->getClassObject) return record->getClassObject(clsid, riid, ppv);
    return com::MakeClassFactory<com::NoModule>(record->create, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    com::ComPtr<IClassFactory> factory;
    const HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.PutVoid());
    if (FAILED(hr)) return hr;
    // The outer object is passed on unchecked; com::ClassFactory answers CLASS_E_NOAGGREGATION
    // when it is not null.
    return factory->CreateInstance(outer, riid, ppv);
}

// Once the pointer check has passed, every failure leaves CLSID_NULL in the result.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (!clsid) return E_INVALIDARG;
    *clsid = CLSID_NULL;
    if (!progId || !*progId) return CO_E_CLASSSTRING;
    const auto found = ClassTable::Instance().FindProgId(win::Utf16ToUtf8(progId));
    if (!found) return CO_E_CLASSSTRING;
    *clsid = *found;
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
    if (!progId) return E_INVALIDARG;
    *progId = nullptr;
    const auto record = ClassTable::Instance().Find(clsid);
    if (!record || record->progId.empty()) return REGDB_E_CLASSNOTREG;
    const std::u16string text = win::Utf8ToUtf16(record->progId);
    // The extra character is the terminator: "Ux.UxGeContext.1" has 16 characters and needs 17.
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
    *progId = copy;
    return S_OK;
}

void CoFreeUnusedLibraries() { ClassTable::Instance().AskLibrariesToUnload(); }

namespace com {

// Returns false for a null creator or a class already in the table, including one that a loaded
// library supplied; the existing entry is kept.
bool RegisterProcessClass(REFCLSID clsid, std::string_view progId, CreateInstanceFunction create) {
    if (!create) return false;
    return ClassTable::Instance().Add({clsid, std::string(progId), nullptr, create});
}

void RevokeClass(REFCLSID clsid) { ClassTable::Instance().Remove(clsid); }

// Creates no object, but a miss in the table can load component libraries.
bool IsInProcessClass(REFCLSID clsid) { return ClassTable::Instance().Find(clsid).has_value(); }

// The order is the search order, and so decides which library wins when two list the same class.
const std::vector<std::string>& ComponentLibraryNames() {
    static const std::vector<std::string> names{"libUx.so", "libKestrix.so", "libMarrowby.so"};
    return names;
}

}  // namespace com
