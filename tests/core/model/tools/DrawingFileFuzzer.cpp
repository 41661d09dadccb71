// libFuzzer entry: the first input byte picks the drawing-file kind (even HPGL, odd Illustrator
// text), the rest is the file. The reader must either fail with a reason and nothing read, or
// hand out items of the shapes it promises.
#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "core/model/tools/DrawingFiles.h"
#include "tests/core/model/tools/DrawingFileSeeds.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Fault;
using ux::DrawingFileKind;

// Turns fuzzer input into a drawing file, reads it and checks the result against the promises of
// the readers. The entry point takes the kind from the first byte, writes the rest to a file with
// the matching extension and reads it back. A failed read must carry a reason and no items; after
// a successful one each item goes to the check for its shape. The two temporary paths are kept for
// the life of the process and written over by each input.
void CheckOutline(const ux::Outline& outline, DrawingFileKind kind) {
    if (outline.runs.empty()) Fault("an outline without runs");
    for (const ux::CurveRun& run : outline.runs) {
        const std::size_t n = run.points.size();
        if (run.kind == ux::RunKind::Straight && n < 2) Fault("a straight run of fewer than two points");
        // A chain of cubic segments has one start point and three more for each segment: 4, 7, 10
        // and so on. Testing n < 4 first keeps n - 1 from wrapping at zero.
        if (run.kind == ux::RunKind::Bezier && (n < 4 || (n - 1) % 3 != 0)) Fault("a Bezier run of a broken count");
        if (kind == DrawingFileKind::Hpgl && run.kind != ux::RunKind::Straight) Fault("a curved run from HPGL");
        // For a run without points all_of is true and never calls the predicate, so front() is not
        // reached on an empty list.
        if (kind == DrawingFileKind::Hpgl &&
            std::all_of(run.points.begin(), run.points.end(),
                        [&](const ux::MapPoint& p) { return p == run.points.front(); }))
            Fault("an HPGL run that never leaves its first point");
    }
}

void CheckPicture(const ux::RasterPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0) Fault("a picture of an empty size");
    if (picture.bitsPerPixel != 1 && picture.bitsPerPixel != 8 && picture.bitsPerPixel != 24)
        Fault("a picture of an unsupported depth");
    // Rows are filled up to whole 32-bit words: 2 pixels of 24 bits are 48 bits and take 8 bytes,
    // 10 pixels of 1 bit take 4. The 64-bit product keeps large widths from overflowing.
    const std::uint64_t row = (static_cast<std::uint64_t>(picture.bitsPerPixel) * picture.width + 31) / 32 * 4;
    if (picture.rows.size() != row * static_cast<std::uint64_t>(picture.height)) Fault("picture rows of a wrong size");
}

// Both paths are made at the first call, whichever kind it asks for.
const std::filesystem::path& InputFile(DrawingFileKind kind) {
    static const std::filesystem::path plt = fuzz_support::UniqueFile(".plt");
    static const std::filesystem::path ai = fuzz_support::UniqueFile(".ai");
    return kind == DrawingFileKind::Hpgl ? plt : ai;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, DrawingFileSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const DrawingFileKind kind = data[0] % 2 == 0 ? DrawingFileKind::Hpgl : DrawingFileKind::Illustrator;
    const auto& file = InputFile(kind);
    // An input of one byte gives an empty file, which the reader has to cope with too.
    fuzz_support::WriteFile(file, {data + 1, size - 1});
    if (ux::DrawingFileKindOf(file.string()) != kind) Fault("the file's kind is not told by its name");
    const ux::DrawingRead read = ux::ReadDrawingFile(kind, file);
    if (!read.Succeeded()) {
        if (read.failure->empty() || !read.items.empty()) Fault("a failure without a reason, or with items");
        return 0;
    }
    for (const ux::DrawingItem& item : read.items) {
        if (const auto* outline = std::get_if<ux::Outline>(&item)) CheckOutline(*outline, kind);
        if (const auto* picture = std::get_if<ux::RasterPicture>(&item)) {
            if (kind == DrawingFileKind::Hpgl) Fault("a picture from HPGL");
            CheckPicture(*picture);
        }
        // A reference to a picture file is what the bitmap reader gives, and bitmaps are not
        // fuzzed here.
        if (std::holds_alternative<ux::PictureFile>(item)) Fault("a picture file from a drawing file");
    }
    return 0;
}
