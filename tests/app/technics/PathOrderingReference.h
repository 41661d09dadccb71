#pragma once
// The ordering exactly as the plain description goes: nodes sorted by area, every node against
// every later one for the nesting, and a recursive visit that scans the whole list for every
// choice. Quadratic and deep, so only for small layouts; the indexed ordering must give the same.
#include <cstdint>
#include <vector>

#include "app/technics/planning/PathOrdering.h"

namespace technics_test {

struct ReferenceResult {
    std::vector<int> order;  // item indexes in machining order
    std::vector<int16_t> codes;
    std::vector<ge::Point2d> starts;  // the new start of a code-2 item, else (0, 0)
    std::vector<int> parentItem;      // per input item: its parent's item index, -1 for none
    std::vector<int16_t> nestingFlags;
};

// The options are those of `built`, on which Build has run and Order has not; its items are not
// changed.
ReferenceResult ReferenceOrder(const technics::PathOrdering& built, size_t itemCount);

}  // namespace technics_test
