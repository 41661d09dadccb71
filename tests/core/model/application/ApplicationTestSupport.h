/*
 * SetUp makes the application first, takes the map and the view from it, and then reads the
 * tables, selection, display and transformation from those two, so each step needs the one before
 * it. A derived fixture with its own SetUp has to call this one before it uses any member.
 * AddLayer and AddBox work on the tables fetched there, and TearDown ends the application while
 * the fixture still holds its parts.
 */
#pragma once
// An application object made by class identifier, with helpers to reach its parts and fill its map
// with test entities.
#include "tests/core/CoreTestSupport.h"
#include "tests/core/model/entities/FakeEntity.h"

namespace core_test {

class ApplicationFixture : public testing::Test {
protected:
    void SetUp() override {
        app_ = Make<IZvApplication>(CLSID_ZvApplication);
        ASSERT_TRUE(app_);
        app_->GetMap(map_.Put());
        app_->GetActiveView(view_.Put());
        ASSERT_TRUE(map_ && view_);
        map_->get_ShapeTable(shapes_.Put());
        map_->get_SystemTable(system_.Put());
        map_->get_LayerTable(layers_.Put());
        view_->get_Selection(selection_.Put());
        view_->get_Display(display_.Put());
        display_->get_DisplayTransform(transformation_.Put());
    }
    void TearDown() override {
        VARIANT_BOOL done = VARIANT_FALSE;
        // TearDown also runs after a failed assertion in SetUp, when there may be no application
        // to end.
        if (app_) app_->ExitInstance(&done);
    }
    com::ComPtr<IUxLayer> AddLayer(LONG code, UxLayerType type = UxFeatureLayer) {
        auto layer = Make<IUxLayer>(CLSID_UxLayer);
        layer->put_LayerCode(code);
        layer->put_LayerType(type);
        layers_->Add(layer.Get());
        return layer;
    }
    // A box entity on the layer, added to the map; its ID.
    LONG AddBox(IUxLayer* layer, double x, double y, double w = 10, double h = 5,
                com::ComPtr<FakeEntity>* made = nullptr) {
        auto entity = MakeFakeEntity(x, y, w, h);
        entity->put_Layer(layer);
        LONG id = -1;
        EXPECT_EQ(shapes_->Add(entity.Get(), &id), S_OK);
        if (made) *made = entity;
        return id;
    }

    // Declared first, so it is constructed before the pointers below and destroyed after they have
    // let go of their objects.
    FakeEntityClass fakeClass_;
    com::ComPtr<IZvApplication> app_;
    com::ComPtr<IUxMap> map_;
    com::ComPtr<IUxView> view_;
    com::ComPtr<IUxDbObjectTable> shapes_;
    com::ComPtr<ISysObjectTable> system_;
    com::ComPtr<ILayerObjectTable> layers_;
    com::ComPtr<ISelection> selection_;
    com::ComPtr<IDisplay> display_;
    com::ComPtr<IDisplayTransformation> transformation_;
};

}  // namespace core_test
