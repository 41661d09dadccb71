#pragma once
// A component library's module: the count of its live objects and locks, its built-in texts and
// its localisation manager, which lives from the library's start to its end. The command library
// and the object-extension library each hold one, with their own module word and texts.
#include <string>

#include "platform/com/Object.h"
#include "shell/localisation/ResourceCatalogue.h"
#include "shell/localisation/ResourceManager.h"

namespace shell {

class LibraryModule {
public:
    using Resources = const ResourceCatalogue& (*)();

    // manager: the library's own pointer to its localisation manager, which the library's code
    // reads; set by Start and cleared by End, null while the library runs without a manager.
    LibraryModule(const char* moduleWord, Resources resources, ResourceManager*& manager);
    LibraryModule(const LibraryModule&) = delete;
    LibraryModule& operator=(const LibraryModule&) = delete;

    com::Module& Com() { return com_; }

    // The library's own text of the number: the language file's through the manager, or the
    // built-in one while the library runs without its manager; empty when neither has one.
    std::string String(int number) const;

    // Run once when the library is loaded into a process and once when it is unloaded. Neither
    // throws: a library start that fails must not end the host that loads it.
    void Start() noexcept;
    void End() noexcept;

private:
    const char* moduleWord_;
    Resources resources_;
    ResourceManager*& manager_;
    com::Module com_;
};

}  // namespace shell
