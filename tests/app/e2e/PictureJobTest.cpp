// A turned picture engraves as the view draws it: the picture turned with its outline. The program
// on the shipped settings, a 240 x 120 pixel logo placed at 60 x 30 mm on an Engrave layer and
// turned about its middle as the rotate tool turns it, Calculate. The engraving, read back from
// the output data (the independent reader's dump) into a picture at the line step, is held
// against the logo turned by the same angle, pixel by pixel. A picture turned by 90° was squeezed
// into the unturned box, one turned by 30° sheared: the picture's box was the turned outline's
// box turned once more.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QVector>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "app/technics/processes/TechnicsFactory.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"
#include "tests/app/e2e/EngravingPicture.h"
#include "tests/app/e2e/ShippedMachineJob.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr OLE_COLOR kLayerColour = 5;
constexpr double kLeft = 400.0, kBottom = 300.0, kWidth = 60.0, kHeight = 30.0;
constexpr int kPixelsWide = 240, kPixelsHigh = 120;
constexpr double kLineStep = 0.1;

// A logo that no turn or flip maps onto itself: an L along the left and bottom edges, a square in
// the upper right, a slanting bar between them; black on white, a 24-bit bitmap.
QImage Logo() {
    QImage logo(kPixelsWide, kPixelsHigh, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRect(10, 10, 24, 100);
    painter.drawRect(10, 86, 120, 24);
    painter.drawRect(170, 10, 50, 50);
    painter.drawPolygon(QPolygon({QPoint(60, 70), QPoint(140, 20), QPoint(150, 36), QPoint(70, 86)}));
    return logo;
}

// A picture entity of the file on the logo's place, turned about its middle by `degrees` as the
// rotate tool turns it; null (with the failure reported) when the core refuses it.
com::ComPtr<IUxDbEntity> PlacedPicture(const std::string& file, double degrees) {
    com::ComPtr<IUxDbEntity> picture;
    com::ComPtr<IUxGeBound2d> box;
    com::ComPtr<IUxGePoint2d> centre;
    EXPECT_EQ(com::CreateInstance(CLSID_UxDbImage, &picture), S_OK);
    EXPECT_EQ(com::CreateInstance(CLSID_UxGeBound2d, &box), S_OK);
    EXPECT_EQ(com::CreateInstance(CLSID_UxGePoint2d, &centre), S_OK);
    if (!picture || !box || !centre) return nullptr;
    box->set(kLeft, kLeft + kWidth, kBottom, kBottom + kHeight);
    EXPECT_EQ(picture->put_Geometry(box.As<IUxGeEntity2d>().Get()), S_OK);
    EXPECT_EQ(picture.As<IUxDbImage>()->put_ImagePath(com::Bstr::FromUtf8(file).Get()), S_OK);
    centre->put_X(kLeft + kWidth / 2);
    centre->put_Y(kBottom + kHeight / 2);
    EXPECT_EQ(picture->Rotate(centre.Get(), degrees), S_OK);  // degrees, as the tools pass them
    return picture;
}

// The engraving against the logo turned by `degrees`: each pixel of the engraving's picture
// turned back about the middle finds the logo's pixel it shows, light outside the logo.
struct Agreement {
    double correlation = 0;
    double burntLow = 1e9, burntHigh = -1e9;    // x of the dark pixels engraved
    double wantedLow = 1e9, wantedHigh = -1e9;  // and of the turned logo's
};

Agreement AgreementWithLogo(const engraving_picture::Raster& burnt, const QImage& logo, double degrees) {
    const double cx = kLeft + kWidth / 2, cy = kBottom + kHeight / 2;
    const double turn = -degrees * std::numbers::pi / 180.0;
    double sumA = 0, sumB = 0, sumAA = 0, sumBB = 0, sumAB = 0, n = 0;
    Agreement a;
    for (int r = 0; r < burnt.rows; ++r) {
        for (int col = 0; col < burnt.columns; ++col) {
            const double x = burnt.X(col) - cx, y = burnt.Y(r) - cy;
            const double u = cx + x * std::cos(turn) - y * std::sin(turn);
            const double v = cy + x * std::sin(turn) + y * std::cos(turn);
            const int px = static_cast<int>(std::floor((u - kLeft) / kWidth * kPixelsWide));
            const int py = static_cast<int>(std::floor((kBottom + kHeight - v) / kHeight * kPixelsHigh));
            const bool inside = px >= 0 && px < kPixelsWide && py >= 0 && py < kPixelsHigh;
            const double wanted = inside && QColor(logo.pixel(px, py)).lightness() < 128 ? 1.0 : 0.0;
            const double got = burnt.At(r, col);
            sumA += got, sumB += wanted, sumAA += got * got, sumBB += wanted * wanted, sumAB += got * wanted, ++n;
            if (got > 0)
                a.burntLow = std::min(a.burntLow, burnt.X(col)), a.burntHigh = std::max(a.burntHigh, burnt.X(col));
            if (wanted > 0)
                a.wantedLow = std::min(a.wantedLow, burnt.X(col)), a.wantedHigh = std::max(a.wantedHigh, burnt.X(col));
        }
    }
    a.correlation = (n * sumAB - sumA * sumB) / std::sqrt((n * sumAA - sumA * sumA) * (n * sumBB - sumB * sumB));
    return a;
}

struct TurnCase {
    const char* name;
    double degrees;
};
void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class PictureJobTest : public shipped_job::ShippedMachineTest, public testing::WithParamInterface<TurnCase> {
protected:
    testing_support::TempFolder pictures_;
};

TEST_P(PictureJobTest, ATurnedPictureEngravesTurned) {
    const TurnCase& c = GetParam();
    // A layer whose first entity is a picture takes the process type the settings name for pictures.
    orvane::WriteProfileString("Technics", "CreateTechnicsCodeDefaultMode_IMAGE", technics::kTechnicsLaserEngrave);
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsLaserEngrave));
    const QImage logo = Logo();
    const std::string file = (pictures_ / "logo.bmp").string();
    ASSERT_TRUE(logo.save(QString::fromStdString(file), "BMP"));
    const auto picture = PlacedPicture(file, c.degrees);
    ASSERT_TRUE(picture);
    frame_test::AddOnCutLayer(kLayerColour, {picture});

    const auto blocks = Calculate();
    ASSERT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    const auto lines = engraving_picture::EngravedLines(blocks);
    ASSERT_GT(lines.size(), 100U);
    const Agreement a = AgreementWithLogo(engraving_picture::RasterOf(lines, kLineStep, 3.0), logo, c.degrees);
    std::printf(
        "[ figures  ] logo turned by %g degrees: %zu lines, correlation %.3f with the turned logo, dark "
        "from x %.2f to %.2f (turned logo %.2f to %.2f)\n",
        c.degrees, lines.size(), a.correlation, a.burntLow, a.burntHigh, a.wantedLow, a.wantedHigh);
    EXPECT_GT(a.correlation, 0.9);
    EXPECT_NEAR(a.burntLow, a.wantedLow, 0.5);
    EXPECT_NEAR(a.burntHigh, a.wantedHigh, 0.5);
}

