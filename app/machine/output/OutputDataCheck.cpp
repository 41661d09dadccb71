/*
 * Decides whether an output list may go to the machine, reading it without changing it.
 * CheckOutputList tests the output mode, then the header's reference speed, then the records in
 * order, and stops at the first refusal. RecordIsRunnable picks the test by record type; the
 * type's own function checks the record's fields and looks up its stored parameters through
 * StoredNumber and StoredParam. A missing parameter passes, because the rules apply to stored text
 * alone.
 */
#include "app/machine/output/OutputDataCheck.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "app/machine/output/LaserOutputModule.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {

using technics::OutputRecord;
using technics::ParamList;

// An empty result means the parameter is missing, not that its text is bad. Text that is no number
// counts as 0, so it passes as a power but fails as a scan speed, which must be above 0.
std::optional<double> StoredNumber(const ParamList& params, std::string_view group, std::string_view key) {
    const std::string* text = StoredParam(params, group, key);
    if (!text) return std::nullopt;
    return shell::ParseDouble(*text);
}

// The bound holds on both sides of the origin and includes the limit itself: -1.0e6 passes,
// 1000000.5 does not.
bool IsLength(double value) { return std::isfinite(value) && std::fabs(value) <= kMaxOutputLength; }
bool IsSpeed(double value) { return std::isfinite(value) && value > 0.0; }
bool IsPower(double value) { return std::isfinite(value) && value >= 0.0 && value <= 100.0; }

// Every stored parameter of those keys satisfies the rule; a missing one takes the module's
// default, which does.
template <class Rule, std::size_t N>
bool StoredValuesFollow(const ParamList& params, const std::string_view (&keys)[N], Rule rule) {
    for (const std::string_view key : keys) {
        const auto value = StoredNumber(params, kLaserGroup, key);
        // The test for a value comes first, so a missing key is skipped and the rule sees parsed
        // numbers alone.
        if (value && !rule(*value)) return false;
    }
    return true;
}

// Checked for command records and process records alike, through PowersAreRunnable.
constexpr std::string_view kPowerKeys[] = {"LASERPOWER_WORKPOWER", "LASERPOWER_WORKPOWER2", "LASERPOWER_CONNERPOWER",
                                           "LASERPOWER_CONNERPOWER2"};
constexpr std::string_view kScanLengthKeys[] = {"ENGRAVE_CFG_SCANMAXLENGTH", "ENGRAVE_CFG_SCANBUFFERLEN"};
constexpr std::string_view kScanSpeedKeys[] = {"ENGRAVE_CFG_SCANSPEED"};
constexpr std::string_view kScanRateKeys[] = {"ENGRAVE_CFG_SCANACC", "ENGRAVE_CFG_SCANSTARTSPEED"};
constexpr std::string_view kYAccelerationKeys[] = {"TECHPATH_ENGRAVE_YACC"};

bool IsRate(double value) { return std::isfinite(value) && value >= 0.0; }

bool PowersAreRunnable(const OutputRecord& record) { return StoredValuesFollow(record.params, kPowerKeys, IsPower); }

// The powers count for every process, the scan keys just for the two engraving processes. A record
// with another value is accepted even if its scan parameters hold numbers that would fail.
bool ProcessIsRunnable(const technics::OutputIntRecord& record) {
    if (!PowersAreRunnable(record)) return false;
    if (record.value != technics::kEngraveScanSet && record.value != technics::kGradeEngraveScanSet) return true;
    return StoredValuesFollow(record.params, kScanLengthKeys, IsLength) &&
           StoredValuesFollow(record.params, kScanSpeedKeys, IsSpeed) &&
           StoredValuesFollow(record.params, kScanRateKeys, IsRate);
}

bool PathIsRunnable(const technics::OutputPolylineRecord& record) {
    // The travel marker is negative and would fail IsSpeed, so it is let through by exact
    // comparison first.
    if (record.value != kTravelSpeed && !IsSpeed(record.value)) return false;
    const auto circleAcc = StoredNumber(record.params, kCodeGroup, "CIR_ACC");
    // CIR_ACC needs to be finite and no more; a negative value passes here, while
    // TECHPATH_ENGRAVE_YACC below must not be negative.
    if (circleAcc && !std::isfinite(*circleAcc)) return false;
    if (!StoredValuesFollow(record.params, kYAccelerationKeys, IsRate)) return false;
    // A record without a polyline is judged by its numbers alone.
    if (record.polyline) {
        for (int n = 0; n < record.polyline->numFitPoints(); ++n) {
            const auto point = record.polyline->fitPointAt(n);
            if (!IsLength(point.x) || !IsLength(point.y)) return false;
        }
    }
    for (const double value : record.vertexValues)
        if (!std::isfinite(value)) return false;
    return true;
}

// A lift carries its speed in x and its height in y, so the two fields follow different rules. The
// kWorkingHeight marker is exempt from the length limit.
bool LiftIsRunnable(const technics::OutputPointRecord& record) {
    if (!IsSpeed(record.x)) return false;
    if (record.y != kWorkingHeight && !IsLength(record.y)) return false;
    const auto upLength = StoredNumber(record.params, kLaserGroup, "UPLEN");
    return !upLength || IsLength(*upLength);
}

bool ScanLineIsRunnable(const technics::OutputPointListRecord& record) {
    if (!IsLength(record.d2) || !IsLength(record.d4)) return false;
    // In each pair x is held to the length limit, while value needs just to be finite.
    for (const auto& point : record.pairs)
        if (!IsLength(point.x) || !std::isfinite(point.value)) return false;
    return true;
}

bool RecordIsRunnable(const OutputRecord& record) {
    // The casts below rely on typeId naming the record's real class; a new record type needs its
    // own case, or it is accepted unchecked by the default.
    switch (record.typeId) {
    case technics::kValueRecord: {
        const double seconds = static_cast<const technics::OutputValueRecord&>(record).value;
        return std::isfinite(seconds) && seconds >= 0.0;
    }
    case technics::kCommandRecord:
        return PowersAreRunnable(record);
    case technics::kIntRecord:
        return ProcessIsRunnable(static_cast<const technics::OutputIntRecord&>(record));
    case technics::kPointRecord:
        return LiftIsRunnable(static_cast<const technics::OutputPointRecord&>(record));
    case technics::kPolylineRecord:
        return PathIsRunnable(static_cast<const technics::OutputPolylineRecord&>(record));
    case technics::kPointListRecord:
        return ScanLineIsRunnable(static_cast<const technics::OutputPointListRecord&>(record));
    default:
        return true;  // the module sends nothing of other records
    }
}

}  // namespace

const std::string* StoredParam(const ParamList& params, std::string_view group, std::string_view key) {
    // The comparison is exact, including case, and the first match wins if a key is stored twice.
    // The result points at the value inside its triple, so it must not outlive that triple.
    for (const auto& triple : params.Triples())
        if (triple.section == group && triple.key == key) return &triple.value;
    return nullptr;
}

OutputListCheck CheckOutputList(const technics::OutputRecordList& list) {
    // The mode is tested first, so a list with both an unknown mode and bad values is reported as
    // UnknownMode.
    if (OutputModeOf(list) == OutputMode::Unknown) return OutputListCheck::UnknownMode;
    const auto referenceSpeed = StoredNumber(list.header, kLaserGroup, "TECHPATH_REF_FSPEED");
    if (referenceSpeed && !std::isfinite(*referenceSpeed)) return OutputListCheck::BadValue;
    for (const auto& record : list.records)
        if (!RecordIsRunnable(*record)) return OutputListCheck::BadValue;
    return OutputListCheck::Accepted;
}

}  // namespace machine
