// The grade raster: the layers it refuses, its resolution and pixel size, the masks of outlines
// and of 1-bit pictures, and the ramp and repair passes against the kernel walk they replace.
#include "app/technics/raster/GradeBitmap.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "app/technics/raster/DibImage.h"
#include "app/technics/raster/GradeRamp.h"
#include "tests/app/technics/EngraveTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace technics;
using engrave_test::Box;
using engrave_test::Outline;

// Registered while statics are initialised, hence before the tests run. GoogleTest takes ownership
// of the environment, so nothing here deletes it.
const auto* const kApplication = testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

// The kernel walk: every mask pixel with a non-mask 4-neighbour (outside counts as mask) lowers
// the non-mask pixels at the kernel's offsets to trunc(d x 255 / G).
struct KernelWalk {
    std::int32_t width, height;
    double g;
    struct Entry {
        std::int32_t dx, dy;
        double level;
    };
    // Lists the offsets within g pixels, the centre left out, each with its untruncated level. For
    // g = 2 a direct neighbour gets 127.5 and an offset at distance 2 gets 255, which lowers
    // nothing. Below g = 1 the list is empty, so there is no ramp at all.
    std::vector<Entry> Kernel() const {
        // b is larger than g, so leaving out the offset +b in the loops loses nothing: its
        // distance could not pass d <= g.
        const auto b = static_cast<std::int32_t>(g + 1);
        std::vector<Entry> kernel;
        for (std::int32_t dy = -b; dy < b; ++dy) {
            for (std::int32_t dx = -b; dx < b; ++dx) {
                const double d = std::sqrt(dx * dx + dy * dy);
                if ((dx != 0 || dy != 0) && d <= g) kernel.push_back({dx, dy, d * 255 / g});
            }
        }
        return kernel;
    }
    // Outside the raster the answer is -1, which no pixel can hold. Grade tests for != 0 and so
    // takes it as mask, while Repair tests for > 200 and so never finds a high level there.
    int At(const std::vector<std::uint8_t>& raster, std::int32_t r, std::int32_t c) const {
        return r < 0 || r >= height || c < 0 || c >= width ? -1 : raster[r * width + c];
    }
    // Mask pixels become 0, the others start at 255 and sink to the level of the nearest mask
    // pixel within g.
    std::vector<std::uint8_t> Grade(const std::vector<std::uint8_t>& mask) const {
        std::vector<std::uint8_t> out(mask.size(), 255);
        const auto kernel = Kernel();
        for (std::int32_t r = 0; r < height; ++r) {
            for (std::int32_t c = 0; c < width; ++c) {
                if (mask[r * width + c] != 1) continue;
                out[r * width + c] = 0;
                const int around = (At(mask, r + 1, c) != 0) + (At(mask, r - 1, c) != 0) + (At(mask, r, c + 1) != 0) +
                                   (At(mask, r, c - 1) != 0);
                // A mask pixel enclosed on four sides can be skipped without changing the result:
                // for a non-mask pixel, one of those neighbours is nearer and gives a lower level.
                if (around == 4) continue;
                for (const Entry& e : kernel) {
                    // This also skips positions outside the raster, and so keeps the write below
                    // within bounds.
                    if (At(mask, r + e.dy, c + e.dx) != 0) continue;
                    auto& target = out[(r + e.dy) * width + c + e.dx];
                    // The cast truncates: with g = 1.2 a direct neighbour gets 212.5, stored as
                    // 212. The minimum makes the result independent of the order in which mask
                    // pixels are visited.
                    target = std::min<std::uint8_t>(target, static_cast<std::uint8_t>(e.level));
                }
            }
        }
        return out;
    }
    // Triples each level between the start and 255 that has no level above 200 within g. It reads
    // from levels and writes to out, so a raised pixel cannot serve as the high neighbour of a
    // later one.
    std::vector<std::uint8_t> Repair(const std::vector<std::uint8_t>& levels, double start) const {
        std::vector<std::uint8_t> out(levels);
        const auto kernel = Kernel();
        for (std::int32_t r = 0; r < height; ++r) {
            for (std::int32_t c = 0; c < width; ++c) {
                const int v = levels[r * width + c];
                // start is a fraction of the full level: 0.25 gives 63.75, so 64 is the lowest
                // level that can be raised.
                if (v == 0 || v == 255 || v < start * 255) continue;
                bool found = false;
                for (const Entry& e : kernel) {
                    if (At(levels, r + e.dy, c + e.dx) > 200) {
                        found = true;
                        break;
                    }
                }
                // Level 64 becomes 192, and from 85 on the result is 255. Without the cap, 3 x 100
                // = 300 would wrap to 44 in a byte.
                if (!found) out[r * width + c] = static_cast<std::uint8_t>(std::min(3 * v, 255));
            }
        }
        return out;
    }
};

