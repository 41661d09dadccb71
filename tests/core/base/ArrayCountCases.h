#pragma once
// Array counts that a project may hold (another program wrote it, or it was damaged or made by
// hand) and the copies that must be made of each. Just past the bound comes first: an unbounded
// array fails there, before the counts it would never finish.
#include <cstddef>
#include <vector>

#include "core/base/ArrayGrid.h"
#include "platform/com/Types.h"

namespace core_test {

struct ArrayCountCase {
    LONG rows;
    LONG columns;
    std::size_t copies;
};

inline std::vector<ArrayCountCase> ArrayCountCases() {
    const auto most = static_cast<std::size_t>(ux::kMostCopiesOfOneArray);
    return {{3, 7, 21}, {100, 100, most}, {100, 101, most}, {65536, 32768, most}, {2147483647, 2147483647, most}};
}

}  // namespace core_test
