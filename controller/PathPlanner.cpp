/*
 * Groups relative line segments and in-path actions into curves and gives each a speed profile of
 * ramps and a constant stretch. CurveBegin opens a path, FastLine2 and AppendAction fill the open
 * curve, and a corner that must be taken below the maximum speed closes it; CurveEnd closes what
 * is left. Closing checks whether the length allows the speed change, merges curves that are too
 * short, then plans the result by marking and splitting its segments. Planned curves queue in
 * curves_, and TakeSealedCurve hands them out from the front.
 */
#include "controller/PathPlanner.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kmx {

namespace {

// Speeds at which a path starts at load; the board's own vector profile.
constexpr double kDefaultStart = 2000;
constexpr double kDefaultMaximum = 8000;
constexpr double kDefaultAcceleration = 80000;
// Below this the unit vectors are taken as the same direction.
constexpr double kNoTurn = 0.00001;
constexpr double kCornerFactor = 0.1;
// A corner limit this close to the maximum does not close the curve: with a maximum of 8000, only
// limits below 7999.2 do.
constexpr double kMaximumMargin = 0.9999;
// Ramps shorter than this are not marked; a ramp ends within this of its distance.
constexpr double kShortestRamp = 0.1;
constexpr double kRampSlack = 1;

// Splits segment `i` at distance s: it keeps the part up to s, the new one (phase 0) the rest.
PathElement SplitOff(PathElement& segment, double s) {
    // The copy keeps the index, so both parts still name the segment they came from. Kept steps
    // are truncated to integers and the rest takes the remainder, so no step is lost: (10, 5) cut
    // at 5 gives (4, 2) and (6, 3). The length must not be 0.
    PathElement rest = segment;
    const int keptX = static_cast<int>(segment.dx * s / segment.length);
    const int keptY = static_cast<int>(segment.dy * s / segment.length);
    rest.dx = segment.dx - keptX;
    rest.dy = segment.dy - keptY;
    rest.length = std::hypot(rest.dx, rest.dy);
    rest.phase = kPhaseConstant;
    segment.dx = keptX;
    segment.dy = keptY;
    segment.length = std::hypot(keptX, keptY);
    return rest;
}

// A pass over the segments from one end: the speed reached so far and the distance covered.
struct RampPass {
    double speed;
    double travelled = 0;
    double peak, rate, distance;  // the curve's peak, the ramp's rate and length
    int phase;

