#pragma once
// An application of libUx.so without a window, with one visible, selectable feature layer, for the
// benchmarks of the editing commands: entities are added to the layer and may be selected.
#include "core/Ux.h"
#include "platform/com/Runtime.h"

namespace bench_support {

class FeatureLayerDrawing {
public:
    FeatureLayerDrawing() : app_(com::CreateInstance<IZvApplication>(CLSID_ZvApplication)) {
        com::ComPtr<IUxMap> map;
        app_->GetMap(map.Put());
        map->get_ShapeTable(shapes_.Put());
        com::ComPtr<ILayerObjectTable> layers;
        map->get_LayerTable(layers.Put());
        layer_ = com::CreateInstance<IUxLayer>(CLSID_UxLayer);
        layer_->put_LayerCode(10);
        layer_->put_LayerType(UxFeatureLayer);
        layer_->put_Visible(VARIANT_TRUE);
        layer_->put_Select(VARIANT_TRUE);
        layers->Add(layer_.Get());
        com::ComPtr<IUxView> view;
        app_->GetActiveView(view.Put());
        view->get_Selection(selection_.Put());
    }
    ~FeatureLayerDrawing() {
        VARIANT_BOOL done = VARIANT_FALSE;
        app_->ExitInstance(&done);
    }
    FeatureLayerDrawing(const FeatureLayerDrawing&) = delete;
    FeatureLayerDrawing& operator=(const FeatureLayerDrawing&) = delete;

    // A geometry entity of the geometry on the layer, selected when asked.
    void Add(IUxGeEntity2d* geometry, bool select) {
        auto entity = com::CreateInstance<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(geometry);
        AddEntity(entity.Get(), select);
    }

    // Any entity on the layer, selected when asked.
    void AddEntity(IUxDbEntity* entity, bool select) {
        entity->put_Layer(layer_.Get());
        LONG id = -1;
        shapes_->Add(entity, &id);
        if (select) selection_->Add(id);
    }

    IZvApplication* App() const { return app_.Get(); }

private:
    com::ComPtr<IZvApplication> app_;
    com::ComPtr<IUxDbObjectTable> shapes_;
    com::ComPtr<IUxLayer> layer_;
    com::ComPtr<ISelection> selection_;
};

}  // namespace bench_support
