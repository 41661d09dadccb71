#pragma once
// The settings of a mark text that new mark texts take from Default.ini (section "DefaultText")
// and that laying a text out writes back, so that the next new mark text starts where the last
// one stood.
#include <cstdint>
#include <string>

namespace marrowby {

struct MarkTextSettings {
    double Height = 10.0;
    double Width = 6.0;
    double FAngle = 0.0;  // degrees
    double HItalic = 0.0;
    double VItalic = 0.0;
    std::int32_t bEllipse = 0;
    std::int16_t AlignType = 0;
    std::int16_t Directory = 0;
    double ExtendX = 50.0;
    double ExtendY = 50.0;
    double ColSpace = 1.0;
    double RowSpace = 1.0;
    std::int32_t UpEllipse = 0;
    double RadioX = 10.0;
    double RadioY = 10.0;
    double EllipseAngle = 180.0;  // degrees
    double StartAngle = 0.0;      // degrees
    std::int32_t FontType = 0;    // 0 TrueType, 1 SHX
    std::string DefaultName = "Arial";
    std::string SecondName;
    std::string TrueTypeName = "Arial";
    std::string ShxName;
    std::string ShxBigName;

    // Reads the 23 keys in their order; a missing key takes (and writes) the value above.
    void LoadDefaults();
    // Writes the 23 keys as one change of Default.ini, and only when one of them changed.
    void SaveDefaults() const;
};

}  // namespace marrowby
