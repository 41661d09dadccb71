#pragma once
// The tools that place a new barcode: one click makes a barcode entity with the defaults of
// Default.ini, places it at the clicked point on the current layer, selects only it, records its
// creation for undo and hands the view back to the selection tool. A linear symbol's origin lands
// on the click, a 2D symbol's centre.
//
// A failure ends the placement and comes back as the tool's HRESULT with error information; an
// entity that already entered the drawing without an undo record is taken out again.
#include <QCursor>

#include <memory>

#include "core/interfaces/CommandInterfaces.h"
#include "extensions/barcode/BarcodeInterfaces.h"
#include "extensions/text/MarrowbyModule.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Object.h"

namespace marrowby {

// What places the symbol: the linear tool moves its origin onto the click, the 2D tool its centre.
enum class Placement { Origin, Centre };

template <class Own>
class BarcodeCreationTool : public com::Object<MarrowbyModule, Own, ICommand, ITool> {
public:
    ~BarcodeCreationTool() override;

    HRESULT OnCreate(IZvApplication* pApp) override;
    HRESULT OnClick() override { return S_OK; }
    HRESULT get_Enabled(VARIANT_BOOL* pVal) override;
    HRESULT get_Checked(VARIANT_BOOL* pVal) override { return pVal ? S_OK : E_POINTER; }
    HRESULT get_Name(BSTR* pVal) override { return pVal ? S_OK : E_POINTER; }
    HRESULT get_Category(BSTR* pVal) override { return pVal ? S_OK : E_POINTER; }
    HRESULT get_Bitmap(OLE_HANDLE* pVal) override { return pVal ? S_OK : E_POINTER; }
    HRESULT get_Tooltip(BSTR* pVal) override;
    HRESULT Exit() override { return S_OK; }

    HRESULT get_Cursor(OLE_HANDLE* pVal) override;
    HRESULT OnMouseDown(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseMove(LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT OnMouseUp(LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT OnDblClick() override { return S_OK; }
    HRESULT OnKeyDown(LONG, LONG) override { return S_OK; }
    HRESULT OnKeyUp(LONG, LONG) override { return S_OK; }
    HRESULT Refresh(OLE_HANDLE) override { return S_OK; }
    HRESULT Deactivate(VARIANT_BOOL* pRes) override { return pRes ? S_OK : E_POINTER; }

protected:
    BarcodeCreationTool(const char16_t* tooltip, Placement placement) : tooltip_(tooltip), placement_(placement) {}

    // A new entity of the tool's kind, made inside the library, and its rebuild from its settings.
    virtual com::ComPtr<IUxDbEntity> NewEntity() const = 0;
    virtual void Regenerate(IUxDbEntity* entity) const = 0;

private:
    void Place(LONG X, LONG Y);

    const char16_t* tooltip_;
    Placement placement_;
    com::ComPtr<IZvApplication> application_;
    // Made at the first request: a cursor needs the GUI.
    std::unique_ptr<QCursor> cursor_;
};

class CreateBarCodeCmd final : public BarcodeCreationTool<ICreateBarCodeCmd> {
public:
    CreateBarCodeCmd() : BarcodeCreationTool(u"Create BarCode", Placement::Origin) {}

protected:
    com::ComPtr<IUxDbEntity> NewEntity() const override;
    void Regenerate(IUxDbEntity* entity) const override;
};

class Create2DBarCodeCmd final : public BarcodeCreationTool<ICreate2DBarCodeCmd> {
public:
    Create2DBarCodeCmd() : BarcodeCreationTool(u"Create 2DBarCode", Placement::Centre) {}

protected:
    com::ComPtr<IUxDbEntity> NewEntity() const override;
    void Regenerate(IUxDbEntity* entity) const override;
};

HRESULT CreateCreateBarCodeCmd(REFIID riid, void** ppv);
HRESULT CreateCreate2DBarCodeCmd(REFIID riid, void** ppv);

}  // namespace marrowby
