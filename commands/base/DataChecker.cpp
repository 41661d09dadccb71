/*
 * Runs the chosen checks over the gathered curves and points and collects the ids of the faulty
 * ones. Run turns the curve groups into candidates that cache box, polyline and length, and hands
 * the same candidates to each curve check in turn, so costly reads are shared. The checks
 * communicate through the result list: a curve whose id is already in it is passed over, which
 * makes the order of the checks part of the outcome. Pairs of curves are first sifted by their
 * boxes, and only the remaining ones are compared as cleaned polylines. Points go through a
 * separate sweep at the end.
 */
#include "commands/base/DataChecker.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/ContourQueries.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "shell/progress/CProcessingDlg.h"
#include "shell/progress/ProgressText.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// How close the ends of a curve must be for it to count as closed.
constexpr double kClosedTolerance = 1e-6;
// The least working tolerance of the lying-along check.
constexpr double kSmallestAlongTolerance = 1e-6;
// How closely a vertex of the shorter curve must meet a vertex of the longer one where the
// following starts, where it goes on, and how far off a segment of it a vertex may lie.
constexpr double kStartMatch = 1e-6;
constexpr double kVertexMatch = 0.0001;
constexpr double kOnSegment = 0.001;
// Progress is shown at every tenth curve of a check.
constexpr size_t kProgressEvery = 10;

struct Box {
    double xMin, xMax, yMin, yMax;
};

// The box lies inside the other one, each side allowed to stick out by the tolerance.
bool InsideWithin(const Box& inner, const Box& outer, double t) {
    // With a tolerance of 0.1, an inner box from 0 to 10 still fits an outer one from 0.05 to
    // 9.95, because every side is tested on its own.
    return inner.xMin + t >= outer.xMin && outer.xMax + t >= inner.xMax && inner.yMin + t >= outer.yMin &&
           outer.yMax + t >= inner.yMax;
}

// The gap between two boxes along one axis is never larger than the distance between their
// contents, so this drops no pair that is within the tolerance. With a tolerance of 0.1, boxes
// ending at 10 and starting at 10.05 still count as overlapping.
bool OverlapWithin(const Box& a, const Box& b, double t) {
    return a.xMax + t >= b.xMin && b.xMax + t >= a.xMin && a.yMax + t >= b.yMin && b.yMax + t >= a.yMin;
}

// Compares per axis, so two points may be up to about 1.41 times the tolerance apart diagonally
// and still match.
bool Matches(const ge::Point2d& a, const ge::Point2d& b, double tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

}  // namespace

// What the checks learn of one gathered curve, each read at most once.
struct DataChecker::Candidate {
    Candidate(com::ComPtr<IUxGeCurve2d> c, LONG i) : curve(std::move(c)), id(i) {}

    com::ComPtr<IUxGeCurve2d> curve;
    LONG id;

    // The flag is set before the read, so a curve without a bound is remembered as such and not
    // asked again. The empty optional then means "no box", and callers must test it.
    const std::optional<Box>& Bound() {
        if (!boundRead_) {
            boundRead_ = true;
            com::ComPtr<IUxGeBound2d> bound;
            Call(curve, &IUxGeEntity2d::boundBlock, bound.Put());
            if (bound) {
                Box box{};
                Call(bound, &IUxGeBound2d::get, &box.xMin, &box.xMax, &box.yMin, &box.yMax);
                bound_ = box;
            }
        }
        return bound_;
    }
    // The cleaned polyline; null when the curve cannot be made into one.
    const ge::Polyline2d* Polyline() {
        // Null is a valid outcome here, so a flag of its own records that the attempt was made;
        // testing the pointer would densify a failing curve again in every check.
        if (!polylineMade_) {
            polylineMade_ = true;
            polyline_ = CurveToCleanPolyline(curve.Get());
        }
        return polyline_.get();
    }
    // Dereferences the polyline untested: call it only after Polyline() has returned non-null.
    double Length() {
        if (!length_) length_ = RunLength(*Polyline());
        return *length_;
    }

private:
    bool boundRead_ = false;
    std::optional<Box> bound_;
    bool polylineMade_ = false;
    std::unique_ptr<ge::Polyline2d> polyline_;
    std::optional<double> length_;
};

