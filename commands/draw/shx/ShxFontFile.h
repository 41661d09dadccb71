#pragma once
// A compiled SHX shape or font file (plain shape files, small text fonts, Unicode fonts and big
// fonts for double-byte character sets) and the outline of one shape in it. Only the index and
// the font information are kept; each outline reopens the file and reads just the definitions
// it needs, so that big fonts with thousands of shapes cost nothing until a character is asked
// for. Text is drawn horizontally only: the commands for vertical text are read and skipped.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <vector>

#include "commands/draw/shx/ShxFormat.h"
#include "commands/draw/shx/ShxShapeInterpreter.h"
#include "commands/draw/shx/ShxStroke.h"
#include "platform/ge/Curve2d.h"

namespace kestrix {

class ShxFontFile {
public:
    ShxFontFile() = default;
    virtual ~ShxFontFile() = default;

    // Reads the signature, the index and the font information, replacing what an earlier Load
    // read. False only when the file cannot be opened; a file of another kind, or one whose
    // structure is broken, loads as an empty font.
    bool Load(const std::filesystem::path& path);

    // From the signature line alone: 0 for a shape file, small font or Unicode font, 1 for a
    // big font, -1 for anything else or a file that cannot be opened.
    static int GetFileKind(const std::filesystem::path& path);

    // Appends the outline of the shape, drawn from the origin and scaled so that one unit is the
    // height above the base line. False, with nothing appended, when the shape is not in the
    // font, cannot be read or is malformed.
    bool CalcOutline(uint32_t shapeNumber, std::vector<ShxStroke>& strokes) const;
    // The same outline as curves of the geometry library (polylines and circular arcs), appended
    // to the list, which owns them.
    bool CalcOutline(uint32_t shapeNumber, std::vector<ge::CurvePtr>& curves) const;

    ShxFontKind Kind() const { return header_.kind; }
    const ShxFontInfo& Info() const { return header_.info; }
    const std::vector<ShxIndexEntry>& Index() const { return header_.index; }
    // The first index entry with the number, or null.
    const ShxIndexEntry* FindEntry(uint32_t shapeNumber) const;

private:
    std::optional<ShxDefinition> ReadDefinition(uint32_t shapeNumber) const;
    // The interpreted strokes, or none when the shape is missing or cannot be drawn safely.
    std::vector<ShxStroke> InterpretedStrokes(uint32_t shapeNumber) const;
    // What one unit of the outline is divided by: the height above the base line, or for a font
    // without one the integer just above the shape's largest extent.
    double NormalisingDivisor(const std::vector<ShxStroke>& strokes) const;

    std::filesystem::path path_;
    ShxFontHeader header_;
    // Shape number to the position of its first index entry: text asks for every character, and
    // big fonts hold tens of thousands of shapes.
    std::unordered_map<uint32_t, std::size_t> entryByNumber_;
};

}  // namespace kestrix
