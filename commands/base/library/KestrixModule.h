#pragma once
// The command library's module: the count of its live objects and locks, its built-in texts
// (Kestrix.rc) and its localisation manager, which lives from the library's start to its end.
#include <string>

#include "platform/com/Object.h"
#include "shell/localisation/ResourceCatalogue.h"
#include "shell/localisation/ResourceManager.h"

namespace kestrix {

// The module tag of the library's objects: com::Object<KestrixModule, ...>.
struct KestrixModule {
    static com::Module& Get();
};

const shell::ResourceCatalogue& KestrixResources();

// The library's localisation manager (module word "KestrixDLL"), through which every dialog and
// message of the library takes its texts. Set by StartLibrary and cleared by EndLibrary; it stays
// null when the manager could not be made, and the built-in texts then stand.
extern shell::ResourceManager* g_ResourceManager;

// The library's own text of the number: the language file's through the library's manager, or
// the built-in one while the library runs without its manager; empty when neither has one.
std::string LibraryString(int number);

// Run once when the library is loaded into a process and once when it is unloaded. Neither
// throws: a library start that fails must not end the host that loads it.
void StartLibrary() noexcept;
void EndLibrary() noexcept;

}  // namespace kestrix
