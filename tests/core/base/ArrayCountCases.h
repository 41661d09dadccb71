#pragma once
// Array counts that a project may hold (another program wrote it, or it was damaged or made by
// hand) and the copies that must be made of each: every copy below the bound of copies a drawing
// makes, only the original past it, where the view shows the array by its outline and the output
// refuses it. Just past the bound comes early: an unbounded array fails there, before the counts
// it would never finish.
#include <cstddef>
#include <vector>

#include "core/base/ArrayGrid.h"
#include "platform/com/Types.h"

namespace core_test {

struct ArrayCountCase {
    LONG rows;
    LONG columns;
    std::size_t copies;
    bool outlined;
};

inline std::vector<ArrayCountCase> ArrayCountCases() {
    static_assert(ux::kMostDrawingCopies == 1000000);
    return {{3, 7, 21, false},        {1000, 1001, 1, true},   {120, 100, 12000, false},
            {200, 100, 20000, false}, {65536, 32768, 1, true}, {2147483647, 2147483647, 1, true}};
}

}  // namespace core_test
