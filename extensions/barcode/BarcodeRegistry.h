#pragma once
// The sixteen linear symbologies in a fixed order: the index is the barcode entity's stored
// BarCodeType. A registry lives for one regeneration or one page operation; `current` is the
// symbology that Select chose, none at first.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "extensions/barcode/LinearBarcode.h"

namespace marrowby {

class BarcodeRegistry {
public:
    static constexpr std::int32_t kCount = 16;

    BarcodeRegistry();
    ~BarcodeRegistry();
    BarcodeRegistry(const BarcodeRegistry&) = delete;
    BarcodeRegistry& operator=(const BarcodeRegistry&) = delete;

    // An index outside 0 to 15 keeps the current symbology.
    void Select(std::int32_t index);
    // Forwarded to the current symbology; nothing without one.
    void SetSizes(double barHeight, double moduleWidth);
    void SetOptions(std::int32_t showText, std::int32_t checkDigit, std::int32_t invert);
    void SetQuietZone(std::int32_t modules);
    // 0 without a current symbology (out unchanged); otherwise the current one's answer, so a
    // text it refuses gives 0 and no set.
    int Encode(std::string text, ISet** out);
    int GetCount(std::int32_t& count) const;
    // The name is "" first; 0 for an index outside 0 to 15.
    int GetName(std::int32_t index, std::string& name);
    // "" for an index outside 0 to 15; otherwise that symbology's filter with its options as
    // they stand.
    std::string FilterText(std::int32_t index, std::string text);

    // The symbology at the index (none outside 0 to 15) and the current one.
    CLinearBarcode* At(std::int32_t index) const;
    CLinearBarcode* Current() const { return current; }

private:
    std::array<std::unique_ptr<CLinearBarcode>, kCount> symbologies_;
    CLinearBarcode* current = nullptr;
};

}  // namespace marrowby
