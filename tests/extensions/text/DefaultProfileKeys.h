/*
 * Lists section, key and default for tests to pass to DefaultProfile::ProfileGet one entry after
 * another. MarkTextKeys is the leading part and AllKeys continues it with the remaining entries,
 * so a mark-text key is entered in one place for both. The order of the entries is part of the
 * data: one test reads the mark-text keys into a fresh file and expects the file to list them in
 * this order.
 */
#pragma once
// Every key that the library reads from Default.ini, per section in the order of reading, with the
// default its reader passes.
#include <vector>

namespace marrowby_test {

// Holds bare pointers and owns nothing. The tables fill it from string literals, which live as
// long as the program, so entries can be copied freely.
struct ProfileKey {
    const char* section;
    const char* key;
    const char* defaultValue;
};

// Built once, at the first call, and handed out by reference. Keep every entry in DefaultText: the
// test of the reading order expects a single section header followed by all these keys.
inline const std::vector<ProfileKey>& MarkTextKeys() {
    static const std::vector<ProfileKey> keys = {
        {"DefaultText", "Height", "10"},          {"DefaultText", "Width", "6"},
        {"DefaultText", "FAngle", "0"},           {"DefaultText", "HItalic", "0"},
        {"DefaultText", "VItalic", "0"},          {"DefaultText", "bEllipse", "0"},
        {"DefaultText", "AlignType", "0"},        {"DefaultText", "Directory", "0"},
        {"DefaultText", "ExtendX", "50"},         {"DefaultText", "ExtendY", "50"},
        {"DefaultText", "ColSpace", "1"},         {"DefaultText", "RowSpace", "1"},
        {"DefaultText", "UpEllipse", "0"},        {"DefaultText", "RadioX", "10"},
        {"DefaultText", "RadioY", "10"},          {"DefaultText", "EllipseAngle", "180"},
        {"DefaultText", "StartAngle", "0"},       {"DefaultText", "FontType", "0"},
        {"DefaultText", "DefaultName", "Arial"},  {"DefaultText", "SecondName", ""},
        {"DefaultText", "TrueTypeName", "Arial"}, {"DefaultText", "ShxName", ""},
        {"DefaultText", "ShxBigName", ""},
    };
    return keys;
}

// Returns a new vector at each call, so the shared mark-text list is not changed by what is
// appended. A key name alone is not unique here: bVariant stands in DefaultText, BarCode and
// 2DBarCode, so look entries up by section and key together.
inline std::vector<ProfileKey> AllKeys() {
    std::vector<ProfileKey> keys = MarkTextKeys();
    const std::vector<ProfileKey> rest = {
        {"DefaultText", "Text", "String"},
        {"DefaultText", "bVariant", "0"},
        {"DefaultText", "VariantType", "0"},
        {"DefaultText", "strPrefix", ""},
        {"DefaultText", "strSuffix", ""},
        {"DefaultText", "nStep", "1"},
        {"DefaultText", "strCurNumValue", ""},
        {"TimeFormat", "CurTime", "0"},
        {"TimeFormat", "Count", "0"},
        {"TimeFormat", "Format_0", ""},
        {"BarCode", "BarCodeType", "0"},
        {"BarCode", "bCheckCode", "0"},
        {"BarCode", "bConvert", "0"},
        {"BarCode", "bShowText", "0"},
        {"BarCode", "BarHeight", "1.4"},
        {"BarCode", "BarWidth", "0.33"},
        {"BarCode", "BarText", "12345"},
        {"BarCode", "SpaceBar", "10"},
        {"BarCode", "bVariant", "0"},
        {"BarCode", "PreFix", ""},
        {"BarCode", "CurNum", ""},
        {"BarCode", "SufFix", ""},
        {"BarCode", "Step", "0"},
        {"BarCode", "Show128CheckCode", "0"},
        {"BarCode", "Show25CheckCode", "0"},
        {"BarCode", "Show39CheckCode", "0"},
        {"BarCode", "Show93CheckCode", "0"},
        {"BarCode", "ShowPostNetCheckCode", "1"},
        {"BarCode", "bCenter", "1"},
        {"2DBarCode", "bConvert", "0"},
        {"2DBarCode", "BarHeight", "1.4"},
        {"2DBarCode", "BarWidth", "0.33"},
        {"2DBarCode", "BarText", "12345"},
        {"2DBarCode", "BarCodeType", "0"},
        {"2DBarCode", "SpaceWidth", "1"},
        {"2DBarCode", "bVariant", "0"},
        {"2DBarCode", "PreFix", ""},
        {"2DBarCode", "CurNum", ""},
        {"2DBarCode", "SufFix", ""},
        {"2DBarCode", "Step", "0"},
        {"DataMatrix", "EncodeType", "0"},
        {"DataMatrix", "MatrixMode", "0"},
        {"PDF417Code", "EncodeType", "0"},
        {"PDF417Code", "ECLeve", "0"},
        {"PDF417Code", "Row", "3"},
        {"PDF417Code", "Col", "3"},
        {"QRCode", "EncodeType", "0"},
        {"QRCode", "CurVersion", "0"},
        {"QRCode", "ECLeve", "0"},
    };
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

}  // namespace marrowby_test
