// The export's writers on items made here: the DXF text read by ezdxf and by our DXF reader, the
// plotter text drawn by hp2xx and read by our plotter reader, the plate-cutting text read by our
// point-list reader.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>

#include "commands/formats/FileExport.h"
#include "commands/formats/dxf/DxfTemplateWriter.h"
#include "commands/formats/io/FixedDecimals.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "tests/commands/formats/ReaderTestSupport.h"
#include "tests/support/Hp2xx.h"
#include "tests/support/RunCommand.h"

namespace {

using namespace kestrix;
using formats_test::XY;
using ge::Point2d;

// Feeds hand-made curve items to the DXF, plotter and plate-cutting writers and checks the text
// twice over: byte for byte where the layout matters, and by reading it back with outside tools or
// the program's own readers. For DXF, one fixture holds the items beside the curves, kinds and
// colour numbers they should turn into, and several tests compare against it. The expected values
// come from the curves themselves or from sampling, not from the writer. Lists of items are
// released with FreeGeoEntityList, either by the test or by the fixture that holds them.
constexpr int32_t kRed = 0x0000FF, kBlue = 0xFF0000, kBlack = 0x000000;

// Takes the curve over; the item owns it from here. Colours have red in the lowest byte, so
// 0x0000FF is red and 0xFF0000 blue.
std::unique_ptr<GeoEntity> CurveItem(std::unique_ptr<ge::Curve2d> curve, int32_t colour) {
    auto item = std::make_unique<GeoCurveEntity>(std::move(curve));
    item->colourKey = colour;
    return item;
}

std::unique_ptr<ge::Curve2d> WriterPolyline(std::vector<Point2d> points) {
    return std::make_unique<ge::Polyline2d>(std::move(points));
}

// The circle of radius 4 about (50, 50) as a closed rational quadratic spline of nine points.
std::unique_ptr<ge::Curve2d> RationalCircle() {
    // The corner points of the square get the weight cos 45°, about 0.7071, and the points on the
    // circle the weight 1; with equal weights the curve would be no circle. Halfway through the
    // first quarter x is (13.5 + 19.092 + 12.5) / 0.85355 = 52.828, which is 50 + 4 cos 45°.
    const double w = std::sqrt(0.5);
    std::vector<Point2d> points{{54, 50}, {54, 54}, {50, 54}, {46, 54}, {46, 50},
                                {46, 46}, {50, 46}, {54, 46}, {54, 50}};
    // Nine points of degree 2 need 9 + 2 + 1 = 12 knots. Each inner knot is doubled, so the curve
    // passes through the point between two quarters.
    ge::KnotVector knots({0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1});
    return std::make_unique<ge::NurbCurve2d>(2, knots, points, std::vector<double>{1, w, 1, w, 1, w, 1, w, 1});
}

class ExportWriters : public formats_test::ReaderFixture {
protected:
    // One line per DXF entity, as dxf_export_check.py prints it.
    std::vector<std::string> EzdxfLines(const std::string& file) {
        // The file name is quoted because the command goes through a shell. If the script cannot
        // be run the result is empty, and the caller's check on the number of lines fails.
        const auto output = testing_support::RunCommand("/usr/bin/python3 " + std::string(SCRIPT_FOLDER) +
                                                        "/dxf_export_check.py " + testing_support::Quoted(file));
        if (!output) return {};
        std::vector<std::string> lines;
        std::istringstream text(*output);
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
};

// One printed entity: its kind, handle and colour number, then as many coordinates as its kind
// has: 4 for a line, 3 for a circle, 6 for an arc or ellipse, 18 for a spline.
struct EntityLine {
    std::string kind, handle;
    int colour = 0;
    std::vector<double> numbers;
};

EntityLine Parse(const std::string& line) {
    std::istringstream fields(line);
    EntityLine parsed;
    fields >> parsed.kind >> parsed.handle >> parsed.colour;
    // Reads to the first field that is not a number, so a damaged value shows up as a wrong count
    // of numbers.
    for (double value; fields >> value;) parsed.numbers.push_back(value);
    return parsed;
}

// What the curve gives in the check script's terms: a line its ends, a circle its centre and
// radius, an arc or ellipse its ends and the point halfway through its parameters (ends in
// counter-clockwise order), a spline its points at nine parameters spread over its knots.
std::vector<double> Expected(const ge::Curve2d& curve) {
    std::vector<Point2d> points;
    switch (curve.type()) {
    case ge::EntityId::kCircArc2d: {
        const auto& arc = static_cast<const ge::CircArc2d&>(curve);
        // Only a full circle returns here. An open arc falls through, because it is described by
        // its ends and middle just as an elliptical arc is.
        if (arc.isClosed()) return {arc.center().x, arc.center().y, arc.radius()};
        [[fallthrough]];
    }
    case ge::EntityId::kEllipArc2d: {
        const auto interval = curve.getInterval();
        const bool clockwise = curve.type() == ge::EntityId::kCircArc2d
                                   ? static_cast<const ge::CircArc2d&>(curve).isClockWise()
                                   : static_cast<const ge::EllipArc2d&>(curve).isClockWise();
        points = {curve.startPoint(), curve.endPoint(),
                  curve.evalPoint((interval.lowerBound() + interval.upperBound()) / 2)};
        // DXF arcs run counter-clockwise, so a clockwise curve is stored from its end to its
        // start. The black arc of the fixture runs from (0, -10) to (-10, 0) and is expected as
        // (-10, 0) first; its middle point, (-7.07, -7.07), is the same either way.
        if (clockwise) std::swap(points[0], points[1]);
        break;
    }
    case ge::EntityId::kNurbCurve2d: {
        const auto interval = curve.getInterval();
        // The parameters are the range's start plus i eighths of its length, both ends included.
        // The check script has to use the same nine, since the points are compared in order.
        for (int i = 0; i < 9; ++i)
            points.push_back(curve.evalPoint(interval.lowerBound() + interval.length() * i / 8.0));
        break;
    }
    default:
        points = {curve.startPoint(), curve.endPoint()};
    }
    std::vector<double> numbers;
    for (const Point2d& p : points) numbers.insert(numbers.end(), {p.x, p.y});
    return numbers;
}

// A drawing of every kind of curve, and the curves and colour numbers its DXF entities should
// have, in order.
struct DxfFixture {
    // items is what the writer gets; the three lists after it run in step, one entry for each DXF
    // entity. They are longer than items, 11 entries against 8, because the polyline and the
    // composite each become several entities.
    GeoEntityList items;
    std::vector<std::unique_ptr<ge::Curve2d>> expected;
    std::vector<std::string> kinds;
    std::vector<int> colours;

