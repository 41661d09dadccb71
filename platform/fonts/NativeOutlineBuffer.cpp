/*
 * Serialises contours into one byte vector, one after another with nothing between them. A
 * polygon's length stands ahead of its curves, so the size is worked out from the point counts
 * first and the curves are then walked again to write them. A change to the bytes written must
 * therefore also go into the size constants.
 */
#include "platform/fonts/NativeOutlineBuffer.h"

#include <limits>
#include <stdexcept>

namespace fonts {
namespace {

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kRecordHeaderSize = 4;
constexpr std::size_t kPointSize = 8;

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutPoint(std::vector<std::uint8_t>& out, const FixedPoint& point) {
    PutLittleEndian(out, static_cast<std::uint32_t>(point.x), 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(point.y), 4);
}

// A line record of one point and a spline record of two give 16 + (4 + 8) + (4 + 16) = 48 bytes.
std::size_t PolygonSize(const NativeContour& contour) {
    std::size_t size = kHeaderSize;
    for (const NativeCurve& curve : contour.curves) size += kRecordHeaderSize + kPointSize * curve.points.size();
    return size;
}

}  // namespace

std::vector<std::uint8_t> EncodeNativeOutline(const std::vector<NativeContour>& contours) {
    std::vector<std::uint8_t> out;
    for (const NativeContour& contour : contours) {
        const std::size_t size = PolygonSize(contour);
        if (size > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("glyph contour too large");
        PutLittleEndian(out, static_cast<std::uint32_t>(size), 4);
        PutLittleEndian(out, kPolygonHeaderType, 4);
        PutPoint(out, contour.start);
        for (const NativeCurve& curve : contour.curves) {
            // The count field takes two bytes and PutLittleEndian drops the higher bits: 65536
            // points would go out as a count of 0.
            if (curve.points.size() > std::numeric_limits<std::uint16_t>::max())
                throw std::length_error("glyph curve record too large");
            PutLittleEndian(out, static_cast<std::uint32_t>(curve.type), 2);
            PutLittleEndian(out, static_cast<std::uint32_t>(curve.points.size()), 2);
            for (const FixedPoint& point : curve.points) PutPoint(out, point);
        }
    }
    return out;
}

}  // namespace fonts
