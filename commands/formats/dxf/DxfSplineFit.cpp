#include "commands/formats/dxf/DxfSplineFit.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/ge/BSplineBasis.h"
#include "platform/ge/KnotVector.h"

namespace kestrix {

namespace {

constexpr size_t kDegree = 3;

double Cross(const ge::Vector2d& a, const ge::Vector2d& b) { return a.x * b.y - a.y * b.x; }

// The estimated end tangents of the five-point method (Akima's weights): each end's chord is
// extended by reflection, and the tangent mixes the chords on both sides of the end point by how
// sharply the neighbouring chords turn.
std::array<ge::Vector2d, 2> EndTangents(const std::vector<ge::Point2d>& p) {
    const size_t n = p.size();
    if (n < 3) return {p[1] - p[0], p[1] - p[0]};
    // q[k] is the chord ending at point k; q[0], q[n], q[n+1] and q[-1] are reflections.
    std::vector<ge::Vector2d> q(n + 2);
    for (size_t k = 1; k < n; ++k) q[k] = p[k] - p[k - 1];
    q[0] = 2.0 * q[1] - q[2];
    q[n] = 2.0 * q[n - 1] - q[n - 2];
    q[n + 1] = 2.0 * q[n] - q[n - 1];
    const ge::Vector2d beforeFirst = 2.0 * q[0] - q[1];
    const auto mix = [](const ge::Vector2d& a, const ge::Vector2d& b, double turnBefore, double turnAfter) {
        const double sum = turnBefore + turnAfter;
        const double alpha = sum > 0.0 ? turnBefore / sum : 0.5;
        return (1.0 - alpha) * a + alpha * b;
    };
    const ge::Vector2d start = mix(q[0], q[1], std::fabs(Cross(beforeFirst, q[0])), std::fabs(Cross(q[1], q[2])));
    const ge::Vector2d end =
        mix(q[n - 1], q[n], std::fabs(Cross(q[n - 2], q[n - 1])), std::fabs(Cross(q[n], q[n + 1])));
    return {start, end};
}

// The banded system of the interpolation: every row has its non-zero entries in the columns
// row - 1 to row + 2, so elimination without fill-in beyond that band solves it in linear time.
class BandSystem {
public:
    explicit BandSystem(size_t size) : rows_(size), rhs_(size) {}

    bool Set(size_t row, size_t column, double value) {
        if (column + 1 < row || column > row + 2) return false;
        rows_[row][column + 1 - row] = value;
        return true;
    }
    void SetRhs(size_t row, const ge::Point2d& value) { rhs_[row] = value; }

    // Nothing when a pivot vanishes.
    std::optional<std::vector<ge::Point2d>> Solve() {
        const size_t n = rows_.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            const double pivot = At(i, i);
            if (std::fabs(pivot) < 1e-14) return std::nullopt;
            const double factor = At(i + 1, i) / pivot;
            if (factor == 0.0) continue;
            for (size_t j = i; j <= std::min(i + 2, n - 1); ++j) Ref(i + 1, j) -= factor * At(i, j);
            rhs_[i + 1].x -= factor * rhs_[i].x;
            rhs_[i + 1].y -= factor * rhs_[i].y;
        }
        std::vector<ge::Point2d> x(n);
        for (size_t i = n; i-- > 0;) {
            const double pivot = At(i, i);
            if (std::fabs(pivot) < 1e-14) return std::nullopt;
            ge::Point2d sum = rhs_[i];
            for (size_t j = i + 1; j <= std::min(i + 2, n - 1); ++j) {
                sum.x -= At(i, j) * x[j].x;
                sum.y -= At(i, j) * x[j].y;
            }
            x[i] = ge::Point2d(sum.x / pivot, sum.y / pivot);
        }
        return x;
    }

private:
    double At(size_t row, size_t column) const { return rows_[row][column + 1 - row]; }
    double& Ref(size_t row, size_t column) { return rows_[row][column + 1 - row]; }

