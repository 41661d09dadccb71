#pragma once
// The process's resident memory, for the benchmarks that report it.
#include <fstream>
#include <string>
#include <string_view>

namespace bench_support {

// One size of /proc/self/status ("VmHWM:", "VmRSS:"), in kilobytes; 0 when it cannot be read.
inline double StatusKb(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            double kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(256, '\n');
    }
    return 0;
}

// The peak resident size (the kernel's high-water mark).
inline double PeakMemoryKb() { return StatusKb("VmHWM:"); }

// The resident size now.
inline double ResidentMemoryKb() { return StatusKb("VmRSS:"); }

// Lowers the peak resident size to the resident size now (Linux's clear_refs), so that the next
// PeakMemoryKb tells the peak of what follows alone; false when the kernel does not allow it.
inline bool ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

}  // namespace bench_support
