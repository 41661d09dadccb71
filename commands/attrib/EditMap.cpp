/*
 * Routes the attribute bar's calls to the code for whatever is selected. The selection is read
 * afresh in each call that needs it and no target is kept between calls, so a changed selection
 * takes effect at the next one. Several entities go to the group functions, a single one is
 * classified by the interfaces it answers, and a self-editing one gets the call passed on. The
 * application and the bar must be set before UpdateData does anything. LostFocus remembers the
 * bar's active page, and UpdateData brings that page back after filling.
 */
#include "commands/attrib/EditMap.h"

#include "commands/base/CommandHelpers.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/MultiGraphicsInterface.h"
#include "core/interfaces/TextEntityInterface.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"

namespace kestrix {

namespace {

std::string Utf8(BSTR text) { return com::BstrToUtf8(text); }

// Tests for an interface by asking for it; the pointer obtained is dropped at once, so only the
// answer remains.
template <class I>
bool Answers(const com::ComPtr<IUxDbEntity>& entity) {
    return entity.As<I>() != nullptr;
}

}  // namespace

double EditMap::BaseX(const AttribBox& box, LONG code) {
    switch (code) {
    case 1:
    case 4:
        return box.xMin;
    case 2:
    case 5:
        return box.xMax;
    case 3:
        // The middle of the box: limits 10 and 30 give 20.
        return (box.xMin + box.xMax) / 2;
    default:
        return 0;
    }
}

double EditMap::BaseY(const AttribBox& box, LONG code) {
    switch (code) {
    case 1:
    case 2:
        // The top edge is yMax, because y grows upwards in the drawing.
        return box.yMax;
    case 4:
    case 5:
        return box.yMin;
    case 3:
        return (box.yMin + box.yMax) / 2;
    default:
        return 0;
    }
}

// ---- The selection ------------------------------------------------------------------------------

LONG EditMap::SelectedCount() const {
    LONG count = 0;
    Call(SelectionOf(app_.Get()), &ISelection::get_Count, &count);
    return count;
}

// The first interface that answers decides, so the order of the tests matters: an entity that
// answers both a core kind and IUxAttribEdit is edited as the core kind. An entity that answers
// none keeps kNone, though its pointer is still set. `self` is filled for kSelfEditing alone, so
// check the kind before using it.
EditMap::Target EditMap::Classify(com::ComPtr<IUxDbEntity> entity) {
    Target target;
    if (!entity) return target;
    if (Answers<IUxDbGraphics>(entity))
        target.kind = Kind::kGraphics;
    else if (Answers<IUxDbMultiGraphics>(entity))
        target.kind = Kind::kMultiGraphics;
    else if (Answers<IUxDbGroup>(entity))
        target.kind = Kind::kGroup;
    else if (Answers<IUxDbText>(entity))
        target.kind = Kind::kText;
    else if (Answers<IUxDbImage>(entity))
        target.kind = Kind::kImage;
    else if ((target.self = entity.As<IUxAttribEdit>()))
        target.kind = Kind::kSelfEditing;
    // Moved only now, because the tests above still query the entity.
    target.entity = std::move(entity);
    return target;
}

// The one selected entity as the editor sees it; kNone unless exactly one is selected.
EditMap::Target EditMap::SelectedTarget() const {
    const auto selection = SelectionOf(app_.Get());
    LONG count = 0;
    Call(selection, &ISelection::get_Count, &count);
    // Guards the read of position 0 below, and keeps a multiple selection from being taken for its
    // first entity.
    if (count != 1) return {};
    LONG id = -1;
    Call(selection, &ISelection::GetSelect, 0, &id);
    return Classify(FindEntity(ShapeTableOf(app_.Get()).Get(), id));
}

// A self-editing entity always learns the application before anything else it is told.
void EditMap::HandOn(const Target& target) const {
    Call(target.self, &IUxAttribEdit::SetRefApplication, static_cast<IDispatch*>(app_.Get()));
}

// ---- IUxAttribEdit ------------------------------------------------------------------------------

HRESULT EditMap::SetRefApplication(IDispatch* pRefApp) {
    return com::GuardCall([&] {
        // Dropped before the new object is asked, so that a failure leaves no application rather
        // than the previous one.
        app_ = nullptr;
        if (!pRefApp) return S_OK;
        com::ComPtr<IZvApplication> app;
        const HRESULT hr = pRefApp->QueryInterface(IZvApplication::iid, app.PutVoid());
        // An object that is not this kind of application counts like null: the call succeeds, and
        // the methods that need an application then return E_POINTER, except UpdateData, which
        // does nothing.
        if (hr == E_NOINTERFACE) return S_OK;
        com::ThrowIfFailed(hr, IID_IZvApplication);
        app_ = std::move(app);
        return S_OK;
    });
}

HRESULT EditMap::SetFoucs(IUxAttribEditManager* pRefAttribEditBar) {
    return com::GuardCall([&] {
        // The bar is stored before the application is checked, so it is kept even when this call
        // returns E_POINTER. A null bar clears the stored one.
        if (bar_.Get() != pRefAttribEditBar) bar_ = com::ComPtr<IUxAttribEditManager>(pRefAttribEditBar);
        if (!app_) return E_POINTER;
        const Target target = SelectedTarget();
        if (target.kind == Kind::kSelfEditing) {
            HandOn(target);
            Call(target.self, &IUxAttribEdit::SetFoucs, bar_.Get());
        }
        return S_OK;
    });
}

HRESULT EditMap::SetActivePage(BSTR strPageCode) {
    return com::GuardCall([&] {
        if (!app_) return E_POINTER;
        const Target target = SelectedTarget();
        // Only a self-editing entity hears of the page change. For the other kinds nothing is
        // stored here; currentPage_ is taken from the bar in LostFocus.
        if (target.kind == Kind::kSelfEditing) {
            HandOn(target);
            Call(target.self, &IUxAttribEdit::SetActivePage, strPageCode);
        }
        return S_OK;
    });
}

HRESULT EditMap::LostFocus() {
    return com::GuardCall([&] {
        if (!app_) return E_POINTER;
        const auto shapes = ShapeTableOf(app_.Get());
        // Unlike the other methods, this one classifies every selected entity by itself, so
        // self-editing members of a multiple selection are told as well.
        for (LONG id : SelectedIds(SelectionOf(app_.Get()).Get())) {
            const Target target = Classify(FindEntity(shapes.Get(), id));
            if (target.kind == Kind::kSelfEditing) {
                HandOn(target);
                Call(target.self, &IUxAttribEdit::LostFocus);
            } else if (target.kind == Kind::kGraphics || target.kind == Kind::kMultiGraphics ||
                       target.kind == Kind::kText || target.kind == Kind::kImage) {
                // Checked only when the page has to be read; self-editing entities earlier in the
                // selection have already been told by then.
                if (!bar_) return E_POINTER;
                com::Bstr page;
                Call(bar_, &IUxAttribEditManager::GetActivePage, page.Out());
                // Groups and unknown entities do not get here, so a selection of those alone
                // leaves the remembered page as it was.
                currentPage_ = page.Utf8();
            }
        }
        return S_OK;
    });
}

HRESULT EditMap::UpdateData(VARIANT_BOOL bSaveAndValidate) {
    return com::GuardCall([&] {
        // Not an error here, unlike in the other calls: without a bar or an application there is
        // simply nothing to fill.
        if (!bar_ || !app_) return S_OK;
        const bool save = bSaveAndValidate != VARIANT_FALSE;
        const LONG count = SelectedCount();
        if (count == 0) return S_OK;
        // The count alone decides; the kinds of the selected entities play no part in choosing the
        // group page.
        if (count > 1) {
            FillGroupPage(save);
        } else {
            const Target target = SelectedTarget();
            switch (target.kind) {
            case Kind::kNone:
                // One entity is selected but it was not found or is of no known kind, so the bar
                // stays as it is and no page is activated.
                return S_OK;
            case Kind::kSelfEditing:
                HandOn(target);
                // The entity is given the bar before it is asked to fill it, as UpdateData itself
                // carries no bar.
                Call(target.self, &IUxAttribEdit::SetFoucs, bar_.Get());
                Call(target.self, &IUxAttribEdit::UpdateData, bSaveAndValidate);
                // Returns instead of breaking, so currentPage_ is not forced on pages the entity
                // filled itself.
                return S_OK;
            case Kind::kGraphics:
                FillGraphicsPage(target.entity.Get(), save);
                break;
            case Kind::kMultiGraphics:
                FillMultiGraphicsPage(target.entity.Get(), save);
                break;
            case Kind::kGroup:
                FillGroupEntityPage(target.entity.Get(), save);
                break;
            case Kind::kText:
                FillTextPage(target.entity.Get(), save);
                break;
            case Kind::kImage:
                FillImagePage(target.entity.Get(), save);
                break;
            }
        }
        // Comes after the filling, so that the page to activate has had its chance to be added.
        // Until LostFocus has stored another, this is "Common".
        const com::Bstr page = com::Bstr::FromUtf8(currentPage_);
        Call(bar_, &IUxAttribEditManager::SetActivePage, page.Get());
        return S_OK;
    });
}

HRESULT EditMap::OnDataChange(LONG nEvenType, BSTR strPageCode, BSTR strAttribCode, BSTR strNewValue) {
    return com::GuardCall([&] {
        if (!app_) return E_POINTER;
        const LONG count = SelectedCount();
        if (count == 0) return S_OK;
        const std::string code = Utf8(strAttribCode);
        const std::string value = Utf8(strNewValue);
        if (count > 1) {
            // The page code is not passed on, here or to the core kinds below: event, row code and
            // value must be enough to tell the edit.
            ApplyGroupChange(nEvenType, code, value);
            return S_OK;
        }
        const Target target = SelectedTarget();
        switch (target.kind) {
        case Kind::kNone:
            break;
        case Kind::kSelfEditing:
            HandOn(target);
            // The entity gets the caller's own strings, not the UTF-8 copies.
            Call(target.self, &IUxAttribEdit::OnDataChange, nEvenType, strPageCode, strAttribCode, strNewValue);
            break;
        case Kind::kGraphics:
            ApplyGraphicsChange(target.entity.Get(), nEvenType, code, value);
            break;
        case Kind::kMultiGraphics:
            ApplyMultiGraphicsChange(target.entity.Get(), nEvenType, code, value);
            break;
        case Kind::kGroup:
            ApplyGroupEntityChange(target.entity.Get(), nEvenType, code, value);
            break;
        case Kind::kText:
            ApplyTextChange(target.entity.Get(), nEvenType, code, value);
            break;
        case Kind::kImage:
            ApplyImageChange(target.entity.Get(), nEvenType, code, value);
            break;
        }
        return S_OK;
    });
}

// ---- Shared steps -------------------------------------------------------------------------------

void EditMap::RefreshView() const { Call(ViewOf(app_.Get()), &IUxView::Refresh); }

// Separate from RefreshView, and neither calls the other: an edit that needs both a redraw and a
// modified map must call both.
void EditMap::MarkMapModified() const { Call(MapOf(app_.Get()), &IUxMap::put_MapChangeType, ChangeType_MapModify); }

}  // namespace kestrix