    std::vector<std::array<double, 4>> rows_;
    std::vector<ge::Point2d> rhs_;
};

// The cubic basis rows at rising parameters: the four values of the span that holds u, and the
// column of the first. The span only moves forwards, so a whole pass is linear.
class BasisRows {
public:
    explicit BasisRows(const std::vector<double>& knots) : knots_(knots), values_(knots.size(), 0.0) {}

    size_t At(double u, std::array<double, 4>& values) {
        const size_t last = knots_.size() - kDegree - 2;  // the last span with a length
        while (span_ < last && knots_[span_ + 1] <= u) ++span_;
        ge::BSplineBasisOnSpan(static_cast<int>(kDegree) + 1, static_cast<int>(span_), u, knots_, values_);
        for (size_t k = 0; k <= kDegree; ++k) values[k] = values_[span_ - kDegree + k];
        return span_ - kDegree;
    }

private:
    const std::vector<double>& knots_;
    std::vector<double> values_;
    size_t span_ = kDegree;
};

}  // namespace

std::unique_ptr<ge::NurbCurve2d> InterpolateFitPoints(std::span<const ge::Point2d> fitPoints) {
    std::vector<ge::Point2d> p;
    for (const ge::Point2d& point : fitPoints)
        if (p.empty() || p.back().distanceTo(point) > 0.0) p.push_back(point);
    if (p.size() < 2) return nullptr;
    const size_t n = p.size() - 1;

    // Chord-length parameters over [0, 1].
    std::vector<double> t(n + 1, 0.0);
    double total = 0.0;
    for (size_t k = 1; k <= n; ++k) t[k] = total += p[k].distanceTo(p[k - 1]);
    if (!(total > 0.0) || !std::isfinite(total)) return nullptr;
    for (double& value : t) value /= total;
    t[n] = 1.0;

    // Clamped knots with the interior fit parameters: n + 3 control points.
    std::vector<double> knots(kDegree + 1, 0.0);
    knots.insert(knots.end(), t.begin() + 1, t.end() - 1);
    knots.insert(knots.end(), kDegree + 1, 1.0);

    auto [startTangent, endTangent] = EndTangents(p);
    const auto scaled = [total](ge::Vector2d v) {
        const double length = v.length();
        return length > 0.0 ? (total / length) * v : v;
    };
    startTangent = scaled(startTangent) * (knots[kDegree + 1] / static_cast<double>(kDegree));
    endTangent = scaled(endTangent) * ((1.0 - knots[knots.size() - kDegree - 2]) / static_cast<double>(kDegree));

    // Rows: the first point, the start derivative, the interior points, the end derivative, the
    // last point.
    const size_t count = n + 3;
    BandSystem system(count);
    std::array<double, 4> basis{};
    BasisRows rows(knots);
    const auto pointRow = [&](size_t row, double u, const ge::Point2d& point) {
        const size_t first = rows.At(u, basis);
        for (size_t k = 0; k < 4; ++k)
            if (basis[k] != 0.0 && !system.Set(row, first + k, basis[k])) return false;
        system.SetRhs(row, point);
        return true;
    };
    if (!system.Set(0, 0, 1.0)) return nullptr;
    system.SetRhs(0, p[0]);
    system.Set(1, 0, -1.0);
    system.Set(1, 1, 1.0);
    system.SetRhs(1, ge::Point2d(startTangent.x, startTangent.y));
    for (size_t k = 1; k < n; ++k)
        if (!pointRow(k + 1, t[k], p[k])) return nullptr;
    system.Set(count - 2, count - 2, -1.0);
    system.Set(count - 2, count - 1, 1.0);
    system.SetRhs(count - 2, ge::Point2d(endTangent.x, endTangent.y));
    system.Set(count - 1, count - 1, 1.0);
    system.SetRhs(count - 1, p[n]);

    std::optional<std::vector<ge::Point2d>> controlPoints = system.Solve();
    if (!controlPoints) return nullptr;
    for (const ge::Point2d& point : *controlPoints)
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) return nullptr;
    auto curve = std::make_unique<ge::NurbCurve2d>(static_cast<int>(kDegree), ge::KnotVector(std::move(knots), 1e-9),
                                                   std::move(*controlPoints));
    if (!curve->isValid()) return nullptr;
    return curve;
}

}  // namespace kestrix
