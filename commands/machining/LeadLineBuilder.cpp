/*
 * Builds the machining path of an engrave entity: its contour as points, led in and out by an arc
 * or a line. Apply loads the lead data, turns the contour into points, puts them in travel order,
 * adds the leads and replaces the entity's path set. LoadLeadData sets lead, directionFlag and
 * importPoint, which the later steps read, so it must come first. A directionFlag of 0 means that
 * the path runs against its geometry, which flips both the point order and the sign of
 * lead.startDir. AddLeadLinesApart delivers the leads as separate chains instead.
 */
#include "commands/machining/LeadLineBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/base/geometry/ArcBuilders.h"
#include "commands/base/geometry/ContourQueries.h"
#include "commands/base/geometry/CurveConversions.h"
#include "commands/base/geometry/CurveDiscretization.h"
#include "commands/base/geometry/CurveOffset.h"
#include "commands/base/geometry/PointMath.h"
#include "commands/base/library/CoreCalls.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/base/library/MachineEngraveInterface.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "platform/base/Angles.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ge/Polyline2d.h"

namespace kestrix {

namespace {

using platform::kRadiansPerDegree;
// A stored arc size is the radius of the arc × π/4.
constexpr double kArcRadiusPerSize = 1.2732395447351628;
// Knife gaps up to this width make no kerf offset.
constexpr double kLeastKnifeGap = 0.01;
// An attribute start point nearer than this to the start parameter's point is taken as that point.
constexpr double kStartPointMatch = 0.001;

double Distance(const ge::Point2d& a, const ge::Point2d& b) { return PointDistance(a.x, a.y, b.x, b.y); }

ge::Point2d Turned(const ge::Point2d& point, const ge::Point2d& about, double degrees) {
    return RotatePointAbout(about.x, about.y, point.x, point.y, degrees * kRadiansPerDegree);
}

// The point `distance` along the line A-B on the given side (-1 before A, 0 from A, 1 beyond B).
ge::Point2d Along(const ge::Point2d& a, const ge::Point2d& b, double distance, int side) {
    ge::Point2d point = a;
    PointOnLineAtDistance(a.x, a.y, b.x, b.y, distance, side, point);
    return point;
}

void Append(PointArray& to, const ge::Point2d& point) {
    // Just exact repeats in a row are dropped, such as a joint of lead and contour; a closed
    // contour still keeps an end point equal to its start.
    if (to.empty() || to.back().x != point.x || to.back().y != point.y) to.push_back(point);
}

void Append(PointArray& to, const PointArray& points) {
    for (const ge::Point2d& p : points) Append(to, p);
}

// The arc in front of A, arriving at A along A→B, in path order.
PointArray ArcInto(const ge::Point2d& a, const ge::Point2d& b, double radius, int16_t side, double shortDeg) {
    PointArray arc;
    AppendTangentArcPoints(a.x, a.y, b.x, b.y, radius, side, arc, shortDeg);
    return arc;
}

}  // namespace

LeadLineBuilder::LeadLineBuilder() {
    // The three groups are read in one call and cut apart again by their sizes, so the order here
    // must match the cuts below. With groups of 3, 4 and 2 entries the cuts would fall at 3 and 7.
    std::vector<shell::IniRead> reads(BuilderSettingReads().begin(), BuilderSettingReads().end());
    reads.insert(reads.end(), LeadDefaultReads().begin(), LeadDefaultReads().end());
    reads.insert(reads.end(), CurveOffsetSettingReads().begin(), CurveOffsetSettingReads().end());
    const std::vector<std::string> text = LibrarySettings().ReadProfileStrings(reads);
    const auto split = text.begin() + static_cast<std::ptrdiff_t>(BuilderSettingReads().size());
    const auto offsetSplit = text.end() - static_cast<std::ptrdiff_t>(CurveOffsetSettingReads().size());
    const BuilderSettings settings = BuilderSettingsFromText({text.begin(), split});
    disperse = settings.disperse;
    connect = settings.connect;
    defaults_ = LeadDefaultsFromText({split, offsetSplit});
    offsetSettings_ = CurveOffsetSettingsFromText({offsetSplit, text.end()});
}

// ---- loading ----

int32_t LeadLineBuilder::LoadLeadData() {
    const auto technics = entity ? entity.As<ITechnicsProp>() : nullptr;
    if (!technics) return 0;
    // Starting from the defaults also removes what the last load left in lead, including a sign
    // that Apply flipped. The attributes read below then replace the values they name.
    lead = defaults_;
    VARIANT_BOOL along = VARIANT_TRUE;
    Call(technics, &ITechnicsProp::get_OutPrintDir, &along);
    directionFlag = along ? -1 : 0;
    double param = 0.0;
    Call(technics, &ITechnicsProp::get_ImportPointParam, &param);
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    if (const auto curve = geometry ? geometry.As<IUxGeCurve2d>() : nullptr) {
        com::ComPtr<IUxGePoint2d> point;
        Call(curve, &IUxGeCurve2d::GetPointByParam, param, point.Put());
        if (point) Call(point, &IUxGePoint2d::get, &importPoint.x, &importPoint.y);
    }
    com::ComPtr<IExternAttrib> attributes;
    Call(entity, &IUxDbEntity::get_UxAttribute, attributes.Put());
    ReadLeadAttributes(attributes.Get(), lead);
    return 1;
}

bool LeadLineBuilder::LeadValuesUsable() const {
    const double sizes[] = {lead.inArcSize, lead.inLineLength, lead.outArcSize, lead.outLineLength,
                            lead.overlap,   lead.knifeGap,     connect.length};
    for (double size : sizes)
        if (!std::isfinite(size) || std::fabs(size) > kMaxLeadSize) return false;
    const double others[] = {lead.inAngle, lead.outAngle, connect.angle, lead.startX, lead.startY};
    return std::all_of(std::begin(others), std::end(others), [](double v) { return std::isfinite(v); });
}

void LeadLineBuilder::Refuse(const char* why) {
    refused = true;
    const std::string name = entityId >= 0 ? "The entity " + std::to_string(entityId) : std::string("An entity");
    com::SetErrorDescription(name + " keeps its machining path: " + why, "Kestrix.LeadLineBuilder");
}

// ---- the path ----

int32_t LeadLineBuilder::Apply() {
    // An answer of 1 means a new path is stored. 0 with `refused` unset means the entity is
    // missing, is a group or has its leads switched off, and its path stays as it was.
    refused = false;
    if (!entity) return 0;
    UXDBTYPE kind = UxDbGeometryType;
    Call(entity, &IUxDbEntity::get_type, &kind);
    if (kind == UxDbGroupType) return 0;
    if (!LoadLeadData()) {
        Refuse("it has no technics properties.");
        return 0;
    }
    if (lead.valid == 0) return 0;
    if (!LeadValuesUsable()) {
        Refuse("its lead values are not finite or exceed 1000 mm.");
        return 0;
    }
    PointArray points;
    if (!DiscretizeEntity(points)) {
        Refuse("the kerf offset of its contour failed.");
        return 0;
    }
    if (points.size() < 2) {
        Refuse("its contour gives no path (fewer than two points).");
        return 0;
    }
    // The points still run with the geometry. Travelling the other way swaps left and right, so a
    // startDir of 1 becomes -1.
    if (directionFlag == 0) {
        std::reverse(points.begin(), points.end());
        lead.startDir = static_cast<int16_t>(-lead.startDir);
    }
    AddLeadLines(points);
    const auto path = AcGePolylineToCore(ge::Polyline2d(std::move(points)));
    com::ComPtr<IDispatch> setObject;
    Call(QueryCore<IUxDbMachineEngrave>(entity), &IUxDbMachineEngrave::GetTechnicGeometrySet, setObject.Put());
    const auto set = QueryCore<ISet>(setObject);
    // The old path is removed after the new one is complete, so the refusals above leave it in
    // place.
    Call(set, &ISet::RemoveAll);
    Call(set, &ISet::Add, static_cast<IUnknown*>(path.Get()));
    return 1;
}

int32_t LeadLineBuilder::DiscretizeEntity(PointArray& points) {
    // No engrave entity or no curve answers 1 with the points left as they came, empty from Apply,
    // which then refuses them for being fewer than two; 0 is kept for a failed offset.
    if (!entity || !entity.As<IUxDbMachineEngrave>()) return 1;
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    const auto curve = CoreCurveToAcGe(geometry);
    if (!curve) return 1;
    closed = curve->isClosed();
    return DiscretizeContour(*curve, points);
}

ge::Point2d LeadLineBuilder::StartPoint() const {
    if (!lead.hasStartX || !lead.hasStartY) return importPoint;
    const ge::Point2d start(lead.startX, lead.startY);
    return Distance(start, importPoint) >= kStartPointMatch ? start : importPoint;
}

int32_t LeadLineBuilder::DiscretizeContour(ge::Curve2d& curve, PointArray& points) {
    if (std::fabs(lead.knifeGap) > kLeastKnifeGap && closed) {
        double side = lead.startDir;
        if (directionFlag == 0) {
            // The curve and the sign are turned together: a gap of 0.2 with startDir 1 is offset
            // by -0.2 on the reversed curve. The curve passed in stays reversed afterwards.
            curve.reverseParam();
            side = -side;
        }
        CurveOffset offset(offsetSettings_);
        offset.SetCurve(&curve);
        if (!offset.Offset(side * lead.knifeGap, lead.offsetType)) return 0;
        std::vector<PointArray> results;
        offset.TakeResultPolylines(results);
        if (results.empty() || results.front().empty()) return 0;
        points = std::move(results.front());
        // Back to the geometry's direction, because Apply reverses the points itself when
        // directionFlag is 0.
        if (directionFlag == 0) std::reverse(points.begin(), points.end());
    } else {
        points.clear();
        DiscretizeCurve(&curve, disperse.disperseLength, disperse.minPointNum, points);
    }
    ge::Point2d start = StartPoint();
    if (closed) {
        RestartClosedPointArrayAt(points, start);
        importPoint = start;
    }
    return 1;
}

// ---- leads ----

double LeadLineBuilder::TurnFactorIn() const {
    // Expects startDir after the flip the callers make for directionFlag 0. A stored -1 then gives
    // 1.0 in both directions of travel, and a stored 1 or 0 gives -1.0.
    const bool left = (lead.startDir == 1 && directionFlag == 0) || (lead.startDir == -1 && directionFlag != 0);
    return left ? 1.0 : -1.0;
}

void LeadLineBuilder::ApplyOverlap(PointArray& points, double overlap) {
    if (overlap > 0.0) {
        double left = overlap;
        // Counted before points are added, so the walk covers the original contour once and a
        // longer overlap ends after one round. On a square with sides of 10, an overlap of 12 adds
        // the second corner and a point 2 along the next side.
        const size_t n = points.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            const double length = Distance(points[i], points[i + 1]);
            if (left <= length) {
                points.push_back(Along(points[i], points[i + 1], left, 0));
                return;
            }
            points.push_back(points[i + 1]);
            left -= length;
        }
    } else if (overlap < 0.0) {
        double left = -overlap;
        // Trims from the end and keeps at least one segment. On the same square a gap of 12
        // removes the end point, then moves the new last corner back by 2.
        while (points.size() > 2) {
            const double length = Distance(points[points.size() - 2], points.back());
            if (length > left) break;
            points.pop_back();
            left -= length;
        }
        if (points.size() < 2) return;
        const ge::Point2d last = points.back();
        const ge::Point2d before = points[points.size() - 2];
        if (left < Distance(before, last)) points.back() = Along(last, before, left, 0);
    }
}

