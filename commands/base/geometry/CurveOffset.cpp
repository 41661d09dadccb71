#include "commands/base/geometry/CurveOffset.h"

#include <cmath>
#include <string>
#include <vector>

#include "commands/base/geometry/CurveDiscretization.h"
#include "commands/base/library/LibrarySettings.h"
#include "platform/ge/Polyline2d.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr char kSection[] = "OFFSETCFG";
constexpr double kDefaultDistance = 3.0;
constexpr double kDefaultTolerance = 0.2;
constexpr int32_t kDefaultMinPointNum = 6;

// Below this the offset is the curve itself.
constexpr double kSmallestDistance = 0.001;
// The geometry library's point and vector tolerance while the engine computes.
constexpr double kComputeTolerance = 1e-8;

// Sets the geometry library's global tolerance for the engine's work and puts the caller's
// back afterwards, so that other code never sees the engine's value.
class GlobalToleranceScope {
public:
    GlobalToleranceScope() : saved_(ge::Context::gTol) {
        ge::Context::gTol = ge::Tol(kComputeTolerance, kComputeTolerance);
    }
    ~GlobalToleranceScope() { ge::Context::gTol = saved_; }
    GlobalToleranceScope(const GlobalToleranceScope&) = delete;
    GlobalToleranceScope& operator=(const GlobalToleranceScope&) = delete;

private:
    ge::Tol saved_;
};

// Sum of (x_i + x_i+1)(y_i+1 - y_i) / 2: positive for counter-clockwise point order.
double SignedArea(const PointArray& points) {
    double area = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        area += (points[i].x + points[i + 1].x) * (points[i + 1].y - points[i].y) * 0.5;
    return area;
}

ge::OffsetCrvExtType CornerMode(int32_t type) {
    return type == kOffsetRoundCorners ? ge::OffsetCrvExtType::kFillet : ge::OffsetCrvExtType::kExtend;
}

// The polyline through the curve's discretised points, or null when it gives none.
ge::CurvePtr DiscretisedPolyline(const ge::Curve2d& curve, double step, int32_t minCount) {
    PointArray points;
    if (!DiscretizeCurve(&curve, step, minCount, points)) return nullptr;
    return std::make_unique<ge::Polyline2d>(std::move(points));
}

bool IsUsableStep(double step) { return step > 0.0 && std::isfinite(step); }
bool IsUsableCount(int32_t count) { return count >= 0 && count <= kMaxSampleCount; }

}  // namespace

std::span<const shell::IniRead> CurveOffsetSettingReads() {
    static const shell::IniRead reads[] = {{kSection, "OffsetDist", "3.0"},
                                           {kSection, "OffsetType", "0"},
                                           {kSection, "OffsetTolerance", "0.2"},
                                           {kSection, "MinPointNum", "6"}};
    return reads;
}

CurveOffsetSettings CurveOffsetSettingsFromText(std::span<const std::string> text) {
    CurveOffsetSettings settings;
    const double readDistance = shell::ParseDouble(text[0]);
    settings.distance = std::isfinite(readDistance) ? readDistance : kDefaultDistance;
    // Stored as a real and truncated; values beyond any corner type mean extended corners.
    const double readType = shell::ParseDouble(text[1]);
    settings.type = std::fabs(readType) < 1e9 ? static_cast<int32_t>(readType) : kOffsetExtendedCorners;
    const double readTolerance = shell::ParseDouble(text[2]);
    settings.tolerance = IsUsableStep(readTolerance) ? readTolerance : kDefaultTolerance;
    const int32_t readCount = shell::ParseInt(text[3]);
    settings.minPointNum = IsUsableCount(readCount) ? readCount : kDefaultMinPointNum;
    return settings;
}

double ReadOffsetTolerance() {
    const shell::IniRead& read = CurveOffsetSettingReads()[2];
    const double tolerance =
        shell::ParseDouble(LibrarySettings().ReadProfileString(read.section, read.key, read.defaultValue));
    return IsUsableStep(tolerance) ? tolerance : kDefaultTolerance;
}

