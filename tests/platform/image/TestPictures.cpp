/*
 * Supplies the image tests with fixtures, comparison pictures and answers from outside tools. The
 * manifest is parsed into Fixture records, whose paths lead to a picture file and to the raw RGBA
 * bytes expected from it. A decoded picture is then checked pixel by pixel against those bytes,
 * and its size against what a shell command prints. Failures come back as empty optionals or as
 * text, so the calling test decides what to report.
 */
#include "TestPictures.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace image_test {

std::filesystem::path FixtureFolder() { return IMAGE_FIXTURES; }

void PrintTo(const Fixture& fixture, std::ostream* out) { *out << fixture.name; }

std::filesystem::path Fixture::path() const { return FixtureFolder() / name; }
// The suffix follows the full name, so a.png pairs with a.png.rgba and fixtures differing only in
// extension keep separate references.
std::filesystem::path Fixture::referencePath() const { return FixtureFolder() / (name + ".rgba"); }

std::vector<Fixture> ReadManifest() {
    std::vector<Fixture> fixtures;
    std::ifstream in(FixtureFolder() / "manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Fixture f;
        int code = 0;
        std::string flags;
        // All six fields must parse or the line is skipped, so the flags column needs some word
        // even when no flag applies.
        if (!(fields >> f.name >> code >> f.width >> f.height >> f.tolerance >> flags)) continue;
        f.format = static_cast<image::ImageFormat>(code);
        f.animated = flags.find("animated") != std::string::npos;
        f.identifiable = flags.find("noidentify") == std::string::npos;
        fixtures.push_back(f);
    }
    return fixtures;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Stream buffer iterators keep whitespace bytes; a file that cannot be opened gives an empty
    // vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> RunCommand(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return std::nullopt;
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) output.append(buffer.data(), n);
    // Releasing first keeps the deleter from closing the pipe a second time; the explicit call is
    // needed for the exit status.
    if (pclose(pipe.release()) != 0) return std::nullopt;
    return output;
}

std::optional<std::pair<std::int32_t, std::int32_t>> IdentifySize(const std::filesystem::path& file) {
    // [0] picks the first frame. Without it, two 8x8 frames would print "8 88 8" and parse as 8 by
    // 88.
    const auto output = RunCommand("/usr/bin/identify -format '%w %h' '" + file.string() + "[0]' 2>/dev/null");
    if (!output) return std::nullopt;
    std::istringstream in(*output);
    std::int32_t w = 0, h = 0;
    if (!(in >> w >> h)) return std::nullopt;
    return std::make_pair(w, h);
}

std::string FirstDifference(const image::Image& picture, const std::vector<std::uint8_t>& rgba, int tolerance) {
    const std::size_t expected = static_cast<std::size_t>(picture.width()) * picture.height() * 4;
    // Must come before the loops, which index rgba without checking bounds.
    if (rgba.size() != expected)
        return "reference holds " + std::to_string(rgba.size()) + " bytes, picture needs " + std::to_string(expected);
    for (std::int32_t y = 0; y < picture.height(); ++y)
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            // Rows are packed without padding: at width 10, pixel (3, 2) starts at (2 * 10 + 3) *
            // 4 = 92.
            const std::uint8_t* r = rgba.data() + (static_cast<std::size_t>(y) * picture.width() + x) * 4;
            image::Colour c = picture.pixelAt(x, y);
            // The reference always has four channels, so a picture without transparency counts as
            // opaque.
            if (!picture.hasTransparency()) c.alpha = 255;
            const int ours[4] = {c.red, c.green, c.blue, c.alpha};
            const int first = r[3] == 0 ? 3 : 0;  // under full transparency only alpha counts
            for (int i = first; i < 4; ++i)
                if (std::abs(ours[i] - r[i]) > tolerance)
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                           std::to_string(ours[0]) + "," + std::to_string(ours[1]) + "," + std::to_string(ours[2]) +
                           "," + std::to_string(ours[3]) + ", reference " + std::to_string(r[0]) + "," +
                           std::to_string(r[1]) + "," + std::to_string(r[2]) + "," + std::to_string(r[3]);
        }
    return {};
}

image::Image MakePicture(int bitsPerPixel, std::int32_t width, std::int32_t height) {
    std::vector<image::Colour> palette;
    // Entry 3 is (111, 222, 47), since 303 wraps to 47 in a byte.
    if (bitsPerPixel <= 8)
        for (int i = 0; i < (1 << bitsPerPixel); ++i)
            palette.push_back(image::Colour::Rgb(static_cast<std::uint8_t>(i * 37),
                                                 static_cast<std::uint8_t>(255 - i * 11),
                                                 static_cast<std::uint8_t>(i * 101)));
    image::Image picture = image::Image::Create(width, height, bitsPerPixel, palette).value();
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            if (bitsPerPixel <= 8) {
                // The remainder keeps the index inside the palette: at 4 bits, (3, 2) gives 19 %
                // 16 = 3.
                picture.setIndexAt(x, y, static_cast<std::uint8_t>((x * 3 + y * 5) % (1 << bitsPerPixel)));
                continue;
            }
            picture.setPixelAt(
                x, y,
                image::Colour::Rgb(static_cast<std::uint8_t>(x * 13), static_cast<std::uint8_t>(y * 29),
                                   static_cast<std::uint8_t>(x * y), static_cast<std::uint8_t>(255 - x * 9)));
        }
    // The pixels above carry varying alpha at 24 bits too, but only 32-bit pictures are marked as
    // having it.
    picture.setHasAlpha(bitsPerPixel == 32);
    return picture;
}

image::Image Uniform(std::int32_t width, std::int32_t height, image::Colour colour, int bitsPerPixel) {
    image::Image picture = image::Image::Create(width, height, bitsPerPixel).value();
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) picture.setPixelAt(x, y, colour);
    return picture;
}

}  // namespace image_test
