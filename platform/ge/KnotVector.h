#pragma once
// The knot vector of a spline: a non-decreasing list of parameter values, with the tolerance
// within which two knots count as one (for multiplicities).
#include <vector>

namespace ge {

class KnotVector {
public:
    static constexpr double kDefaultTolerance = 1e-9;

    explicit KnotVector(double tol = kDefaultTolerance) : tol_(tol) {}
    KnotVector(std::vector<double> knots, double tol = kDefaultTolerance) : knots_(std::move(knots)), tol_(tol) {}

    KnotVector& append(double knot) {
        knots_.push_back(knot);
        return *this;
    }
    int length() const { return static_cast<int>(knots_.size()); }
    bool isEmpty() const { return knots_.empty(); }
    double operator[](int i) const { return knots_[i]; }
    double& operator[](int i) { return knots_[i]; }
    const std::vector<double>& values() const { return knots_; }
    double tolerance() const { return tol_; }
    void setTolerance(double tol) { tol_ = tol; }
    double startParam() const { return knots_.empty() ? 0.0 : knots_.front(); }
    double endParam() const { return knots_.empty() ? 0.0 : knots_.back(); }

    // How many knots lie within the tolerance of knot i (0 for a bad index).
    int multiplicityAt(int i) const;
    // The distinct knot values, in order.
    std::vector<double> distinctKnots() const;
    // Non-decreasing and finite.
    bool isValid() const;
    // Within the tolerance of a knot.
    bool isOn(double knot) const;
    // Maps the knots onto the reversed parameter direction (k → first + last − k, in reverse).
    KnotVector& reverse();

private:
    std::vector<double> knots_;
    double tol_;
};

}  // namespace ge
