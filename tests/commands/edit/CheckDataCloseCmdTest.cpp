/*
 * Exercises the tool that chains the curves of one layer, closes small gaps between them and marks
 * the distance between a chain's two free ends. Curves have to go through AddData to land on the
 * layer the tool checks; the other helpers of the fixture use different layers. A click leaves its
 * result in three places that the tests compare: the tool's gap markers, the selection, and the
 * geometry together with its undo step. The tool stays active for a whole test, so markers and
 * selection carry over from one run to the next.
 */
#include "commands/edit/check/CheckDataCloseCmd.h"

#include <gtest/gtest.h>

#include "tests/commands/edit/CurveCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class CheckDataClose : public CurveCommandFixture {
protected:
    // The settings are blanked before the tool is activated, so that it starts from its own
    // defaults.
    void SetUp() override {
        CurveCommandFixture::SetUp();
        dataLayer = AddLayer(0);
        SetSetting("CheckDataCloseCmd", "tol", "");
        SetSetting("CheckDataCloseCmd", "AdjustPoint", "");
        tool = Activate<CheckDataCloseCmd>();
    }
    // The tool and the layer are released before the base class takes the drawing down, so that no
    // reference outlives it.
    void TearDown() override {
        tool = nullptr;
        dataLayer = nullptr;
        CurveCommandFixture::TearDown();
    }
    LONG AddData(const Curve& curve) { return Add(curve, dataLayer.Get()); }
    void Run() { EXPECT_EQ(tool->OnClick(), S_OK); }
    std::vector<Points> MarkerSegments() {
        std::vector<Points> segments;
        for (const CloseGapMarker& marker : tool->GapMarkers()) {
            auto curve = marker.segment.As<IUxGeCurve2d>();
            segments.push_back({Start(curve.Get()), End(curve.Get())});
        }
        return segments;
    }
    // Sorted because only the set matters. The tests list the ids in the order of adding, which is
    // ascending.
    std::vector<LONG> SortedSelection() {
        auto ids = Selected();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    com::ComPtr<IUxLayer> dataLayer;
    com::ComPtr<CheckDataCloseCmd> tool;
};

TEST_F(CheckDataClose, ASingleCurveIsMarkedWhenItsEndsLieFurtherApartThanTheTolerance) {
    const struct {
        double gap;
        bool marked;
    } cases[] = {{0.0101, true}, {0.01, false}, {0.0, false}};
    for (const auto& c : cases) {
        system_->Clear();
        const LONG id = AddData(Polyline({{10, 10}, {60, 10}, {60, 60}, {10, 10 + c.gap}}));
        Run();
        EXPECT_EQ(tool->GapMarkers().size(), c.marked ? 1u : 0u) << c.gap;
        EXPECT_EQ(Selected(), c.marked ? std::vector<LONG>{id} : std::vector<LONG>{}) << c.gap;
    }
    // Marking alone records no undo step.
    EXPECT_FALSE(CanUndo());
}

TEST_F(CheckDataClose, TwoLinesGiveOneMarkerBetweenTheirFreeEndsAndMeetExactlyAfterwards) {
    const LONG first = AddData(Line({10, 10}, {50, 10}));
    // The start is 0.004 off the first line's end, which is within the tolerance, so the two lines
    // count as one chain.
    const LONG second = AddData(Line({50.004, 10}, {50, 60}));
    const auto records = Records({first, second});
    Run();
    EXPECT_EQ(MarkerSegments(), (std::vector<Points>{{{10, 10}, {50, 60}}}));
    EXPECT_EQ(SortedSelection(), (std::vector<LONG>{first, second}));
    // The first line moves its end to the second line's start; the second one stays as drawn. The
    // free ends lie much further apart than the tolerance and are marked, not moved.
    EXPECT_EQ(Ends(first), (Points{{10, 10}, {50.004, 10}}));
    EXPECT_EQ(Ends(second), (Points{{50.004, 10}, {50, 60}}));
    EXPECT_FALSE(ElementEvents(ChangeType_ModifyGeo).empty());

    EXPECT_TRUE(UndoOnce());
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(Records({first, second}), records);
}

