// Glyph boxes of the layout against DejaVu Sans read independently with fontTools: the ink box of
// every printable character is the glyph outline's box in the character cell (ascent plus descent
// is 1), stretched to Width × Height, so it keeps the outline's proportions. The outline's box is
// fontTools' BoundsPen box: the glyf table's stored box also holds the off-curve points, which
// round letters ('o') carry beyond their ink; a contour of one point (an anchor) is no ink. The
// engine's outlines come from a font made 1000
// units high, whose points are whole units: each edge lies within one unit of the cell.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "extensions/marktext/UxDbMarkText.h"
#include "platform/fonts/FontCatalog.h"
#include "tests/platform/fonts/FontTestSupport.h"
#include "tests/support/RunCommand.h"

namespace {

struct InkSize {
    double width = 0.0;
    double height = 0.0;
};

// The ink size of every printable ASCII character of the font, in cells.
std::map<char, InkSize> InkSizes(const std::filesystem::path& font) {
    const std::string script =
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "from fontTools.pens.boundsPen import BoundsPen\n"
        "from fontTools.pens.recordingPen import RecordingPen\n"
        "f = TTFont(sys.argv[1]); gs = f.getGlyphSet(); cmap = f.getBestCmap()\n"
        "cell = f['OS/2'].usWinAscent + f['OS/2'].usWinDescent\n"
        "for c in range(0x21, 0x7f):\n"
        "    rec = RecordingPen(); gs[cmap[c]].draw(rec); pen = BoundsPen(gs); contour = []\n"
        "    for op, args in rec.value:\n"
        "        contour.append((op, args))\n"
        "        if op in ('closePath', 'endPath'):\n"
        "            if len(contour) > 2:\n"
        "                for o, a in contour: getattr(pen, o)(*a)\n"
        "            contour = []\n"
        "    b = pen.bounds\n"
        "    print(c, repr((b[2] - b[0]) / cell), repr((b[3] - b[1]) / cell))\n";
    const auto output =
        testing_support::RunCommand("/usr/bin/python3 -c \"" + script + "\" " + testing_support::Quoted(font));
    std::map<char, InkSize> sizes;
    if (!output) return sizes;
    std::istringstream lines(*output);
    int code = 0;
    InkSize size;
    while (lines >> code >> size.width >> size.height) sizes[static_cast<char>(code)] = size;
    return sizes;
}

TEST(MarkTextOracle, GlyphBoxesKeepTheGlyfProportionsStretchedByWidthOverHeight) {
    ASSERT_TRUE(fonts_test::HasFontTools()) << "python3-fonttools is not installed";
    const auto installed = fonts::FontCatalog::System()->FindFontFile("DejaVu Sans");
    ASSERT_TRUE(installed) << "DejaVu Sans is not installed (fonts-dejavu-core)";
    const std::map<char, InkSize> ink = InkSizes(installed->file);
    ASSERT_EQ(ink.size(), 94u);
    std::string text;
    for (const auto& entry : ink) text += entry.first;

    auto mark = com::MakeObject<marrowby::UxDbMarkText>();
    auto& settings = mark->Settings();
    settings.FontType = 0;
    settings.DefaultName = "DejaVu Sans";
    // Large, so that the curves' flattening (0.01 units) is far below the tolerance.
    settings.Height = 1000.0;
    settings.Width = 600.0;
    mark->Text().Text = text;
    mark->Text().bVariant = 0;
    mark->Regenerate();
    ASSERT_EQ(mark->CharPlacements().size(), text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto& placement = mark->CharPlacements()[k];
        const InkSize& expected = ink.at(text[k]);
        // Two edges, each within one unit of the 1000-unit cell.
        EXPECT_NEAR(placement.width / 600.0, expected.width, 0.002) << text[k];
        EXPECT_NEAR(placement.height / 1000.0, expected.height, 0.002) << text[k];
        // The proportions, to the same rounding, for glyphs large enough to show them.
        if (expected.width > 0.2 && expected.height > 0.2) {
            EXPECT_NEAR(placement.width / placement.height / (expected.width / expected.height * 0.6), 1.0, 0.01)
                << text[k];
        }
    }
}

}  // namespace