TEST(GradeRamp, GivesWhatTheKernelWalkGives) {
    // The seed is fixed, so a failing case comes back on the next run.
    std::mt19937 random(7);
    const struct {
        std::int32_t width, height;
        // The widths include 0.5, where the ramp reaches no pixel, and 12.0 on a raster only 9
        // rows high, where the kernel sticks out above and below.
        double g, density, repairStart;
    } cases[] = {{40, 30, 1.2, 0.02, 0.25}, {37, 41, 3.7, 0.01, 0.25}, {50, 20, 6.0, 0.005, 0.1},
                 {25, 25, 0.5, 0.05, 0.25}, {60, 9, 12.0, 0.002, 0.0}, {30, 30, 2.0, 0.3, 0.5}};
    for (const auto& c : cases) {
        std::bernoulli_distribution isMask(c.density);
        std::vector<std::uint8_t> mask(static_cast<std::size_t>(c.width * c.height));
        for (auto& pixel : mask) pixel = isMask(random) ? 1 : 0;
        const KernelWalk walk{c.width, c.height, c.g};
        const GradeRamp ramp(c.width, c.height, c.g);
        std::vector<std::uint8_t> levels = mask;
        ASSERT_TRUE(ramp.Grade(levels, {}));
        ASSERT_EQ(levels, walk.Grade(mask)) << c.width << "x" << c.height << " G " << c.g;
        // The expected raster has to be worked out first, because ramp.Repair overwrites levels in
        // place.
        const std::vector<std::uint8_t> expected = walk.Repair(levels, c.repairStart);
        ASSERT_TRUE(ramp.Repair(levels, c.repairStart, {}));
        EXPECT_EQ(levels, expected) << c.width << "x" << c.height << " G " << c.g;
    }
}

TEST(GradeRamp, RasterBorderStartsNoRampAndLoneLevelsAreRepaired) {
    const GradeRamp ramp(5, 5, 2.0);
    std::vector<std::uint8_t> none(25, 0);
    ASSERT_TRUE(ramp.Grade(none, {}));
    // With no mask pixel there is no ramp, so the raster comes out at 255 throughout, including
    // the pixels along the border.
    EXPECT_EQ(none, std::vector<std::uint8_t>(25, 255));
    // Level 100 with nothing above 200 within the grade width becomes 255; 50 is below the start.
    std::vector<std::uint8_t> levels(25, 0);
    // Index 12 is row 2, column 2, the centre of the 5 x 5 raster. 100 lies above the start of
    // 63.75, and three times 100 is capped at 255.
    levels[12] = 100;
    levels[0] = 50;
    ASSERT_TRUE(ramp.Repair(levels, 0.25, {}));
    EXPECT_EQ(levels[12], 255);
    EXPECT_EQ(levels[0], 50);
    // The reach is the grade width plus one, truncated: 2.0 gives 3, the same bound as b in
    // KernelWalk::Kernel.
    EXPECT_EQ(ramp.Reach(), 3);
}

// A callback that returns false stops the pass. The raster has 300 rows and the callback refuses
// from row 100 on, so the pass ends with rows left to do. The mask pixel at index 0 would have
// changed the raster had a partial result been written back.
TEST(GradeRamp, CancelLeavesTheRasterAsItWas) {
    const GradeRamp ramp(4, 300, 2.0);
    std::vector<std::uint8_t> mask(1200, 0);
    mask[0] = 1;
    const auto before = mask;
    EXPECT_FALSE(ramp.Grade(mask, [](std::int32_t row) { return row < 100; }));
    EXPECT_EQ(mask, before);
}

