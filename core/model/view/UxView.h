#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/ApplicationLink.h"
#include "core/interfaces/ViewInterfaces.h"
#include "core/model/drawing/BackGround.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoints.h"

namespace ux {

// Paints the drawing: the table, every visible entity in drawing order, the array copies of the
// job, the selection and the current tool's rubber band.
class UxView : public UxObject<IUxView, IConnectionPointContainer, IApplicationLink> {
public:
    UxView();

    // IUxView
    HRESULT Draw(OLE_HANDLE nHdc) override;
    HRESULT Refresh() override;
    HRESULT PartRefresh(double XMin, double XMax, double YMin, double YMax) override;
    HRESULT get_Display(IDisplay** pVal) override;
    HRESULT get_Selection(ISelection** pVal) override;
    HRESULT GetBackGround(IBackGround** pVal) override;
    HRESULT get_IsDrawSystemLayer(VARIANT_BOOL* pVal) override;
    HRESULT put_IsDrawSystemLayer(VARIANT_BOOL newVal) override;
    HRESULT Print(OLE_HANDLE ndc) override;

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    // IApplicationLink
    HRESULT SetApplication(IZvApplication* application) override;

    // For the application's sharing of settings between views.
    BackGround& Background() { return *background_; }

private:
    enum class Target { Screen, Printer };
    void DrawContents(OLE_HANDLE hdc, Target target);
    // `pastBound`: the drawing's copies are past the bound, and its arrays show by their outlines.
    void DrawEntities(OLE_HANDLE hdc, IUxMap* map, bool pastBound);
    template <class Call>
    void Fire(Call&& call);

    com::SinkList sinks_;
    com::ComPtr<IDisplay> display_;
    IZvApplication* application_ = nullptr;
    com::ComPtr<ISelection> selection_;
    com::ComPtr<BackGround> background_;
    bool systemLayersHidden_ = false;
};

}  // namespace ux
