/*
 * Turns two bit masks, one for core formats and one for extern formats, into the filter text of a
 * file dialog: pairs of description and pattern parted by '|' and closed by "||". All functions
 * walk the one constant table kRows, so its order is the order of the entries and of the joined
 * patterns. They keep no state and ignore bits that no row has.
 */
#include "commands/formats/model/ImportFilter.h"

#include "commands/base/library/KestrixModule.h"

namespace kestrix {

namespace {

// One format; entryPattern serves its own entry, combinedPattern the entry for all chosen formats
// together.
struct FilterRow {
    bool core;
    int32_t bit;
    int textNumber;  // 0 for a fixed description
    const char* description;
    const char* entryPattern;
    const char* combinedPattern;
};

// The NC bit is "*NC" in its entry but "*.CNC" in the combined list, and the JPEG bit "*JPEG" but
// "*.JEPG": files that the combined entry shows are the ones operators have always seen there.
constexpr FilterRow kRows[] = {
    {true, 2, 117, "UX-Orvane", "*Uxp", "*.UXP"},
    {true, 4, 118, "PLT-HPGL Plotter File", "*PLT;*HPG;*HPGL", "*.PLT;*.HPG;*.HPGL"},
    {true, 8, 119, "AI-Adobe Illustrator", "*AI", "*.AI"},
    {true, 16, 120, "EPS-Encapsulated PostScript", "*EPS", "*.EPS"},
    {true, 32, 122, "DXF-AutoCAD", "*DXF", "*.DXF"},
    {true, 64, 123, "DST-田岛绣花格式", "*DST", "*.DST"},
    {true, 128, 124, "BMP-Windows Bitmap", "*BMP", "*.BMP"},
    {true, 256, 163, "NC-Mastercam", "*NC", "*.CNC"},
    {false, 1, 0, "ROU_Mill Files", "*ROU", "*.ROU"},
    {false, 2, 0, "GBR_Gerber Files", "*GBR", "*.GBR"},
    {false, 4, 0, "ROT_Drill Files", "*ROT", "*.ROT"},
    {false, 8, 0, "TXT_Drill Files", "*TXT", "*.TXT"},
    {false, 16, 0, "DRL_Drill Files", "*DRL", "*.DRL"},
    {false, 32, 0, "JPG Files", "*JPG", "*.JPG"},
    {false, 64, 0, "JPEG Files", "*JPEG", "*.JEPG"},
    {false, 128, 0, "GIF Files", "*GIF", "*.GIF"},
    {false, 256, 0, "PNG Files", "*PNG", "*.PNG"},
    {false, 512, 0, "TIF Files", "*TIF", "*.TIF"},
    {false, 1024, 0, "TIFF Files", "*TIFF", "*.TIFF"},
    {false, 2048, 0, "TGA Files", "*TGA", "*.TGA"},
    {false, 4096, 0, "PCX Files", "*PCX", "*.PCX"},
};

constexpr int kAllFormatsText = 126;

// A bit is unique only within its own mask: 2 selects UXP among the core formats but GBR among the
// extern ones, so `core` must pick the mask first.
bool Chosen(const FilterRow& row, int32_t coreFormats, int32_t externFormats) {
    return ((row.core ? coreFormats : externFormats) & row.bit) != 0;
}

std::string TextOr(int number, const char* fallback) {
    if (number == 0) return fallback;
    std::string text = LibraryString(number);
    // A text the library gives back empty is replaced by the fixed description, so an entry is not
    // left nameless.
    return text.empty() ? fallback : text;
}

}  // namespace

int32_t CountImportFormats(int32_t coreFormats, int32_t externFormats) {
    int32_t count = 0;
    for (const FilterRow& row : kRows) count += Chosen(row, coreFormats, externFormats) ? 1 : 0;
    return count;
}

std::string JoinImportPatterns(int32_t coreFormats, int32_t externFormats) {
    std::string patterns;
    for (const FilterRow& row : kRows) {
        if (!Chosen(row, coreFormats, externFormats)) continue;
        // The separator goes before each pattern but the first, so none trails at the end.
        if (!patterns.empty()) patterns += ';';
        patterns += row.combinedPattern;
    }
    return patterns;
}

std::string BuildImportFilter(int32_t coreFormats, int32_t externFormats) {
    std::string filter;
    // A combined entry helps only when there are two formats or more. Core 2 with extern 256
    // gives, with the fixed descriptions, "所有文件|*.UXP;*.PNG|UX-Orvane|*Uxp|PNG Files|*PNG||".
    if (CountImportFormats(coreFormats, externFormats) >= 2)
        filter = TextOr(kAllFormatsText, "所有文件") + "|" + JoinImportPatterns(coreFormats, externFormats);
    for (const FilterRow& row : kRows) {
        if (!Chosen(row, coreFormats, externFormats)) continue;
        if (!filter.empty()) filter += '|';
        filter += TextOr(row.textNumber, row.description) + "|" + row.entryPattern;
    }
    // With no format chosen the result is just "||".
    return filter + "||";
}

}  // namespace kestrix
