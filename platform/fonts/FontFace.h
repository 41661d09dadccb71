#pragma once
// One face of a font file, opened with FreeType. It answers in the font's design units; ScaledFont
// turns them into device units for a size.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/fonts/detail/DesignOutline.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace fonts {

enum class OutlineFormat {
    TrueType,  // quadratic outlines (glyf)
    Cff,       // cubic outlines (CFF, OpenType with PostScript outlines)
    Other,     // other scalable formats FreeType reads (Type 1, ...), cubic
};

// Values of the font's tables that text and glyph metrics are made from, in design units.
struct FaceTables {
    int unitsPerEm = 0;
    // The cell: ascent and descent that together make a logical font's cell height (the OS/2
    // table's Windows ascent and descent; the horizontal header's when those are missing).
    int cellAscent = 0;
    int cellDescent = 0;  // positive below the baseline
    // The horizontal header's typographic ascent, descent (negative) and line gap.
    int lineAscender = 0;
    int lineDescender = 0;
    int lineGap = 0;
    int averageWidth = 0;
    int maxAdvance = 0;
    int weight = 400;
    bool italic = false;
};

class FontFace {
public:
    // Throws FontError when the file cannot be read as a scalable font or has no such face.
    static std::shared_ptr<const FontFace> Open(const std::filesystem::path& file, int faceIndex = 0);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::filesystem::path& File() const { return file_; }
    int FaceIndex() const { return faceIndex_; }
    const std::string& FamilyName() const { return familyName_; }
    const std::string& StyleName() const { return styleName_; }
    OutlineFormat Format() const { return format_; }
    const FaceTables& Tables() const { return tables_; }

    // The glyph that shows the character, none when the font has no glyph for it.
    std::optional<std::uint32_t> GlyphIndex(char32_t character) const;

    // The glyph's outline and advance in design units; `embolden` thickens the strokes (and widens
    // the advance) by a 24th of the em, for a bold face made from a regular one. None when the
    // glyph's data cannot be read.
    std::optional<detail::DesignGlyph> LoadGlyph(std::uint32_t glyphIndex, bool embolden) const;

private:
    struct LibraryDeleter {
        void operator()(FT_LibraryRec_* library) const;
    };
    struct FaceDeleter {
        void operator()(FT_FaceRec_* face) const;
    };

    FontFace(std::filesystem::path file, int faceIndex);
    void ReadTables();
    int AverageLowercaseAdvance() const;

    std::filesystem::path file_;
    int faceIndex_ = 0;
    // Declared before the face: the library must outlive it.
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library_;
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face_;
    std::string familyName_;
    std::string styleName_;
    OutlineFormat format_ = OutlineFormat::Other;
    FaceTables tables_;
    // A FreeType face is not safe for use from two threads; loading a glyph writes its slot.
    mutable std::mutex mutex_;
};

}  // namespace fonts
