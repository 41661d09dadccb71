/*
 * Declares the shared table of 3 by 929 PDF417 patterns.
 */
#pragma once
#include <array>
#include <cstdint>

namespace marrowby::barcode {

extern const std::array<std::array<std::uint32_t, 929>, 3> kPdf417Patterns;

}  // namespace marrowby::barcode
