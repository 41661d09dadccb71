#pragma once
// A layer standing in for the document's in the entity tests: it hands out its two symbols and,
// when given, its free property; every other call fails, so a test notices an entity that starts
// to depend on more of its layer.
#include <optional>
#include <utility>

#include "core/Ux.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Object.h"

namespace entity_test {

class FakeLayer : public com::Object<com::NoModule, IUxLayer> {
public:
    FakeLayer() = default;
    FakeLayer(com::ComPtr<IUxSymbol> layerSymbol, com::ComPtr<IUxSymbol> selectedSymbol)
        : symbol(std::move(layerSymbol)), selSymbol(std::move(selectedSymbol)) {}

    HRESULT get_Symbol(IUxSymbol** pVal) override { return symbol.CopyTo(pVal); }
    HRESULT get_SelSymbol(IUxSymbol** pVal) override { return selSymbol.CopyTo(pVal); }
    HRESULT get_ExternProperty(LONG* pVal) override {
        if (!externProperty) return E_NOTIMPL;
        *pVal = *externProperty;
        return S_OK;
    }

    HRESULT get_LayerCode(LONG*) override { return E_NOTIMPL; }
    HRESULT put_LayerCode(LONG) override { return E_NOTIMPL; }
    HRESULT get_LayerName(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_LayerName(BSTR) override { return E_NOTIMPL; }
    HRESULT get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_Lock(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Lock(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_Select(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Select(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT put_Symbol(IUxSymbol*) override { return E_NOTIMPL; }
    HRESULT put_SelSymbol(IUxSymbol*) override { return E_NOTIMPL; }
    HRESULT get_UxAttribute(IExternAttrib**) override { return E_NOTIMPL; }
    HRESULT put_UxAttribute(IExternAttrib*) override { return E_NOTIMPL; }
    HRESULT get_LayerType(UxLayerType*) override { return E_NOTIMPL; }
    HRESULT put_LayerType(UxLayerType) override { return E_NOTIMPL; }
    HRESULT get_Output(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Output(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT put_ExternProperty(LONG) override { return E_NOTIMPL; }
    HRESULT get_CanDelete(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_CanDelete(VARIANT_BOOL) override { return E_NOTIMPL; }

    com::ComPtr<IUxSymbol> symbol;
    com::ComPtr<IUxSymbol> selSymbol;
    // Unanswered unless set; bit 0 lets geometry entities show their technics marks.
    std::optional<LONG> externProperty;
};

}  // namespace entity_test
