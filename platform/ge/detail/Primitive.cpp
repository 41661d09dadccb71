/*
 * Geometry of single pieces, each a straight line or a circular arc: construction, points and
 * tangents, nearest points, intersections, distances and ray crossings. For arcs the hub is
 * arcFractionOf, which turns a point into a fraction of the sweep; the nearest-point,
 * intersection, distance and crossing code then tests that fraction against 0 and 1. Intersect
 * picks a routine by the kinds of the two pieces, after setting aside pieces too short to have a
 * direction. Stored end points take precedence over ends recomputed from the angles, so that
 * joints stay exact.
 */
#include "platform/ge/detail/Primitive.h"

#include <algorithm>
#include <cmath>

#include "platform/ge/detail/Numeric.h"

namespace ge::detail {

namespace {

Vector2d Direction(double angle) { return {std::cos(angle), std::sin(angle)}; }

double Clamp01(double u) { return std::clamp(u, 0.0, 1.0); }

// Fraction tolerance that corresponds to the distance eps along a piece.
double FractionTolerance(const Primitive& p, double eps) {
    const double len = p.length();
    // A piece without length gives no scale to convert by, so a whole fraction is allowed as
    // tolerance.
    return len > 0.0 ? eps / len : 1.0;
}

}  // namespace

Primitive Primitive::Line(const Point2d& a, const Point2d& b) {
    Primitive p;
    p.start = a;
    p.end = b;
    return p;
}

Primitive Primitive::Arc(const Point2d& center, double radius, double startAngle, double sweep) {
    Primitive p;
    p.isArc = true;
    p.center = center;
    p.radius = radius;
    p.startAngle = startAngle;
    p.sweep = sweep;
    // These ends carry the rounding of cos and sin; CornerArc, FromTangent and sub replace them
    // with the points they hold.
    p.start = center + Direction(startAngle) * radius;
    p.end = center + Direction(startAngle + sweep) * radius;
    return p;
}

Primitive Primitive::CornerArc(const Point2d& a, const Point2d& b, const Point2d& vertex, double distance) {
    const Vector2d va = a - vertex, vb = b - vertex;
    // atan2 gives the shorter way round, which can be the wrong one for the offset's side; a full
    // turn then corrects it. With distance 2 and b a quarter turn counter-clockwise from a, +π/2
    // becomes −3π/2.
    double sweep = std::atan2(va.crossProduct(vb), va.dotProduct(vb));
    if (distance > 0.0 && sweep > 0.0) sweep -= kTwoPi;
    if (distance < 0.0 && sweep < 0.0) sweep += kTwoPi;
    Primitive arc = Arc(vertex, std::fabs(distance), std::atan2(va.y, va.x), sweep);
    arc.start = a;
    arc.end = b;
    return arc;
}

Primitive Primitive::FromTangent(const Point2d& from, const Vector2d& tangent, const Point2d& to, double straightTol) {
    const Vector2d chord = to - from;
    const double chordLength = chord.length();
    if (!(chordLength > 0.0)) return Line(from, to);
    // The angle between tangent and chord is half the sweep. From (0,0) along (1,0) to (1,1): half
    // is π/4, the chord √2, so the radius is 1, the centre (0,1) and the sweep π/2.
    const double half = std::atan2(tangent.crossProduct(chord), tangent.dotProduct(chord));
    const double sagitta = 0.5 * chordLength * std::tan(0.5 * std::fabs(half));
    const double sinHalf = std::fabs(std::sin(half));
    // A small sagitta means straight only when the tangent points forward: past a quarter turn the
    // arc is more than a semicircle, however short its chord. The sine test keeps the radius below
    // from blowing up, also when the tangent points straight back.
    if ((sagitta <= straightTol && std::fabs(half) < 0.5 * kPi) || sinHalf < 1e-14) return Line(from, to);
    const double radius = chordLength / (2.0 * sinHalf);
    const Point2d center = from + tangent.perpVector() * (half > 0.0 ? radius : -radius);
    Primitive p = Arc(center, radius, std::atan2(from.y - center.y, from.x - center.x), 2.0 * half);
    p.start = from;
    p.end = to;
    return p;
}

Point2d Primitive::pointAt(double u) const {
    // Both ends come back as stored, since evaluating an arc at its end angles would differ by
    // rounding and open gaps in a chain.
    if (u == 0.0) return start;
    if (u == 1.0) return end;
    if (!isArc) return Lerp(start, end, u);
    return center + Direction(startAngle + u * sweep) * radius;
}

Vector2d Primitive::tangentAt(double u) const {
    if (!isArc) return (end - start).normal();
    const Vector2d radial = Direction(startAngle + u * sweep);
    return sweep >= 0.0 ? radial.perpVector() : -radial.perpVector();
}

BoundBlock2d Primitive::bounds() const {
    BoundBlock2d box(start, end);
    if (!isArc) return box;
    // Every quarter-turn direction that the sweep passes adds its extreme point.
    const double lo = std::min(startAngle, startAngle + sweep), hi = std::max(startAngle, startAngle + sweep);
    // An infinite lo would leave k infinite, where adding 1 changes nothing and the loop would not
    // end.
    if (!std::isfinite(lo) || !std::isfinite(hi)) return box;
    // From π/4 to 3π/4, k starts at 1 and adds the top point, then 2 lies past hi. Four further
    // steps already cover the whole circle, so a longer sweep gains nothing from more.
    for (double k = std::ceil(lo / (0.5 * kPi)); k * 0.5 * kPi <= hi && k <= std::ceil(lo / (0.5 * kPi)) + 4; k += 1.0)
        box.extend(center + Direction(k * 0.5 * kPi) * radius);
    return box;
}

Primitive Primitive::sub(double u0, double u1) const {
    Primitive p = isArc ? Arc(center, radius, startAngle + u0 * sweep, (u1 - u0) * sweep) : *this;
    // Going through pointAt lets cuts at 0 and 1 keep the stored ends, and two pieces cut at one
    // fraction share the same point.
    p.start = pointAt(u0);
    p.end = pointAt(u1);
    return p;
}

Primitive Primitive::reversed() const {
    Primitive p = *this;
    std::swap(p.start, p.end);
    if (isArc) {
        // The reversed arc starts at the angle where this one stops, so fraction u here is 1 − u
        // there.
        p.startAngle = startAngle + sweep;
        p.sweep = -sweep;
    }
    return p;
}

double Primitive::arcFractionOf(const Point2d& p) const {
    const double span = std::fabs(sweep);
    if (!(span > 0.0)) return 0.0;
    const double angle = std::atan2(p.y - center.y, p.x - center.x);
    const double delta = NormalizeAngle((angle - startAngle) * (sweep >= 0.0 ? 1.0 : -1.0));
    if (std::isnan(delta)) return 0.0;
    const double after = delta / span;
    if (after <= 1.0) return after;
    const double before = (delta - kTwoPi) / span;
    // Outside the sweep, the nearer end decides. For an arc from 0 to π/2, a point at π has after
    // 2 and before −2, so 2 is returned; one at 3π/2 has 3 and −1, so −1 is.
    return (after - 1.0) <= -before ? after : before;
}

double Primitive::closestFraction(const Point2d& p) const {
    if (!isArc) {
        const Vector2d d = end - start;
        const double lenSq = d.lengthSqrd();
        if (!(lenSq > 0.0)) return 0.0;
        return Clamp01((p - start).dotProduct(d) / lenSq);
    }
    // All points of the arc are equally far from its centre, so any fraction would do.
    if (p.x == center.x && p.y == center.y) return 0.0;
    const double f = arcFractionOf(p);
    if (f >= 0.0 && f <= 1.0) return f;
    return p.distanceTo(start) <= p.distanceTo(end) ? 0.0 : 1.0;
}

double Primitive::distanceTo(const Point2d& p) const {
    if (isArc) {
        const double f = arcFractionOf(p);
        // Within the sweep the nearest point lies on the radius through p. At the centre the angle
        // is arbitrary, but both branches then give the radius.
        if (f >= 0.0 && f <= 1.0) return std::fabs(p.distanceTo(center) - radius);
        return std::min(p.distanceTo(start), p.distanceTo(end));
    }
    return p.distanceTo(pointAt(closestFraction(p)));
}

namespace {

// Keeps the first of any hits within eps of each other, so a touch found twice counts once, and
// ignores further points once two are held.
int AddHit(Hit hits[2], int count, const Point2d& point, double ua, double ub, double eps) {
    for (int i = 0; i < count; ++i)
        if (hits[i].point.distanceTo(point) <= eps) return count;
    if (count >= 2) return count;
    hits[count] = {point, ua, ub};
    return count + 1;
}

// A point that is (nearly) a piece: test it against the other piece.
int IntersectPoint(const Primitive& point, const Primitive& other, double eps, Hit hits[2], bool pointIsA) {
    if (other.distanceTo(point.start) > eps) return 0;
    const double u = other.closestFraction(point.start);
    hits[0] = pointIsA ? Hit{point.start, 0.0, u} : Hit{point.start, u, 0.0};
    return 1;
}

int IntersectLines(const Primitive& a, const Primitive& b, double eps, Hit hits[2]) {
    const Vector2d da = a.end - a.start, db = b.end - b.start;
    const double la = da.length(), lb = db.length();
    // Intersect has already sent pieces of no length elsewhere, so the divisions by la and lb are
    // sound.
    const Vector2d na = da / la;
    const double h0 = na.crossProduct(b.start - a.start), h1 = na.crossProduct(b.end - a.start);
    if (std::fabs(h0) <= eps && std::fabs(h1) <= eps) {
        // Collinear: the ends of the overlap.
        const double s0 = (b.start - a.start).dotProduct(na) / la, s1 = (b.end - a.start).dotProduct(na) / la;
        // With a from (0,0) to (10,0) and b from (6,0) to (14,0), s runs from 0.6 to 1.4 and is
        // cut to 0.6 and 1, giving hits at x = 6 and x = 10. When the pieces share just an end, lo
        // and hi coincide and AddHit merges them.
        const double lo = std::max(0.0, std::min(s0, s1)), hi = std::min(1.0, std::max(s0, s1));
        const double ea = eps / la;
        // A gap of up to eps between the ends still counts as touching, though hi is then below
        // lo.
        if (hi < lo - ea) return 0;
        int count = 0;
        for (double s : {lo, hi}) {
            const Point2d p = a.pointAt(Clamp01(s));
            count = AddHit(hits, count, p, Clamp01(s), b.closestFraction(p), eps);
        }
        return count;
    }
    const double denom = da.crossProduct(db);
    if (denom == 0.0) return 0;
    const Vector2d ac = b.start - a.start;
    const double s = ac.crossProduct(db) / denom, t = ac.crossProduct(da) / denom;
    // Dividing by each length makes the slack the same distance on both pieces: eps 0.01 on a
    // length of 10 is 0.001 of the fraction.
    const double ea = eps / la, eb = eps / lb;
    if (s < -ea || s > 1.0 + ea || t < -eb || t > 1.0 + eb) return 0;
    hits[0] = {a.pointAt(Clamp01(s)), Clamp01(s), Clamp01(t)};
    return 1;
}

int IntersectLineArc(const Primitive& line, const Primitive& arc, double eps, Hit hits[2], bool lineIsA) {
    const Vector2d d = line.end - line.start;
    const double len = d.length();
    const Vector2d u = d / len;
    const double sFoot = (arc.center - line.start).dotProduct(u);
    const Point2d foot = line.start + u * sFoot;
    const double h = foot.distanceTo(arc.center);
    if (h > arc.radius + eps) return 0;
    // The foot may lie up to eps outside the circle, which would put a negative number under the
    // root. With radius 5 and the foot 3 from the centre, the half chord is 4.
    const double halfChord = std::sqrt(std::max(0.0, arc.radius * arc.radius - h * h));
    double candidates[2];
    int n = 0;
    // Two points this close would merge anyway, so the foot stands for a touch.
    if (halfChord <= 0.5 * eps) {
        candidates[n++] = sFoot;
    } else {
        candidates[n++] = sFoot - halfChord;
        candidates[n++] = sFoot + halfChord;
    }
    const double eLine = eps / len, eArc = FractionTolerance(arc, eps);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const double s = candidates[i] / len;
        if (s < -eLine || s > 1.0 + eLine) continue;
        const Point2d p = line.pointAt(Clamp01(s));
        const double f = arc.arcFractionOf(p);
        if (f < -eArc || f > 1.0 + eArc) continue;
        count = lineIsA ? AddHit(hits, count, p, Clamp01(s), Clamp01(f), eps)
                        : AddHit(hits, count, p, Clamp01(f), Clamp01(s), eps);
    }
    return count;
}

int IntersectArcs(const Primitive& a, const Primitive& b, double eps, Hit hits[2]) {
    const Vector2d between = b.center - a.center;
    const double d = between.length();
    const double ea = FractionTolerance(a, eps), eb = FractionTolerance(b, eps);
    int count = 0;
    auto tryPoint = [&](const Point2d& p) {
        const double fa = a.arcFractionOf(p), fb = b.arcFractionOf(p);
        if (fa < -ea || fa > 1.0 + ea || fb < -eb || fb > 1.0 + eb) return;
        count = AddHit(hits, count, p, Clamp01(fa), Clamp01(fb), eps);
    };
    // Centres this close give no usable direction between them, so concentric arcs are settled
    // before dividing by d.
    if (d <= eps) {
        if (std::fabs(a.radius - b.radius) > eps) return 0;
        // The same circle: the ends of each arc that lie on the other.
        for (const Point2d& p : {b.start, b.end, a.start, a.end}) tryPoint(p);
        return count;
    }
    if (d > a.radius + b.radius + eps || d < std::fabs(a.radius - b.radius) - eps) return 0;
    const Vector2d u = between / d;
    // Distance from a's centre to the chord through both crossings. Radii 5 and 5 with centres 8
    // apart give 4, and the crossings lie 3 to either side.
    const double along = (d * d + a.radius * a.radius - b.radius * b.radius) / (2.0 * d);
    const double h = std::sqrt(std::max(0.0, a.radius * a.radius - along * along));
    const Point2d base = a.center + u * along;
    if (h <= 0.5 * eps) {
        tryPoint(base);
    } else {
        tryPoint(base + u.perpVector() * h);
        tryPoint(base - u.perpVector() * h);
    }
    return count;
}

}  // namespace

