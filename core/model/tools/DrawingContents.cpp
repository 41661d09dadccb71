/*
 * Cuts and cleans file text for messages; the unsigned cast keeps bytes above 0x7f from comparing
 * as negative control characters.
 */
#include "core/model/tools/DrawingContents.h"

namespace ux {

std::string QuoteForMessage(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    std::string quoted = "\"";
    for (const char c : text.substr(0, kLongest)) quoted.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
    if (text.size() > kLongest) quoted += "...";
    quoted += "\"";
    return quoted;
}

}  // namespace ux
