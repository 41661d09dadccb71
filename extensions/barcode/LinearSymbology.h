#pragma once
// What the symbology classes share besides CLinearBarcode: the name and type number they answer,
// the show-check setting, and the character rules their filters are made of.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "extensions/barcode/LinearBarcode.h"

namespace marrowby {

class CNamedLinearBarcode : public CLinearBarcode {
public:
    int GetName(std::string& name) override;
    int GetTypeId(std::int32_t& id) override;

protected:
    CNamedLinearBarcode(const char* name, std::int32_t typeId) : name_(name), typeId_(typeId) {}

private:
    const char* name_;
    std::int32_t typeId_;
};

namespace barcode {

// Bytes compared as signed values, as the filters do: 128 to 255 count as below "0".
inline bool BelowDigits(char c) { return static_cast<signed char>(c) < '0'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
inline char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// Below "0" becomes "0", above "9" becomes "9".
std::string ClampToDigits(std::string text);
bool AllDigits(std::string_view text);
// The filter of Code 39 and Code 93: lower case becomes upper case, then a character above "Z"
// becomes "Z", ":" to "@" become "9", the digits, capitals, space and "$%+-./" stay, and every
// other character (bytes 128 to 255 included) becomes "%".
std::string FilterToDataCharacters(std::string text);
// The full-ASCII rewriting: a byte of 128 or above becomes "0", every other byte its table entry.
std::string RewriteFullAscii(const std::string& text, const std::array<std::string, 128>& table);
// The position of the character in the alphabet, or -1.
int IndexIn(std::string_view alphabet, char c);

}  // namespace barcode
}  // namespace marrowby
