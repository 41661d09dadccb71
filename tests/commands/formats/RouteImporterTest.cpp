// The route reader through the factory: compensation sides and mode types, closing and trimming
// of paths, what ends a path, the reports, damage; and the closing of a path's first and last
// segments on its own.
#include "commands/formats/drill/RouteImporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "commands/base/geometry/ArcBuilders.h"
#include "commands/base/geometry/CurveConversions.h"
#include "commands/base/geometry/CurveDiscretization.h"
#include "commands/base/geometry/CurveOffset.h"
#include "commands/base/library/CoreCalls.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/base/library/MachineEngraveInterface.h"
#include "commands/formats/model/AttribTable.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/LineSeg2d.h"
#include "tests/commands/formats/ReaderTestSupport.h"
#include "tests/support/FileBytes.h"

namespace {

using formats_test::ReaderFixture;

double RouteAreaOf(const kestrix::PointArray& points) {
    double area = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        area += (points[i].x + points[i + 1].x) * (points[i + 1].y - points[i].y) * 0.5;
    return area;
}

class RouteReader : public ReaderFixture {
protected:
    void SetUp() override {
        ReaderFixture::SetUp();
        formats_test::WriteDrillDefaults();
        com::RegisterProcessClass(CLSID_UxDbMachineEngrave, "Kestrix.UxDbMachineEngrave.1",
                                  &com::CreateObject<kestrix::UxDbMachineEngrave>);
    }
    void TearDown() override {
        ReaderFixture::TearDown();
        com::RevokeClass(CLSID_UxDbMachineEngrave);
    }

    bool Read(const std::string& text, const char* name = "path.rou") {
        kestrix::FreeGeoEntityList(items);
        return Import(Write(name, text));
    }

