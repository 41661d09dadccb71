// Times of the variable text against the system's own `date`, and the conversions that the C
// library does not define.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

#include "extensions/text/VariableText.h"
#include "tests/support/RunCommand.h"

namespace {

using marrowby::VariableText;

// The test process keeps universal time, as `date` is asked to.
const bool kUniversalTime = [] {
    // setenv only changes the environment; tzset makes the C library take the zone from it. Both
    // run while the globals are set up, before any test formats a time.
    setenv("TZ", "UTC", 1);
    tzset();
    return true;
}();

// 2026-03-05 09:07:03, 2026-07-14 21:45:30 and 2024-12-31 23:59:59 (day 366 of a leap year).
constexpr int64_t kMorning = 1772701623;
constexpr int64_t kEvening = 1784065530;
constexpr int64_t kLastOfYear = 1735689599;

// The lambda holds its own copy of the instant, so the clock still works after At has returned.
VariableText At(int64_t seconds) {
    VariableText variable;
    variable.SetClock([seconds] { return seconds; });
    return variable;
}

TEST(VariableTextTime, FormatsShowWhatDateShows) {
    ASSERT_TRUE(kUniversalTime);
    std::vector<std::string> formats = marrowby::BuiltInTimeFormats();
    formats.insert(formats.end(), {"Lot %Y-%j", "%d.%m.%y %H h"});
    for (const int64_t instant : {kMorning, kEvening, kLastOfYear}) {
        std::string joined;
        // One call of date shows all the formats: %n breaks the line between them, and date's own
        // closing line break matches the "\n" added after the last one below.
        for (const std::string& format : formats) joined += (joined.empty() ? "" : "%n") + format;
        const auto shown =
            testing_support::RunCommand("LC_ALL=C TZ=UTC date -d @" + std::to_string(instant) + " '+" + joined + "'");
        ASSERT_TRUE(shown);
        std::string expected;
        for (const std::string& format : formats) expected += At(instant).FormatTime(format) + "\n";
        EXPECT_EQ(*shown, expected) << "at " << instant;
    }
}

TEST(VariableTextTime, TheClockIsReadOncePerText) {
    VariableText variable;
    int reads = 0;
    variable.SetClock([&reads] { return kEvening + 3600 * reads++; });
    // Each read moves the clock on by an hour, so a read per conversion would give "21 22 23".
    EXPECT_EQ(variable.FormatTime("%H %H %H"), "21 21 21");
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(variable.FormatTime("%H"), "22");
}

TEST(VariableTextTime, UndefinedConversionsAreCopiedAsTyped) {
    struct Case {
        const char* format;
        const char* shown;
    };
    // Pairs are taken from the left: in "%%%" the first two give one percent sign and the lone
    // third is copied, which makes "%%". The E and O modifiers and the glibc additions %k, %s and
    // %P stay as typed, although strftime there would expand them.
    const Case cases[] = {
        {"%", "%"},
        {"at %", "at %"},
        {"%Q%Y", "%Q2026"},
        {"%Ey", "%Ey"},
        {"%Od", "%Od"},
        {"%%", "%"},
        {"100%%", "100%"},
        {"%%Y", "%Y"},
        {"%%%", "%%"},
        {"%k%s%P", "%k%s%P"},
        {"", ""},
        {"%\xC3\xA9", "%\xC3\xA9"},
        {"Lot %Y-%j", "Lot 2026-195"},
    };
    const VariableText variable = At(kEvening);
    for (const Case& c : cases) EXPECT_EQ(variable.FormatTime(c.format), c.shown) << c.format;
}

TEST(VariableTextTime, TheCurrentFormatIsShownAndAFormatOutsideTheListBecomesTheFirst) {
    VariableText variable = At(kEvening);
    variable.bVariant = 1;
    variable.VariantType = VariableText::kTime;
    variable.CurTime = 2;
    std::string text, number;
    variable.GetText(text, number);
    EXPECT_EQ(text, "21:45:30");
    EXPECT_EQ(number, "21:45:30");
    for (const int32_t outside : {8, 1000, -1}) {
        variable.CurTime = outside;
        variable.GetText(text, number);
        EXPECT_EQ(text, "2026/07/14");
        // GetText writes the corrected index back into the object, so the loop has to set CurTime
        // again for each value.
        EXPECT_EQ(variable.CurTime, 0);
    }
    variable.CurTime = 3;
    variable.GetText(text, number);
    EXPECT_EQ(text, "09:45:30:PM");
}

}  // namespace
