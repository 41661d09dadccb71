#pragma once
// What the loader's tests share: the simulated kmx50ls's call log.
#include <string>
#include <vector>

#include "platform/drivers/kmx50ls.h"

namespace pellow_test {

inline std::vector<std::string> CallLog() {
    std::vector<std::string> lines;
    for (int i = 0; i < Kmx50_sim_log_count(); ++i) {
        char line[1024];
        Kmx50_sim_log_line(i, line, sizeof line);
        lines.emplace_back(line);
    }
    return lines;
}

}  // namespace pellow_test