    static com::ComPtr<IUxDbEntity> EntityOf(const kestrix::GeoEntity& item) {
        EXPECT_EQ(item.itemKind, kestrix::kGeoObjectItem);
        if (item.itemKind != kestrix::kGeoObjectItem) return nullptr;
        return static_cast<const kestrix::GeoObjectEntity&>(item).dbEntity;
    }
    // The contour the entity holds as its geometry; null when it holds none.
    static std::unique_ptr<ge::Curve2d> ContourOf(const kestrix::GeoEntity& item) {
        const auto entity = EntityOf(item);
        if (!entity) return nullptr;
        com::ComPtr<IUxGeEntity2d> geometry;
        entity->get_Geometry(geometry.Put());
        return geometry ? kestrix::CoreCurveToAcGe(geometry) : nullptr;
    }
    // The points of the offset contour in the entity's technics set; none when the set is empty.
    static kestrix::PointArray TechnicsOf(const kestrix::GeoEntity& item) {
        const auto entity = EntityOf(item);
        if (!entity) return {};
        com::ComPtr<IDispatch> setObject;
        kestrix::QueryCore<IUxDbMachineEngrave>(entity)->GetTechnicGeometrySet(setObject.Put());
        const auto set = kestrix::QueryCore<ISet>(setObject);
        LONG count = 0;
        set->get_Count(&count);
        if (count == 0) return {};
        com::ComPtr<IUnknown> member;
        set->GetAt(0, member.Put());
        const auto curve = kestrix::CoreCurveToAcGe(member.As<IUxGeEntity2d>());
        kestrix::PointArray points;
        if (curve) kestrix::DiscretizeCurve(curve.get(), 0.01, 6, points);
        return points;
    }
    std::string Param(size_t index, const char* key) {
        return items.at(index)->GetParam("MACHINE_DATA", key, "(none)");
    }
    std::string Table(size_t index, const char* key) const {
        if (index >= summary.tables.size()) return "(none)";
        return summary.tables[index]->GetValue("LAYER", key, "(none)");
    }
};

const char kSquareCounterClockwise[] = "G00X0.0Y0.0\nG01X10.0Y0.0\nX10.0Y10.0\nX0.0Y10.0\nX0.0Y0.0\nM16\n";
const char kSquareClockwise[] = "G00X0.0Y0.0\nG01X0.0Y10.0\nX10.0Y10.0\nX10.0Y0.0\nX0.0Y0.0\nM16\n";

// Full circles (G33, and G02 or G03 back to where it starts) come in as elements of their own. The
// import's box, which centres the file on the table, is that of the circles themselves, the box
// the drill reader gives the same circles, never one pulled to the origin.
TEST_F(RouteReader, FullCirclesBoundTheImportByThemselves) {
    const struct {
        const char* what;
        const char* text;
        double xmin, xmax, ymin, ymax;
        bool drillAgrees;
    } cases[] = {
        {"G33 circles", "T1C1.0\nT1\nG33X10.0Y10.0A2.0\nG33X20.0Y25.0A4.0\n", 9, 22, 9, 27, true},
        {"G33 circles with compensation", "G41\nT1C1.0\nT1\nG33X10.0Y10.0R2.0\nG33X20.0Y25.0R4.0\n", 9, 22, 9, 27,
         true},
        {"a G02 full circle", "G40\nT1C1.0\nT1\nG00X29.0Y30.0\nG02X29.0Y30.0I1.0J0.0\n", 29, 31, 29, 31, false},
        {"a circle and a contour", "T1C1.0\nT1\nG33X10.0Y10.0A2.0\nG00X12.0Y12.0\nG01X20.0Y12.0\nX20.0Y20.0\n", 9, 20,
         9, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* file : {"circles.rou", "circles.drl"}) {
            if (!c.drillAgrees && std::string_view(file).ends_with(".drl")) continue;
            SCOPED_TRACE(file);
            ASSERT_TRUE(Read(c.text, file));
            EXPECT_NEAR(summary.xmin, c.xmin, 1e-6);
            EXPECT_NEAR(summary.xmax, c.xmax, 1e-6);
            EXPECT_NEAR(summary.ymin, c.ymin, 1e-6);
            EXPECT_NEAR(summary.ymax, c.ymax, 1e-6);
        }
    }
}

TEST_F(RouteReader, CompensationGivesTheSideTheModeAndTheOffsetContour) {
    const struct {
        const char* code;
        const char* square;
        const char* offsetDir;
        const char* modeType;
        double area;  // enclosed by the offset contour
    } cases[] = {
        {"G41", kSquareCounterClockwise, "-1", "1", 64.0},  {"G42", kSquareCounterClockwise, "1", "2", 144.0},
        {"G40", kSquareCounterClockwise, "0", "-1", 100.0}, {"G41", kSquareClockwise, "-1", "2", 144.0},
        {"G42", kSquareClockwise, "1", "1", 64.0},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.code) + (c.square == kSquareClockwise ? " clockwise" : "");
        ASSERT_TRUE(Read(std::string(c.code) + "\nT1C2.0\nT1\n" + c.square)) << label;
        ASSERT_EQ(items.size(), 1u) << label;
        EXPECT_EQ(items[0]->colourKey, -2) << label;
        EXPECT_EQ(Param(0, "MACHINE_OFFSET_DIR"), c.offsetDir) << label;
        EXPECT_EQ(Param(0, "MACHINE_MODUE_TYPE"), c.modeType) << label;
        const auto contour = ContourOf(*items[0]);
        ASSERT_TRUE(contour) << label;
        EXPECT_EQ(contour->type(), ge::EntityId::kCompositeCrv2d) << label;
        kestrix::PointArray outline;
        ASSERT_TRUE(kestrix::DiscretizeCurve(contour.get(), 0.01, 6, outline)) << label;
        EXPECT_NEAR(std::fabs(RouteAreaOf(outline)), 100.0, 1e-9) << label;
        const auto technics = TechnicsOf(*items[0]);
        ASSERT_GE(technics.size(), 4u) << label;
        EXPECT_NEAR(std::fabs(RouteAreaOf(technics)), c.area, 0.01) << label;
        ASSERT_EQ(summary.tables.size(), 1u) << label;
        EXPECT_EQ(Table(0, "MACHINE_TOOL_RADIUS"), "2.00000000") << label;
        EXPECT_EQ(Table(0, "MACHINE_TOOL_NUMBER"), "1") << label;
        EXPECT_EQ(Table(0, "MACHINE_FILE_FORMATE"), "ROU") << label;
    }
    // The offset contour starts at the point nearest to the contour's start.
    ASSERT_TRUE(Read(std::string("G41\nT1C2.0\nT1\n") + kSquareCounterClockwise));
    const auto technics = TechnicsOf(*items[0]);
    ASSERT_FALSE(technics.empty());
    EXPECT_NEAR(technics.front().x, 1.0, 1e-9);
    EXPECT_NEAR(technics.front().y, 1.0, 1e-9);
    EXPECT_NEAR(technics.back().x, 1.0, 1e-9);
    EXPECT_NEAR(technics.back().y, 1.0, 1e-9);
}

TEST_F(RouteReader, PathsAreClosedWithinTheToleranceAndTrimmedWhereTheyCross) {
    const struct {
        const char* what;
        const char* path;
        bool closed;
        ge::Point2d start;  // of the contour
    } cases[] = {
        {"an end 0.03 from the start", "G00X0.0Y0.0\nG01X10.0Y0.0\nX10.0Y10.0\nX0.03Y0.0\n", true, {0.03, 0.0}},
        {"an end 0.06 from the start", "G00X0.0Y0.0\nG01X10.0Y0.0\nX10.0Y10.0\nX0.06Y0.0\n", false, {0.0, 0.0}},
        {"a lead-in crossing the last line",
         "G00X-2.0Y0.0\nG01X10.0Y0.0\nX10.0Y10.0\nX0.0Y10.0\nX0.0Y-2.0\n",
         true,
         {0.0, 0.0}},
        {"a last line ending on the first",
         "G00X-2.0Y0.0\nG01X10.0Y0.0\nX10.0Y10.0\nX0.0Y10.0\nX0.0Y0.0\n",
         false,
         {-2.0, 0.0}},
        {"two segments", "G00X-2.0Y0.0\nG01X10.0Y0.0\nX0.0Y-2.0\n", false, {-2.0, 0.0}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Read(std::string("G40\nT1C1.0\nT1\n") + c.path)) << c.what;
        ASSERT_EQ(items.size(), 1u) << c.what;
        const auto contour = ContourOf(*items[0]);
        ASSERT_TRUE(contour) << c.what;
        const ge::Point2d start = contour->startPoint(), end = contour->endPoint();
        EXPECT_EQ(start.x == end.x && start.y == end.y, c.closed)
            << c.what << ": " << start.x << "," << start.y << " to " << end.x << "," << end.y;
        EXPECT_NEAR(start.x, c.start.x, 1e-9) << c.what;
        EXPECT_NEAR(start.y, c.start.y, 1e-9) << c.what;
    }
    // Trimmed at both ends: the square of 100 and nothing of the lead-in or the overshoot.
    ASSERT_TRUE(Read("G40\nT1C1.0\nT1\nG00X-2.0Y0.0\nG01X10.0Y0.0\nX10.0Y10.0\nX0.0Y10.0\nX0.0Y-2.0\n"));
    EXPECT_NEAR(std::fabs(RouteAreaOf(TechnicsOf(*items[0]))), 100.0, 1e-9);
    EXPECT_NEAR(items[0]->xMin, 0.0, 1e-9);
    EXPECT_NEAR(items[0]->yMin, 0.0, 1e-9);
}