int Intersect(const Primitive& a, const Primitive& b, double eps, Hit hits[2]) {
    // Written as a negation so that a NaN length also counts as a point. The routines below divide
    // by line lengths and rely on this.
    const bool aPoint = !(a.length() > eps * 1e-3), bPoint = !(b.length() > eps * 1e-3);
    if (aPoint) return IntersectPoint(a, b, eps, hits, true);
    if (bPoint) return IntersectPoint(b, a, eps, hits, false);
    if (!a.isArc && !b.isArc) return IntersectLines(a, b, eps, hits);
    if (!a.isArc) return IntersectLineArc(a, b, eps, hits, true);
    // The line goes first in the call; the flag puts the fractions back in the caller's order.
    if (!b.isArc) return IntersectLineArc(b, a, eps, hits, false);
    return IntersectArcs(a, b, eps, hits);
}

namespace {

double LineArcInteriorDistance(const Primitive& line, const Primitive& arc) {
    const Vector2d d = line.end - line.start;
    const double len = d.length();
    if (!(len > 0.0)) return INFINITY;
    // A nearest pair away from all ends must be square to both pieces, so the candidates on the
    // arc lie on the line's normal through the centre. Infinity means there is none, leaving the
    // end distances to decide.
    const Vector2d n = (d / len).perpVector();
    double best = INFINITY;
    for (double sign : {1.0, -1.0}) {
        const Point2d q = arc.center + n * (sign * arc.radius);
        const double f = arc.arcFractionOf(q);
        if (f < 0.0 || f > 1.0) continue;
        const double s = (q - line.start).dotProduct(d) / (len * len);
        if (s < 0.0 || s > 1.0) continue;
        best = std::min(best, std::fabs((q - line.start).dotProduct(n)));
    }
    return best;
}

double ArcArcInteriorDistance(const Primitive& a, const Primitive& b) {
    const Vector2d between = b.center - a.center;
    const double d = between.length();
    if (!(d > 0.0)) {
        // Concentric: radial pairs exist wherever the angular ranges overlap.
        const bool overlap = (b.arcFractionOf(a.start) >= 0.0 && b.arcFractionOf(a.start) <= 1.0) ||
                             (a.arcFractionOf(b.start) >= 0.0 && a.arcFractionOf(b.start) <= 1.0);
        // If two angular ranges overlap, the start of at least one lies in the other, so testing
        // the starts is enough.
        return overlap ? std::fabs(a.radius - b.radius) : INFINITY;
    }
    const Vector2d u = between / d;
    double best = INFINITY;
    for (double sa : {1.0, -1.0})
        for (double sb : {1.0, -1.0}) {
            // Candidates lie on the line through both centres. Circles side by side are nearest
            // with opposite signs, nested ones with equal signs; the other combinations are real
            // distances too and cannot make the minimum too small.
            const Point2d p = a.center + u * (sa * a.radius), q = b.center + u * (sb * b.radius);
            const double fa = a.arcFractionOf(p), fb = b.arcFractionOf(q);
            if (fa < 0.0 || fa > 1.0 || fb < 0.0 || fb > 1.0) continue;
            best = std::min(best, p.distanceTo(q));
        }
    return best;
}

}  // namespace

