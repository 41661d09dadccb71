#pragma once
// The closure check tool: finds the open ends of the curves on its data layer (code 0 unless a host
// sets another). The layer's curves are chained by their end points; every chain of two or more
// curves gets a gap marker from its first end to its last (a closed outline a marker of length 0),
// and a single curve one when its ends lie more than "tol" apart. The curves at the ends of each
// gap are selected, and with "AdjustPoint" the joints inside each chain are snapped so that
// consecutive curves meet exactly, recorded as one undo step. The markers show, dark blue and
// dash-dot-dot, while the tool is current.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/edit/check/CheckMarkers.h"

namespace kestrix {

// A gap: the curve at its first end, the curve at its other end (-1 for a single curve) and the
// segment between the two ends.
struct CloseGapMarker {
    LONG firstId = -1;
    LONG secondId = -1;
    com::ComPtr<IUxGeEntity2d> segment;
};

class CheckDataCloseCmd final : public ToolObject<CLSID_CheckDataCloseCmd, ICheckDataCloseCmd, ICommand, ITool> {
public:
    HRESULT get_DataLayerCode(LONG* pVal) override;
    HRESULT put_DataLayerCode(LONG newVal) override;

    const std::vector<CloseGapMarker>& GapMarkers() const { return markers_; }

protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
    HRESULT CursorBody(OLE_HANDLE* pVal) override;
    HRESULT RefreshBody(OLE_HANDLE hdc) override;
    HRESULT DeactivateBody(VARIANT_BOOL* pRes) override;

private:
    // The curve entities of the data layer, in drawing order.
    IdList CollectCandidates();
    void AddGapMarker(LONG firstId, LONG secondId, ge::Point2d from, ge::Point2d to);
    void SelectGapEnds(const IdList& selectedBefore);

    LONG dataLayerCode_ = 0;
    std::vector<CloseGapMarker> markers_;
    ToolCursors cursors_;
};

}  // namespace kestrix
