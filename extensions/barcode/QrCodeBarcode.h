#pragma once
// QR Code (Model 2), versions 1 to 40 and levels L, M, Q and H, with one mode for the whole text:
// numeric, alphanumeric, byte, Kanji (Shift JIS) or Chinese Hanzi (GB 2312). The version is fixed
// or the smallest that holds the text; the mask scores lowest by the four penalty rules. The
// options live in section "QRCode" of Default.ini.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "extensions/barcode/MatrixBarcode.h"

namespace marrowby {

enum class QrMode : std::int32_t { Numeric, Alphanumeric, Byte, Kanji, Chinese };

// One version at one level: its data codewords and its block layout (short blocks first).
struct QrBlocks {
    std::int32_t dataCodewords;
    std::int32_t eccPerBlock;
    std::int32_t shortBlocks;
    std::int32_t longBlocks;
    std::int32_t shortData;  // data codewords of a short block; long blocks hold one more
};
QrBlocks QrBlockLayout(std::int32_t version, std::int32_t level);
// The characters of the mode that version (1-based) at level holds.
std::int32_t QrCapacity(std::int32_t version, std::int32_t level, QrMode mode);
// The penalty score of a finished matrix (row 0 at the top).
std::int32_t QrMaskScore(const ModuleMatrix& matrix);

class CBarcodeQrCode : public CMatrixBarcode {
public:
    CBarcodeQrCode();

    std::string GetName() override;
    int Encode(std::string text, ISet** result) override;
    void OnDataChange(std::string page, std::string attrib, std::string value) override;
    void FillPage(IUxAttribEditManager* manager, std::string page) override;
    std::string PageTitle() const override;
    std::string OptionsInForce() const override;

    // The module matrix of the text alone, as Encode computes it; false (with LastFailure) when
    // the text does not fit or holds a character the mode cannot take.
    bool EncodeMatrix(std::string text);

    std::int32_t Mode() const { return m_mode; }
    std::int32_t VersionChoice() const { return m_versionChoice; }
    std::int32_t Level() const { return m_level; }
    // The version in use, 1-based, and the mask, data codewords (with pads) and matrix (row 0 at
    // the top) of the last successful Encode.
    std::int32_t Version() const { return m_version + 1; }
    std::int32_t Mask() const { return m_mask; }
    const std::vector<std::uint8_t>& DataCodewords() const { return m_data; }
    const ModuleMatrix& Matrix() const { return m_matrix; }

    static const std::vector<std::string>& ModeNames();
    static const std::vector<std::string>& LevelNames();

private:
    void SelectVersion();
    MatrixFailure BuildData();
    void BuildMatrix();
    void WriteOptions() const;

    std::int32_t m_mode = 0;
    std::int32_t m_versionChoice = 0;
    std::int32_t m_version = 0;
    std::int32_t m_level = 0;
    std::int32_t m_mask = 0;
    std::string m_text;
    std::vector<std::uint8_t> m_data;
    ModuleMatrix m_matrix;
    std::vector<std::string> m_versionNames;
};

}  // namespace marrowby
