#pragma once
// Hole punching with the laser ("TECHNICS_LASERHITPOINT"): every outline of a layer becomes a row
// of single shots spaced evenly along it, or (hit type other than 0) one shot at the centre of
// the item's bounds.
//
// Settings: the program settings' section "TECHNICS_LASERHITPOINT" holds the defaults for new
// layers; configuration types 0 and 1 take them and only the powers, gap, dwell and hit type from
// the layer's section, other types take every key from the layer's section.
//
// Path generation makes one block per layer for the tracking output with single points: header,
// the speed set (with the cut's corner acceleration), the PWM set and the power command, then per
// shot a travel to the point, laser on, the dwell and laser off; blow type 1 wraps all shots in
// one gas-on and one gas-off. A layer is refused with a message and no block when its coordinate
// system is missing or not two-axis, or when a value it needs is no usable number (a gap length
// that is not positive among them). Items that give no outline are passed over and reported in
// one message; the layer's result is then 0.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/technics/hooks/InstalledWindows.h"
#include "app/technics/processes/Technics.h"
#include "commands/base/geometry/GeometryTypes.h"

namespace technics {

// Makes the technics manager create this class for "TECHNICS_LASERHITPOINT".
void RegisterLaserHitPointTechnics();

// The layer dialog and the settings page come from the dialogs (InstalledWindows).
class LaserHitPointTechnics : public Technics, public InstalledWindows<LaserHitPointTechnics> {
public:
    static constexpr int kParameterPageTemplate = 318;

    LaserHitPointTechnics();

    int Init(int index) override;
    int FormatValues(std::vector<std::string>& values) override;
    int ReadGlobalSettings() override;
    int WriteGlobalSettings() override;
    std::unique_ptr<shell::COptionPage> CreateParameterPage(int& templateId) override;
    int ReadLayerSettings() override;
    int WriteLayerSettings() override;
    std::int16_t EditModal() override;
    int GeneratePath(kestrix::GeoEntityList& items, OutputRecordLists& lists) override;

    // The outline of the item (discretised by the disperse length, at least 36 points), reversed
    // for a direction other than 1. 0 when the item does not give exactly one polyline; a
    // polyline without points gives 1 and no points.
    int ItemPoints(kestrix::GeoEntity& item, std::int16_t direction, kestrix::PointArray& points) const;
    // The shots along the points, gap apart as nearly as the length allows: with L the length,
    // k = trunc(L / gap) and step = L / k, the first point and every step along the list (a
    // segment's end counts); on a closed list the last shot goes when it lies closer than step / 2
    // to the first. A list shorter than the gap gives its first point, fewer than two points
    // give none. 0 (no shots) for a gap that is not a positive number.
    static int SpaceHitPoints(const kestrix::PointArray& points, double gap, kestrix::PointArray& shots);

    // Fields after the base's coordSystemId, as the settings keys name them.
    double workPower = 0.0;          // LaserHitPointWorkPower
    double workPower2 = 0.0;         // LaserHitPointWorkPower2
    std::int32_t frequency = 0;      // LaserHitPointFrequency
    std::int16_t orderType = 0;      // LaserHitPointOptimizePathType
    std::int32_t innerToOuter = 0;   // LaserHitPointInnerToOuter
    std::int32_t downToUp = 0;       // LaserHitPointDownToUpper
    double blockHeight = 0.0;        // LaserHitPointBlockHeight
    std::int32_t autoDirection = 0;  // LaserHitPointAutoSetPathDir
    double disperseLength = 0.0;     // LaserHitPointDisperseLength
    std::int16_t hitType = 0;        // LaserHitPointType
    double gapLength = 0.0;          // LaserHitPointGapLength
    double delayTime = 0.0;          // LaserHitPointDelayTime
    std::int16_t blowType = 0;       // LaserHitPointBlowGasType

private:
    // The shot positions of one item; false when the item gives none to plan.
    bool ItemShots(kestrix::GeoEntity& item, std::int16_t direction, kestrix::PointArray& shots) const;
};

}  // namespace technics
