/*
 * Tests the command that joins curves whose ends lie within a typed tolerance into composite
 * curves. Combine scripts the tolerance dialog and clicks; without a selection the command works
 * on the whole drawing, otherwise on the selected objects. A joined curve replaces its sources, so
 * the tests look at both sides: the new entity's layer, kind and place in the order, and whether
 * the sources are gone and come back with one undo. The remaining cases cover what must stay
 * untouched: unsuitable layers, curves with nothing to join, refused input, an entity that cannot
 * be created and a run cancelled halfway.
 */
#include "commands/edit/curves/CombineNearestLineCmd.h"

#include <gtest/gtest.h>

#include <cmath>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "tests/commands/edit/CurveCommandFixture.h"
#include "tests/commands/edit/FailingClass.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// Control id of the tolerance field in the command's dialog.
constexpr int kToleranceEdit = 242;

// The four sides of a 100 x 50 rectangle, each end 0.005 short of the next side's start.
const std::vector<std::pair<XY, XY>> kLooseRectangle = {
    {{0, 0}, {100, 0}}, {{100.005, 0}, {100, 50}}, {{100, 50.005}, {0, 50}}, {{0, 49.995}, {0, 0.005}}};

class CombineNearestLine : public CurveCommandFixture {
protected:
    void SetUp() override {
        CurveCommandFixture::SetUp();
        SetSetting("RUNTIMECFG", "CombineLine_TOL", "");
        // Moving the lead's start is switched off, so that joining is tested alone; the test about
        // the lead switches it on.
        SetSetting("RUNTIMECFG", "AdjustStartPt", "0");
    }
    // Ids come back in the order of the lines, which is also their drawing order, so tests can
    // compare the result with Order() directly.
    std::vector<LONG> AddLines(const std::vector<std::pair<XY, XY>>& lines, IUxLayer* layer = nullptr) {
        std::vector<LONG> ids;
        for (const auto& [from, to] : lines) ids.push_back(AddLine(from, to, layer));
        return ids;
    }
    // Runs the command with the tolerance typed into its dialog.
    HRESULT Combine(const char* tolerance) {
        AnswerDialog(IDOK, [=](shell::TemplateDialog& dialog) { Edit(dialog, kToleranceEdit)->setText(tolerance); });
        return MakeCommand<CombineNearestLineCmd>()->OnClick();
    }
    // The start of the lead is a machining property, so it is read from the entity's ITechnicsProp
    // and not from its geometry.
    XY ImportPointOf(LONG id) {
        com::ComPtr<IUxGePoint2d> point;
        Entity(id).As<ITechnicsProp>()->get_ImportPoint(point.Put());
        return Read(point.Get());
    }
};

TEST_F(CombineNearestLine, FourLooseLinesBecomeOneClosedSelectedCurveThatOneUndoTakesBack) {
    const std::vector<LONG> lines = AddLines(kLooseRectangle);
    const LONG point = AddPoint({50, 25});
    // Puts the point between the lines. Undo then has to restore each line to its own place, which
    // putting them all back on top would not do.
    system_->RemoveTo(point, 2);
    const auto order = Order();
    const auto records = Records(lines);
    ASSERT_EQ(Combine("0.01"), S_OK);

    const LONG joined = OnlyCreated();
    EXPECT_EQ(Selected(), std::vector<LONG>{joined});
    EXPECT_EQ(KindOfGeometry(joined), UxCompositeCurve2dType);
    EXPECT_TRUE(IsClosed(joined));
    EXPECT_EQ(LayerOfObject(joined).Get(), open_.Get());
    // The joined curve goes on top, above the point that used to lie between its sources.
    EXPECT_EQ(Order(), (std::vector<LONG>{point, joined}));
    // The accepted tolerance is stored with six decimals, whatever was typed.
    EXPECT_EQ(Setting("RUNTIMECFG", "CombineLine_TOL"), "0.010000");

    EXPECT_TRUE(UndoOnce());
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(Order(), order);
    EXPECT_EQ(Records(lines), records);
}

