/*
 * Builds a progress line whose tail of marks grows and restarts as the counter rises.
 */
#include "shell/progress/ProgressText.h"

namespace shell {

std::string MakeProgressText(std::string_view text, int32_t counter) {
    std::string progress(text);
    for (int32_t mark = 0; mark < counter % 6 + 1; ++mark) progress += " *";
    return progress;
}

}  // namespace shell
