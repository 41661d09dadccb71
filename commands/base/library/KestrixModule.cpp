/*
 * Routes the library's start, end, texts and COM module through one shared module object.
 */
#include "commands/base/library/KestrixModule.h"

#include "shell/localisation/LibraryModule.h"
#include "shell/localisation/ModuleWords.h"

namespace kestrix {

shell::ResourceManager* g_ResourceManager = nullptr;

namespace {

shell::LibraryModule& Module() {
    // Built on the first call, whichever function makes it; every later call gets the same object.
    static shell::LibraryModule module(shell::kCommandLibraryModuleWord, &KestrixResources, g_ResourceManager);
    return module;
}

}  // namespace

com::Module& KestrixModule::Get() { return Module().Com(); }

std::string LibraryString(int number) { return Module().String(number); }

void StartLibrary() noexcept { Module().Start(); }

void EndLibrary() noexcept { Module().End(); }

}  // namespace kestrix