// Pictures and mask files go into a temporary folder of the case; the running number in pictures_
// keeps a second picture from overwriting the first.
class GradeBitmapTest : public engrave_test::EngraveTest {
protected:
    // A 1-bit picture of width x height with every pixel's bit set to `bit`, palette entry 0 black
    // or white.
    std::string OneBitPicture(std::int32_t w, std::int32_t h, std::uint8_t bit, bool entryZeroWhite,
                              std::int32_t bits = 1) {
        DibImage picture;
        EXPECT_TRUE(picture.Create(w, h, bits));
        for (std::int32_t i = 0; i < h; ++i) std::fill_n(picture.StoredRow(i), picture.RowLength(), bit ? 0xFF : 0x00);
        const auto path = (folder_ / ("picture" + std::to_string(pictures_++) + ".bmp")).string();
        std::string bytes(reinterpret_cast<const char*>(picture.FileBytes().data()), picture.FileBytes().size());
        // The file and info headers of a BMP take 14 + 40 = 54 bytes, so palette entry 0 starts at
        // 54 and entry 1 at 58, each with three colour bytes and a reserved one. Swapping the two
        // colours leaves the pixel bits as they are.
        if (entryZeroWhite) bytes[54] = bytes[55] = bytes[56] = '\xFF', bytes[58] = bytes[59] = bytes[60] = '\0';
        testing_support::WriteBytes(path, bytes);
        return path;
    }
    static std::unique_ptr<kestrix::GeoEntity> Picture(const std::string& path, double x1, double y1) {
        auto image = std::make_unique<kestrix::GeoImageEntity>(path);
        image->SetBounds(0, x1, 0, y1);
        return image;
    }
    // Build gets plain pointers, so the items stay with the caller and must live through the call.
    int Build(GradeBitmap& grade, const kestrix::GeoEntityList& items) {
        std::vector<kestrix::GeoEntity*> pointers;
        for (const auto& item : items) pointers.push_back(item.get());
        grade.maskFile = folder_ / "gradeCurve.bmp";
        return grade.Build(pointers);
    }

    testing_support::TempFolder folder_;
    int pictures_ = 0;
};

TEST_F(GradeBitmapTest, RefusedLayers) {
    const std::string black = OneBitPicture(8, 8, 0, false);
    const std::string colour = OneBitPicture(8, 8, 0, false, 24);
    // The messages are compared in full, so the space at the end of the one for two pictures
    // counts.
    const struct {
        const char* what;
        int outlines;
        std::vector<std::string> pictures;
        std::string message;
    } cases[] = {
        {"picture and outline", 1, {black}, "BMP and curve can't on one layer for gradeEngrave!"},
        {"nothing", 0, {}, "GradeEngrave: data error!"},
        {"two pictures", 0, {black, black}, "One layer only can has one bitmap for gradeEngrave "},
        {"24-bit picture", 0, {colour}, "Engrave only support 2-bit bitmap!"},
    };
    for (const auto& c : cases) {
        ui::ModalScript::Instance().Start();
        kestrix::GeoEntityList items;
        for (int i = 0; i < c.outlines; ++i) items.push_back(Outline(Box(0, 0, 5, 5)));
        for (const auto& path : c.pictures) items.push_back(Picture(path, 1, 1));
        GradeBitmap grade;
        EXPECT_EQ(Build(grade, items), 0) << c.what;
        // Comparing the whole list also fails when a refusal reports a second message.
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_FALSE(std::filesystem::exists(folder_ / "gradeCurve.bmp")) << c.what;
    }
}

TEST_F(GradeBitmapTest, OutlineResolutionAndPixelSize) {
    const struct {
        double wide;
        std::int32_t resolution;
    } cases[] = {{100, 32}, {1000, 8}, {300, 17}};
    for (const auto& c : cases) {
        kestrix::GeoEntityList items;
        items.push_back(Outline(Box(0, 0, c.wide, 1)));
        GradeBitmap grade;
        // A value other than 0.25 is set beforehand, so the check below shows that Build itself
        // puts 0.25 there for outlines.
        grade.repairStart = 0.9;
        ASSERT_EQ(Build(grade, items), 1) << c.wide;
        EXPECT_EQ(grade.resolution, c.resolution) << c.wide;
        EXPECT_EQ(grade.repairStart, 0.25);
        // At 300 wide the resolution of 17 gives 5100 pixels, to which a margin on either side is
        // added.
        EXPECT_EQ(grade.width, static_cast<std::int32_t>(c.resolution * c.wide) + 2 * GradeBitmap::kMargin);
        EXPECT_EQ(grade.height, c.resolution + 2 * GradeBitmap::kMargin);
        // The outline starts at x = 0 and the raster two pixels further left, which is -0.0625 at
        // a resolution of 32.
        EXPECT_NEAR(grade.xmin, -2.0 / c.resolution, 1e-9);
        EXPECT_NEAR((grade.xmax - grade.xmin) / grade.width, 1.0 / c.resolution, 1e-12);
        // gradeWidth is left at its default here, which comes out as one unit of length, or as
        // many pixels as the resolution.
        EXPECT_NEAR(grade.GradePixels(), c.resolution * 1.0, 1e-9);
        // The next pass builds into the same file name, so this one's file is removed first.
        std::filesystem::remove(folder_ / "gradeCurve.bmp");
    }
}

