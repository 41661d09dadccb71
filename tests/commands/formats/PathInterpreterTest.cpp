// The shared path interpreter of the Illustrator and EPS readers, driven line by line with the
// identity mapping: path layouts of both dialects, the current-point text rule, colours, the
// filter, and numbers that make a file unreadable.
#include "commands/formats/io/PathInterpreter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "shell/settings/TextLines.h"

namespace {

using kestrix::PathDialect;
using kestrix::PathInterpreter;
using kestrix::PathPass;
using VertexRow = std::tuple<double, double, int>;

struct PathRun {
    kestrix::GeoEntityList items;
    kestrix::ImportData summary;
    std::vector<int32_t> colours;
    bool fault = false;
};

// Feeds the lines through one pass; "f" and "n" paint and discard as a reader's operators would.
void Feed(PathInterpreter& interpreter, const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        std::vector<std::string> tokens;
        shell::SplitWords(line, tokens);
        if (interpreter.Interpret(tokens)) continue;
        if (interpreter.PathOpen() && tokens.size() == 1 && tokens[0] == "f") interpreter.FinishPath();
        if (interpreter.PathOpen() && tokens.size() == 1 && tokens[0] == "n") interpreter.DiscardPath();
    }
}

// Both passes over the lines; the run's summary is not movable, so it is built in place.
std::unique_ptr<PathRun> RunPasses(PathDialect dialect, const std::vector<std::string>& lines, int32_t filter = -1) {
    auto owned = std::make_unique<PathRun>();
    auto& run = *owned;
    PathInterpreter interpreter(dialect, [](double x, double y) { return ge::Point2d(x, y); });
    interpreter.StartPass(PathPass::Summary, &run.summary, nullptr, -1, 1234);
    Feed(interpreter, lines);
    run.colours = interpreter.ColourList();
    interpreter.StartPass(PathPass::Reading, nullptr, &run.items, filter, 0);
    Feed(interpreter, lines);
    run.fault = interpreter.NumberFault();
    return owned;
}

std::vector<VertexRow> RowsOf(const kestrix::GeoEntity& item) {
    std::vector<VertexRow> rows;
    for (const auto& v : static_cast<const kestrix::GeoVertexListEntity&>(item).vertices)
        rows.emplace_back(v.x, v.y, v.kind);
    return rows;
}

