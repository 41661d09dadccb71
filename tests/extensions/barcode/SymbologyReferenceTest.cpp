// Our symbols against independent references: the module rows of zint, and the symbols drawn into
// a picture and read by the zbar and ZXing decoders, with the text line on and off.
#include <gtest/gtest.h>

#include <algorithm>

#include "extensions/barcode/BarcodeRegistry.h"
#include "tests/extensions/barcode/BarcodeTestSupport.h"
#include "tests/support/TempFolder.h"

namespace marrowby {
namespace {

using barcode_test::Render;
using barcode_test::TrimLight;

// Compares the symbols with outside tools in two ways. SymbologyAgainstZint sets the module string
// and the drawn bars against the rows zint prints; SymbologyDecoded saves the drawing as a picture
// and has zbarimg and ZXingReader read it. Both get their symbol from EncodeSymbol, which sets the
// registry up completely and filters the text first. The two case lists complement each other:
// Code 39 Extended, Code 93 Extended, Code 128-A and Codabar are only decoded, while Matrix,
// Industrial and PostNet are only compared with zint.
constexpr double kModuleWidth = 0.33;
// The drawings are sampled at 0.1 below this height and at 0.1 above the base line. For PostNet
// the upper sample has to lie above the short bars, which end at a third of the height.
constexpr double kBarHeight = 10.0;

// The symbol of the registry's symbology, encoded from the filtered text, as a set.
com::ComPtr<ISet> EncodeSymbol(BarcodeRegistry& registry, std::int32_t index, std::int32_t check, std::int32_t showText,
                               const std::string& text) {
    // The options are set before the text is filtered below, because the padding of Interleaved
    // depends on the check option.
    registry.Select(index);
    registry.SetSizes(kBarHeight, kModuleWidth);
    registry.SetOptions(showText, check, 0);
    registry.SetQuietZone(0);
    ISet* out = nullptr;
    // EXPECT rather than ASSERT, since a fatal assertion of GoogleTest can only stand in a
    // function returning void. The callers stop on an empty pointer instead.
    EXPECT_EQ(registry.Encode(registry.FilterText(index, text), &out), 1);
    // Encode hands out a set that its caller has to release, so the raw pointer goes straight into
    // an owner.
    return com::ComPtr<ISet>::Adopt(out);
}

// Each bar and space as "n" (as narrow as the narrowest) or "w" (wider).
std::string NarrowWide(const std::string& modules) {
    // The string is cut into runs of equal characters. "1101000" gives the runs 2, 1, 1, 3 and so
    // the result "wnnw"; the real widths and the colours are lost, which lets two symbols with
    // different wide-to-narrow ratios compare equal.
    std::vector<std::size_t> runs;
    for (std::size_t i = 0; i < modules.size();) {
        std::size_t j = i;
        while (j < modules.size() && modules[j] == modules[i]) ++j;
        runs.push_back(j - i);
        i = j;
    }
    // An empty string has no runs, and min_element would then return the end iterator, which must
    // not be dereferenced.
    const std::size_t narrow = runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
    std::string elements;
    for (std::size_t run : runs) elements += run > narrow ? 'w' : 'n';
    return elements;
}

std::string Replaced(std::string s, char from, char to) {
    std::replace(s.begin(), s.end(), from, to);
    return s;
}

// Modules asks for equal widths throughout, NarrowWide only for the same sequence of narrow and
// wide elements, and PostNetRows for two rows, because bars of two heights do not fit into one.
enum class Compare { Modules, NarrowWide, PostNetRows };

// text goes through our filter and zintData goes to zint as it stands. They differ where the
// filter adds something: Interleaved turns 123 into 0123, so zint is given 0123.
struct ZintCase {
    const char* name;
    std::int32_t index;
    std::int32_t check;
    std::string text;
    std::string zintOptions;
    std::string zintData;
    Compare compare = Compare::Modules;
};

class SymbologyAgainstZint : public testing::TestWithParam<ZintCase> {};

TEST_P(SymbologyAgainstZint, ModuleRowsMatch) {
    const ZintCase& c = GetParam();
    BarcodeRegistry registry;
    const auto set = EncodeSymbol(registry, c.index, c.check, 0, c.text);
    ASSERT_TRUE(set);
    const auto rendering = Render(set.Get(), kModuleWidth);
    const std::vector<std::string> rows = barcode_test::ZintRows(c.zintOptions, c.zintData);
    ASSERT_FALSE(rows.empty());
    // The registry still holds the selection and options from EncodeSymbol, so this is the string
    // the set was drawn from. Encode has accepted the same text by now, which is why the result is
    // dereferenced directly.
    const std::string ours = TrimLight(*registry.Current()->ModuleString(registry.FilterText(c.index, c.text)));
    switch (c.compare) {
    case Compare::Modules:
        EXPECT_EQ(ours, rows[0]);
        // The module string was compared first and the geometry comes second. If only this line
        // fails, the fault lies between the module string and the drawn bars.
        EXPECT_EQ(barcode_test::ModulesAt(rendering, kBarHeight - 0.1), rows[0]);
        break;
    case Compare::NarrowWide:
        EXPECT_EQ(NarrowWide(ours), NarrowWide(rows[0]));
        EXPECT_EQ(NarrowWide(barcode_test::ModulesAt(rendering, kBarHeight - 0.1)), NarrowWide(rows[0]));
        break;
    case Compare::PostNetRows:
        ASSERT_EQ(rows.size(), 2u);
        // A PostNet module string has "1" for a tall bar, "2" for a short one and "0" for a space.
        // Near the top the short bars are missing, so they count as light; near the base line both
        // kinds are dark.
        EXPECT_EQ(TrimLight(Replaced(ours, '2', '0')), rows[0]);
        EXPECT_EQ(Replaced(ours, '2', '1'), rows[1]);
        EXPECT_EQ(barcode_test::ModulesAt(rendering, kBarHeight - 0.1), rows[0]);
        EXPECT_EQ(barcode_test::ModulesAt(rendering, 0.1), rows[1]);
        break;
    }
}

// The second value of a row is the position in the registry, from 0 for EAN-13 to 15 for Codabar,
// and the third is the check option.
INSTANTIATE_TEST_SUITE_P(
    Symbologies, SymbologyAgainstZint,
    testing::Values(ZintCase{"Ean13", 0, 0, "590123412345", "-b 13", "590123412345"},
                    ZintCase{"Ean8", 1, 0, "9638507", "-b 13", "9638507"},
                    ZintCase{"UpcA", 2, 0, "03600029145", "-b 34", "03600029145"},
                    ZintCase{"UpcE", 3, 0, "425261", "-b 37", "425261"},
                    ZintCase{"Code39WithCheck", 7, 1, "CODE39", "-b 8 --vers=1", "CODE39"},
                    ZintCase{"Code93", 9, 0, "TEST93", "-b 25", "TEST93"},
                    ZintCase{"Code93Letters", 9, 0, "CODE 93", "-b 25", "CODE 93"},
                    ZintCase{"Code128C", 13, 0, "1234", "-b 20", "1234"},
                    ZintCase{"Code128B", 12, 0, "AB", "-b 60", "AB"},
                    // zint takes at most 60 characters: the 96 values of code set B in two symbols.
                    ZintCase{"Code128BValues0To47", 12, 0, " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNO", "-b 60",
                             " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNO"},
                    ZintCase{"Code128BValues48To95", 12, 0, "PQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\x7F",
                             "-b 60", "PQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\x7F"},
                    ZintCase{"Industrial", 5, 0, "1234", "-b 7", "1234"},
                    ZintCase{"IndustrialAllDigits", 5, 0, "0123456789", "-b 7", "0123456789"},
                    ZintCase{"Matrix", 4, 0, "0123456789", "-b 2", "0123456789", Compare::NarrowWide},
                    ZintCase{"Interleaved", 6, 0, "123", "-b 3", "0123", Compare::NarrowWide},
                    ZintCase{"InterleavedAllDigits", 6, 0, "0123456789", "-b 3", "0123456789", Compare::NarrowWide},
                    ZintCase{"PostNet", 14, 0, "12345", "-b 40", "12345", Compare::PostNetRows},
                    ZintCase{"PostNetAllDigits", 14, 0, "67890", "-b 40", "67890", Compare::PostNetRows}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Decoders ------------------------------------------------------------------------------------

struct DecoderCase {
    const char* name;
    std::int32_t index;
    std::int32_t check;
    std::string text;
    std::vector<std::string> readings;  // any of them is right
    bool digitsOnly = false;            // compare the digits of the reading
};

// Used for Codabar, where a reader may return the start and stop letters: "A12345A" becomes
// "12345".
std::string DigitsOf(const std::string& s) {
    std::string digits;
    for (char c : s)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

// Without a line break, find gives npos and substr returns the whole string.
std::string FirstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

// For UPC-A and UPC-E a longer reading passes if it ends in the expected text: 0036000291452
// matches 036000291452. The size is compared first because the subtraction would wrap around for a
// shorter reading.
bool Matches(const DecoderCase& c, std::string reading) {
    reading = FirstLine(reading);
    if (c.digitsOnly) reading = DigitsOf(reading);
    return std::any_of(c.readings.begin(), c.readings.end(), [&](const std::string& expected) {
        // UPC-A and UPC-E come back as EAN-13 with a leading 0 from some readers.
        return reading == expected ||
               (reading.size() > expected.size() &&
                reading.compare(reading.size() - expected.size(), expected.size(), expected) == 0 &&
                (c.index == 2 || c.index == 3));
    });
}

class SymbologyDecoded : public testing::TestWithParam<DecoderCase> {};

// Each case runs without and with the text line, since glyphs under the bars must not disturb a
// reader. The picture's name carries the setting, so the second pass does not overwrite the first
// picture.
TEST_P(SymbologyDecoded, DecodersReadTheText) {
    const DecoderCase& c = GetParam();
    testing_support::TempFolder folder;
    for (std::int32_t showText : {0, 1}) {
        BarcodeRegistry registry;
        const auto set = EncodeSymbol(registry, c.index, c.check, showText, c.text);
        ASSERT_TRUE(set);
        const auto png = folder.path() / ("symbol" + std::to_string(showText) + ".png");
        barcode_test::SavePng(Render(set.Get(), kModuleWidth), png);
        // The path becomes part of a command line, where an unquoted space would split it in two.
        const std::string file = barcode_test::ShellQuoted(png.string());
        const auto zbar = barcode_test::RunTool("zbarimg", "zbar-tools", "--raw -q " + file);
        ASSERT_TRUE(zbar) << "zbarimg read nothing, text line " << showText;
        EXPECT_TRUE(Matches(c, *zbar)) << "zbarimg: " << *zbar << " text line " << showText;
        const auto zxing = barcode_test::RunTool("ZXingReader", "zxing-cpp-tools", "-1 " + file);
        ASSERT_TRUE(zxing);
        const std::string line = FirstLine(*zxing);
        // "-1" prints the file name, the format and the text in quotes.
        const auto open = line.find('"');
        const auto close = line.rfind('"');
        // close > open also rejects a line with a single quote character, where both searches find
        // the same place. Past this check the length close - open - 1 below cannot wrap around.
        ASSERT_TRUE(open != std::string::npos && close > open)
            << "ZXingReader read nothing: " << line << " text line " << showText;
        EXPECT_TRUE(Matches(c, line.substr(open + 1, close - open - 1)))
            << "ZXingReader: " << line << " text line " << showText;
    }
}

// Several readings are listed where readers differ in form. UPC-E may come back short as 04252614
// or expanded as 042100005264, and Interleaved 12345 with its check digit 7 may come back with or
// without the 7.
INSTANTIATE_TEST_SUITE_P(
    Symbologies, SymbologyDecoded,
    testing::Values(
        DecoderCase{"Ean13", 0, 0, "590123412345", {"5901234123457"}},
        DecoderCase{"Ean8", 1, 0, "9638507", {"96385074"}}, DecoderCase{"UpcA", 2, 0, "03600029145", {"036000291452"}},
        DecoderCase{"UpcE", 3, 0, "425261", {"04252614", "042100005264"}},
        DecoderCase{"Code39", 7, 0, "CODE39", {"CODE39"}},
        DecoderCase{"Code39WithCheck", 7, 1, "CODE39", {"CODE39W", "CODE39"}},
        DecoderCase{"Code39Extended", 8, 0, "Ab", {"A+B", "Ab"}}, DecoderCase{"Code93", 9, 0, "TEST93", {"TEST93"}},
        DecoderCase{"Code93Extended", 10, 0, "ab", {"ab"}}, DecoderCase{"Code128A", 11, 0, "HELLO-1", {"HELLO-1"}},
        DecoderCase{"Code128B", 12, 0, "AB", {"AB"}},
        DecoderCase{"Code128BText", 12, 0, "Barcode 128", {"Barcode 128"}},
        DecoderCase{"Code128C", 13, 0, "1234", {"1234"}}, DecoderCase{"Code128COdd", 13, 0, "12345", {"012345"}},
        DecoderCase{"Codabar", 15, 0, "12345", {"12345"}, true},
        // zbar reads the start and stop letters too, ZXing drops them.
        DecoderCase{"CodabarPunctuation", 15, 0, "12-34$5:6/7.8+9", {"12-34$5:6/7.8+9", "A12-34$5:6/7.8+9A"}},
        // ZXing reads no Interleaved symbol under six digits.
        DecoderCase{"Interleaved", 6, 0, "12345", {"012345"}},
        DecoderCase{"InterleavedWithCheck", 6, 1, "12345", {"123457", "12345"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marrowby
