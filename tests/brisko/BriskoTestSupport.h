#pragma once
// What the raster utility's tests share: small pictures written as files, and the lines of a
// saved file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/image/ImageFile.h"

namespace brisko_test {

// A 24-bit picture whose pixel (x, y) takes colour(x, y).
inline image::Image MakePicture(int width, int height, const std::function<image::Colour(int x, int y)>& colour) {
    image::Image picture = image::Image::Create(width, height, 24).value();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixelAt(x, y, colour(x, y));
    return picture;
}

inline image::Image Filled(int width, int height, std::uint8_t level) {
    return MakePicture(width, height, [level](int, int) { return image::Colour::Rgb(level, level, level); });
}

inline std::filesystem::path WriteBmp(const image::Image& picture, const std::filesystem::path& file) {
    EXPECT_TRUE(image::SaveImage(picture, file, image::ImageFormat::Bmp).ok()) << file;
    return file;
}

// The lines of a file's text ended by CR LF; a text not ending so, or with a bare LF, fails.
inline std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "text after the last CR LF: " << text.substr(start);
            break;
        }
        lines.push_back(text.substr(start, end - start));
        EXPECT_EQ(lines.back().find('\n'), std::string::npos) << lines.back();
        start = end + 2;
    }
    return lines;
}

// The word after `letter` in a line ("X" of "G1 X0.3 Y0 Z-1" is "0.3").
inline std::string Word(const std::string& line, char letter) {
    std::istringstream words(line);
    std::string word;
    while (words >> word)
        if (!word.empty() && word[0] == letter) return word.substr(1);
    return {};
}

}  // namespace brisko_test
