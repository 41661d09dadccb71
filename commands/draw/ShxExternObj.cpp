#include "commands/draw/ShxExternObj.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "commands/base/library/CoreCalls.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/draw/shx/ShxCoreOutline.h"
#include "commands/draw/shx/ShxFontFile.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/fonts/ShxFontName.h"

namespace kestrix {

namespace {

// The font file of a name in the first font folder that holds it (in the first folder when none
// does: the font then draws nothing), or none for a name that could reach outside the font
// folders. An empty name names no file either: it would open "shx/.shx".
std::optional<std::filesystem::path> FontPath(const com::Bstr& name) {
    if (name.View().empty() || !fonts::IsBareShxFontName(name.View())) return std::nullopt;
    const std::filesystem::path fileName(name.Utf8() + ".shx");
    const std::vector<std::filesystem::path> folders = ShxFontFolders();
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / fileName, error)) return folder / fileName;
    }
    return folders.front() / fileName;
}

}  // namespace

std::filesystem::path ShxFontFolder() { return std::filesystem::path(LibrarySettings().GetModuleFolder()) / "shx"; }

std::vector<std::filesystem::path> ShxFontFolders() {
    std::vector<std::filesystem::path> folders{ShxFontFolder()};
    for (std::filesystem::path& folder : fonts::ShxFontFolders())
        if (folder.lexically_normal() != folders.front().lexically_normal()) folders.push_back(std::move(folder));
    return folders;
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