// The lead-in points in path order, P0 excluded; `connectPoint` is K when a connect line is drawn.
PointArray LeadLineBuilder::LeadInPoints(const PointArray& points, bool& withConnect, ge::Point2d& connectPoint) const {
    withConnect = false;
    if (points.size() < 2) return {};
    const ge::Point2d& p0 = points[0];
    const ge::Point2d& p1 = points[1];
    const double sigma = TurnFactorIn();
    if (lead.inType == 0) {
        // Written with a negation so that a NaN size also gives no lead.
        if (!(lead.inArcSize > 0.0)) return {};
        // A stored size of 7.854 gives a radius of 10.
        const double radius = lead.inArcSize * kArcRadiusPerSize;
        if (!connect.use) return ArcInto(p0, p1, radius, lead.startDir, connect.angle);
        // K lies before P0 on the extended first segment, turned about P0, and the arc is then
        // built to arrive at K. K goes last in the list, where AddLeadLinesApart takes it off
        // again.
        connectPoint = Turned(Along(p0, p1, connect.length, -1), p0, sigma * connect.angle);
        withConnect = true;
        PointArray arc = ArcInto(connectPoint, p0, radius, lead.startDir, connect.angle);
        arc.push_back(connectPoint);
        return arc;
    }
    if (!(lead.inLineLength > 0.0)) return {};
    // For P0 (0,0), P1 (10,0) and a length of 2 the point is (-2,0) before turning, so an angle of
    // 0 continues the contour straight back.
    return {Turned(Along(p0, p1, lead.inLineLength, -1), p0, sigma * lead.inAngle)};
}

