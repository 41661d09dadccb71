/*
 * Finds where each contour should be entered and left by the cutter and passes the choice on for
 * writing. SetContours turns drawing items into contour records, and Run then takes them through
 * nesting, direction, kerf offset and the search for a start point. The order counts: FindNesting
 * sorts the contours and sets the role and direction that the offset and the lead curves read.
 * From then on parent, children and the grid refer to contours by index, so the vector must not be
 * reordered. record_ and progress_ are set only while Run works.
 */
#include "commands/machining/AutoLeadCalculator.h"

#include <algorithm>
#include <cmath>

#include "commands/base/geometry/ArcBuilders.h"
#include "commands/base/geometry/ContourQueries.h"
#include "commands/base/geometry/CurveDiscretization.h"
#include "commands/base/geometry/CurveOffset.h"
#include "commands/base/geometry/CurveSmoothing.h"
#include "commands/base/geometry/PointMath.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/edit/ProgressWindow.h"
#include "commands/machining/ContourGrid.h"
#include "commands/machining/LeadAttributes.h"
#include "commands/machining/LeadCrossing.h"
#include "commands/machining/LeadEditRecord.h"
#include "commands/machining/LeadLineBuilder.h"
#include "platform/base/Angles.h"

namespace kestrix {

namespace {

// Progress texts: lead lines, nesting, corner search; the message of an item that is no contour,
// the report of contours left without lead lines, and the caption of both.
constexpr int kLeadProgressText = 489;
constexpr int kNestingProgressText = 490;
constexpr int kCornerProgressText = 491;
constexpr int kNoContourMessage = 459;
// The progress window moves on every so many contours of the nesting and of the lead lines.
constexpr int32_t kNestingProgressStep = 20;
constexpr int32_t kLeadProgressStep = 27;

// Item analysis and discretisation tolerances of the contour records.
constexpr double kItemAnalysisTolerance = 0.1;
constexpr double kRecordPolylineStep = 0.5;
// A vertex list closes when its ends lie this close on both axes.
constexpr double kVertexListClosing = 0.1;
// An open contour starts at the end that lies this close to its technics start point.
constexpr double kOpenStartMatch = 0.01;
// A container's box may fall short of its child's by this much on each side.
constexpr double kContainmentSlack = 0.01;
// Knife gaps below this make no kerf offset.
constexpr double kLeastKerfWidth = 0.01;
// Mid-line start: a segment longer than this is a straight stretch of its own; a turn sharper
// than this many degrees ends a stretch.
constexpr double kLongSegment = 40.0;
constexpr double kCornerAngle = 15.0;
// At most this many corner candidates reach the distance test.
constexpr size_t kMostCornerCandidates = 8;
constexpr double kLeadRadiansPerDegree = platform::kRadiansPerDegree;

ContourBox BoxOfContour(const LeadContour& c) { return {c.minX, c.minY, c.maxX, c.maxY}; }

bool Near(const ge::Point2d& a, const ge::Point2d& b, double within) {
    return std::fabs(a.x - b.x) <= within && std::fabs(a.y - b.y) <= within;
}

// The single polyline of the item's discretisation, or none.
std::unique_ptr<ge::Polyline2d> RecordPolyline(GeoEntity& item) {
    DiscretizeOptions options;
    options.tolerance = kRecordPolylineStep;
    CurveList curves;
    item.ToPolylines(options, curves);
    if (curves.size() != 1 || !curves.front()) return nullptr;
    // The cast pointer is taken before release(), so ownership passes to the new unique_ptr and
    // the object is deleted only once.
    if (auto* polyline = dynamic_cast<ge::Polyline2d*>(curves.front().get())) {
        curves.front().release();
        return std::unique_ptr<ge::Polyline2d>(polyline);
    }
    PointArray points;
    if (!DiscretizeCurve(curves.front().get(), options.tolerance, options.MinPointNum, points)) return nullptr;
    return std::make_unique<ge::Polyline2d>(std::move(points));
}

// Closed flag, start and end point of a contour from its item.
void ReadContourEnds(GeoEntity& item, LeadContour& contour) {
    // A cast to a reference throws std::bad_cast when the item has no MachiningStart part, so such
    // an item must not get this far.
    const auto& start = dynamic_cast<const MachiningStart&>(item);
    const ge::Point2d t(start.importPointX, start.importPointY);
    contour.itemDirection = start.alongLine;
    // Both ends begin as the technics start point, so an empty vertex list or a missing curve
    // yields an open contour that starts and ends there.
    ge::Point2d a = t, b = t;
    if (item.itemKind == kGeoVertexListItem) {
        const PathVertices& v = static_cast<GeoVertexListEntity&>(item).vertices;
        if (!v.empty()) {
            a = ge::Point2d(v.front().x, v.front().y);
            b = ge::Point2d(v.back().x, v.back().y);
        }
        contour.closed = !v.empty() && Near(a, b, kVertexListClosing) ? 1 : 0;
    } else {
        const auto& curve = static_cast<GeoCurveEntity&>(item).geoCurve;
        contour.closed = curve && curve->isClosed() ? 1 : 0;
        if (curve) {
            curve->hasStartPoint(a);
            curve->hasEndPoint(b);
        }
    }
    // A closed contour has no end of its own: start and end stay equal, and the later steps that
    // move the start set both.
    if (contour.closed) {
        contour.start = contour.end = t;
        return;
    }
    // Only the first end is compared. If it is not within 0.01 of the technics point on both axes,
    // the contour runs from its last end to its first.
    const bool fromA = Near(a, t, kOpenStartMatch);
    contour.start = fromA ? a : b;
    contour.end = fromA ? b : a;
}

// The point at `length` on the extension of A-B beyond A (side -1) or beyond B (side 1), turned
// about the nearer end by `degrees`.
ge::Point2d TurnedExtension(const ge::Point2d& a, const ge::Point2d& b, double length, int32_t side, double degrees) {
    ge::Point2d x = side < 0 ? a : b;
    PointOnLineAtDistance(a.x, a.y, b.x, b.y, length, side, x);
    const ge::Point2d& about = side < 0 ? a : b;
    return RotatePointAbout(about.x, about.y, x.x, x.y, degrees * kLeadRadiansPerDegree);
}

// The middle of the first segment longer than kLongSegment, else of the segment halfway along the
// longest run between corners (the last segment is never measured, as the search always did).
ge::Point2d MidLineStart(const PointArray& p) {
    // Needs at least two points, since p[m + 1] is read at the end; MakeCandidates returns before
    // the call for fewer.
    const size_t n = p.size();
    double run = 0.0, best = -10000000.0;
    size_t runStart = 0, g = 0, e = 1;
    for (size_t k = 1; k + 1 < n; ++k) {
        const double length = p[k - 1].distanceTo(p[k]);
        run += length;
        if (length > kLongSegment) return ge::Point2d((p[k - 1].x + p[k].x) / 2, (p[k - 1].y + p[k].y) / 2);
        const double turn = AngleBetweenVectorsDeg(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y, 0.0, p[k + 1].x - p[k].x,
                                                   p[k + 1].y - p[k].y, 0.0);
        if (turn <= kCornerAngle) continue;
        // The strict comparison keeps the first of equally long runs. For a square of side 10
        // stored as five points, the first side gives g = 0 and e = 1, the others do not beat it,
        // and the start is the middle of that side.
        if (run > best) {
            best = run;
            g = runStart;
            e = k;
        }
        runStart = k;
        run = 0.0;
    }
    // The stretch after the last corner has no corner to end it and is compared here. With no
    // corner at all it is the whole list: 101 points of a smooth circle with short segments give g
    // = 0, e = 100 and the middle of segment 50.
    if (run > best) {
        g = runStart;
        e = n - 1;
    }
    // The bound keeps m + 1 inside the list.
    const size_t m = n <= 2 ? 0 : std::min((g + e) / 2, n - 2);
    return ge::Point2d((p[m].x + p[m + 1].x) / 2, (p[m].y + p[m + 1].y) / 2);
}

// One candidate per vertex of the closed list, with its turn along the cutting order (left turns
// positive), the sharpest left turn first.
std::vector<LeadCandidate> CornerCandidates(const PointArray& p, int16_t itemDirection, const LeadCandidate& base) {
    // The last point of the closed list repeats the first, so it is left out; otherwise one corner
    // would be measured twice, with a zero-length side.
    const size_t distinct = p.size() - 1;
    std::vector<LeadCandidate> corners;
    for (size_t i = 0; i < distinct; ++i) {
        const size_t before = (i + distinct - 1) % distinct, after = (i + 1) % distinct;
        // q is the neighbour passed before the vertex and m the one after it. An item direction of
        // 0 means the contour is followed against its list order, so the neighbours change places.
        const ge::Point2d& q = itemDirection != 0 ? p[before] : p[after];
        const ge::Point2d& m = itemDirection != 0 ? p[after] : p[before];
        LeadCandidate corner = base;
        corner.vertexIndex = static_cast<int32_t>(i);
        corner.point = p[i];
        corner.segmentLength = q.distanceTo(p[i]);
        double turn = AngleDegrees(p[i].x, p[i].y, m.x, m.y) - AngleDegrees(q.x, q.y, p[i].x, p[i].y);
        // The difference of two headings can leave the half circle on either side: from 350 to 10
        // degrees it is -340, which becomes a left turn of 20.
        if (turn > 180.0) turn -= 360.0;
        if (turn < -180.0) turn += 360.0;
        corner.turningAngle = turn;
        corners.push_back(corner);
    }
    // Being stable, the sort leaves vertices of equal turn in list order, so the same contour
    // gives the same candidates each time.
    std::stable_sort(corners.begin(), corners.end(),
                     [](const LeadCandidate& a, const LeadCandidate& b) { return a.turningAngle > b.turningAngle; });
    return corners;
}

}  // namespace

AutoLeadCalculator::AutoLeadCalculator() { settings.Load(); }

AutoLeadCalculator::~AutoLeadCalculator() {
    // An exception that left a destructor would end the program, so the saving goes through
    // GuardCall.
    com::GuardCall([&] { return settings.Save(), S_OK; });
}

// Arc size and line length both take the one length setting, as the kind decides later which of
// them is read: 0 makes a quarter arc, any other kind a straight line at the angle.
LeadCandidate AutoLeadCalculator::FreshCandidate() const {
    LeadCandidate c;
    c.inKind = settings.inLeadLineType;
    c.inArcSize = c.inLineLength = settings.inLeadLineLength;
    c.inAngle = settings.inLeadLineAngle;
    c.outKind = settings.outLeadLineType;
    c.outArcSize = c.outLineLength = settings.outLeadLineLength;
    c.outAngle = settings.outLeadLineAngle;
    return c;
}

// ---- contours ----

void AutoLeadCalculator::SetContours(GeoEntityList& items) {
    contours.clear();
    // The grid holds boxes by index into the old contours. Until FindNesting builds a new one,
    // CandidatePasses goes through all contours instead.
    grid_.reset();
    int32_t noContour = 0;
    for (const auto& item : items) {
        if (!item) continue;
        if (item->itemKind != kGeoVertexListItem && item->itemKind != kGeoCurveItem) {
            ++noContour;  // an image: passed over, the others still get their lead lines
            continue;
        }
        item->Analyse(kItemAnalysisTolerance);
        auto contour = std::make_unique<LeadContour>();
        contour->objectId = GetTechOid(*item);
        contour->minX = item->xMin;
        contour->maxX = item->xMax;
        contour->minY = item->yMin;
        contour->maxY = item->yMax;
        // The sign is turned here, and both ChooseDirection and MakeCandidates depend on it; the
        // sort in FindNesting uses only the size.
        contour->area = -item->enclosedArea;
        ReadContourEnds(*item, *contour);
        // This may be null when the item does not give exactly one polyline. The record is still
        // kept: it is passed over by the offset and the distance test, and Run writes it with its
        // own start point.
        contour->polyline = RecordPolyline(*item);
        contours.push_back(std::move(contour));
    }
    if (noContour > 0) ShowLeadMessage(LibraryString(kNoContourMessage));
}

void AutoLeadCalculator::Run(LeadEditRecord& record) {
    record_ = &record;
    withoutLeadLines = 0;
    ProgressWindow progress(kLeadProgressText, nullptr);
    // This points to a local object, so it has to be cleared again before Run returns.
    progress_ = &progress;
    drawing_.clear();
    if (application) {
        const IdList order = DrawingOrder(SystemTableOf(application.Get()).Get());
        drawing_.insert(order.begin(), order.end());
    }
    // Nesting must come first, because OffsetContours takes the side of the offset from the
    // startDirection chosen there.
    FindNesting();
    withoutLeadLines += OffsetContours();
    progress.SetMessage(kLeadProgressText);
    std::vector<LeadCandidate> candidates;
    for (size_t g = 0; g < contours.size(); ++g) {
        if (g % kLeadProgressStep == 0) progress.Step(static_cast<int>(g));
        LeadContour& contour = *contours[g];
        // OffsetContours has already counted this contour in withoutLeadLines; it gets no lead
        // lines.
        if (contour.offsetFailed) continue;
        MakeCandidates(contour, candidates);
        if (candidates.empty()) {
            // An open contour, or a closed one too small for a candidate: its own start point.
            LeadCandidate fresh = FreshCandidate();
            WriteContour(contour, fresh);
            continue;
        }
        ChooseStart(contour, candidates, progress);
    }
    progress_ = nullptr;
    record.Announce();
    record_ = nullptr;
    ReportContoursWithoutLeads();
}

// Tries the candidates in their given order and takes the first whose lead curves keep their
// distance. When none passes, chosen stays 0 and the first candidate is used all the same, so a
// contour that comes here is written in any case.
void AutoLeadCalculator::ChooseStart(LeadContour& contour, std::vector<LeadCandidate>& candidates,
                                     ProgressWindow& progress) {
    // The corner search says so while it runs; a single candidate is no search.
    const bool searching = candidates.size() > 1;
    if (searching) progress.SetMessage(kCornerProgressText);
    size_t chosen = 0;
    for (size_t k = 0; k < candidates.size(); ++k) {
        PointArray leadIn, leadOut;
        MakeCandidateLeadCurves(contour, candidates[k], leadIn, leadOut);
        // A length of zero leaves a curve empty; such a candidate is never tested and can win only
        // as the fallback.
        if (leadIn.empty() || leadOut.empty()) continue;
        if (CandidatePasses(contour, leadIn, leadOut)) {
            chosen = k;
            break;
        }
    }
    if (searching) progress.SetMessage(kLeadProgressText);
    // Each trial has moved the contour's start to its own candidate. If eight fail, it stands at
    // the last one, so it must be set to the chosen point before writing.
    contour.start = contour.end = candidates[chosen].point;
    WriteContour(contour, candidates[chosen]);
}

void AutoLeadCalculator::ReportContoursWithoutLeads() const { ReportWithoutLeadLines(withoutLeadLines); }

// ---- nesting and direction ----

int32_t AutoLeadCalculator::FindNesting() {
    // Sorted by size, a container comes after what it contains. The indices stored below are
    // positions in this order.
    std::stable_sort(contours.begin(), contours.end(),
                     [](const auto& a, const auto& b) { return std::fabs(a->area) < std::fabs(b->area); });
    std::vector<ContourBox> boxes;
    boxes.reserve(contours.size());
    for (const auto& c : contours) boxes.push_back(BoxOfContour(*c));
    grid_ = std::make_unique<ContourGrid>(boxes);
    std::vector<int32_t> hits;
    for (size_t i = 0; i < contours.size(); ++i) {
        if (progress_ && i % kNestingProgressStep == 0) {
            progress_->SetMessage(kNestingProgressText);
            progress_->Step(static_cast<int>(i));
        }
        LeadContour& inner = *contours[i];
        grid_->Near(BoxOfContour(inner), hits);
        for (int32_t j : hits) {
            // Only a later contour can be the parent. Parent indices therefore always grow, and
            // the walk up the chain that measures the depth is sure to end.
            if (j <= static_cast<int32_t>(i)) continue;
            LeadContour& outer = *contours[static_cast<size_t>(j)];
            if (!outer.closed || !outer.polyline) continue;
            if (inner.minX < outer.minX - kContainmentSlack || inner.maxX > outer.maxX + kContainmentSlack ||
                inner.minY < outer.minY - kContainmentSlack || inner.maxY > outer.maxY + kContainmentSlack)
                continue;
            // The boxes may overlap without real containment, as with a part lying in the notch of
            // an L, so the inner start point must also test as inside the outline.
            if (PointInPolygonTest(*outer.polyline, inner.start.x, inner.start.y) <= 0) continue;
            outer.children.push_back(static_cast<int32_t>(i));
            inner.parent = j;
            // One parent is enough: the first hit that passes is taken, which is the smallest
            // container if the hits come in ascending order.
            break;
        }
    }
    for (const auto& contour : contours) {
        int32_t depth = 0;
        for (int32_t up = contour->parent; up >= 0; up = contours[static_cast<size_t>(up)]->parent) ++depth;
        // A plate has depth 0, a hole in it 1 and an island in that hole 2; the island is then
        // treated like the plate by ChooseDirection.
        contour->role = depth == 0 ? kOuterContour : depth % 2 == 1 ? kOddNestedContour : kEvenNestedContour;
        ChooseDirection(contour.get());
    }
    return 1;
}

// Sets sideFlag and startDirection from role, reserve setting and sign of the area. With reserve
// on, an outer contour of area -100 gets flag 1 and direction 1; a hole in it of area -20 gets
// flag 0 and direction -1. Without reserve all four values turn over. A contour of any other role
// is left unchanged.
int32_t AutoLeadCalculator::ChooseDirection(LeadContour* contour) const {
    if (!contour) return 0;
    const bool outerLike = contour->role == kOuterContour || contour->role == kEvenNestedContour;
    if (!outerLike && contour->role != kOddNestedContour) return 1;
    const bool reserve = settings.reserveBlockType != 0;
    contour->sideFlag = reserve == outerLike ? 1 : 0;
    // Counter-clockwise outer contours of a reserved block are cut clockwise; each other case
    // (an inner contour, no reserve, a clockwise contour) turns the direction once more.
    int16_t direction = contour->area < 0.0 ? 1 : -1;
    if (!outerLike) direction = static_cast<int16_t>(-direction);
    if (!reserve) direction = static_cast<int16_t>(-direction);
    contour->startDirection = direction;
    return 1;
}

// Replaces the polyline of each closed contour by its offset by the knife gap and returns how many
// vanished in doing so.
int32_t AutoLeadCalculator::OffsetContours() {
    if (std::fabs(settings.knifeGapOffset) < kLeastKerfWidth) return 0;
    int32_t failed = 0;
    CurveOffset engine;
    std::vector<PointArray> results;
    for (const auto& record : contours) {
        LeadContour& contour = *record;
        if (!contour.closed || !contour.polyline) continue;
        double side = contour.startDirection;
        ge::Polyline2d curve(contour.polyline->points());
        // The copy is put into cutting order. Reversing a curve swaps its left and right, so the
        // side changes sign too and the offset falls on the same side of the outline.
        if (contour.itemDirection == 0) {
            curve.reverseParam();
            side = -side;
        }
        engine.SetCurve(&curve);
        results.clear();
        if (!engine.Offset(side * settings.knifeGapOffset, settings.offsetType)) {
            engine.TakeResultPolylines(results);  // keep nothing of a failed offset for the next contour
            continue;
        }
        engine.TakeResultPolylines(results);
        // An offset that succeeds but leaves no points marks the contour as failed, and Run then
        // skips it. When Offset itself returns false, the contour keeps its outline and is not
        // counted.
        if (results.empty() || results.front().empty()) {
            contour.offsetFailed = true;
            ++failed;
            continue;
        }
        PointArray& points = results.front();
        // Back to the item's own order, which MakeCandidates and MakeCandidateLeadCurves expect of
        // the stored polyline.
        if (contour.itemDirection == 0) std::reverse(points.begin(), points.end());
        // The old start belonged to the outline before the offset, so the new list is restarted
        // from it and the contour takes over the point as it stands after the call.
        ge::Point2d start = contour.start;
        RestartClosedPointArrayAt(points, start);
        contour.start = contour.end = start;
        contour.polyline = std::make_unique<ge::Polyline2d>(std::move(points));
    }
    // The last curve handed over was a local of the loop body and no longer exists, so the engine
    // must not be left pointing to it.
    engine.SetCurve(nullptr);
    return failed;
}

// ---- candidates ----

int32_t AutoLeadCalculator::MakeCandidates(LeadContour& contour, std::vector<LeadCandidate>& candidates) const {
    candidates.clear();
    if (!contour.closed || !contour.polyline) return 1;
    const PointArray& p = contour.polyline->points();
    if (p.size() < 2) return 1;
    LeadCandidate candidate = FreshCandidate();
    // Both settings lead to a single candidate, so no search follows: the contour's own start
    // without adjustment, else the middle of a straight stretch.
    if (settings.autoAdjustStartPos == 0 || settings.autoAdjustStartPosToMidLine != 0) {
        candidate.point = settings.autoAdjustStartPos == 0 ? contour.start : MidLineStart(p);
        candidates.push_back(candidate);
        return 1;
    }
    std::vector<LeadCandidate> corners = CornerCandidates(p, contour.itemDirection, candidate);
    const size_t kept = std::min(kMostCornerCandidates, corners.size());
    // Decides from which end of the sorted turns to pick. A reserved outer contour with a negative
    // area has flag 1, the two sides differ, and the list is read backwards: turns of 90, 45 and
    // -30 are tried as -30, 45, 90.
    if ((contour.sideFlag != 0) == (contour.area >= 0.0))
        candidates.assign(corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(kept));
    else
        candidates.assign(corners.rbegin(), corners.rbegin() + static_cast<std::ptrdiff_t>(kept));
    return 1;
}

// Builds both lead curves for one candidate, each starting at the contour and running away from
// it. The stored polyline stays as it is, but the contour's start and end move to the candidate.
void AutoLeadCalculator::MakeCandidateLeadCurves(LeadContour& contour, const LeadCandidate& candidate,
                                                 PointArray& leadIn, PointArray& leadOut) const {
    leadIn.clear();
    leadOut.clear();
    if (!contour.polyline) return;
    PointArray path = contour.polyline->points();
    ge::Point2d start = candidate.point;
    // The steps on the copy build on each other: restart at the candidate, turn into cutting
    // order, then add the overlap, so that the lead-out below is built on the end the overlap
    // leaves.
    RestartClosedPointListAt(path, start);
    contour.start = contour.end = start;
    if (contour.itemDirection == 0) std::reverse(path.begin(), path.end());
    if (contour.closed) LeadLineBuilder::ApplyOverlap(path, settings.overLapLength);
    if (path.size() < 2) return;
    const int16_t side = contour.startDirection;
    // The side is relative to the cutting direction, and both are needed to get the sense of the
    // turn. Side 1 with a non-zero item direction gives turn -1: an angle of 45 turns the lead-in
    // by -45 and the lead-out by +45.
    const bool left = (side == 1 && contour.itemDirection == 0) || (side == -1 && contour.itemDirection != 0);
    const double turn = left ? 1.0 : -1.0;
    // These are references into path, so it must not change size from here on.
    const ge::Point2d& p0 = path[0];
    const ge::Point2d& p1 = path[1];
    const ge::Point2d& pn = path.back();
    const ge::Point2d& before = path[path.size() - 2];
    if (candidate.inKind == 0) {
        if (candidate.inArcSize > 0.0)
            AppendQuarterArcPoints(p0.x, p0.y, p1.x, p1.y, candidate.inArcSize, side, leadIn);
    } else if (candidate.inLineLength > 0.0) {
        leadIn = {p0, TurnedExtension(p0, p1, candidate.inLineLength, -1, turn * candidate.inAngle)};
    }
    if (candidate.outKind == 0) {
        if (candidate.outArcSize > 0.0)
            AppendQuarterArcPoints(pn.x, pn.y, before.x, before.y, candidate.outArcSize, static_cast<int16_t>(-side),
                                   leadOut);
    } else if (candidate.outLineLength > 0.0) {
        leadOut = {pn, TurnedExtension(before, pn, candidate.outLineLength, 1, -turn * candidate.outAngle)};
    }
}

// True when neither curve comes within minInterDistance of another contour. The contour itself is
// left out, as its leads touch it by design.
bool AutoLeadCalculator::CandidatePasses(const LeadContour& contour, const PointArray& leadIn,
                                         const PointArray& leadOut) const {
    const double limit = settings.minInterDistance;
    std::vector<int32_t> hits;
    for (const PointArray* curve : {&leadIn, &leadOut}) {
        if (curve->empty()) continue;
        // The box is grown by the limit before the query; otherwise a contour near the curve but
        // outside its bare box would be missed.
        const ContourBox reach = BoxOfPoints(*curve).Grown(limit);
        if (grid_) {
            grid_->Near(reach, hits);
        } else {
            hits.resize(contours.size());
            for (size_t k = 0; k < contours.size(); ++k) hits[k] = static_cast<int32_t>(k);
        }
        for (int32_t k : hits) {
            const LeadContour& other = *contours[static_cast<size_t>(k)];
            if (&other == &contour || !other.polyline || other.polyline->points().empty()) continue;
            // The cheap box test spares the point-by-point distance check for contours out of
            // reach, above all when there is no grid and every index is in hits.
            if (!BoxOfContour(other).Meets(reach)) continue;
            if (ChainsComeWithin(*curve, other.polyline->points(), limit)) return false;
        }
    }
    return true;
}

}  // namespace kestrix
