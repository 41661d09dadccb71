#pragma once
// A parameter interval of a curve, bounded or not on either side, with the tolerance within
// which a value counts as lying on a bound.
#include <limits>

namespace ge {

class Interval {
public:
    static constexpr double kDefaultTolerance = 1e-12;

    // The unbounded interval.
    explicit Interval(double tol = kDefaultTolerance) : tol_(tol) {}
    Interval(double lower, double upper, double tol = kDefaultTolerance);

    void set(double lower, double upper);
    void setLower(double lower);
    void setUpper(double upper);
    void setUnbounded();

    double lowerBound() const { return lower_; }
    double upperBound() const { return upper_; }
    void getBounds(double& lower, double& upper) const {
        lower = lower_;
        upper = upper_;
    }
    double tolerance() const { return tol_; }
    void setTolerance(double tol) { tol_ = tol; }

    bool isBoundedBelow() const { return boundedBelow_; }
    bool isBoundedAbove() const { return boundedAbove_; }
    bool isBounded() const { return boundedBelow_ && boundedAbove_; }
    // Upper minus lower; infinity when unbounded.
    double length() const;
    // Inside the bounds, or within the tolerance of one.
    bool contains(double value) const;
    double clamp(double value) const;

private:
    double lower_ = -std::numeric_limits<double>::infinity();
    double upper_ = std::numeric_limits<double>::infinity();
    bool boundedBelow_ = false;
    bool boundedAbove_ = false;
    double tol_ = kDefaultTolerance;
};

}  // namespace ge
