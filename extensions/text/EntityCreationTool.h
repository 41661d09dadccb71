#pragma once
// The tools that place one new entity of this library with a click: the entity is made with the
// defaults of Default.ini, built, moved to the clicked point, shown its properties, put on the
// current layer, selected alone and recorded for undo; then the selection tool takes over.
//
// A failure ends the placement and comes back as the tool's HRESULT with error information; an
// entity that already entered the drawing without an undo record is taken out again.
#include <QCursor>

#include <functional>
#include <memory>

#include "core/interfaces/CommandInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "extensions/text/MarrowbyModule.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Object.h"
#include "platform/ui/Cursor.h"

namespace marrowby {

// What lands on the click: the entity's layout origin, or the centre of its bound.
enum class Placement { Origin, Centre };
// Which button codes of the view place an entity.
enum class PlacingButtons { Any, PrimaryOnly };

// Steps 2 to 13 of a placement: raises com::ComError when a core object fails.
void PlaceNewEntity(IZvApplication* app, const com::ComPtr<IUxDbEntity>& entity, LONG X, LONG Y, Placement placement,
                    const std::function<void(IUxDbEntity*)>& regenerate);

template <class Own>
class EntityCreationTool : public com::Object<MarrowbyModule, Own, ICommand, ITool> {
public:
    HRESULT OnCreate(IZvApplication* pApp) override {
        application_ = com::ComPtr<IZvApplication>(pApp);
        return S_OK;
    }
    HRESULT OnClick() override { return S_OK; }
    HRESULT get_Enabled(VARIANT_BOOL* pVal) override {
        if (!pVal) return E_POINTER;
        *pVal = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT get_Checked(VARIANT_BOOL* pVal) override { return pVal ? S_OK : E_POINTER; }
    HRESULT get_Name(BSTR* pVal) override { return pVal ? S_OK : E_POINTER; }
    HRESULT get_Category(BSTR* pVal) override { return pVal ? S_OK : E_POINTER; }
    HRESULT get_Bitmap(OLE_HANDLE* pVal) override { return pVal ? S_OK : E_POINTER; }
    HRESULT get_Tooltip(BSTR* pVal) override {
        if (!pVal) return E_POINTER;
        *pVal = com::AllocBstr(tooltip_);
        return *pVal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT Exit() override { return S_OK; }

    HRESULT get_Cursor(OLE_HANDLE* pVal) override {
        if (!pVal) return E_POINTER;
        return com::GuardCall([&] {
            if (!cursor_) cursor_ = std::make_unique<QCursor>(Qt::CrossCursor);
            *pVal = static_cast<OLE_HANDLE>(ui::ToCursorHandle(cursor_.get()));
            return S_OK;
        });
    }
    HRESULT OnMouseDown(LONG button, LONG, LONG X, LONG Y) override {
        if (!application_) return S_OK;
        if (buttons_ == PlacingButtons::PrimaryOnly && button != 0) return OnDblClick();
        return com::GuardCall([&] {
            PlaceNewEntity(application_.Get(), NewEntity(), X, Y, placement_,
                           [this](IUxDbEntity* entity) { Regenerate(entity); });
            return S_OK;
        });
    }
    HRESULT OnMouseMove(LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT OnMouseUp(LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT OnDblClick() override { return S_OK; }
    HRESULT OnKeyDown(LONG, LONG) override { return S_OK; }
    HRESULT OnKeyUp(LONG, LONG) override { return S_OK; }
    HRESULT Refresh(OLE_HANDLE) override { return S_OK; }
    HRESULT Deactivate(VARIANT_BOOL* pRes) override { return pRes ? S_OK : E_POINTER; }

protected:
    EntityCreationTool(const char16_t* tooltip, Placement placement, PlacingButtons buttons = PlacingButtons::Any)
        : tooltip_(tooltip), placement_(placement), buttons_(buttons) {}

    // A new entity of the tool's kind, made inside the library, and its rebuild from its settings.
    virtual com::ComPtr<IUxDbEntity> NewEntity() const = 0;
    virtual void Regenerate(IUxDbEntity* entity) const = 0;

private:
    const char16_t* tooltip_;
    Placement placement_;
    PlacingButtons buttons_;
    com::ComPtr<IZvApplication> application_;
    // Made at the first request: a cursor needs the GUI.
    std::unique_ptr<QCursor> cursor_;
};

}  // namespace marrowby
