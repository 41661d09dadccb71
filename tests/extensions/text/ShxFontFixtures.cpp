/*
 * Writes the font files the text tests read and turns an engine's answer into plain shapes that
 * can be compared. SetUp fills a folder below the data folder with sound fonts, damaged ones and
 * files at places an engine must not reach, so tests refer to them by name alone. ShapesOf reads a
 * returned set into kinds and points, and ExpectSameShapes compares two such lists curve by curve.
 */
#include "tests/extensions/text/ShxFontFixtures.h"

#include <fstream>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "platform/win/DataFolder.h"

namespace shx_font_test {

namespace {

using shx_test::TestShape;

// Tests rely on what these draw: A must give at least two curves and end with an arc, and O must
// give arcs alone. Keep that when changing the bytes.
const std::vector<TestShape> kSmallShapes = {{'A', {0x14, 0x10, 0x0A, 0x01, 0x12}}, {'O', {0x0A, 0x01, 0x00}}};
const std::vector<TestShape> kRomansShapes = {{'R', {0x14, 0x10, 0x1C}}};
const std::vector<TestShape> kBigShapes = {{0xB0A1, {0x14, 0x10}}};

// Creates the folder first, as sub does not exist before its font is written. A folder that is
// already there is no error.
void WriteFont(const std::filesystem::path& file, kestrix::ShxFontKind kind, const std::vector<TestShape>& shapes) {
    std::filesystem::create_directories(file.parent_path());
    shx_test::WriteBytes(file, shx_test::FontFileBytes(kind, shapes, {}));
}

}  // namespace

shx_test::Bytes SmallFontBytes() { return shx_test::FontFileBytes(kestrix::ShxFontKind::Shapes, kSmallShapes, {}); }

std::filesystem::path ShxFontFolder::Folder() { return win::DataFolder() / "fixture" / "shx"; }

void ShxFontFolder::SetUp() {
    const std::filesystem::path folder = Folder();
    WriteFont(folder / "txt.shx", kestrix::ShxFontKind::Shapes, kSmallShapes);
    WriteFont(folder / "ROMANS.SHX", kestrix::ShxFontKind::Shapes, kRomansShapes);
    WriteFont(folder / "big.shx", kestrix::ShxFontKind::BigFont, kBigShapes);
    shx_test::Bytes broken = SmallFontBytes();
    // Cuts the small font to 28 bytes. The signature survives, so the font is still listed, but
    // drawing from it fails.
    broken.resize(28);
    shx_test::WriteBytes(folder / "broken.shx", broken);
    std::ofstream(folder / "x.shx") << "not a font\r\n";
    // On Linux a backslash is an ordinary character in a file name, so this is one file in the
    // folder itself, not a file in a subfolder.
    WriteFont(folder / "a\\b.shx", kestrix::ShxFontKind::Shapes, kSmallShapes);
    WriteFont(folder / "sub" / "x.shx", kestrix::ShxFontKind::Shapes, kSmallShapes);
    // Lies one level above the font folder, exactly where the name ../x would lead.
    WriteFont(folder.parent_path() / "x.shx", kestrix::ShxFontKind::Shapes, kSmallShapes);
}

std::vector<CurveShape> ShapesOf(ISet* set) {
    std::vector<CurveShape> shapes;
    LONG count = 0;
    EXPECT_EQ(set->get_Count(&count), S_OK);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUnknown> member;
        EXPECT_EQ(set->GetAt(i, member.Put()), S_OK);
        const auto curve = member.As<IUxGeCurve2d>();
        if (!curve) {
            // The member is skipped after the failure is noted, so the list comes out shorter than
            // the set.
            ADD_FAILURE() << "member " << i << " is no curve";
            continue;
        }
        const UXGEOTYPE kind = kestrix::KindOf(curve.Get());
        CurveShape shape{kind, {}};
        if (kind == UxPolyline2dType) {
            shape.points = kestrix::PolylinePoints(curve.As<IUxGePolyline2d>().Get());
        } else if (kind == UxBezierCurve2dType) {
            const auto points = kestrix::BezierPoints(curve.As<IUxGeBezier>().Get());
            // Keeps the ends only: of four control points, the first and the fourth. A Bezier
            // without points gives a shape with an empty list.
            if (!points.empty()) shape.points = {points.front(), points.back()};
        } else {
            shape.points = {kestrix::StartOf(curve.Get()), kestrix::EndOf(curve.Get())};
        }
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

void ExpectNear(const ge::Point2d& actual, const ge::Point2d& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

// The sizes are compared with ASSERT because the loops index both lists by the size of the first.
// A mismatch leaves this function, not the calling test.
void ExpectSameShapes(const std::vector<CurveShape>& actual, const std::vector<CurveShape>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("curve " + std::to_string(i));
        EXPECT_EQ(actual[i].kind, expected[i].kind);
        ASSERT_EQ(actual[i].points.size(), expected[i].points.size());
        for (std::size_t p = 0; p < actual[i].points.size(); ++p)
            ExpectNear(actual[i].points[p], expected[i].points[p], "point");
    }
}

}  // namespace shx_font_test
