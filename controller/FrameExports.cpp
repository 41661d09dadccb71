// The exports of the library frame: errors, version and diagnostic information.
#include <algorithm>
#include <cstring>

#include "controller/DebugText.h"
#include "controller/ErrorReport.h"
#include "controller/LibraryState.h"
#include "controller/kmx40ls.h"

using namespace kmx;

namespace {

constexpr size_t kDebugTextBuffer = 2048;

}  // namespace

extern "C" {

void show_err(int flag) { State().messages_on = flag != 0 ? 1 : 0; }

int get_err(int n) { return ErrorHistory()[std::clamp(n, 1, kErrorHistorySize) - 1]; }

int get_last_err(void) { return ErrorHistory()[0]; }

int reset_err(void) {
    ClearErrorHistory();
    return 0;
}

int get_lib_ver(void) { return static_cast<int>(kLibraryVersion); }

int get_dll_info(double* counters) {
    if (!counters) return -1;
    const auto values = CounterValues();
    std::copy(values.begin(), values.end(), counters);
    return 0;
}

// The caller's buffer takes the text with two terminating zeros, as it always has.
int get_debug_info(char* text) {
    if (!text) return -1;
    const std::string debugText = BuildDebugText();
    const size_t length = std::min(debugText.size(), kDebugTextBuffer - 2);
    std::memcpy(text, debugText.data(), length);
    text[length] = '\0';
    text[length + 1] = '\0';
    return 0;
}

int set_xy_ratio(double) { return 0; }

}  // extern "C"
