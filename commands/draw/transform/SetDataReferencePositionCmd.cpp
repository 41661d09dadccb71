/*
 * Ties the shared marker-tool code to one marker. The public functions pass kReferenceLayerCode on
 * to their general counterparts, and the dialog and the command both hand kReferenceTool to their
 * base classes. Finding, moving and showing the marker is therefore the work of the shared code,
 * and what sets this tool apart is its traits.
 */
#include "commands/draw/transform/SetDataReferencePositionCmd.h"

namespace kestrix {

namespace {

constexpr int kGroupBox = 278;

std::unique_ptr<MarkerPositionDialog> MakeReferenceDialog(IZvApplication* app, QWidget* parent) {
    return std::make_unique<CReferencePositionDlg>(app, parent);
}

}  // namespace

// section and anchorKey must keep this spelling: the anchor is kept under these names, and a
// respelled name would not find an anchor saved before.
const MarkerToolTraits kReferenceTool{.layerCode = kReferenceLayerCode,
                                      .section = "TechnicsReferncePos",
                                      .anchorKey = "RerfrencePosition",
                                      .dialogNumber = 473,
                                      .extraControl = kGroupBox,
                                      .hasSelectionBox = false,
                                      .notifyWhileFollowing = false,
                                      .announceTopAnchors = true,
                                      .makeDialog = &MakeReferenceDialog};

com::ComPtr<IUxDbEntity> FindReferenceMarker(IZvApplication* app) {
    return FindPositionMarker(app, kReferenceLayerCode);
}
bool GetReferencePosition(IZvApplication* app, double* x, double* y) {
    return GetMarkerPosition(app, kReferenceLayerCode, x, y);
}
bool SetReferencePosition(IZvApplication* app, double x, double y, bool notify) {
    return SetMarkerPosition(app, kReferenceLayerCode, x, y, notify);
}
void MoveReferenceToAnchor(IZvApplication* app, LONG anchor, bool notify) {
    MoveMarkerToAnchor(app, kReferenceLayerCode, anchor, false, notify);
}
void ToggleReferenceMarker(IZvApplication* app) { ToggleMarker(app, kReferenceLayerCode); }

CReferencePositionDlg::CReferencePositionDlg(IZvApplication* app, QWidget* parent)
    : MarkerPositionDialog(app, kReferenceTool, parent) {}

}  // namespace kestrix
