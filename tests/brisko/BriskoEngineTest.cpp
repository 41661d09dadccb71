// The raster utility's engine without a window: numbers, the pattern strip and the conversion,
// and the lines that a generation writes, over small pictures written as files.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "brisko/DecimalText.h"
#include "brisko/Dither.h"
#include "brisko/Generation.h"
#include "brisko/PatternStrip.h"
#include "brisko/TapFile.h"
#include "brisko/WorkingPicture.h"
#include "tests/brisko/BriskoTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace brisko;
using brisko_test::CrLfLines;
using brisko_test::Word;

// Drives the raster utility's calculation from typed numbers to finished G-code text and compares
// each stage with fixed tables. A text becomes a number or nothing, a colour becomes a tile and,
// with its position, a black or white pixel, and a picture becomes G-code through Generation::Run
// and WriteTapText. WriteTapText hands its text in pieces to a sink, whose non-zero return ends
// the writing. TapText joins those pieces and FeedWords picks the coordinates out, so order and
// rounding are checked on the text itself.
TEST(BriskoNumbers, OnlyWholeDecimalTextsAreNumbers) {
    // Four hundred nines are well formed but exceed the largest double, about 1.8e308, so the
    // answer is no number rather than infinity.
    const std::string tooLong(400, '9');
    const struct {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {"0.3", 0.3},
        {"-1", -1.0},
        {"+2.5", 2.5},
        {"2.", 2.0},
        {".5", 0.5},
        {"2000", 2000.0},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"-1 M5", std::nullopt},
        {"1,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e3", std::nullopt},
        {" 1", std::nullopt},
        {"0x10", std::nullopt},
        {"nan", std::nullopt},
        {tooLong, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadDecimal(c.text), c.value) << c.text;
}

