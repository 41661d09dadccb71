#pragma once
// Drawing on the program's open map, as the frame tests draw: a feature layer whose symbol has
// the colour (so that the program's technics cut it), holding the curves.
#include <gtest/gtest.h>

#include <vector>

#include "app/shell/services/ProjectServices.h"
#include "tests/commands/base/CoreCurves.h"

namespace frame_test {

// The open map's layer table and shape table, each only when asked for. A call that fails, or a
// table that is not there, fails the test here and leaves the table null, so that the caller
// returns instead of crashing on it.
inline void OpenMapTables(com::ComPtr<ILayerObjectTable>* layers, com::ComPtr<IUxDbObjectTable>* shapes) {
    com::ComPtr<IUxMap> map;
    ASSERT_EQ(g_ZvApplication->GetMap(map.Put()), S_OK);
    ASSERT_TRUE(map);
    if (layers) {
        ASSERT_EQ(map->get_LayerTable(layers->Put()), S_OK);
        ASSERT_TRUE(*layers);
    }
    if (shapes) {
        ASSERT_EQ(map->get_ShapeTable(shapes->Put()), S_OK);
        ASSERT_TRUE(*shapes);
    }
}

// A new feature layer of the program's open map whose symbol has the colour; null when the map
// has no layer table (the test has failed then).
inline com::ComPtr<IUxLayer> AddCutLayer(OLE_COLOR colour) {
    com::ComPtr<ILayerObjectTable> layers;
    OpenMapTables(&layers, nullptr);
    if (!layers) return nullptr;
    auto layer = core_test::Make<IUxLayer>(CLSID_UxLayer);
    layer->put_LayerCode(70);
    layer->put_LayerType(UxFeatureLayer);
    layer->put_Visible(VARIANT_TRUE);
    layer->put_Select(VARIANT_TRUE);
    auto symbol = core_test::Make<IUxSymbol>(CLSID_UxSymbol);
    symbol->put_LineColor(colour);
    layer->put_Symbol(symbol.Get());
    EXPECT_EQ(layers->Add(layer.Get()), S_OK);
    return layer;
}

// Adds the entity on the layer to the open map; its object id, -1 when the map has no shape
// table (the test has failed then).
inline LONG AddOnLayer(IUxDbEntity* entity, IUxLayer* layer) {
    com::ComPtr<IUxDbObjectTable> shapes;
    OpenMapTables(nullptr, &shapes);
    if (!shapes) return -1;
    entity->put_Layer(layer);
    LONG id = -1;
    EXPECT_EQ(shapes->Add(entity, &id), S_OK);
    return id;
}

// The entities on a new feature layer of the colour, in order.
inline void AddOnCutLayer(OLE_COLOR colour, const std::vector<com::ComPtr<IUxDbEntity>>& entities) {
    const auto layer = AddCutLayer(colour);
    for (const auto& entity : entities) AddOnLayer(entity.Get(), layer.Get());
}

// The ids the curves' entities get go to `ids` when it is given.
inline void DrawOnCutLayer(OLE_COLOR colour, const std::vector<kestrix_test::Curve>& curves,
                           std::vector<LONG>* ids = nullptr) {
    const auto layer = AddCutLayer(colour);
    for (const auto& curve : curves) {
        auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(curve.As<IUxGeEntity2d>().Get());
        const LONG id = AddOnLayer(entity.Get(), layer.Get());
        if (ids) ids->push_back(id);
    }
}

}  // namespace frame_test
