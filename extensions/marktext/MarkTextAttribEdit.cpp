// The attribute bar's side of UxDbMarkText (IUxAttribEdit): focus, the active page and the
// routing of the bar's events to the entity's pages (MarkTextPages).
#include <string_view>

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/MapInterfaces.h"
#include "extensions/marktext/MarkTextPages.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "platform/com/Bstr.h"

namespace marrowby {

namespace {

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

HRESULT UxDbMarkText::UpdateData(VARIANT_BOOL bSaveAndValidate) {
    if (!editManager_) return S_OK;
    return com::GuardCall([&] {
        if (!bSaveAndValidate) MarkTextPages(*this).FillPages();
        if (!ActivePage.empty())
            kestrix::Call(editManager_, &IUxAttribEditManager::SetActivePage, com::Bstr::FromUtf8(ActivePage).Get());
        return S_OK;
    });
}

HRESULT UxDbMarkText::OnDataChange(LONG nEvenType, BSTR strPageCode, BSTR strAttribCode, BSTR strNewValue) {
    return com::GuardCall([&]() -> HRESULT {
        MarkTextPages pages(*this);
        if (nEvenType == ChangeType_ModifyGeo) {
            pages.Apply("COMMON", "BOUNDX", "");
            pages.Apply("COMMON", "BOUNDY", "");
            return S_OK;
        }
        // The text moved: the rows show where it stands. Applying the shown, rounded position
        // back would move the text by the rounding at every refresh.
        if (nEvenType == ChangeType_MoveGeo) {
            pages.ShowPosition();
            return S_OK;
        }
        return pages.Apply(AttribUtf8(strPageCode), AttribUtf8(strAttribCode), AttribUtf8(strNewValue));
    });
}

HRESULT UxDbMarkText::SetActivePage(BSTR strPageCode) {
    ActivePage = AttribUtf8(strPageCode);
    return S_OK;
}

}  // namespace marrowby
