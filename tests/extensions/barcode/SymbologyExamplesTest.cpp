// The worked examples of the symbologies: filters, check characters, the text of the line, module
// counts, and the PostNet bar heights.
#include <gtest/gtest.h>

#include "extensions/barcode/BarcodeRegistry.h"
#include "extensions/barcode/EanUpcBarcodes.h"
#include "extensions/barcode/PatternTables.h"
#include "tests/extensions/barcode/BarcodeTestSupport.h"
#include "tests/extensions/barcode/SymbologyProbe.h"

namespace marrowby {
namespace {

// Checks the linear symbologies against answers worked out by hand: first the filtered text and
// the text line, then the number of modules, then the finer rules of Code 128, PostNet and
// EAN/UPC. The tests reach a symbology through a BarcodeRegistry, by Select and Current or
// directly by At, and the enum's values are the positions used there, so their order has to follow
// the registry's. The check option goes in before a text is filtered where it matters, because the
// filter may pad differently when a check digit is to follow.
enum Index : std::int32_t {
    kEan13,
    kEan8,
    kUpcA,
    kUpcE,
    kMatrix,
    kIndustrial,
    kInterleaved,
    k39,
    k39Ext,
    k93,
    k93Ext,
    k128A,
    k128B,
    k128C,
    kPostNet,
    kCodabar
};

// Every show-check setting on, so the line carries the check characters.
void ShowEveryCheck() {
    // The caller runs this before it makes its registry. A symbology reads bCenter, a key of the
    // same section, when it is made, so settings written after that point can come too late.
    for (const char* key :
         {"Show128CheckCode", "Show25CheckCode", "Show39CheckCode", "Show93CheckCode", "ShowPostNetCheckCode"})
        barcode_test::WriteBarCodeSetting(key, "1");
}

// checkDigit is the check option handed to SetOptions, not the digit itself. It decides the check
// character of the 2 of 5 codes and Code 39; the EAN/UPC, Code 93, Code 128 and PostNet rows show
// theirs with 0 as well.
struct Example {
    const char* name;
    Index index;
    std::int32_t checkDigit;
    std::string input;
    std::string filtered;
    std::string line;  // with every show-check setting on
};

class SymbologyExample : public testing::TestWithParam<Example> {};

// The filtered text, not the raw input, goes into Build, just as it would go into Encode. A
// refused text gives no symbol, so the assertion has to stand before the line is read.
TEST_P(SymbologyExample, FiltersAndEncodesAsWorkedOut) {
    const Example& e = GetParam();
    ShowEveryCheck();
    BarcodeRegistry registry;
    registry.Select(e.index);
    // Has to come before FilterText. With the check option on, Interleaved leaves room for the
    // check digit when it pads to an even length: 1234 becomes 01234, and the check 8 makes six
    // digits. Without it, 1234 would already be even.
    registry.SetOptions(1, e.checkDigit, 0);
    const std::string filtered = registry.FilterText(e.index, e.input);
    EXPECT_EQ(filtered, e.filtered);
    const auto symbol = barcode_test::Build(*registry.Current(), filtered);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->line, e.line);
}

// Three checks traced. Code 128-B "AB": 104 + 1*33 + 2*34 = 205, and 205 mod 103 = 102, shown in
// the line as character 102 + 100 = 0xCA, while the 84 of the controls row shows as 84 + 32, a
// "t". Code 39 "CODE39": 12 + 24 + 13 + 14 + 3 + 9 = 75, and 75 mod 43 = 32, a "W". PostNet pads
// on the left to 5, 9 or 11 digits and keeps the first 11 of a longer text; 00123 sums to 6, so
// its check digit is 4.
INSTANTIATE_TEST_SUITE_P(
    Symbologies, SymbologyExample,
    testing::Values(Example{"Ean13", kEan13, 0, "590123412345", "590123412345", "5901234123457"},
                    Example{"Ean13Letters", kEan13, 0, "ABC", "000000000999", "0000000009997"},
                    Example{"Ean13Zeros", kEan13, 1, "", "000000000000", "0000000000000"},
                    Example{"Ean8", kEan8, 0, "9638507", "9638507", "96385074"},
                    Example{"Ean8Short", kEan8, 0, "12a", "0000129", "00001298"},
                    Example{"UpcA", kUpcA, 0, "03600029145", "03600029145", "036000291452"},
                    Example{"UpcE", kUpcE, 0, "425261", "425261", "04252614"},
                    Example{"Code128BAB", k128B, 0, "AB", "AB", std::string("AB") + '\xCA'},
                    Example{"Code128BControls", k128B, 0, "a\tb\x7F\xC8", "a b\x7F~", "a b\x7F~t"},
                    Example{"Code128AEmpty", k128A, 0, "", "", " "}, Example{"Code128BEmpty", k128B, 0, "", "", "!"},
                    Example{"Code128CEmpty", k128C, 0, "", "", "02"},
                    Example{"Code128C1234", k128C, 0, "1234", "1234", "123482"},
                    Example{"Code128COddPutsZeroInFront", k128C, 0, "123", "0123", "012349"},
                    Example{"Code128CLetter", k128C, 0, "12a4", "1294", "129499"},
                    Example{"Code128ALowerCase", k128A, 0, "abc", "ABC", "ABC "},
                    Example{"Code128ABrace", k128A, 0, "a{b\xC8", "A_B0", "A_B00"},
                    Example{"InterleavedWithoutCheck", kInterleaved, 0, "123", "0123", "0123"},
                    Example{"InterleavedWithCheck", kInterleaved, 1, "123", "123", "1236"},
                    Example{"InterleavedEvenWithCheck", kInterleaved, 1, "1234", "01234", "012348"},
                    Example{"IndustrialCheckOnTheRight", kIndustrial, 1, "1234", "1234", "12348"},
                    Example{"MatrixCheckOnTheRight", kMatrix, 1, "1234", "1234", "12348"},
                    Example{"TwoOfFiveEmptyWithCheck", kMatrix, 1, "", "", "0"},
                    Example{"TwoOfFiveFilter", kIndustrial, 0, "12a\xC8", "1290", "1290"},
                    Example{"Code39", k39, 1, "CODE39", "CODE39", "CODE39W"},
                    Example{"Code39Filter", k39, 0, "a*b[x]:\xC8", "A%BZXZ9%", "A%BZXZ9%"},
                    Example{"Code39EmptyWithCheck", k39, 1, "", "", "0"},
                    Example{"Code39Ext", k39Ext, 0, std::string("Ab\0\xC8", 4), "A+B%U0", "A+B%U0"},
                    Example{"Code93Test93", k93, 0, "TEST93", "TEST93", "TEST93+6"},
                    Example{"Code93WithSpace", k93, 0, "CODE 93", "CODE 93", "CODE 93E0"},
                    Example{"Code93Empty", k93, 0, "", "", "00"},
                    Example{"Code93Filter", k93, 0, "a#;~", "A%9Z", "A%9ZVH"},
                    Example{"Code93Ext", k93Ext, 0, "ab\xC8", "}A}B0", "}A}B07X"},
                    Example{"CodabarFramed", kCodabar, 0, "12345", "A12345A", "A12345A"},
                    Example{"CodabarTypedStart", kCodabar, 0, "b123", "B123A", "B123A"},
                    Example{"CodabarPunctuation", kCodabar, 0, "1-2$3:4/5.6+7", "A1-2$3:4/5.6+7A", "A1-2$3:4/5.6+7A"},
                    Example{"CodabarOtherCharacters", kCodabar, 0, "1*2x3 4\xC8", "A10293040A", "A10293040A"},
                    Example{"CodabarInnerLetter", kCodabar, 0, "1c2", "A1C2A", "A1C2A"},
                    Example{"CodabarEmpty", kCodabar, 0, "", "A", "A"},
                    Example{"PostNetShort", kPostNet, 0, "123", "00123", "001234"},
                    Example{"PostNetSix", kPostNet, 0, "123456", "000123456", "0001234569"},
                    Example{"PostNetTen", kPostNet, 0, "1234567890", "01234567890", "012345678905"},
                    Example{"PostNetLong", kPostNet, 0, "1234567890123", "12345678901", "123456789014"},
                    Example{"PostNetEmpty", kPostNet, 0, "", "00000", "000000"}),
    [](const auto& info) { return std::string(info.param.name); });

// modules leaves the margins out; the test adds 14 for its two quiet zones of 7. The text has to
// be in filtered form already, because it goes to ModuleString without passing the filter.
struct ModuleCount {
    const char* name;
    Index index;
    std::int32_t checkDigit;
    std::string filtered;
    std::size_t modules;  // between the quiet zones
};

class SymbologyModuleCount : public testing::TestWithParam<ModuleCount> {};

// A quiet zone is counted in modules and written into the module string as light modules, the same
// number on both sides. That is why the length grows by twice the setting.
TEST_P(SymbologyModuleCount, QuietZonesFrameTheSymbol) {
    const ModuleCount& c = GetParam();
    BarcodeRegistry registry;
    registry.Select(c.index);
    registry.SetOptions(0, c.checkDigit, 0);
    registry.SetQuietZone(7);
    const auto modules = registry.Current()->ModuleString(c.filtered);
    ASSERT_TRUE(modules);
    EXPECT_EQ(modules->size(), c.modules + 14);
    EXPECT_EQ(modules->substr(0, 7), "0000000");
    EXPECT_EQ(modules->substr(modules->size() - 7), "0000000");
}

// The sums follow the parts of a symbol. Code 128-A "AB" is start, A, B and check at 11 modules
// each and a stop of 13, 57 in all; code set C packs 123456 into three pairs, hence five symbols
// before the stop. Code 39 counts 13 for a character with its gap and 12 for the stop, which has
// no gap after it. Code 93 carries two check characters, so "AB" makes four between start and
// stop.
INSTANTIATE_TEST_SUITE_P(Symbologies, SymbologyModuleCount,
                         testing::Values(ModuleCount{"Ean13", kEan13, 0, "590123412345", 95},
                                         ModuleCount{"Ean8", kEan8, 0, "9638507", 67},
                                         ModuleCount{"UpcA", kUpcA, 0, "03600029145", 95},
                                         ModuleCount{"UpcE", kUpcE, 0, "425261", 51},
                                         ModuleCount{"Code128A", k128A, 0, "AB", 11 * 4 + 13},
                                         ModuleCount{"Code128C", k128C, 0, "123456", 11 * 5 + 13},
                                         ModuleCount{"Industrial", kIndustrial, 1, "123", 10 + 14 * 4 + 10},
                                         ModuleCount{"Matrix", kMatrix, 0, "123", 8 + 8 * 3 + 8},
                                         ModuleCount{"Interleaved", kInterleaved, 1, "123", 4 + 7 * 4 + 4},
                                         ModuleCount{"Code39", k39, 1, "AB", 13 + 13 * 3 + 12},
                                         ModuleCount{"Code93", k93, 0, "AB", 9 + 9 * 4 + 10},
                                         ModuleCount{"Codabar", kCodabar, 0, "A1A", 9 + 10 + 10 + 3},
                                         ModuleCount{"PostNet", kPostNet, 0, "12345", 64}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pattern index is the symbol value: start 105 for code set C and 104 for B, stop 106. For
// "1234" the check is (105 + 1*12 + 2*34) mod 103 = 82. No quiet zone is set, so the comparison
// also needs a new registry to start without one.
TEST(Code128, CodeSetCEncodesDigitPairsAndTheCheckAsSymbols) {
    BarcodeRegistry registry;
    const auto& p = barcode::Code128Patterns();
    EXPECT_EQ(registry.At(k128C)->ModuleString("1234"), p[105] + p[12] + p[34] + p[82] + p[106]);
    EXPECT_EQ(registry.At(k128B)->ModuleString("AB"), p[104] + p[33] + p[34] + p[102] + p[106]);
}

// The heights 5.0 and a third of it rest on the bar height of a new registry, since no sizes are
// set here. Six digits are drawn, the five given and the check digit 5, at five bars each; with
// the two frame bars that makes 32.
TEST(PostNet, ShortBarsStandAThirdOfTheBarHeightOnTheBaseLine) {
    BarcodeRegistry registry;
    registry.Select(kPostNet);
    registry.SetOptions(0, 0, 0);
    const auto set = barcode_test::EncodeOrFail(*registry.Current(), "12345");
    const auto bars = barcode_test::BarsOf(set.Get());
    ASSERT_EQ(bars.size(), 32u);
    std::size_t tall = 0;
    for (const BarRect& bar : bars) {
        EXPECT_EQ(bar.y0, 0.0);
        // Both heights are compared exactly. The literal for the short bars is the double one step
        // below 5.0 / 3, so writing that quotient in its place would make the comparison fail.
        if (bar.y1 == 5.0)
            ++tall;
        else
            EXPECT_EQ(bar.y1, 1.6666666666666665);
    }
    EXPECT_EQ(tall, 2u + 2u * 6u);  // two frame bars and two tall bars per digit
}

// The third argument of SetOptions turns inversion on. The same text that gives tall and short
// bars above must then give one height only.
TEST(PostNet, InversionGivesFullHeightBarsOnly) {
    BarcodeRegistry registry;
    registry.Select(kPostNet);
    registry.SetOptions(0, 0, 1);
    const auto set = barcode_test::EncodeOrFail(*registry.Current(), "12345");
    for (const BarRect& bar : barcode_test::BarsOf(set.Get())) EXPECT_EQ(bar.y1, 5.0);
}

// The EAN and UPC check digit is part of the symbol, so the option must neither add nor remove it.
// The text is filtered once and used for both module strings, which leaves the option as the only
// difference between them.
TEST(EanUpc, CheckOptionChangesNothing) {
    BarcodeRegistry registry;
    for (Index index : {kEan13, kEan8, kUpcA, kUpcE}) {
        registry.Select(index);
        const std::string text = registry.FilterText(index, "123456789012");
        registry.SetOptions(1, 0, 0);
        const auto without = registry.Current()->ModuleString(text);
        registry.SetOptions(1, 1, 0);
        EXPECT_EQ(registry.Current()->ModuleString(text), without);
    }
}

// The first three modules are the start guard, and the next 42 are six digits of seven modules.
// The leading 5 has no modules of its own; it shows only in the choice between the two sets.
TEST(EanUpc, Ean13LeftHalfFollowsTheParityOfTheLeadingDigit) {
    BarcodeRegistry registry;
    const auto modules = registry.At(kEan13)->ModuleString("590123412345");
    ASSERT_TRUE(modules);
    // Leading 5: ABBAAB over the digits 9, 0, 1, 2, 3, 4.
    EXPECT_EQ(modules->substr(3, 42), barcode::EanSetA()[9] + barcode::EanSetB()[0] + barcode::EanSetB()[1] +
                                          barcode::EanSetA()[2] + barcode::EanSetA()[3] + barcode::EanSetB()[4]);
}

// The results are the ten digits between the leading 0 and the check digit of the UPC-A number.
// The last digit says where the zeros go: 425261 ends in 1 and gives 42, 1, 0000, 526, while
// 123453 ends in 3 and gives 123, 00000, 45. Endings 4 and 7 keep four and five digits in front of
// the zeros.
TEST(EanUpc, UpcEExpandsByItsLastDigit) {
    const std::pair<const char*, const char*> cases[] = {{"425261", "4210000526"},
                                                         {"123453", "1230000045"},
                                                         {"123454", "1234000005"},
                                                         {"123457", "1234500007"},
                                                         {"120340", "1200000034"}};
    for (const auto& [upcE, upcA] : cases) EXPECT_EQ(CEanUpcBarcode::ExpandUpcE(upcE), upcA);
}

// k39Ext and k93Ext are not in the list below. Their filters write one character as a pair, such
// as b as +B in Code 39, so their output is in another form than their input.
class FilterIsStable : public testing::TestWithParam<Index> {};

TEST_P(FilterIsStable, FilteringTheResultAgainChangesNothing) {
    BarcodeRegistry registry;
    registry.Select(GetParam());
    // Both settings are tried because the length the filter aims for can depend on the option.
    // Padding that did not settle after one pass, say by adding another 0 each time, would show
    // here.
    for (std::int32_t check : {0, 1}) {
        registry.SetOptions(1, check, 0);
        for (const std::string text : {"", "1", "12a", "Hello, World!", "a{b\xC8\t", "123456789012345"}) {
            const std::string once = registry.FilterText(GetParam(), text);
            EXPECT_EQ(registry.FilterText(GetParam(), once), once) << text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Symbologies, FilterIsStable,
                         testing::Values(kEan13, kEan8, kUpcA, kUpcE, kMatrix, kIndustrial, kInterleaved, k39, k93,
                                         k128A, k128B, k128C, kPostNet, kCodabar));

}  // namespace
}  // namespace marrowby
