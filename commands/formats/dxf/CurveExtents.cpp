#include "commands/formats/dxf/CurveExtents.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/NurbCurve2d.h"

namespace kestrix {

namespace {

// Halving a piece halves its parameter range; past this many halvings its hull is taken as it is.
constexpr int kDeepestHalving = 60;
// Halvings per side and knot span at most: a bound on the work for curves whose numbers are too
// coarse for the tolerance. The box still holds the curve when the budget runs out.
constexpr size_t kMostHalvingsPerSpan = 400;
// Near coordinates this many machine epsilons apart count as one: the tolerance of large numbers.
constexpr double kCoordinateUlps = 64.0;

// A control point in homogeneous form: the point times its weight, and the weight.
struct WeightedPoint {
    double x, y, w;
};

WeightedPoint Between(const WeightedPoint& a, const WeightedPoint& b, double t) {
    return {(1.0 - t) * a.x + t * b.x, (1.0 - t) * a.y + t * b.y, (1.0 - t) * a.w + t * b.w};
}

// The Bezier pieces of a spline's spans, each of `order` points, one after the other.
struct BezierPieces {
    size_t order = 0;
    std::vector<WeightedPoint> points;
};

// The Bezier points of knot span k (from knot k to knot k + 1, which differ): the blossom at the
// span's start taken degree − i times and its end i times, for i = 0 … degree, by de Boor's steps
// with a parameter of its own at each level. Each step mixes two neighbours with a factor between
// 0 and 1, so the weights stay positive.
void AppendSpanPiece(const std::vector<double>& knots, const std::vector<WeightedPoint>& control, int degree, int k,
                     BezierPieces& pieces) {
    std::vector<WeightedPoint> d(static_cast<size_t>(degree) + 1);
    for (int i = 0; i <= degree; ++i) {
        for (int j = 0; j <= degree; ++j) d[static_cast<size_t>(j)] = control[static_cast<size_t>(k - degree + j)];
        for (int r = 1; r <= degree; ++r) {
            const double u = r <= degree - i ? knots[static_cast<size_t>(k)] : knots[static_cast<size_t>(k) + 1];
            for (int j = degree; j >= r; --j) {
                const size_t first = static_cast<size_t>(k - degree + j);
                const double low = knots[first], high = knots[first + static_cast<size_t>(degree - r) + 1];
                d[static_cast<size_t>(j)] =
                    Between(d[static_cast<size_t>(j) - 1], d[static_cast<size_t>(j)], (u - low) / (high - low));
            }
        }
        pieces.points.push_back(d[static_cast<size_t>(degree)]);
    }
}

BezierPieces SplinePieces(const ge::NurbCurve2d& spline) {
    BezierPieces pieces;
    const int degree = spline.degree();
    const std::vector<double>& knots = spline.knots().values();
    std::vector<WeightedPoint> control;
    for (int i = 0; i < spline.numControlPoints(); ++i) {
        const ge::Point2d p = spline.controlPointAt(i);
        const double w = spline.weightAt(i);
        control.push_back({p.x * w, p.y * w, w});
    }
    pieces.order = static_cast<size_t>(degree) + 1;
    for (int k = degree; k < spline.numControlPoints(); ++k)
        if (knots[static_cast<size_t>(k)] < knots[static_cast<size_t>(k) + 1])
            AppendSpanPiece(knots, control, degree, k, pieces);
    return pieces;
}

// How far the curve reaches along one axis and side: `sign` · x (axis 0) or `sign` · y. `found`
// is the farthest a point on the curve was seen to reach (the pieces' end points, then the middles
// of the halves); a piece whose hull reaches no farther than that and the tolerance is done with,
// and the farthest of the done hulls is the answer: no point of the curve lies beyond it.
class ReachSearch {
public:
    ReachSearch(const BezierPieces& pieces, int axis, double sign) : pieces_(pieces), axis_(axis), sign_(sign) {}

