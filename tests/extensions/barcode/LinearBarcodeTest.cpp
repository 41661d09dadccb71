// What every linear symbology shares: module rectangles, their merging into bars, quiet zones,
// inversion, unusable sizes, the settings read at construction, and the registry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "commands/base/library/CoreCalls.h"
#include "extensions/barcode/BarcodeRegistry.h"
#include "extensions/barcode/CodabarBarcode.h"
#include "extensions/barcode/Code39Barcodes.h"
#include "extensions/text/DefaultProfile.h"
#include "tests/extensions/barcode/BarcodeTestSupport.h"

namespace marrowby {
namespace {

using barcode_test::BarsOf;

using barcode_test::ExpectRectNear;
using barcode_test::kTolerance;

// The module rectangles of the dark modules of the string, merged.
std::vector<BarRect> MergedModules(CLinearBarcode& symbology, const std::string& modules) {
    // Module numbers count from 1, so character p becomes module p + 1. The merge works on the set
    // in place, and the bars are read back from that same set.
    auto set = kestrix::CreateCoreObject<ISet>(CLSID_Set);
    for (std::size_t p = 0; p < modules.size(); ++p)
        if (modules[p] == '1') set->Add(symbology.ModuleRect(static_cast<std::int32_t>(p + 1)).Get());
    symbology.MergeBarModules(set.Get());
    return BarsOf(set.Get());
}

TEST(LinearBarcode, TouchingModulesMergeIntoBarsLeftToRight) {
    CBarcodeCodabar symbology;
    symbology.SetSizes(5.0, 0.33);
    const auto bars = MergedModules(symbology, "0110111");
    ASSERT_EQ(bars.size(), 2u);
    ExpectRectNear(bars[0], {0.66, 0.0, 1.32, 5.0});
    ExpectRectNear(bars[1], {1.65, 0.0, 2.64, 5.0});
}

// The light module between the two dark ones is only 0.0009 wide, less than the merging tolerance
// of 0.001, so one bar runs from module 1 to the end of module 3.
TEST(LinearBarcode, ModulesAtMostAThousandthApartMerge) {
    CBarcodeCodabar symbology;
    symbology.SetSizes(5.0, 0.0009);
    const auto bars = MergedModules(symbology, "101");
    ASSERT_EQ(bars.size(), 1u);
    ExpectRectNear(bars[0], {0.0009, 0.0, 0.0036, 5.0});
}

// Covers both entry points: the merge of a set without members and MergeRuns on an empty list.
TEST(LinearBarcode, MergingNoRectanglesLeavesTheSetEmpty) {
    CBarcodeCodabar symbology;
    EXPECT_TRUE(MergedModules(symbology, "000").empty());
    EXPECT_TRUE(MergeRuns({}).empty());
}

// Module 3 at width 0.5 starts at 3 × 0.5 = 1.5. BarsOf also checks that the outline has five
// points and ends where it began.
TEST(LinearBarcode, ModuleRectIsAClosedRectangleOneModuleRightOfItsIndex) {
    CBarcodeCodabar symbology;
    symbology.SetSizes(4.0, 0.5);
    auto set = kestrix::CreateCoreObject<ISet>(CLSID_Set);
    set->Add(symbology.ModuleRect(3).Get());
    const auto bars = BarsOf(set.Get());
    ASSERT_EQ(bars.size(), 1u);
    ExpectRectNear(bars[0], {1.5, 0.0, 2.0, 4.0});
}

// The third option turns inversion on. The module string is checked first and then the drawn bars,
// because the quiet zone has to become real geometry once it is dark.
TEST(LinearBarcode, InversionDarkensTheQuietZones) {
    CBarcode39 symbology;
    symbology.SetQuietZone(10);
    symbology.SetOptions(0, 0, 1);
    const auto modules = symbology.ModuleString("A");
    ASSERT_TRUE(modules);
    EXPECT_EQ(modules->substr(0, 10), std::string(10, '1'));
    EXPECT_EQ(modules->substr(modules->size() - 10), std::string(10, '1'));
    const auto set = barcode_test::EncodeOrFail(symbology, "A");
    const auto bars = BarsOf(set.Get());
    ASSERT_FALSE(bars.empty());
    // No sizes were set, so the symbology's own module width of 0.33 applies and ten modules
    // measure 3.3. The check is a lower bound, less the tolerance for rounding.
    EXPECT_GE(bars.front().x1 - bars.front().x0, 10 * 0.33 - kTolerance);
    EXPECT_GE(bars.back().x1 - bars.back().x0, 10 * 0.33 - kTolerance);
}

// A negative quiet zone acts like zero. Even empty text yields the start character: twelve modules
// and the light gap after it, 13 in all. A quiet zone of 4 puts four light modules in front, hence
// 17.
TEST(LinearBarcode, QuietZoneOfZeroStartsWithTheStartPattern) {
    CBarcode39 symbology;
    for (int quiet : {0, -3}) {
        symbology.SetQuietZone(quiet);
        EXPECT_EQ(symbology.ModuleString("")->substr(0, 13), "1001011011010");
    }
    symbology.SetQuietZone(4);
    EXPECT_EQ(symbology.ModuleString("")->substr(0, 17), "00001001011011010");
}

struct UnusableSizes {
    double barHeight;
    double moduleWidth;
};

// One run per pair of sizes; each run goes through all the symbologies.
class LinearBarcodeUnusableSizes : public testing::TestWithParam<UnusableSizes> {};

TEST_P(LinearBarcodeUnusableSizes, EncodeAnswersZeroAndHandsOutNothing) {
    BarcodeRegistry registry;
    for (std::int32_t index = 0; index < BarcodeRegistry::kCount; ++index) {
        registry.Select(index);
        registry.SetSizes(GetParam().barHeight, GetParam().moduleWidth);
        ISet* out = nullptr;
        // The text is filtered for the symbology first, so that the sizes and not the characters
        // are what Encode refuses.
        EXPECT_EQ(registry.Encode(registry.FilterText(index, "12"), &out), 0) << index;
        EXPECT_EQ(out, nullptr);
    }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Each pair spoils one size and leaves the other at a usable value: the first four the module
// width, the last four the bar height.
INSTANTIATE_TEST_SUITE_P(LinearBarcode, LinearBarcodeUnusableSizes,
                         testing::Values(UnusableSizes{5.0, 0.0}, UnusableSizes{5.0, -0.33}, UnusableSizes{5.0, kNaN},
                                         UnusableSizes{5.0, kInf}, UnusableSizes{0.0, 0.33}, UnusableSizes{-5.0, 0.33},
                                         UnusableSizes{kNaN, 0.33}, UnusableSizes{kInf, 0.33}));

// 10000 itself is still accepted. The largest 32-bit value is tried as well, because adding even
// one module to it would overflow a 32-bit count.
TEST(LinearBarcode, AQuietZoneBeyondTenThousandModulesIsRefused) {
    CBarcode39 symbology;
    symbology.SetQuietZone(10000);
    EXPECT_TRUE(symbology.ModuleString("A"));
    for (std::int32_t quiet : {10001, std::numeric_limits<std::int32_t>::max()}) {
        symbology.SetQuietZone(quiet);
        EXPECT_FALSE(symbology.ModuleString("A"));
        ISet* out = nullptr;
        EXPECT_EQ(symbology.Encode("A", &out), 0);
        EXPECT_EQ(out, nullptr);
    }
}

TEST(LinearBarcode, ConstructionWritesTheMissingSettingsBack) {
    { BarcodeRegistry registry; }
    // The registry is already gone here, so the values come from what its construction stored and
    // not from a live object.
    DefaultProfile profile;
    profile.ProfileInit();
    const std::pair<const char*, const char*> expected[] = {{"bCenter", "1"},         {"Show128CheckCode", "0"},
                                                            {"Show25CheckCode", "0"}, {"Show39CheckCode", "0"},
                                                            {"Show93CheckCode", "0"}, {"ShowPostNetCheckCode", "1"}};
    // The fallback "missing" differs from the expected values, so a key that was not written
    // cannot pass by returning its default.
    for (const auto& [key, value] : expected) EXPECT_EQ(profile.ProfileGet("BarCode", key, "missing"), value) << key;
}

// --- Registry ------------------------------------------------------------------------------------

TEST(BarcodeRegistry, HoldsTheSixteenSymbologiesInOrder) {
    // Each row pairs a name with its type id. The id is not the index: the Matrix and Industrial
    // variants of 2/5 share id 4, so from index 5 onwards the id is one less than the index.
    const std::pair<const char*, std::int32_t> expected[] = {{"EAN-13", 0},
                                                             {"EAN-8", 1},
                                                             {"UPC-A", 2},
                                                             {"UPC-E", 3},
                                                             {"2/5 Matrix Code", 4},
                                                             {"2/5 IndustrialCode Code", 4},
                                                             {"2/5 InterLeaved Code", 5},
                                                             {"39 Code", 6},
                                                             {"39 Extended Code", 7},
                                                             {"93 Code", 8},
                                                             {"93 Extended Code", 9},
                                                             {"128-A Code", 10},
                                                             {"128-B Code", 11},
                                                             {"128-C Code", 12},
                                                             {"PostNet Code", 13},
                                                             {"CodaBar Code", 14}};
    BarcodeRegistry registry;
    std::int32_t count = 0;
    EXPECT_EQ(registry.GetCount(count), 1);
    // Fatal, because the loop below uses the count to index the expected list.
    ASSERT_EQ(count, 16);
    for (std::int32_t i = 0; i < count; ++i) {
        // The stale text shows that GetName really writes the name.
        std::string name = "stale";
        EXPECT_EQ(registry.GetName(i, name), 1);
        EXPECT_EQ(name, expected[i].first);
        std::int32_t id = -1;
        EXPECT_EQ(registry.At(i)->GetTypeId(id), 1);
        EXPECT_EQ(id, expected[i].second) << name;
    }
}

// 16 is the first index past the list. A failed GetName also clears the caller's string, so no old
// name survives.
TEST(BarcodeRegistry, IndexesOutsideTheListAnswerEmpty) {
    BarcodeRegistry registry;
    for (std::int32_t index : {-1, 16, 1000}) {
        std::string name = "stale";
        EXPECT_EQ(registry.GetName(index, name), 0);
        EXPECT_EQ(name, "");
        EXPECT_EQ(registry.FilterText(index, "123"), "");
    }
}

// Until a selection succeeds there is no current symbology. Encode then answers 0 and leaves the
// pointer null, and SetSizes has no effect. Selecting index 16 does not change that.
TEST(BarcodeRegistry, AFreshRegistryEncodesNothing) {
    BarcodeRegistry registry;
    ISet* out = nullptr;
    EXPECT_EQ(registry.Encode("123", &out), 0);
    EXPECT_EQ(out, nullptr);
    registry.SetSizes(5.0, 0.33);  // no current symbology: nothing to forward to
    registry.Select(16);
    EXPECT_EQ(registry.Current(), nullptr);
}

// An index outside the list is ignored and does not clear the selection.
TEST(BarcodeRegistry, SelectOutsideTheListKeepsTheCurrentSymbology) {
    BarcodeRegistry registry;
    registry.Select(7);
    for (std::int32_t index : {16, -1}) {
        registry.Select(index);
        EXPECT_EQ(registry.Current(), registry.At(7));
    }
}

TEST(BarcodeRegistry, EncodePassesOnARefusal) {
    BarcodeRegistry registry;
    registry.Select(13);  // 128-C takes digit pairs only
    ISet* out = nullptr;
    EXPECT_EQ(registry.Encode("12a4", &out), 0);
    EXPECT_EQ(out, nullptr);
    // The same text passes once FilterText has adapted it to the symbology, which shows that
    // Encode does not filter by itself.
    EXPECT_EQ(registry.Encode(registry.FilterText(13, "12a4"), &out), 1);
    ASSERT_NE(out, nullptr);
    // Encode passed ownership of one reference to the caller, and no smart pointer holds it here.
    out->Release();
}

// Interleaved 2/5 encodes digits in pairs, so "123" gets a leading zero by default. With the
// options set, the three digits stay as they are. SetOptions acts on the current symbology, so
// index 6 is selected first, while FilterText takes the index itself.
TEST(BarcodeRegistry, FilterUsesTheOptionsTheSymbologyHas) {
    BarcodeRegistry registry;
    EXPECT_EQ(registry.FilterText(6, "123"), "0123");
    registry.Select(6);
    registry.SetOptions(1, 1, 0);
    EXPECT_EQ(registry.FilterText(6, "123"), "123");
}

}  // namespace
}  // namespace marrowby