TEST_F(CombineNearestLine, TheLeadStartsAtTheFirstCornerOnlyWhereTheOutlineTurns) {
    SetSetting("RUNTIMECFG", "AdjustStartPt", "1");
    // Nearly closed half way along the bottom: vertex 0 is straight and vertex 1 is never looked at.
    AddPolyline({{50, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}, {50, 0.005}});
    ASSERT_EQ(Combine("0.01"), S_OK);
    // The corner at (100, 0) is vertex 1 and is passed over, so the lead starts at the next
    // corner, vertex 2.
    EXPECT_EQ(ImportPointOf(OnlyCreated()), (XY{100, 50}));

    // Two halves of a 24-gon turn by 15 degrees at every vertex: the lead keeps its start.
    Events().clear();
    Points first, second;
    // Thirteen points make twelve steps of 15 degrees, half a turn. The second half is the first
    // one mirrored through the centre (150, 100), so each half starts where the other ends.
    for (int k = 0; k <= 12; ++k) {
        const double a = k * M_PI / 12;
        first.push_back({150 + 20 * std::cos(a), 100 + 20 * std::sin(a)});
        second.push_back({150 - 20 * std::cos(a), 100 - 20 * std::sin(a)});
    }
    Select({AddPolyline(first), AddPolyline(second)});
    ASSERT_EQ(Combine("0.01"), S_OK);
    const LONG circle = OnlyCreated();
    // Starts at -1, so that a parameter that was not filled in cannot pass for the expected 0.
    double param = -1;
    Entity(circle).As<ITechnicsProp>()->get_ImportPointParam(&param);
    EXPECT_EQ(param, 0.0);
}

TEST_F(CombineNearestLine, ACurveTheRunWouldNotChangeKeepsItsEntity) {
    const LONG open = AddLine({10, 10}, {60, 10});
    const LONG closed = AddPolyline({{10, 30}, {60, 30}, {60, 80}, {10, 30}});
    const auto records = Records({open, closed});
    // The line has no neighbour and the triangle is closed exactly, so rebuilding them would only
    // change their ids and add an empty undo step.
    ASSERT_EQ(Combine("0.01"), S_OK);
    EXPECT_TRUE(Created().empty());
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(Records({open, closed}), records);

    // Nearly closed: the run closes it, so it is replaced.
    const LONG gap = AddPolyline({{100, 100}, {150, 100}, {150, 150}, {100, 100.005}});
    Select({gap});
    ASSERT_EQ(Combine("0.01"), S_OK);
    const LONG replaced = OnlyCreated();
    EXPECT_FALSE(InDrawing(gap));
    EXPECT_TRUE(IsClosed(replaced));
}

TEST_F(CombineNearestLine, ZeroLengthCurvesAreLeftOutOfTheJoinedCurve) {
    // The middle line starts and ends at (50, 0), where the other two meet.
    AddLines({{{0, 0}, {50, 0}}, {{50, 0}, {50, 0}}, {{50, 0}, {50, 40}}});
    ASSERT_EQ(Combine("0.01"), S_OK);
    const LONG joined = OnlyCreated();
    // Two members from three sources. The line without length is not in the joined curve, but it
    // leaves the drawing with the other sources.
    EXPECT_EQ(MemberCount(GeometryOf(joined).As<IUxGeCompositeCurve2d>().Get()), 2);
    EXPECT_EQ(Order(), std::vector<LONG>{joined});
}

TEST_F(CombineNearestLine, LockedHiddenAndSystemLayersAreLeftAlone) {
    // On each of the three layers lies a pair that meets exactly and would be joined if the layer
    // were not passed over.
    AddLines({{{0, 0}, {50, 0}}, {{50, 0}, {50, 40}}}, locked_.Get());
    AddLines({{{0, 100}, {50, 100}}, {{50, 100}, {50, 140}}}, hidden_.Get());
    AddLines({{{100, 0}, {150, 0}}, {{150, 0}, {150, 40}}}, system_layer_.Get());
    const auto order = Order();
    ASSERT_EQ(Combine("0.01"), S_OK);
    EXPECT_EQ(Order(), order);
    EXPECT_FALSE(CanUndo());

    // Selected, a hidden layer takes part; a locked one still does not.
    Select(order);
    ASSERT_EQ(Combine("0.01"), S_OK);
    // Six lines are selected and a single curve comes out, so the pair on the system layer is left
    // alone even when selected.
    const LONG joined = OnlyCreated();
    EXPECT_EQ(LayerOfObject(joined).Get(), hidden_.Get());
}

