#include "commands/draw/ShxExternObj.h"

#include <optional>
#include <string>
#include <vector>

#include "commands/base/CoreCalls.h"
#include "commands/base/CurveConversions.h"
#include "commands/base/LibrarySettings.h"
#include "commands/draw/shx/ShxFontFile.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/fonts/ShxFontName.h"

namespace kestrix {

namespace {

// The font file of a name, or none for a name that could reach outside the font folder. An empty
// name names no file either: it would open "shx/.shx".
std::optional<std::filesystem::path> FontPath(const com::Bstr& name) {
    if (name.View().empty() || !fonts::IsBareShxFontName(name.View())) return std::nullopt;
    return ShxFontFolder() / std::filesystem::path(name.Utf8() + ".shx");
}

// Loads the font into the reader and appends the character's outline; nothing for no font.
bool AppendOutline(ShxFontFile& reader, const std::optional<std::filesystem::path>& font, uint32_t code,
                   std::vector<ge::CurvePtr>& curves) {
    if (!font) return false;
    reader.Load(*font);
    return reader.CalcOutline(code, curves);
}

// The core curve of one outline curve: polylines and segments one to one, arcs as Bezier chains.
// The reader makes nothing else; another kind would be a fault of ours, and it is passed over
// rather than put in front of the operator.
com::ComPtr<IUxGeCurve2d> ToCoreOutline(const ge::Curve2d& curve) {
    switch (curve.type()) {
        case ge::EntityId::kCircArc2d:
            return ArcsToBeziers(AcGeCircArcToCore(static_cast<const ge::CircArc2d&>(curve)).Get());
        case ge::EntityId::kLineSeg2d:
            return AcGeLineSegToCore(static_cast<const ge::LineSeg2d&>(curve));
        case ge::EntityId::kPolyline2d:
            return AcGePolylineToCore(static_cast<const ge::Polyline2d&>(curve));
        default:
            return nullptr;
    }
}

com::ComPtr<ISet> ToCoreSet(const std::vector<ge::CurvePtr>& curves) {
    auto set = CreateCoreObject<ISet>(CLSID_Set);
    for (const ge::CurvePtr& curve : curves) {
        if (!curve) continue;
        if (const auto converted = ToCoreOutline(*curve)) Call(set, &ISet::Add, converted.Get());
    }
    return set;
}

}  // namespace

std::filesystem::path ShxFontFolder() {
    return std::filesystem::path(LibrarySettings().GetModuleFolder()) / "shx";
}

HRESULT ShxExternObj::CalShxOutline(LONG nChar, IUxShxTextStyle* pStyle, ISet** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    if (!pStyle) return E_POINTER;
    return com::GuardCall([&]() -> HRESULT {
        com::Bstr mainName, subName;
        Call(pStyle, &IUxShxTextStyle::GetMainFontName, mainName.Out());
        const auto code = static_cast<uint32_t>(nChar);
        ShxFontFile reader;
        std::vector<ge::CurvePtr> curves;
        if (!AppendOutline(reader, FontPath(mainName), code, curves)) {
            Call(pStyle, &IUxShxTextStyle::GetSubFontName, subName.Out());
            AppendOutline(reader, FontPath(subName), code, curves);
        }
        if (curves.empty()) return S_FALSE;
        *pRes = ToCoreSet(curves).Detach();
        return S_OK;
    });
}

HRESULT ShxExternObj::GetShxFileType(BSTR strShxFile, LONG* pRes) {
    if (!pRes) return E_POINTER;
    return com::GuardCall([&]() -> HRESULT {
        *pRes = ShxFontFile::GetFileKind(std::filesystem::path(com::BstrToUtf8(strShxFile)));
        return S_OK;
    });
}

}  // namespace kestrix
