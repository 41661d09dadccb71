/*
 * Builds SHX font files as byte vectors and compares the strokes read back from them.
 * FontFileBytes picks the writer for a file kind; each writer puts a signature, counts and the
 * font information ahead of or among the shape definitions, and WriteBytes stores the result on
 * disk. Sizes and offsets are computed from the bytes themselves, so names and codes can change
 * freely. On the checking side, Poly and Arc make the expected strokes and CompareStrokes turns a
 * mismatch into readable text.
 */
#include "tests/commands/draw/shx/ShxTestFonts.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace shx_test {

using kestrix::ShxArcStroke;
using kestrix::ShxFontKind;
using kestrix::ShxPoint;
using kestrix::ShxPolylineStroke;
using kestrix::ShxStroke;

namespace {

// Low byte first, so 0x142 is written as 0x42, 0x01. Bits above the sixteenth are dropped, so
// shape numbers and sizes have to stay below 65536.
void Put16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// The low half comes first too: 0x00012345 becomes 45 23 01 00.
void Put32(Bytes& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void PutText(Bytes& out, std::string_view text) {
    // Appended through resize: GCC 12 at -O3 takes insert() into an empty vector for an overflow.
    const std::size_t at = out.size();
    out.resize(at + text.size());
    std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

void PutSignature(Bytes& out, std::string_view signature) {
    PutText(out, signature);
    PutText(out, "\r\n\x1a");
}

// Name, its zero, the byte code and the closing 0.
Bytes NamedDefinition(const TestShape& shape) {
    Bytes definition;
    PutText(definition, shape.name);
    definition.push_back(0);
    definition.insert(definition.end(), shape.code.begin(), shape.code.end());
    definition.push_back(0);
    return definition;
}

// The name's zero and four bytes follow the name, so "testfont" gives 13 bytes. Without a width
// the last byte is 0, which keeps the block the same length in both uses.
Bytes InfoBlock(const TestFontInfo& info, bool withWidth) {
    Bytes block;
    PutText(block, info.name);
    block.insert(block.end(), {0, info.above, info.below, info.modes});
    block.push_back(withWidth ? info.width : 0);
    return block;
}

}  // namespace

// The index holds only numbers and sizes, no offsets. A definition is found by adding up the sizes
// before it, so the definitions must follow in exactly the order of the index.
Bytes ShapesFileBytes(const std::vector<TestShape>& shapes, const TestFontInfo& info, bool textFont) {
    std::vector<std::pair<uint32_t, Bytes>> definitions;
    // Has to come first, as number 0, for the file to count as a text font.
    if (textFont) definitions.emplace_back(0, InfoBlock(info, false));
    // Start values for the search. Shapes may be given in any order, and the tests put 65 after
    // 66.
    uint32_t lowest = 0xFFFF, highest = 0;
    for (const auto& shape : shapes) {
        definitions.emplace_back(shape.number, NamedDefinition(shape));
        lowest = std::min(lowest, shape.number);
        highest = std::max(highest, shape.number);
    }
    Bytes out;
    PutSignature(out, "AutoCAD-86 shapes 1.0");
    Put16(out, textFont ? 0 : lowest);
    Put16(out, highest);
    Put16(out, static_cast<uint32_t>(definitions.size()));
    for (const auto& [number, bytes] : definitions) {
        Put16(out, number);
        Put16(out, static_cast<uint32_t>(bytes.size()));
    }
    for (const auto& definition : definitions)
        out.insert(out.end(), definition.second.begin(), definition.second.end());
    return out;
}

// There is no index here: each definition directly follows its own number and size. The shape's
// name is not used, as an empty one is written instead.
Bytes UnifontFileBytes(const std::vector<TestShape>& shapes, const TestFontInfo& info) {
    Bytes out;
    PutSignature(out, "AutoCAD-86 unifont 1.0");
    Put32(out, static_cast<uint32_t>(shapes.size() + 1));
    // The 7 counts the name's zero and the six bytes after it, so it must change with the list
    // written below.
    Put16(out, static_cast<uint32_t>(info.name.size() + 7));
    PutText(out, info.name);
    out.insert(out.end(), {0, info.above, info.below, info.modes, info.encoding, 0, 0});
    for (const auto& shape : shapes) {
        Put16(out, shape.number);
        // The 2 covers the empty name's zero and the closing 0.
        Put16(out, static_cast<uint32_t>(shape.code.size() + 2));
        out.push_back(0);  // the empty name
        out.insert(out.end(), shape.code.begin(), shape.code.end());
        out.push_back(0);
    }
    return out;
}

// Unlike the other kinds, the index gives each definition's offset from the start of the file, so
// the sizes must be known before the definitions are written.
Bytes BigFontFileBytes(const std::vector<TestShape>& shapes, const TestFontInfo& info) {
    const Bytes infoBlock = InfoBlock(info, true);
    Bytes out;
    PutSignature(out, "AutoCAD-86 bigfont 1.0");
    Put16(out, static_cast<uint32_t>(shapes.size() + 1));
    Put16(out, 0);
    Put16(out, 1);  // one escape range
    Put16(out, 0x81);
    Put16(out, 0xFE);
    // An index entry takes 8 bytes: number, size and a four-byte offset. With one shape the header
    // is 35 bytes, so the index ends at 35 + 16 = 51, where the information block starts; a
    // 13-byte block puts the first shape at 64. This must be computed before the first entry is
    // added, because it uses the current size.
    const auto indexEnd = static_cast<uint32_t>(out.size() + 8 * (shapes.size() + 1));
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(infoBlock.size()));
    Put32(out, indexEnd);
    uint32_t offset = indexEnd + static_cast<uint32_t>(infoBlock.size());
    std::vector<Bytes> definitions;
    for (const auto& shape : shapes) {
        definitions.push_back(NamedDefinition(shape));
        Put16(out, shape.number);
        Put16(out, static_cast<uint32_t>(definitions.back().size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(definitions.back().size());
    }
    out.insert(out.end(), infoBlock.begin(), infoBlock.end());
    for (const auto& definition : definitions) out.insert(out.end(), definition.begin(), definition.end());
    return out;
}

Bytes FontFileBytes(ShxFontKind kind, const std::vector<TestShape>& shapes, const TestFontInfo& info) {
    switch (kind) {
    case ShxFontKind::Shapes:
        return ShapesFileBytes(shapes, info);
    case ShxFontKind::Unifont:
        return UnifontFileBytes(shapes, info);
    case ShxFontKind::BigFont:
        return BigFontFileBytes(shapes, info);
    case ShxFontKind::None:
        break;
    }
    throw std::invalid_argument("no file kind");
}

std::filesystem::path WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    // Binary mode keeps the signature's line end and the shape codes from being translated on
    // Windows.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open as well, since writing to an unopened stream leaves it failed.
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return path;
}

// The result ends up in test names, so it may hold only letters and digits.
const char* KindName(ShxFontKind kind) {
    switch (kind) {
    case ShxFontKind::Shapes:
        return "Shapes";
    case ShxFontKind::Unifont:
        return "Unifont";
    case ShxFontKind::BigFont:
        return "BigFont";
    case ShxFontKind::None:
        break;
    }
    return "None";
}

namespace {

void DescribeStroke(std::ostream& out, const ShxStroke& stroke) {
    if (const auto* polyline = std::get_if<ShxPolylineStroke>(&stroke)) {
        out << "polyline";
        for (const auto& p : polyline->points) out << " (" << p.x << ", " << p.y << ")";
        return;
    }
    const auto& arc = std::get<ShxArcStroke>(stroke);
    out << "arc centre (" << arc.center.x << ", " << arc.center.y << ") radius " << arc.radius << " from "
        << arc.startAngle << " to " << arc.endAngle;
}

// A NaN on either side makes the comparison false, so it counts as a mismatch.
bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }
bool Near(const ShxPoint& a, const ShxPoint& b, double tolerance) {
    return Near(a.x, b.x, tolerance) && Near(a.y, b.y, tolerance);
}

// Points are compared in drawing order and angles as plain numbers: a reversed polyline, or an arc
// shifted by a full turn, does not match.
bool StrokesNear(const ShxStroke& a, const ShxStroke& b, double tolerance) {
    if (a.index() != b.index()) return false;
    if (const auto* pa = std::get_if<ShxPolylineStroke>(&a)) {
        const auto& pb = std::get<ShxPolylineStroke>(b);
        if (pa->points.size() != pb.points.size()) return false;
        for (std::size_t i = 0; i < pa->points.size(); ++i)
            if (!Near(pa->points[i], pb.points[i], tolerance)) return false;
        return true;
    }
    const auto& aa = std::get<ShxArcStroke>(a);
    const auto& ab = std::get<ShxArcStroke>(b);
    return Near(aa.center, ab.center, tolerance) && Near(aa.radius, ab.radius, tolerance) &&
           Near(aa.startAngle, ab.startAngle, tolerance) && Near(aa.endAngle, ab.endAngle, tolerance);
}

}  // namespace

std::string Describe(const std::vector<ShxStroke>& strokes) {
    std::ostringstream out;
    // The default of six digits would print 2.828427 and 2.828429 alike and hide a difference just
    // above the tolerance.
    out.precision(10);
    if (strokes.empty()) out << "  (no strokes)\n";
    for (const auto& stroke : strokes) {
        out << "  ";
        DescribeStroke(out, stroke);
        out << "\n";
    }
    return out.str();
}

std::string CompareStrokes(const std::vector<ShxStroke>& actual, const std::vector<ShxStroke>& expected,
                           double tolerance) {
    bool same = actual.size() == expected.size();
    // Stops at the first mismatch, and does not run at all when the counts differ, so neither list
    // is read past its end.
    for (std::size_t i = 0; same && i < actual.size(); ++i) same = StrokesNear(actual[i], expected[i], tolerance);
    if (same) return {};
    return "got:\n" + Describe(actual) + "expected:\n" + Describe(expected);
}

ShxStroke Poly(std::vector<ShxPoint> points) { return ShxPolylineStroke{std::move(points)}; }

ShxStroke Arc(double cx, double cy, double radius, double startAngle, double endAngle) {
    return ShxArcStroke{{cx, cy}, radius, startAngle, endAngle};
}

}  // namespace shx_test
