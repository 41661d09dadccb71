#pragma once
// Helpers of the image tests: the tool-made fixtures, small pictures made here, and running the
// independent tools (Pillow, ImageMagick) on files the kit writes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/Format.h"
#include "platform/image/Image.h"

namespace image_test {

struct Fixture {
    std::string name;
    image::ImageFormat format = image::ImageFormat::Unknown;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int tolerance = 0;  // largest channel difference allowed against the reference pixels
    bool animated = false;
    bool identifiable = true;

    std::filesystem::path path() const;
    std::filesystem::path referencePath() const;
};

// Test names show the file name.
void PrintTo(const Fixture& fixture, std::ostream* out);

std::filesystem::path FixtureFolder();
std::vector<Fixture> ReadManifest();
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// Standard output of a shell command, or nothing when it fails.
std::optional<std::string> RunCommand(const std::string& command);
// The size ImageMagick's identify reports for the first picture of a file.
std::optional<std::pair<std::int32_t, std::int32_t>> IdentifySize(const std::filesystem::path& file);

// The first pixel (x, y) where the picture differs from RGBA reference bytes (top row first) by
// more than the tolerance, described; empty when none. Colours are compared where the reference
// is not fully transparent; alpha is compared everywhere.
std::string FirstDifference(const image::Image& picture, const std::vector<std::uint8_t>& rgba, int tolerance);

// A picture of the given depth with varied pixels (palette pictures use all their entries).
image::Image MakePicture(int bitsPerPixel, std::int32_t width, std::int32_t height);
// A 24-bit picture of one colour.
image::Image Uniform(std::int32_t width, std::int32_t height, image::Colour colour, int bitsPerPixel = 24);

// Files made byte by byte: little- and big-endian fields of `size` bytes, and text as bytes.
using Bytes = std::vector<std::uint8_t>;
inline void PutLe(Bytes& b, std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutBe(Bytes& b, std::uint64_t v, int size) {
    for (int i = size - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace image_test
