/*
 * Opens one face of a font file with FreeType and hands out its tables, glyph numbers and outlines
 * in design units. Open builds the object: the constructor starts a FreeType library of its own,
 * loads and sizes the face, then calls ReadTables, so a face that comes back is complete. After
 * that the names, format and tables stay fixed, while GlyphIndex and LoadGlyph share the one
 * FreeType face and lock the mutex for it. A caller turns a character into a glyph index first and
 * passes that index to LoadGlyph.
 */
#include "platform/fonts/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>

#include "platform/fonts/FontError.h"
#include "platform/fonts/detail/FreeTypeOutline.h"

namespace fonts {
namespace {

// FreeType's 26.6 fixed point, in which it hands out outline points.
constexpr double kSubpixels = 64.0;

OutlineFormat FormatOf(FT_Face face) {
    const char* format = FT_Get_Font_Format(face);
    if (!format) return OutlineFormat::Other;
    if (std::strcmp(format, "TrueType") == 0) return OutlineFormat::TrueType;
    if (std::strcmp(format, "CFF") == 0) return OutlineFormat::Cff;
    return OutlineFormat::Other;
}

std::string Describe(const std::filesystem::path& file, int faceIndex) {
    return "'" + file.string() + "' (face " + std::to_string(faceIndex) + ")";
}

}  // namespace

void FontFace::LibraryDeleter::operator()(FT_LibraryRec_* library) const { FT_Done_FreeType(library); }
void FontFace::FaceDeleter::operator()(FT_FaceRec_* face) const { FT_Done_Face(face); }

std::shared_ptr<const FontFace> FontFace::Open(const std::filesystem::path& file, int faceIndex) {
    return std::shared_ptr<const FontFace>(new FontFace(file, faceIndex));
}

FontFace::FontFace(std::filesystem::path file, int faceIndex) : file_(std::move(file)), faceIndex_(faceIndex) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) throw FontError("FreeType could not be started");
    library_.reset(library);
    FT_Face face = nullptr;
    // FreeType takes a negative index as a request to probe the file rather than open a face, so
    // it is refused before the call.
    if (faceIndex < 0 || FT_New_Face(library, file_.c_str(), faceIndex, &face) != 0)
        throw FontError("cannot read the font " + Describe(file_, faceIndex));
    // Owned before the checks below, so that a throw from them still releases the face and then
    // the library.
    face_.reset(face);
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        throw FontError("the font " + Describe(file_, faceIndex) + " has no outlines");
    // One pixel per design unit: outlines then come in design units with 1/64 precision, with
    // the fractional coordinates of CFF fonts and the variations of variable fonts applied.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(face->units_per_EM) * 64, 72, 72) != 0)
        throw FontError("cannot size the font " + Describe(file_, faceIndex));
    // Symbol fonts carry only a symbol character map, which FreeType does not choose by itself.
    if (!face->charmap) FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    familyName_ = face->family_name ? face->family_name : "";
    styleName_ = face->style_name ? face->style_name : "";
    format_ = FormatOf(face);
    ReadTables();
}

FontFace::~FontFace() = default;

void FontFace::ReadTables() {
    FT_Face face = face_.get();
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (os2 && os2->version == 0xFFFF) os2 = nullptr;  // FreeType's mark for "no OS/2 table"

    FaceTables& t = tables_;
    t.unitsPerEm = face->units_per_EM;
    t.lineAscender = hhea ? hhea->Ascender : face->ascender;
    t.lineDescender = hhea ? hhea->Descender : face->descender;
    // Without the header, the gap is what the line height leaves over: height 1200, ascender 800
    // and descender -200 give 200, and a negative remainder becomes 0.
    t.lineGap = hhea ? hhea->Line_Gap : std::max(0, face->height - (face->ascender - face->descender));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        t.cellAscent = os2->usWinAscent;
        t.cellDescent = os2->usWinDescent;
    } else {
        t.cellAscent = t.lineAscender;
        t.cellDescent = -t.lineDescender;
    }
    // Keeps the cell height above zero: tables that add up to nothing get one em, all of it above
    // the baseline.
    if (t.cellAscent + t.cellDescent <= 0) {
        t.cellAscent = t.unitsPerEm;
        t.cellDescent = 0;
    }
    // Set before the average width, because AverageLowercaseAdvance falls back to half of it.
    t.maxAdvance = hhea ? hhea->advance_Width_Max : face->max_advance_width;
    t.averageWidth = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : AverageLowercaseAdvance();
    const bool boldStyle = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    t.weight = os2 && os2->usWeightClass > 0 ? os2->usWeightClass : (boldStyle ? 700 : 400);
    t.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}

// The mean advance of the lower-case letters, for fonts whose tables give no average width.
int FontFace::AverageLowercaseAdvance() const {
    long total = 0;
    int count = 0;
    for (char32_t letter = U'a'; letter <= U'z'; ++letter) {
        const FT_UInt glyph = FT_Get_Char_Index(face_.get(), letter);
        FT_Fixed advance = 0;
        // Letters without a glyph or a readable advance drop out of both the sum and the count, so
        // they do not pull the mean down.
        if (glyph == 0 || FT_Get_Advance(face_.get(), glyph, FT_LOAD_NO_SCALE, &advance) != 0) continue;
        total += advance;
        ++count;
    }
    return count > 0 ? static_cast<int>(total / count) : tables_.maxAdvance / 2;
}

std::optional<std::uint32_t> FontFace::GlyphIndex(char32_t character) const {
    std::lock_guard lock(mutex_);
    FT_Face face = face_.get();
    FT_UInt glyph = FT_Get_Char_Index(face, character);
    // Symbol fonts place their glyphs at U+F000 plus the single-byte code.
    const bool symbolMap = face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL;
    // A code such as 0x41 that finds nothing is tried again as 0xF041.
    if (glyph == 0 && symbolMap && character < 0x100) glyph = FT_Get_Char_Index(face, 0xF000 + character);
    if (glyph == 0) return std::nullopt;
    return glyph;
}

std::optional<detail::DesignGlyph> FontFace::LoadGlyph(std::uint32_t glyphIndex, bool embolden) const {
    std::lock_guard lock(mutex_);
    FT_Face face = face_.get();
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return std::nullopt;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
    // FreeType gives this advance in 16.16 pixels, which are design units at the size set in the
    // constructor.
    double advance = static_cast<double>(slot->linearHoriAdvance) / 65536.0;
    if (embolden) {
        // In 26.6 units, cut to a whole number: an em of 1000 gives 64000 / 24 = 2666, about 41.7
        // design units.
        const FT_Pos strength = static_cast<FT_Pos>(face->units_per_EM) * 64 / 24;
        // Thickens the outline in the face's slot itself, so the lock must last until the contours
        // are copied out; the next load replaces it.
        if (FT_Outline_EmboldenXY(&slot->outline, strength, strength) != 0) return std::nullopt;
        advance += static_cast<double>(strength) / kSubpixels;
    }
    return detail::DesignGlyph{detail::ContoursFromFreeType(slot->outline, 1.0 / kSubpixels), advance};
}

}  // namespace fonts
