#pragma once
#include <cstdint>

namespace fonts {

// The metrics of a font at a size, in whole device units, as GetTextMetrics gives them.
struct TextMetrics {
    std::int32_t height = 0;           // ascent + descent: the cell height
    std::int32_t ascent = 0;           // cell top above the baseline
    std::int32_t descent = 0;          // cell bottom below the baseline (positive)
    std::int32_t internalLeading = 0;  // cell height less the em height
    std::int32_t externalLeading = 0;  // extra space the font asks for between lines
    std::int32_t aveCharWidth = 0;
    std::int32_t maxCharWidth = 0;
    std::int32_t weight = 400;
    bool italic = false;
    friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

}  // namespace fonts
