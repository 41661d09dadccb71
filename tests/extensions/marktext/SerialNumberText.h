#pragma once
// A mark text's variable text made a serial number from SN0009 to SN0012 in steps of one, and
// started over (Next with index −1): the entity's tests and the program's Calculate test share it.
#include "extensions/marktext/UxDbMarkText.h"

namespace marktext_test {

inline HRESULT StartSerialNumber(marrowby::UxDbMarkText& mark, VARIANT_BOOL* moved) {
    auto& text = mark.Text();
    text.bVariant = 1;
    text.VariantType = marrowby::VariableText::kSerialNumber;
    text.strPrefix = "SN";
    text.strCurNumValue = "0009";
    text.CurrentNumber = "0012";
    text.nStep = 1;
    VARIANT restart{};
    restart.vt = VT_I4;
    restart.lVal = -1;
    return mark.Next(restart, moved);
}

}  // namespace marktext_test