    DxfFixture() {
        const std::vector<Point2d> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        items.push_back(CurveItem(WriterPolyline(square), kRed));
        // The polyline is open, so its four points give three lines; there is no side back to (0,
        // 0).
        for (size_t i = 1; i < square.size(); ++i)
            Expect("LINE", 1, std::make_unique<ge::LineSeg2d>(square[i - 1], square[i]));
        Add(std::make_unique<ge::CircArc2d>(Point2d(20, 20), 5.0), kBlue, "CIRCLE", 5);
        Add(std::make_unique<ge::CircArc2d>(Point2d(0, 0), 10.0, std::numbers::pi / 2, std::numbers::pi,
                                            ge::Vector2d::kXAxis, true),
            kBlack, "ARC", 7);
        const ge::Vector2d major(std::cos(std::numbers::pi / 6), std::sin(std::numbers::pi / 6));
        Add(std::make_unique<ge::EllipArc2d>(Point2d(5, 5), major, major.perpVector(), 8.0, 3.0, 0.5, 2.5), kRed,
            "ELLIPSE", 1);
        // The same ellipse with its minor axis reversed, which makes it run clockwise, so both
        // directions of travel are checked.
        Add(std::make_unique<ge::EllipArc2d>(Point2d(5, 5), major, -major.perpVector(), 8.0, 3.0, 0.5, 2.5), kRed,
            "ELLIPSE", 1);
        Add(RationalCircle(), kBlue, "SPLINE", 5);
        std::vector<ge::CurvePtr> members;
        members.push_back(std::make_unique<ge::LineSeg2d>(Point2d(20, 0), Point2d(30, 0)));
        // From pi to 3 pi is a whole turn, so this member is expected as a CIRCLE and not as an
        // ARC.
        members.push_back(std::make_unique<ge::CircArc2d>(Point2d(35, 0), 5.0, std::numbers::pi, 3 * std::numbers::pi));
        // The members are copied before the composite takes them over in the next statement but
        // one; after that the pointers here are empty.
        Expect("LINE", 7, members[0]->copy());
        Expect("CIRCLE", 7, members[1]->copy());
        items.push_back(CurveItem(std::make_unique<ge::CompositeCurve2d>(std::move(members)), kBlack));
        Add(std::make_unique<ge::LineSeg2d>(Point2d(0, 30), Point2d(10, 30)), 0x0A0AFA, "LINE", 1);  // RGB(250, 10, 10)
    }
    // Accepts the general entity type because that is what copy() hands back. The cast back to a
    // curve is not checked, so only curves may be passed.
    void Expect(const std::string& kind, int colour, std::unique_ptr<ge::Entity2d> curve) {
        kinds.push_back(kind), colours.push_back(colour);
        expected.emplace_back(static_cast<ge::Curve2d*>(curve.release()));
    }
    void Add(std::unique_ptr<ge::Curve2d> curve, int32_t colour, const std::string& kind, int number) {
        // The copy has to be made before the curve is moved into its item on the next line.
        Expect(kind, number, curve->copy());
        items.push_back(CurveItem(std::move(curve), colour));
    }
    ~DxfFixture() { FreeGeoEntityList(items); }
};

TEST_F(ExportWriters, DxfIsReadByEzdxfAsTheCurvesWritten) {
    DxfFixture drawing;
    std::string text, error;
    ASSERT_TRUE(WriteDxfText(drawing.items, text, error)) << error;
    const std::string file = Write("drawing.dxf", text);
    const auto lines = EzdxfLines(file);
    // There is one line more than there are entities, the audit result in front. Stopping here on
    // a wrong count keeps the indexing below within both lists.
    ASSERT_EQ(lines.size(), drawing.expected.size() + 1) << text;
    EXPECT_EQ(lines[0], "AUDIT 0 0");
    for (size_t i = 0; i < drawing.expected.size(); ++i) {
        const EntityLine entity = Parse(lines[i + 1]);
        EXPECT_EQ(entity.kind, drawing.kinds[i]) << i;
        // Handles count up from 100 in the order written, across the pieces of a polyline or
        // composite too.
        EXPECT_EQ(entity.handle, std::to_string(100 + i)) << i;
        EXPECT_EQ(entity.colour, drawing.colours[i]) << i;
        const auto expected = Expected(*drawing.expected[i]);
        ASSERT_EQ(entity.numbers.size(), expected.size()) << lines[i + 1];
        // Coordinates are written with six decimals, which may be off by 5e-7, and derived values
        // such as an arc's middle add a little more; 1e-5 leaves room for both.
        for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(entity.numbers[k], expected[k], 1e-5) << lines[i + 1];
    }
}

// Every point along each written curve lies on the curve our DXF reader reads back.
TEST_F(ExportWriters, DxfIsReadBackByOurReaderAsTheSameCurves) {
    DxfFixture drawing;
    std::string text, error;
    ASSERT_TRUE(WriteDxfText(drawing.items, text, error)) << error;
    ASSERT_TRUE(factory.CreateHandler(Write("drawing.dxf", text)));
    ASSERT_EQ(factory.ReadAll(&items), 1);
    // The pieces are not joined again: the polyline comes back as three items, one for each line
    // written.
    ASSERT_EQ(items.size(), drawing.expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const auto* read = dynamic_cast<const GeoCurveEntity*>(items[i].get());
        ASSERT_TRUE(read && read->geoCurve) << i;
        const ge::Curve2d& written = *drawing.expected[i];
        const auto interval = written.getInterval();
        // Takes 17 points from one end of the parameter range to the other. Measuring distances
        // and not parameters lets the reader return a curve that runs the other way or is
        // parametrised differently.
        for (int k = 0; k <= 16; ++k) {
            const Point2d p = written.evalPoint(interval.lowerBound() + interval.length() * k / 16.0);
            EXPECT_LT(read->geoCurve->distanceTo(p), 1e-5) << i << " " << k;
        }
    }
}

// The header's extents and limits are the drawing's box, from the clockwise arc's ends (-10, 0)
// and (0, -10) and the spline circle's right and top (54): ezdxf finds the same box around the
// entities, and our reader, which takes the header's extents as the drawing's bounds unless told
// to compute them, reports it.
TEST_F(ExportWriters, DxfHeaderCarriesTheDrawingsBox) {
    DxfFixture drawing;
    std::string text, error;
    ASSERT_TRUE(WriteDxfText(drawing.items, text, error)) << error;
    const std::string file = Write("drawing.dxf", text);
    const auto output = testing_support::RunCommand("/usr/bin/python3 " + std::string(SCRIPT_FOLDER) +
                                                    "/dxf_export_check.py --box " + testing_support::Quoted(file));
    ASSERT_TRUE(output);
    std::istringstream lines(*output);
    const double box[] = {-10, -10, 54, 54};
    // The four header corners have two numbers each and the BOX line four, in this order. Names
    // that end in MAX are compared with the second half of box, the others from its beginning.
    for (const char* expected : {"EXTMIN", "EXTMAX", "LIMMIN", "LIMMAX", "BOX"}) {
        std::string name;
        double corner[4] = {};
        lines >> name >> corner[0] >> corner[1];
        if (name == "BOX") lines >> corner[2] >> corner[3];
        ASSERT_EQ(name, expected) << *output;
        const double* wanted = name.ends_with("MAX") ? box + 2 : box;
        for (int k = 0; k < (name == "BOX" ? 4 : 2); ++k) EXPECT_NEAR(corner[k], wanted[k], 1e-9) << name << " " << k;
    }

    // The setting "0" keeps the reader from computing the bounds, so the summary below can only
    // have come from the header.
    LibrarySettings().WriteProfileString("IMPORTFILE", "DXFNeedCalDataBound", "0");
    ASSERT_TRUE(Import(file));
    EXPECT_DOUBLE_EQ(summary.xmin, box[0]);
    EXPECT_DOUBLE_EQ(summary.ymin, box[1]);
    EXPECT_DOUBLE_EQ(summary.xmax, box[2]);
    EXPECT_DOUBLE_EQ(summary.ymax, box[3]);
}

// The corner that the DXF header gives under `name`: the values of its group codes 10 and 20.
Point2d HeaderCorner(const std::string& text, const std::string& name) {
    // The variable's name is matched together with its group code 10, and the code 20 is looked
    // for only after it, so the y cannot come from an earlier variable. strtod stops at the
    // carriage return behind the number.
    const std::string x = name + "\r\n 10\r\n", y = "\r\n 20\r\n";
    const size_t xAt = text.find(x);
    // A missing variable gives NaN, which fails any comparison made with it, so the test cannot
    // pass by accident.
    if (xAt == std::string::npos) return {std::nan(""), std::nan("")};
    const size_t yAt = text.find(y, xAt);
    return {std::strtod(text.c_str() + xAt + x.size(), nullptr), std::strtod(text.c_str() + yAt + y.size(), nullptr)};
}

// How far the curve reaches along the axis direction, found from its points alone: the largest
// of 4096 samples per knot span, each sample larger than both neighbours refined by golden sections
// between them.
double SampledReach(const ge::NurbCurve2d& spline, const ge::Vector2d& direction) {
    // The reach is measured from the origin: along (-1, 0) it is the largest -x, which is how the
    // test gets the left and bottom sides from the same search.
    const auto along = [&](double t) { return direction.dotProduct(spline.evalPoint(t) - Point2d(0, 0)); };
    std::vector<double> params;
    const auto& knots = spline.knots().values();
    // Only the knots from index degree to the number of control points bound the curve; for the
    // cubic on the knots 0 to 9 with six points that is 3 to 6. Spans of no length, between
    // repeated knots, are left out, so the parameters rise strictly.
    for (size_t k = static_cast<size_t>(spline.degree()); k < static_cast<size_t>(spline.numControlPoints()); ++k)
        for (int i = 0; i < 4096 && knots[k] < knots[k + 1]; ++i)
            params.push_back(knots[k] + (knots[k + 1] - knots[k]) * i / 4096.0);
    params.push_back(spline.getInterval().upperBound());
    double reach = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < params.size(); ++i) {
        // Every sample counts before any refinement. That is what takes in the two ends of the
        // curve, which have a neighbour on one side only and are never refined.
        reach = std::max(reach, along(params[i]));
        if (i == 0 || i + 1 == params.size() || along(params[i]) < along(params[i - 1]) ||
            along(params[i]) < along(params[i + 1]))
            continue;
        // A sample at least as large as both neighbours has a peak between them, so they bracket
        // the search.
        double a = params[i - 1], b = params[i + 1];
        const double golden = (std::sqrt(5.0) - 1) / 2;
        // Each step keeps about 0.618 of the bracket, on the side of the larger inner value. From
        // 0 to 1 the inner points are 0.382 and 0.618; if the first is larger the bracket becomes
        // 0 to 0.618. The limit grows with the parameter, as a fixed one could fall below the
        // spacing of doubles and never be reached.
        while (b - a > 1e-14 * std::max(1.0, std::fabs(b))) {
            const double c = b - golden * (b - a), d = a + golden * (b - a);
            if (along(c) > along(d))
                b = d;
            else
                a = c;
        }
        reach = std::max(reach, along((a + b) / 2));
    }
    return reach;
}

// The header's box holds every point of a spline, and none of its sides lies more than 1e-9
// beyond the curve. The first spline has two bumps towards +x; the farther one peaks between the
// points that sampling the curve looks at, 0.0039 beyond the nearer one's peak, which sampling
// finds exactly: the box of the samples missed the farther bump.
TEST_F(ExportWriters, DxfHeaderBoxHoldsEverySplineToTheTolerance) {
    // Builds the spline with each control point passed through place, so one shape can be turned
    // to all four sides of the box. place is a plain function pointer, so the lambdas given to it
    // cannot capture anything.
    const auto twoBumps = [](Point2d (*place)(double, double)) {
        std::vector<Point2d> points;
        for (const Point2d& p : {Point2d(0, 0), Point2d(10, 1), Point2d(0, 2), Point2d(10.429, 3), Point2d(0, 4)})
            points.push_back(place(p.x, p.y));
        // The first bump is symmetric and peaks at the middle of its span, at 10 * 50 / 50.5 =
        // 9.90099, where even sampling looks. The end weight 7 moves the second peak to 1 / (1 +
        // sqrt 7) = 0.2743 of its span, where it reaches 10.429 / 1.052915 = 9.90488, the 0.0039
        // farther.
        return std::make_unique<ge::NurbCurve2d>(2, ge::KnotVector({0, 0, 0, 1, 1, 2, 2, 2}), points,
                                                 std::vector<double>{1, 100, 1, 50, 7});
    };
    // Shared by two cubics. On the unclamped knots the curve begins at parameter 3, away from the
    // first control point, so a box taken from the end control points would be wrong.
    const std::vector<Point2d> wavy{{0, 0}, {3, 7}, {5, -2}, {9, 6}, {12, -1}, {14, 4}};
    const std::pair<const char*, std::unique_ptr<ge::NurbCurve2d>> cases[] = {
        {"two bumps to the right", twoBumps([](double x, double y) { return Point2d(x, y); })},
        {"two bumps to the left", twoBumps([](double x, double y) { return Point2d(-x, y); })},
        {"two bumps up", twoBumps([](double x, double y) { return Point2d(y, x); })},
        {"two bumps down", twoBumps([](double x, double y) { return Point2d(y, -x); })},
        {"a circle", std::unique_ptr<ge::NurbCurve2d>(static_cast<ge::NurbCurve2d*>(RationalCircle().release()))},
        {"a rational cubic on knots that are not clamped",
         std::make_unique<ge::NurbCurve2d>(3, ge::KnotVector({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), wavy,
                                           std::vector<double>{1, 3, 0.5, 2, 1, 4})},
        {"a polynomial cubic",
         std::make_unique<ge::NurbCurve2d>(3, ge::KnotVector({0, 0, 0, 0, 1, 2, 3, 3, 3, 3}), wavy)},
    };
    for (const auto& [what, spline] : cases) {
        ASSERT_TRUE(spline->isValid()) << what;
        GeoEntityList list;
        // The item gets a copy, because the list is freed before the original spline is sampled
        // below.
        list.push_back(CurveItem(std::make_unique<ge::NurbCurve2d>(*spline), kRed));
        std::string text, error;
        ASSERT_TRUE(WriteDxfText(list, text, error)) << error;
        FreeGeoEntityList(list);
        const Point2d low = HeaderCorner(text, "$EXTMIN"), high = HeaderCorner(text, "$EXTMAX");
        // The left and bottom values are negated to match their directions, so that on all four
        // sides a larger number means a box that extends farther.
        const struct {
            const char* side;
            double header;
            ge::Vector2d direction;
        } sides[] = {
            {"right", high.x, {1, 0}}, {"left", -low.x, {-1, 0}}, {"top", high.y, {0, 1}}, {"bottom", -low.y, {0, -1}}};
        for (const auto& side : sides) {
            const double reach = SampledReach(*spline, side.direction);
            // The box may fall short by no more than the rounding of the evaluation.
            EXPECT_GE(side.header, reach - 1e-12) << what << ", " << side.side;
            // The upper limit of 1e-9 also rules out a header rounded to the six decimals of the
            // entity records, which can be off by 5e-7.
            EXPECT_LE(side.header, reach + 1e-9) << what << ", " << side.side;
        }
    }
}

TEST_F(ExportWriters, DxfRecordsKeepTheirGroupCodeSpacing) {
    GeoEntityList list;
    list.push_back(CurveItem(std::make_unique<ge::LineSeg2d>(Point2d(1, 2), Point2d(3, 4)), kRed));
    list.push_back(CurveItem(RationalCircle(), kRed));
    std::string text, error;
    ASSERT_TRUE(WriteDxfText(list, text, error));
    // The next check makes sure the record was found; substr with npos as its start would throw.
    const size_t line = text.find("  0\r\nLINE\r\n");
    ASSERT_NE(line, std::string::npos);
    const std::string record =
        "  0\r\nLINE\r\n  5\r\n100\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n  62\r\n1\r\n100\r\nAcDbLine\r\n"
        " 10\r\n1.000000\r\n 20\r\n2.000000\r\n 30\r\n0.000000\r\n 11\r\n3.000000\r\n 21\r\n4.000000\r\n";
    // Compares the whole LINE record byte by byte, with handle 100 as the first entity written.
    // Its colour is code "  62" with a bare 1, while the spline below has " 62" and a padded 1;
    // both layouts are fixed here.
    EXPECT_EQ(text.substr(line, record.size()), record);
    EXPECT_NE(text.find(" 62\r\n     1\r\n100\r\nAcDbSpline\r\n"), std::string::npos);
    // 13 is 1 + 4 + 8; the bit of value 2, periodic, must stay off.
    EXPECT_NE(text.find(" 70\r\n     13\r\n"), std::string::npos);  // closed, rational, planar
    FreeGeoEntityList(list);
}

TEST(DxfColourNumbers, EqualEntryFirstElseNearestLowestOnTies) {
    // Pure red and pure blue occur again later in the DXF colour table, so 1 and 5 show that the
    // first equal entry wins. 0x787878 equals no entry and goes to the nearby grey 8. Black and
    // -1, which is no colour, both give 7.
    const std::pair<int32_t, int32_t> cases[] = {{0x0000FF, 1}, {0xFF0000, 5}, {0x000000, 7}, {0x0A0AFA, 1},
                                                 {0x808080, 8}, {0x787878, 8}, {-1, 7}};
    for (const auto& [colour, number] : cases) EXPECT_EQ(DxfColourNumber(colour), number) << std::hex << colour;
}

TEST_F(ExportWriters, DxfTemplatesMustEndWhereTheirSectionsDo) {
    const std::string head = *testing_support::ReadBytes(DxfTemplateFolder() / "cadTpF.tp");
    const std::string tail = *testing_support::ReadBytes(DxfTemplateFolder() / "cadTpS.tp");
    // Cutting at the last occurrence removes the end of the template and leaves everything before
    // it whole, so only the check of how a template ends can refuse it.
    const std::string withoutEntities = head.substr(0, head.rfind("ENTITIES"));
    const std::string withoutEof = tail.substr(0, tail.rfind("EOF"));
    struct Case {
        std::string head, tail;
        bool written;
    } cases[] = {{head, tail, true}, {withoutEntities, tail, false}, {head, withoutEof, false}, {"", "", false}};
    GeoEntityList list;
    list.push_back(CurveItem(std::make_unique<ge::LineSeg2d>(Point2d(1, 2), Point2d(3, 4)), kRed));
    for (const Case& c : cases) {
        testing_support::TempFolder templates;
        // An empty string means that the file is not created, so the last case is a folder without
        // templates.
        if (!c.head.empty()) testing_support::WriteBytes(templates / "cadTpF.tp", c.head);
        if (!c.tail.empty()) testing_support::WriteBytes(templates / "cadTpS.tp", c.tail);
        DxfTemplateWriter writer(templates.path());
        // The entry only borrows the curve; the list owns it and is freed after the loop, once all
        // four writers are done.
        std::vector<DxfExportItem> entries{{1, static_cast<GeoCurveEntity&>(*list[0]).geoCurve.get()}};
        std::string text, error;
        EXPECT_EQ(writer.Write(entries, text, error), c.written) << c.head.size() << " " << c.tail.size();
        // A refused template must leave a message and a successful write must leave none.
        EXPECT_EQ(error.empty(), c.written) << error;
    }
    EXPECT_LE(std::count(head.begin(), head.end(), '\n'), 1418);
    EXPECT_LE(std::count(tail.begin(), tail.end(), '\n'), 221);
    FreeGeoEntityList(list);
}

// The pen-down segments of the plotter text: hp2xx's, shifted by our lower-left corner.
TEST_F(ExportWriters, HpglIsDrawnByHp2xxAsOurSegments) {
    // The comparison needs an outside program, so without it the test is reported as skipped and
    // not as failed.
    if (!testing_support::HasHp2xx()) GTEST_SKIP() << "hp2xx is not installed";
    GeoEntityList list;
    list.push_back(CurveItem(WriterPolyline({{5, 5}, {25, 5}, {25, 15}, {5, 15}, {5, 5}}), kRed));
    list.push_back(CurveItem(std::make_unique<ge::CircArc2d>(Point2d(40, 10), 4.0), kBlue));
    const std::string text = HpglText(list);
    const std::string file = Write("drawing.plt", text);
    const auto drawn = testing_support::Hp2xxSegments(file);
    ASSERT_TRUE(drawn);

    // Ours, from the text itself.
    std::vector<testing_support::Hp2xxSegment> ours;
    std::istringstream lines(text);
    testing_support::Hp2xxPoint last{};
    // hp2xx puts the lower-left corner of the drawing at its origin. The smallest x and y of our
    // own points are kept, pen-up moves included, and are added to its coordinates in the
    // comparison.
    double left = 1e9, bottom = 1e9;
    for (std::string line; std::getline(lines, line);) {
        long x = 0, y = 0;
        // Only lines with a pen command and two whole numbers count; both must be parsed, so
        // settings and bare pen commands are passed over. A pen-up move changes the starting point
        // without adding a segment.
        const bool down = std::sscanf(line.c_str(), "PD%ld %ld", &x, &y) == 2;
        if (!down && std::sscanf(line.c_str(), "PU%ld %ld", &x, &y) != 2) continue;
        // 40 plotter units make a millimetre, so the tolerance of 0.025 below is one unit.
        const testing_support::Hp2xxPoint point{x / 40.0, y / 40.0};
        left = std::min(left, point.x), bottom = std::min(bottom, point.y);
        if (down) ours.push_back({last, point});
        last = point;
    }
    ASSERT_EQ(drawn->size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_NEAR((*drawn)[i].from.x + left, ours[i].from.x, 0.025) << i;
        EXPECT_NEAR((*drawn)[i].from.y + bottom, ours[i].from.y, 0.025) << i;
        EXPECT_NEAR((*drawn)[i].to.x + left, ours[i].to.x, 0.025) << i;
        EXPECT_NEAR((*drawn)[i].to.y + bottom, ours[i].to.y, 0.025) << i;
    }

    // Our plotter reader reads the same points, in plotter units.
    ASSERT_TRUE(factory.CreateHandler(file));
    ASSERT_EQ(factory.ReadAll(&items), 1);
    std::vector<XY> read;
    for (const auto& item : items) {
        for (const XY& p : PointsOf(*item)) read.push_back(p);
    }
    std::vector<XY> written;
    for (const auto& s : ours) {
        // Turns segments back into points. A segment's start is added only where the pen was
        // lifted before it, so the four sides of the rectangle give five points, not eight, and
        // the circle's first point is added since it differs from (5, 5). Exact comparison works
        // because both values are copies of the same point.
        if (written.empty() || written.back() != XY{s.from.x, s.from.y}) written.emplace_back(s.from.x, s.from.y);
        written.emplace_back(s.to.x, s.to.y);
    }
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_NEAR(read[i].first / 40, written[i].first, 0.025) << i;
        // The reader leaves the coordinates in plotter units, hence the division by 40.
        EXPECT_NEAR(read[i].second / 40, written[i].second, 0.025) << i;
    }
    FreeGeoEntityList(list);
}

// The writers' coordinates must be the bytes std::to_chars gives: exact ties (0.0078125 is 2^-7),
// values one unit of the last place around them, signed zeros and values that round to zero, the
// edges of the fast path's range and beyond it, and random values of every magnitude.
TEST(FixedDecimals, SameTextAsToChars) {
    const auto toChars = [](double value, int decimals) {
        // The largest double has 309 digits before the point; with sign, point and ten decimals
        // that is 321 characters, well within 400.
        std::array<char, 400> digits{};
        const auto end =
            std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, decimals).ptr;
        return std::string(digits.data(), end);
    };
    // Some of these are chosen for particular precisions. 0.0078125 lies exactly between two
    // values of six decimals and rounds to the even one, 0.007812. 1844674407370.9551615 times
    // 10^7 and 18446744073.709551615 times 10^9 are both 2^64 - 1, the largest unsigned 64-bit
    // integer.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.0078125,
                                  0.5,
                                  2.5,
                                  1e-7,
                                  -1e-7,
                                  -4e-7,
                                  5e-7,
                                  0.0000005,
                                  0.00000049999999999,
                                  0.99999949999,
                                  999.9999995,
                                  123.456789,
                                  -123.456789,
                                  1844674407370.9551615,
                                  18446744073.709551615,
                                  9.2e12,
                                  1e15,
                                  1e300,
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // 3 / 2^k has k decimals and the last is a 5, so it is a tie at k - 1 decimals: 1.5 at none,
    // 0.75 at one, and for k = 11 0.00146484375 at ten, the highest precision tried.
    for (int k = 1; k < 12; ++k) values.push_back(std::ldexp(1.0, -k) * 3);  // ties at some precision
    // The count is fixed before the loop because the loop appends to the same vector; reading
    // size() each time would never end.
    for (size_t i = 0, n = values.size(); i < n; ++i) {
        values.push_back(std::nextafter(values[i], 0.0));
        values.push_back(std::nextafter(values[i], std::numeric_limits<double>::infinity()));
    }
    // The fixed seed makes a failure come back on the next run with the same library.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-40, 50);
    for (int i = 0; i < 20000; ++i) values.push_back(std::ldexp(unit(random), exponent(random)));
    for (int decimals = 0; decimals <= 10; ++decimals) {
        for (const double value : values) {
            // The buffer is not cleared, so the text must be bounded by what the function returns
            // and not by a terminating zero.
            std::array<char, kFixedDecimalsRoom> buffer;
            const std::string text =
                "x" + std::string(buffer.data(), WriteFixedDecimals(buffer.data(), value, decimals));
            ASSERT_EQ(text, "x" + toChars(value, decimals)) << value << " with " << decimals << " decimals";
        }
    }
}

