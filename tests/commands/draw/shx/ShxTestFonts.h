#pragma once
// SHX files for the tests, written from byte lists: plain shape files and small fonts, Unicode
// fonts and big fonts, laid out as the reader expects them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "commands/draw/shx/ShxFormat.h"
#include "commands/draw/shx/ShxStroke.h"

namespace shx_test {

using Bytes = std::vector<uint8_t>;

// One shape: its number and byte code without the closing 0 (the writer adds it).
struct TestShape {
    TestShape(uint32_t shapeNumber, Bytes byteCode, std::string shapeName = "shape")
        : number(shapeNumber), code(std::move(byteCode)), name(std::move(shapeName)) {}

    uint32_t number = 0;
    Bytes code;
    std::string name;
};

struct TestFontInfo {
    uint8_t above = 1;
    uint8_t below = 0;
    uint8_t modes = 0;
    uint8_t encoding = 0;
    uint8_t width = 0;  // written into big fonts only
    std::string name = "testfont";
};

// A shape file; as a text font (first number 0) its first definition is the font information.
Bytes ShapesFileBytes(const std::vector<TestShape>& shapes, const TestFontInfo& info, bool textFont = true);
Bytes UnifontFileBytes(const std::vector<TestShape>& shapes, const TestFontInfo& info);
Bytes BigFontFileBytes(const std::vector<TestShape>& shapes, const TestFontInfo& info);
Bytes FontFileBytes(kestrix::ShxFontKind kind, const std::vector<TestShape>& shapes, const TestFontInfo& info);

std::filesystem::path WriteBytes(const std::filesystem::path& path, const Bytes& bytes);

const char* KindName(kestrix::ShxFontKind kind);

// Strokes as text, for failure messages.
std::string Describe(const std::vector<kestrix::ShxStroke>& strokes);

// Empty when the strokes match within the tolerance, else what differs.
std::string CompareStrokes(const std::vector<kestrix::ShxStroke>& actual,
                           const std::vector<kestrix::ShxStroke>& expected, double tolerance);

kestrix::ShxStroke Poly(std::vector<kestrix::ShxPoint> points);
kestrix::ShxStroke Arc(double cx, double cy, double radius, double startAngle, double endAngle);

}  // namespace shx_test
