#pragma once
#include "core/interfaces/DeviceHandles.h"

namespace ux {

// The stored settings of the work-table background, with their defaults.
struct BackGroundSettings {
    LONG backWidth = 800;
    LONG backHeight = 600;
    LONG gridWidth = 50;
    LONG gridHeight = 50;
    OLE_COLOR tableBoxColor = 0;
    OLE_COLOR tableGridColor = 13224393;  // grey 201
    double textSize = 5.0;
    VARIANT_BOOL drawGrid = VARIANT_TRUE;
    VARIANT_BOOL drawLaserPoint = VARIANT_TRUE;
    VARIANT_BOOL drawFrameGrid = VARIANT_TRUE;
    VARIANT_BOOL drawText = VARIANT_TRUE;
    SHORT frameType = 0;
    OLE_COLOR backGroundColor = 16777215;  // white
    OLE_COLOR textColor = 0;
    double originX = 0.0;
    double originY = 0.0;
    LONG tableBoxLineWidth = 2;
    VARIANT_BOOL isCenterCoordinate = VARIANT_FALSE;
    LONG centerLineColor = 2039583;  // dark grey 31
};

}  // namespace ux