    // A segment starts at the speed reached, aiming at the peak; true once it reaches past the ramp.
    bool Enter(PathElement& e) {
        // A backward pass starts from the curve's end, so there startSpeed is the speed at the
        // segment's far end in path order.
        e.startSpeed = speed;
        e.target = peak;
        e.rate = rate;
        travelled += e.length;
        return travelled > distance;
    }
    // A segment wholly on the ramp: it ends at the speed the ramp gives after it.
    void Climb(PathElement& e) {
        // From v² = v0² + 2as: starting at 2000 with rate 80000, a segment of 50 ends at about
        // 3464. The peak caps it.
        e.target = std::min(std::sqrt(2 * rate * e.length + speed * speed), peak);
        e.phase = phase;
        speed = e.target;
    }
    bool AtRampEnd() const { return std::abs(travelled - distance) < kRampSlack; }
    // Where in the segment just entered the ramp ends.
    double RampEndIn(const PathElement& e) const { return e.length - (travelled - distance); }
};

// The insertion may reallocate the vector, so a reference to an element must not be used
// afterwards.
void InsertAt(PathCurve& c, size_t at, const PathElement& e) {
    c.elements.insert(c.elements.begin() + static_cast<std::ptrdiff_t>(at), e);
}

// For a curve without a constant stretch. It stops at the peak and leaves what follows to
// BackwardPassShort.
void ForwardPassShort(PathCurve& c) {
    RampPass pass{c.v0, 0, c.vp, c.a, c.Sa, kPhaseAccelerate};
    for (size_t i = 0; i < c.elements.size(); ++i) {
        PathElement& e = c.elements[i];
        if (e.action) continue;
        if (pass.Enter(e)) {
            e.phase = kPhaseAccelerate;
            InsertAt(c, i + 1, SplitOff(e, pass.RampEndIn(e)));
            return;
        }
        pass.Climb(e);
        if (pass.AtRampEnd()) return;
    }
}

void BackwardPassShort(PathCurve& c) {
    RampPass pass{c.v1, 0, c.vp, c.d, c.Sd, kPhaseDecelerate};
    for (size_t n = c.elements.size(); n-- > 0;) {
        PathElement& e = c.elements[n];
        if (e.action) continue;
        if (pass.Enter(e)) {
            // No split is needed: Sa and Sd add up to the length, so this ramp begins where the
            // forward pass cut. Rounded parts can add up to slightly more than the whole, which is
            // how a segment of the ramp can reach past Sd.
            if (e.phase == kPhaseConstant || e.phase == kPhaseAccelerate) e.phase = kPhaseDecelerate;
            return;
        }
        pass.Climb(e);
        if (pass.AtRampEnd()) return;
    }
}

// Goes on to the last segment instead of stopping at the ramp's end, because a merged curve can
// still carry phases from an earlier plan that have to return to constant.
void ForwardPassFit(PathCurve& c) {
    RampPass pass{c.v0, 0, c.vp, c.a, c.Sa, kPhaseAccelerate};
    for (size_t i = 0; i < c.elements.size(); ++i) {
        PathElement& e = c.elements[i];
        if (e.action) continue;
        if (!pass.Enter(e)) {
            pass.Climb(e);
            continue;
        }
        if (pass.travelled - e.length >= c.Sa) {
            e.phase = kPhaseConstant;
        } else {
            e.phase = kPhaseAccelerate;
            InsertAt(c, i + 1, SplitOff(e, pass.RampEndIn(e)));
            // The inserted rest is already marked constant and its length already counted in
            // travelled, so the loop steps over it.
            ++i;
        }
        pass.speed = c.vp;
    }
}

// With ramps of 375, a single segment of 1000 reaches this pass as 375 accelerating and 625
// constant. The 625 is split into 250 constant and 375 decelerating; the 250 is then found to lie
// past the ramp and ends the pass.
void BackwardPassFit(PathCurve& c) {
    RampPass pass{c.v1, 0, c.vp, c.d, c.Sd, kPhaseDecelerate};
    for (size_t n = c.elements.size(); n-- > 0;) {
        PathElement& e = c.elements[n];
        if (e.action) continue;
        if (!pass.Enter(e)) {
            pass.Climb(e);
            if (pass.AtRampEnd()) return;
            continue;
        }
        if (pass.travelled - e.length >= c.Sd) {
            e.phase = kPhaseConstant;
            return;
        }
        e.phase = kPhaseDecelerate;
        if (pass.AtRampEnd()) return;
        // The part that lies within the ramp stays last; the rest, at the peak, goes before it
        // and is looked at next.
        InsertAt(c, n, SplitOff(e, pass.RampEndIn(e)));
        ++n;
    }
}

}  // namespace

// Tests whether v1 can be reached from v0 within the length, without passing vp, by comparing the
// steady rate needed with the curve's a. From 6000 to 2000 over 100 takes 160000, too much for a
// rate of 80000. With no length, only equal speeds are feasible.
CurveFeasibility Feasibility(const PathCurve& c) {
    if (c.length <= 0) {
        if (c.v0 > c.v1) return kTooShortToSlowDown;
        return c.v0 < c.v1 ? kTooShortToSpeedUp : kFeasible;
    }
    if (c.v0 > c.v1) {
        if (c.v0 > c.vp || (c.v0 * c.v0 - c.v1 * c.v1) / (2 * c.length) > c.a) return kTooShortToSlowDown;
        return kFeasible;
    }
    if (c.v1 > c.vp || (c.v1 * c.v1 - c.v0 * c.v0) / (2 * c.length) > c.a) return kTooShortToSpeedUp;
    return kFeasible;
}