// The lead-out points in path order, Pn excluded.
PointArray LeadLineBuilder::LeadOutPoints(const PointArray& points, bool& withConnect,
                                          ge::Point2d& connectPoint) const {
    withConnect = false;
    if (points.size() < 2) return {};
    const ge::Point2d& pn = points.back();
    const ge::Point2d& before = points[points.size() - 2];
    // The lead-out is built as a lead-in of the reversed path, so the turn and the arc side change
    // sign, and the arc's points are added in reverse order below.
    const double sigma = -TurnFactorIn();
    const auto side = static_cast<int16_t>(-lead.startDir);
    if (lead.outType == 0) {
        if (!(lead.outArcSize > 0.0)) return {};
        const double radius = lead.outArcSize * kArcRadiusPerSize;
        PointArray out;
        PointArray arc;
        if (connect.use) {
            connectPoint = Turned(Along(before, pn, connect.length, 1), pn, sigma * lead.outAngle);
            withConnect = true;
            out.push_back(connectPoint);
            arc = ArcInto(connectPoint, pn, radius, side, connect.angle);
        } else {
            arc = ArcInto(pn, before, radius, side, connect.angle);
        }
        out.insert(out.end(), arc.rbegin(), arc.rend());
        return out;
    }
    if (!(lead.outLineLength > 0.0)) return {};
    return {Turned(Along(before, pn, lead.outLineLength, 1), pn, sigma * lead.outAngle)};
}

