#include "platform/gdi/Spans.h"

#include <algorithm>

namespace gdi {

namespace {

bool RowThenColumn(const Span& a, const Span& b) {
    return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
}

}  // namespace

void NormalizeSpans(std::vector<Span>& spans) {
    std::erase_if(spans, [](const Span& s) { return s.x1 <= s.x0; });
    std::sort(spans.begin(), spans.end(), RowThenColumn);
    std::size_t kept = 0;
    for (const Span& s : spans) {
        if (kept > 0 && spans[kept - 1].y == s.y && s.x0 <= spans[kept - 1].x1) {
            spans[kept - 1].x1 = std::max(spans[kept - 1].x1, s.x1);
        } else {
            spans[kept++] = s;
        }
    }
    spans.resize(kept);
}

std::vector<Span> SpansFromPixels(std::vector<PixelKey> pixels) {
    std::sort(pixels.begin(), pixels.end());
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    std::vector<Span> spans;
    for (PixelKey key : pixels) {
        const std::int32_t x = PixelKeyX(key);
        const std::int32_t y = PixelKeyY(key);
        if (!spans.empty() && spans.back().y == y && spans.back().x1 == x) {
            ++spans.back().x1;
        } else {
            spans.push_back(Span{y, x, x + 1});
        }
    }
    return spans;
}

std::vector<Span> SubtractSpans(const std::vector<Span>& from, const std::vector<Span>& remove) {
    std::vector<Span> result;
    result.reserve(from.size());
    std::size_t r = 0;
    for (const Span& s : from) {
        while (r < remove.size() && RowThenColumn(remove[r], s) && remove[r].y < s.y) ++r;
        while (r < remove.size() && remove[r].y == s.y && remove[r].x1 <= s.x0) ++r;
        std::int32_t start = s.x0;
        for (std::size_t k = r; k < remove.size() && remove[k].y == s.y && remove[k].x0 < s.x1;
             ++k) {
            if (remove[k].x0 > start) result.push_back(Span{s.y, start, remove[k].x0});
            start = std::max(start, remove[k].x1);
        }
        if (start < s.x1) result.push_back(Span{s.y, start, s.x1});
    }
    return result;
}

std::vector<Span> UniteSpans(const std::vector<Span>& a, const std::vector<Span>& b) {
    std::vector<Span> result;
    result.reserve(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result), RowThenColumn);
    NormalizeSpans(result);
    return result;
}

}  // namespace gdi
