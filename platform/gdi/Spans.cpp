/*
 * Sorts runs and merges them in place; kept never passes the element being read, so no unread run
 * is overwritten.
 */
#include "platform/gdi/Spans.h"

#include <algorithm>

namespace gdi {

namespace {

bool RowThenColumn(const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; }

}  // namespace

void NormalizeSpans(std::vector<Span>& spans) {
    std::erase_if(spans, [](const Span& s) { return s.x1 <= s.x0; });
    std::sort(spans.begin(), spans.end(), RowThenColumn);
    std::size_t kept = 0;
    for (const Span& s : spans) {
        // x1 is exclusive, so runs 0 to 5 and 5 to 9 touch and become 0 to 9.
        if (kept > 0 && spans[kept - 1].y == s.y && s.x0 <= spans[kept - 1].x1) {
            spans[kept - 1].x1 = std::max(spans[kept - 1].x1, s.x1);
        } else {
            spans[kept++] = s;
        }
    }
    spans.resize(kept);
}

}  // namespace gdi
