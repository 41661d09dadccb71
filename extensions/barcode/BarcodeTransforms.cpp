#include "extensions/barcode/BarcodeTransforms.h"

#include <cmath>

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/base/Angles.h"
#include "platform/ge/Line2d.h"

namespace marrowby {

using kestrix::Call;
using kestrix::CreateCoreObject;

namespace {

constexpr double kHalfTurn = platform::kPi;
// A rotation angle (radians) or a scale factor's distance from 1 this small moves no point of a
// symbol within the 10 km the property pages allow by more than a few nanometres: rounding, not
// an edit.
constexpr double kNegligible = 1e-13;
// A move this short (mm) is rounding left by transforms that undid each other.
constexpr double kNegligibleMove = 1e-9;

ge::Point2d PointOf(IUxGePoint2d* point) {
    ge::Point2d p;
    Call(point, &IUxGePoint2d::get, &p.x, &p.y);
    return p;
}

com::ComPtr<IUxGePoint2d> Origin() {
    auto origin = CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
    Call(origin, &IUxGePoint2d::set, 0.0, 0.0);
    return origin;
}

void AddRotation(std::vector<TransformRecord>& records, double radians) {
    if (std::fabs(radians) > kNegligible)
        records.push_back({TransformRotate, radians * 180.0 / kHalfTurn, 0.0, Origin(), nullptr});
}

void AddScaling(std::vector<TransformRecord>& records, double xScale, double yScale) {
    if (std::fabs(xScale - 1.0) > kNegligible || std::fabs(yScale - 1.0) > kNegligible)
        records.push_back({TransformScale, xScale, yScale, Origin(), nullptr});
}

void AddMove(std::vector<TransformRecord>& records, double dx, double dy) {
    if (std::fabs(dx) > kNegligibleMove || std::fabs(dy) > kNegligibleMove)
        records.push_back({TransformMove, dx, dy, nullptr, nullptr});
}

// The mirroring y → -y.
void AddMirrorInXAxis(std::vector<TransformRecord>& records) {
    auto axis = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    Call(axis, &IUxGeLineSeg2d::set, 0.0, 0.0, 1.0, 0.0);
    records.push_back({TransformMirror, 0.0, 0.0, nullptr, axis});
}

// The records of the map, in replay order.
std::vector<TransformRecord> RecordsOf(const ge::Matrix2d& map) {
    std::vector<TransformRecord> records;
    const double a = map.entry[0][0], c = map.entry[1][0];
    double b = map.entry[0][1], d = map.entry[1][1];
    // A map that mirrors is the mirroring in the x axis followed by one that does not.
    if (a * d - b * c < 0.0) {
        AddMirrorInXAxis(records);
        b = -b;
        d = -d;
    }
    // The linear part as rotation · scaling along the axes · rotation: the singular value
    // decomposition of a 2 × 2 matrix in closed form.
    const double e = (a + d) / 2.0, f = (a - d) / 2.0, g = (c + b) / 2.0, h = (c - b) / 2.0;
    const double q = std::hypot(e, h), r = std::hypot(f, g);
    const double skew = std::atan2(g, f), turn = std::atan2(h, e);
    if (r <= kNegligible * q) {
        // The same scale in every direction: one rotation does.
        AddRotation(records, turn);
        AddScaling(records, q, q);
    } else {
        AddRotation(records, (turn - skew) / 2.0);
        AddScaling(records, q + r, q - r);
        AddRotation(records, (turn + skew) / 2.0);
    }
    AddMove(records, map.entry[0][2], map.entry[1][2]);
    return records;
}

}  // namespace

ge::Matrix2d MatrixOf(const TransformRecord& record) {
    switch (record.kind) {
    case TransformScale:
        return ge::Matrix2d::scaling(record.first, record.second, PointOf(record.point.Get()));
    case TransformMove:
        return ge::Matrix2d::translation({record.first, record.second});
    case TransformRotate:
        return ge::Matrix2d::rotation(record.first * kHalfTurn / 180.0, PointOf(record.point.Get()));
    case TransformMirror: {
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        Call(record.line, &IUxGeLineSeg2d::get, &x0, &y0, &x1, &y1);
        return ge::Matrix2d::mirroring(ge::Line2d(ge::Point2d{x0, y0}, ge::Point2d{x1, y1}));
    }
    }
    return {};
}

std::vector<TransformRecord> ShortestReplay(std::vector<TransformRecord> records) {
    if (records.size() < 2) return records;
    ge::Matrix2d map;
    for (const TransformRecord& record : records) map.preMultBy(MatrixOf(record));
    if (!map.isFinite()) return records;
    std::vector<TransformRecord> folded = RecordsOf(map);
    if (folded.size() < records.size()) return folded;
    return records;
}

}  // namespace marrowby
