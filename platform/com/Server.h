#pragma once
// The server side of a component library: its class table, the four standard exports built from
// it, and its registration in the registry store.
#include <span>
#include <string>
#include <vector>

#include "platform/com/Object.h"

namespace com {

struct ClassEntry {
    const CLSID* clsid;
    const char* className;          // "UxGePoint2d": the description is "<className> Class"
    const char* progIdName;         // the word after the library's in the ProgID, usually className
    CreateInstanceFunction create;  // null while the class is not available
    bool isControl = false;         // an embeddable control: adds the control keys on registration
};

using ClassFactoryMaker = HRESULT (*)(CreateInstanceFunction create, REFIID riid, void** ppv);

struct ServerDescription {
    const char* libraryWord;      // "Ux": ProgIDs are "Ux.<progIdName>.1"
    const GUID* libraryId;        // the type library's identifier
    const char* typeLibraryHelp;  // "Ux 1.0 Type Library"
    std::span<const ClassEntry> classes;
    Module* module;
    ClassFactoryMaker makeFactory;
    int toolboxBitmap;  // resource number of the control's toolbox bitmap
};

// A class of a library's table that has been built, with the function that creates it.
struct BuiltClass {
    const CLSID* clsid;
    CreateInstanceFunction create;
};

// The server entries of a library's class table (rows with a clsid and a className) in table
// order. A row whose class is among `built` gets its creator; every other row keeps its place
// without one, answers CLASS_E_CLASSNOTAVAILABLE and is not registered.
template <class Row>
std::vector<ClassEntry> MakeClassEntries(std::span<const Row> rows, std::span<const BuiltClass> built) {
    std::vector<ClassEntry> entries;
    entries.reserve(rows.size());
    for (const Row& row : rows) {
        CreateInstanceFunction create = nullptr;
        for (const BuiltClass& made : built)
            if (*made.clsid == *row.clsid) create = made.create;
        entries.push_back({row.clsid, row.className, row.className, create});
    }
    return entries;
}

// Makes the class factory of a library's classes, counted in the library's module.
template <class ModuleTag>
HRESULT MakeClassFactory(CreateInstanceFunction create, REFIID riid, void** ppv) {
    auto factory = MakeObject<ClassFactory<ModuleTag>>(create);
    if (!factory) return E_OUTOFMEMORY;
    return factory->QueryInterface(riid, ppv);
}

std::string VersionedProgId(const ServerDescription& server, const ClassEntry& entry);
std::string VersionIndependentProgId(const ServerDescription& server, const ClassEntry& entry);

// DllGetClassObject: CLASS_E_CLASSNOTAVAILABLE for a class outside the table or not available yet.
HRESULT ServerGetClassObject(const ServerDescription& server, REFCLSID clsid, REFIID riid, void** ppv);
// DllCanUnloadNow: S_OK when no object and no lock of the library is left.
HRESULT ServerCanUnloadNow(const ServerDescription& server);
// DllRegisterServer / DllUnregisterServer for the available classes; modulePath is the library's file.
HRESULT ServerRegister(const ServerDescription& server, const std::string& modulePath);
HRESULT ServerUnregister(const ServerDescription& server);

// The file of the shared library that holds `address`.
std::string ModulePathOf(const void* address);

}  // namespace com

// What a component library exports, in C linkage so that the runtime can find them by name.
#define COM_EXPORT extern "C" __attribute__((visibility("default")))

// Defines the five exports of a component library from its ServerDescription function.
#define COM_DEFINE_SERVER_EXPORTS(describe)                                                                           \
    COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {                                   \
        return com::ServerGetClassObject(describe(), clsid, riid, ppv);                                               \
    }                                                                                                                 \
    COM_EXPORT HRESULT DllCanUnloadNow() { return com::ServerCanUnloadNow(describe()); }                              \
    COM_EXPORT HRESULT DllRegisterServer() {                                                                          \
        return com::ServerRegister(describe(), com::ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer))); \
    }                                                                                                                 \
    COM_EXPORT HRESULT DllUnregisterServer() { return com::ServerUnregister(describe()); }                            \
    COM_EXPORT const com::ServerDescription* ComServerDescription() { return &describe(); }