CurveOffset::CurveOffset() { ReadSettings(); }

CurveOffset::CurveOffset(const CurveOffsetSettings& settings)
    : tolerance(settings.tolerance), MinPointNum(settings.minPointNum), distance(settings.distance),
      type(settings.type) {}

CurveOffset::~CurveOffset() = default;

void CurveOffset::ReadSettings() {
    const CurveOffsetSettings settings =
        CurveOffsetSettingsFromText(LibrarySettings().ReadProfileStrings(CurveOffsetSettingReads()));
    distance = settings.distance;
    type = settings.type;
    tolerance = settings.tolerance;
    MinPointNum = settings.minPointNum;
}

void CurveOffset::WriteSettings() const {
    const shell::ModuleSettings& settings = LibrarySettings();
    settings.WriteProfileDouble(kSection, "OffsetDist", std::fabs(distance));
    settings.WriteProfileInt(kSection, "OffsetType", type);
    settings.WriteProfileDouble(kSection, "OffsetTolerance", tolerance);
    settings.WriteProfileInt(kSection, "MinPointNum", MinPointNum);
}

int32_t CurveOffset::SetCurve(const ge::Curve2d* newCurve) {
    if (!newCurve) return 0;
    curve = newCurve;
    return 1;
}

void CurveOffset::SetParams(double newDistance, int16_t newType) {
    distance = newDistance;
    type = newType;
    WriteSettings();
    GlobalToleranceScope scope;
    PointArray points;
    DiscretizeCurve(curve, 2.0 * tolerance, MinPointNum, points);
    const bool counterClockwise = points.size() < 2 || SignedArea(points) >= 0.0;
    // Outside is to the right of a counter-clockwise curve: a negative distance there.
    distance = counterClockwise ? -newDistance : newDistance;
}

int32_t CurveOffset::Offset(double newDistance, int16_t newType) {
    distance = newDistance;
    type = newType;
    return Compute() != 0 ? 1 : 0;
}

int32_t CurveOffset::Compute() {
    if (!curve || !std::isfinite(distance)) return 0;
    if (std::fabs(distance) < kSmallestDistance) {
        // A copy, so that taking the results never touches the caller's curve.
        results_.push_back(curve->copyCurve());
        return 1;
    }
    GlobalToleranceScope scope;
    const ge::Tol& tol = ge::Context::gTol;
    const ge::OffsetCrvExtType corner = CornerMode(type);

    // Open composites offset more reliably as one polyline. A polyline is offset as it is: the
    // geometry takes it edge by edge, passing over edges shorter than its gap tolerance (at least
    // the engine's 1e-8), as a chain of its distinct edges would be.
    ge::CurvePtr replacement;
    bool discretised = false;
    if (curve->type() == ge::EntityId::kCompositeCrv2d && !curve->isClosed(tol)) {
        replacement = DiscretisedPolyline(*curve, tolerance, MinPointNum);
        if (!replacement) return 0;
        discretised = true;
    }

    const size_t before = results_.size();
    (replacement ? *replacement : *curve).getTrimmedOffset(distance, results_, corner, tol);
    if (results_.size() == before && !discretised) {
        // The geometry gave nothing for the curve as it is: try its discretised form once.
        replacement = DiscretisedPolyline(*curve, tolerance, MinPointNum);
        if (!replacement) return 0;
        replacement->getTrimmedOffset(distance, results_, corner, tol);
    }
    return 1;
}

int32_t CurveOffset::TakeResultPolylines(std::vector<PointArray>& polylines) {
    if (results_.empty() || !IsUsableStep(tolerance) || !IsUsableCount(MinPointNum)) return 0;
    GlobalToleranceScope scope;
    for (const ge::CurvePtr& result : results_) {
        PointArray points;
        if (DiscretizeCurve(result.get(), tolerance, MinPointNum, points) && !points.empty())
            polylines.push_back(std::move(points));
    }
    results_.clear();
    return 1;
}

}  // namespace kestrix
