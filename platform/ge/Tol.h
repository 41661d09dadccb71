#pragma once
// Tolerances of the geometry library: how close two points must be to count as one point
// (equalPoint, a distance) and how close two directions or lengths of vectors must be
// (equalVector). Every operation that compares takes one; Context::gTol is the default.

namespace ge {

class Tol {
public:
    static constexpr double kDefaultValue = 1e-10;

    Tol() = default;
    Tol(double equalPoint, double equalVector) : equalPoint_(equalPoint), equalVector_(equalVector) {}

    double equalPoint() const { return equalPoint_; }
    double equalVector() const { return equalVector_; }
    void setEqualPoint(double value) { equalPoint_ = value; }
    void setEqualVector(double value) { equalVector_ = value; }

    // The distance actually used by comparisons: the absolute value, so that a negative setting
    // behaves as its magnitude and a non-finite one as zero.
    double pointTolerance() const;
    double vectorTolerance() const;

private:
    double equalPoint_ = kDefaultValue;
    double equalVector_ = kDefaultValue;
};

// The library's process-wide state. The geometry is used from one thread; callers that change
// gTol (the offset engine sets both values to 1e-8) change it for every later call.
class Context {
public:
    static Tol gTol;
};

}  // namespace ge
