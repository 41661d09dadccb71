/*
 * Checks how numbers become text and text becomes numbers, against fixed tables and against
 * snprintf and from_chars as yardsticks. Most tests only call the functions and rely on the
 * process being in the "C" locale, because snprintf follows the locale. The last test switches the
 * whole process to a decimal comma through an object whose destructor sets "C" again, and is
 * skipped where no such locale can be had.
 */
#include "shell/settings/NumberText.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/win/DataFolder.h"
#include "shell/settings/ModuleSettings.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace shell {
namespace {

TEST(FormatDurationTest, FormatsHoursMinutesAndSeconds) {
    struct Case {
        int32_t seconds;
        const char* expected;
    };
    // 3725 is 3600 + 2 * 60 + 5, so "01:02:05". Hours do not wrap at a day and may take a third
    // digit: 360000 / 3600 = 100.
    const Case cases[] = {
        {0, "00:00:00"},    {59, "00:00:59"},    {60, "00:01:00"},
        {3725, "01:02:05"}, {86399, "23:59:59"}, {360000, "100:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDuration(c.seconds), c.expected) << c.seconds;
}

TEST(RoundToIntTest, RoundsHalvesTowardZero) {
    struct Case {
        double value;
        int32_t expected;
    };
    // Only exact halves go toward zero: 2.5 gives 2, where std::lround would give 3, but -0.51 is
    // past the half and gives -1. Values beyond int32_t are clamped and NaN gives 0; a plain cast
    // of either is undefined.
    const Case cases[] = {
        {2.6, 3},
        {-2.6, -3},
        {2.5, 2},
        {-2.5, -2},
        {-0.51, -1},
        {0.49, 0},
        {0.5, 0},
        {-0.5, 0},
        {1.5, 1},
        {7.0, 7},
        {-7.0, -7},
        {0.0, 0},
        {1e12, std::numeric_limits<int32_t>::max()},
        {-1e12, std::numeric_limits<int32_t>::min()},
        {std::nan(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.value), c.expected) << c.value;
}

TEST(FormatFixedTest, WritesWhatPrintfWritesInTheCLocale) {
    EXPECT_EQ(FormatFixed(1.5, 6), "1.500000");
    EXPECT_EQ(FormatFixed(1.5, 5), "1.50000");
    // -0.0 and -1e-7 must keep their minus sign even when all printed digits are zero. 2.0625 with
    // 3 decimals and 0.5 with none are exact ties, whose outcome is taken from snprintf.
    const double values[] = {0.0, -0.0, 1.5, -2.0005, 2.0625, 1e20, 123456.7890123, -1e-7, 0.5};
    for (double value : values) {
        for (int decimals : {0, 3, 5, 6}) {
            char expected[512];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
            EXPECT_EQ(FormatFixed(value, decimals), expected) << value << " " << decimals;
        }
    }
}

TEST(ParseNumberTest, ReadsLeadingNumbersAsAtoiAndAtofDo) {
    struct IntCase {
        const char* text;
        int32_t expected;
    };
    // Reading stops at the first character that does not fit, and text without digits gives 0. The
    // last value is clamped, a case atoi leaves undefined.
    const IntCase ints[] = {{"12abc", 12}, {"  -5", -5}, {"+7", 7},
                            {"abc", 0},    {"", 0},      {"99999999999", std::numeric_limits<int32_t>::max()}};
    for (const IntCase& c : ints) EXPECT_EQ(ParseInt(c.text), c.expected) << c.text;

    struct DoubleCase {
        const char* text;
        double expected;
    };
    // For 1e400 and 1e-400 from_chars alone reports out of range and leaves its output untouched,
    // yet infinity and 0 are expected here.
    const DoubleCase doubles[] = {{"1.500000", 1.5}, {" -2.25x", -2.25},  {"+3", 3},
                                  {"abc", 0},        {"1e400", HUGE_VAL}, {"1e-400", 0}};
    for (const DoubleCase& c : doubles) EXPECT_EQ(ParseDouble(c.text), c.expected) << c.text;
}

// Whole numbers take a shorter path than from_chars: the same values, the sign of zero included,
// on both sides of the 15 digits that path reads.
TEST(ParseNumberTest, WholeNumbersReadAsFromCharsReadsThem) {
    // Fifteen digits always fit a double exactly; sixteen nines lie above 2^53 and have to be
    // rounded.
    for (const char* text : {"0", "-0", "+0", "007", "-16000", "+-3", "--1", "-", "999999999999999", "-999999999999999",
                             "9999999999999999", "12345678901234567890", "12 3"}) {
        std::string_view number(text);
        // from_chars takes no leading plus. With it removed, "+-3" is expected to read as -3.
        if (number.starts_with('+')) number.remove_prefix(1);
        // This start value is the expected result for "-" and "--1", where from_chars finds no
        // number and writes nothing.
        double expected = 0.0;
        std::from_chars(number.data(), number.data() + number.size(), expected);
        const double read = ParseDouble(text);
        EXPECT_EQ(read, expected) << text;
        // 0.0 == -0.0 holds, so only the sign bit can tell "-0" from "0".
        EXPECT_EQ(std::signbit(read), std::signbit(expected)) << text;
    }
}

// Puts the process in a locale with a decimal comma for the life of the object: an installed
// one when there is one, otherwise one compiled into a temporary folder with localedef.
class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
            if (TrySet(name)) return;
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (folder_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // std::system gives a wait status that must be unpacked first. A shell that cannot find
        // localedef exits with 127, which leaves active_ false.
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return;  // 1: warnings
        // The variable must be set before setlocale looks the name up, or the new folder is not
        // searched.
        locpath_.emplace("LOCPATH", folder_.path().string());
        TrySet("de_DE.UTF-8");
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, "C"); }

    bool active() const { return active_; }

private:
    // An accepted name is not enough: the locale counts only if 1.5 really prints as "1,5".
    bool TrySet(const char* name) {
        if (!std::setlocale(LC_ALL, name)) return false;
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
        active_ = std::string(buffer) == "1,5";
        return active_;
    }

    testing_support::TempFolder folder_;
    // Declared after folder_, so it is destroyed first, before the folder it names.
    std::optional<shell_test::ScopedEnvironment> locpath_;
    bool active_ = false;
};

class DecimalCommaTest : public shell_test::DataFolderTest {};

TEST_F(DecimalCommaTest, NumbersKeepTheDotInADecimalCommaLocale) {
    DecimalCommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma can be made here";

    EXPECT_EQ(FormatFixed(1.5, 6), "1.500000");
    EXPECT_EQ(ParseDouble("1.5"), 1.5);
    const ModuleSettings settings(&win::DataFolder);
    settings.WriteProfileDouble("Section", "Double", 1.5);
    EXPECT_NE(shell_test::ReadFileText(SettingsFile()).find("Double=1.500000\r\n"), std::string::npos);
}

}  // namespace
}  // namespace shell
