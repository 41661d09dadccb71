#include "shell/localisation/LibraryModule.h"

#include <memory>

#include "platform/win/TextCodec.h"
#include "shell/settings/ModuleSettings.h"

namespace shell {

LibraryModule::LibraryModule(const char* moduleWord, Resources resources, ResourceManager*& manager)
    : moduleWord_(moduleWord), resources_(resources), manager_(manager) {}

std::string LibraryModule::String(int number) const {
    if (manager_) return manager_->LoadResourceString(number);
    const std::string* text = resources_().FindString(number, win::SystemLanguageId());
    return text ? *text : std::string();
}

void LibraryModule::Start() noexcept {
    try {
        auto manager = std::make_unique<ResourceManager>(LibrarySettings(), resources_());
        manager->Init(moduleWord_);
        delete manager_;
        manager_ = manager.release();
    } catch (...) {
        // Out of memory or an unreadable data folder while the library loads: the library still
        // serves its classes, with its built-in texts.
    }
}

void LibraryModule::End() noexcept {
    delete manager_;
    manager_ = nullptr;
}

}  // namespace shell
