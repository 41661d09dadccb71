/*
 * Holds ChainCurvesByEndPoints to one rule: a chain starts at the first unused line and takes on,
 * at its front or back, the first other line with an end nearer than the tolerance, reversed where
 * needed. The tests draw lines, pass their ids and compare chains of id and reverse flag; expected
 * chains are written as line indices and translated to ids. Besides fixed cases, a plain scan is
 * the reference for random lines. Further tests cover cancelling through the progress window and
 * which kinds of entity take part.
 */
#include "commands/formats/model/CurveChaining.h"

#include <gtest/gtest.h>

#include <random>

#include <QLabel>
#include <QTimer>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "platform/ge/Point2d.h"
#include "shell/progress/ProgressText.h"
#include "tests/commands/base/DrawingFixture.h"

namespace {

using namespace kestrix;
// Not XY: the reader tests compiled in the same batch take that name for formats_test's pair.
using ChainXY = kestrix_test::XY;

struct Line {
    ChainXY start;
    ChainXY end;
    int layer = 0;  // 0 the first feature layer, 1 another
};

// A chain as indices of the lines, each with its reverse flag.
using ExpectedChain = std::vector<std::pair<int, int>>;

// The order of the chains and of the lines within each one counts, as the comparison is exact.
struct ChainCase {
    const char* what;
    std::vector<Line> lines;
    double tolerance;
    std::vector<ExpectedChain> chains;
};

class Chaining : public kestrix_test::DrawingFixture, public testing::WithParamInterface<ChainCase> {
protected:
    // Ids come back in the order of the lines, so that index i of an expected chain is ids[i]. Any
    // layer other than 0 puts the line on the locked_ layer.
    IdList AddLines(const std::vector<Line>& lines) {
        IdList ids;
        for (const Line& line : lines)
            ids.push_back(Add(kestrix_test::Line(line.start, line.end), line.layer ? locked_.Get() : open_.Get()));
        return ids;
    }
};

TEST_P(Chaining, ChainsFollowTheEndPoints) {
    const auto& c = GetParam();
    const IdList ids = AddLines(c.lines);
    std::vector<Chain> chains;
    ChainCurvesByEndPoints(chains, app_.Get(), ids, c.tolerance, nullptr);
    std::vector<Chain> expected;
    for (const auto& chain : c.chains) {
        expected.emplace_back();
        for (auto [index, reversed] : chain) expected.back().push_back({ids[static_cast<size_t>(index)], reversed});
    }
    EXPECT_EQ(chains, expected);
}

INSTANTIATE_TEST_SUITE_P(
    CurveChaining, Chaining,
    testing::Values(
        ChainCase{"ToleranceZeroAttachesNothing", {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}}, 0.0, {{{0, 0}}, {{1, 0}}}},
        ChainCase{"SmallGap", {{{0, 0}, {10, 0}}, {{10, 0.005}, {20, 0}}}, 0.01, {{{0, 0}, {1, 0}}}},
        ChainCase{"ReversedSecond", {{{0, 0}, {10, 0}}, {{20, 0}, {10, 0}}}, 0.01, {{{0, 0}, {1, 1}}}},
        ChainCase{"GapAtTheToleranceStaysOpen", {{{0, 0}, {10, 0}}, {{10, 0.5}, {20, 0}}}, 0.5, {{{0, 0}}, {{1, 0}}}},
        ChainCase{"TieAttachesByTheEndPoint", {{{0, 0}, {10, 0}}, {{0, 0.004}, {0, -0.004}}}, 0.01, {{{1, 0}, {0, 0}}}},
        ChainCase{"BeforeTheStartReversed", {{{0, 0}, {10, 0}}, {{0, 0}, {-5, 3}}}, 0.01, {{{1, 1}, {0, 0}}}},
        ChainCase{"AfterAttachTheScanRestarts",
                  {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}, {{10, 0}, {20, 0}}},
                  0.01,
                  {{{0, 0}, {2, 0}, {1, 0}}}},
        ChainCase{"OtherLayerLeftOut",
                  {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}, 1}, {{20, 0}, {30, 0}}},
                  0.01,
                  {{{0, 0}}, {{2, 0}}}}),
    [](const auto& info) { return std::string(info.param.what); });

