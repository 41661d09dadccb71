#pragma once
#include <vector>

#include "core/base/UxModule.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "platform/com/ComPtr.h"

namespace ux {

// The map's layers in order; stored as a count and the layers' records.
class LayerObjectTable : public UxObject<ILayerObjectTable, IPersistObject> {
public:
    // ILayerObjectTable
    HRESULT Add(IUxLayer* pLayer) override;
    HRESULT GetCount(LONG* pRes) override;
    HRESULT Clear() override;
    HRESULT FindLayerByCode(LONG nLayerCode, IUxLayer** pRes) override;
    HRESULT RemoveByCode(LONG nCode) override;
    HRESULT Remove(IUxLayer* pLayer) override;
    HRESULT GetLayer(LONG nIndex, IUxLayer** pLayer) override;
    HRESULT ChangePosition(IUxLayer* pLayer1, IUxLayer* pLayer2, VARIANT_BOOL* pRes) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

private:
    // The index of the layer that is the same object (by IUnknown identity), or -1.
    LONG IndexOfObject(IUxLayer* layer) const;

    std::vector<com::ComPtr<IUxLayer>> layers_;
};

}  // namespace ux
