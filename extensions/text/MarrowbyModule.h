#pragma once
// The object-extension library's module: the count of its live objects and locks, its built-in
// texts (Marrowby.rc) and its localisation manager, which lives from the library's start to its
// end.
#include <string>

#include "platform/com/Object.h"
#include "shell/localisation/ResourceCatalogue.h"
#include "shell/localisation/ResourceManager.h"

namespace marrowby {

// The module tag of the library's objects: com::Object<MarrowbyModule, ...>.
struct MarrowbyModule {
    static com::Module& Get();
};

const shell::ResourceCatalogue& MarrowbyResources();

// The library's localisation manager (module word "UxMarkExtend"), through which every dialog and
// message of the library takes its texts. Set by StartLibrary and cleared by EndLibrary; null
// while the library runs without it, and the built-in texts then stand.
extern shell::ResourceManager* g_ResourceManager;

// The library's own text of the number (see shell::LibraryModule::String).
std::string LibraryString(int number);

// Run once when the library is loaded into a process and once when it is unloaded; neither throws.
void StartLibrary() noexcept;
void EndLibrary() noexcept;

}  // namespace marrowby
