// uxregsvr: registers or unregisters component libraries in the registry store, as the system's
// registration tool does on Windows.
//   uxregsvr [/u] [/s] library...
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/com/ErrorInfo.h"
#include "platform/win/Registry.h"

namespace {

using ServerFunction = HRESULT (*)();

int Run(const std::string& library, bool unregister, bool silent) {
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "%s: cannot load: %s\n", library.c_str(), dlerror());
        return 3;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto function = reinterpret_cast<ServerFunction>(dlsym(handle, entry));
    if (!function) {
        std::fprintf(stderr, "%s: %s not found; not a component library\n", library.c_str(), entry);
        return 4;
    }
    // One replacement of the store for the whole library rather than one per key: a registration
    // writes hundreds of keys, and each replacement is flushed to the disk. What a failing entry
    // wrote is kept, as it would be without the transaction.
    win::RegistryTransaction transaction;
    const HRESULT hr = function();
    if (transaction.IsOpen() && !transaction.Commit()) {
        std::fprintf(stderr, "%s: %s: the registry store could not be written\n", library.c_str(), entry);
        return 6;
    }
    if (FAILED(hr)) {
        std::fprintf(stderr, "%s: %s failed: %s\n", library.c_str(), entry, com::DescribeResult(hr).c_str());
        return 5;
    }
    if (!silent) std::printf("%s: %s succeeded.\n", library.c_str(), entry);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false, silent = false;
    std::vector<std::string> libraries;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "/u") || !std::strcmp(argv[i], "-u"))
            unregister = true;
        else if (!std::strcmp(argv[i], "/s") || !std::strcmp(argv[i], "-s"))
            silent = true;
        else
            libraries.emplace_back(argv[i]);
    }
    if (libraries.empty()) {
        std::fprintf(stderr, "usage: uxregsvr [/u] [/s] library...\n");
        return 2;
    }
    int result = 0;
    for (const auto& library : libraries)
        if (int r = Run(library, unregister, silent)) result = r;
    return result;
}
