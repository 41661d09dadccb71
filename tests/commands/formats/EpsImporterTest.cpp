// The EPS reader through the factory: the CorelDRAW creator test, the point factor, the text
// matrix, its paint operators and damaged numbers.
#include "commands/formats/postscript/EpsImporter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/commands/formats/ReaderTestSupport.h"

namespace {

using formats_test::ReaderFixture;
using formats_test::XY;

class EpsImporterTest : public ReaderFixture {
protected:
    std::vector<XY> Vertices(size_t item) const {
        std::vector<XY> points;
        for (const auto& v : static_cast<const kestrix::GeoVertexListEntity&>(*items.at(item)).vertices)
            points.emplace_back(v.x, v.y);
        return points;
    }
};

constexpr const char* kCorel = "%!PS-Adobe-2.0 EPSF-2.0\n%%Creator: CorelDRAW 8\n";

TEST_F(EpsImporterTest, CreatorLines) {
    const struct {
        const char* head;
        bool accepted;
    } cases[] = {
        {"%%Creator: CorelDRAW 8\n", true},
        {"%%creator:   coreldraw\n", true},
        {"%%Creator: GPL Ghostscript 1000 (eps2write)\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        ui::ModalScript::Instance().Start();
        const auto path = Write("a.eps", std::string("%!PS\n") + c.head + "0 0 m\n10 0 l\nf\n");
        EXPECT_EQ(Import(path), c.accepted) << c.head;
        const auto messages = Messages();
        EXPECT_EQ(messages.size(), c.accepted ? 0u : 1u) << c.head;
        if (!c.accepted && !messages.empty()) {
            EXPECT_EQ(messages[0], "Only EPS files written by CorelDRAW can be imported!");
        }
        kestrix::FreeGeoEntityList(items);
    }
}

// A square of 100 mm written without its return point: "s", "f" and "@c" close it with a straight
// vertex at the start (an enclosed area), "S" and "F" leave three sides; a square that returns to
// its start gets nothing more.
TEST_F(EpsImporterTest, ClosingPaintersCloseTheLastSide) {
    const std::string threeSides = "0 0 m\n283.464 0 L\n283.464 283.464 L\n0 283.464 L\n";
    const struct {
        std::string path;
        const char* painter;
        size_t vertices;
        double area;
    } cases[] = {
        {threeSides, "s", 5, 10000}, {threeSides, "f", 5, 10000}, {threeSides, "@c", 5, 10000},
        {threeSides, "S", 4, 0},     {threeSides, "F", 4, 0},     {threeSides + "0 0 L\n", "f", 5, 10000},
    };
    for (const auto& c : cases) {
        kestrix::FreeGeoEntityList(items);
        ASSERT_TRUE(Import(Write("square.eps", std::string(kCorel) + c.path + c.painter + "\n"))) << c.painter;
        ASSERT_EQ(items.size(), 1u) << c.painter;
        const auto& square = static_cast<const kestrix::GeoVertexListEntity&>(*items[0]);
        ASSERT_EQ(square.vertices.size(), c.vertices) << c.painter;
        EXPECT_NEAR(std::fabs(square.enclosedArea), c.area, 1e-3) << c.painter;
        if (c.area > 0) {
            EXPECT_EQ(Vertices(0).back(), XY(0.0, 0.0)) << c.painter;
            EXPECT_EQ(square.vertices.back().kind, 0) << c.painter;
        }
    }
}

TEST_F(EpsImporterTest, PointsThroughTheTextMatrix) {
    const auto path = Write("m.eps", std::string(kCorel) +
                                         "283.464 0 m\n283.464 100 L\nF\n"
                                         "[0.5 0 0 0.5 72 144] @tm\n10 20 m\n0 0 l\n@C\n"
                                         "t\n10 20 m\n0 0 l\n@c x\nb\nn\nh\n1 1 1 1 y\n0 0 l\n@c\n");
    ASSERT_TRUE(Import(path));
    ASSERT_EQ(items.size(), 3u);
    const auto first = Vertices(0);
    EXPECT_NEAR(first[0].first, 100.0, 1e-9);
    const auto inMatrix = Vertices(1)[0];
    EXPECT_NEAR(inMatrix.first, 27.16, 0.005);
    EXPECT_NEAR(inMatrix.second, 54.33, 0.005);
    const auto after = Vertices(2);
    EXPECT_NEAR(after[0].first, 3.53, 0.005);
    EXPECT_NEAR(after[0].second, 7.06, 0.005);
    // "@c x", b, n, h and y paint nothing and add nothing; "@c" adds the side back to the start.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2], after[0]);
    EXPECT_EQ(summary.itemCount, 3);

    for (const char* bad : {"nan 0 m", "0 1e999 m", "[1e308 0 0 1e308 0 0] @tm\n1e10 0 m"}) {
        ui::ModalScript::Instance().Start();
        kestrix::FreeGeoEntityList(items);
        EXPECT_FALSE(Import(Write("bad.eps", std::string(kCorel) + bad + "\n"))) << bad;
        ASSERT_EQ(Messages().size(), 1u) << bad;
        EXPECT_TRUE(Messages()[0].starts_with("Invalid file type ! (line ")) << Messages()[0];
        EXPECT_TRUE(items.empty());
    }
}

}  // namespace