TEST_F(RouteReader, WhatEndsAPathAndWhatMakesNothing) {
    // T2 alone ends tool 1's path; the next moves make a path of tool 2 on its own layer.
    ASSERT_TRUE(Read("T1C1.0\nT2C2.0\nT1\nG00X0.0Y0.0\nG01X10.0Y0.0\nX10.0Y10.0\nT2\nX20.0Y10.0\nX20.0Y0.0\n"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->colourKey, -2);
    EXPECT_EQ(items[1]->colourKey, -3);
    EXPECT_NEAR(items[0]->xMax, 10.0, 1e-9);
    EXPECT_NEAR(items[1]->xMin, 10.0, 1e-9);
    ASSERT_EQ(summary.tables.size(), 2u);
    EXPECT_EQ(Table(1, "MACHINE_TOOL_RADIUS"), "2.00000000");
    EXPECT_EQ(Table(1, "MACHINE_TOOL_NUMBER"), "2");

    // A G02 full circle is an element of its own, whose entity holds the circle as its geometry;
    // the straight moves after it are another path.
    ASSERT_TRUE(Read("G41\nT1C1.0\nT1\nG00X0.0Y0.0\nG01X5.0Y0.0\nG02X5.0Y0.0I5.0J0.0\nG01X15.0Y5.0\nX15.0Y10.0\n"));
    ASSERT_EQ(items.size(), 3u);
    const auto circle = ContourOf(*items[1]);
    ASSERT_TRUE(circle);
    ASSERT_EQ(circle->type(), ge::EntityId::kCircArc2d);
    EXPECT_EQ(formats_test::XY(static_cast<const ge::CircArc2d&>(*circle).center().x,
                               static_cast<const ge::CircArc2d&>(*circle).center().y),
              formats_test::XY(10, 0));
    EXPECT_NEAR(static_cast<const ge::CircArc2d&>(*circle).radius(), 5.0, 1e-12);
    EXPECT_NEAR(std::fabs(RouteAreaOf(TechnicsOf(*items[1]))), std::numbers::pi * 4.5 * 4.5, 0.5);
    EXPECT_NEAR(items[2]->xMin, 5.0, 1e-9);
    EXPECT_NEAR(items[2]->yMax, 10.0, 1e-9);

    // Before the first motion code every coordinate line is a hole on its tool's layer; D03 (a
    // flash) makes nothing; a slot's holes stop a diameter short of its ends.
    ASSERT_TRUE(Read("T1C1.0\nT1\nX1.0Y1.0\nX2.0Y2.0\nD03\nX3.0Y3.0D03\nX0.0Y0.0G85X10.0Y0.0\n"));
    std::vector<formats_test::XY> holes;
    for (const auto& item : items) {
        ASSERT_EQ(item->itemKind, kestrix::kGeoCurveItem);
        EXPECT_EQ(item->colourKey, -2);
        holes.push_back(PointsOf(*item).front());
    }
    ASSERT_GE(holes.size(), 4u);
    EXPECT_EQ(holes[0], formats_test::XY(1, 1));
    EXPECT_EQ(holes[1], formats_test::XY(2, 2));
    EXPECT_NEAR(holes[2].first, 1.0, 1e-9);
    EXPECT_NEAR(holes[holes.size() - 2].first, 9.0, 1e-9);
    EXPECT_EQ(holes.back(), formats_test::XY(10, 0));  // the hit at the slot's end
}

// Sizes of 0 still mark their point, in the drill and the route reader alike: a hole circle whose
// target is its centre gives its six holes there and the hit at the target, a G33 circle of
// diameter 0 (by A or by R) a circle of radius 0. The drill reader keeps the circle as its curve,
// the route reader as an element of its own with the compensation in force.
TEST_F(RouteReader, ZeroSizedCirclesKeepTheirPointInBothReaders) {
    using formats_test::XY;
    const struct {
        const char* text;
        size_t holes;
        size_t circles;
        const char* offsetDir;  // of the route reader's circle
    } cases[] = {
        {"T1C1.0\nX5.0Y5.0G84X5.0Y5.0\n", 7, 0, ""},
        {"G33X5.0Y5.0A0\n", 0, 1, "0"},
        {"G33X5.0Y5.0R0.0\n", 0, 1, "0"},
        {"G41\nT1C1.0\nT1\nG33X5.0Y5.0R0.0\n", 0, 1, "-1"},
    };
    for (const char* file : {"zero.drl", "zero.rou"}) {
        const bool route = std::string_view(file).ends_with(".rou");
        for (const auto& c : cases) {
            const std::string label = std::string(file) + " " + c.text;
            ASSERT_TRUE(Read(c.text, file)) << label;
            ASSERT_EQ(items.size(), c.holes + c.circles) << label;
            for (size_t k = 0; k < c.holes; ++k) EXPECT_EQ(PointsOf(*items[k]), std::vector<XY>{XY(5, 5)}) << label;
            for (size_t k = c.holes; k < items.size(); ++k) {
                if (route) {
                    EXPECT_EQ(items[k]->itemKind, kestrix::kGeoObjectItem) << label;
                    EXPECT_EQ(Param(k, "MACHINE_OFFSET_DIR"), c.offsetDir) << label;
                    continue;
                }
                const auto& curve = *static_cast<const kestrix::GeoCurveEntity&>(*items[k]).geoCurve;
                ASSERT_EQ(curve.type(), ge::EntityId::kCircArc2d) << label;
                const auto& circle = static_cast<const ge::CircArc2d&>(curve);
                EXPECT_EQ(circle.radius(), 0.0) << label;
                EXPECT_EQ(XY(circle.center().x, circle.center().y), XY(5, 5)) << label;
            }
        }
    }
}

TEST_F(RouteReader, ToolsWithoutDiameterAreReportedOnce) {
    ASSERT_TRUE(Read(std::string("G41\nT3\n") + kSquareCounterClockwise + "T4\n" + kSquareClockwise + "T3\n" +
                     kSquareClockwise));
    ASSERT_EQ(items.size(), 3u);
    const char* const modes[] = {"1", "2", "2"};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(Param(k, "MACHINE_MODUE_TYPE"), modes[k]) << k;
        EXPECT_TRUE(TechnicsOf(*items[k]).empty()) << k;
        EXPECT_TRUE(ContourOf(*items[k])) << k;
    }
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("T3, T4"), std::string::npos) << messages[0];

    // Without compensation nothing is missing and nothing is said.
    ui::ModalScript::Instance().Start();
    ASSERT_TRUE(Read(std::string("G40\nT3\n") + kSquareCounterClockwise));
    EXPECT_EQ(TechnicsOf(*items[0]).size(), 5u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RouteReader, TheOffsetToleranceHasOneDefault) {
    // Whichever reads the key first, both then use 0.2: a G40 circle of radius 10 in 0.2 steps.
    ASSERT_TRUE(Read("G40\nT1C1.0\nT1\nG00X0.0Y0.0\nG33X0.0Y0.0A20.0\n"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(kestrix::LibrarySettings().ReadProfileString("OFFSETCFG", "OffsetTolerance", "(none)"), "0.2");
    EXPECT_EQ(kestrix::CurveOffset().tolerance, 0.2);
    const size_t coarse = TechnicsOf(*items[0]).size();
    kestrix::PointArray expected;
    const ge::CircArc2d circle(ge::Point2d(0, 0), 10.0);
    kestrix::DiscretizeCurve(&circle, 0.2, 6, expected);
    EXPECT_EQ(coarse, expected.size());

    kestrix::LibrarySettings().WriteProfileString("OFFSETCFG", "OffsetTolerance", "0.05");
    EXPECT_EQ(kestrix::CurveOffset().tolerance, 0.05);
    ASSERT_TRUE(Read("G40\nT1C1.0\nT1\nG00X0.0Y0.0\nG33X0.0Y0.0A20.0\n"));
    EXPECT_GT(TechnicsOf(*items[0]).size(), coarse);
}

TEST_F(RouteReader, DamageEndsWithItemsOrAReport) {
    // A tool of diameter 1e30 under compensation.
    ASSERT_TRUE(Read(std::string("G42\nT1C1000000000000000000000000000000.0\nT1\n") + kSquareCounterClockwise));
    EXPECT_FALSE(items.empty() && Messages().empty());

    // A path of zero-length segments, and a first G01 that repeats its own point.
    ASSERT_TRUE(Read("G41\nT1C1.0\nT1\nG01X5.0Y5.0\nX5.0Y5.0\nX5.0Y5.0\nX5.0Y5.0\nM16\n"));
    EXPECT_FALSE(items.empty() && Messages().empty());

    // A contour of 100,000 segments: a polygon round a circle of radius 500.
    std::string polygon = "G41\nT1C1.0\nT1\nG00X500.0Y0.0\nG01";
    char line[64];
    for (int k = 1; k <= 100000; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / 100000.0;
        std::snprintf(line, sizeof line, "X%.4fY%.4f\n", 500.0 * std::cos(angle), 500.0 * std::sin(angle));
        polygon += line;
    }
    ASSERT_TRUE(Read(polygon));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FALSE(TechnicsOf(*items[0]).empty());
}

TEST_F(RouteReader, CancelInTheProcessingWindowReadsNothing) {
    formats_test::ProcessingCanceller canceller;
    std::string many = "G40\nT1C1.0\nT1\n";
    for (int k = 0; k < 5000; ++k) many += kSquareCounterClockwise;
    EXPECT_FALSE(Read(many));
    EXPECT_TRUE(items.empty());
}

// A rounded contour whose offset is cut within an ulp of the end of its last piece: the cut
// wraps to the start instead of naming a piece past the end, and the read ends with its item.
TEST_F(RouteReader, AnOffsetCutAtTheVeryEndOfTheContourWraps) {
    const std::string contour =
        "G00X-31.279312Y21.163603\n"
        "G01X-34.992860Y19.473225\n"
        "G02X-35.036928Y19.454426I-0.414297J0.910127\n"
        "G01X-39.190235Y17.799160\n"
        "G02X-39.985651Y17.823000I-0.370222J0.928941\n"
        "G01X-45.844408Y20.575287\n"
        "G02X-46.309282Y21.024560I0.425194J0.905104\n"
        "G01X-47.292177Y22.943789\n"
        "G02X-47.285895Y23.867512I0.890067J0.455833\n"
        "G01X-43.755487Y30.535974\n"
        "G02X-43.444378Y30.887863I0.883783J-0.467889\n"
        "G01X-40.373971Y33.032762\n"
        "G02X-39.255501Y33.050900I0.572677J-0.819781\n"
        "G01X-37.215913Y31.722380\n"
        "G03X-36.816080Y31.571009I0.545794J0.837920\n"
        "G01X-32.923952Y30.996765\n"
        "G02X-32.173972Y30.451651I-0.145961J-0.989288\n"
        "G01X-29.909470Y25.883968\n"
        "G02X-29.838504Y25.184656I-0.895940J-0.444175\n"
        "G01X-30.726697Y21.818612\n"
        "G02X-31.279312Y21.163603I-0.966905J0.255136\n";
    ASSERT_TRUE(Read("G42\nT1C1.0\nT1\n" + contour));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(Param(0, "MACHINE_MODUE_TYPE"), "1");
}

// A tool of 248 mm round a contour of 10 or 20 mm: on the inside of the contour the offset
// vanishes, and the item keeps its contour without an offset contour; on the outside the offset
// stays. Such a file once kept the reader busy for most of a minute and most of a gigabyte.
TEST_F(RouteReader, AToolFarWiderThanItsContourLeavesNoOffsetContourInside) {
    const struct {
        const char* name;
        const char* text;
        const char* modeType;
        bool offset;
    } cases[] = {
        {"open, arc turning left under G41", "T2C248.0\nG41\nG00X0.0Y0.0\nG01X10.0Y0.0\nG03X0.0Y-10.0I-10.0J0.0\nM30\n",
         "1", false},
        {"open, arc turning right under G42", "T2C248.0\nG42\nG00X0.0Y0.0\nG01X10.0Y0.0\nG02X0.0Y10.0I-10.0J0.0\nM30\n",
         "1", false},
        {"closed, clockwise under G42", "T2C248.0\nG42\nG00X0.0Y0.0\nG01X20.0Y0.0\nG02X0.0Y0.0I-10.0J0.0\nM30\n", "1",
         false},
        {"closed, clockwise under G41", "T2C248.0\nG41\nG00X0.0Y0.0\nG01X20.0Y0.0\nG02X0.0Y0.0I-10.0J0.0\nM30\n", "2",
         true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Read(c.text)) << c.name;
        ASSERT_EQ(items.size(), 1u) << c.name;
        EXPECT_EQ(Param(0, "MACHINE_MODUE_TYPE"), c.modeType) << c.name;
        EXPECT_TRUE(ContourOf(*items[0])) << c.name;
        const auto technics = TechnicsOf(*items[0]);
        EXPECT_EQ(!technics.empty(), c.offset) << c.name;
        if (!c.offset) continue;
        // The outside offset runs at the tool's radius round the 20 by 10 half disc.
        double lo = INFINITY, hi = 0.0;
        for (const auto& p : technics) {
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
        }
        EXPECT_NEAR(hi, 124.0, 0.5) << c.name;
        EXPECT_NEAR(lo, -134.0, 0.5) << c.name;
    }
    EXPECT_TRUE(Messages().empty());
}

// --- closing the first and last segments -----------------------------------------------------

ge::CurvePtr RouteLine(double x1, double y1, double x2, double y2) {
    return std::make_unique<ge::LineSeg2d>(ge::Point2d(x1, y1), ge::Point2d(x2, y2));
}

// The arc about the centre from one angle to the other (degrees), as the reader makes it.
ge::CurvePtr RouteArc(double cx, double cy, double r, double fromDeg, double toDeg, bool clockwise) {
    const double a = fromDeg * std::numbers::pi / 180.0, b = toDeg * std::numbers::pi / 180.0;
    const ge::Point2d from(cx + r * std::cos(a), cy + r * std::sin(a)), to(cx + r * std::cos(b), cy + r * std::sin(b));
    const double bulge = std::tan(std::fabs(b - a) / 4.0);
    return kestrix::MakeArcFromBulge(from, to, clockwise ? -bulge : bulge);
}

std::vector<ge::CurvePtr> RoutePathOf(ge::CurvePtr first, ge::CurvePtr middle, ge::CurvePtr last) {
    std::vector<ge::CurvePtr> segments;
    segments.push_back(std::move(first));
    segments.push_back(std::move(middle));
    segments.push_back(std::move(last));
    return segments;
}

bool RouteSamePoint(const ge::Point2d& a, const ge::Point2d& b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-9; }

// Each case joins the first and last segments at Q: the replacements end there, and keep the ends
// that the path runs through.
TEST(RouteClosing, FirstAndLastSegmentsMeetWhereTheyCrossOrWouldCross) {
    const double root19 = std::sqrt(19.0);
    const struct {
        const char* what;
        std::vector<ge::CurvePtr> (*path)();
        ge::EntityId firstType, lastType;
        ge::Point2d q, firstKept, lastKept;
    } cases[] = {
        {"line then a clockwise arc falling short",
         [] {
             return RoutePathOf(RouteLine(9, 2, 9, -10), RouteLine(9, -10, 0, 10),
                                RouteArc(0, 0, 10, 90, 36.86989764584402, true));
         },
         ge::EntityId::kLineSeg2d,
         ge::EntityId::kCircArc2d,
         {9, root19},
         {9, -10},
         {0, 10}},
        {"counter-clockwise arc then a line falling short",
         [] {
             return RoutePathOf(RouteArc(0, 0, 10, 36.86989764584402, 90, false), RouteLine(0, 10, 9, -10),
                                RouteLine(9, -10, 9, 2));
         },
         ge::EntityId::kCircArc2d,
         ge::EntityId::kLineSeg2d,
         {9, root19},
         {0, 10},
         {9, -10}},
        {"two arcs crossing",
         [] {
             return RoutePathOf(
                 RouteArc(0, 0, 10, -30, 60, false),
                 RouteLine(5, 10 * std::sin(std::numbers::pi / 3), 20 + 12 * std::cos(5 * std::numbers::pi / 6), 6),
                 RouteArc(20, 0, 12, 150, 205, false));
         },
         ge::EntityId::kCircArc2d,
         ge::EntityId::kCircArc2d,
         {8.9, -std::sqrt(100 - 8.9 * 8.9)},
         {5, 10 * std::sin(std::numbers::pi / 3)},
         {20 + 12 * std::cos(5 * std::numbers::pi / 6), 6}},
    };
    for (const auto& c : cases) {
        auto segments = c.path();
        ASSERT_EQ(segments.size(), 3u) << c.what;
        for (const auto& s : segments) ASSERT_TRUE(s) << c.what;
        kestrix::CloseRouteContour(segments, 1.0);
        ASSERT_EQ(segments.size(), 3u) << c.what;
        const ge::Curve2d& first = *segments.front();
        const ge::Curve2d& last = *segments.back();
        EXPECT_EQ(first.type(), c.firstType) << c.what;
        EXPECT_EQ(last.type(), c.lastType) << c.what;
        // A replaced arc may run either way between its two ends.
        const auto ends = [](const ge::Curve2d& s, const ge::Point2d& a, const ge::Point2d& b) {
            return (RouteSamePoint(s.startPoint(), a) && RouteSamePoint(s.endPoint(), b)) ||
                   (RouteSamePoint(s.startPoint(), b) && RouteSamePoint(s.endPoint(), a));
        };
        EXPECT_TRUE(ends(first, c.q, c.firstKept))
            << c.what << ": " << first.startPoint().x << "," << first.startPoint().y << " " << first.endPoint().x << ","
            << first.endPoint().y;
        EXPECT_TRUE(ends(last, c.q, c.lastKept)) << c.what << ": " << last.startPoint().x << "," << last.startPoint().y
                                                 << " " << last.endPoint().x << "," << last.endPoint().y;
    }
}

TEST(RouteClosing, EndsAlreadyTogetherOrFarApartStayAsTheyAre) {
    const struct {
        const char* what;
        std::vector<ge::CurvePtr> (*path)();
    } cases[] = {
        {"line and arc within 0.8",
         [] {
             return RoutePathOf(RouteLine(8.5, 5.5, 9, -10), RouteLine(9, -10, 0, 10),
                                RouteArc(0, 0, 10, 90, 36.86989764584402, true));
         }},
        {"arc and line ending on the arc",
         [] {
             return RoutePathOf(RouteArc(0, 0, 10, 36.86989764584402, 90, false), RouteLine(0, 10, 9, -10),
                                RouteLine(9, -10, 6, 8));
         }},
        {"arc and line whose ray misses the circle",
         [] {
             return RoutePathOf(RouteArc(0, 0, 10, 36.86989764584402, 90, false), RouteLine(0, 10, 20, -10),
                                RouteLine(20, -10, 20, 2));
         }},
        {"arcs apart by more than 2.2 diameters",
         [] {
             return RoutePathOf(RouteArc(0, 0, 10, -30, 60, false),
                                RouteLine(5, 10 * std::sin(std::numbers::pi / 3), 25, 6),
                                RouteArc(30, 0, 12, 150, 175, false));
         }},
        {"two segments",
         [] {
             std::vector<ge::CurvePtr> two;
             two.push_back(RouteLine(-2, 0, 10, 0));
             two.push_back(RouteLine(10, 0, 0, -2));
             return two;
         }},
    };
    for (const auto& c : cases) {
        auto segments = c.path();
        std::vector<std::pair<ge::Point2d, ge::Point2d>> before;
        for (const auto& s : segments) before.emplace_back(s->startPoint(), s->endPoint());
        kestrix::CloseRouteContour(segments, 1.0);
        ASSERT_EQ(segments.size(), before.size()) << c.what;
        for (size_t k = 0; k < segments.size(); ++k) {
            EXPECT_TRUE(RouteSamePoint(segments[k]->startPoint(), before[k].first)) << c.what << " " << k;
            EXPECT_TRUE(RouteSamePoint(segments[k]->endPoint(), before[k].second)) << c.what << " " << k;
        }
    }
}

// --- replaced arcs stay on their circles, whichever way the path runs ------------------------

// One segment as the path runs through it: from, to, and for an arc its turn (counter-clockwise
// positive) and circle.
struct RouteStep {
    ge::Point2d from, to;
    bool isArc = false;
    double turn = 0.0;
    ge::Point2d centre;
    double radius = 0.0;
};

// Walks the segments in order, each from the end where the one before left off, the first from
// its end away from the second. Empty when two neighbours share no end.
std::vector<RouteStep> RouteWalk(const std::vector<ge::CurvePtr>& segments) {
    std::vector<RouteStep> steps;
    const ge::Curve2d& second = *segments[1];
    const bool firstRunsForward = RouteSamePoint(segments[0]->endPoint(), second.startPoint()) ||
                                  RouteSamePoint(segments[0]->endPoint(), second.endPoint());
    ge::Point2d at = firstRunsForward ? segments[0]->startPoint() : segments[0]->endPoint();
    for (const auto& segment : segments) {
        RouteStep step;
        const bool forward = RouteSamePoint(segment->startPoint(), at);
        if (!forward && !RouteSamePoint(segment->endPoint(), at)) return {};
        step.from = at;
        step.to = forward ? segment->endPoint() : segment->startPoint();
        if (segment->type() == ge::EntityId::kCircArc2d) {
            const auto& arc = static_cast<const ge::CircArc2d&>(*segment);
            const double swept = arc.endAng() - arc.startAng();
            const double stored = arc.isClockWise() ? -swept : swept;
            step.isArc = true;
            step.turn = forward ? stored : -stored;
            step.centre = arc.center();
            step.radius = arc.radius();
        }
        at = step.to;
        steps.push_back(step);
    }
    return steps;
}

// The area between an arc of the given turn and its chord, signed like the turn.
double RouteCapArea(double radius, double turn) { return radius * radius * 0.5 * (turn - std::sin(turn)); }

// The signed area a closed walk encloses: its chord polygon plus the arcs' caps.
double RouteWalkArea(const std::vector<RouteStep>& steps) {
    double area = 0.0;
    for (const RouteStep& s : steps) {
        area += (s.from.x * s.to.y - s.to.x * s.from.y) * 0.5;
        if (s.isArc) area += RouteCapArea(s.radius, s.turn);
    }
    return area;
}

ge::Point2d RoutePolar(double cx, double cy, double r, double deg) {
    const double a = deg * std::numbers::pi / 180.0;
    return {cx + r * std::cos(a), cy + r * std::sin(a)};
}

// Paths on the circle of radius 10 about the origin and, for two arcs, the one of radius 10 about
// (12, 0); they meet the line x = 6 and each other at (6, ±8). Each closed contour is a triangle
// with a cap of either circle on one or two of its sides.
TEST(RouteClosing, ReplacedArcKeepsItsCircleItsPathEndAndItsTurn) {
    const double cap = std::atan2(8.0, 6.0);  // the turn from the x axis to (6, 8) about the origin
    const double capDeg = cap * 180.0 / std::numbers::pi;
    const double rad = std::numbers::pi / 180.0;
    const ge::Point2d up(6, 8), down(6, -8), east(10, 0), p10 = RoutePolar(0, 0, 10, 10);
    const struct {
        const char* what;
        std::vector<ge::CurvePtr> (*path)();
        ge::Point2d q;
        double area;
    } cases[] = {
        {"line, then a counter-clockwise arc falling short",
         [] {
             return RoutePathOf(RouteLine(6, 2, 6, -12), RouteLine(6, -12, 10, 0), RouteArc(0, 0, 10, 0, 45, false));
         },
         up, RouteAreaOf({up, {6, -12}, east, up}) + RouteCapArea(10, cap)},
        {"line, then a counter-clockwise arc of most of a turn, ending on the line before it",
         [] {
             const double onTheLine = 360.0 - std::atan2(6.0, 8.0) * 180.0 / std::numbers::pi;  // (8, -6)
             return RoutePathOf(RouteLine(6, 2, 6, -12), RouteLine(6, -12, 10, 0),
                                RouteArc(0, 0, 10, 0, onTheLine, false));
         },
         up, RouteAreaOf({up, {6, -12}, east, up}) + RouteCapArea(10, cap)},
        {"line, then a clockwise arc overshooting",
         [] { return RoutePathOf(RouteLine(6, -2, 6, 12), RouteLine(6, 12, 10, 0), RouteArc(0, 0, 10, 0, -70, true)); },
         down, RouteAreaOf({down, {6, 12}, east, down}) + RouteCapArea(10, -cap)},
        {"counter-clockwise arc overshooting, then a line",
         [] {
             return RoutePathOf(RouteArc(0, 0, 10, -70, 0, false), RouteLine(10, 0, 6, 12), RouteLine(6, 12, 6, -2));
         },
         down, RouteAreaOf({down, east, {6, 12}, down}) + RouteCapArea(10, cap)},
        {"clockwise arc falling short, then a line",
         [] { return RoutePathOf(RouteArc(0, 0, 10, 45, 0, true), RouteLine(10, 0, 6, -12), RouteLine(6, -12, 6, 2)); },
         up, RouteAreaOf({up, east, {6, -12}, up}) + RouteCapArea(10, -cap)},
        {"two counter-clockwise arcs",
         [] {
             return RoutePathOf(RouteArc(0, 0, 10, -60, 0, false), RouteLine(10, 0, 2, 0),
                                RouteArc(12, 0, 10, 180, 240, false));
         },
         down, RouteAreaOf({down, east, {2, 0}, down}) + 2 * RouteCapArea(10, cap)},
        {"two clockwise arcs",
         [] {
             const ge::Point2d p = RoutePolar(0, 0, 10, 10);
             return RoutePathOf(RouteArc(0, 0, 10, 60, 10, true), RouteLine(p.x, p.y, 2, 0),
                                RouteArc(12, 0, 10, 180, 120, true));
         },
         up, RouteAreaOf({up, p10, {2, 0}, up}) + RouteCapArea(10, -(capDeg - 10) * rad) + RouteCapArea(10, -cap)},
        {"counter-clockwise arc, then a clockwise arc",
         [] {
             return RoutePathOf(RouteArc(0, 0, 10, -60, 0, false), RouteLine(10, 0, 12, -10),
                                RouteArc(12, 0, 10, 270, 220, true));
         },
         down,
         RouteAreaOf({down, east, {12, -10}, down}) + RouteCapArea(10, cap) + RouteCapArea(10, -(90 - capDeg) * rad)},
        {"clockwise arc, then a counter-clockwise arc",
         [] {
             const ge::Point2d p = RoutePolar(0, 0, 10, 10);
             return RoutePathOf(RouteArc(0, 0, 10, 60, 10, true), RouteLine(p.x, p.y, 12, 10),
                                RouteArc(12, 0, 10, 90, 135, false));
         },
         up,
         RouteAreaOf({up, p10, {12, 10}, up}) + RouteCapArea(10, -(capDeg - 10) * rad) +
             RouteCapArea(10, (90 - capDeg) * rad)},
    };
    for (const auto& c : cases) {
        auto segments = c.path();
        for (const auto& s : segments) ASSERT_TRUE(s) << c.what;
        const std::vector<RouteStep> before = RouteWalk(segments);
        ASSERT_EQ(before.size(), 3u) << c.what;
        kestrix::CloseRouteContour(segments, 1.0);
        ASSERT_EQ(segments.size(), 3u) << c.what;
        const std::vector<RouteStep> after = RouteWalk(segments);
        if (after.size() != 3u) {
            ADD_FAILURE() << c.what << ": the closed path no longer joins up";
            continue;
        }
        EXPECT_TRUE(RouteSamePoint(after.front().from, c.q)) << c.what;
        EXPECT_TRUE(RouteSamePoint(after.back().to, c.q)) << c.what;
        EXPECT_TRUE(RouteSamePoint(after.front().to, before.front().to)) << c.what;
        EXPECT_TRUE(RouteSamePoint(after.back().from, before.back().from)) << c.what;
        for (size_t k : {size_t{0}, size_t{2}}) {
            const RouteStep &was = before[k], &is = after[k];
            ASSERT_EQ(is.isArc, was.isArc) << c.what << " " << k;
            if (!was.isArc) continue;
            EXPECT_TRUE(RouteSamePoint(is.centre, was.centre)) << c.what << " " << k;
            EXPECT_NEAR(is.radius, was.radius, 1e-9) << c.what << " " << k;
            EXPECT_EQ(is.turn > 0.0, was.turn > 0.0) << c.what << " " << k;
        }
        EXPECT_NEAR(RouteWalkArea(after), c.area, 1e-9) << c.what;
    }
}

}  // namespace
