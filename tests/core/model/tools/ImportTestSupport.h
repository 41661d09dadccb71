/*
 * Writes test fixtures to disk from text or bytes, builds a small bitmap file in memory, and turns
 * what a drawing reader found into plain lists of points. The result of a read goes through
 * StraightRuns and then into ExpectRunsNear, which hands each run to ExpectPointsNear. The helpers
 * share no state. The comparing helpers report through gtest failures rather than return values,
 * so a mismatch does not stop the calling test by itself.
 */
#pragma once
// Helpers for the tests of the drawing-file readers: fixture files written by the tests and the
// readers' findings in a comparable form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "core/model/tools/DrawingContents.h"
#include "platform/gdi/Dib.h"

namespace ux {

// Gives gtest a readable form of a point, so a failed size check on point lists shows coordinates.
inline std::ostream& operator<<(std::ostream& out, const MapPoint& point) {
    return out << '(' << point.x << ", " << point.y << ')';
}

}  // namespace ux

namespace import_test {

using Points = std::vector<ux::MapPoint>;

// Binary mode keeps line breaks exactly as the test wrote them. The temporary stream closes at the
// end of the statement, so a reader can open the file straight afterwards.
inline void WriteText(const std::filesystem::path& file, const std::string& contents) {
    std::ofstream(file, std::ios::binary) << contents;
}

// Lines joined by line feeds, the last one without a break.
inline std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    // An empty line in the middle survives: "a", "", "b" become "a\n\nb".
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// The points of every outline of the read, each outline a single straight run; fails the test for
// anything else.
inline std::vector<Points> StraightRuns(const ux::DrawingRead& read) {
    std::vector<Points> runs;
    for (const ux::DrawingItem& item : read.items) {
        const auto* outline = std::get_if<ux::Outline>(&item);
        // The order matters: get_if gives null for another kind of item, and runs[0] may only be
        // touched once the size is known to be one.
        if (!outline || outline->runs.size() != 1 || outline->runs[0].kind != ux::RunKind::Straight) {
            // ADD_FAILURE is used because an ASSERT cannot return from a function with a result.
            // The remaining items are still collected.
            ADD_FAILURE() << "an item is no single straight run";
            continue;
        }
        runs.push_back(outline->runs[0].points);
    }
    return runs;
}

inline void ExpectPointsNear(const Points& actual, const Points& expected, double tolerance = 1e-9) {
    // Leaves this function on a mismatch, which keeps the indexing below within both lists.
    ASSERT_EQ(actual.size(), expected.size()) << testing::PrintToString(actual);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
    }
}

inline void ExpectRunsNear(const std::vector<Points>& actual, const std::vector<Points>& expected,
                           double tolerance = 1e-9) {
    ASSERT_EQ(actual.size(), expected.size()) << testing::PrintToString(actual);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // Names the run in the messages of ExpectPointsNear. A size mismatch there ends only that
        // call, so later runs are still compared.
        SCOPED_TRACE("run " + std::to_string(i));
        ExpectPointsNear(actual[i], expected[i], tolerance);
    }
}

// The bytes of a .bmp file of a 24-bit picture of one grey, with the resolution in its header.
inline std::vector<std::uint8_t> BitmapFileBytes(int width, int height, std::int32_t xPelsPerMeter,
                                                 std::int32_t yPelsPerMeter) {
    gdi::BITMAPINFOHEADER header;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = 24;
    header.biXPelsPerMeter = xPelsPerMeter;
    header.biYPelsPerMeter = yPelsPerMeter;
    // Rows are padded to a multiple of four bytes: width 3 needs 9 bytes, and (72 + 31) / 32 * 4
    // gives 12.
    const std::size_t stride = static_cast<std::size_t>((width * 24 + 31) / 32 * 4);
    header.biSizeImage = static_cast<std::uint32_t>(stride * height);
    const std::uint32_t offset = 14 + 40;
    const std::uint32_t size = offset + header.biSizeImage;
    // The fill value stays in all three channels of every pixel, which makes the grey. The two
    // headers then overwrite the first 54 bytes.
    std::vector<std::uint8_t> file(size, 0x80);
    // Numbers are stored low byte first. The offset of 54 fits in one byte, so its upper three are
    // zero.
    const std::uint8_t fileHeader[14] = {'B',
                                         'M',
                                         static_cast<std::uint8_t>(size),
                                         static_cast<std::uint8_t>(size >> 8),
                                         static_cast<std::uint8_t>(size >> 16),
                                         static_cast<std::uint8_t>(size >> 24),
                                         0,
                                         0,
                                         0,
                                         0,
                                         static_cast<std::uint8_t>(offset),
                                         0,
                                         0,
                                         0};
    std::memcpy(file.data(), fileHeader, sizeof fileHeader);
    // The header structure must be 40 bytes long to end where the offset says the pixels begin.
    std::memcpy(file.data() + 14, &header, sizeof header);
    return file;
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace import_test
