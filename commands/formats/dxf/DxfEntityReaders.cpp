// The geometric entity readers of DxfImporter: each reads its entity's pairs in any order and
// hands back one curve in drawing units (the unit scale comes later) or fills an image item.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "commands/base/geometry/ArcBuilders.h"
#include "commands/formats/dxf/DxfImporter.h"
#include "commands/formats/dxf/DxfSplineFit.h"
#include "commands/formats/io/RecordFields.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/KnotVector.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "shell/settings/PathNames.h"

namespace kestrix {

namespace {

// In millimetres, whatever the drawing's unit: a metre drawing's 5 mm polyline is 0.005 units long.
constexpr double kShortestLwPolyline = 0.01;
constexpr double kMillimetresPerInch = 25.4;
// VERTEX flag 16: a control point of the frame of a POLYLINE fitted to a spline, not on the curve.
constexpr int32_t kSplineFrameVertex = 16;
// POLYLINE flag 64: a polyface mesh, whose vertices are corners of faces, not a path.
constexpr int32_t kPolyfaceMesh = 64;
constexpr double kLwPolylineCoincidence = 1e-6;
constexpr double kProgramLwPolylineCoincidence = 1e-4;
constexpr double kPolylineCoincidence = 1e-4;
constexpr int32_t kLargestSplineDegree = 25;

struct PolylineVertices {
    std::vector<ge::Point2d> points;
    std::vector<double> bulges;  // of the span that starts at the vertex
};

// Removes each vertex that lies closer than the tolerance to the one before it, with the bulge of
// the zero-length span between them; a span of bulge exactly 1.0 is kept when keepHalfCircles is
// set. The scan runs from the last vertex towards the first, and after a removal the new
// neighbours are compared too, so a run of equal vertices leaves its first. The vertices already
// passed that stay are kept on a stack, so that a run of any length costs linear time.
void RemoveCoincidentVertices(PolylineVertices& v, double tolerance, bool keepHalfCircles) {
    if (v.points.empty()) return;
    PolylineVertices kept;  // in reverse order, its back the nearest vertex after the one at hand
    kept.points.reserve(v.points.size());
    kept.bulges.reserve(v.bulges.size());
    kept.points.push_back(v.points.back());
    kept.bulges.push_back(v.bulges.back());
    for (size_t i = v.points.size() - 1; i-- > 0;) {
        ge::Point2d point = v.points[i];
        double bulge = v.bulges[i];
        while (!kept.points.empty() && kept.points.back().distanceTo(point) < tolerance &&
               !(keepHalfCircles && bulge == 1.0)) {
            // The vertex goes with the zero-length span before it: this vertex takes its bulge.
            bulge = kept.bulges.back();
            kept.points.pop_back();
            kept.bulges.pop_back();
        }
        kept.points.push_back(point);
        kept.bulges.push_back(bulge);
    }
    std::reverse(kept.points.begin(), kept.points.end());
    std::reverse(kept.bulges.begin(), kept.bulges.end());
    v = std::move(kept);
}

// The span from a to b: an arc running from a to b for a bulge other than 0, else a segment.
// Nothing for a span of zero length.
std::unique_ptr<ge::Curve2d> MakeSpan(const ge::Point2d& a, const ge::Point2d& b, double bulge) {
    if (a.distanceTo(b) == 0.0) return nullptr;
    if (bulge != 0.0) {
        // The arc builder answers counter-clockwise arcs; a clockwise span must still run from a.
        if (auto arc = MakeArcFromBulge(a, b, bulge)) {
            if (bulge < 0.0) arc->reverseParam();
            return arc;
        }
    }
    return std::make_unique<ge::LineSeg2d>(a, b);
}

std::unique_ptr<ge::Curve2d> MakeComposite(const PolylineVertices& v, bool closed) {
    std::vector<ge::CurvePtr> spans;
    for (size_t j = 0; j + 1 < v.points.size(); ++j) {
        if (auto span = MakeSpan(v.points[j], v.points[j + 1], v.bulges[j])) spans.push_back(std::move(span));
    }
    if (closed && v.points.size() > 1) {
        if (auto span = MakeSpan(v.points.back(), v.points.front(), v.bulges.back())) spans.push_back(std::move(span));
    }
    if (spans.empty()) return nullptr;
    return std::make_unique<ge::CompositeCurve2d>(std::move(spans));
}

// An object coordinate system seen from below (extrusion Z < 0) mirrors x and turns every
// arc the other way.
void MirrorObjectCoordinates(PolylineVertices& v) {
    for (auto& p : v.points) p.x = -p.x;
    for (double& bulge : v.bulges) bulge = -bulge;
}

double TotalLength(const std::vector<ge::Point2d>& points) {
    double length = 0.0;
    for (size_t j = 0; j + 1 < points.size(); ++j) length += points[j].distanceTo(points[j + 1]);
    return length;
}

void CheckCount(const DxfPair* countPair, size_t found) {
    if (countPair && static_cast<int64_t>(DxfInteger(*countPair)) != static_cast<int64_t>(found))
        throw DxfDamage{countPair->line + 1};
}

}  // namespace

bool DxfImporter::ReadStyleGroup(const DxfPair& pair, EntityStyle& style) {
    if (pair.code == 62) {
        // 256 is "by layer": the entity then has no colour of its own.
        style.colour = DxfInteger(pair);
        style.ownColour = style.colour != 256;
        return true;
    }
    if (pair.code == 8) {
        style.layer = pair.value;
        return true;
    }
    return false;
}

bool DxfImporter::AcceptStyle(EntityStyle& style, int32_t filter) const {
    if (!style.ownColour) {
        if (style.colour == 256) style.colour = 0;
        LookupLayerColor(style.layer, style.colour);
    }
    if (filter != -1 && style.colour != filter) return false;
    return style.colour >= 0;
}

double DxfImporter::MillimetresPerUnit() const { return unitType == 1.0 ? unitScale * kMillimetresPerInch : unitScale; }

double DxfImporter::Coordinate(const DxfPair& pair) const {
    const double value = DxfNumber(pair);
    if (std::fabs(value * unitScale) > kLargestCoordinate) throw DxfDamage{pair.line + 1};
    return value;
}

bool DxfImporter::ReadNumberGroup(const DxfPair& pair, NumberFields fields) const {
    for (const NumberField& field : fields) {
        if (field.code != pair.code) continue;
        const double number = field.kind == kCoordinate ? Coordinate(pair) : DxfNumber(pair);
        std::visit([number](auto* value) { *value = number; }, field.value);
        return true;
    }
    return false;
}

void DxfImporter::ReadPointY(const DxfPair& pair, std::vector<ge::Point2d>& points) const {
    if (points.empty()) throw DxfDamage{pair.line};
    points.back().y = Coordinate(pair);
}

bool DxfImporter::ReadPointEntity(DxfRecord entity, int32_t filter, EntityResult& result) {
    std::optional<double> x, y;
    EntityStyle style = ReadEntityGroups(entity, {{10, &x}, {20, &y}});
    if (!x || !y || !AcceptStyle(style, filter)) return false;
    if (pointSize <= 0.0) pointSize = defaultPointSize;
    const double half = std::fabs(0.5 * pointSize);
    if (!(half > 0.0) || half > kLargestCoordinate) return false;
    if (pointKind == 0)
        result.curve = std::make_unique<ge::CircArc2d>(ge::Point2d(*x, *y), half);
    else if (pointKind == 1)
        result.curve = std::make_unique<ge::LineSeg2d>(ge::Point2d(*x - half, *y), ge::Point2d(*x + half, *y));
    else
        return false;
    result.colour = style.colour;
    return true;
}

bool DxfImporter::ReadLineEntity(DxfRecord entity, int32_t filter, EntityResult& result) {
    std::optional<double> x1, y1, x2, y2;
    EntityStyle style = ReadEntityGroups(entity, {{10, &x1}, {20, &y1}, {11, &x2}, {21, &y2}});
    if (!x1 || !y1 || !x2 || !y2 || !AcceptStyle(style, filter)) return false;
    result.curve = std::make_unique<ge::LineSeg2d>(ge::Point2d(*x1, *y1), ge::Point2d(*x2, *y2));
    result.colour = style.colour;
    return true;
}

bool DxfImporter::ReadCircleEntity(DxfRecord entity, int32_t filter, EntityResult& result) {
    std::optional<double> x, y, radius;
    double extrusionZ = 1.0;
    EntityStyle style = ReadEntityGroups(entity, {{10, &x}, {20, &y}, {40, &radius}, {230, &extrusionZ, kAnyNumber}});
    if (!x || !y || !radius || !(*radius > 0.0) || !AcceptStyle(style, filter)) return false;
    const double cx = extrusionZ < 0.0 ? -*x : *x;
    result.curve = std::make_unique<ge::CircArc2d>(ge::Point2d(cx, *y), *radius);
    result.colour = style.colour;
    return true;
}

bool DxfImporter::ReadArcEntity(DxfRecord entity, int32_t filter, EntityResult& result) {
    std::optional<double> x, y, radius, start, end;
    double extrusionZ = 1.0;
    EntityStyle style = ReadEntityGroups(entity, {{10, &x},
                                                  {20, &y},
                                                  {40, &radius},
                                                  {50, &start, kAnyNumber},
                                                  {51, &end, kAnyNumber},
                                                  {230, &extrusionZ, kAnyNumber}});
    if (!x || !y || !radius || !start || !end || !(*radius > 0.0) || !AcceptStyle(style, filter)) return false;
    double cx = *x, from = *start, to = *end;
    if (extrusionZ < 0.0) {
        cx = -cx;
        from = 180.0 - *end;
        to = 180.0 - *start;
    }
    result.curve = MakeArcFromAngles(cx, *y, *radius, from, to);
    result.colour = style.colour;
    return result.curve != nullptr;
}

bool DxfImporter::ReadEllipseEntity(DxfRecord entity, int32_t filter, EntityResult& result) {
    std::optional<double> x, y, mx, my, ratio;
    double start = 0.0, end = 2.0 * std::numbers::pi, extrusionZ = 1.0;
    EntityStyle style = ReadEntityGroups(entity, {{10, &x},
                                                  {20, &y},
                                                  {11, &mx},
                                                  {21, &my},
                                                  {40, &ratio, kAnyNumber},
                                                  {41, &start, kAnyNumber},
                                                  {42, &end, kAnyNumber},
                                                  {230, &extrusionZ, kAnyNumber}});
    if (!x || !y || !mx || !my || !ratio || !(*ratio > 0.0) || !AcceptStyle(style, filter)) return false;
    const double major = std::hypot(*mx, *my);
    if (!(major > 0.0)) return false;
    const ge::Vector2d majorAxis(*mx / major, *my / major);
    // The minor axis lies a quarter turn counter-clockwise of the major axis seen from the
    // extrusion side: clockwise in the drawing when the extrusion points down.
    const ge::Vector2d minorAxis =
        extrusionZ < 0.0 ? ge::Vector2d(majorAxis.y, -majorAxis.x) : ge::Vector2d(-majorAxis.y, majorAxis.x);
    auto arc = std::make_unique<ge::EllipArc2d>();
    if (!arc->set(ge::Point2d(*x, *y), majorAxis, minorAxis, major, major * *ratio, start, end)) return false;
    result.curve = std::move(arc);
    result.colour = style.colour;
    return true;
}

// The groups of an LWPOLYLINE as read, before any rule is applied.
struct DxfImporter::LwPolylineRead {
    EntityStyle style;
    PolylineVertices v;
    int32_t flags = 0;
    double extrusionZ = 1.0;
};

DxfImporter::LwPolylineRead DxfImporter::ReadLwPolylineGroups(DxfRecord entity) const {
    LwPolylineRead read;
    PolylineVertices& v = read.v;
    const DxfPair* countPair = nullptr;
    size_t yCount = 0;
    read.style = ReadEntityGroups(entity, {{230, &read.extrusionZ, kAnyNumber}}, [&](const DxfPair& pair) {
        switch (pair.code) {
        case 70:
            read.flags = DxfInteger(pair);
            break;
        case 90:
            countPair = &pair;
            break;
        case 10:
            v.points.emplace_back(Coordinate(pair), 0.0);
            v.bulges.push_back(0.0);
            break;
        case 20:
            ReadPointY(pair, v.points);
            ++yCount;
            break;
        case 42:
            // A bulge before the first vertex belongs to no span.
            if (!v.bulges.empty()) v.bulges.back() = DxfNumber(pair);
            break;
        default:
            break;
        }
    });
    CheckCount(countPair, v.points.size());
    CheckCount(countPair, yCount);
    if (read.extrusionZ < 0.0) MirrorObjectCoordinates(v);
    return read;
}

bool DxfImporter::ReadLwPolylineEntity(DxfRecord entity, int32_t filter, EntityResult& result) {
    if (rules == ReaderRules::Program) return ReadLwPolyline(entity, filter, result);
    LwPolylineRead read = ReadLwPolylineGroups(entity);
    if (!AcceptStyle(read.style, filter)) return false;
    if (TotalLength(read.v.points) * std::fabs(MillimetresPerUnit()) < kShortestLwPolyline) {
        result.leftOut = LeftOut::TooShort;
        return false;
    }
    RemoveCoincidentVertices(read.v, kLwPolylineCoincidence, true);
    if (read.v.points.empty()) return false;
    result.curve = MakeComposite(read.v, (read.flags & 1) != 0);
    result.colour = read.style.colour;
    return result.curve != nullptr;
}

bool DxfImporter::ReadLwPolyline(DxfRecord entity, int32_t filter, EntityResult& result) {
    LwPolylineRead read = ReadLwPolylineGroups(entity);
    // One tolerance for every vertex, whatever its bulge, and no shortest polyline.
    RemoveCoincidentVertices(read.v, kProgramLwPolylineCoincidence, false);
    if (read.v.points.empty() || !AcceptStyle(read.style, filter)) return false;
    // Closed only as drawn closed, with or without the linetype pattern bit.
    result.curve = MakeComposite(read.v, read.flags == 1 || read.flags == 129);
    result.colour = read.style.colour;
    return result.curve != nullptr;
}

bool DxfImporter::ReadPolylineEntity(DxfRecord entity, int32_t filter, EntityResult& result) {
    PolylineVertices v;
    int32_t flags = 0;
    double extrusionZ = 1.0;
    bool inVertex = false;
    // The vertex being read; plain values, since an optional here upsets the optimiser's warnings.
    double x = 0.0, y = 0.0;
    bool hasX = false, hasY = false;
    double bulge = 0.0;
    int32_t vertexFlags = 0;
    const auto endVertex = [&] {
        if (inVertex && hasX && hasY && (vertexFlags & kSplineFrameVertex) == 0) {
            v.points.emplace_back(x, y);
            v.bulges.push_back(bulge);
        }
    };
    // A vertex starts at its type (group 0), which is no style group.
    EntityStyle style = ReadEntityGroups(entity, {}, [&](const DxfPair& pair) {
        if (pair.code == 0) {
            endVertex();
            inVertex = pair.value == "VERTEX";
            hasX = hasY = false;
            bulge = 0.0;
            vertexFlags = 0;
            return;
        }
        switch (pair.code) {
        case 70:
            (inVertex ? vertexFlags : flags) = DxfInteger(pair);
            break;
        case 230:
            if (!inVertex) extrusionZ = DxfNumber(pair);
            break;
        case 10:
            if (inVertex) x = Coordinate(pair), hasX = true;
            break;
        case 20:
            if (inVertex) y = Coordinate(pair), hasY = true;
            break;
        case 42:
            if (inVertex) bulge = DxfNumber(pair);
            break;
        default:
            break;
        }
    });
    endVertex();
    if (!AcceptStyle(style, filter)) return false;
    if ((flags & kPolyfaceMesh) != 0) {
        result.leftOut = LeftOut::PolyfaceMesh;
        return false;
    }
    if (extrusionZ < 0.0) MirrorObjectCoordinates(v);
    RemoveCoincidentVertices(v, kPolylineCoincidence, false);
    if (v.points.size() < 2) return false;
    result.curve = MakeComposite(v, (flags & 1) != 0);
    result.colour = style.colour;
    return result.curve != nullptr;
}

bool DxfImporter::ReadSplineEntity(DxfRecord entity, int32_t filter, EntityResult& result) {
    int32_t degree = 0;
    std::vector<double> knots, weights;
    std::vector<ge::Point2d> controlPoints, fitPoints;
    const DxfPair *knotCount = nullptr, *controlCount = nullptr, *fitCount = nullptr;
    EntityStyle style = ReadEntityGroups(entity, {}, [&](const DxfPair& pair) {
        switch (pair.code) {
        case 71:
            degree = DxfInteger(pair);
            break;
        case 72:
            knotCount = &pair;
            break;
        case 73:
            controlCount = &pair;
            break;
        case 74:
            fitCount = &pair;
            break;
        case 40:
            knots.push_back(DxfNumber(pair));
            break;
        case 41:
            weights.push_back(DxfNumber(pair));
            break;
        case 10:
            controlPoints.emplace_back(Coordinate(pair), 0.0);
            break;
        case 20:
            ReadPointY(pair, controlPoints);
            break;
        case 11:
            fitPoints.emplace_back(Coordinate(pair), 0.0);
            break;
        case 21:
            ReadPointY(pair, fitPoints);
            break;
        default:
            break;
        }
    });
    CheckCount(knotCount, knots.size());
    CheckCount(controlCount, controlPoints.size());
    CheckCount(fitCount, fitPoints.size());
    if (!weights.empty() && weights.size() != controlPoints.size()) throw DxfDamage{entity.front().line};
    if (!AcceptStyle(style, filter)) return false;
    result.colour = style.colour;
    if (controlPoints.empty()) {
        // A spline given by its fit points alone is the cubic through them.
        result.curve = InterpolateFitPoints(fitPoints);
        return result.curve != nullptr;
    }
    if (degree == 0) degree = 3;
    // Drawing programs write degrees up to 11; far larger ones only come from damage.
    if (degree < 1 || degree > kLargestSplineDegree) return false;
    auto curve = std::make_unique<ge::NurbCurve2d>(degree, ge::KnotVector(std::move(knots), 1e-9),
                                                   std::move(controlPoints), std::move(weights), false);
    if (!curve->isValid()) return false;
    result.curve = std::move(curve);
    return true;
}

bool DxfImporter::ReadImageEntity(DxfRecord entity, int32_t filter, EntityResult& result, ReadNotes& notes) {
    std::optional<double> x, y, ux, uy, vy, width, height;
    std::string_view handle;
    const NumberFields fields = {{10, &x},
                                 {20, &y},
                                 {11, &ux, kAnyNumber},
                                 {21, &uy, kAnyNumber},
                                 {22, &vy, kAnyNumber},
                                 {13, &width, kAnyNumber},
                                 {23, &height, kAnyNumber}};
    EntityStyle style = ReadEntityGroups(entity, fields, [&](const DxfPair& pair) {
        if (pair.code == 340) handle = pair.value;
    });
    if (!x || !y || !ux || !uy || !vy || !width || !height) return false;
    if (*uy != 0.0) {
        ++notes.rotatedImages;
        return false;
    }
    if (!AcceptStyle(style, filter)) return false;
    const double x2 = *x + *ux * *width, y2 = *y + *vy * *height;
    if (!WithinLargestCoordinate(x2, unitScale) || !WithinLargestCoordinate(y2, unitScale))
        throw DxfDamage{entity.front().line};
    const auto definition =
        std::find_if(imageDefs.begin(), imageDefs.end(), [&](const DxfImageDef& d) { return d.handle == handle; });
    if (definition == imageDefs.end() || !SameKeyword(shell::GetExtensionOfPath(definition->path), "BMP")) return false;
    result.image = std::make_unique<GeoImageEntity>(definition->path);
    result.image->SetBounds(std::min(*x, x2), std::max(*x, x2), std::min(*y, y2), std::max(*y, y2));
    result.colour = style.colour;
    return true;
}

}  // namespace kestrix
