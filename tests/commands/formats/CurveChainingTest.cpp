#include "commands/formats/CurveChaining.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>

#include "app/shell/progress/ProgressText.h"
#include "commands/base/KestrixModule.h"
#include "commands/base/LibrarySettings.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "tests/commands/base/DrawingFixture.h"

namespace {

using namespace kestrix;
using kestrix_test::XY;

struct Line {
    XY start;
    XY end;
    int layer = 0;  // 0 the first feature layer, 1 another
};

// A chain as indices of the lines, each with its reverse flag.
using ExpectedChain = std::vector<std::pair<int, int>>;

struct ChainCase {
    const char* what;
    std::vector<Line> lines;
    double tolerance;
    std::vector<ExpectedChain> chains;
};

class Chaining : public kestrix_test::DrawingFixture, public testing::WithParamInterface<ChainCase> {
protected:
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
        ChainCase{"OtherLayerLeftOut", {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}, 1}, {{20, 0}, {30, 0}}}, 0.01,
                  {{{0, 0}}, {{2, 0}}}}),
    [](const auto& info) { return std::string(info.param.what); });

class ChainingProgress : public kestrix_test::DrawingFixture {};

TEST_F(ChainingProgress, CancelReturnsTheChainsDoneSoFar) {
    IdList ids;
    for (int n = 0; n < 5; ++n) ids.push_back(Add(kestrix_test::Line({n * 20.0, 0}, {n * 20.0 + 10, 0})));
    ids.push_back(9999);  // finds nothing
    shell::ResourceManager localiser(LibrarySettings(), KestrixResources());
    shell::CProcessingDlg progress(localiser);
    ASSERT_TRUE(progress.Create());
    const std::string third = shell::MakeProgressText("Unite conjoint Lines", 3);
    // The operator presses Cancel while the third chain's seed is shown.
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        auto* label = qobject_cast<QLabel*>(progress.GetDlgItem(shell::CProcessingDlg::kMessageControl));
        if (label && label->text().toStdString() == third) progress.m_cancel = 1;
    });
    operatorHand.start(0);
    std::vector<Chain> chains;
    ChainCurvesByEndPoints(chains, app_.Get(), ids, 0.01, &progress);
    EXPECT_EQ(chains, (std::vector<Chain>{{{ids[0], 0}}, {{ids[1], 0}}}));

    progress.m_cancel = 0;
    operatorHand.stop();
    chains.clear();
    ChainCurvesByEndPoints(chains, app_.Get(), ids, 0.01, &progress);
    EXPECT_EQ(chains.size(), 5u);
}

TEST_F(ChainingProgress, MachineEngraveEntitiesChainAndOtherKindsDoNot) {
    LONG engrave = -1, image = -1;
    AddProbe<kestrix_test::EngraveProbe>(kestrix_test::Line({10, 0}, {20, 0}), open_.Get(), &engrave);
    auto other = AddProbe(kestrix_test::Line({0, 0}, {10, 0}), open_.Get(), &image);
    other->kind = UxDbImageType;
    const LONG line = Add(kestrix_test::Line({20, 0}, {30, 0}));
    std::vector<Chain> chains;
    ChainCurvesByEndPoints(chains, app_.Get(), {image, engrave, line}, 0.01, nullptr);
    EXPECT_EQ(chains, (std::vector<Chain>{{{engrave, 0}, {line, 0}}}));
}

TEST_F(ChainingProgress, TheMachineEngraveEntityChainsWithGeometry) {
    const auto entity = com::MakeObject<kestrix::UxDbMachineEngrave>();
    entity->put_Geometry(kestrix_test::Line({10, 0}, {20, 0}).As<IUxGeEntity2d>().Get());
    const LONG engrave = AddEntity(static_cast<IUxDbEntity*>(entity.Get()), open_.Get());
    const LONG line = Add(kestrix_test::Line({20, 0}, {30, 0}));
    std::vector<Chain> chains;
    ChainCurvesByEndPoints(chains, app_.Get(), {engrave, line}, 0.01, nullptr);
    EXPECT_EQ(chains, (std::vector<Chain>{{{engrave, 0}, {line, 0}}}));
}

}  // namespace
