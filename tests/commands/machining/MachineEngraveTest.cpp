// The machine-engrave entity's data: construction values, copies, lead points and direction,
// transforms (which carry the path with the contour), array bounds and the contour-only tests.
#include <functional>

#include "commands/base/library/LibrarySettings.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "tests/commands/machining/MachiningFixture.h"
#include "tests/core/base/ArrayCountCases.h"
#include "tests/core/model/view/RecordingDisplay.h"

namespace kestrix_test {
namespace {

using EngraveEntity = MachiningTest;

TEST_F(EngraveEntity, ANewEntityHasItsConstructionValues) {
    const auto entity = Engrave();
    UXDBTYPE type{};
    entity->get_type(&type);
    EXPECT_EQ(type, UxDbCustomType);
    com::ComPtr<IUxGeEntity2d> geometry;
    entity->get_Geometry(geometry.Put());
    EXPECT_EQ(Kind(geometry.Get()), UxPointEnt2dType);
    EXPECT_EQ(PathCount(entity.Get()), 0);
    com::ComPtr<IUxGePoint2d> lead;
    // Having no lead point is not an error: the call succeeds and hands back null, so callers must
    // test the pointer and not the result code.
    EXPECT_EQ(entity->get_ImportPoint(lead.Put()), S_OK);
    EXPECT_FALSE(lead);
    // Each local starts at a value other than the expected one, so a getter that leaves its
    // argument untouched fails the check.
    short align = 0;
    LONG row = 0, column = 0;
    double gap = 0;
    VARIANT_BOOL output = 0, edge = 0, along = 0, show = 0;
    entity->get_AlignPosition(&align);
    entity->get_Row(&row);
    entity->get_Column(&column);
    entity->get_FillGap(&gap);
    entity->get_Output(&output);
    entity->get_OutEdge(&edge);
    entity->get_OutPrintDir(&along);
    entity->get_bShowTechnics(&show);
    EXPECT_EQ(align, 3);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(gap, 0.1);
    EXPECT_EQ(output, VARIANT_TRUE);
    EXPECT_EQ(edge, VARIANT_TRUE);
    EXPECT_EQ(along, VARIANT_TRUE);
    EXPECT_EQ(show, VARIANT_TRUE);
    // In red, green, blue these are (255, 0, 128) and (0, 128, 64): 255 + 128 * 65536 and 128 *
    // 256 + 64 * 65536.
    EXPECT_EQ(entity->Colors().innerColor, 8388863u);
    EXPECT_EQ(entity->Colors().outColor, 4227072u);
}

TEST_F(EngraveEntity, EveryNewInstanceAndCloneReadsTheColoursOfTheMoment) {
    const auto before = Engrave();
    // Written after the first entity was made. That entity keeps its colour, so the setting is
    // read when an instance is created and not at each use.
    kestrix::LibrarySettings().WriteProfileString("IMPORTFILE", "OutColor", "255");
    com::ComPtr<IClone> copy;
    ASSERT_EQ(before->Clone(copy.Put()), S_OK);
    EXPECT_EQ(before->Colors().outColor, 4227072u);
    // The clone does not take over its source's colour: as a new instance it reads the setting
    // again and gets 255.
    EXPECT_EQ(copy.As<kestrix::IMachineEngraveSelf>()->Self()->Colors().outColor, 255u);
    // The stored value goes back to the one that other tests expect of a new entity.
    kestrix::LibrarySettings().WriteProfileString("IMPORTFILE", "OutColor", "4227072");
}

// The lead-point getters: none unless the contour is a closed curve; the own point as a copy;
// else the contour point at the start parameter, or at 0 when that lies off the curve.
TEST_F(EngraveEntity, LeadPointGettersFollowTheContourAndTheStartParameter) {
    struct LeadCase {
        const char* name;
        Curve contour;  // null: the point geometry of a new entity
        double param;
        bool ownPoint;
        bool expected;
        XY at;
    };
    // The square's corners lie at the whole parameters 0 to 3, and 4 is the start again: 2 gives
    // (10, 10) and 4 gives (0, 0). 9 and -1 are off the curve and fall back to parameter 0. An own
    // point on an open curve is stored but not reported.
    const LeadCase cases[] = {
        {"point geometry", nullptr, 0, false, false, {}},
        {"open polyline", Polyline({{0, 0}, {10, 0}, {10, 10}}), 1, false, false, {}},
        {"open polyline with own point", Polyline({{0, 0}, {10, 0}}), 0, true, false, {}},
        {"closed, parameter inside", Square(0, 0, 10), 2, false, true, {10, 10}},
        {"closed, parameter at the end", Square(0, 0, 10), 4, false, true, {0, 0}},
        {"closed, parameter beyond", Square(0, 0, 10), 9, false, true, {0, 0}},
        {"closed, negative parameter", Square(0, 0, 10), -1, false, true, {0, 0}},
        {"closed with own point", Square(0, 0, 10), 2, true, true, {3, 4}},
    };
    for (const LeadCase& c : cases) {
        // Both getters run through the same table, because the export point too is derived from
        // the one start parameter when it has no point of its own.
        for (bool exportSide : {false, true}) {
            const auto entity = c.contour ? EngraveOn(c.contour, {}) : Engrave();
            entity->put_ImportPointParam(c.param);
            if (c.ownPoint)
                (exportSide ? entity->put_ExportPoint(Point({3, 4}).Get())
                            : entity->put_ImportPoint(Point({3, 4}).Get()));
            com::ComPtr<IUxGePoint2d> lead;
            ASSERT_EQ(exportSide ? entity->get_ExportPoint(lead.Put()) : entity->get_ImportPoint(lead.Put()), S_OK);
            ASSERT_EQ(static_cast<bool>(lead), c.expected) << c.name << (exportSide ? " (export)" : " (import)");
            if (!lead) continue;
            ExpectNear(Read(lead.Get()), c.at, c.name);
            // The caller gets its own object.
            lead->set(99, 99);
            // Had the getter handed out the entity's own point, this second call would return (99,
            // 99).
            com::ComPtr<IUxGePoint2d> again;
            exportSide ? entity->get_ExportPoint(again.Put()) : entity->get_ImportPoint(again.Put());
            ExpectNear(Read(again.Get()), c.at, c.name);
        }
    }
}

TEST_F(EngraveEntity, DirectionOnAnOpenCurveMovesTheStartToTheEndItRunsFrom) {
    // Four vertices give the open curve the parameters 0 to 3, so its far end is 3.
    const auto open = EngraveOn(Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), {});
    const auto closed = EngraveOn(Square(0, 0, 10), {});
    for (const auto& entity : {open, closed}) entity->put_ImportPointParam(1.5);
    double param = -1;
    // Running against the curve means starting at its end, so the start 1.5 is overwritten with 3.
    // Switching back gives 0 and not the former 1.5: the earlier start is lost.
    open->put_OutPrintDir(VARIANT_FALSE);
    open->get_ImportPointParam(&param);
    EXPECT_EQ(param, 3.0);
    open->put_OutPrintDir(VARIANT_TRUE);
    open->get_ImportPointParam(&param);
    EXPECT_EQ(param, 0.0);
    closed->put_OutPrintDir(VARIANT_FALSE);
    closed->get_ImportPointParam(&param);
    // A closed curve can be run either way from any point, so its start parameter stays.
    EXPECT_EQ(param, 1.5);
}

TEST_F(EngraveEntity, InitTechnicsDataPutsBothLeadPointsOnTheStart) {
    const auto entity = EngraveOn(Square(2, 3, 10), {});
    // Start and direction are first moved off their defaults, so the checks below show that the
    // call resets both.
    entity->put_ImportPointParam(2);
    entity->put_OutPrintDir(VARIANT_FALSE);
    ASSERT_EQ(entity->InitTechnicsData(), S_OK);
    double param = -1;
    VARIANT_BOOL along = 0;
    entity->get_ImportPointParam(&param);
    entity->get_OutPrintDir(&along);
    EXPECT_EQ(param, 0.0);
    EXPECT_EQ(along, VARIANT_TRUE);
    com::ComPtr<IUxGePoint2d> in, out;
    entity->get_ImportPoint(in.Put());
    entity->get_ExportPoint(out.Put());
    // The contour starts at its corner (2, 3), and both points land there although the start
    // parameter was 2, the opposite corner.
    ExpectNear(Read(in.Get()), {2, 3}, "import");
    ExpectNear(Read(out.Get()), {2, 3}, "export");
}

TEST_F(EngraveEntity, RotationAngleAccumulatesWithinAHalfTurn) {
    struct RotationCase {
        std::vector<double> turns;
        double expected;
    };
    // Whole turns are taken off until the angle is within a half turn: 270 - 360 = -90, 725 - 720
    // = 5, -190 + 360 = 170. In the pair, 90 + 100 = 190 becomes -170, which shows that the sum is
    // reduced and not just each turn.
    const RotationCase cases[] = {{{270}, -90}, {{725}, 5}, {{-725}, -5}, {{90, 100}, -170}, {{0}, 0}, {{-190}, 170}};
    for (const RotationCase& c : cases) {
        const auto entity = EngraveOn(Square(0, 0, 10), {});
        for (double turn : c.turns) ASSERT_EQ(entity->Rotate(Point({0, 0}).Get(), turn), S_OK);
        double angle = 1e9;
        entity->get_RotateAngle(&angle);
        EXPECT_NEAR(angle, c.expected, 1e-9) << c.turns.front();
    }
    const auto entity = Engrave();
    // Without a centre there is nothing to turn about, so the stored angle must stay 0 too;
    // otherwise it would no longer match the geometry.
    entity->Rotate(nullptr, 45);
    double angle = 1;
    entity->get_RotateAngle(&angle);
    EXPECT_EQ(angle, 0.0);
}

// The path is built on the contour; every transform must keep it there, or the output side cuts
// a path that no longer matches what the operator sees.
TEST_F(EngraveEntity, TransformsCarryThePathWithTheContour) {
    // The path starts in the middle of the bottom side, runs round the square and returns to (5,
    // 0), the same place as the import point set below.
    const Points path{{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}};
    struct TransformCase {
        const char* name;
        // Each case pairs the entity's transform with a plain formula for one point, so path,
        // contour and lead point are all held against the same independent result.
        std::function<void(kestrix::UxDbMachineEngrave*)> apply;
        std::function<XY(XY)> expected;
    };
    const auto mirrorLine = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    // A line along y = 20. It reaches only from x = 0 to 1 while the contour is 10 wide, so
    // mirroring has to treat it as endless: y becomes 2 * 20 - y.
    mirrorLine->set(0, 20, 1, 20);
    const TransformCase cases[] = {
        {"move", [](auto* e) { e->Move(3, -2); },
         [](XY p) {
             return XY{p.x + 3, p.y - 2};
         }},
        {"rotate",
         [](auto* e) {
             e->Rotate(Point({0, 0}).Get(), 90);
         },
         [](XY p) {
             // A positive angle turns counterclockwise: (10, 0) goes to (0, 10).
             return XY{-p.y, p.x};
         }},
        {"mirror", [&](auto* e) { e->mirror(mirrorLine.Get()); },
         [](XY p) {
             return XY{p.x, 40 - p.y};
         }},
        {"scale by 2",
         [](auto* e) {
             e->Scale(Point({1, 1}).Get(), 2, 2);
         },
         [](XY p) {
             // Scaling is about (1, 1) and not the origin: (5, 0) goes to (9, -1).
             return XY{1 + 2 * (p.x - 1), 1 + 2 * (p.y - 1)};
         }},
        {"scale x only",
         [](auto* e) {
             e->Scale(Point({0, 0}).Get(), 3, 1);
         },
         [](XY p) {
             // Different factors for x and y are allowed and must reach the path as well: (5, 0)
             // goes to (15, 0).
             return XY{3 * p.x, p.y};
         }},
    };
    for (const TransformCase& c : cases) {
        // A fresh entity for each case keeps the transforms from adding up.
        const auto entity = EngraveOn(Square(0, 0, 10), path);
        entity->put_ImportPoint(Point({5, 0}).Get());
        c.apply(entity.Get());
        const Points moved = PathPoints(entity.Get());
        ASSERT_EQ(moved.size(), path.size()) << c.name;
        for (size_t i = 0; i < path.size(); ++i) ExpectNear(moved[i], c.expected(path[i]), c.name);
        com::ComPtr<IUxGeEntity2d> contour;
        entity->get_Geometry(contour.Put());
        // The second vertex is checked because the first, (0, 0), stays in place under the
        // rotation and the x scaling and would prove nothing there.
        ExpectNear(PolylinePoints(contour.As<IUxGeCurve2d>().Get())[1], c.expected({10, 0}), c.name);
        com::ComPtr<IUxGePoint2d> lead;
        entity->get_ImportPoint(lead.Put());
        ExpectNear(Read(lead.Get()), c.expected({5, 0}), c.name);
    }
}

TEST_F(EngraveEntity, CloneCopiesEverythingIndependentlyAndClonefromIgnoresOtherClasses) {
    const auto source = EngraveOn(Square(0, 0, 10), {{5, 0}, {10, 0}});
    source->put_Row(4);
    source->put_OffsetCWCol(2.5);
    source->put_ImportPoint(Point({1, 2}).Get());
    com::ComPtr<IExternAttrib> attributes;
    source->get_UxAttribute(attributes.Put());
    attributes->SetAttrib(com::Bstr(u"Lead_Valid"), com::Bstr(u"1"));

    com::ComPtr<IClone> clone;
    ASSERT_EQ(source->Clone(clone.Put()), S_OK);
    // Self() gives a plain pointer that owns nothing; clone keeps the object alive for the rest of
    // the test.
    auto* copy = clone.As<kestrix::IMachineEngraveSelf>()->Self();
    // Comparing records covers the contour, path, points and attributes at once, but not the fill
    // angle, gap and edge flag, which the record does not carry.
    EXPECT_EQ(RecordOf(copy->DefaultInterface()), RecordOf(source->DefaultInterface()));
    // If the clone shared the path with its source, its first point would now be (6, 1).
    source->Move(1, 1);
    EXPECT_EQ(PathPoints(copy), (Points{{5, 0}, {10, 0}}));

    const auto target = Engrave();
    ASSERT_EQ(target->Clonefrom(clone.Get()), S_OK);
    EXPECT_EQ(RecordOf(target->DefaultInterface()), RecordOf(copy->DefaultInterface()));

    const Bytes before = RecordOf(target->DefaultInterface());
    const auto gcode = GCode();
    // A source of another class, like a null one, is ignored without an error. The caller gets
    // S_OK although nothing was copied, so the result code does not tell whether a copy took
    // place.
    EXPECT_EQ(target->Clonefrom(static_cast<IClone*>(gcode.Get())), S_OK);
    EXPECT_EQ(target->Clonefrom(nullptr), S_OK);
    EXPECT_EQ(RecordOf(target->DefaultInterface()), before);
}

TEST_F(EngraveEntity, ArrayBoundStoresAtLeastOneRowAndColumn) {
    const auto entity = EngraveOn(Square(0, 0, 10), {});
    entity->put_IsArray(VARIANT_TRUE);
    // A count of 0 is put in on purpose: the bound has to treat it as one row, and the count reads
    // 1 afterwards.
    entity->put_Row(0);
    entity->put_Column(3);
    entity->put_ColumnOffset(5);
    entity->put_OffsetCWCol(-2);
    com::ComPtr<IUxGeBound2d> bound;
    ASSERT_EQ(entity->GetArrayBound(bound.Put()), S_OK);
    double xMin, xMax, yMin, yMax;
    bound->get(&xMin, &xMax, &yMin, &yMax);
    // Three widths of 10 and two gaps of 5 give xMax = 40. The column shift of -2 lowers yMin from
    // 0 to -2, counted once and not once per column, and the single row leaves yMax at 10.
    EXPECT_EQ((std::vector<double>{xMin, xMax, yMin, yMax}), (std::vector<double>{0, 40, -2, 10}));
    LONG row = 0;
    entity->get_Row(&row);
    EXPECT_EQ(row, 1);
}

// Whatever counts a project holds, the path draws every copy of its contour below the bound of
// copies and, past it, the contour once and the array's outline; it keeps its counts.
TEST_F(EngraveEntity, AnArrayDrawsEveryCopyBelowTheBoundAndItsOutlinePastIt) {
    const auto cases = core_test::ArrayCountCases();
    const auto entity = EngraveOn(Square(0, 0, 10), {});
    entity->put_IsArray(VARIANT_TRUE);
    // With this off and the path empty, the recorded calls are the contour copies and at most one
    // outline, so they can simply be counted.
    entity->put_bShowTechnics(VARIANT_FALSE);
    // The entity has no layer here, so the symbol is handed to Draw.
    const auto symbol = Make<IUxSymbol>(CLSID_UxSymbol);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
        entity->put_Row(c.rows);
        entity->put_Column(c.columns);
        // A new recorder for each case starts the count from zero, while the entity is reused and
        // only its counts change.
        auto display = com::MakeObject<core_test::RecordingDisplay>();
        ASSERT_EQ(entity->Draw(display.Get(), symbol.Get(), 0, 0), S_OK);
        // This must stop the test on a mismatch, because the next check reads the last call and
        // needs the list not to be empty. The outline, where there is one, comes last.
        ASSERT_EQ(display->Calls().size(), c.copies + (c.outlined ? 1 : 0));
        EXPECT_EQ(display->Calls().back().outline, c.outlined);
        LONG rows = 0;
        // Unlike the array bound above, Draw must not store adjusted counts in the entity.
        entity->get_Row(&rows);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(EngraveEntity, ExtensionTakesInThePathAndTheLeadPoints) {
    const auto entity = EngraveOn(Square(0, 0, 10), {{5, -3}, {5, 0}});
    entity->put_ExportPoint(Point({12, 5}).Get());
    com::ComPtr<IUxGeBound2d> bound;
    ASSERT_EQ(entity->GetExtension(bound.Put()), S_OK);
    double xMin, xMax, yMin, yMax;
    bound->get(&xMin, &xMax, &yMin, &yMax);
    // The square alone would give 0 to 10 both ways. The export point at x = 12 moves xMax and the
    // path's end at y = -3 moves yMin.
    EXPECT_EQ((std::vector<double>{xMin, xMax, yMin, yMax}), (std::vector<double>{0, 12, -3, 10}));
}

TEST_F(EngraveEntity, HitAndRectangleTestsLookAtTheContourOnly) {
    const auto entity = EngraveOn(Square(0, 0, 10), {{5, -3}, {5, 0}});
    VARIANT_BOOL hit = VARIANT_TRUE;
    // (5, -2) lies on the path's first segment but 2 units from the contour, far beyond the
    // tolerance of 0.1. The next probe is 0.05 from the bottom side and within it.
    entity->HitTest(Point({5, -2}).Get(), 0.1, &hit);
    EXPECT_EQ(hit, VARIANT_FALSE) << "on the path, off the contour";
    entity->HitTest(Point({5, 0.05}).Get(), 0.1, &hit);
    EXPECT_EQ(hit, VARIANT_TRUE);

    struct RectCase {
        const char* name;
        bool pointGeometry;
        double xMin, xMax, yMin, yMax;
        VARIANT_BOOL expected;
    };
    // The rectangle is tested against the curve and not the area it encloses: a box from 3 to 7
    // lies wholly inside the square and still does not meet it, while one from 8 to 12 crosses the
    // side at x = 10. A point geometry counts when it lies in the box.
    const RectCase cases[] = {
        {"crossing the side", false, 8, 12, 4, 6, VARIANT_TRUE},
        {"inside the square, touching no side", false, 3, 7, 3, 7, VARIANT_FALSE},
        {"apart", false, 20, 30, 20, 30, VARIANT_FALSE},
        {"point geometry in the box", true, -1, 1, -1, 1, VARIANT_TRUE},
    };
    for (const RectCase& c : cases) {
        const auto tested = c.pointGeometry ? Engrave() : EngraveOn(Square(0, 0, 10), {});
        auto rect = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
        rect->set(c.xMin, c.xMax, c.yMin, c.yMax);
        // 2 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that leaves the result
        // unwritten fails in every case.
        VARIANT_BOOL meets = 2;
        ASSERT_EQ(tested->IsIntersectRect(rect.Get(), &meets), S_OK);
        EXPECT_EQ(meets, c.expected) << c.name;
    }
}

TEST_F(EngraveEntity, FillModeOfAnOpenCurveReadsZeroAndOfAPointFails) {
    const auto open = EngraveOn(Polyline({{0, 0}, {10, 0}}), {});
    // Setting a mode on an open curve is accepted, but the getter answers 0, as there is no
    // enclosed area to fill.
    open->put_FillMode(2);
    LONG mode = -1;
    EXPECT_EQ(open->get_FillMode(&mode), S_OK);
    EXPECT_EQ(mode, 0);
    const auto point = Engrave();
    // A point geometry is no curve at all, so here the getter fails with E_POINTER and does not
    // answer 0; callers have to check the result before they use the mode.
    EXPECT_EQ(point->get_FillMode(&mode), E_POINTER);
}

}  // namespace
}  // namespace kestrix_test