std::string ReadDataCheckSetting(const char* key) {
    return LibrarySettings().ReadProfileString(kDataCheckSection, key, DataCheckDefault(key));
}

DataChecker::DataChecker() : progressText_(LibraryString(kCheckingDataText)) { ReadSettings(); }

DataChecker::~DataChecker() = default;

void DataChecker::ReadSettings() {
    // A check is on from 1 upwards; 0 and negative values leave it off.
    const auto on = [](const char* key) { return shell::ParseInt(ReadDataCheckSetting(key)) >= 1; };
    LONG flags = 0;
    // One key may set two bits: "overlap" and "close" both at 1 give 1 + 2 + 16 = 19.
    if (on("overlap")) flags |= kCheckSelfOverlap | kCheckSelfCrossing;
    if (on("selfinter")) flags |= kCheckCoincidentPoints | kCheckCurvesAlong;
    if (on("close")) flags |= kCheckNotClosed;
    overlapTolerance_ = shell::ParseDouble(ReadDataCheckSetting("overlaptol"));
    if (on("intersection")) flags |= kCheckTouchingCurves;
    intersectionTolerance_ = shell::ParseDouble(ReadDataCheckSetting("lineinterTol"));
    flags_ = flags;
}

void DataChecker::SetApplication(IZvApplication* app) { app_ = com::ComPtr<IZvApplication>(app); }
void DataChecker::SetLayer(IUxLayer* layer) { layer_ = com::ComPtr<IUxLayer>(layer); }
// The window is held as a plain pointer and not owned, so it must outlive the runs or be reset to
// null before it goes.
void DataChecker::SetProgressWindow(shell::CProcessingDlg* window) { progressWindow_ = window; }
void DataChecker::SetCheckFlags(LONG flags) { flags_ = flags; }

namespace {

template <class Groups, class Item>
void AppendToGroup(Groups& groups, LONG layerCode, Item item) {
    // Groups stay in the order in which their layer codes first came up, and items in the order
    // added. That order carries through to the candidates and so decides which of two curves is
    // examined first.
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.layerCode == layerCode; });
    if (group == groups.end()) group = groups.insert(groups.end(), {layerCode, {}});
    group->items.push_back(std::move(item));
}

}  // namespace

void DataChecker::AddEntity(LONG id, LONG layerCode, IUxGeCurve2d* curve) {
    AppendToGroup(curveGroups_, layerCode, CurveEntry{com::ComPtr<IUxGeCurve2d>(curve), id});
}

void DataChecker::AddGroupedItem(LONG id, LONG layerCode, double x, double y) {
    AppendToGroup(pointGroups_, layerCode, PointItem{x, y, id});
}

// The application, flags, tolerances and the results and markers of the last run stay; Run itself
// empties the latter two.
void DataChecker::Clear() {
    curveGroups_.clear();
    pointGroups_.clear();
    layer_ = nullptr;
}

