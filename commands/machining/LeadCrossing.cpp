/*
 * Answers whether two point chains run closer to each other than a limit, and tells the operator
 * how many contours went without leads. The test goes over the segments pair by pair: a box check
 * first discards pairs that are clearly apart, then the exact segment distance decides. The count
 * of contours is put into a library text and shown in a message box.
 */
#include "commands/machining/LeadCrossing.h"

#include <QString>

#include <algorithm>
#include <cmath>

#include "commands/base/geometry/ContourQueries.h"
#include "commands/base/library/KestrixModule.h"
#include "platform/ui/ModalRunner.h"

namespace kestrix {

namespace {

constexpr int kWithoutLeadsMessage = 488;
constexpr int kMessageCaption = 100;

// The sign tells on which side of the line o-a the point b lies. For o (0,0), a (1,0) and b (0,1)
// it is 1.
double Cross(const ge::Point2d& o, const ge::Point2d& a, const ge::Point2d& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double SegmentDistance(const ge::Point2d& a, const ge::Point2d& b, const ge::Point2d& c, const ge::Point2d& d) {
    const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
    // Strict signs catch a proper crossing. Segments that merely touch give a 0 here and come out
    // as 0 through the end point distances below.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0.0;
    return std::min({DistanceToSegment(a, c, d), DistanceToSegment(b, c, d), DistanceToSegment(c, a, b),
                     DistanceToSegment(d, a, b)});
}

ContourBox SegmentBox(const ge::Point2d& a, const ge::Point2d& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

ContourBox BoxOfPoints(const PointArray& points) {
    ContourBox box{points.front().x, points.front().y, points.front().x, points.front().y};
    for (const ge::Point2d& p : points) {
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

bool ChainsComeWithin(const PointArray& a, const PointArray& b, double limit) {
    // One point gives max(1, 2) - 1 = 1 segment. The count is at least 1, so both chains must hold
    // a point.
    const size_t na = std::max<size_t>(a.size(), 2) - 1, nb = std::max<size_t>(b.size(), 2) - 1;
    for (size_t i = 0; i < na; ++i) {
        const ge::Point2d& a0 = a[i];
        const ge::Point2d& a1 = a[std::min(i + 1, a.size() - 1)];
        const ContourBox reach = SegmentBox(a0, a1).Grown(limit);
        for (size_t j = 0; j < nb; ++j) {
            const ge::Point2d& b0 = b[j];
            const ge::Point2d& b1 = b[std::min(j + 1, b.size() - 1)];
            if (!reach.Meets(SegmentBox(b0, b1))) continue;
            // With a limit of 0 even crossing chains answer false, because the comparison is
            // strict.
            if (SegmentDistance(a0, a1, b0, b1) < limit) return true;
        }
    }
    return false;
}

void ShowLeadMessage(const std::string& text) {
    MessageBox(nullptr, QString::fromStdString(text), QString::fromStdString(LibraryString(kMessageCaption)),
               MB_OK | MB_ICONINFORMATION);
}

void ReportWithoutLeadLines(int32_t count) {
    if (count <= 0) return;
    std::string text = LibraryString(kWithoutLeadsMessage);
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(count));
    ShowLeadMessage(text);
}

}  // namespace kestrix
