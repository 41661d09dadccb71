/*
 * Turns a text into a set of bar rectangles with an optional text line. Encode checks the sizes,
 * lets BuildSymbol make the module string, gives each module that has a band a rectangle, merges
 * touching ones and draws the text last. Frame puts the quiet zones and the inversion around a
 * symbology's body and moves its text indices to match. Sizes, options and quiet zone are members
 * read as they stand, so they have to be set before Encode.
 */
#include "extensions/barcode/LinearBarcode.h"

#include <cmath>
#include <cstdlib>

#include "commands/base/library/CoreCalls.h"
#include "extensions/barcode/BarGeometry.h"
#include "extensions/text/DefaultProfile.h"

namespace marrowby {

using kestrix::Call;
using kestrix::CreateCoreObject;

namespace {

// Touching modules, and modules closer than this (mm), belong to one bar.
constexpr double kMergeGap = 0.001;
// A quiet zone stored in a project can be any number; one of millions of modules would only
// exhaust the memory, so the symbol is refused instead. Real quiet zones are ten or twenty.
constexpr std::int32_t kMaxQuietModules = 10000;

}  // namespace

std::vector<BarRect> MergeRuns(const std::vector<BarRect>& modules) {
    std::vector<BarRect> bars;
    std::size_t s = 0;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        // A run ends at the last module or before a real gap. With 0.33 mm modules, dark modules
        // 3, 4 and 6 give the bars 0.99 to 1.65 and 1.98 to 2.31.
        const bool runEnds = i + 1 == modules.size() || modules[i + 1].x0 - modules[i].x1 > kMergeGap;
        if (!runEnds) continue;
        bars.push_back({modules[s].x0, modules[s].y0, modules[i].x1, modules[i].y1});
        s = i + 1;
    }
    return bars;
}

// Read once per object, so a later change of the setting does not reach symbols that already
// exist.
CLinearBarcode::CLinearBarcode() : m_center(ReadBarCodeSetting("bCenter", "1")) {}

int CLinearBarcode::Encode(std::string text, ISet** out) {
    // Checked before BuildSymbol, because the quiet zones are allocated there. A negative quiet
    // zone passes and counts as none.
    if (!out || !SizesUsable() || m_quietModules > kMaxQuietModules) return 0;
    const std::optional<Symbol> symbol = BuildSymbol(text);
    if (!symbol) return 0;
    // The set stays owned here until the end, so an error raised while bars or text are added
    // releases it and leaves the caller's pointer untouched.
    auto set = CreateCoreObject<ISet>(CLSID_Set);
    for (const BarRect& bar : MergeRuns(ModuleRects(symbol->modules)))
        Call(set, &ISet::Add, barcode::RectangleOf(bar).Get());
    if (m_showText) DrawHumanReadable(*symbol, set.Get());
    *out = set.Detach();
    return 1;
}

std::string CLinearBarcode::FilterText(std::string /*text*/) { return {}; }

// Answers 1 but leaves the argument as it was; CNamedLinearBarcode overrides this to fill it in.
int CLinearBarcode::GetName(std::string& /*name*/) { return 1; }

int CLinearBarcode::GetTypeId(std::int32_t& /*id*/) { return 1; }

void CLinearBarcode::SetSizes(double barHeight, double moduleWidth) {
    m_barHeight = barHeight;
    m_moduleWidth = moduleWidth;
    // The text height follows the module width on each call: 0.33 gives 2.64, the same as the
    // member defaults.
    m_textHeight = 8.0 * moduleWidth;
}

void CLinearBarcode::SetOptions(std::int32_t showText, std::int32_t checkDigit, std::int32_t invert) {
    m_showText = showText;
    m_checkDigit = checkDigit;
    m_invert = invert;
}

void CLinearBarcode::SetQuietZone(std::int32_t modules) { m_quietModules = modules; }

