#pragma once
// What the main program reads from and prepares in the core's drawing: the standard layers of a
// new drawing and their colours, the logical-origin marker, the layer nearest to a colour, the
// clearing of machining paths before output, and the work name that the data side and the
// machine side derive from a project path.
//
// The logical origin is a point entity on the system layer with code -100 (the laser-origin
// marker); the layer is locked, so that no editing command moves it, and only SetLogicalOrigin
// and the laser-origin tools of the command library do.
//
// Every function reaches the drawing through the application passed in (IZvApplication::GetMap).
// A failed core call, or a null object where one is needed, raises com::ComError with the result
// and the interface; nothing here catches it. A missing layer or marker is no failure: the
// functions answer 0 or null.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/interfaces/ApplicationInterfaces.h"
#include "platform/gdi/Types.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

// The drawing layers' codes: 10, 20, ..., 240.
constexpr int32_t kFirstLayerCode = 10;
constexpr int32_t kLastLayerCode = 240;
constexpr int32_t kLayerCodeStep = 10;
// The system layer that holds the logical-origin marker.
constexpr int32_t kLogicalOriginLayerCode = -100;

// The standard colour of a layer code (0x00BBGGRR); 0x800000 for a code without one.
gdi::COLORREF LayerColorByCode(int16_t code);

// Starts a new drawing: the 24 standard layers, current layer 10, the system layer -100 with the
// logical-origin point read from "MachineControl" "LogicOrgPositionX"/"LogicOrgPositionY", and
// the table origin (0, 0).
void SetUpNewMap(IZvApplication* application);

// 1 and the marker's position when the drawing has a logical-origin point, 0 and the outputs
// untouched otherwise.
int FindLogicalOrigin(IZvApplication* application, double* x, double* y);
// 1 when the marker exists and now lies at (x, y), 0 otherwise.
int SetLogicalOrigin(IZvApplication* application, double x, double y);

// The feature layer whose symbol's line colour lies nearest to the colour (squared distance over
// the three components, strictly nearer than every earlier one and than the largest possible
// distance), or null.
com::ComPtr<IUxLayer> FindNearestColorLayer(IUxMap* map, gdi::COLORREF color);

// Empties the technics paths of every machining entity (IUxDbMachineEngrave) with a curve as its
// geometry on a feature layer whose symbol's line colour is the colour, before output is planned.
// 1 when at least one was emptied, else 0.
int ClearTechnicGeometry(IZvApplication* application, gdi::COLORREF color);

// The work name of a project path: the file name upper-cased with its final ".UXP" (any case)
// made ".MAP"; the folders stay as they are.
std::string MapNameFromProject(std::string_view projectPath);

}  // namespace orvane
