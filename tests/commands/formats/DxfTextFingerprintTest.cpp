// The outlines that DXF TEXT and MTEXT import as, pinned bit for bit: one hash over every imported
// item's kind, colour, bounds, area and curve definition (kinds, degrees, knots, control points,
// weights, end points). Work on the curve objects or the layout that should not move a single
// coordinate keeps this hash; a change that moves one on purpose renews the pinned value.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "commands/formats/dxf/DxfImporter.h"
#include "commands/formats/model/MarkTextInterface.h"
#include "platform/com/Runtime.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "tests/commands/formats/DxfTestText.h"
#include "tests/commands/formats/ReaderTestSupport.h"

namespace {

using namespace kestrix;
using formats_test::Pairs;
using formats_test::Section;

// FNV-1a over 64-bit words: doubles by their bits, so that any change shows.
class GeometryHash {
public:
    void Add(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            value_ ^= (word >> (8 * i)) & 0xFF;
            value_ *= 0x100000001B3ull;
        }
    }
    void Add(double number) { Add(std::bit_cast<std::uint64_t>(number)); }
    void Add(const ge::Point2d& point) {
        Add(point.x);
        Add(point.y);
    }
    void AddCurve(const ge::Curve2d& curve) {
        Add(static_cast<std::uint64_t>(curve.type()));
        switch (curve.type()) {
        case ge::EntityId::kCompositeCrv2d: {
            const auto& composite = static_cast<const ge::CompositeCurve2d&>(curve);
            Add(static_cast<std::uint64_t>(composite.numCurves()));
            for (const auto& member : composite.curves()) AddCurve(*member);
            return;
        }
        case ge::EntityId::kNurbCurve2d: {
            const auto& nurb = static_cast<const ge::NurbCurve2d&>(curve);
            Add(static_cast<std::uint64_t>(nurb.degree()));
            for (int i = 0; i < nurb.numKnots(); ++i) Add(nurb.knotAt(i));
            for (int i = 0; i < nurb.numControlPoints(); ++i) Add(nurb.controlPointAt(i));
            for (int i = 0; i < nurb.numWeights(); ++i) Add(nurb.weightAt(i));
            return;
        }
        case ge::EntityId::kLineSeg2d: {
            const auto& line = static_cast<const ge::LineSeg2d&>(curve);
            Add(line.startPoint());
            Add(line.endPoint());
            return;
        }
        default: {
            // Kinds that text outlines do not use today: their ends and interval.
            ge::Point2d point;
            if (curve.hasStartPoint(point)) Add(point);
            if (curve.hasEndPoint(point)) Add(point);
            Add(curve.getInterval().lowerBound());
            Add(curve.getInterval().upperBound());
            return;
        }
        }
    }
    void AddItem(const GeoEntity& item) {
        Add(static_cast<std::uint64_t>(item.itemKind));
        Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(item.colourKey)));
        for (const double value : {item.xMin, item.xMax, item.yMin, item.yMax, item.enclosedArea}) Add(value);
        if (item.itemKind == kGeoCurveItem) {
            const auto& curve = static_cast<const GeoCurveEntity&>(item);
            if (curve.geoCurve) AddCurve(*curve.geoCurve);
        }
    }
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325ull;
};

// TEXTs in DejaVu Sans and in the default style, with rotation, oblique angle, width factor and
// the alignments, and MTEXTs with paragraph breaks, an inline font, a line spacing and an
// attachment point.
std::string TextDrawing() {
    const std::string tables =
        Pairs({{0, "TABLE"}, {2, "STYLE"}, {70, "2"}}) +
        Pairs({{0, "STYLE"}, {2, "DJV"}, {70, "0"}, {40, "0"}, {41, "1"}, {50, "0"}, {3, "DejaVuSans.ttf"}, {4, ""}}) +
        Pairs({{0, "STYLE"},
               {2, "SLANT"},
               {70, "0"},
               {40, "0"},
               {41, "0.8"},
               {50, "12"},
               {3, "DejaVuSans.ttf"},
               {4, ""}}) +
        Pairs({{0, "ENDTAB"}});
    std::string entities;
    const char* const texts[] = {"Lot 000042", "Serial AB-17", "x+y=z (1/2)", "QWERTY qwerty", "0123456789"};
    for (int k = 0; k < 5; ++k) {
        const std::string style = k % 2 ? "SLANT" : "DJV";
        entities += Pairs({{0, "TEXT"},
                           {8, "0"},
                           {62, std::to_string(k + 1)},
                           {10, std::to_string(k * 3.5)},
                           {20, std::to_string(k * 7.25)},
                           {40, std::to_string(2.0 + k * 0.75)},
                           {1, texts[k]},
                           {50, std::to_string(k * 17.5)},
                           {7, style},
                           {72, std::to_string(k % 3)},
                           {11, std::to_string(40.0 + k)},
                           {21, std::to_string(k * 7.25 + 1)}});
    }
    entities += Pairs({{0, "TEXT"},
                       {8, "0"},
                       {10, "-20"},
                       {20, "60"},
                       {40, "5"},
                       {51, "15"},
                       {41, "1.3"},
                       {7, "DJV"},
                       {1, "Oblique gq"}});
    entities += Pairs({{0, "MTEXT"},
                       {8, "0"},
                       {10, "10"},
                       {20, "50"},
                       {40, "4"},
                       {71, "1"},
                       {44, "1.2"},
                       {7, "DJV"},
                       {1, "AB\\PCD{\\fDejaVu Sans|b0|i0;EF}\\Pgh"}});
    entities += Pairs({{0, "MTEXT"},
                       {8, "0"},
                       {10, "70"},
                       {20, "-15"},
                       {40, "3"},
                       {71, "5"},
                       {50, "30"},
                       {7, "SLANT"},
                       {1, "Row one\\PRow two"}});
    return Section("TABLES", tables) + Section("ENTITIES", entities) + Pairs({{0, "EOF"}});
}

class DxfTextFingerprint : public formats_test::ReaderFixture {};

TEST_F(DxfTextFingerprint, TextOutlinesKeepEveryBit) {
    // The mark text of the object-extension library, not a test double.
    com::RevokeClass(kMarkTextClass);
    factory.rules = ReaderRules::Program;
    ASSERT_TRUE(Import(Write("texts.dxf", TextDrawing())));
    ASSERT_GE(items.size(), 8u);
    GeometryHash hash;
    hash.Add(static_cast<std::uint64_t>(items.size()));
    std::uint64_t spans = 0;
    for (const auto& item : items) {
        hash.AddItem(*item);
        if (item->itemKind == kGeoCurveItem) {
            const auto* curve = static_cast<const GeoCurveEntity&>(*item).geoCurve.get();
            if (curve && curve->type() == ge::EntityId::kCompositeCrv2d)
                spans += static_cast<const ge::CompositeCurve2d&>(*curve).numCurves();
        }
    }
    char printed[32];
    std::snprintf(printed, sizeof printed, "0x%016llX", static_cast<unsigned long long>(hash.Value()));
    EXPECT_EQ(std::string(printed), "0xDEEDC9F2414878B2") << items.size() << " items, " << spans << " spans";
}

}  // namespace
