#pragma once
// Closed contours with round corners written as route-file paths, for the comparison of the route
// reader with shapely and for its benchmark: every corner of a polygon becomes a tangent arc
// (G02/G03 by I and J) between straight cuts (G01), and the same contour is kept as a dense point
// list to hand to shapely.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/base/geometry/GeometryTypes.h"
#include "platform/ge/Point2d.h"

namespace route_test {

struct RoundedContour {
    std::string path;             // G00 to the start, then the cuts; no tool, no compensation
    kestrix::PointArray outline;  // closed, arcs every arcStep along
};

// The coordinate as the file gives it and as the reader reads it back (a 32-bit float).
inline double RouteFileNumber(double value, std::string& text) {
    char number[48];
    std::snprintf(number, sizeof number, "%.6f", value);
    text += number;
    return static_cast<double>(static_cast<float>(std::strtod(number, nullptr)));
}

// Each corner of the closed polygon (first point repeated at the end) rounded with `radius`, or
// with less where its neighbouring sides are too short for it; straight corners stay sharp.
inline RoundedContour RoundCorners(const kestrix::PointArray& polygon, double radius, double arcStep) {
    const size_t n = polygon.size() - 1;
    struct Corner {
        ge::Point2d in, out;  // tangent points, in the order of travel
        double turn = 0.0;    // signed, counter-clockwise positive
    };
    std::vector<Corner> corners(n);
    for (size_t i = 0; i < n; ++i) {
        const auto& previous = polygon[(i + n - 1) % n];
        const auto& at = polygon[i];
        const auto& next = polygon[i + 1];
        const double inX = at.x - previous.x, inY = at.y - previous.y, outX = next.x - at.x, outY = next.y - at.y;
        const double inLength = std::hypot(inX, inY), outLength = std::hypot(outX, outY);
        const double turn = std::atan2(inX * outY - inY * outX, inX * outX + inY * outY);
        const double half = std::tan(std::fabs(turn) / 2.0);
        const double fillet = half > 1e-9 ? std::min(radius, 0.4 * std::min(inLength, outLength) / half) : 0.0;
        const double cut = fillet * half;
        corners[i] = {{at.x - inX / inLength * cut, at.y - inY / inLength * cut},
                      {at.x + outX / outLength * cut, at.y + outY / outLength * cut},
                      fillet > 0.0 ? turn : 0.0};
    }
    RoundedContour contour;
    std::string& text = contour.path;
    const auto point = [&](const ge::Point2d& p) {
        text += "X";
        const double x = RouteFileNumber(p.x, text);
        text += "Y";
        const double y = RouteFileNumber(p.y, text);
        return ge::Point2d(x, y);
    };
    text += "G00";
    ge::Point2d last = point(corners[0].out);
    text += "\n";
    contour.outline.push_back(last);
    for (size_t k = 1; k <= n; ++k) {
        const Corner& corner = corners[k % n];
        text += "G01";
        last = point(corner.in);
        text += "\n";
        contour.outline.push_back(last);
        if (corner.turn == 0.0) continue;
        // The arc from the tangent point in to the tangent point out, about the centre on the
        // inner side of the turn.
        const ge::Point2d from = last;
        text += corner.turn > 0.0 ? "G03" : "G02";
        const ge::Point2d to = point(corner.out);
        const double chord = std::hypot(to.x - from.x, to.y - from.y);
        const double r = chord / (2.0 * std::sin(std::fabs(corner.turn) / 2.0));
        const double side = corner.turn > 0.0 ? 1.0 : -1.0;
        const double midX = (from.x + to.x) / 2.0, midY = (from.y + to.y) / 2.0;
        const double toCentre = std::sqrt(std::max(0.0, r * r - chord * chord / 4.0));
        const ge::Point2d centre(midX - side * (to.y - from.y) / chord * toCentre,
                                 midY + side * (to.x - from.x) / chord * toCentre);
        text += "I";
        RouteFileNumber(centre.x - from.x, text);
        text += "J";
        RouteFileNumber(centre.y - from.y, text);
        text += "\n";
        const double a0 = std::atan2(from.y - centre.y, from.x - centre.x);
        const int pieces = std::max(2, static_cast<int>(std::ceil(r * std::fabs(corner.turn) / arcStep)));
        for (int s = 1; s < pieces; ++s) {
            const double a = a0 + corner.turn * s / pieces;
            contour.outline.emplace_back(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
        }
        contour.outline.push_back(to);
        last = to;
    }
    return contour;
}

}  // namespace route_test
