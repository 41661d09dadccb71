// The route reader's offset contours against shapely: 200 random star polygons with round
// corners, of both windings, each read under G41 and under G42. The offset contour must enclose
// the area of shapely's buffer of the same contour (within 0.5 %) and lie within the chord
// tolerance of its boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/base/geometry/CurveConversions.h"
#include "commands/base/geometry/CurveOffset.h"
#include "commands/base/library/CoreCalls.h"
#include "commands/base/library/MachineEngraveInterface.h"
#include "commands/formats/drill/RouteImporter.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "platform/com/Runtime.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ui/ModalRunner.h"
#include "tests/commands/base/RandomPolygons.h"
#include "tests/commands/formats/RoundedContours.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Oracle.h"
#include "tests/support/TempFolder.h"

namespace {

// The test builds rounded star contours, writes them all into one route file per compensation
// code, and reads each file back through the route importer. OffsetContours then takes the offset
// points from the imported entities, and every usable contour is queued as one question for
// shapely. The oracle runs once, after both files are read, and its answers are matched to the
// contours by a key made of code and index. This works only while the generated contours, the
// imported items and the offset lists keep the same order and length.
constexpr int kPolygons = 200;
constexpr double kToolDiameter = 1.0;
constexpr double kCornerRadius = 1.0;

// Sums the trapezoids between each edge and the y axis, so the sign tells the winding: positive
// for counter-clockwise, negative for clockwise. The list must repeat its first point at the end,
// as no closing edge is added here. The unit square from (0,0) gives 0 + 1 + 0 + 0 = 1. An empty
// list gives 0.
double OracleArea(const kestrix::PointArray& points) {
    double area = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        area += (points[i].x + points[i + 1].x) * (points[i + 1].y - points[i].y) * 0.5;
    return area;
}

// The offset contour of each object item, in order.
std::vector<kestrix::PointArray> OffsetContours(const kestrix::GeoEntityList& items) {
    std::vector<kestrix::PointArray> contours;
    for (const auto& item : items) {
        // The cast below is valid only for object items, so other kinds are passed over and take
        // no place in the result.
        if (item->itemKind != kestrix::kGeoObjectItem) continue;
        const auto& entity = static_cast<const kestrix::GeoObjectEntity&>(*item).dbEntity;
        com::ComPtr<IDispatch> setObject;
        kestrix::Call(kestrix::QueryCore<IUxDbMachineEngrave>(entity), &IUxDbMachineEngrave::GetTechnicGeometrySet,
                      setObject.Put());
        const auto set = kestrix::QueryCore<ISet>(setObject);
        LONG count = 0;
        set->get_Count(&count);
        kestrix::PointArray points;
        // Only the first member of the set is read, and only if it converts to a polyline.
        // Otherwise the points stay empty.
        if (count > 0) {
            com::ComPtr<IUnknown> member;
            set->GetAt(0, member.Put());
            const auto curve = kestrix::CoreCurveToAcGe(member.As<IUxGeEntity2d>());
            if (curve && curve->type() == ge::EntityId::kPolyline2d)
                points = static_cast<const ge::Polyline2d&>(*curve).points();
        }
        // An empty list is pushed too, so that index k still means the k-th contour for the
        // caller.
        contours.push_back(std::move(points));
    }
    return contours;
}

TEST(RouteOracle, OffsetContoursMatchShapelysBuffer) {
    // The class stays registered while the files are read and is revoked at the end of the test.
    com::RegisterProcessClass(CLSID_UxDbMachineEngrave, "Kestrix.UxDbMachineEngrave.1",
                              &com::CreateObject<kestrix::UxDbMachineEngrave>);
    ui::ModalScript::Instance().Start();
    const testing_support::TempFolder folder;
    std::vector<route_test::RoundedContour> contours;
    std::string paths;
    for (const auto& polygon : kestrix_test::RandomStarPolygons(kPolygons, {10, 5.0, 10.0}, 102)) {
        contours.push_back(route_test::RoundCorners(polygon, kCornerRadius, 0.02));
        // All contours go into one text, so both files hold the same paths in the same order and
        // differ only in their code.
        paths += contours.back().path;
    }
    // The distance bound follows the configured tolerance instead of a number fixed here.
    const double tolerance = kestrix::ReadOffsetTolerance();
    testing_support::Oracle oracle;
    std::vector<std::vector<kestrix::PointArray>> offsets;
    for (const char* code : {"G41", "G42"}) {
        const auto path = (folder / (std::string(code) + ".rou")).string();
        // The tool line defines T1 with diameter 1.0, which must stay equal to kToolDiameter: the
        // growth asked of shapely is computed from that constant.
        testing_support::WriteBytes(path, std::string(code) + "\nT1C1.0\nT1\n" + paths + "M30\n");
        kestrix::RouteImporter reader;
        reader.LoadSettings();
        reader.SetFileName(path);
        kestrix::GeoEntityList items;
        ASSERT_EQ(reader.ReadItems(0, items), 1) << code;
        offsets.push_back(OffsetContours(items));
        // The points were copied out on the line before, so the entities can be freed here.
        kestrix::FreeGeoEntityList(items);
        // The loop below pairs offsets and contours by index, which needs equal counts.
        ASSERT_EQ(offsets.back().size(), contours.size()) << code;
        const bool left = std::string(code) == "G41";
        for (size_t k = 0; k < contours.size(); ++k) {
            EXPECT_GE(offsets.back()[k].size(), 4u) << code << " contour " << k;
            // A closed triangle already takes four points. Shorter lists were reported above and
            // get no question, so the comparison later finds no answer for them and skips them.
            if (offsets.back()[k].size() < 4) continue;
            // Left of a counter-clockwise contour is its inside: shapely shrinks it there.
            const bool counterClockwise = OracleArea(contours[k].outline) > 0.0;
            // The contour shrinks when the compensated side is its inside. G41 on a
            // counter-clockwise contour and G42 on a clockwise one give -0.5 * 1.0 = -0.5; the two
            // other pairings give +0.5.
            const double grow = (left == counterClockwise ? -0.5 : 0.5) * kToolDiameter;
            // The key, such as G41_0, is rebuilt in the same form when the answers are looked up.
            oracle.Add("buffer_step", std::string(code) + "_" + std::to_string(k),
                       "0.05 " + testing_support::Num(grow) + " mitre " + testing_support::Points(contours[k].outline) +
                           " " + testing_support::Points(offsets.back()[k]));
        }
    }
    const auto answers = oracle.Run();
    // Questions without an answer are skipped below, so without this check a run that returned
    // nothing would pass.
    ASSERT_FALSE(answers.empty());
    double worstArea = 0.0, worstDistance = 0.0;
    for (size_t c = 0; c < 2; ++c) {
        // The order must be that of the reading loop, since offsets[c] was filled in it.
        const std::string code = c == 0 ? "G41" : "G42";
        for (size_t k = 0; k < contours.size(); ++k) {
            const auto found = answers.find(code + "_" + std::to_string(k));
            if (found == answers.end()) continue;
            const auto& answer = found->second;
            ASSERT_EQ(answer.size(), 2u);
            // The offset contour may run either way round, so only the size of its area counts.
            const double area = std::fabs(OracleArea(offsets[c][k]));
            const double relative = std::fabs(area - answer[0]) / answer[0];
            worstArea = std::max(worstArea, relative);
            worstDistance = std::max(worstDistance, answer[1]);
            EXPECT_LE(relative, 0.005) << code << " contour " << k << ": " << area << " against " << answer[0];
            // The 1e-6 is slack for rounding on top of the chord tolerance.
            EXPECT_LE(answer[1], tolerance + 1e-6) << code << " contour " << k;
        }
    }
    std::printf("worst area difference %.6f %%, worst distance %.6f (tolerance %.3f)\n", worstArea * 100.0,
                worstDistance, tolerance);
    com::RevokeClass(CLSID_UxDbMachineEngrave);
}

}  // namespace