TEST(HpglText, PensByColourAndCoordinatesTruncatedTowardZero) {
    GeoEntityList list;
    // Pens are numbered in the order in which colours first appear: 5 gets pen 1, 9 gets pen 2,
    // and the second 5 goes back to pen 1. The picture added after them selects no pen.
    for (int32_t colour : {5, 9, 5}) list.push_back(CurveItem(WriterPolyline({{12.3456, -0.01}, {-0.03, 1}}), colour));
    list.push_back(std::make_unique<GeoImageEntity>("picture.bmp"));
    const std::string text = HpglText(list);
    EXPECT_TRUE(text.starts_with("IN; \r\nVS32,1;\r\n")) << text;
    std::string pens;
    // Each entry runs from "SP" up to, but not including, the carriage return before the newline.
    for (size_t at = text.find("SP"); at != std::string::npos; at = text.find("SP", at + 1))
        pens += text.substr(at, text.find('\n', at) - at - 1) + " ";
    EXPECT_EQ(pens, "SP1; SP2; SP1; SP0; ");
    // The coordinates are multiplied by 40 and cut: 12.3456 gives 493.824 and so 493, -0.01 gives
    // -0.4 and so 0 without a sign, -0.03 gives -1.2 and so -1. Rounding would give 494 for the
    // first, and rounding down -1 for the second.
    EXPECT_NE(text.find("LT;\r\nPU493 0\r\nPD-1 40\r\n"), std::string::npos) << text;
    FreeGeoEntityList(list);

    list.push_back(std::make_unique<GeoImageEntity>("picture.bmp"));  // only pictures
    // With no curve to draw, the closing SP0 follows the opening settings directly.
    EXPECT_TRUE(HpglText(list).ends_with("PW0.350,8;\r\nSP0;\r\n"));
    FreeGeoEntityList(list);
}

