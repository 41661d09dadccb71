/*
 * Builds 2D encoders from stored options, runs them and turns the drawn bars back into rows of '0'
 * and '1'. The options are shared state outside the encoders: a helper writes them first and
 * builds the encoder afterwards, and they stay in place for the next one built. The encode helpers
 * draw without a quiet zone at kCellWidth, which RowsFromCells relies on to find the cells.
 */
#include "tests/extensions/barcode/MatrixTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "extensions/text/DefaultProfile.h"
#include "tests/extensions/barcode/BarcodeTestSupport.h"

namespace barcode_test {

// A refusal is recorded without stopping the test, so the caller can get an empty pointer.
com::ComPtr<ISet> EncodeMatrixOrFail(marrowby::CMatrixBarcode& encoder, const std::string& text, double height) {
    encoder.SetModuleSize(height, kCellWidth);
    encoder.SetQuietZoneAndInvert(0.0, 0);
    ISet* out = nullptr;
    EXPECT_EQ(encoder.Encode(text, &out), 1) << "text of " << text.size() << " bytes";
    return com::ComPtr<ISet>::Adopt(out);
}

// Expects nothing of the answer, so it also suits texts that should be refused. With `kept` the
// caller takes over the reference and must release it; without it the set is released here.
int EncodeAnswer(marrowby::CMatrixBarcode& encoder, const std::string& text, ISet** kept) {
    encoder.SetModuleSize(kCellWidth, kCellWidth);
    encoder.SetQuietZoneAndInvert(0.0, 0);
    ISet* out = nullptr;
    const int answer = encoder.Encode(text, &out);
    if (kept)
        *kept = out;
    else if (out)
        out->Release();
    return answer;
}

// rowHeight must be the height the set was encoded with. A null set gives an all-light grid.
std::vector<std::string> RowsFromCells(ISet* set, std::int32_t rows, std::int32_t cols, double rowHeight) {
    std::vector<std::string> grid(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(cols), '0'));
    if (!set) return grid;
    for (const BarRect& run : BarsOf(set)) {
        // Rounded, because a division that comes out as 2.9999 would be cut to column 2.
        const auto c0 = static_cast<std::int32_t>(std::lround(run.x0 / kCellWidth));
        const auto c1 = static_cast<std::int32_t>(std::lround(run.x1 / kCellWidth));
        const auto r0 = static_cast<std::int32_t>(std::lround(run.y0 / rowHeight));
        const auto r1 = static_cast<std::int32_t>(std::lround(run.y1 / rowHeight));
        for (std::int32_t r = r0; r < r1; ++r)
            for (std::int32_t c = c0; c < c1; ++c) {
                if (r < 0 || r >= rows || c < 0 || c >= cols) {
                    ADD_FAILURE() << "a cell outside the symbol at row " << r << " column " << c;
                    continue;
                }
                // y grows upwards while the rows are listed from the top: in a symbol of 10 rows,
                // the run at y = 0 goes to row 9.
                grid[static_cast<std::size_t>(rows - 1 - r)][static_cast<std::size_t>(c)] = '1';
            }
    }
    return grid;
}

void WriteOption(const char* section, const char* key, const std::string& value) {
    marrowby::DefaultProfile profile;
    profile.ProfileInit();
    profile.ProfileWriteString(section, key, value);
    profile.ProfileFree();
}

std::string ReadOption(const char* section, const char* key) {
    marrowby::DefaultProfile profile;
    profile.ProfileInit();
    // A missing key reads as an empty string. The value is held in its own string before the
    // profile is freed.
    std::string value = profile.ProfileGet(section, key, "");
    profile.ProfileFree();
    return value;
}

marrowby::CBarcodeDataMatrix DataMatrixWith(std::int32_t scheme, std::int32_t matrixMode) {
    WriteOption("DataMatrix", "EncodeType", std::to_string(scheme));
    WriteOption("DataMatrix", "MatrixMode", std::to_string(matrixMode));
    // The encoder is constructed here, after both writes, and so starts with them.
    return {};
}

marrowby::CBarcodeQrCode QrWith(std::int32_t mode, std::int32_t versionChoice, std::int32_t level) {
    WriteOption("QRCode", "EncodeType", std::to_string(mode));
    WriteOption("QRCode", "CurVersion", std::to_string(versionChoice));
    WriteOption("QRCode", "ECLeve", std::to_string(level));
    return {};
}

// The level comes before the rows and columns; all four are plain integers, so swapped arguments
// would still compile.
marrowby::CBarcodePdf417 PdfWith(std::int32_t type, std::int32_t level, std::int32_t rows, std::int32_t cols) {
    WriteOption("PDF417Code", "EncodeType", std::to_string(type));
    WriteOption("PDF417Code", "ECLeve", std::to_string(level));
    WriteOption("PDF417Code", "Row", std::to_string(rows));
    WriteOption("PDF417Code", "Col", std::to_string(cols));
    return {};
}

}  // namespace barcode_test
