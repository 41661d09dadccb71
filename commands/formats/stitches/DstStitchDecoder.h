#pragma once
// Decoding of Tajima DST embroidery files: the design extents of the 512-byte header and the runs
// of stitch positions (0.1 mm units) of the 3-byte stitch records that follow it.
//
// A record's small steps are 1, 3, 9 and 27 in either direction per axis (bytes 0 and 1, the
// published bit layout), the step of 81 and the control bits lie in byte 2 (bit 2 x +81, bit 3
// x -81, bit 4 y -81, bit 5 y +81, also in jumps and colour changes). A record whose bits
// give no valid key (both bits of a plus-and-minus pair set) is undecodable: it is skipped without
// moving the position and counted, so that the reader can refuse the file with one message.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrix {

// 64-bit, so that no file, however long, can carry the sum of its steps past the range.
struct StitchPoint {
    int64_t x = 0;
    int64_t y = 0;
};
using StitchRun = std::vector<StitchPoint>;

// The extents of the header in millimetres.
struct DstExtents {
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
};

class DstStitchDecoder {
public:
    // The header and the first stitch record end here; a shorter file holds no stitch.
    static constexpr size_t kHeaderSize = 512;
    static constexpr size_t kShortestFile = 516;

    DstStitchDecoder();

    // The extents of the header's +X, -X, +Y and -Y numbers (5 characters at 41, 50, 59 and 68)
    // times 0.1 (the minima negated); nothing when one of them is not a number.
    static std::optional<DstExtents> ReadHeaderExtents(std::string_view file);
    // Reads the header extents of the file at the path; 0 when it cannot be opened, 1 otherwise
    // with the extents set when the numbers could be read.
    int ReadHeaderExtents(const std::string& path, DstExtents& extents, bool& extentsRead) const;

    // Fills runs from the records of the whole file: 0 for a file shorter than kShortestFile,
    // 1 otherwise. The last 4 bytes past the header's end are never read as a record (the end
    // record of most files), as the record count is (length - 516) raised to a multiple of 3.
    int ReadStitches(std::string_view file);
    // ReadStitches of the file at the path; 0 when it cannot be read.
    int ReadStitches(const std::string& path);

    std::vector<StitchRun> runs;
    // Records skipped because no valid key was found in their bits.
    int32_t undecodableRecords = 0;

private:
    // The step of a key of either axis; nothing for an invalid key.
    static std::optional<int32_t> Step(const std::unordered_map<int32_t, int32_t>& table, int32_t key);
    void CloseRun(StitchRun& current);

    std::unordered_map<int32_t, int32_t> xSteps_;
    std::unordered_map<int32_t, int32_t> ySteps_;
};

}  // namespace kestrix
