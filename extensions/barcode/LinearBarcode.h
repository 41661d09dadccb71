#pragma once
// A linear symbology turns a text into vector geometry: one closed rectangle per bar, in
// millimetres, plus the glyph outlines of the human-readable line under the bars. A symbol is
// first a module string ("1" dark, "0" light, PostNet's "2" a short bar; one character per module,
// quiet zones and inversion included); module a (counted from 1) covers x from a × w to
// (a + 1) × w, so the first module starts one module width right of x = 0. Bars run from y = 0 to
// the bar height; the text line lies in the band y = -8w ... 0.
//
// Encode hands out a new set, or answers 0 and hands out nothing when it cannot build the symbol:
// a module width or bar height that is not a positive finite number, a quiet zone of more than
// 10,000 modules, or a text with a character the symbology cannot take (callers filter with
// FilterText first). A core object that cannot be
// made, or a font that cannot be read for the text line, raises com::ComError.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "platform/com/ComPtr.h"

namespace marrowby {

// An axis-aligned rectangle: a module, or a run of touching modules merged into one bar.
struct BarRect {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    friend bool operator==(const BarRect&, const BarRect&) = default;
};

// Runs of rectangles (given left to right) whose gap is at most 0.001 mm become one rectangle from
// the first one's left and bottom to the last one's right and top. No rectangles give none.
std::vector<BarRect> MergeRuns(const std::vector<BarRect>& modules);

class CLinearBarcode {
public:
    virtual ~CLinearBarcode() = default;
    virtual int Encode(std::string text, ISet** out);
    virtual std::string FilterText(std::string text);
    virtual int GetName(std::string& name);
    virtual int GetTypeId(std::int32_t& id);

    void SetSizes(double barHeight, double moduleWidth);
    void SetOptions(std::int32_t showText, std::int32_t checkDigit, std::int32_t invert);
    void SetQuietZone(std::int32_t modules);
    std::string QuietZone() const;

    // Replaces the rectangles of the set (in module order) by their merged runs.
    void MergeBarModules(ISet* set) const;
    // The module rectangle at 1-based index a, from y = 0 to the bar height.
    com::ComPtr<IUxGePolyline2d> ModuleRect(std::int32_t a) const;

    // The human-readable line under the span from m_dataStart to m_dataEnd.
    void DrawTextLine(const std::string& text, ISet* out) const;
    double MeasureText(const std::string& text) const;
    static void PlaceGlyphs(ISet* glyphs, double x, double y, double scale);
    static double GlyphAdvance(ISet* glyphs, double x);

    // The module string that Encode builds for the text, or none when Encode would refuse it.
    std::optional<std::string> ModuleString(const std::string& text);

protected:
    CLinearBarcode();

    struct Symbol {
        std::string modules;  // quiet zones and inversion included
        std::string line;     // the human-readable text
    };

    // Steps 1 and 2 of Encode: the module string and the text of the line; none for a text the
    // symbology cannot take. Records the symbology's text indices.
    virtual std::optional<Symbol> BuildSymbol(const std::string& text) = 0;
    // The vertical extent (y0, y1) of the module at 1-based index a; none for a light module.
    virtual std::optional<std::pair<double, double>> ModuleBand(std::int32_t a, char module) const;
    // Step 5 of Encode.
    virtual void DrawHumanReadable(const Symbol& symbol, ISet* out);

    // Quiet zone, body, quiet zone, then the inversion when it is set; m_dataStart and m_dataEnd
    // become the body's 1-based first and last text modules moved past the quiet zone.
    std::string Frame(const std::string& body, std::int32_t firstTextModule, std::int32_t lastTextModule);
    // Quiet zone, body, quiet zone and the inversion, for symbologies with their own indices.
    std::string Frame(const std::string& body) const;
    // The integer value of a key of section "BarCode" of Default.ini, written back when missing.
    static std::int32_t ReadBarCodeSetting(const char* key, const char* defaultValue);

    std::int32_t m_checkDigit = 0;
    std::int32_t m_invert = 0;
    std::int32_t m_showText = 1;
    double m_moduleWidth = 0.33;
    double m_barHeight = 5.0;
    std::int32_t m_center = 1;
    double m_textHeight = 2.64;
    std::int32_t m_quietModules = 0;
    // 1-based modules between which the line of the non-EAN/UPC symbologies lies.
    std::int32_t m_dataStart = 0;
    std::int32_t m_dataEnd = 0;

private:
    std::vector<BarRect> ModuleRects(const std::string& modules) const;
    bool SizesUsable() const;
};

}  // namespace marrowby
