// How a laid-out text goes to the display: filled as one polygon set only when filling is asked for
// and every outline closes, else curve by curve. Reached directly through the static layout library;
// the curves come from libUx.so.
#include <functional>
#include <string>

#include "core/model/entities/text/TextDrawing.h"
#include "tests/core/model/view/RecordingDisplay.h"

namespace {

using namespace core_test;
using ux::text::LaidOutCharacter;
using ux::text::LaidOutText;

com::ComPtr<IUxGeCurve2d> ClosedBox(double x) {
    auto bound = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
    bound->set(x, x + 1, 0, 1);
    com::ComPtr<IUxGePolyline2d> polyline;
    EXPECT_EQ(bound->ConvertToPolyline(polyline.Put()), S_OK);
    return polyline.As<IUxGeCurve2d>();
}

com::ComPtr<IUxGeCurve2d> OpenStroke(double x) {
    auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    line->set(x, 0, x + 1, 1);
    return line.As<IUxGeCurve2d>();
}

struct OutlineDrawingCase {
    const char* name;
    bool fill;
    // One character per entry, 'c' for a closed outline and 'o' for an open stroke.
    std::string outlines;
    bool expectPolygon;
    size_t expectCalls;
};

class GlyphOutlineDrawingCases : public testing::TestWithParam<OutlineDrawingCase> {};

TEST_P(GlyphOutlineDrawingCases, FillsOnlyWhenAskedAndEveryOutlineCloses) {
    const OutlineDrawingCase& c = GetParam();
    LaidOutText laidOut;
    for (size_t i = 0; i < c.outlines.size(); ++i) {
        LaidOutCharacter character;
        character.outlines.push_back(c.outlines[i] == 'c' ? ClosedBox(2.0 * i) : OpenStroke(2.0 * i));
        laidOut.push_back(std::move(character));
    }
    const ux::text::GlyphOutlineDrawing drawing(laidOut, c.fill);
    EXPECT_EQ(drawing.Fills(), c.expectPolygon);

    auto display = com::MakeObject<RecordingDisplay>();
    const auto symbol = Make<IUxSymbol>(CLSID_UxSymbol);
    drawing.Draw(display.Get(), symbol.Get(), 3.0, 4.0);
    ASSERT_EQ(display->Calls().size(), c.expectCalls);
    for (const DrawCall& call : display->Calls()) {
        EXPECT_EQ(call.polygon, c.expectPolygon);
        EXPECT_EQ(call.symbol, symbol.Get());
        EXPECT_EQ(call.x, 3.0);
        EXPECT_EQ(call.y, 4.0);
        if (call.polygon) {
            EXPECT_EQ(call.count, static_cast<LONG>(c.outlines.size()));
        }
    }

    // Without a symbol nothing is drawn.
    display->Clear();
    drawing.Draw(display.Get(), nullptr, 0, 0);
    EXPECT_TRUE(display->Calls().empty());
}

const OutlineDrawingCase kOutlineDrawingCases[] = {
    {"ClosedOutlinesFilledAsOneSet", true, "cc", true, 1},
    {"AnOpenStrokeKeepsEveryOutlineALine", true, "coc", false, 3},
    {"NoFillAskedDrawsCurves", false, "cc", false, 2},
    {"NothingToFill", true, "", false, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, GlyphOutlineDrawingCases, testing::ValuesIn(kOutlineDrawingCases),
                         [](const testing::TestParamInfo<OutlineDrawingCase>& info) { return info.param.name; });

}  // namespace
