#pragma once
// Opens a symbology's protected steps to the tests: the module string with its human-readable
// text and the indices of the text line's span.
#include <cstdint>
#include <optional>
#include <string>

#include "extensions/barcode/LinearBarcode.h"

namespace barcode_test {

struct BuiltSymbol {
    std::string modules;
    std::string line;
    std::int32_t dataStart = 0;
    std::int32_t dataEnd = 0;
};

// Steps 1 and 2 of the symbology's Encode; none when it refuses the text.
std::optional<BuiltSymbol> Build(marrowby::CLinearBarcode& symbology, const std::string& text);
// The symbology's m_center, read from Default.ini when it was made.
std::int32_t CenterOf(marrowby::CLinearBarcode& symbology);

// Writes a key of section "BarCode" of Default.ini, as the operator's settings would hold it.
void WriteBarCodeSetting(const char* key, const char* value);

}  // namespace barcode_test