void LeadLineBuilder::AddLeadLines(PointArray& points) const {
    if (points.empty()) return;
    // Comes before the leads, because it moves the end point that the lead-out starts from.
    if (closed) ApplyOverlap(points, lead.overlap);
    bool connectIn = false, connectOut = false;
    ge::Point2d k;
    const PointArray in = LeadInPoints(points, connectIn, k);
    const PointArray out = LeadOutPoints(points, connectOut, k);
    PointArray path;
    Append(path, in);
    Append(path, points);
    Append(path, out);
    points.swap(path);
}

int32_t LeadLineBuilder::AddLeadLinesApart(PointArray& contour, PointArray& leadIn, PointArray& leadOut,
                                           bool isClosed) {
    // The flip stays in lead, so a further call needs freshly loaded data. The caller's contour is
    // also reversed, and given its overlap, in place.
    if (directionFlag == 0) {
        std::reverse(contour.begin(), contour.end());
        lead.startDir = static_cast<int16_t>(-lead.startDir);
    }
    if (contour.empty()) return 1;
    if (isClosed) ApplyOverlap(contour, lead.overlap);
    if (contour.size() < 2) return 1;
    const ge::Point2d p0 = contour.front();
    const ge::Point2d pn = contour.back();
    bool connectIn = false, connectOut = false;
    ge::Point2d kIn, kOut;
    PointArray in = LeadInPoints(contour, connectIn, kIn);
    PointArray out = LeadOutPoints(contour, connectOut, kOut);
    if (lead.inType == 0) {
        if (connectIn) in.pop_back();  // K is not a test point of the arc
        leadIn.insert(leadIn.end(), in.rbegin(), in.rend());
    } else if (!in.empty()) {
        const ge::Point2d x = in.front();
        leadIn.push_back(x);
        // The chain stops connect.length short of P0 when the line is longer: a lead of 5 with a
        // connect length of 1 leaves the outer 4.
        leadIn.push_back(lead.inLineLength > connect.length ? Along(p0, x, connect.length, 0) : p0);
    }
    if (lead.outType == 0) {
        if (!out.empty()) {
            // With a connect line the points already begin at K; without one the arc begins at Pn,
            // which LeadOutPoints leaves out.
            if (!connectOut) leadOut.push_back(pn);
            leadOut.insert(leadOut.end(), out.begin(), out.end());
        }
    } else if (!out.empty()) {
        const ge::Point2d x = out.front();
        if (connect.use && lead.outLineLength > connect.length) {
            leadOut.push_back(x);
            leadOut.push_back(Along(pn, x, connect.length, 0));
        } else {
            leadOut.push_back(pn);
            leadOut.push_back(x);
        }
    }
    return 1;
}

}  // namespace kestrix