// An outline with a point that is not a number, or beyond any drawing, had its pixel position
// cast from NaN or past any whole number; one of no width made the resolution an infinity cast
// to a whole number. The first are refused with one error for the build, the rest is rastered.
TEST_F(GradeBitmapTest, OutlinesOutOfReachAreRefusedOnce) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<kestrix::PointArray> odd = {
        {{0, 0}, {nan, 0}, {5, 5}, {0, 0}},
        {{nan, nan}, {5, 0}, {5, 5}, {nan, nan}},
        {{0, 0}, {1e300, 0}, {1e300, 5}, {0, 0}},
    };
    for (size_t c = 0; c < odd.size(); ++c) {
        ui::ModalScript::Instance().Start();
        kestrix::GeoEntityList items;
        items.push_back(Outline(Box(0, 0, 100, 1)));
        items.push_back(Outline(odd[c]));
        // The same odd outline goes in twice, so the single message expected below proves one
        // report per build and not one per outline.
        items.push_back(Outline(odd[c]));
        GradeBitmap grade;
        ASSERT_EQ(Build(grade, items), 1) << c;
        EXPECT_EQ(Messages(), std::vector<std::string>{"Data discretisation error"}) << c;
        // 32 is what the box of width 100 gives alone, so the refused outlines have no part in the
        // extent.
        EXPECT_EQ(grade.resolution, 32) << c;
        std::filesystem::remove(folder_ / "gradeCurve.bmp");
    }
    kestrix::GeoEntityList point;
    // Four equal points have neither width nor height, and the build is refused.
    point.push_back(Outline({{3, 3}, {3, 3}, {3, 3}, {3, 3}}));
    GradeBitmap grade;
    EXPECT_EQ(Build(grade, point), 0);
}

// Black pixels become mask (1) and white ones are engraved (0), whichever bit value stands for
// them. Bit 1 with a white entry 0 is black and gives 1, just as bit 0 with a black entry 0 does.
TEST_F(GradeBitmapTest, PictureMaskFollowsPaletteEntryZero) {
    const struct {
        std::uint8_t bit;
        bool entryZeroWhite;
        std::uint8_t mask;
    } cases[] = {{0, false, 1}, {1, false, 0}, {1, true, 1}, {0, true, 0}};
    for (const auto& c : cases) {
        kestrix::GeoEntityList items;
        // 1000 x 3 pixels over 100 x 0.3 units make 10 pixels to a unit in both directions.
        items.push_back(Picture(OneBitPicture(1000, 3, c.bit, c.entryZeroWhite), 100, 0.3));
        GradeBitmap grade;
        grade.gradeWidth = 1.2;
        ASSERT_EQ(Build(grade, items), 1);
        // 3000 is 1000 x 3: a picture gets no margin, and the bytes that pad its rows in the file
        // do not show up as pixels.
        EXPECT_EQ(grade.Raster(), std::vector<std::uint8_t>(3000, c.mask));
        // A grade width of 1.2 units at 10 pixels each is 12 pixels, and the reach is one more.
        EXPECT_NEAR(grade.GradePixels(), 12.0, 1e-9);
        EXPECT_EQ(grade.Reach(), 13);
    }
}

TEST_F(GradeBitmapTest, DrawingInBandsGivesTheSameMask) {
    kestrix::GeoEntityList items;
    items.push_back(Outline({{0, 0}, {7, 1}, {3, 6}, {0, 0}}));
    items.push_back(Outline(Box(1.5, 1.5, 3, 2.5)));
    std::vector<std::uint8_t> whole;
    // The drawing is 6 units high, 192 rows at a resolution of 32 plus the margins, so 4096 draws
    // it in one band and 1 draws it row by row. The first pass supplies the raster that the others
    // must match.
    for (const std::int32_t rows : {4096, 7, 1}) {
        GradeBitmap grade;
        grade.drawBandRows = rows;
        ASSERT_EQ(Build(grade, items), 1);
        if (whole.empty()) whole = grade.Raster();
        EXPECT_EQ(grade.Raster(), whole) << rows;
        // The hole (2.25, 2) in the triangle stays a mask; (4, 2) is engraved.
        EXPECT_EQ(grade.resolution, 32);
        // Columns count from the left edge and rows from the top, both after a margin of 2 pixels.
        // For (2.25, 2) the column is 2.25 x 32 + 2 = 74 and the row (6 - 2) x 32 + 2 = 130; for
        // (4, 2) the column is 4 x 32 + 2 = 130.
        EXPECT_EQ(grade.Raster()[130 * grade.width + 74], 1);
        EXPECT_EQ(grade.Raster()[130 * grade.width + 130], 0);
        std::filesystem::remove(folder_ / "gradeCurve.bmp");
    }
}

}  // namespace
