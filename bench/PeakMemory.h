#pragma once
// The process's peak resident memory, for the benchmarks that report it.
#include <fstream>
#include <string>

namespace bench_support {

// VmHWM of /proc/self/status, in kilobytes; 0 when it cannot be read.
inline double PeakMemoryKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(256, '\n');
    }
    return 0;
}

}  // namespace bench_support
