#pragma once
// PDF417 with one compaction for the whole text (text, byte or numeric), the rows and data
// columns the operator sets, Reed-Solomon correction over GF(929) at levels 0 to 8, row
// indicators, start and stop patterns. The options live in section "PDF417Code" of Default.ini.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "extensions/barcode/MatrixBarcode.h"
#include "platform/com/ComPtr.h"

namespace marrowby {

enum class Pdf417Compaction : std::int32_t { Text, Byte, Numeric };

// The compaction codewords of the text (without the length descriptor), or the reason it fails;
// stops at `limit` codewords.
struct Pdf417Data {
    std::vector<std::uint32_t> codewords;
    MatrixFailure failure = MatrixFailure::None;
};
Pdf417Data Pdf417Compact(const std::string& text, Pdf417Compaction compaction, std::size_t limit);
// The correction codewords of the data at the level, in symbol order.
std::vector<std::uint32_t> Pdf417Correction(const std::vector<std::uint32_t>& data, std::int32_t level);

class CBarcodePdf417 : public CMatrixBarcode {
public:
    CBarcodePdf417();
    ~CBarcodePdf417() override;

    std::string GetName() override;
    int Encode(std::string text, ISet** result) override;
    void OnDataChange(std::string page, std::string attrib, std::string value) override;
    void FillPage(IUxAttribEditManager* manager, std::string page) override;
    std::string PageTitle() const override;
    std::string OptionsInForce() const override;

    // The module rows of the text alone, as Encode computes them; false (with LastFailure) when
    // the options make no symbol or the text does not fit.
    bool EncodeMatrix(const std::string& text);

    std::int32_t EncodeType() const { return m_encodeType; }
    std::int32_t EcLevel() const { return m_ecLevel; }
    std::int32_t Rows() const { return m_rows; }
    std::int32_t Cols() const { return m_cols; }
    // The codewords (descriptor, data, pads, correction) and the module rows (first row first)
    // of the last successful Encode.
    const std::vector<std::uint32_t>& Codewords() const { return m_codewords; }
    const ModuleMatrix& Matrix() const { return m_matrix; }

    static const std::vector<std::string>& EncodeNames();
    static constexpr std::int32_t kMaxCols = 30;
    static constexpr std::int32_t kMaxCodewords = 928;

private:
    bool OptionsUsable() const;
    void BuildRows();
    void WriteOptions() const;
    void ShowValue(const std::string& page, const char* attrib, std::int32_t value) const;

    std::int32_t m_encodeType = 0;
    std::int32_t m_rows = 3;
    std::int32_t m_cols = 3;
    std::int32_t m_ecLevel = 0;
    std::int32_t m_ecCount = 2;
    std::vector<std::uint32_t> m_codewords;
    ModuleMatrix m_matrix;
    std::vector<std::string> m_levelNames;
    com::ComPtr<IUxAttribEditManager> m_manager;
};

}  // namespace marrowby
