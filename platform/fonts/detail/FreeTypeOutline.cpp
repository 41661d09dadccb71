#include "platform/fonts/detail/FreeTypeOutline.h"

#include <span>

namespace fonts::detail {
namespace {

enum class PointKind { OnCurve, Conic, Cubic };

struct TaggedPoint {
    DesignPoint point;
    PointKind kind = PointKind::OnCurve;
};

PointKind KindOfTag(unsigned char tag) {
    switch (FT_CURVE_TAG(tag)) {
    case FT_CURVE_TAG_CONIC:
        return PointKind::Conic;
    case FT_CURVE_TAG_CUBIC:
        return PointKind::Cubic;
    default:
        return PointKind::OnCurve;
    }
}

// Collects the points of one contour after its start point into records: runs of straight
// segments into one line record, off-curve points up to the next on-curve point into a spline
// record.
class ContourBuilder {
public:
    explicit ContourBuilder(DesignPoint start) : contour_{start, {}} {}

    void Add(const TaggedPoint& tagged) {
        if (tagged.kind != PointKind::OnCurve) {
            pending_.push_back(tagged);
            return;
        }
        if (pending_.empty()) {
            Append(CurveType::Line, {tagged.point});
        } else if (pending_.front().kind == PointKind::Cubic && pending_.size() == 2) {
            Append(CurveType::CubicSpline, {pending_[0].point, pending_[1].point, tagged.point});
        } else {
            std::vector<DesignPoint> points;
            for (const TaggedPoint& control : pending_) points.push_back(control.point);
            points.push_back(tagged.point);
            // Spline records stay one per run: their points only make sense together.
            contour_.curves.push_back({CurveType::QuadraticSpline, std::move(points)});
        }
        pending_.clear();
    }

    // Ends the contour back at its start. A straight closing segment stays implicit.
    DesignContour Close() {
        const bool closesWithCurve = !pending_.empty();
        Add({contour_.start, PointKind::OnCurve});
        if (!closesWithCurve) DropLastLinePoint();
        return std::move(contour_);
    }

private:
    void Append(CurveType type, std::vector<DesignPoint> points) {
        const bool extendsLast =
            !contour_.curves.empty() && contour_.curves.back().type == type && type != CurveType::QuadraticSpline;
        if (!extendsLast) contour_.curves.push_back({type, {}});
        auto& target = contour_.curves.back().points;
        target.insert(target.end(), points.begin(), points.end());
    }

    void DropLastLinePoint() {
        auto& curves = contour_.curves;
        if (curves.empty() || curves.back().type != CurveType::Line) return;
        curves.back().points.pop_back();
        if (curves.back().points.empty()) curves.pop_back();
    }

    DesignContour contour_;
    std::vector<TaggedPoint> pending_;
};

// The contour's start must be on the curve: the first point when it is, else the last point, else
// (two conic controls) the implied point halfway between them.
DesignContour BuildContour(std::span<const TaggedPoint> points) {
    const TaggedPoint& first = points.front();
    const TaggedPoint& last = points.back();
    std::span<const TaggedPoint> rest;
    DesignPoint start;
    if (first.kind == PointKind::OnCurve) {
        start = first.point;
        rest = points.subspan(1);
    } else if (last.kind == PointKind::OnCurve) {
        start = last.point;
        rest = points.first(points.size() - 1);
    } else {
        start = {(first.point.x + last.point.x) / 2.0, (first.point.y + last.point.y) / 2.0};
        rest = points;
    }
    ContourBuilder builder(start);
    for (const TaggedPoint& point : rest) builder.Add(point);
    return builder.Close();
}

}  // namespace

std::vector<DesignContour> ContoursFromFreeType(const FT_Outline& outline, double unit) {
    std::vector<DesignContour> contours;
    std::vector<TaggedPoint> points;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        if (last < first || last >= outline.n_points) break;  // damaged outline: keep what came before
        points.clear();
        for (int i = first; i <= last; ++i) {
            const FT_Vector& v = outline.points[i];
            points.push_back(
                {{static_cast<double>(v.x) * unit, static_cast<double>(v.y) * unit}, KindOfTag(outline.tags[i])});
        }
        DesignContour contour = BuildContour(points);
        if (!contour.curves.empty()) contours.push_back(std::move(contour));
        first = last + 1;
    }
    return contours;
}

}  // namespace fonts::detail