std::string CLinearBarcode::QuietZone() const {
    // Without the test a negative count would convert to a huge unsigned length.
    return std::string(m_quietModules > 0 ? static_cast<std::size_t>(m_quietModules) : 0, '0');
}

void CLinearBarcode::MergeBarModules(ISet* set) const {
    LONG count = 0;
    Call(set, &ISet::get_Count, &count);
    std::vector<BarRect> modules;
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUnknown> object;
        Call(set, &ISet::GetAt, i, object.Put());
        modules.push_back(barcode::BoundsOf(object.Get()));
    }
    // All bounds are read before the set is emptied, since the merged bars go back into the same
    // set.
    Call(set, &ISet::RemoveAll);
    for (const BarRect& bar : MergeRuns(modules)) Call(set, &ISet::Add, barcode::RectangleOf(bar).Get());
}

com::ComPtr<IUxGePolyline2d> CLinearBarcode::ModuleRect(std::int32_t a) const {
    return barcode::RectangleOf({a * m_moduleWidth, 0.0, (a + 1) * m_moduleWidth, m_barHeight});
}

std::optional<std::string> CLinearBarcode::ModuleString(const std::string& text) {
    if (m_quietModules > kMaxQuietModules) return std::nullopt;
    std::optional<Symbol> symbol = BuildSymbol(text);
    if (!symbol) return std::nullopt;
    return std::move(symbol->modules);
}

std::optional<std::pair<double, double>> CLinearBarcode::ModuleBand(std::int32_t /*a*/, char module) const {
    // Any character but '1' counts as light here, so short bars or longer guard bars need an
    // override.
    if (module != '1') return std::nullopt;
    return std::pair{0.0, m_barHeight};
}

void CLinearBarcode::DrawHumanReadable(const Symbol& symbol, ISet* out) { DrawTextLine(symbol.line, out); }

std::string CLinearBarcode::Frame(const std::string& body, std::int32_t firstTextModule, std::int32_t lastTextModule) {
    // Clamped as in QuietZone, so the offset equals the number of modules really put in front:
    // with 10 quiet modules, text modules 1 to 90 become 11 to 100.
    const std::int32_t quiet = m_quietModules > 0 ? m_quietModules : 0;
    m_dataStart = quiet + firstTextModule;
    m_dataEnd = quiet + lastTextModule;
    return Frame(body);
}

std::string CLinearBarcode::Frame(const std::string& body) const {
    std::string modules = QuietZone() + body + QuietZone();
    // Inverting after the quiet zones are added makes them dark as well. Everything but '0' turns
    // light, a '2' included.
    if (m_invert)
        for (char& m : modules) m = m == '0' ? '1' : '0';
    return modules;
}

std::int32_t CLinearBarcode::ReadBarCodeSetting(const char* key, const char* defaultValue) {
    DefaultProfile profile;
    profile.ProfileInit();
    const std::string value = profile.ProfileGet("BarCode", key, defaultValue);
    profile.ProfileFree();
    // A value that does not begin with a number reads as 0, which for bCenter switches centring
    // off.
    return static_cast<std::int32_t>(std::atoi(value.c_str()));
}

std::vector<BarRect> CLinearBarcode::ModuleRects(const std::string& modules) const {
    std::vector<BarRect> rects;
    for (std::size_t p = 0; p < modules.size(); ++p) {
        const auto a = static_cast<std::int32_t>(p + 1);
        if (const auto band = ModuleBand(a, modules[p]))
            rects.push_back({a * m_moduleWidth, band->first, (a + 1) * m_moduleWidth, band->second});
    }
    return rects;
}

bool CLinearBarcode::SizesUsable() const {
    // The finite test is needed beside the comparison, because positive infinity is also greater
    // than 0.
    return std::isfinite(m_moduleWidth) && m_moduleWidth > 0.0 && std::isfinite(m_barHeight) && m_barHeight > 0.0;
}

}  // namespace marrowby
