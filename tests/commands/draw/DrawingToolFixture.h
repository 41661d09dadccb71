#pragma once
// The drawing tools' tests: the drawing of the helper tests with the open feature layer current,
// a tool made current in the command manager and fed window messages through TranslateMsg, key
// state set on the tracker, dialogs answered through the modal script, and a stand-in for the
// machining-path entity registered in this process.
#include <QImage>

#include <string>
#include <vector>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/LibrarySettings.h"
#include "platform/com/Runtime.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/WindowMessages.h"
#include "tests/commands/base/DrawingFixture.h"

namespace kestrix_test {

// The machining-path entity as the drawing tools see it: a geometry entity that also answers
// IUxDbMachineEngrave (by which the tests know it) and initialises technics like the core's.
class MachineEngraveDouble : public ProbeEntityOf<IUxDbMachineEngrave, ITechnicsProp> {
public:
    MachineEngraveDouble() : technics_(inner_.As<ITechnicsProp>()) {}

    HRESULT GetTechnicGeometrySet(IDispatch** pVal) override {
        if (!pVal) return E_POINTER;
        *pVal = nullptr;
        return S_OK;
    }
    HRESULT InitTechnicsData() override { return technics_->InitTechnicsData(); }
    HRESULT get_OutPrintDir(VARIANT_BOOL* p) override { return technics_->get_OutPrintDir(p); }
    HRESULT put_OutPrintDir(VARIANT_BOOL v) override { return technics_->put_OutPrintDir(v); }
    HRESULT get_ImportPointParam(double* p) override { return technics_->get_ImportPointParam(p); }
    HRESULT put_ImportPointParam(double v) override { return technics_->put_ImportPointParam(v); }
    HRESULT get_bShowTechnics(VARIANT_BOOL* p) override { return technics_->get_bShowTechnics(p); }
    HRESULT put_bShowTechnics(VARIANT_BOOL v) override { return technics_->put_bShowTechnics(v); }
    HRESULT get_ImportPoint(IUxGePoint2d** p) override { return technics_->get_ImportPoint(p); }
    HRESULT put_ImportPoint(IUxGePoint2d* v) override { return technics_->put_ImportPoint(v); }
    HRESULT get_ExportPoint(IUxGePoint2d** p) override { return technics_->get_ExportPoint(p); }
    HRESULT put_ExportPoint(IUxGePoint2d* v) override { return technics_->put_ExportPoint(v); }

private:
    com::ComPtr<ITechnicsProp> technics_;
};

class DrawingToolFixture : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        map_->put_CurrentLayer(open_.Get());
        app_->GetCommandManager(manager_.Put());
        ui::KeyStateTracker::Instance().Reset();
        ui::ModalScript::Instance().Start();
        com::RegisterProcessClass(CLSID_UxDbMachineEngrave, "Kestrix.UxDbMachineEngrave.1",
                                  &com::CreateObject<MachineEngraveDouble>);
        SetSetting("TechcisMode", "SupportMachineEngrave", "0");
        for (const char* key : {"length", "direct", "mode"}) SetSetting("CreateLineCmd", key, "");
    }

    void TearDown() override {
        if (manager_) manager_->put_CurrentTool(nullptr);
        tool_ = nullptr;
        manager_ = nullptr;
        com::RevokeClass(CLSID_UxDbMachineEngrave);
        ui::ModalScript::Instance().Stop();
        ui::KeyStateTracker::Instance().Reset();
        DrawingFixture::TearDown();
    }

    // Makes the tool, hands it the application and makes it the current tool.
    template <class Tool>
    com::ComPtr<Tool> Activate() {
        auto tool = com::MakeObject<Tool>();
        EXPECT_EQ(tool->OnCreate(app_.Get()), S_OK);
        tool_ = tool.template As<ITool>();
        EXPECT_EQ(manager_->put_CurrentTool(tool_.Get()), S_OK);
        return tool;
    }

    // ---- Input, in map coordinates of the window (one unit per pixel) ---------------------------

    HRESULT Send(uint32_t message, uint32_t wParam, XY at = {0, 0}) {
        const QPoint pixel = Pixel(at.x, at.y);
        return manager_->TranslateMsg(0, message, wParam, ui::PackPoint(pixel.x(), pixel.y()));
    }
    void Move(XY at) { EXPECT_EQ(Send(WM_MOUSEMOVE, 0, at), S_OK); }
    void Press(XY at) { EXPECT_EQ(Send(WM_LBUTTONDOWN, MK_LBUTTON, at), S_OK); }
    void Release(XY at) { EXPECT_EQ(Send(WM_LBUTTONUP, 0, at), S_OK); }
    // A move to the point, then a press and a release there.
    void Click(XY at) {
        Move(at);
        Press(at);
        Release(at);
    }
    void RightClick(XY at) {
        Move(at);
        EXPECT_EQ(Send(WM_RBUTTONDOWN, MK_RBUTTON, at), S_OK);
        EXPECT_EQ(Send(WM_RBUTTONUP, 0, at), S_OK);
    }
    void DoubleClick(XY at) { EXPECT_EQ(Send(WM_LBUTTONDBLCLK, MK_LBUTTON, at), S_OK); }
    void Key(int virtualKey) {
        EXPECT_EQ(manager_->TranslateMsg(0, WM_KEYDOWN, static_cast<uint32_t>(virtualKey), 1), S_OK);
        EXPECT_EQ(manager_->TranslateMsg(0, WM_KEYUP, static_cast<uint32_t>(virtualKey), 1 | KeyDataReleasing), S_OK);
    }
    static void HoldControl(bool down) { ui::KeyStateTracker::Instance().Set(VK_CONTROL, down); }

    // ---- What came of it -------------------------------------------------------------------------

    // The ids announced as new objects, in order.
    std::vector<LONG> Created() {
        std::vector<LONG> ids;
        for (const MapEvent& e : Events())
            if (e.element && e.type == ChangeType_NewGeo) ids.insert(ids.end(), e.ids.begin(), e.ids.end());
        return ids;
    }
    // The one object created; fails the test when there is not exactly one.
    LONG OnlyCreated() {
        const auto ids = Created();
        EXPECT_EQ(ids.size(), 1u);
        return ids.empty() ? -1 : ids.front();
    }
    com::ComPtr<IUxGeEntity2d> GeometryOf(LONG id) {
        com::ComPtr<IUxGeEntity2d> geometry;
        if (auto entity = Entity(id)) entity->get_Geometry(geometry.Put());
        return geometry;
    }
    UXGEOTYPE KindOfGeometry(LONG id) {
        const auto geometry = GeometryOf(id);
        return geometry ? kestrix::KindOf(geometry.Get()) : UXGEOTYPE{};
    }
    static Points PointsOf(const std::vector<ge::Point2d>& points) {
        Points result;
        for (const auto& p : points) result.push_back({p.x, p.y});
        return result;
    }
    Points PolylinePointsOf(LONG id) {
        return PointsOf(kestrix::PolylinePoints(GeometryOf(id).As<IUxGePolyline2d>().Get()));
    }
    Points BezierPointsOf(LONG id) { return PointsOf(kestrix::BezierPoints(GeometryOf(id).As<IUxGeBezier>().Get())); }
    bool InDrawing(LONG id) {
        const auto order = kestrix::DrawingOrder(system_.Get());
        return std::find(order.begin(), order.end(), id) != order.end();
    }
    com::ComPtr<IUxLayer> LayerOfObject(LONG id) {
        com::ComPtr<IUxLayer> layer;
        Entity(id)->get_Layer(layer.Put());
        return layer;
    }
    bool IsMachineEngrave(LONG id) { return static_cast<bool>(Entity(id).As<IUxDbMachineEngrave>()); }

    QImage Screen() { return window_->grab().toImage(); }

    static void SetSetting(const char* section, const char* key, const char* value) {
        kestrix::LibrarySettings().WriteProfileString(section, key, value);
    }
    static std::string Setting(const char* section, const char* key) {
        return kestrix::LibrarySettings().ReadProfileString(section, key, "unset");
    }

    com::ComPtr<ICommandManager> manager_;
    com::ComPtr<ITool> tool_;
};

}  // namespace kestrix_test
