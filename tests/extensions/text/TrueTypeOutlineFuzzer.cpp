// libFuzzer entry: the input is a font file, read the way the TrueType engine reads one: the face
// opened, made 1000 units high, and every printable ASCII character's outline converted to Bezier
// chains in the cell. A file that cannot be read must say so; a chain that is converted must be a
// start point and whole segments of finite points.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/model/entities/text/TrueTypeOutline.h"
#include "platform/fonts/FontCatalog.h"
#include "platform/fonts/FontError.h"
#include "platform/fonts/ScaledFont.h"
#include "tests/support/FuzzSupport.h"

namespace {

std::vector<fuzz_support::Bytes> Seeds() {
    std::vector<fuzz_support::Bytes> seeds;
    for (const char* family : {"DejaVu Sans", "DejaVu Sans Mono"}) {
        const auto font = fonts::FontCatalog::System()->FindFontFile(family);
        if (!font) continue;
        std::ifstream in(font->file, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

void CheckChains(const std::vector<ux::text::BezierChain>& chains) {
    for (const ux::text::BezierChain& chain : chains) {
        if (chain.size() < 4 || chain.size() % 3 != 1) fuzz_support::Fault("a chain is not whole segments");
        for (const ux::text::ChainPoint& point : chain)
            if (!std::isfinite(point.x) || !std::isfinite(point.y)) fuzz_support::Fault("a chain point is not finite");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path file = fuzz_support::UniqueFile(".ttf");
    fuzz_support::WriteFile(file, {data, size});
    try {
        const fonts::ScaledFont font(fonts::FontFace::Open(file), ux::text::kGlyphCellHeight);
        const std::int32_t descent = font.Metrics().descent;
        for (char32_t character = 0x20; character < 0x7F; ++character) {
            const fonts::GlyphOutline outline = font.Outline(character);
            if (outline.status != fonts::GlyphStatus::Found && !outline.contours.empty())
                fuzz_support::Fault("a glyph that was not found has contours");
            CheckChains(ux::text::ChainsFromNativeContours(outline.contours, descent));
        }
    } catch (const fonts::FontError&) {
        // A file that is no font, said so.
    }
    return 0;
}
