#include "commands/draw/ShxExternObj.h"

#include <optional>
#include <string>

#include "commands/base/CoreCalls.h"
#include "commands/base/LibrarySettings.h"
#include "commands/draw/shx/ShxCoreOutline.h"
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
        Call(pStyle, &IUxShxTextStyle::GetSubFontName, subName.Out());
        const auto mainFont = FontPath(mainName);
        const auto subFont = FontPath(subName);
        // An unreadable font draws nothing here, like a font without the character: the text tools
        // only ask whether a character can be drawn.
        ShxCoreOutline outline = CalcShxCoreOutline(mainFont ? &*mainFont : nullptr, subFont ? &*subFont : nullptr,
                                                    static_cast<uint32_t>(nChar));
        if (!outline.curves) return S_FALSE;
        *pRes = outline.curves.Detach();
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
