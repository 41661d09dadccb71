#pragma once
// Speed bands of the engrave process types: the machine's scan settings that depend on the
// engrave speed. Band i covers the speeds MinSpeed <= speed < MaxSpeed; a layer takes the values
// of the first band that covers its speed, or the process type's own defaults when none does.
//
// Bands live in the program settings only: "<prefix>CfgNumber" bands, band i under the ten keys
// "<prefix>MinSpeed_<i>" ... "<prefix>SFOffsetY_<i>".
#include <cstdint>
#include <string_view>
#include <vector>

namespace technics {

// What a band gives a layer: run-in and run-out of the X axis, the backlash added to every x of a
// right-to-left line, the X start speed and acceleration, the speed and acceleration of the step
// between lines, and the offset added to every scan point.
struct ScanBandValues {
    double bufferLen = 0.0;
    double changeDirGap = 0.0;
    double startVel = 0.0;
    double acc = 0.0;
    double ySpeed = 0.0;
    double yAcc = 0.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
};

struct ScanBand {
    double minSpeed = 0.0;
    double maxSpeed = 0.0;
    ScanBandValues values;
};

// Reads the bands from the program settings' section (missing keys are written back as "0").
std::vector<ScanBand> ReadScanBands(std::string_view section, std::string_view prefix);
// Writes the count and the ten keys of every band ("%f").
void WriteScanBands(std::string_view section, std::string_view prefix, const std::vector<ScanBand>& bands);
// The values of the first band with minSpeed <= speed < maxSpeed, else the defaults.
ScanBandValues SelectScanBand(const std::vector<ScanBand>& bands, double speed, const ScanBandValues& defaults);

}  // namespace technics
