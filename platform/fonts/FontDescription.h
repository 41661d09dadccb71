#pragma once
// What a caller asks for when it wants a font: the fields of a Windows logical font that matter to
// outlines, with their Windows meanings, so that code written against CreateFont reads the same.
#include <cstdint>
#include <string>

namespace fonts {

// Weights on the 100 to 900 scale of logical fonts.
inline constexpr std::int32_t kWeightNormal = 400;
inline constexpr std::int32_t kWeightBold = 700;

// Character sets of logical fonts. A set other than the default one prefers faces that cover its
// language when the face name does not settle the choice.
inline constexpr std::uint8_t kAnsiCharset = 0;
inline constexpr std::uint8_t kDefaultCharset = 1;
inline constexpr std::uint8_t kShiftJisCharset = 128;
inline constexpr std::uint8_t kHangulCharset = 129;
inline constexpr std::uint8_t kGb2312Charset = 134;
inline constexpr std::uint8_t kChineseBig5Charset = 136;
inline constexpr std::uint8_t kGreekCharset = 161;
inline constexpr std::uint8_t kTurkishCharset = 162;
inline constexpr std::uint8_t kHebrewCharset = 177;
inline constexpr std::uint8_t kArabicCharset = 178;
inline constexpr std::uint8_t kRussianCharset = 204;
inline constexpr std::uint8_t kThaiCharset = 222;

// Pitch and family: the low two bits are the pitch, the high nibble the family. The family picks
// the generic face used when the named face is not installed.
inline constexpr std::uint8_t kDefaultPitch = 0x00;
inline constexpr std::uint8_t kFixedPitch = 0x01;
inline constexpr std::uint8_t kVariablePitch = 0x02;
inline constexpr std::uint8_t kFamilyDontCare = 0x00;
inline constexpr std::uint8_t kFamilyRoman = 0x10;
inline constexpr std::uint8_t kFamilySwiss = 0x20;
inline constexpr std::uint8_t kFamilyModern = 0x30;
inline constexpr std::uint8_t kFamilyScript = 0x40;
inline constexpr std::uint8_t kFamilyDecorative = 0x50;

struct FontDescription {
    // Face (family) name in UTF-8, e.g. "Arial". Empty asks for the default face of the family.
    std::string faceName;
    // As in a logical font: > 0 is the cell height (ascent + descent) in device units, < 0 the
    // character (em) height, 0 the default cell height of 16 units.
    std::int32_t height = 0;
    std::int32_t weight = kWeightNormal;
    bool italic = false;
    std::uint8_t charset = kDefaultCharset;
    std::uint8_t pitchAndFamily = kDefaultPitch | kFamilySwiss;

    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

}  // namespace fonts
