#pragma once
// DataMatrix ECC 200: one encodation scheme for the whole text (ASCII, BASE 256, C40, EDIFACT,
// TEXT or X12), the best square or rectangular size or one of the 30 fixed sizes, interleaved
// Reed-Solomon blocks and the standard module placement. The options live in section
// "DataMatrix" of Default.ini.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "extensions/barcode/MatrixBarcode.h"

namespace marrowby {

struct DataMatrixSize {
    std::int32_t rows;
    std::int32_t cols;
    std::int32_t regionRows;  // with their finder and alignment modules
    std::int32_t regionCols;
    std::int32_t dataCodewords;
    std::int32_t eccCodewords;
    std::int32_t dataPerBlock;
    std::int32_t eccPerBlock;
    std::int32_t regions;
    std::int32_t blocks;
};

// The 24 square and 6 rectangular sizes, in the order of the size names after the two best-size
// entries.
const std::array<DataMatrixSize, 30>& DataMatrixSizes();

enum class DataMatrixScheme : std::int32_t { Ascii, Base256, C40, Edifact, Text, X12 };

// The data codewords of the text in the scheme, without pads; `capacity` is the data capacity the
// end-of-data rules look at. None when the text holds a character the scheme cannot take at all,
// or when the codewords would pass `limit`.
std::optional<std::vector<std::uint8_t>> DataMatrixCodewords(const std::string& text, DataMatrixScheme scheme,
                                                             std::int32_t capacity, std::size_t limit);

class CBarcodeDataMatrix : public CMatrixBarcode {
public:
    CBarcodeDataMatrix();

    std::string GetName() override;
    int Encode(std::string text, ISet** result) override;
    void OnDataChange(std::string page, std::string attrib, std::string value) override;
    void FillPage(IUxAttribEditManager* manager, std::string page) override;
    std::string PageTitle() const override;
    std::string OptionsInForce() const override;

    // The module matrix of the text alone, as Encode computes it; false (with LastFailure) when
    // the text does not fit.
    bool EncodeMatrix(std::string text);

    std::int32_t EncodeType() const { return m_encodeType; }
    std::int32_t MatrixMode() const { return m_matrixMode; }
    const DataMatrixSize& Size() const { return DataMatrixSizes()[m_size]; }
    // The data and correction codewords and the module matrix (row 0 at the bottom) of the last
    // successful Encode.
    const std::vector<std::uint8_t>& Codewords() const { return m_codewords; }
    const ModuleMatrix& Matrix() const { return m_matrix; }

    static const std::vector<std::string>& EncodeNames();
    static constexpr std::size_t kCodewordLimit = 4000;

private:
    void SelectSize();
    bool BuildCodewords();
    void PlaceModules();
    void WriteOptions() const;

    std::int32_t m_encodeType = 0;
    std::int32_t m_matrixMode = 0;
    std::string m_text;
    std::vector<std::uint8_t> m_codewords;
    std::size_t m_size = 0;
    ModuleMatrix m_matrix;
    std::vector<std::string> m_sizeNames;
};

}  // namespace marrowby
