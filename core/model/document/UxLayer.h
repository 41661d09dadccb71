#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"

namespace ux {

// One layer of a drawing: code, name, flags, its two symbols and its attribute list.
class UxLayer : public UxObject<IUxLayer, IPersistObject> {
public:
    UxLayer();

    // IUxLayer
    HRESULT get_LayerCode(LONG* pVal) override;
    HRESULT put_LayerCode(LONG newVal) override;
    HRESULT get_LayerName(BSTR* pVal) override;
    HRESULT put_LayerName(BSTR newVal) override;
    HRESULT get_Visible(VARIANT_BOOL* pVal) override;
    HRESULT put_Visible(VARIANT_BOOL newVal) override;
    HRESULT get_Lock(VARIANT_BOOL* pVal) override;
    HRESULT put_Lock(VARIANT_BOOL newVal) override;
    HRESULT get_Select(VARIANT_BOOL* pVal) override;
    HRESULT put_Select(VARIANT_BOOL newVal) override;
    HRESULT get_Symbol(IUxSymbol** pVal) override;
    HRESULT put_Symbol(IUxSymbol* newVal) override;
    HRESULT get_SelSymbol(IUxSymbol** pVal) override;
    HRESULT put_SelSymbol(IUxSymbol* newVal) override;
    HRESULT get_UxAttribute(IExternAttrib** pVal) override;
    HRESULT put_UxAttribute(IExternAttrib* newVal) override;
    HRESULT get_LayerType(UxLayerType* pVal) override;
    HRESULT put_LayerType(UxLayerType newVal) override;
    HRESULT get_Output(VARIANT_BOOL* pVal) override;
    HRESULT put_Output(VARIANT_BOOL newVal) override;
    HRESULT get_ExternProperty(LONG* pVal) override;
    HRESULT put_ExternProperty(LONG newVal) override;
    HRESULT get_CanDelete(VARIANT_BOOL* pVal) override;
    HRESULT put_CanDelete(VARIANT_BOOL newVal) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

private:
    // The values of the record apart from the symbols and the attribute list.
    struct Fields {
        LONG type = UxFeatureLayer;
        com::Bstr name;
        SHORT code = 0;
        VARIANT_BOOL visible = VARIANT_TRUE;
        // Stored inverted: not 0 while the layer is not locked.
        SHORT unlocked = -1;
        VARIANT_BOOL selectable = VARIANT_TRUE;
        VARIANT_BOOL canDelete = VARIANT_TRUE;
        VARIANT_BOOL output = VARIANT_TRUE;
        LONG externProperty = 1;
    };

    Fields fields_;
    com::ComPtr<IUxSymbol> symbol_;
    com::ComPtr<IUxSymbol> selSymbol_;
    com::ComPtr<IExternAttrib> attributes_;
};

// The colours of a new layer's symbols: black, and red when selected.
constexpr OLE_COLOR kLayerSymbolColour = 0x000000;
constexpr OLE_COLOR kLayerSelectedSymbolColour = 0x0000FF;

}  // namespace ux
