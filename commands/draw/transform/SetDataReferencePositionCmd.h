#pragma once
// The data reference position: the twin of the laser-origin tool for the marker on system layer
// -200. It keeps its anchor in "TechnicsReferncePos" "RerfrencePosition", its dialog "Set refernce
// position" (template 473) has no selection box, and the anchors left-top and centre-top first
// tell every listener that the map's properties changed, so that the laser origin follows its own
// anchor too. Following the drawing with the dialog open does not announce the move.
//
// The command only moves a -200 marker that the drawing holds already; new drawings get none.
#include "commands/draw/LaserOriginTools.h"

namespace kestrix {

com::ComPtr<IUxDbEntity> FindReferenceMarker(IZvApplication* app);
bool GetReferencePosition(IZvApplication* app, double* x, double* y);
bool SetReferencePosition(IZvApplication* app, double x, double y, bool notify);
void MoveReferenceToAnchor(IZvApplication* app, LONG anchor, bool notify);
void ToggleReferenceMarker(IZvApplication* app);

extern const MarkerToolTraits kReferenceTool;

class CReferencePositionDlg final : public MarkerPositionDialog {
public:
    CReferencePositionDlg(IZvApplication* app, QWidget* parent);
};

class SetDataReferencePositionCmd final
    : public MarkerToolObject<CLSID_SetDataReferencePositionCmd, ISetDataReferencePositionCmd> {
public:
    SetDataReferencePositionCmd() : MarkerToolObject(kReferenceTool) {}
};

}  // namespace kestrix
