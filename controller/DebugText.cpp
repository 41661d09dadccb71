/*
 * Lays out board words and counters as four rows of five columns. BuildDebugText takes a snapshot
 * of the shared state and passes it to FormatDebugText, which prints twice: once to measure, once
 * into a string of that size.
 */
#include "controller/DebugText.h"

#include <locale.h>
#include <clocale>
#include <cstdio>

namespace kmx {

namespace {

// The numbers are read by people and tools that expect a dot, whatever locale the application
// set for itself.
class CNumericLocale {
public:
    // uselocale switches the calling thread only. c_ must be declared before previous_, whose
    // initializer reads it; if newlocale fails, the thread's locale stays untouched.
    CNumericLocale() : c_(newlocale(LC_NUMERIC_MASK, "C", locale_t{})), previous_(c_ ? uselocale(c_) : locale_t{}) {}
    ~CNumericLocale() {
        if (!c_) return;
        // Restored first, because a locale still in use must not be freed.
        uselocale(previous_);
        freelocale(c_);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_;
    locale_t previous_;
};

}  // namespace

std::string FormatDebugText(const std::array<int32_t, kBoardInfoWords>& info,
                            const std::array<double, kLibraryCounterCount>& c) {
    const CNumericLocale numbers;
    const auto print = [&](char* text, size_t size) {
        return std::snprintf(text, size,
                             "%14d %14d %14d %14d %14d\r\n%14d %14d %14d %14d %14d\r\n\r\n"
                             "%14.1f %14.1f %14.1f %14.1f %14.1f\r\n%14.1f %14.1f %14.1f %14.1f %14.1f",
                             info[0], info[1], info[2], info[3], info[4], info[5], info[6], info[7], info[8], info[9],
                             c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]);
    };
    // The length excludes the terminator, hence the size plus one below. With no value wider than
    // its column it is 4 * 74 + 8 = 304.
    const int length = print(nullptr, 0);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length), '\0');
    print(text.data(), text.size() + 1);
    return text;
}

std::string BuildDebugText() {
    std::array<int32_t, kBoardInfoWords> info{};
    // Each word is loaded separately, so a refresh meanwhile can mix old and new words.
    for (int i = 0; i < kBoardInfoWords; ++i) info[i] = State().board_info[i].load();
    return FormatDebugText(info, CounterValues());
}

}  // namespace kmx