// The chaining rule written as a plain scan over every line for each attach, to hold the indexed
// search to: random lines whose ends fall on a coarse grid, so that many meet, some near both
// ends of a chain, at tolerances from below the grid step to several steps.
std::vector<ExpectedChain> ChainsByScan(const std::vector<Line>& lines, double tolerance) {
    const auto distance = [](ChainXY a, ChainXY b) { return ge::Point2d{a.x, a.y}.distanceTo({b.x, b.y}); };
    std::vector<bool> used(lines.size());
    std::vector<ExpectedChain> chains;
    for (size_t seed = 0; seed < lines.size(); ++seed) {
        if (used[seed]) continue;
        used[seed] = true;
        ChainXY start = lines[seed].start, end = lines[seed].end;
        ExpectedChain chain{{static_cast<int>(seed), 0}};
        for (bool attached = true; attached;) {
            attached = false;
            for (size_t i = 0; i < lines.size() && !attached; ++i) {
                if (used[i]) continue;
                const Line& l = lines[i];
                const double d[] = {distance(start, l.start), distance(start, l.end), distance(end, l.start),
                                    distance(end, l.end)};
                int chosen = 0;
                // The order of these comparisons settles ties: on equal distances the line's end
                // beats its start at the front of the chain, and the front beats the back, since
                // the later tests need a strictly smaller distance.
                if (d[1] <= d[chosen]) chosen = 1;
                if (d[2] < d[chosen]) chosen = 2;
                if (d[3] < d[chosen]) chosen = 3;
                // Strictly smaller, so tolerance 0 attaches nothing, not even ends that coincide.
                if (!(d[chosen] < tolerance)) continue;
                const int index = static_cast<int>(i);
                // The line's own start meets the chain's start, so it is put in front reversed and
                // its far end becomes the new start. For a chain from (0, 0) and a line from (0,
                // 0) to (-5, 3), the start moves to (-5, 3).
                if (chosen == 0) chain.insert(chain.begin(), {index, 1}), start = l.end;
                if (chosen == 1) chain.insert(chain.begin(), {index, 0}), start = l.start;
                if (chosen == 2) chain.push_back({index, 0}), end = l.end;
                if (chosen == 3) chain.push_back({index, 1}), end = l.start;
                used[i] = attached = true;
            }
        }
        chains.push_back(chain);
    }
    return chains;
}

class ChainingAtRandom : public Chaining {};

TEST_F(ChainingAtRandom, TheIndexedSearchFindsWhatAScanFinds) {
    std::mt19937 random(11);
    // Values are 0 to 3.5 in steps of 0.5, plus an offset of 0 to 0.009 in steps of 0.003.
    // Tolerance 0.001 therefore joins only equal points, 0.01 bridges offsets as well, 0.6 reaches
    // the next grid point and 2.5 spans several.
    const auto coordinate = [&] { return (random() % 8) * 0.5 + (random() % 4) * 0.003; };
    for (const double tolerance : {0.001, 0.01, 0.3, 0.6, 2.5}) {
        std::vector<Line> lines;
        for (int n = 0; n < 60; ++n) lines.push_back({{coordinate(), coordinate()}, {coordinate(), coordinate()}});
        // Only this round's ids are passed on, so lines drawn for an earlier tolerance take no
        // part.
        const IdList ids = AddLines(lines);
        std::vector<Chain> chains;
        ChainCurvesByEndPoints(chains, app_.Get(), ids, tolerance, nullptr);
        std::vector<Chain> expected;
        for (const auto& chain : ChainsByScan(lines, tolerance)) {
            expected.emplace_back();
            for (auto [index, reversed] : chain) expected.back().push_back({ids[static_cast<size_t>(index)], reversed});
        }
        EXPECT_EQ(chains, expected) << "tolerance " << tolerance;
    }
}