double Distance(const Primitive& a, const Primitive& b, double eps) {
    Hit hits[2];
    // Crossing pieces must be caught first, as the ends and normals measured below can all be
    // apart where the pieces cross. Gaps that Intersect accepts within eps also come out as 0.
    if (Intersect(a, b, eps, hits) > 0) return 0.0;
    double best = std::min({b.distanceTo(a.start), b.distanceTo(a.end), a.distanceTo(b.start), a.distanceTo(b.end)});
    if (a.isArc && b.isArc)
        best = std::min(best, ArcArcInteriorDistance(a, b));
    else if (a.isArc)
        best = std::min(best, LineArcInteriorDistance(b, a));
    else if (b.isArc)
        best = std::min(best, LineArcInteriorDistance(a, b));
    return best;
}

namespace {

// Turning back by a quarter turn is turning on by three.
Point2d OutOfRayFrame(const Point2d& p, RayDirection direction) {
    // Indexed by the enum's value, so the order must follow RayDirection's.
    constexpr RayDirection kBack[] = {RayDirection::kPlusX, RayDirection::kMinusY, RayDirection::kMinusX,
                                      RayDirection::kPlusY};
    return IntoRayFrame(p, kBack[static_cast<int>(direction)]);
}

}  // namespace

int ArcRayCrossings(const Primitive& piece, const Point2d& point, RayDirection direction) {
    const Point2d p = IntoRayFrame(point, direction);
    const Point2d center = IntoRayFrame(piece.center, direction);
    const double dy = p.y - center.y;
    // A ray that just touches the circle does not change sides, so it counts nothing.
    if (!(std::fabs(dy) < piece.radius)) return 0;
    const double half = std::sqrt(piece.radius * piece.radius - dy * dy);
    int count = 0;
    // For a full counter-clockwise circle of radius 5 about the origin, a ray towards +x from
    // (0,3) meets x = 4 alone and counts 1; from (−10,3) it also meets x = −4 and the two cancel.
    for (double dx : {-half, half}) {
        const Point2d q{center.x + dx, p.y};
        if (q.x <= p.x) continue;
        // The piece's angles are not turned with the frame, so q goes back to the original one
        // first.
        const double f = piece.arcFractionOf(OutOfRayFrame(q, direction));
        if (f < 0.0 || f >= 1.0) continue;
        // The y component of the direction of travel at q decides the sense of the crossing.
        count += (dx > 0.0) == (piece.sweep > 0.0) ? 1 : -1;
    }
    return count;
}

}  // namespace ge::detail
