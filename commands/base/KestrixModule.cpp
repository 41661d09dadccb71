#include "commands/base/KestrixModule.h"

#include <memory>

#include "app/shell/localisation/ModuleWords.h"
#include "commands/base/LibrarySettings.h"
#include "platform/win/TextCodec.h"

namespace kestrix {

shell::ResourceManager* g_ResourceManager = nullptr;

com::Module& KestrixModule::Get() {
    static com::Module module;
    return module;
}

std::string LibraryString(int number) {
    if (g_ResourceManager) return g_ResourceManager->LoadResourceString(number);
    const std::string* text = KestrixResources().FindString(number, win::SystemLanguageId());
    return text ? *text : std::string();
}

void StartLibrary() noexcept {
    try {
        auto manager = std::make_unique<shell::ResourceManager>(LibrarySettings(), KestrixResources());
        manager->Init(shell::kCommandLibraryModuleWord);
        delete g_ResourceManager;
        g_ResourceManager = manager.release();
    } catch (...) {
        // Out of memory or an unreadable data folder while the library loads: the library still
        // serves its classes, with its built-in texts.
    }
}

void EndLibrary() noexcept {
    delete g_ResourceManager;
    g_ResourceManager = nullptr;
}

}  // namespace kestrix