class ChainingProgress : public kestrix_test::DrawingFixture {};

TEST_F(ChainingProgress, CancelReturnsTheChainsDoneSoFar) {
    IdList ids;
    // Each line is 10 long with a gap of 10 to the next, far over the tolerance, so every line is
    // a chain of its own.
    for (int n = 0; n < 5; ++n) ids.push_back(Add(kestrix_test::Line({n * 20.0, 0}, {n * 20.0 + 10, 0})));
    ids.push_back(9999);  // finds nothing
    shell::ResourceManager localiser(LibrarySettings(), KestrixResources());
    shell::CProcessingDlg progress(localiser);
    ASSERT_TRUE(progress.Create());
    const std::string third = shell::MakeProgressText("Unite conjoint Lines", 3);
    // The operator presses Cancel while the third chain's seed is shown.
    QTimer operatorHand;
    // The timer fires whenever events are processed, so it can act only while the chaining lets
    // the window handle its events. Cancelling at the third seed leaves the two finished chains in
    // the result and drops the third.
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        auto* label = qobject_cast<QLabel*>(progress.GetDlgItem(shell::CProcessingDlg::kMessageControl));
        if (label && label->text().toStdString() == third) progress.m_cancel = 1;
    });
    operatorHand.start(0);
    std::vector<Chain> chains;
    ChainCurvesByEndPoints(chains, app_.Get(), ids, 0.01, &progress);
    EXPECT_EQ(chains, (std::vector<Chain>{{{ids[0], 0}}, {{ids[1], 0}}}));

    // Both the flag and the timer must be put back, or the second run would be cancelled at the
    // same seed. It gives five chains from six ids, the id without an entity adding none.
    progress.m_cancel = 0;
    operatorHand.stop();
    chains.clear();
    ChainCurvesByEndPoints(chains, app_.Get(), ids, 0.01, &progress);
    EXPECT_EQ(chains.size(), 5u);
}

TEST_F(ChainingProgress, MachineEngraveEntitiesChainAndOtherKindsDoNot) {
    LONG engrave = -1, image = -1;
    AddProbe<kestrix_test::EngraveProbe>(kestrix_test::Line({10, 0}, {20, 0}), open_.Get(), &engrave);
    // This line ends where the engrave line starts and stands first in the id list, so it would
    // head the chain if its kind were accepted.
    auto other = AddProbe(kestrix_test::Line({0, 0}, {10, 0}), open_.Get(), &image);
    other->kind = UxDbImageType;
    const LONG line = Add(kestrix_test::Line({20, 0}, {30, 0}));
    std::vector<Chain> chains;
    ChainCurvesByEndPoints(chains, app_.Get(), {image, engrave, line}, 0.01, nullptr);
    EXPECT_EQ(chains, (std::vector<Chain>{{{engrave, 0}, {line, 0}}}));
}

TEST_F(ChainingProgress, TheMachineEngraveEntityChainsWithGeometry) {
    const auto entity = com::MakeObject<kestrix::UxDbMachineEngrave>();
    // The entity gets its geometry before it is added to the drawing; the end points that are
    // chained come from this line.
    entity->put_Geometry(kestrix_test::Line({10, 0}, {20, 0}).As<IUxGeEntity2d>().Get());
    const LONG engrave = AddEntity(static_cast<IUxDbEntity*>(entity.Get()), open_.Get());
    const LONG line = Add(kestrix_test::Line({20, 0}, {30, 0}));
    std::vector<Chain> chains;
    ChainCurvesByEndPoints(chains, app_.Get(), {engrave, line}, 0.01, nullptr);
    EXPECT_EQ(chains, (std::vector<Chain>{{{engrave, 0}, {line, 0}}}));
}

}  // namespace
