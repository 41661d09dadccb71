// The dots of net.bmp as Pillow reads them, turned over, against a plain evaluation of the
// screen's formulas dot by dot, kept here apart from the library's faster loop.
#include <cmath>
#include <sstream>

#include "tests/halftone/HalftoneTestSupport.h"

namespace halftone_test {
namespace {

// One set of inputs for both sides: the library gets it through its three calls, the reference
// through ReferenceRows.
struct Screen {
    int width, height;  // pixels
    double widthMm, heightMm;
    // dx and dy are dots per millimetre and gap is in millimetres.
    float dx, dy, gap;
    int dotSize;
    // Colour of a pixel (x, y from the top).
    image::Colour (*colour)(int x, int y);
};

// The formulas as they stand, one dot at a time.
std::vector<std::string> ReferenceRows(const Screen& s, const std::vector<int>& grey) {
    // Pixels per millimetre, taken from the width alone and used for both directions, so a case
    // needs the same value from its height: 24 / 6 and 16 / 4 are both 4.
    const double p = s.width / s.widthMm;
    const auto g = static_cast<long long>(std::trunc(static_cast<double>(s.dx) / p));
    const auto n = static_cast<long long>(std::trunc(static_cast<double>(s.dy) / p));
    // Every m-th dot row is kept: 20 * 0.1 gives 2. The product must reach 1, because q % m below
    // divides by it.
    const auto m = static_cast<long long>(std::trunc(static_cast<double>(s.dy) * static_cast<double>(s.gap)));
    const long long L = g * s.width;
    const double k = s.dotSize == 1 ? 0.1 : s.dotSize == 2 ? 0.15 : 0.2;
    // Radius of a dot, from the coarser of the two resolutions: 20 * 0.1 + 0.5 = 2.5, so the cell
    // side P is 5.
    const double t = static_cast<double>(std::min(s.dx, s.dy)) * k + 0.5;
    const double P = 2 * t;
    const auto Pn = static_cast<long long>(std::trunc(P));
    const double theta = 0.78539815;
    std::vector<std::string> rows;
    for (long long q = 0; q < s.height * n; ++q) {
        // q goes on counting the skipped rows, so the screen and the grey lookup use the true
        // position. 64 pixel rows of 5 dot rows make 320, of which 160 are kept.
        if (q % m != 0) continue;
        std::string row;
        for (long long c = 0; c < L; ++c) {
            // Turns the dot grid by about 45 degrees. X cannot be negative, but Y is once q
            // exceeds c, hence its extra branch.
            double X = q * std::cos(theta) + c * std::sin(theta);
            double Y = c * std::cos(theta) - q * std::sin(theta);
            // Folds X into the cell and keeps its fraction: with Pn = 5, 12.7 becomes 2.7.
            if (X > P) X = (X - std::trunc(X)) + static_cast<double>(static_cast<long long>(std::trunc(X)) % Pn);
            if (Y > P)
                Y = static_cast<double>(static_cast<long long>(std::trunc(Y)) % Pn) + std::fabs(Y - std::trunc(Y));
            else if (Y < 0)
                Y = P - static_cast<double>(static_cast<long long>(std::trunc(std::fabs(Y))) % Pn) +
                    std::fabs(Y - std::trunc(Y));
            // Square of the height of a dome over the cell's centre (t, t); it is negative outside
            // the dome, where the height counts as 0.
            const double D = t * t - (X - t) * (X - t) - (Y - t) * (Y - t);
            const int I = D >= 0 ? static_cast<int>(256 * std::sqrt(D) / t) : 0;
            // Integer division leads from dot to pixel: with n = g = 5 and a width of 64, q = 7
            // and c = 12 fall in row 1, column 2, index 66.
            const int v = grey[static_cast<std::size_t>(q / n * s.width + c / g)];
            row += I > v ? '1' : '0';
        }
        rows.push_back(row);
    }
    return rows;
}

// Stays within a byte up to 64 by 64 pixels: 63 * 4 and 126 * 2 are both 252.
image::Colour Gradient(int x, int y) {
    return image::Colour::Rgb(static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4),
                              static_cast<std::uint8_t>((x + y) * 2));
}
image::Colour White(int, int) { return image::Colour::Rgb(255, 255, 255); }
image::Colour Black(int, int) { return image::Colour::Rgb(0, 0, 0); }
// The two colours have the greys 130 and 50.
image::Colour Checks(int x, int y) {
    return (x + y) % 2 ? image::Colour::Rgb(200, 180, 10) : image::Colour::Rgb(20, 90, 40);
}

struct PixelCase {
    const char* name;
    Screen screen;
};

// g = n = 5, m = 2 for the gradient; the others vary one thing each.
const PixelCase kCases[] = {
    {"gradient_dot_1", {64, 64, 16, 16, 20, 20, 0.1f, 1, Gradient}},
    {"gradient_dot_2", {64, 64, 16, 16, 20, 20, 0.1f, 2, Gradient}},
    {"gradient_dot_3", {64, 64, 16, 16, 20, 20, 0.1f, 3, Gradient}},
    {"dx_not_dy", {24, 16, 6, 4, 20, 13, 0.25f, 3, Checks}},
    {"n3_m2", {20, 12, 10, 6, 6, 6, 0.34f, 2, Gradient}},
    {"all_white", {16, 8, 4, 2, 24, 24, 0.05f, 3, White}},
    {"all_black", {16, 8, 4, 2, 24, 24, 0.05f, 1, Black}},
};

class HalftonePixelsTest : public HalftoneTest, public testing::WithParamInterface<PixelCase> {};

TEST_P(HalftonePixelsTest, PillowReadsTheDotsOfThePlainFormulas) {
    const Screen& s = GetParam().screen;
    const auto file = WritePicture("source.bmp", s.width, s.height, s.colour);
    // The grey plane, from the top.
    std::vector<int> grey;
    // Row by row from the top, the order in which ReferenceRows indexes the plane.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const image::Colour c = s.colour(x, y);
            grey.push_back((c.blue + c.green + c.red) / 3);
        }

    ASSERT_EQ(HT_LoadImage(file.c_str(), s.widthMm, s.heightMm), 0);
    ASSERT_EQ(HT_Init(s.dx, s.dy, s.gap), 0);
    ASSERT_EQ(HT_HalfTone(s.dotSize), 0);

    const auto read = testing_support::RunCommand("/usr/bin/python3 " + testing_support::Quoted(Script()) + " bits " +
                                                  testing_support::Quoted(NetBitmap()));
    ASSERT_TRUE(read) << "Pillow did not read net.bmp";
    std::vector<std::string> rows;
    std::istringstream lines(*read);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);

    const std::vector<std::string> expected = ReferenceRows(s, grey);
    // Must hold before the loop below, which indexes both lists by the same i.
    ASSERT_EQ(rows.size(), expected.size());
    int blacks = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i], expected[i]) << "dot row " << i;
        blacks += static_cast<int>(std::count(rows[i].begin(), rows[i].end(), '1'));
    }
    // Neither all white nor all black for a picture that is neither.
    if (s.colour == White) {
        // Only a height of 256 exceeds grey 255, and that needs the very centre of a dot. The 48
        // rows of 96 dots must have fewer than 92 blacks.
        EXPECT_LT(blacks, static_cast<int>(rows.size() * rows[0].size() / 50));
    } else {
        EXPECT_GT(blacks, 0);
    }
}

// The case name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Screens, HalftonePixelsTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace halftone_test
