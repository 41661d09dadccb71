#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// The text followed by " *" repeated (counter mod 6) + 1 times, the remainder taking the
// counter's sign: counters 0 to 5 give 1 to 6 marks, 6 gives one again; a negative counter gives
// one mark when it is a multiple of 6 and none otherwise.
std::string MakeProgressText(std::string_view text, int32_t counter);

}  // namespace shell