// Writes the plan back into the curve: vp can come out lower than asked, and a or d higher. Both
// rates must be above 0.
void PlanTrapezoid(PathCurve& c) {
    const double L = c.length;
    if (L <= 0) return;
    // Ramp time multiplied by mean speed: 2000 to 8000 at 80000 takes 0.075 at a mean of 5000, so
    // 375.
    c.Sa = (c.vp - c.v0) / c.a * (c.v0 + c.vp) / 2;
    c.Sd = (c.v1 + c.vp) * ((c.vp - c.v1) / c.d) / 2;
    if (c.Sa + c.Sd > L) {
        // The ramps do not both fit, so the peak drops to where they meet. For a length of 400,
        // both ends at 2000 and both rates 80000, it is 6000, with 200 for each ramp.
        c.vp = std::sqrt((2 * L * c.a * c.d + c.v0 * c.v0 * c.d + c.v1 * c.v1 * c.a) / (c.a + c.d));
        // If even that peak lies below an end speed, the higher end becomes the peak and one
        // steeper ramp fills the whole length: 6000 to 2000 over 100 raises d to 160000.
        if (c.v0 > c.vp) {
            c.vp = c.v0;
            c.d = (c.vp * c.vp - c.v1 * c.v1) / (2 * L);
            c.Sa = 0;
            c.Sd = L;
        } else if (c.vp < c.v1) {
            c.vp = c.v1;
            c.a = (c.vp * c.vp - c.v0 * c.v0) / (2 * L);
            c.Sa = L;
            c.Sd = 0;
        } else {
            c.Sa = (c.vp - c.v0) / c.a * (c.v0 + c.vp) / 2;
            c.Sd = L - c.Sa;
        }
        if (c.Sa > kShortestRamp) ForwardPassShort(c);
        if (c.Sd > kShortestRamp) BackwardPassShort(c);
        return;
    }
    // The forward pass has to run first: it marks everything after its ramp constant, which would
    // wipe out the decelerating marks.
    ForwardPassFit(c);
    BackwardPassFit(c);
}

PathPlanner::PathPlanner()
    : start_(kDefaultStart), cutMax_(kDefaultMaximum), cutAccel_(kDefaultAcceleration), moveMax_(kDefaultMaximum),
      moveAccel_(kDefaultAcceleration), maxAccel_(kDefaultAcceleration) {
    ApplyProfile();
}

void PathPlanner::SetVectorProfile(double start, double maximum, double acceleration) {
    start_ = start;
    cutMax_ = maximum;
    cutAccel_ = acceleration;
    if (start_ >= cutMax_) start_ = 0.9 * cutMax_;
}

void PathPlanner::SetMoveProfile(double maximum, double acceleration) {
    moveMax_ = maximum;
    moveAccel_ = acceleration;
    // Cuts and moves share one start speed, so either setter may lower it: a maximum of 1500
    // brings a start of 2000 down to 1350.
    if (moveMax_ <= start_) start_ = 0.9 * moveMax_;
}

void PathPlanner::SetLaserMode(int mode) {
    previousLaserMode_ = laserMode_;
    laserMode_ = mode;
    laserChanged_ = true;
}

// Fixes the settings for the stretch to come. A new profile or laser mode reaches the applied
// values only when this runs again: at the path's start, its first segment, or after a corner that
// called for closing.
void PathPlanner::ApplyProfile() {
    appliedStart_ = start_;
    appliedMax_ = laserMode_ != 0 ? cutMax_ : moveMax_;
    appliedAccel_ = laserMode_ != 0 ? cutAccel_ : moveAccel_;
}

PathCurve PathPlanner::NewCurve() const {
    PathCurve curve;
    curve.v0 = appliedStart_;
    curve.vp = appliedMax_;
    curve.v1 = appliedStart_;
    curve.a = curve.d = appliedAccel_;
    curve.axisA = axisA_;
    curve.axisB = axisB_;
    return curve;
}

