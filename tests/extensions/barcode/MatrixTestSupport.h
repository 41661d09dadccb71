#pragma once
// What the 2D barcode tests share: encoding with the usual module size, the module rows read back
// from the cells an encoder hands out, and the encoders' sections of Default.ini.
#include <cstdint>
#include <string>
#include <vector>

#include "core/interfaces/CollectionInterfaces.h"
#include "extensions/barcode/DataMatrixBarcode.h"
#include "extensions/barcode/MatrixBarcode.h"
#include "extensions/barcode/Pdf417Barcode.h"
#include "extensions/barcode/QrCodeBarcode.h"
#include "platform/com/ComPtr.h"

namespace barcode_test {

constexpr double kCellWidth = 0.5;

// Encodes with module width kCellWidth (module height `height`), no quiet zone and no inversion;
// fails the test when Encode answers 0.
com::ComPtr<ISet> EncodeMatrixOrFail(marrowby::CMatrixBarcode& encoder, const std::string& text,
                                     double height = kCellWidth);
// Encode's answer, with the set (if any) dropped.
int EncodeAnswer(marrowby::CMatrixBarcode& encoder, const std::string& text, ISet** kept = nullptr);

// The module rows covered by the cells of the set, top row first, as "1" dark and "0" light:
// `rows` rows of `rowHeight` and `cols` columns of kCellWidth from the origin.
std::vector<std::string> RowsFromCells(ISet* set, std::int32_t rows, std::int32_t cols, double rowHeight = kCellWidth);

void WriteOption(const char* section, const char* key, const std::string& value);
std::string ReadOption(const char* section, const char* key);

// Encoders made after their options were stored in Default.ini.
marrowby::CBarcodeDataMatrix DataMatrixWith(std::int32_t scheme, std::int32_t matrixMode);
marrowby::CBarcodeQrCode QrWith(std::int32_t mode, std::int32_t versionChoice, std::int32_t level);
marrowby::CBarcodePdf417 PdfWith(std::int32_t type, std::int32_t level, std::int32_t rows, std::int32_t cols);

}  // namespace barcode_test
