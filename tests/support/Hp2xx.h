#pragma once
// hp2xx as an independent reader of plotter files: the segments it draws at true size.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"

namespace testing_support {

struct Hp2xxPoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Hp2xxPoint&) const = default;
};

struct Hp2xxSegment {
    Hp2xxPoint from;
    Hp2xxPoint to;
};

inline bool HasHp2xx() { return RunCommand("command -v hp2xx >/dev/null 2>&1").has_value(); }

// The segments hp2xx draws in its G-code output at true size in millimetres ("G01 X x Y y" with
// the tool down), placed, as hp2xx places them, with the drawing's lower left corner at the
// origin. hp2xx prints six significant digits. Nothing when hp2xx fails.
inline std::optional<std::vector<Hp2xxSegment>> Hp2xxSegments(const std::filesystem::path& file) {
    const auto output = RunCommand("hp2xx -q -t -m nc -f - " + Quoted(file) + " </dev/null 2>/dev/null");
    if (!output) return std::nullopt;
    std::vector<Hp2xxSegment> segments;
    std::optional<Hp2xxPoint> last;
    std::istringstream lines(*output);
    for (std::string line; std::getline(lines, line);) {
        Hp2xxPoint point;
        if (line.starts_with("G01 Z")) {
            last.reset();
        } else if (std::sscanf(line.c_str(), "G01 X %lf Y %lf", &point.x, &point.y) == 2) {
            if (last && !(*last == point)) segments.push_back({*last, point});
            last = point;
        }
    }
    return segments;
}

}  // namespace testing_support