void PathPlanner::CurveBegin() {
    // A path left open is closed first, so that its segments and actions are not lost.
    if (openState_ == kCurveHoldsSegments || HoldsActionsOnly()) CurveEnd();
    ApplyProfile();
    segments_ = 0;
    curveStartSpeed_ = start_;
    openState_ = kCurveBegun;
    open_ = NewCurve();
}

void PathPlanner::AppendSegment(int dx, int dy) {
    PathElement segment;
    segment.dx = dx;
    segment.dy = dy;
    segment.length = std::hypot(dx, dy);
    // segments_ must be counted up before this call; the first segment then gets index 0.
    segment.index = segments_ - 1;
    open_->elements.push_back(segment);
    open_->length += segment.length;
    open_->axisA = axisA_;
    open_->axisB = axisB_;
}

bool PathPlanner::FastLine2(int axisA, int dx, int axisB, int dy) {
    if (!open_) return false;
    openState_ = kCurveHoldsSegments;
    axisA_ = axisA;
    axisB_ = axisB;
    if (segments_ == 0) {
        ApplyProfile();
        cx_ = dx;
        cy_ = dy;
        ++segments_;
        AppendSegment(dx, dy);
    } else {
        px_ = cx_;
        py_ = cy_;
        cx_ = dx;
        cy_ = dy;
        ++segments_;
    }
    const double previous = std::hypot(px_, py_), current = std::hypot(cx_, cy_);
    double vc = start_;
    // The first segment has no corner before it, and px_ and py_ may still hold an earlier path's
    // values. A segment of no length has no direction, so such a corner keeps the start speed.
    if (segments_ > 1 && previous > 0 && current > 0) {
        // The difference of the unit vectors measures the turn. With the default settings a right
        // angle gives 0.707 * 80000 * 0.1, about 5657, and a full reversal 4000; turns up to 60
        // degrees reach the maximum of 8000 and do not close the curve.
        const double ux = cx_ / current - px_ / previous, uy = cy_ / current - py_ / previous;
        if (std::abs(ux) >= kNoTurn || std::abs(uy) >= kNoTurn)
            vc = std::min(std::sqrt(1 / (ux * ux + uy * uy)) * maxAccel_ * kCornerFactor, appliedMax_);
        else
            vc = appliedMax_;
    }
    cornerSpeed_ = vc;
    if (segments_ > 1 && appliedMax_ * kMaximumMargin > vc) {
        // Closing comes before the new segment is appended, so the curve ends exactly at the
        // corner, and before ApplyProfile, so it is planned with the profile it was described
        // under. The next curve starts at the speed this one ends with.
        CloseAtCorner(curveStartSpeed_, appliedMax_, appliedAccel_, vc);
        ApplyProfile();
        curveStartSpeed_ = vc;
    }
    if (segments_ > 1) AppendSegment(cx_, cy_);
    laserChanged_ = false;
    return true;
}

// The last curve keeps its v0, vp and a, and needs planning again afterwards. The open curve stays
// in place, emptied, for the caller to reuse. There must be a listed curve.
void PathPlanner::MergeOpenIntoLast() {
    PathCurve& last = curves_.back();
    std::move(open_->elements.begin(), open_->elements.end(), std::back_inserter(last.elements));
    last.length += open_->length;
    last.v1 = open_->v1;
    last.d = open_->d;
    open_->elements.clear();
    open_->length = 0;
}

template <typename Pred>
void PathPlanner::MergeBackwards(Pred keepGoing) {
    // Each merge lengthens the curve and gives it an earlier v0, so the test is repeated on the
    // result. The first listed curve stays even if it still fails.
    while (curves_.size() > 1 && keepGoing(curves_.back())) {
        PathCurve merged = std::move(curves_.back());
        curves_.pop_back();
        PathCurve& before = curves_.back();
        std::move(merged.elements.begin(), merged.elements.end(), std::back_inserter(before.elements));
        before.length += merged.length;
        before.v1 = merged.v1;
        before.d = merged.d;
    }
}