TEST_F(ExportWriters, PlateTextOpensWithTheLargestContourAndReadsBack) {
    GeoEntityList list;
    const std::vector<Point2d> inner{{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}};
    const std::vector<Point2d> outer{{0, 0}, {10.123456789, 0}, {10.123456789, 10}, {0, 10}, {0, 0}};
    // The smaller square goes in first, so the larger one can open the text only if the writer
    // sorts by area.
    list.push_back(CurveItem(WriterPolyline(inner), kRed));
    list.push_back(CurveItem(WriterPolyline(outer), kRed));
    const std::string text = PlateCuttingText(list);
    std::istringstream lines(text);
    std::string line;
    // Leaves the third line in line, still with its carriage return, since getline removes the
    // newline only.
    for (int i = 0; i < 3; ++i) std::getline(lines, line);
    EXPECT_EQ(line, "a  0.0000000000  0.0000000000 7000.000  1  1  1  1  1  1\r");
    // The heading is constant text, its time stamp included, so the same items give the same bytes
    // on every run.
    EXPECT_TRUE(text.starts_with("@(#) 1.0 Rorazere  : Sun Oct 14 10:23:55 2007\r\n"));
    EXPECT_TRUE(text.ends_with("@(#)T 1\r\n@(#)P F1.a\r\n@(#)N 1\r\n"));

    ASSERT_TRUE(factory.CreateHandler(Write("plate.a", text)));
    ASSERT_EQ(factory.ReadAll(&items), 1);
    ASSERT_EQ(items.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto read = PointsOf(*items[i]);
        // The items come back in the order written, largest first, which is the reverse of the
        // list.
        const auto& written = i == 0 ? outer : inner;
        ASSERT_EQ(read.size(), written.size()) << i;
        for (size_t k = 0; k < read.size(); ++k) {
            // The text has ten decimals, so 10.123456789 survives whole and the tolerance can be
            // this small.
            EXPECT_NEAR(read[k].first, written[k].x, 1e-9) << i << " " << k;
            EXPECT_NEAR(read[k].second, written[k].y, 1e-9) << i << " " << k;
        }
    }
    FreeGeoEntityList(list);
}