IdList DataChecker::Run() {
    // Emptied before the application is tested, so that a run without one does not leave the
    // markers of an earlier run behind.
    results_.clear();
    markers_.clear();
    progressCounter_ = 0;
    if (!app_) return {};

    // An optional rather than a special number, so that every layer code, 0 included, can be the
    // one asked for.
    std::optional<LONG> onlyCode;
    if (layer_) {
        LONG code = 0;
        Call(layer_, &IUxLayer::get_LayerCode, &code);
        onlyCode = code;
    }
    std::vector<Candidate> curves;
    for (const auto& group : curveGroups_)
        if (!onlyCode || group.layerCode == *onlyCode)
            for (const CurveEntry& entry : group.items) curves.emplace_back(entry.curve, entry.id);
    std::vector<PointItem> points;
    for (const auto& group : pointGroups_)
        if (!onlyCode || group.layerCode == *onlyCode)
            points.insert(points.end(), group.items.begin(), group.items.end());

    // The first check to report a curve claims it. An open curve that also crosses itself is
    // reported here as not closed and then gets no crossing markers.
    if (flags_ & kCheckNotClosed) CheckNotClosed(curves);
    if ((flags_ & kCheckCurvesAlong) && curves.size() >= 2) CheckCurvesAlong(curves);
    if (flags_ & kCheckSelfOverlap) CheckSelfOverlap(curves);
    if (flags_ & kCheckSelfCrossing) CheckSelfCrossing(curves);
    if (flags_ & kCheckTouchingCurves) CheckTouchingCurves(curves);
    // Either bit starts the point check, but it runs once even when both are set. The points can
    // be moved because nothing after this needs them.
    if (flags_ & (kCheckCoincidentPoints | kCheckCurvesAlong)) CheckCoincidentPoints(std::move(points));
    return results_;
}

// Looks by id and not by candidate: when two gathered curves share an id, reporting one silences
// the other as well.
bool DataChecker::Reported(LONG id) const { return std::find(results_.begin(), results_.end(), id) != results_.end(); }

void DataChecker::AddMarker(const ge::Point2d& from, const ge::Point2d& to) {
    auto segment = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    Call(segment, &IUxGeLineSeg2d::set, from.x, from.y, to.x, to.y);
    markers_.push_back(QueryCore<IUxGeEntity2d>(segment));
}

void DataChecker::ShowProgress(size_t index) {
    // A check of 25 curves updates the window at indices 0, 10 and 20. The counter runs on from
    // one check to the next and restarts only in Run.
    if (!progressWindow_ || index % kProgressEvery != 0) return;
    progressWindow_->m_text = shell::MakeProgressText(progressText_, progressCounter_);
    progressWindow_->Pump();
    ++progressCounter_;
}

// Asks the core curve itself, with its own tolerance object, so no polyline is needed and none of
// the candidate's caches are filled.
void DataChecker::CheckNotClosed(std::vector<Candidate>& curves) {
    const auto tolerance = CreateCoreObject<IUxGeTol>(CLSID_UxGeTol);
    Call(tolerance, &IUxGeTol::put_equalPoint, kClosedTolerance);
    for (size_t index = 0; index < curves.size(); ++index) {
        ShowProgress(index);
        Candidate& c = curves[index];
        if (Reported(c.id)) continue;
        VARIANT_BOOL closed = VARIANT_FALSE;
        Call(c.curve, &IUxGeCurve2d::isClosed, tolerance.Get(), &closed);
        if (closed == VARIANT_FALSE) Report(c.id);
    }
}

template <class Check>
void DataChecker::ForEachUnreportedPolyline(std::vector<Candidate>& curves, Check&& check) {
    for (size_t index = 0; index < curves.size(); ++index) {
        // Comes before the reported test, so curves that are passed over still advance the
        // progress.
        ShowProgress(index);
        Candidate& c = curves[index];
        if (Reported(c.id)) continue;
        if (const ge::Polyline2d* polyline = c.Polyline())
            check(c.id, polyline->points());
        else
            Report(c.id);
    }
}

// The marker shows the earlier segment, the one that is run over. For (0,0), (10,0), (5,0) the
// index found is 1, and the marker goes from (0,0) to (10,0).
void DataChecker::CheckSelfOverlap(std::vector<Candidate>& curves) {
    ForEachUnreportedPolyline(curves, [&](LONG id, const std::vector<ge::Point2d>& points) {
        if (const auto j = FindSelfOverlap(points)) {
            Report(id);
            AddMarker(points[*j - 1], points[*j]);
        }
    });
}

