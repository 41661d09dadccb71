#pragma once
// The drawing of the command helpers' tests with a 600 × 400 work table at (0, 0), the laser-origin
// marker on its system layer -100 and, where a test asks, a reference marker on a system layer
// -200; tools made here are created on the application and leave its events at the end.
#include <QLineEdit>
#include <QRadioButton>

#include <vector>

#include "commands/base/CommandHelpers.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/draw/LaserOriginTools.h"
#include "tests/commands/base/DrawingFixture.h"

namespace kestrix_test {

class MarkerToolFixture : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        background_ = SetUpWorkTable();
        AddMarker(system_layer_.Get(), {10, 10});
    }

    void TearDown() override {
        for (const auto& tool : tools_) tool->Exit();
        tools_.clear();
        DrawingFixture::TearDown();
    }

    // A point entity on the layer.
    LONG AddMarker(IUxLayer* layer, XY at) {
        auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(Point(at).As<IUxGeEntity2d>().Get());
        return AddEntity(entity.Get(), layer);
    }

    // A rectangle on the open feature layer, added as an editing command adds it: recorded and
    // announced as a new object.
    LONG AddRectangle(XY low, XY high) {
        auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(Polyline({low, {high.x, low.y}, high, {low.x, high.y}, low}).Get());
        entity->put_Layer(open_.Get());
        return kestrix::CreateObjectWithUndo(app_.Get(), entity.Get());
    }

    template <class Tool>
    com::ComPtr<Tool> MakeTool() {
        auto tool = com::MakeObject<Tool>();
        EXPECT_EQ(tool->OnCreate(app_.Get()), S_OK);
        tools_.push_back(tool.template As<ICommand>());
        return tool;
    }

    XY Marker(LONG layerCode) {
        XY at{NAN, NAN};
        EXPECT_TRUE(kestrix::GetMarkerPosition(app_.Get(), layerCode, &at.x, &at.y));
        return at;
    }
    XY Origin() { return Marker(kestrix::kLaserOriginLayerCode); }

    static void SetSetting(const char* section, const char* key, const char* value) {
        kestrix::LibrarySettings().WriteProfileString(section, key, value);
    }
    static std::string Setting(const char* section, const char* key) {
        return kestrix::LibrarySettings().ReadProfileString(section, key, "unset");
    }

    static QRadioButton* Radio(kestrix::MarkerPositionDialog* dialog, LONG anchor) {
        return qobject_cast<QRadioButton*>(dialog->GetDlgItem(kestrix::kAnchorRadios[anchor - 1]));
    }
    static QLineEdit* Edit(kestrix::MarkerPositionDialog* dialog, int number) {
        return qobject_cast<QLineEdit*>(dialog->GetDlgItem(number));
    }

    com::ComPtr<IBackGround> background_;
    std::vector<com::ComPtr<ICommand>> tools_;
};

}  // namespace kestrix_test
