#pragma once
// Layers and the map's ordered layer table. Entities refer to their layer by code in the project
// file; the table resolves codes back to layer objects.
#include "core/interfaces/ExternAttribInterface.h"
#include "core/interfaces/SymbolInterface.h"
#include "core/interfaces/UxIdentifiers.h"

enum UxLayerType : int32_t {
    UxUnkownLayer = 0,
    // Left out of the document's extent and drawn only in the first array copy.
    UxSystemLayer = 1,
    UxFeatureLayer = 2,
};

struct IUxLayer : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxLayer);
    // A 16-bit code; put refuses values outside -32768..32767 with E_INVALIDARG.
    virtual HRESULT get_LayerCode(LONG* pVal) = 0;
    virtual HRESULT put_LayerCode(LONG newVal) = 0;
    virtual HRESULT get_LayerName(BSTR* pVal) = 0;
    virtual HRESULT put_LayerName(BSTR newVal) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL newVal) = 0;
    // Reads 1 when locked, else 0.
    virtual HRESULT get_Lock(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Lock(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_Select(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Select(VARIANT_BOOL newVal) = 0;
    // The stored symbols themselves, not copies.
    virtual HRESULT get_Symbol(IUxSymbol** pVal) = 0;
    virtual HRESULT put_Symbol(IUxSymbol* newVal) = 0;
    virtual HRESULT get_SelSymbol(IUxSymbol** pVal) = 0;
    virtual HRESULT put_SelSymbol(IUxSymbol* newVal) = 0;
    virtual HRESULT get_UxAttribute(IExternAttrib** pVal) = 0;
    virtual HRESULT put_UxAttribute(IExternAttrib* newVal) = 0;
    virtual HRESULT get_LayerType(UxLayerType* pVal) = 0;
    virtual HRESULT put_LayerType(UxLayerType newVal) = 0;
    virtual HRESULT get_Output(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Output(VARIANT_BOOL newVal) = 0;
    // A free value for the main program; bit 0 lets geometry entities show their technics marks.
    virtual HRESULT get_ExternProperty(LONG* pVal) = 0;
    virtual HRESULT put_ExternProperty(LONG newVal) = 0;
    virtual HRESULT get_CanDelete(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_CanDelete(VARIANT_BOOL newVal) = 0;

protected:
    ~IUxLayer() = default;
};

// Codes are not kept unique; lookups by code return the first layer with it.
struct ILayerObjectTable : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ILayerObjectTable);
    // A null layer is ignored.
    virtual HRESULT Add(IUxLayer* pLayer) = 0;
    virtual HRESULT GetCount(LONG* pRes) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT FindLayerByCode(LONG nLayerCode, IUxLayer** pRes) = 0;
    virtual HRESULT RemoveByCode(LONG nCode) = 0;
    // Compares the very interface pointer.
    virtual HRESULT Remove(IUxLayer* pLayer) = 0;
    virtual HRESULT GetLayer(LONG nIndex, IUxLayer** pLayer) = 0;
    // Swaps two layers found by object identity.
    virtual HRESULT ChangePosition(IUxLayer* pLayer1, IUxLayer* pLayer2, VARIANT_BOOL* pRes) = 0;

protected:
    ~ILayerObjectTable() = default;
};
