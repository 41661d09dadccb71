/*
 * Holds the setters with which a caller prepares a module's machine, file path, offset and
 * position; values are stored unchecked, and no file is opened here.
 */
#include "app/machine/output/ApplicationModule.h"

namespace machine {

int ApplicationModule::Init(Machine* owner) {
    machine = owner;
    positionX = positionY = 0.0;
    offsetX = offsetY = 0.0;
    fileName.clear();
    return 1;
}

void ApplicationModule::SetOffsetAndPosition(double offsetXValue, double offsetYValue, double offsetZValue,
                                             double positionXValue, double positionYValue, double positionZValue) {
    offsetX = offsetXValue;
    offsetY = offsetYValue;
    offsetZ = offsetZValue;
    positionX = positionXValue;
    positionY = positionYValue;
    positionZ = positionZValue;
}

// Reads through all three pointers without a null check, and leaves the offsets as they are.
void ApplicationModule::SetPosition(const double* x, const double* y, const double* z) {
    positionX = *x;
    positionY = *y;
    positionZ = *z;
}

int ApplicationModule::SetFileName(std::string_view path) {
    fileName = path;
    return 1;
}

}  // namespace machine
