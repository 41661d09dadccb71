/*
 * Does the work of one component library's exports from its ServerDescription: handing out class
 * factories, reporting whether objects are alive, and writing or deleting its registry entries.
 * Registration writes the CurVer, CLSID and InprocServer32 keys that the runtime follows when its
 * table has no answer, so key layouts must change on both sides together. The ProgID builders here
 * also name the classes in the runtime's table, which keeps the two in step.
 */
#include "platform/com/Server.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/win/Registry.h"

namespace com {

namespace {

constexpr auto kRoot = win::RegistryRoot::ClassesRoot;

// The result points into server.classes and is null when the class is not listed.
const ClassEntry* FindEntry(const ServerDescription& server, REFCLSID clsid) {
    for (const ClassEntry& entry : server.classes)
        if (*entry.clsid == clsid) return &entry;
    return nullptr;
}

std::string Description(const ClassEntry& entry) { return std::string(entry.className) + " Class"; }

// Used for both ProgIDs of a class, so that either one leads straight to the CLSID.
bool RegisterProgId(const std::string& progId, const std::string& description, const std::string& clsid) {
    return win::RegSetString(kRoot, progId, "", description) && win::RegSetString(kRoot, progId + "\\CLSID", "", clsid);
}

bool RegisterClass(const ServerDescription& server, const ClassEntry& entry, const std::string& modulePath) {
    const std::string clsid = GuidToString(*entry.clsid);
    const std::string versioned = VersionedProgId(server, entry);
    const std::string independent = VersionIndependentProgId(server, entry);
    const std::string description = Description(entry);
    const std::string key = "CLSID\\" + clsid;

    // The chain stops at the first write that fails, and keys written before it remain.
    bool ok = RegisterProgId(versioned, description, clsid) && RegisterProgId(independent, description, clsid) &&
              win::RegSetString(kRoot, independent + "\\CurVer", "", versioned) &&
              win::RegSetString(kRoot, key, "", description) &&
              win::RegSetString(kRoot, key + "\\ProgID", "", versioned) &&
              win::RegSetString(kRoot, key + "\\VersionIndependentProgID", "", independent) &&
              win::RegCreateKey(kRoot, key + "\\Programmable") &&
              win::RegSetString(kRoot, key + "\\InprocServer32", "", modulePath) &&
              win::RegSetString(kRoot, key + "\\InprocServer32", "ThreadingModel", "Apartment") &&
              win::RegSetString(kRoot, key + "\\TypeLib", "", GuidToString(*server.libraryId)) &&
              win::RegSetString(kRoot, key + "\\Version", "", "1.0");
    // Controls get further keys. MiscStatus\1 holds the flags as decimal text: 0x1 + 0x10 + 0x80 +
    // 0x100 + 0x20000 is 0x20191, written as "131473".
    if (ok && entry.isControl) {
        ok = win::RegCreateKey(kRoot, key + "\\Control") && win::RegCreateKey(kRoot, key + "\\Insertable") &&
             win::RegCreateKey(kRoot, versioned + "\\Insertable") &&
             win::RegSetString(kRoot, key + "\\ToolboxBitmap32", "",
                               modulePath + ", " + std::to_string(server.toolboxBitmap)) &&
             win::RegSetString(kRoot, key + "\\MiscStatus", "", "0") &&
             // recompose-on-resize, can't-link-inside, inside-out, activate-when-visible,
             // set-client-site-first
             win::RegSetString(kRoot, key + "\\MiscStatus\\1", "", std::to_string(0x20191));
    }
    return ok;
}

bool RegisterTypeLibrary(const ServerDescription& server, const std::string& modulePath) {
    // The version in this key must match the one that ServerUnregister deletes.
    const std::string key = "TypeLib\\" + GuidToString(*server.libraryId) + "\\1.0";
    return win::RegSetString(kRoot, key, "", server.typeLibraryHelp) &&
           win::RegSetString(kRoot, key + "\\0\\linux", "", modulePath) &&
           win::RegSetString(kRoot, key + "\\FLAGS", "", "0") &&
           win::RegSetString(kRoot, key + "\\HELPDIR", "", std::filesystem::path(modulePath).parent_path().string());
}

}  // namespace

// The suffix must stay numeric, because the runtime strips only a last part made of digits to find
// the version-independent name.
std::string VersionedProgId(const ServerDescription& server, const ClassEntry& entry) {
    return VersionIndependentProgId(server, entry) + ".1";
}

std::string VersionIndependentProgId(const ServerDescription& server, const ClassEntry& entry) {
    return std::string(server.libraryWord) + "." + entry.progIdName;
}

HRESULT ServerGetClassObject(const ServerDescription& server, REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    const ClassEntry* entry = FindEntry(server, clsid);
    // An entry without a creator counts as unavailable, just as registration and the runtime's
    // table pass over it.
    if (!entry || !entry->create) return CLASS_E_CLASSNOTAVAILABLE;
    return server.makeFactory(entry->create, riid, ppv);
}

// The count includes class factories and LockServer locks as well as objects, so a client holding
// only a factory still gets S_FALSE.
HRESULT ServerCanUnloadNow(const ServerDescription& server) { return server.module->LockCount() == 0 ? S_OK : S_FALSE; }

// Classes come first and the type library last; the error code tells which of the two stages
// failed.
HRESULT ServerRegister(const ServerDescription& server, const std::string& modulePath) {
    for (const ClassEntry& entry : server.classes)
        if (entry.create && !RegisterClass(server, entry, modulePath)) return SELFREG_E_CLASS;
    return RegisterTypeLibrary(server, modulePath) ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT ServerUnregister(const ServerDescription& server) {
    bool ok = true;
    for (const ClassEntry& entry : server.classes) {
        // The &= form still evaluates each deletion after an earlier one has failed, so one bad
        // key does not keep the rest in place.
        ok &= win::RegDeleteTree(kRoot, "CLSID\\" + GuidToString(*entry.clsid));
        ok &= win::RegDeleteTree(kRoot, VersionedProgId(server, entry));
        ok &= win::RegDeleteTree(kRoot, VersionIndependentProgId(server, entry));
    }
    const std::string libraryKey = "TypeLib\\" + GuidToString(*server.libraryId);
    ok &= win::RegDeleteTree(kRoot, libraryKey + "\\1.0");
    // The library's own key goes only when deleting 1.0 has left it without subkeys; another
    // registered version keeps it.
    if (win::RegEnumSubkeys(kRoot, libraryKey).empty()) ok &= win::RegDeleteTree(kRoot, libraryKey);
    return ok ? S_OK : SELFREG_E_CLASS;
}

// Finds the loaded library or program that contains the address, so callers should pass the
// address of something defined in their own module. The result is empty when no module contains
// it.
std::string ModulePathOf(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) return {};
    std::error_code ec;
    const auto path = std::filesystem::canonical(info.dli_fname, ec);
    // When the path cannot be resolved, the loader's own name for the module is returned, which
    // may be relative.
    return ec ? std::string(info.dli_fname) : path.string();
}

}  // namespace com
