// The attribute bar's side of UxDbMarkText (IUxAttribEdit): focus, the active page and the
// routing of the bar's events to the entity's pages (common, text, array, variable text).
#include <algorithm>
#include <array>
#include <string_view>

#include "app/shell/settings/NumberText.h"
#include "commands/base/CoreCalls.h"
#include "core/interfaces/MapInterfaces.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "platform/com/Bstr.h"

namespace marrowby {

namespace {

constexpr std::string_view kCommonPage = "COMMON";
// The pages the entity answers for; the bar's other codes are not the entity's.
constexpr std::array<std::string_view, 4> kPages = {kCommonPage, "TEXTCONTEXT", "ARRAYPAGE", "VARIANTTEXTPAGE"};

std::string AttribUtf8(BSTR text) { return text ? com::BstrToUtf8(text) : std::string(); }

}  // namespace

HRESULT UxDbMarkText::SetRefApplication(IDispatch* pRefApp) {
    application_ = pRefApp ? com::ComPtr<IDispatch>(pRefApp).As<IZvApplication>().Get() : nullptr;
    return S_OK;
}

HRESULT UxDbMarkText::SetFoucs(IUxAttribEditManager* pRefAttribEditBar) {
    editManager_ = pRefAttribEditBar;
    return S_OK;
}

HRESULT UxDbMarkText::LostFocus() { return S_OK; }

HRESULT UxDbMarkText::UpdateData(VARIANT_BOOL) {
    if (!editManager_ || ActivePage.empty()) return S_OK;
    return com::GuardCall([&] {
        kestrix::Call(editManager_, &IUxAttribEditManager::SetActivePage, com::Bstr::FromUtf8(ActivePage).Get());
        return S_OK;
    });
}

HRESULT UxDbMarkText::OnDataChange(LONG nEvenType, BSTR strPageCode, BSTR strAttribCode, BSTR strNewValue) {
    return com::GuardCall([&]() -> HRESULT {
        if (nEvenType == ChangeType_ModifyGeo) {
            const HRESULT hr = ApplyPage(kCommonPage, "BOUNDX", "");
            return FAILED(hr) ? hr : ApplyPage(kCommonPage, "BOUNDY", "");
        }
        if (nEvenType == ChangeType_MoveGeo) {
            const ge::Point2d base = BasePoint();
            const HRESULT hr = ApplyPage(kCommonPage, "XPOSTION", shell::FormatFixed(base.x, 4));
            return FAILED(hr) ? hr : ApplyPage(kCommonPage, "YPOSTION", shell::FormatFixed(base.y, 4));
        }
        return ApplyPage(AttribUtf8(strPageCode), AttribUtf8(strAttribCode), AttribUtf8(strNewValue));
    });
}

HRESULT UxDbMarkText::SetActivePage(BSTR strPageCode) {
    ActivePage = AttribUtf8(strPageCode);
    return S_OK;
}

ge::Point2d UxDbMarkText::BasePoint() const {
    const std::optional<Box> b = GetOutlineBound(false);
    if (!b) return {0.0, 0.0};
    switch (AlignPosition) {
    case 1: return {b->xMin, b->yMax};
    case 2: return {b->xMax, b->yMax};
    case 4: return {b->xMin, b->yMin};
    case 5: return {b->xMax, b->yMin};
    default: return {(b->xMin + b->xMax) / 2.0, (b->yMin + b->yMax) / 2.0};
    }
}

// The rows of the four pages come with the pages themselves; until then an edit of one of them
// changes nothing, and codes of other pages are not the entity's.
HRESULT UxDbMarkText::ApplyPage(std::string_view page, const std::string&, const std::string&) {
    if (std::find(kPages.begin(), kPages.end(), page) == kPages.end()) return S_OK;
    return S_OK;
}

}  // namespace marrowby