// A coordinate is laser x index + start. In doubles 0.3 x 3 is slightly below 0.9 and 0.1 x 7
// slightly above 0.7; fifteen significant digits hide both errors. Exponents are not written,
// however small or large the value, and the minus zero of -0.3 x 0 loses its sign.
TEST(BriskoNumbers, CoordinatesAreShortestWithFifteenDigits) {
    const struct {
        double laser;
        int index, start;
        const char* text;
    } cases[] = {
        {0.3, 3, 0, "0.9"},
        {0.3, 3, 2, "2.9"},
        {0.3, 3, 4, "4.9"},
        {0.3, 0, 0, "0"},
        {0.1, 7, 0, "0.7"},
        {0.35, 640, 0, "224"},
        {0.3, 1, -5, "-4.7"},
        {-0.3, 0, 0, "0"},
        {0.00001, 3, 0, "0.00003"},
        {1e17, 2, 0, "200000000000000000"},
        {2.0 / 3.0, 1, 0, "0.666666666666667"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoordinateText(c.laser, c.index, c.start), c.text) << c.laser << " x " << c.index << " + " << c.start;
    EXPECT_EQ(FormatFixed(224.0, 3), "224.000");
    // The value rounds to zero at three places, and the sign must go with it.
    EXPECT_EQ(FormatFixed(-0.0001, 3), "0.000");
}

// The range is checked after rounding. 32767.5 lies between 32767 and 32768, goes to the even
// 32768 and is refused, while -32768.5 goes to the even -32768, which still fits.
TEST(BriskoNumbers, StartPositionsRoundHalvesToEvenWithinSixteenBits) {
    const struct {
        double value;
        std::optional<int> start;
    } cases[] = {{0, 0},
                 {2.5, 2},
                 {3.5, 4},
                 {-2.5, -2},
                 {2.4, 2},
                 {32767.4, 32767},
                 {32767.5, std::nullopt},
                 {-32768.5, -32768},
                 {-32769, std::nullopt},
                 {1e300, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(RoundStartPosition(c.value), c.start) << c.value;
}

// The pairs sit on the edges of tiles: a channel sum of 139 is still tile 0 and 140 is tile 1,
// while 762 is tile 9 and 765, pure white, is tile 10. A failure prints that sum.
TEST(BriskoDither, TilesFollowTheGreyLevel) {
    const struct {
        int red, green, blue, tile;
    } cases[] = {{46, 46, 47, 0}, {46, 47, 47, 1}, {254, 254, 254, 9}, {255, 255, 255, 10},
                 {0, 0, 0, 0},    {255, 0, 0, 2},  {128, 128, 128, 4}};
    for (const auto& c : cases) EXPECT_EQ(TileOfColour(c.red, c.green, c.blue), c.tile) << c.red + c.green + c.blue;
}

TEST(BriskoDither, StripTilesHoldTheirShareOfWhite) {
    // Counts are per 4x4 cell, from all black (0) to all white (16).
    const int whitePerCell[kTileCount] = {0, 1, 2, 4, 5, 8, 11, 12, 14, 15, 16};
    const image::Image strip = MakePatternStrip();
    ASSERT_EQ(strip.width(), 176);
    ASSERT_EQ(strip.height(), 16);
    for (int tile = 0; tile < kTileCount; ++tile) {
        int white = 0;
        for (int y = 0; y < kTileSize; ++y) {
            for (int x = 0; x < kTileSize; ++x) {
                const image::Colour c = strip.pixelAt(tile * kTileSize + x, y);
                // With no colours but pure black and white, the red channel alone is enough to
                // count white below.
                ASSERT_TRUE(c == image::Colour::Rgb(0, 0, 0) || c == image::Colour::Rgb(255, 255, 255));
                white += c.red == 255;
            }
        }
        // A tile repeats its cell 16 times: tile 2 has 2 x 16 = 32 white pixels.
        EXPECT_EQ(white, whitePerCell[tile] * 16) << tile;
    }
    // Tile 2's cell: a white pixel at the top left and one in the third row, third column.
    EXPECT_TRUE(PatternIsWhite(2, 16 + 0, 0));
    // Column 2, row 6 is the same place one cell further down, so the pattern repeats vertically
    // too.
    EXPECT_TRUE(PatternIsWhite(2, 2, 2 + 4));
    EXPECT_FALSE(PatternIsWhite(2, 1, 0));
}

TEST(BriskoDither, PixelsTakeTheStripAtTheirPositionAndStayOnceConverted) {
    // Columns of every grey, rows far enough down to wrap the 4-row cells.
    image::Image picture = brisko_test::MakePicture(256, 9, [](int x, int) {
        // Red and green rise while blue falls, so the channels sum to 255 + x, from 255 to 510
        // across the picture.
        const auto level = static_cast<std::uint8_t>(x);
        return image::Colour::Rgb(level, level, static_cast<std::uint8_t>(255 - level));
    });
    // The conversion overwrites the picture it is given, so the colours needed for the expected
    // result are kept beforehand.
    const image::Image original = picture;
    std::vector<int> rows;
    // The callback hears of each row once, from the top down.
    DitherPicture(picture, [&](int y) { rows.push_back(y); });
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const image::Colour before = original.pixelAt(x, y);
            // The colour chooses the tile and the picture position chooses the pixel inside it, so
            // equal colours can turn out differently.
            const bool white = PatternIsWhite(TileOfColour(before.red, before.green, before.blue), x, y);
            ASSERT_EQ(picture.pixelAt(x, y), white ? image::Colour::Rgb(255, 255, 255) : image::Colour::Rgb(0, 0, 0))
                << x << "," << y;
        }
    }
    // Black gives tile 0, which has no white, and white gives tile 10, which has no black, so a
    // second pass has nothing to change.
    const image::Image once = picture;
    DitherPicture(picture);
    EXPECT_TRUE(image::SamePixels(once, picture));
}

// The percentages agree with (y x (w - 1) + w) / ((w - 1) x (h - 1)). For row 479 of 640x480 that
// is 306721 / 306081, or 100.21%, so the last row passes 100%.
TEST(BriskoDither, ProgressTextOfEachRow) {
    EXPECT_EQ(DitherProgressText(0, 640, 480), "0.21%");
    EXPECT_EQ(DitherProgressText(479, 640, 480), "100.21%");
    // One pixel wide or high: the formula would divide by zero.
    EXPECT_EQ(DitherProgressText(0, 1, 480), "100.00%");
    EXPECT_EQ(DitherProgressText(0, 640, 1), "100.00%");
}

// The sink returns 0 to ask for more, and WriteTapText returns 0 when the whole text went through.
std::string TapText(const Generation& generation, const std::string& feed = "2000") {
    std::string text;
    EXPECT_EQ(WriteTapText(generation, feed,
                           [&](const char* data, std::size_t size) {
                               text.append(data, size);
                               return 0;
                           }),
              0);
    return text;
}

// Every G1 line's word of the letter, in order.
std::vector<std::string> FeedWords(const std::vector<std::string>& lines, char letter) {
    std::vector<std::string> words;
    // A pixel's G0 lines repeat its coordinates, so without this filter each would appear three
    // times.
    for (const std::string& line : lines)
        if (line.rfind("G1 ", 0) == 0) words.push_back(Word(line, letter));
    return words;
}

TEST(BriskoGeneration, PicturesGiveTheirLines) {
    using Words = std::vector<std::string>;
    // Lines one and two of the 3x3 picture run forward and the third runs back. kSteps is the
    // other axis, which stays put for three pixels; direction Y swaps the two.
    const Words kSerpentine = {"0", "0.3", "0.6", "0", "0.3", "0.6", "0.6", "0.3", "0"};
    const Words kSteps = {"0", "0", "0", "0.3", "0.3", "0.3", "0.6", "0.6", "0.6"};
    // Red is 0 in the first pixel and 1 in the second. Engraving black takes only the first and
    // engraving white only the second, whatever green and blue hold.
    const image::Colour kMixed[2] = {image::Colour::Rgb(0, 255, 255), image::Colour::Rgb(1, 0, 0)};
    struct Case {
        const char* name;
        image::Image picture;
        std::string direction;
        bool engraveBlack;
        double kepox;
        // One plus three for each engraved pixel: 9 pixels give 28, and an all-white picture gives
        // 1. A direction other than "X" or "Y" gives 0.
        std::int64_t counter;
        Words x, y;  // of the G1 lines; none given: not checked
    };
    const Case cases[] = {
        {"3x3 black by rows", brisko_test::Filled(3, 3, 0), "X", true, 0, 28, kSerpentine, kSteps},
        {"3x3 black by columns", brisko_test::Filled(3, 3, 0), "Y", true, 0, 28, kSteps, kSerpentine},
        {"white", brisko_test::Filled(4, 2, 255), "X", true, 0, 1, {}, {}},
        {"black 5x4", brisko_test::Filled(5, 4, 0), "Y", true, 0, 61, {}, {}},
        {"other direction", brisko_test::Filled(3, 3, 0), "Z", true, 0, 0, {}, {}},
        {"lower-case direction", brisko_test::Filled(3, 3, 0), "x", true, 0, 0, {}, {}},
        {"start 2.5", brisko_test::Filled(4, 1, 0), "X", true, 2.5, 13, {"2", "2.3", "2.6", "2.9"}, {}},
        {"start 3.5", brisko_test::Filled(4, 1, 0), "X", true, 3.5, 13, {"4", "4.3", "4.6", "4.9"}, {}},
        {"only red counts, black",
         brisko_test::MakePicture(2, 1, [&](int x, int) { return kMixed[x]; }),
         "X",
         true,
         0,
         4,
         {"0"},
         {}},
        {"only red counts, white",
         brisko_test::MakePicture(2, 1, [&](int x, int) { return kMixed[x]; }),
         "X",
         false,
         0,
         4,
         {"0.3"},
         {}},
    };
    testing_support::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const image::Image picture =
            LoadWorkingPicture(brisko_test::WriteBmp(c.picture, folder / "picture.bmp")).value();
        GenerationSettings settings;
        settings.direction = c.direction;
        settings.engraveBlack = c.engraveBlack;
        // Halves go to the even number, so 2.5 starts at 2 and 3.5 at 4.
        settings.startX = RoundStartPosition(c.kepox).value();
        std::vector<std::int64_t> counters;
        const Generation generation =
            Generation::Run(picture, settings, [&](std::int64_t n) { counters.push_back(n); });
        EXPECT_EQ(generation.Counter(), c.counter);
        // Where progress was reported, its last number must be the final counter.
        if (!counters.empty()) {
            EXPECT_EQ(counters.back(), c.counter);
        }
        const std::vector<std::string> lines = CrLfLines(TapText(generation));
        // Four opening and three closing lines surround the generated ones. This must stop the
        // test on failure, because the iterators below rely on those seven lines.
        ASSERT_EQ(static_cast<std::int64_t>(lines.size()), 7 + generation.LineCount());
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
                  (std::vector<std::string>{"G0 Z0", "X0 Y0", "M3", "F2000"}));
        EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
                  (std::vector<std::string>{"G0 Z0", "X0 Y0", "M30"}));
        if (!c.x.empty()) {
            EXPECT_EQ(FeedWords(lines, 'X'), c.x);
        }
        if (!c.y.empty()) {
            EXPECT_EQ(FeedWords(lines, 'Y'), c.y);
        }
    }
}