TEST_F(CheckDataClose, AnArcKeepsItsPlaceAndTheCurveAfterItGivesWay) {
    // A quarter arc from (60, 10) to (50, 20), then a line whose start is a little off its end.
    const LONG arc = AddData(Arc({50, 10}, 10, 0, M_PI / 2));
    const LONG line = AddData(Line({50, 20.005}, {10, 20}));
    const auto arcRecord = Record(arc);
    Run();
    // An arc's end cannot be shifted without changing the arc, so here the later curve moves
    // instead: its start goes from y = 20.005 to 20.
    EXPECT_EQ(Record(arc), arcRecord);
    const XY start = Ends(line)[0];
    EXPECT_NEAR(start.x, 50, 1e-9);
    EXPECT_NEAR(start.y, 20, 1e-9);
}

TEST_F(CheckDataClose, AClosedOutlineGetsAMarkerOfLengthZeroAndWithoutAdjustingNothingChanges) {
    // The setting takes effect although the tool was activated before it was written.
    SetSetting("CheckDataCloseCmd", "AdjustPoint", "0");
    AddData(Line({10, 10}, {60, 10}));
    const LONG b = AddData(Line({60, 10}, {60, 60}));
    const LONG c = AddData(Line({60, 60}, {10, 10}));
    Run();
    ASSERT_EQ(tool->GapMarkers().size(), 1u);
    const auto segment = MarkerSegments().front();
    // The chain runs c, a, b, so its free ends are c's start and b's end, both at (60, 60). A
    // closed outline is therefore marked too, with a segment from that point to itself.
    EXPECT_EQ(segment[0], segment[1]);
    // The chain grows from the first line at both ends: the last line comes before it.
    EXPECT_EQ(SortedSelection(), (std::vector<LONG>{b, c}));
    EXPECT_FALSE(CanUndo());
}

TEST_F(CheckDataClose, TheSelectionEventFiresOnlyWhenTheSelectedSetChanges) {
    const LONG a = AddData(Line({10, 10}, {50, 10}));
    const LONG b = AddData(Line({50, 10}, {50, 60}));
    // Counts over all events since the start of the test, so an unchanged total after the second
    // run means that it fired none.
    const auto selectionEvents = [&] {
        return std::count(Events().begin(), Events().end(), MapEvent{ChangeType_SelectionChange, {}, false});
    };
    Run();
    EXPECT_EQ(selectionEvents(), 1);
    // The same two ids in reverse order: the run has to compare them as a set, or it would fire
    // again.
    Select({b, a});
    Run();
    EXPECT_EQ(selectionEvents(), 1);
}

TEST_F(CheckDataClose, StaysDisabledWithoutTheDataLayerOrACurve) {
    // The layer exists already, but it is empty.
    EXPECT_FALSE(IsEnabled(tool));
    AddPoint({5, 5});
    EXPECT_FALSE(IsEnabled(tool));
    AddData(Line({0, 0}, {10, 0}));
    EXPECT_TRUE(IsEnabled(tool));
    // No layer has the code 77, so the tool is disabled although its curve is still in the
    // drawing. A click in that state succeeds and marks nothing.
    tool->put_DataLayerCode(77);
    EXPECT_FALSE(IsEnabled(tool));
    Run();
    EXPECT_TRUE(tool->GapMarkers().empty());
}

TEST_F(CheckDataClose, MarkersShowUntilTheToolIsDeactivated) {
    AddData(Line({10, 10}, {50, 10}));
    Run();
    // A lone line is a chain of its own, with free ends 40 apart.
    EXPECT_EQ(tool->GapMarkers().size(), 1u);
    VARIANT_BOOL done = VARIANT_FALSE;
    EXPECT_EQ(tool->Deactivate(&done), S_OK);
    EXPECT_TRUE(tool->GapMarkers().empty());
}

}  // namespace
