#pragma once
// The simulated stand-alone library's own entries, reached through the copy in the program's
// folder that the driver loaded: answers set and the call log read.
#include <dlfcn.h>

#include <array>
#include <string>
#include <vector>

#include "platform/win/DataFolder.h"

namespace shell_test {

struct SimulatedKmx50 {
    void* handle = dlopen((win::ProgramFolder() / "libkmx50ls.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ~SimulatedKmx50() {
        if (handle) dlclose(handle);
    }
    SimulatedKmx50() = default;
    SimulatedKmx50(const SimulatedKmx50&) = delete;
    SimulatedKmx50& operator=(const SimulatedKmx50&) = delete;

    void SetAnswer(const char* entry, int value) const {
        reinterpret_cast<void (*)(const char*, int)>(dlsym(handle, "Kmx50_sim_set_answer"))(entry, value);
    }
    void Reset() const { reinterpret_cast<void (*)()>(dlsym(handle, "Kmx50_sim_reset"))(); }
    std::vector<std::string> Log() const {
        const auto count = reinterpret_cast<int (*)()>(dlsym(handle, "Kmx50_sim_log_count"))();
        const auto line = reinterpret_cast<void (*)(int, char*, int)>(dlsym(handle, "Kmx50_sim_log_line"));
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) {
            std::array<char, 512> text{};
            line(i, text.data(), static_cast<int>(text.size()));
            lines.emplace_back(text.data());
        }
        return lines;
    }
};

}  // namespace shell_test