TEST_F(CombineNearestLine, EscapeOrABadToleranceChangesNothing) {
    const std::vector<LONG> lines = AddLines(kLooseRectangle);
    SetSetting("RUNTIMECFG", "CombineLine_TOL", "0.02");
    std::string shown;
    AnswerDialog(IDCANCEL, [&](shell::TemplateDialog& dialog) { shown = Text(dialog, kToleranceEdit); });
    EXPECT_EQ(MakeCommand<CombineNearestLineCmd>()->OnClick(), S_OK);
    // The field shows three decimals of the stored value.
    EXPECT_EQ(shown, "0.020");

    for (const char* typed : {"abc", "nan", "inf", "-0.5", "0.01 mm"}) {
        EXPECT_TRUE(RefusedOnOk(MakeCommand<CombineNearestLineCmd>(), [&](shell::TemplateDialog& dialog) {
            Edit(dialog, kToleranceEdit)->setText(typed);
        })) << typed;
    }
    // Still the text written above. An accepted dialog would have stored it with six decimals, so
    // this also rules out that the same value was written again.
    EXPECT_EQ(Setting("RUNTIMECFG", "CombineLine_TOL"), "0.02");
    EXPECT_EQ(Order(), lines);
    EXPECT_FALSE(CanUndo());
}

TEST_F(CombineNearestLine, AnEntityThatCannotBeMadeLeavesTheDrawingAsItWas) {
    const std::vector<LONG> lines = AddLines(kLooseRectangle);
    const auto records = Records(lines);
    // With this setting the joined curve becomes a machining path, so the command needs the very
    // class that fails here.
    SetSetting("TechcisMode", "SupportMachineEngrave", "1");
    // The class fails for as long as this object lives, that is to the end of the test.
    const FailingClass<CLSID_UxDbMachineEngrave> unavailable;
    AnswerDialog(IDOK, [](shell::TemplateDialog& dialog) { Edit(dialog, kToleranceEdit)->setText("0.01"); });
    EXPECT_TRUE(FAILED(MakeCommand<CombineNearestLineCmd>()->OnClick()));
    // The failure has to come with error information, not with a bare code.
    EXPECT_TRUE(TakeErrorInfo());
    // The sources must be back in place with their old records, and the failed attempt must not
    // appear as an undo step.
    EXPECT_EQ(Order(), lines);
    EXPECT_EQ(Records(lines), records);
    EXPECT_FALSE(CanUndo());
}

TEST_F(CombineNearestLine, JoinsMachiningPathsWhenTheyAreAskedFor) {
    SetSetting("TechcisMode", "SupportMachineEngrave", "1");
    AddLines(kLooseRectangle);
    ASSERT_EQ(Combine("0.01"), S_OK);
    EXPECT_TRUE(IsMachineEngrave(OnlyCreated()));
}

TEST_F(CombineNearestLine, ACancelKeepsAndRecordsTheChainsDone) {
    const LibraryStarted library;
    const auto other = AddLayer(50);
    const std::vector<LONG> first = AddLines(kLooseRectangle);
    // On a layer of its own, so that these two lines form a second chain.
    const std::vector<LONG> second = AddLines({{{0, 100}, {50, 100}}, {{50, 100}, {50, 140}}}, other.Get());
    // Marks: the chaining of each layer shows two, the joining of the first chain two, of the second three.
    CancelProgressAt(3);
    // A cancelled run still reports success, since the chains finished before it are kept.
    ASSERT_EQ(Combine("0.01"), S_OK);
    // Dropped before the checks, so that it cannot cancel anything that runs after the command.
    canceller_.reset();
    const LONG joined = OnlyCreated();
    for (LONG id : first) EXPECT_FALSE(InDrawing(id));
    for (LONG id : second) EXPECT_TRUE(InDrawing(id));
    // The kept part is one undo step of its own: the first chain's lines return and the joined
    // curve goes.
    EXPECT_TRUE(UndoOnce());
    EXPECT_FALSE(InDrawing(joined));
    for (LONG id : first) EXPECT_TRUE(InDrawing(id));
}

TEST_F(CombineNearestLine, IsEnabledUnlessTheSelectionOrTheFirstFeatureObjectIsLocked) {
    const auto command = MakeCommand<CombineNearestLineCmd>();
    // An empty drawing offers nothing to join.
    EXPECT_FALSE(IsEnabled(command));
    const LONG locked = AddLine({0, 0}, {10, 0}, locked_.Get());
    EXPECT_FALSE(IsEnabled(command));
    const LONG open = AddLine({0, 10}, {10, 10});
    Select({open});
    EXPECT_TRUE(IsEnabled(command));
    Select({open, locked});
    // One locked object in the selection is enough to disable the command, even next to an open
    // one.
    EXPECT_FALSE(IsEnabled(command));
}

}  // namespace
