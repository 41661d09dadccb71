#pragma once
// The TrueType outline engine (engine 0 of the font manager): one character of an installed
// outline font as one Bezier chain per contour, in the character cell of a font made 1000 units
// high, lifted by the font's descent and divided by 1000, so that the cell runs from y = 0 (the
// descent line) to y = 1.
//
// Glyphs come through the font cache, with the logical font the Windows build made (normal weight,
// upright, Swiss family); a face that is not installed is stood in for by the font configuration's
// choice for the name. Fonts with cubic (CFF) outlines are listed and drawn too: the cache hands
// their outlines as quadratic splines.
#include <string>
#include <vector>

#include "extensions/text/FontEngine.h"

namespace fonts {
class FontCache;
}

namespace marrowby {

class CTrueTypeFontEngine : public CFontEngine {
public:
    // Over the shared font cache of the installed fonts.
    CTrueTypeFontEngine();
    // Over a cache of the caller's (fonts of a test folder); the cache outlives the engine.
    explicit CTrueTypeFontEngine(fonts::FontCache& cache);

    BOOL GetOutline(std::string_view character, ISet** outline) override;
    // The big font is ignored: TrueType faces carry their double-byte characters themselves.
    void SetFont(const std::string& fontName, const std::string& bigFontName) override;
    // Flag 0 (the big-font list) and a valid index answer TRUE with an empty name.
    BOOL GetFontName(std::int32_t listFlag, std::int32_t index, std::string& name) override;
    // The family count for a non-zero flag, else 0; always TRUE.
    BOOL GetFontCount(std::int32_t listFlag, std::int32_t& count) override;
    BOOL GetEngineType(std::int32_t& type) override;

    const std::string& FaceName() const { return faceName_; }

private:
    void EnumTrueTypeFamilies();

    fonts::FontCache& cache_;
    std::string faceName_;
    // Each installed family once, whatever its case, in the font list's order.
    std::vector<std::string> families_;
};

}  // namespace marrowby
