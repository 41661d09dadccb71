#pragma once
// The curve offset engine: the curves that run parallel to a curve at a distance, handed back
// as point arrays. The buffer command, the lead-line computation and the route reader use it.
//
// A positive distance given to SetParams means the outside of a closed figure (the left of a
// clockwise curve, the right of a counter-clockwise one), whichever way the curve runs; Offset
// uses the distance as given, positive to the left of the direction of travel. The engine keeps
// its parameters in section "OFFSETCFG" of the command library's settings file.
//
// Typical use: construct, SetCurve, SetParams or Offset (or set the members and Compute), then
// TakeResultPolylines. The engine never takes the caller's curve over.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "commands/base/geometry/GeometryTypes.h"
#include "platform/ge/Curve2d.h"
#include "shell/settings/IniFile.h"

namespace kestrix {

// Corner types (the `type` member).
inline constexpr int32_t kOffsetRoundCorners = 1;  // any other value: extended (sharp) corners
inline constexpr int32_t kOffsetExtendedCorners = 0;

// The engine's settings as the file gives them, for a caller that makes many engines (one per
// contour) and reads the file once for all of them.
struct CurveOffsetSettings {
    double distance = 3.0;
    int32_t type = kOffsetExtendedCorners;
    double tolerance = 0.2;
    int32_t minPointNum = 6;
};

// The keys ReadSettings reads, in its order, and what their texts mean (ReadSettings' rules):
// for reading them together with other keys in one read of the file.
std::span<const shell::IniRead> CurveOffsetSettingReads();
CurveOffsetSettings CurveOffsetSettingsFromText(std::span<const std::string> text);

// "OffsetTolerance" of section "OFFSETCFG", the chord tolerance that the engine and the route
// reader share: a missing key is written back as 0.2, a value that cannot serve (not positive, not
// finite) gives 0.2.
double ReadOffsetTolerance();

class CurveOffset {
public:
    // Starts from the built-in values below, then reads the settings.
    CurveOffset();
    // Takes settings read before; the file is not read.
    explicit CurveOffset(const CurveOffsetSettings& settings);
    virtual ~CurveOffset();
    CurveOffset(const CurveOffset&) = delete;
    CurveOffset& operator=(const CurveOffset&) = delete;

    // "OffsetDist", "OffsetType", "OffsetTolerance" and "MinPointNum"; a missing key is written
    // back with its default. A value that cannot serve (a step that is not positive, a negative
    // or absurd point count, a non-finite number) keeps the default in memory.
    void ReadSettings();
    void WriteSettings() const;

    // 0 for a null curve (nothing changes), else 1.
    int32_t SetCurve(const ge::Curve2d* newCurve);
    // Stores the distance and the corner type, saves them as the new defaults, then turns the
    // distance so that a positive one means the outside of the figure.
    void SetParams(double newDistance, int16_t newType);
    // Stores both as given and computes; 1 on success, else 0.
    int32_t Offset(double newDistance, int16_t newType);
    // Appends the offset curves of `curve` to this engine's results. 1 on success (also when
    // the geometry gives no offset at all); 0 when no curve is set, the distance is not finite,
    // or a needed rebuild of the curve failed. Distances below 0.001 give a copy of the curve.
    int32_t Compute();
    // Appends one point array per result curve (discretised with `tolerance` and MinPointNum;
    // a curve that gives no point adds none) and empties the results; 1. 0 when there are no
    // results, or when `tolerance`/MinPointNum cannot discretise (the results are then kept).
    int32_t TakeResultPolylines(std::vector<PointArray>& polylines);

    double tolerance = 0.5;              // discretisation step of every point array the engine makes
    int32_t MinPointNum = 6;             // minimum number of samples per curved piece
    double distance = 3.0;               // its sign chooses the side
    const ge::Curve2d* curve = nullptr;  // not owned
    int32_t type = kOffsetExtendedCorners;

private:
    std::vector<ge::CurvePtr> results_;
};

}  // namespace kestrix
