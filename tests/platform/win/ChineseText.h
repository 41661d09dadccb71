#pragma once
// The word "中文" in the two encodings the text functions convert between.
#include <string>

namespace win_test {
inline const std::string kChineseUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";
inline const std::string kChineseCp936 = "\xD6\xD0\xCE\xC4";
}  // namespace win_test
