#pragma once
// Drawing on the program's open map, as the frame tests draw: a feature layer whose symbol has
// the colour (so that the program's technics cut it), holding the curves.
#include <gtest/gtest.h>

#include <vector>

#include "app/shell/services/ProjectServices.h"
#include "tests/commands/base/CoreCurves.h"

namespace frame_test {

// The entities on a new feature layer of the colour, in order.
inline void AddOnCutLayer(OLE_COLOR colour, const std::vector<com::ComPtr<IUxDbEntity>>& entities) {
    com::ComPtr<IUxMap> map;
    ASSERT_EQ(g_ZvApplication->GetMap(map.Put()), S_OK);
    com::ComPtr<ILayerObjectTable> layers;
    ASSERT_EQ(map->get_LayerTable(layers.Put()), S_OK);
    auto layer = core_test::Make<IUxLayer>(CLSID_UxLayer);
    layer->put_LayerCode(70);
    layer->put_LayerType(UxFeatureLayer);
    layer->put_Visible(VARIANT_TRUE);
    layer->put_Select(VARIANT_TRUE);
    auto symbol = core_test::Make<IUxSymbol>(CLSID_UxSymbol);
    symbol->put_LineColor(colour);
    layer->put_Symbol(symbol.Get());
    ASSERT_EQ(layers->Add(layer.Get()), S_OK);
    com::ComPtr<IUxDbObjectTable> shapes;
    ASSERT_EQ(map->get_ShapeTable(shapes.Put()), S_OK);
    for (const auto& entity : entities) {
        entity->put_Layer(layer.Get());
        LONG id = -1;
        ASSERT_EQ(shapes->Add(entity.Get(), &id), S_OK);
    }
}

inline void DrawOnCutLayer(OLE_COLOR colour, const std::vector<kestrix_test::Curve>& curves) {
    std::vector<com::ComPtr<IUxDbEntity>> entities;
    for (const auto& curve : curves) {
        auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(curve.As<IUxGeEntity2d>().Get());
        entities.push_back(entity);
    }
    AddOnCutLayer(colour, entities);
}

}  // namespace frame_test
