/*
 * Builds a small font in the requested kind, damages its bytes by script, and checks that the
 * reader's answers agree with each other. FuzzFixture gives the bytes and ApplyEdits changes them
 * in memory; the caller writes the result to a file before ExerciseReader loads it. ExerciseReader
 * then passes shape numbers to CheckOutline, whose messages add up in one string, so an empty
 * string means success.
 */
#include "tests/commands/draw/shx/ShxFuzzSupport.h"

#include <algorithm>
#include <array>
#include <variant>

#include "commands/draw/shx/ShxFontFile.h"

namespace shx_test {

using kestrix::ShxFontKind;

namespace {

// Unifont takes the subshape number in two bytes, high byte first, so 65 becomes 07 00 41. The
// zero must not be written for a big font, where 07 00 opens the extended call with a box.
Bytes SubshapeCall(ShxFontKind kind, uint8_t number) {
    if (kind == ShxFontKind::Unifont) return {0x07, 0, number};
    return {0x07, number};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Values that sit on the edges of what the reader checks.
constexpr std::array<uint8_t, 8> kEdgeValues = {0x00, 0x01, 0x07, 0x0E, 0x7F, 0x80, 0xFE, 0xFF};

std::string CheckOutline(const kestrix::ShxFontFile& font, uint32_t number, int& outlinesDrawn) {
    std::vector<kestrix::ShxStroke> outline;
    const bool drawn = font.CalcOutline(number, outline);
    outlinesDrawn += drawn ? 1 : 0;
    // Drawn with an empty list and refused with a filled one are both wrong, so equality here is
    // the failure.
    if (drawn == outline.empty()) return "shape " + std::to_string(number) + ": result disagrees with the list\n";
    std::vector<ge::CurvePtr> curves;
    // This repeats the request on the same reader, so state left over from the first call would
    // show up as a difference too.
    if (font.CalcOutline(number, curves) != drawn || curves.size() != outline.size())
        return "shape " + std::to_string(number) + ": curves differ from the strokes\n";
    for (const auto& stroke : outline) {
        if (!kestrix::IsFinite(stroke)) return "shape " + std::to_string(number) + ": non-finite stroke\n";
        // Full circles come back with a sweep of 6.2831852, just inside the limit. Equal angles
        // pass as well.
        if (const auto* arc = std::get_if<kestrix::ShxArcStroke>(&stroke);
            arc && !(arc->startAngle <= arc->endAngle && arc->endAngle - arc->startAngle <= 6.2831853))
            return "shape " + std::to_string(number) + ": arc sweep out of range\n";
    }
    return {};
}

}  // namespace

Bytes FuzzFixture(ShxFontKind kind) {
    const Bytes pens = {0x01, 0x14, 0x25, 0x03, 2, 0x04, 3,    0x05, 0x08, 3,    0xFD, 0x09, 1,
                        2,    0xFF, 0xFE, 0,    0, 0x06, 0x02, 0x10, 0x01, 0x1C, 0x00, 0x4B};
    // Bulges are signed bytes: 0x81 is -127, so the 0x0D list holds one arc bulging each way
    // before its closing 0, 0.
    const Bytes arcs = {0x0A, 2,    0x34, 0x0A, 1, 0xB4, 0x0B, 0x80, 0x40, 0,   3, 0x12, 0x0B, 0, 0, 1,
                        0,    0x93, 0x0C, 2,    1, 64,   0x0D, 3,    0,    127, 0, 3,    0x81, 0, 0};
    Bytes composite = Concat(
        {{0x0E, 0x14, 0x0E, 0x07, 65}, SubshapeCall(kind, 65), {0x02, 0x08, 4, 0, 0x01}, SubshapeCall(kind, 66)});
    // The box is 3 wide and 4 high against a font width and height of 6, so the scales differ and
    // the arcs of shape 66 are stretched into polylines.
    if (kind == ShxFontKind::BigFont) composite = Concat({composite, {0x07, 0, 0, 66, 1, 2, 3, 4, 0x10}});
    composite.push_back(0x0F);
    TestFontInfo info;
    info.above = 6;
    info.below = 2;
    info.width = 6;
    return FontFileBytes(kind, {{65, pens}, {66, arcs}, {67, composite}, {0x8140, {0x44, 0x07, 67}}}, info);
}

// Keep in step with the shapes in FuzzFixture: the mutation test expects each number to draw on
// the undamaged font.
std::vector<uint32_t> FuzzShapeNumbers() { return {65, 66, 67, 0x8140}; }

Bytes ApplyEdits(Bytes bytes, std::span<const uint8_t> script) {
    for (std::size_t i = 0; i + kEditSize <= script.size(); i += kEditSize) {
        const uint8_t operation = script[i] % 6;
        // The modulus follows the current size and also allows the position just past the end,
        // where an insert appends and a resize changes nothing. With 200 bytes, script bytes 01 02
        // give 258 % 201 = 57. Adding 1 also keeps the modulus from being zero once a resize has
        // emptied the font.
        const std::size_t position = ((script[i + 1] << 8) | script[i + 2]) % (bytes.size() + 1);
        const uint8_t value = script[i + 3];
        const bool inside = position < bytes.size();
        switch (operation) {
        case 0:
            if (inside) bytes[position] = value;
            break;
        case 1:
            if (inside) bytes[position] ^= static_cast<uint8_t>(1u << (value % 8));
            break;
        case 2:
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(position), value);
            break;
        case 3:
            if (inside) bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(position));
            break;
        case 4:
            bytes.resize(position);
            break;
        case 5:
            if (inside) bytes[position] = kEdgeValues[value % kEdgeValues.size()];
            break;
        }
    }
    return bytes;
}

ReaderExercise ExerciseReader(const std::filesystem::path& file, const std::vector<uint32_t>& shapeNumbers) {
    kestrix::ShxFontFile::GetFileKind(file);
    kestrix::ShxFontFile font;
    if (!font.Load(file)) return {"the file could not be opened\n"};
    std::vector<uint32_t> numbers = shapeNumbers;
    // Edits can renumber shapes, so numbers from the loaded index are tried besides the fixed
    // ones. The cap of 8 bounds the work when a damaged count yields a long index; a number found
    // in both lists is simply outlined twice.
    const std::size_t listed = std::min<std::size_t>(font.Index().size(), 8);
    for (std::size_t i = 0; i < listed; ++i) numbers.push_back(font.Index()[i].number);
    ReaderExercise exercise;
    for (uint32_t number : numbers) exercise.problems += CheckOutline(font, number, exercise.outlinesDrawn);
    return exercise;
}

}  // namespace shx_test
