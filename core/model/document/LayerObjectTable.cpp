/*
 * Keeps the map's layers as an ordered list of counted references and finds them by scanning from
 * the front. Codes are asked of the layers at each search rather than cached, so a changed code
 * needs no update here. Saving writes the count and then each layer's own record in list order,
 * and loading rebuilds the list in that same order.
 */
#include "core/model/document/LayerObjectTable.h"

#include <algorithm>
#include <utility>

#include "core/base/ResultHelpers.h"
#include "core/base/StoredValues.h"
#include "core/model/document/UxLayer.h"
#include "platform/com/ErrorInfo.h"

namespace ux {

namespace {

// The result code is ignored: a layer whose getter leaves the variable untouched counts as code 0.
LONG CodeOf(IUxLayer* layer) {
    LONG code = 0;
    layer->get_LayerCode(&code);
    return code;
}

// The smallest stored layer: type, empty name, six short values, two empty symbol records...
// a conservative lower bound is enough to refuse counts that cannot fit.
constexpr uint32_t kMinLayerBytes = 2 + 4 + 2 + 4 + 5 * (2 + 2) + 2 + 4;

}  // namespace

// A null layer is skipped with S_OK, and nothing checks for duplicates, so two entries may share a
// code.
HRESULT LayerObjectTable::Add(IUxLayer* pLayer) {
    if (pLayer) layers_.emplace_back(pLayer);
    return S_OK;
}

HRESULT LayerObjectTable::GetCount(LONG* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = static_cast<LONG>(layers_.size());
    return S_OK;
}

HRESULT LayerObjectTable::Clear() {
    layers_.clear();
    return S_OK;
}

// A code that no layer has yields S_OK with a null pointer, so callers must test the pointer.
// Among equal codes the frontmost layer wins.
HRESULT LayerObjectTable::FindLayerByCode(LONG nLayerCode, IUxLayer** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    const auto found = std::find_if(layers_.begin(), layers_.end(),
                                    [&](const auto& layer) { return CodeOf(layer.Get()) == nLayerCode; });
    return found != layers_.end() ? found->CopyTo(pRes) : S_OK;
}

// Takes out just the first match; the layers behind it move down one index.
HRESULT LayerObjectTable::RemoveByCode(LONG nCode) {
    const auto found =
        std::find_if(layers_.begin(), layers_.end(), [&](const auto& layer) { return CodeOf(layer.Get()) == nCode; });
    if (found != layers_.end()) layers_.erase(found);
    return S_OK;
}

HRESULT LayerObjectTable::Remove(IUxLayer* pLayer) {
    const auto found =
        std::find_if(layers_.begin(), layers_.end(), [&](const auto& layer) { return layer.Get() == pLayer; });
    if (pLayer && found != layers_.end()) layers_.erase(found);
    return S_OK;
}

HRESULT LayerObjectTable::GetLayer(LONG nIndex, IUxLayer** pLayer) {
    if (!pLayer) return E_POINTER;
    *pLayer = nullptr;
    return IsIndexIn(nIndex, layers_.size()) ? layers_[nIndex].CopyTo(pLayer) : S_OK;
}

LONG LayerObjectTable::IndexOfObject(IUxLayer* layer) const {
    // Two interface pointers to one COM object may differ, so the comparison goes through
    // IUnknown.
    const auto identity = IdentityOf(layer);
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (IdentityOf(layers_[i].Get()) == identity) return static_cast<LONG>(i);
    }
    return -1;
}

HRESULT LayerObjectTable::ChangePosition(IUxLayer* pLayer1, IUxLayer* pLayer2, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    if (!pLayer1 || !pLayer2 || IdentityOf(pLayer1) == IdentityOf(pLayer2)) return S_OK;
    const LONG first = IndexOfObject(pLayer1);
    const LONG second = IndexOfObject(pLayer2);
    if (first < 0 || second < 0) return S_OK;
    // Only these two trade places: A B C D with A and C given becomes C B A D.
    std::swap(layers_[first], layers_[second]);
    *pRes = VARIANT_TRUE;
    return S_OK;
}

HRESULT LayerObjectTable::Write(IStream* pStream) {
    return com::GuardCall([&] {
        RecordWriter writer(pStream);
        writer.Count(static_cast<LONG>(layers_.size()));
        for (const auto& layer : layers_) {
            const auto persist = layer.As<IPersistObject>();
            if (!persist) return E_NOINTERFACE;
            writer.Nested([&](IStream* stream) { return persist->Write(stream); });
        }
        return writer.End().Result();
    });
}

// The table changes only when every layer was read.
HRESULT LayerObjectTable::Read(IStream* pStream, LONG nVersion) {
    return com::GuardCall([&] {
        RecordReader reader(pStream);
        LONG count = 0;
        // The minimum adds up to 38 bytes, so a count of 1000 needs at least 38000.
        reader.Count(count, kMinLayerBytes);
        std::vector<com::ComPtr<IUxLayer>> layers;
        for (LONG i = 0; reader.Ok() && i < count; ++i) {
            auto layer = com::MakeObject<UxLayer>();
            if (!layer) return E_OUTOFMEMORY;
            reader.Nested([&](IStream* stream) { return layer->Read(stream, nVersion); });
            layers.emplace_back(layer.Get());
        }
        reader.End();
        // Tested after the end of the record, so a failure there also leaves the old layers
        // standing.
        if (reader.Ok()) layers_ = std::move(layers);
        return reader.Result();
    });
}

}  // namespace ux
