#pragma once
// Mutated fonts for the robustness tests: a fixture font of each kind that uses every shape
// code, edit scripts that damage it, and one pass of the reader over the result. The GoogleTest
// loop makes the scripts from a fixed seed; the libFuzzer target takes them from its input.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "commands/draw/shx/ShxFormat.h"
#include "tests/commands/draw/shx/ShxTestFonts.h"

namespace shx_test {

// Each edit is this many script bytes: operation, position (two bytes), value.
inline constexpr std::size_t kEditSize = 4;

Bytes FuzzFixture(kestrix::ShxFontKind kind);
std::vector<uint32_t> FuzzShapeNumbers();

// The bytes with the script's edits applied in order (a trailing partial edit is ignored).
Bytes ApplyEdits(Bytes bytes, std::span<const uint8_t> script);

struct ReaderExercise {
    std::string problems;  // empty when every answer was sound
    int outlinesDrawn = 0;
};

// Loads the file and outlines the given shapes and the first few the index lists.
ReaderExercise ExerciseReader(const std::filesystem::path& file, const std::vector<uint32_t>& shapeNumbers);

}  // namespace shx_test