// A grey picture (an 8-bit grey PNG, a grey JPEG, an 8-bit BMP) engraves as the same picture in
// 24 bits does: it was imported without a word, and Calculate then refused it ("Engrave only
// support 2-bit bitmap!") and burnt nothing. The engraving is read back against the logo.
struct GreyCase {
    const char* name;
    const char* file;
    const char* format;
    bool grey;  // saved from the logo in 256 greys, else in 24 bits
};
void PrintTo(const GreyCase& c, std::ostream* out) { *out << c.name; }

class GreyPictureJobTest : public shipped_job::ShippedMachineTest, public testing::WithParamInterface<GreyCase> {
protected:
    testing_support::TempFolder pictures_;
};

TEST_P(GreyPictureJobTest, AGreyPictureEngravesAsItsColourTwin) {
    const GreyCase& c = GetParam();
    orvane::WriteProfileString("Technics", "CreateTechnicsCodeDefaultMode_IMAGE", technics::kTechnicsLaserEngrave);
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsLaserEngrave));
    const QImage logo = Logo();
    QVector<QRgb> greys;
    for (int level = 0; level < 256; ++level) greys.push_back(qRgb(level, level, level));
    const QImage saved = c.grey ? logo.convertToFormat(QImage::Format_Indexed8, greys) : logo;
    const std::string file = (pictures_ / c.file).string();
    ASSERT_TRUE(saved.save(QString::fromStdString(file), c.format));

    const auto picture = PlacedPicture(file, 0.0);
    ASSERT_TRUE(picture);
    com::ComPtr<IImageDibManage> kept;
    ASSERT_EQ(picture.As<IUxDbImage>()->GetDibManage(kept.Put()), S_OK);
    LONG bits = 0;
    ASSERT_EQ(kept->GetImageBit(&bits), S_OK);
    EXPECT_EQ(bits, c.grey ? 8 : 24) << "the picture is kept at its own depth";
    frame_test::AddOnCutLayer(kLayerColour, {picture});

    const auto blocks = Calculate();
    ASSERT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    const auto lines = engraving_picture::EngravedLines(blocks);
    ASSERT_GT(lines.size(), 100U);
    const double correlation =
        AgreementWithLogo(engraving_picture::RasterOf(lines, kLineStep, 3.0), logo, 0.0).correlation;
    std::printf("[ figures  ] %s (%ld bits kept): %zu lines, correlation %.3f with the logo\n", c.name,
                static_cast<long>(bits), lines.size(), correlation);
    EXPECT_GT(correlation, 0.9);
}

INSTANTIATE_TEST_SUITE_P(Shipped, GreyPictureJobTest,
                         testing::Values(GreyCase{"GreyPng", "logo.png", "PNG", true},
                                         GreyCase{"GreyJpeg", "logo.jpg", "JPEG", true},
                                         GreyCase{"EightBitBmp", "logo.bmp", "BMP", true},
                                         GreyCase{"ColourBmp", "logo.bmp", "BMP", false}),
                         [](const testing::TestParamInfo<GreyCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Shipped, PictureJobTest,
                         testing::Values(TurnCase{"Unturned", 0.0}, TurnCase{"TurnedBy90", 90.0},
                                         TurnCase{"TurnedBy30", 30.0}),
                         [](const testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

}  // namespace