    double Reach() {
        const size_t order = pieces_.order;
        const std::vector<WeightedPoint>& points = pieces_.points;
        for (size_t start = 0; start < points.size(); start += order)
            found_ = std::max({found_, Value(points[start]), Value(points[start + order - 1])});
        budget_ = kMostHalvingsPerSpan * (points.size() / order);
        for (size_t start = 0; start < points.size(); start += order) {
            if (Done(Hull(&points[start]), 0)) continue;
            stack_.assign(points.begin() + static_cast<std::ptrdiff_t>(start),
                          points.begin() + static_cast<std::ptrdiff_t>(start + order));
            depths_.assign(1, 0);
            while (!depths_.empty()) Visit();
        }
        return std::max(reach_, found_);
    }

private:
    double Value(const WeightedPoint& p) const { return sign_ * (axis_ == 0 ? p.x : p.y) / p.w; }

    double Hull(const WeightedPoint* piece) const {
        double hull = -std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < pieces_.order; ++i) hull = std::max(hull, Value(piece[i]));
        return hull;
    }

    // Whether a piece of that hull, halved `depth` times, is done with; its hull then counts.
    bool Done(double hull, int depth) {
        const double slack = std::max(kCurveExtentTolerance,
                                      kCoordinateUlps * std::numeric_limits<double>::epsilon() * std::fabs(found_));
        if (hull > found_ + slack && depth < kDeepestHalving && halvings_ < budget_) return false;
        reach_ = std::max(reach_, hull);
        return true;
    }

    // The piece on top of the stack: done with, or halved, its left half in its place and its
    // right half on top.
    void Visit() {
        const size_t order = pieces_.order, top = stack_.size() - order;
        const int depth = depths_.back();
        if (Done(Hull(&stack_[top]), depth)) {
            stack_.resize(top);
            depths_.pop_back();
            return;
        }
        ++halvings_;
        // De Casteljau at the middle, in place: after level L the piece's point L is the left
        // half's point L and its last point the right half's point (degree − L).
        WeightedPoint* piece = &stack_[top];
        right_.resize(order);
        right_[order - 1] = piece[order - 1];
        for (size_t level = 1; level < order; ++level) {
            for (size_t j = order - 1; j >= level; --j) piece[j] = Between(piece[j - 1], piece[j], 0.5);
            right_[order - 1 - level] = piece[order - 1];
        }
        found_ = std::max(found_, Value(piece[order - 1]));
        depths_.back() = depth + 1;
        stack_.insert(stack_.end(), right_.begin(), right_.end());
        depths_.push_back(depth + 1);
    }

    const BezierPieces& pieces_;
    const int axis_;
    const double sign_;
    double found_ = -std::numeric_limits<double>::infinity();
    double reach_ = -std::numeric_limits<double>::infinity();
    size_t halvings_ = 0, budget_ = 0;
    std::vector<WeightedPoint> stack_;  // the pieces still to visit, `order` points each
    std::vector<int> depths_;           // how often each was halved
    std::vector<WeightedPoint> right_;  // the right half of the piece being halved
};

ge::BoundBlock2d SplineBox(const ge::NurbCurve2d& spline) {
    if (!spline.isValid()) return {};
    const BezierPieces pieces = SplinePieces(spline);
    if (pieces.points.empty()) return spline.orthoBoundBlock();
    const double xmax = ReachSearch(pieces, 0, 1.0).Reach(), xmin = -ReachSearch(pieces, 0, -1.0).Reach();
    const double ymax = ReachSearch(pieces, 1, 1.0).Reach(), ymin = -ReachSearch(pieces, 1, -1.0).Reach();
    // Weighted coordinates beyond the range of doubles give no reach; the curve's own box does.
    for (double side : {xmin, xmax, ymin, ymax})
        if (!std::isfinite(side)) return spline.orthoBoundBlock();
    return ge::BoundBlock2d(ge::Point2d(xmin, ymin), ge::Point2d(xmax, ymax));
}

}  // namespace

ge::BoundBlock2d ExactCurveBox(const ge::Curve2d& curve) {
    switch (curve.type()) {
    case ge::EntityId::kNurbCurve2d:
        return SplineBox(static_cast<const ge::NurbCurve2d&>(curve));
    case ge::EntityId::kCompositeCrv2d: {
        std::vector<const ge::Curve2d*> members;
        static_cast<const ge::CompositeCurve2d&>(curve).getCurveList(members);
        ge::BoundBlock2d box;
        for (const ge::Curve2d* member : members)
            if (member) box.extend(ExactCurveBox(*member));
        return box;
    }
    default:
        return curve.orthoBoundBlock();
    }
}

}  // namespace kestrix
