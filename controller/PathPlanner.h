#pragma once
// The continuous-path planner: relative two-axis segments and in-path actions grouped into curves
// that run without stopping, the speed at each corner limited by the corner acceleration, and one
// trapezoid speed profile per curve with every segment marked as accelerating, constant or
// decelerating (split where a ramp ends inside it).
//
// The planner itself is single-threaded: the library guards it with one lock (PathExports.cpp).
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace kmx {

enum PathPhase : int { kPhaseConstant = 0, kPhaseAccelerate = 1, kPhaseDecelerate = 2 };

struct PathElement {
    bool action = false;
    // A segment.
    int dx = 0, dy = 0;
    double length = 0;
    int index = 0;
    double startSpeed = 0, target = 0, rate = 0;
    int phase = kPhaseConstant;
    // An action: its opcode and value (the output port for outputs).
    uint32_t opcode = 0;
    int32_t port = 0;
    int32_t value = 0;
};

enum CurveMerge : int { kMergePlanned = 0, kMergedInto = 1, kMergeOpen = 2 };

struct PathCurve {
    double v0 = 0, vp = 0, a = 0, d = 0, v1 = 0;
    int axisA = 0, axisB = 0;
    int merge = kMergePlanned;
    double Sa = 0, Sd = 0;
    double length = 0;  // the segments' lengths; actions add none
    std::vector<PathElement> elements;
};

enum CurveFeasibility : int { kFeasible = 0, kTooShortToSlowDown = 1, kTooShortToSpeedUp = 2 };

CurveFeasibility Feasibility(const PathCurve& curve);
// The trapezoid plan of one curve; a curve of no length is left as it is.
void PlanTrapezoid(PathCurve& curve);

enum OpenState : int { kNoCurveOpen = 0, kCurveBegun = 1, kCurveHoldsSegments = 2 };

class PathPlanner {
public:
    PathPlanner();

    // Settings; the callers check the values (finite, accelerations and maxima above 0).
    void SetVectorProfile(double start, double maximum, double acceleration);
    void SetMoveProfile(double maximum, double acceleration);
    void SetMaxAccel(double acceleration) { maxAccel_ = acceleration; }
    void SetLaserMode(int mode);
    double StartSpeed() const { return start_; }
    double AppliedMaximum() const { return appliedMax_; }

    void CurveBegin();
    // False when no curve is open (nothing appended).
    bool FastLine2(int axisA, int dx, int axisB, int dy);
    void CurveEnd();
    // False when no curve is open.
    bool AppendAction(uint32_t opcode, int32_t value, int32_t port = 0);
    bool CurveOpen() const { return open_.has_value(); }
    int OpenCurveState() const { return openState_; }

    // Closed curves in path order; all but the last are sealed while a path is open.
    std::deque<PathCurve>& Curves() { return curves_; }
    // The first curve playback may take, or nothing.
    std::optional<PathCurve> TakeSealedCurve();
    // True once the path is closed and every curve has been taken.
    bool Drained() const { return openState_ == kNoCurveOpen && curves_.empty(); }
    // A stop: no curves, nothing open.
    void Clear();

private:
    void ApplyProfile();
    PathCurve NewCurve() const;
    // A path begun that has had actions and no segment.
    bool HoldsActionsOnly() const { return openState_ == kCurveBegun && open_ && !open_->elements.empty(); }
    void AppendSegment(int dx, int dy);
    void CloseAtCorner(double start, double maximum, double acceleration, double end);
    // Moves the open curve's elements to the last listed curve, which takes its end.
    void MergeOpenIntoLast();
    // Merges the last listed curve into the one before while `keepGoing` says so.
    template <typename Pred>
    void MergeBackwards(Pred keepGoing);

    double start_, cutMax_, cutAccel_, moveMax_, moveAccel_, maxAccel_;
    double appliedStart_ = 0, appliedMax_ = 0, appliedAccel_ = 0;
    int laserMode_ = 0, previousLaserMode_ = 0;
    bool laserChanged_ = false;
    // The stroke being described.
    double curveStartSpeed_ = 0;
    int px_ = 0, py_ = 0, cx_ = 0, cy_ = 0;
    int segments_ = 0;
    double cornerSpeed_ = 0;
    int axisA_ = 0, axisB_ = 0;
    int openState_ = kNoCurveOpen;
    std::optional<PathCurve> open_;
    std::deque<PathCurve> curves_;
};

}  // namespace kmx
