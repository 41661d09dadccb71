// The card base: its settings section and power table, the lookup over the table with the edges
// clamped, and the inert card that keeps every default.
#include <gtest/gtest.h>

#include <string>

#include "app/machine/cards/MotionCard.h"
#include "app/shell/program/ProgramSettings.h"
#include "platform/win/Profile.h"
#include "tests/app/technics/TechnicsTestSupport.h"

namespace machine {
namespace {

using MotionCardTest = technics_test::TechnicsTest;

// Both the table writer and the tests name this section, and it belongs to card index 0, so each
// card here is started with Init(0).
constexpr const char* kSection = "GTQGCard_0";

// Writes the table N, the entry for each key k * (100 / N) as factor * key, and the maximum power.
void WriteTable(int intervals, int factor, int maxPower) {
    orvane::WriteProfileInt(kSection, "LaserMaxPower", maxPower);
    orvane::WriteProfileInt(kSection, "LaserPowerTableNumber", intervals);
    // Only the count is stored when it is out of range: 0 would divide by zero below, and 300
    // would give step 0 and write each entry to key 0.
    if (intervals < 1 || intervals > 100) return;
    // Integer division, so the last key can lie below 100: 30 intervals give step 3 and keys 0 to
    // 90.
    const int step = 100 / intervals;
    for (int k = 0; k <= intervals; ++k)
        orvane::WriteProfileInt(kSection, "LaserPowerTable_" + std::to_string(k * step), factor * k * step);
}

TEST_F(MotionCardTest, InitWritesTheDefaultTableBack) {
    GtqgCard card;
    EXPECT_EQ(card.Init(0), 1);
    const auto file = SettingsFile();
    EXPECT_EQ(win::GetPrivateProfileString(kSection, "LaserMaxPower", "?", file), "100");
    EXPECT_EQ(win::GetPrivateProfileString(kSection, "LaserPowerTableNumber", "?", file), "20");
    // Two single values plus 21 table entries, for the keys 0, 5 and so on to 100.
    EXPECT_EQ(win::GetPrivateProfileSection(kSection, file).size(), 2u + 21u);
    for (int key = 0; key <= 100; key += 5)
        EXPECT_EQ(win::GetPrivateProfileString(kSection, "LaserPowerTable_" + std::to_string(key), "?", file), "0");
    // The default entries are all 0, so half power looks up as 0 although the maximum power is
    // 100.
    EXPECT_EQ(card.LookupPower(50), 0.0);
}

TEST_F(MotionCardTest, LookupPowerInterpolatesAndClamps) {
    struct Case {
        const char* name;
        int intervals;
        int factor;
        double percent;
        double expected;  // with LaserMaxPower 80
    };
    // With doubled entries, 37 lies between key 35 (70) and key 40 (80): 70 + 2/5 * 10 = 74, then
    // scaled by 80/100. With 30 intervals the last key is 90, so 95 is clamped to the entry 90.
    // Without a usable table the percentage itself is scaled.
    const Case cases[] = {
        {"identity table", 20, 1, 37, 37 * 0.8},
        {"doubled entries", 20, 2, 37, 74 * 0.8},
        {"no table", 0, 1, 37, 37 * 0.8},
        {"last key", 20, 1, 100, 100 * 0.8},
        {"beyond the last key", 20, 1, 150, 100 * 0.8},
        {"below zero", 20, 1, -20, 0},
        {"more intervals than percentages", 300, 1, 100, 100 * 0.8},
        {"intervals not dividing 100", 30, 1, 95, 90 * 0.8},
        {"single interval", 1, 1, 40, 40 * 0.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // WriteTable removes nothing, so entries of earlier cases stay in the section. The table
        // must be written before Init, which is where the new card takes it up.
        WriteTable(c.intervals, c.factor, 80);
        GtqgCard card;
        card.Init(0);
        EXPECT_NEAR(card.LookupPower(c.percent), c.expected, 1e-9);
    }
}

TEST_F(MotionCardTest, InertCardKeepsEveryDefault) {
    GtqgCard card;
    EXPECT_EQ(card.TypeName(), "GTQGCard");
    EXPECT_EQ(card.Name(), "inert laser card");
    EXPECT_EQ(card.Init(0), 1);
    EXPECT_EQ(card.Open(), 1);
    EXPECT_EQ(card.GetCardType(), 100101);
    // The move reports success but moves nothing: the position of axis 2 is still 0 below, and
    // IsDone answers 1 at once.
    EXPECT_EQ(card.MoveLine2(2, 100, 3, 200), 1);
    EXPECT_EQ(card.ReadInput(1), 1);
    EXPECT_EQ(card.QueryOutput(1), 0);
    EXPECT_EQ(card.SupportsArc(), 0);
    EXPECT_EQ(card.IsBlocked(), 0);
    EXPECT_EQ(card.IsDone(), 1);
    EXPECT_EQ(card.GetPosition(2), 0);
    EXPECT_EQ(card.Close(), 1);
    EXPECT_EQ(card.Release(), 1);
}

}  // namespace
}  // namespace machine