// The tool travels at zmax, plunges to zmin and lifts again. Both depths and the feed appear as
// typed, while the opening and closing Z0 do not follow zmax.
TEST(BriskoGeneration, APixelIsAPlungeAtItsPosition) {
    GenerationSettings settings;
    settings.zmax = "5";
    settings.zmin = "-0.25";
    const Generation generation = Generation::Run(brisko_test::Filled(1, 1, 0), settings);
    EXPECT_EQ(TapText(generation, "1500.5"),
              "G0 Z0\r\nX0 Y0\r\nM3\r\nF1500.5\r\n"
              "G0 X0 Y0 Z5\r\nG1 X0 Y0 Z-0.25\r\nG0 X0 Y0 Z5\r\n"
              "G0 Z0\r\nX0 Y0\r\nM30\r\n");
}

TEST(BriskoGeneration, AFailingSinkStopsTheText) {
    // 300x300 black pixels give 270000 lines, enough for the text to reach the sink in more than
    // one piece.
    const Generation generation = Generation::Run(brisko_test::Filled(300, 300, 0), GenerationSettings{});
    int calls = 0;
    // The error comes on the second piece; it must be returned unchanged, and no third piece may
    // follow.
    EXPECT_EQ(WriteTapText(generation, "2000", [&](const char*, std::size_t) { return ++calls == 2 ? EIO : 0; }), EIO);
    EXPECT_EQ(calls, 2);
}

}  // namespace