void PathPlanner::CloseAtCorner(double start, double maximum, double acceleration, double end) {
    PathCurve& open = *open_;
    // A curve held open from an earlier corner keeps the start speed and rate it began with.
    if (open.merge != kMergeOpen) {
        open.v0 = start;
        open.a = open.d = acceleration;
    }
    open.vp = maximum;
    open.v1 = end;
    const CurveFeasibility feasible = Feasibility(open);
    // Not planned yet: the curve stays open, and the following segments give it more length to
    // speed up.
    if (feasible == kTooShortToSpeedUp) {
        open.d = acceleration;
        open.merge = kMergeOpen;
        return;
    }
    // The segments go to the curve before, whose length then helps with the braking.
    if (feasible == kTooShortToSlowDown && !curves_.empty()) {
        MergeOpenIntoLast();
        MergeBackwards([](const PathCurve& c) { return Feasibility(c) == kTooShortToSlowDown; });
        // Merging can leave a curve that is too short to speed up instead. It becomes the open
        // curve again; the one it replaces has already been emptied.
        if (Feasibility(curves_.back()) == kTooShortToSpeedUp) {
            open_ = std::move(curves_.back());
            curves_.pop_back();
            open_->merge = kMergeOpen;
            return;
        }
        PlanTrapezoid(curves_.back());
        curves_.back().merge = kMergedInto;
        open_->merge = kMergePlanned;
        return;
    }
    // With no curve before it to brake in, the curve starts at its end speed.
    if (feasible == kTooShortToSlowDown) open.v0 = open.v1;
    PlanTrapezoid(open);
    open.merge = kMergePlanned;
    curves_.push_back(std::move(open));
    open_ = NewCurve();
}

void PathPlanner::CurveEnd() {
    if (openState_ == kCurveHoldsSegments && open_) {
        PathCurve& open = *open_;
        if (open.merge != kMergeOpen) open.v0 = curveStartSpeed_;
        open.vp = appliedMax_;
        open.a = open.d = appliedAccel_;
        open.v1 = start_;
        if (Feasibility(open) == kTooShortToSlowDown) {
            if (curves_.empty()) {
                // Nothing to merge into: the curve starts at the speed it must end with.
                open.v0 = open.v1;
                PlanTrapezoid(open);
                curves_.push_back(std::move(open));
            } else {
                MergeOpenIntoLast();
                // No segment can follow to add length, so either kind of shortness leads to a
                // merge here, unlike at a corner.
                MergeBackwards([](const PathCurve& c) { return Feasibility(c) != kFeasible; });
                PlanTrapezoid(curves_.back());
            }
        } else {
            // A curve too short to speed up also comes here, and the plan may raise its rate to
            // reach the end speed.
            PlanTrapezoid(open);
            curves_.push_back(std::move(open));
        }
    } else if (HoldsActionsOnly()) {
        // Laser switches or a dwell where the head stands (a shot at the point the last one
        // reached): nothing to plan, and dropped they would leave the laser on or skip the dwell.
        curves_.push_back(std::move(*open_));
    }
    open_.reset();
    openState_ = kNoCurveOpen;
}

// Leaves openState_ alone, so that a path with actions and no segment can still be recognised at
// its end. The action keeps its place among the segments, and the ramp passes skip it.
bool PathPlanner::AppendAction(uint32_t opcode, int32_t value, int32_t port) {
    if (!open_) return false;
    PathElement action;
    action.action = true;
    action.opcode = opcode;
    action.value = value;
    action.port = port;
    open_->elements.push_back(action);
    return true;
}

std::optional<PathCurve> PathPlanner::TakeSealedCurve() {
    // While a path is open the last listed curve may still take the open curve's segments.
    const size_t sealed = openState_ == kNoCurveOpen ? curves_.size() : (curves_.empty() ? 0 : curves_.size() - 1);
    // With three curves listed and a path open, two can be taken; the third waits until the path
    // is closed.
    if (sealed == 0) return std::nullopt;
    PathCurve curve = std::move(curves_.front());
    curves_.pop_front();
    return curve;
}

// Speed settings and laser mode are kept.
void PathPlanner::Clear() {
    curves_.clear();
    open_.reset();
    openState_ = kNoCurveOpen;
    segments_ = 0;
}

}  // namespace kmx