void DataChecker::CheckSelfCrossing(std::vector<Candidate>& curves) {
    ForEachUnreportedPolyline(curves, [&](LONG id, const std::vector<ge::Point2d>& points) {
        if (const auto crossing = FindSelfCrossing(points)) {
            // The two indices count differently: j is the end of the earlier segment, k the start
            // of the later one. With j = 1 and k = 3 the markers are 0 to 1 and 3 to 4.
            const auto [j, k] = *crossing;
            AddMarker(points[j - 1], points[j]);
            AddMarker(points[k], points[k + 1]);
            Report(id);
        }
    });
}

// Compares each pair once and reports the shorter curve, so the longer one remains as the one to
// keep.
void DataChecker::CheckCurvesAlong(std::vector<Candidate>& curves) {
    // This tolerance only widens the boxes; LiesAlong works with the configured one and its fixed
    // limits.
    const double t = std::max(overlapTolerance_, kSmallestAlongTolerance);
    for (size_t ia = 0; ia + 1 < curves.size(); ++ia) {
        ShowProgress(ia);
        Candidate& a = curves[ia];
        if (Reported(a.id)) continue;
        const std::optional<Box>& boxA = a.Bound();
        if (!a.Polyline()) {
            Report(a.id);
            continue;
        }
        for (size_t ib = ia + 1; ib < curves.size(); ++ib) {
            Candidate& b = curves[ib];
            if (Reported(b.id)) continue;
            const std::optional<Box>& boxB = b.Bound();
            // Nesting is accepted in both directions because it is not yet known which curve is
            // the shorter. Testing it first spares b the densifying when the boxes do not fit.
            if (!boxA || !boxB || !(InsideWithin(*boxA, *boxB, t) || InsideWithin(*boxB, *boxA, t))) continue;
            if (!b.Polyline()) {
                Report(b.id);
                continue;
            }
            // Equal lengths count b as the shorter, so of two identical curves the one added first
            // stays unreported.
            const bool bShorter = a.Length() >= b.Length();
            const ge::Polyline2d& p = bShorter ? *a.Polyline() : *b.Polyline();
            const ge::Polyline2d& q = bShorter ? *b.Polyline() : *a.Polyline();
            if (!LiesAlong(q, p)) continue;
            if (bShorter) {
                Report(b.id);
            } else {
                Report(a.id);
                // Once a is reported it takes no further part; the curves after it are still
                // compared among themselves by the outer loop.
                break;
            }
        }
    }
}

double DataChecker::RunLength(const ge::Polyline2d& polyline) {
    const double from = polyline.paramOf(polyline.startPoint());
    const double to = polyline.paramOf(polyline.endPoint());
    const double length = polyline.length(from, to);
    const int n = polyline.numFitPoints();
    // Example: a closed square of side 10 has 5 points, the last repeating the first. The plain
    // length comes out as 0, so it is 30 up to vertex 3 plus 10 for the last side, 40 in all.
    if (length != 0.0 || !polyline.isClosed() || n < 2) return length;
    // A closed polyline's end is found at its start: measure up to the vertex before it instead.
    return polyline.length(0.0, n - 2) + polyline.fitPointAt(n - 2).distanceTo(polyline.endPoint());
}

