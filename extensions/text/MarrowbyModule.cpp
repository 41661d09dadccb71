/*
 * Forwards the library's start, end, texts and object counting to one shared module object.
 */
#include "extensions/text/MarrowbyModule.h"

#include "shell/localisation/LibraryModule.h"
#include "shell/localisation/ModuleWords.h"

namespace marrowby {

shell::ResourceManager* g_ResourceManager = nullptr;

namespace {

shell::LibraryModule& Module() {
    // Created on the first call, whichever function makes it, so it does not depend on the
    // initialisation order of globals.
    static shell::LibraryModule module(shell::kExtensionLibraryModuleWord, &MarrowbyResources, g_ResourceManager);
    return module;
}

}  // namespace

com::Module& MarrowbyModule::Get() { return Module().Com(); }

std::string LibraryString(int number) { return Module().String(number); }

void StartLibrary() noexcept { Module().Start(); }

void EndLibrary() noexcept { Module().End(); }

}  // namespace marrowby