// The "a" record belongs to the first item of the area order, and only to it: when that item
// writes nothing (a picture ahead of open lines, none of them with an area) the text has none.
TEST(PlateText, OnlyTheLargestItemOpensWithAnARecord) {
    const std::vector<Point2d> open{{0, 0}, {5, 0}, {5, 5}};
    const std::vector<Point2d> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    const std::vector<Point2d> large{{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0}};
    // Items of equal area keep their order in the list. In the first case the picture takes the
    // first place and writes nothing, so the line after it still gets "c". In the last the areas
    // are 16, 0 and 81: the large square moves to the front with "a" and the other two follow with
    // "c".
    const struct {
        const char* what;
        std::vector<std::vector<Point2d>> polylines;  // empty: a picture
        std::string records;
    } cases[] = {
        {"a picture ahead of an open line", {{}, open}, "c"},
        {"an open line ahead of a picture", {open, {}}, "a"},
        {"open lines only", {open, open}, "ac"},
        {"the larger square first whatever the order", {square, open, large}, "acc"},
    };
    for (const auto& c : cases) {
        GeoEntityList list;
        for (const auto& points : c.polylines) {
            if (points.empty())
                list.push_back(std::make_unique<GeoImageEntity>("picture.bmp"));
            else
                list.push_back(CurveItem(WriterPolyline(points), kRed));
        }
        std::istringstream lines(PlateCuttingText(list));
        std::string records;
        // Collects the first letter of each contour record in the order written. The blank after
        // the letter is part of the match, so other lines that begin with the same letter do not
        // count.
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("a ") || line.starts_with("c ")) records += line[0];
        EXPECT_EQ(records, c.records) << c.what;
        FreeGeoEntityList(list);
    }
}

}  // namespace
