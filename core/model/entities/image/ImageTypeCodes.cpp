/*
 * Finds the format code of an extension by a linear search through a table fixed at compile time,
 * in which several spellings may share one code.
 */
#include "core/model/entities/image/ImageTypeCodes.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace ux {

namespace {

struct ExtensionCode {
    std::string_view extension;
    int code;
};

// No extension occurs twice, so the order of the rows does not affect the result.
constexpr std::array kExtensionCodes{
    ExtensionCode{"bmp", 1},  ExtensionCode{"gif", 2},  ExtensionCode{"jpg", 3},  ExtensionCode{"jpeg", 3},
    ExtensionCode{"png", 4},  ExtensionCode{"ico", 5},  ExtensionCode{"tif", 6},  ExtensionCode{"tiff", 6},
    ExtensionCode{"tga", 7},  ExtensionCode{"pcx", 8},  ExtensionCode{"wbmp", 9}, ExtensionCode{"wmf", 10},
    ExtensionCode{"emf", 10}, ExtensionCode{"jp2", 11}, ExtensionCode{"j2k", 11}, ExtensionCode{"jpc", 12},
    ExtensionCode{"j2c", 12}, ExtensionCode{"pgx", 13}, ExtensionCode{"pnm", 14}, ExtensionCode{"pgm", 14},
    ExtensionCode{"ppm", 14}, ExtensionCode{"ras", 15},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Texts of different length are unequal, so "jp" does not match "jpg". The casts are needed
    // because tolower is undefined for negative char values other than EOF.
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

int ImageTypeFromExtension(std::string_view extension) {
    for (const ExtensionCode& row : kExtensionCodes)
        if (SameIgnoringCase(extension, row.extension)) return row.code;
    return 0;
}

}  // namespace ux
