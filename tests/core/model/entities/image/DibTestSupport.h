#pragma once
// Helpers for the picture tests: packed DIBs built by hand, their pixels read back through the
// drawing layer's independent bitmap reader, and the outside tools (Pillow, ImageMagick) that
// make fixtures and check what was written.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/Dib.h"
#include "tests/support/RunCommand.h"

namespace dib_test {

using Bytes = std::vector<std::uint8_t>;

inline std::size_t RowBytes(int width, int bits) { return static_cast<std::size_t>((width * bits + 31) / 32 * 4); }

// A packed DIB with a 40-byte header. pixels: raw values (palette index, or 0xRRGGBB for 24 bits)
// row by row from the top. palette: 0xRRGGBB entries.
inline Bytes MakeDib(int width, int height, int bits, const std::vector<std::uint32_t>& pixels,
                     const std::vector<std::uint32_t>& palette = {}) {
    gdi::BITMAPINFOHEADER header;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = static_cast<std::uint16_t>(bits);
    header.biClrUsed = static_cast<std::uint32_t>(palette.size());
    const std::size_t stride = RowBytes(width, bits);
    header.biSizeImage = static_cast<std::uint32_t>(stride * height);
    Bytes block(40 + 4 * palette.size() + stride * height, 0);
    std::memcpy(block.data(), &header, 40);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        block[40 + 4 * i] = static_cast<std::uint8_t>(palette[i]);
        block[41 + 4 * i] = static_cast<std::uint8_t>(palette[i] >> 8);
        block[42 + 4 * i] = static_cast<std::uint8_t>(palette[i] >> 16);
    }
    std::uint8_t* rows = block.data() + 40 + 4 * palette.size();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = rows + stride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixels.at(static_cast<std::size_t>(y * width + x));
            switch (bits) {
            case 1:
                row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8));
                break;
            case 4:
                row[x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(v);
                break;
            default:
                for (int b = 0; b < bits / 8; ++b) row[x * (bits / 8) + b] = static_cast<std::uint8_t>(v >> (8 * b));
            }
        }
    }
    return block;
}

inline gdi::BITMAPINFOHEADER HeaderOf(const Bytes& dib) {
    gdi::BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    return header;
}

inline void SetHeader(Bytes& dib, const gdi::BITMAPINFOHEADER& header) {
    std::memcpy(dib.data(), &header, sizeof header);
}

// The picture's colours (0xRRGGBB) row by row from the top, as the drawing layer reads them.
inline std::vector<std::uint32_t> ColoursOf(const Bytes& dib) {
    const auto reader = gdi::DibReader::OpenPacked(dib);
    if (!reader) {
        ADD_FAILURE() << "the drawing layer refuses the picture";
        return {};
    }
    std::vector<std::int32_t> columns(static_cast<std::size_t>(reader->Width()));
    for (std::size_t x = 0; x < columns.size(); ++x) columns[x] = static_cast<std::int32_t>(x);
    std::vector<std::uint32_t> colours, row(columns.size());
    for (std::int32_t y = 0; y < reader->Height(); ++y) {
        reader->ReadPixels(y, columns, row);
        for (std::uint32_t c : row) colours.push_back(c & 0xFFFFFF);
    }
    return colours;
}

inline Bytes ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using testing_support::Quoted;
using testing_support::RunCommand;

// Runs a Python program with the system interpreter, which has Pillow.
inline std::optional<std::string> RunPython(const std::string& program, const std::string& arguments = {}) {
    return RunCommand("/usr/bin/python3 -c \"" + program + "\" " + arguments);
}

// What Pillow sees in a picture file: "width height" and a digest of its RGB pixels.
inline std::string PillowView(const std::filesystem::path& file) {
    const auto seen = RunPython(
        "import sys, hashlib; from PIL import Image; im = Image.open(sys.argv[1]); "
        "print(im.size[0], im.size[1], hashlib.sha1(im.convert('RGB').tobytes()).hexdigest())",
        Quoted(file));
    return seen ? *seen : "unreadable";
}

// PillowView of each file, from one interpreter: starting Python and Pillow costs more than
// viewing a small picture, so a test with many files views them together.
inline std::vector<std::string> PillowViews(const std::vector<std::filesystem::path>& files) {
    std::string arguments;
    for (const auto& file : files) arguments += " " + Quoted(file);
    const auto seen = RunPython(
        "import sys, hashlib\nfrom PIL import Image\nfor name in sys.argv[1:]:\n"
        "    try:\n        im = Image.open(name)\n"
        "        print(im.size[0], im.size[1], hashlib.sha1(im.convert('RGB').tobytes()).hexdigest())\n"
        "    except Exception:\n        print('unreadable')",
        arguments);
    std::vector<std::string> views;
    if (!seen) return std::vector<std::string>(files.size(), "unreadable");
    std::istringstream lines(*seen);
    for (std::string line; std::getline(lines, line);) views.push_back(line);
    return views;
}

// "width height" as ImageMagick's identify reports the first picture of the file.
inline std::string IdentifySize(const std::filesystem::path& file) {
    const auto seen = RunCommand("identify -format '%w %h\\n' " + Quoted(file) + " 2>/dev/null | head -n 1");
    return seen ? *seen : "unreadable";
}

// Bitmaps of every depth as Pillow and ImageMagick write them; the command makes the file
// named after it.
struct OutsideBitmap {
    const char* name;
    std::string command;
    int bits;
};

inline std::vector<OutsideBitmap> OutsideBitmaps() {
    const std::string pillow =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; "
        "im = Image.radial_gradient('L').resize((37, 23)); "
        "rgb = Image.merge('RGB', (im, im.rotate(90), im.transpose(0))); ";
    const std::string pillowEnd = ".save(sys.argv[1])\" ";
    return {
        {"1 bit by Pillow", pillow + "im.convert('1')" + pillowEnd, 1},
        {"4 bits by ImageMagick", "convert -size 37x23 plasma:fractal -colors 16 -type Palette BMP3:", 4},
        {"4 bits in a 124-byte header", "convert -size 37x23 plasma:fractal -colors 12 -type Palette ", 4},
        {"8 bits grey by Pillow", pillow + "im" + pillowEnd, 8},
        {"8 bits palette by Pillow", pillow + "rgb.quantize(200)" + pillowEnd, 8},
        {"24 bits by Pillow", pillow + "rgb" + pillowEnd, 24},
        {"24 bits by ImageMagick", "convert -size 37x23 plasma:fractal -type TrueColor BMP3:", 24},
    };
}

inline bool MakeOutsideBitmap(const OutsideBitmap& bitmap, const std::filesystem::path& file) {
    return RunCommand(bitmap.command + Quoted(file)).has_value();
}

}  // namespace dib_test