TEST(PathInterpreter, PathLayouts) {
    const struct {
        PathDialect dialect;
        std::vector<std::string> lines;
        std::vector<VertexRow> vertices;
    } cases[] = {
        {PathDialect::Illustrator,
         {"0 0 m", "10 0 l", "10 10 L", "f"},
         {{0, 0, 0}, {0, 0, 1}, {10, 0, 1}, {10, 0, 1}, {10, 0, 1}, {10, 10, 1}, {10, 10, 1}}},
        {PathDialect::Eps, {"0 0 m", "10 0 l", "10 10 l", "f"}, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
        {PathDialect::Eps,
         {"0 0 m", "10 0 l", "20 0 10 10 0 10 c", "f"},
         {{0, 0, 0}, {10, 0, 0}, {20, 0, 1}, {10, 10, 1}, {0, 10, 1}}},
        // The same text as the current point is no segment; the same value in other text is one.
        {PathDialect::Eps, {"10 0 m", "10 0 l", "10.0 0 l", "f"}, {{10, 0, 0}, {10, 0, 0}}},
        // v starts at the current point's text, y ends on its second point twice (Illustrator only).
        {PathDialect::Illustrator,
         {"1 2 m", "3 4 5 6 v", "7 8 9 1 Y", "f"},
         {{1, 2, 0}, {1, 2, 1}, {3, 4, 1}, {5, 6, 1}, {7, 8, 1}, {9, 1, 1}, {9, 1, 1}}},
        {PathDialect::Eps, {"1 2 m", "3 4 5 6 v", "7 8 9 1 y", "f"}, {{1, 2, 0}, {1, 2, 1}, {3, 4, 1}, {5, 6, 1}}},
        // A second moveto adds a start vertex; short operators and a comment moveto are ignored.
        {PathDialect::Illustrator, {"0 0 m", "5 l", "1 2 3 4 5 c", "%7 7 m", "2 2 m", "f"}, {{0, 0, 0}, {2, 2, 0}}},
        {PathDialect::Eps, {"%7 7 m", "100] 0 l", "f"}, {{0, 7, 0}, {100, 0, 0}}},
        // No path without a moveto; a lone moveto is dropped; a discarded path gives nothing.
        {PathDialect::Eps, {"10 0 l", "f", "1 1 m", "f", "1 1 m", "2 2 l", "n", "f"}, {}},
    };
    for (const auto& c : cases) {
        const auto run = RunPasses(c.dialect, c.lines);
        const bool expectItem = !c.vertices.empty();
        ASSERT_EQ(run->items.size(), expectItem ? 1u : 0u) << c.lines[1];
        EXPECT_EQ(run->summary.itemCount, expectItem ? 1 : 0);
        EXPECT_EQ(run->summary.fileLength, 1234);
        if (expectItem) {
            EXPECT_EQ(RowsOf(*run->items[0]), c.vertices) << c.lines[1];
        }
    }
}

TEST(PathInterpreter, ColoursAndTheFilter) {
    const struct {
        std::vector<std::string> lines;
        int32_t filter;
        std::vector<int32_t> itemColours;
        std::vector<int32_t> colourList;
    } cases[] = {
        {{"1.5 0.2 0 XA", "0 0 m", "1 1 l", "f"}, -1, {0x0033FF}, {0x0033FF}},
        {{"0 0 0 1 K", "0 0 m", "1 1 l", "f", "0 0 0 0 K", "0 0 m", "1 1 l", "f"},
         -1,
         {0x000000, 0xFFFFFF},
         {0x000000, 0xFFFFFF}},
        {{"0.5 0 0 0.7 K", "0 0 m", "1 1 l", "f"}, -1, {0x4C4C00}, {0x4C4C00}},
        // Only exact operators with their token count change the colour.
        {{"1 0 0 XA", "0 1 0 0 k", "0 0 1 0 XA", "0 0 m", "1 1 l", "f"}, -1, {0x0000FF}, {0x0000FF}},
        // The colour at paint time decides, and the filter picks by it.
        {{"0 0 m", "1 0 0 XA", "1 1 l", "f"}, -1, {0x0000FF}, {0x0000FF}},
        {{"1 0 0 XA", "0 0 m", "1 1 l", "f", "0 1 0 XA", "0 0 m", "1 1 l", "f", "1 0 0 XA"},
         255,
         {0x0000FF},
         {0x0000FF, 0x00FF00}},
        {{"1 0 0 XA", "0 0 m", "1 1 l", "f", "0 1 0 XA", "0 0 m", "1 1 l", "f"},
         -1,
         {0x0000FF, 0x00FF00},
         {0x0000FF, 0x00FF00}},
    };
    for (const auto& c : cases) {
        const auto run = RunPasses(PathDialect::Eps, c.lines, c.filter);
        std::vector<int32_t> colours;
        for (const auto& item : run->items) colours.push_back(item->colourKey);
        EXPECT_EQ(colours, c.itemColours) << c.lines[0];
        EXPECT_EQ(run->colours, c.colourList) << c.lines[0];
    }
}

TEST(PathInterpreter, SummaryBoundsAndNumberFaults) {
    const auto run = RunPasses(PathDialect::Illustrator, {"-5 2 m", "30 -4 l", "f", "1 1 m", "f"});
    EXPECT_EQ(run->summary.itemCount, 1);
    EXPECT_DOUBLE_EQ(run->summary.xmin, -5.0);
    EXPECT_DOUBLE_EQ(run->summary.xmax, 30.0);
    EXPECT_DOUBLE_EQ(run->summary.ymin, -4.0);
    EXPECT_DOUBLE_EQ(run->summary.ymax, 2.0);
    EXPECT_FALSE(run->fault);

    for (const char* line : {"nan 0 m", "0 1e999 m", "2e9 0 m", "0 0 inf XA", "0 0 0 -nan K"})
        EXPECT_TRUE(RunPasses(PathDialect::Eps, {line})->fault) << line;
    EXPECT_FALSE(RunPasses(PathDialect::Eps, {"1e9 -1e9 m", "12abc 0 l", "x 0 l"})->fault);
}

}  // namespace