bool DataChecker::LiesAlong(const ge::Polyline2d& q, const ge::Polyline2d& p) const {
    const std::vector<ge::Point2d>& Q = q.points();
    const std::vector<ge::Point2d>& P = p.points();
    const int m = static_cast<int>(Q.size()), n = static_cast<int>(P.size());
    // Q may not have more vertices than P, since its inner vertices are matched one by one against
    // those of P.
    if (m > n || m < 2) return false;
    // A single segment has no inner vertex to match, so both its ends must lie near the same
    // segment of P. Only this case uses the configured tolerance.
    if (m == 2) {
        for (int l = 1; l < n; ++l)
            if (DistanceToSegment(Q[0], P[l - 1], P[l]) <= overlapTolerance_ &&
                DistanceToSegment(Q[1], P[l - 1], P[l]) <= overlapTolerance_)
                return true;
        return false;
    }
    const bool closed = p.isClosed();
    // The vertex of P before index l; across the joint of a closed P, the one before its last.
    const auto before = [&](int l) { return l > 0 ? l - 1 : n - 2; };
    // The vertex of P after index l; a closed P goes on across its joint at vertex 1.
    const auto after = [&](int l) -> int { return l + 1 < n ? l + 1 : (closed ? 1 : -1); };
    // Q's vertices from its second (forwards) or its last-but-one (backwards) on, against P from l.
    const auto follows = [&](int l, bool forwards) {
        // Example: Q = (2,0), (10,0), (10,7) against the square from (0,0) to (10,10). Q[1] meets
        // P[1], Q[0] lies on the side before it, and Q[2] lies on the side from P[1] to P[2], so Q
        // lies along P although both its ends stop mid-side.
        int at = l;
        for (int step = 2; step < m; ++step) {
            at = after(at);
            // An open P ended before Q did.
            if (at < 0) return false;
            const ge::Point2d& v = forwards ? Q[step] : Q[m - 1 - step];
            if (!Matches(v, P[at], kVertexMatch) && DistanceToSegment(v, P[before(at)], P[at]) > kOnSegment)
                return false;
        }
        return true;
    };
    // Vertex 0 of an open P has no segment before it, so the search starts at 1 there.
    for (int l = closed ? 0 : 1; l < n; ++l) {
        const ge::Point2d& from = P[before(l)];
        if (Matches(Q[1], P[l], kStartMatch) && DistanceToSegment(Q[0], from, P[l]) <= kOnSegment && follows(l, true))
            return true;
        // The same test with Q read from its end, for curves drawn in opposite directions.
        if (Matches(Q[m - 2], P[l], kStartMatch) && DistanceToSegment(Q[m - 1], from, P[l]) <= kOnSegment &&
            follows(l, false))
            return true;
    }
    return false;
}

void DataChecker::CheckTouchingCurves(std::vector<Candidate>& curves) {
    const double tolerance = intersectionTolerance_;
    for (size_t ia = 0; ia + 1 < curves.size(); ++ia) {
        ShowProgress(ia);
        Candidate& a = curves[ia];
        if (Reported(a.id)) continue;
        const std::optional<Box>& boxA = a.Bound();
        // Curves without a box or polyline are passed over here and not reported.
        if (!boxA || !a.Polyline()) continue;
        for (size_t ib = ia + 1; ib < curves.size(); ++ib) {
            Candidate& b = curves[ib];
            if (Reported(b.id)) continue;
            const std::optional<Box>& boxB = b.Bound();
            if (!boxB || !OverlapWithin(*boxA, *boxB, tolerance) || !b.Polyline()) continue;
            if (a.Polyline()->distanceTo(*b.Polyline()) <= tolerance) {
                // There is no break, so a goes on to be compared with the rest and its id is added
                // once per partner: a touching b and c gives a, b, a, c.
                Report(a.id);
                Report(b.id);
            }
        }
    }
}

void DataChecker::CheckCoincidentPoints(std::vector<PointItem> points) {
    // Sorting by x lets the inner loop stop at the first point too far to the right. The stable
    // sort keeps points of equal x in the order added, which fixes whose id is reported.
    std::stable_sort(points.begin(), points.end(), [](const PointItem& a, const PointItem& b) { return a.x < b.x; });
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t k = i + 1; k < points.size(); ++k) {
            if (std::fabs(points[k].x - points[i].x) > overlapTolerance_) break;
            // Reports the earlier point of the pair, once per partner: ids 7, 8 and 9 on one spot
            // give 7, 7, 8.
            if (std::fabs(points[k].y - points[i].y) <= overlapTolerance_) Report(points[i].id);
        }
}

}  // namespace kestrix
