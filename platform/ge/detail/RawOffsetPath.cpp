#include "platform/ge/detail/RawOffsetPath.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "platform/ge/detail/Numeric.h"

namespace ge::detail {

namespace {

// An inside corner of an open chain whose offsets do not meet, chamfered or extended, turns by
// more than this (the sine of an eighth of a turn): a corner of the contour, round which GEOS's
// buffer holds only what the closing segment cuts off towards the vertex, and its edge (and the
// offset) runs along that segment between the short pieces' bands. A gentler one is a bend of a
// curve drawn in short sides, as a route reader hands over an arc: the disk of the distance about
// the vertex stands in for the curve's own offset there, which no tool of that size can reach.
constexpr double kSharpInsideTurnSine = 0.7071;

class RawPathBuilder {
public:
    RawPathBuilder(const PrimitiveChain& source, const OffsetSettings& settings, RawOffsetPath& path)
        : src_(source.pieces), closed_(source.closed), d_(settings.distance), corner_(settings.corner),
          eps_(settings.eps), path_(path) {}

    void build();

private:
    size_t expectedPieceCount() const;
    std::optional<Primitive> offsetPiece(const Primitive& piece) const;
    const std::optional<Primitive>& offsetOf(int i);
    void addPiece(int i);
    void add(const Primitive& geom, int origin, bool mustDrop, int exemptA = -1, int exemptB = -1);
    void addCorner(int in, int out);
    void addConvexCorner(const Point2d& a, const Point2d& b, const Point2d& vertex, int in, int out);
    void addFillet(const Point2d& a, const Point2d& b, const Point2d& vertex, int in, int out);
    void addMitre(const Point2d& a, const Point2d& b, const Point2d& vertex, int in, int out);
    void addThroughVertex(const Point2d& a, const Point2d& vertex, const Point2d& b, int in, int out);
    void addConnector(const Point2d& from, const Point2d& to, int in, int out);
    void addCornerPolygon(int in, std::initializer_list<Point2d> polygon);
    void addNearTangentJoin(const Point2d& a, const Point2d& b, const Point2d& vertex, int in, int out);
    bool trimAtCrossing(int in, int out, const Point2d& vertex);
    bool lengthenToTip(int in, int out, const Point2d& tip);

    struct PendingStart {
        int piece;
        double fraction;
        Point2d point;
    };

    const std::vector<Primitive>& src_;
    bool closed_;
    double d_;
    OffsetCrvExtType corner_;
    double eps_;
    RawOffsetPath& path_;
    // The last few source pieces' own offsets, each asked for by the corners on both sides of it:
    // a list of them all would be a tenth of a large offset's memory.
    struct KnownOffset {
        int piece = -1;
        std::optional<Primitive> offset;
    };
    KnownOffset known_[3];
    int nextKnown_ = 0;
    std::optional<PendingStart> pendingStart_;  // where the next offset begins after a trim
    // A line's offset that begins at the tip of the mitre before it, lengthened back to it, and
    // the source piece at whose end that corner lies.
    struct TipStart {
        int piece;
        Point2d tip;
        int corner;
    };
    std::optional<TipStart> tipStart_;
};

std::optional<Primitive> RawPathBuilder::offsetPiece(const Primitive& piece) const {
    if (!piece.isArc) {
        const Vector2d normal = piece.startTangent().perpVector() * d_;
        return Primitive::Line(piece.start + normal, piece.end + normal);
    }
    // Left of a counter-clockwise arc is its centre side.
    const double radius = piece.radius - (piece.sweep >= 0.0 ? d_ : -d_);
    if (!(radius > eps_)) return std::nullopt;
    return Primitive::Arc(piece.center, radius, piece.startAngle, piece.sweep);
}

const std::optional<Primitive>& RawPathBuilder::offsetOf(int i) {
    for (const KnownOffset& known : known_)
        if (known.piece == i) return known.offset;
    KnownOffset& slot = known_[nextKnown_];
    nextKnown_ = (nextKnown_ + 1) % static_cast<int>(std::size(known_));
    slot = {i, offsetPiece(src_[i])};
    return slot.offset;
}

void RawPathBuilder::add(const Primitive& geom, int origin, bool mustDrop, int exemptA, int exemptB) {
    Primitive piece = geom;
    if (!path_.pieces.empty()) piece.start = path_.pieces.back().geom.end;  // keep the path connected
    if (!(piece.length() > 0.0)) return;
    path_.pieces.push_back({piece, origin, exemptA, exemptB, mustDrop});
}

void RawPathBuilder::addPiece(int i) {
    if (!offsetOf(i)) {
        add(Primitive::Line(src_[i].start, src_[i].end), -1, true);
        return;
    }
    Primitive piece = *offsetOf(i);
    if (pendingStart_ && pendingStart_->piece == i) {
        piece = piece.sub(pendingStart_->fraction, 1.0);
        piece.start = pendingStart_->point;
    }
    pendingStart_.reset();
    int exempt = -1;
    if (tipStart_ && tipStart_->piece == i) {
        piece.start = tipStart_->tip;
        exempt = tipStart_->corner;
    }
    tipStart_.reset();
    add(piece, i, false, exempt);
}

void RawPathBuilder::build() {
    const int n = static_cast<int>(src_.size());
    path_.pieces.clear();
    path_.corners.clear();
    path_.reachedVertex.assign(src_.size(), 0);
    path_.cornerAfter.assign(src_.size(), -1);
    // A new list's memory is touched once: on a large contour, memory fresh from the system costs
    // more than the offset's arithmetic.
    path_.pieces.reserve(expectedPieceCount());
    for (int i = 0; i < n; ++i) {
        addPiece(i);
        if (i + 1 < n)
            addCorner(i, i + 1);
        else if (closed_)
            addCorner(i, 0);
    }
    if (closed_ && !path_.pieces.empty()) path_.pieces.back().geom.end = path_.pieces.front().geom.start;
}

// The offset of every source piece and what its corners most likely add: a list that outgrows
// its reserve is moved whole, and one reserved for the most any corner could add holds twice what
// the offset of a large polygon needs. A corner that turns towards the offset side adds nothing
// where the offsets cross before their far ends, else its connectors through the vertex.
size_t RawPathBuilder::expectedPieceCount() const {
    const int n = static_cast<int>(src_.size());
    const bool round = corner_ == OffsetCrvExtType::kFillet;
    size_t count = src_.size() + 1;
    for (int in = 0; in < (closed_ ? n : n - 1); ++in) {
        const int out = (in + 1) % n;
        const Vector2d tIn = src_[in].endTangent(), tOut = src_[out].startTangent();
        const double cross = tIn.crossProduct(tOut), dot = tIn.dotProduct(tOut);
        if (d_ > 0.0 ? cross < 0.0 : cross > 0.0) {
            // A mitre whose tip lies past the limit (|d| / cos(turn / 2) from the vertex) is cut off.
            const bool cutOff = (1.0 + dot) * kMitreLimit * kMitreLimit < 2.0;
            count += corner_ != OffsetCrvExtType::kExtend ? 1 : cutOff ? 3 : src_[in].isArc + src_[out].isArc;
            continue;
        }
        // Each offset is cut back by |d|·tan(turn / 2) to where they cross.
        const double cutBack = std::fabs(d_) * std::fabs(cross) / (1.0 + dot);
        if (!(cutBack < std::min(src_[in].length(), src_[out].length()))) count += round ? 2 : 3;
    }
    return count;
}

void RawPathBuilder::addCorner(int in, int out) {
    const Point2d vertex = src_[in].end;
    const Point2d a = path_.pieces.empty() ? vertex : path_.pieces.back().geom.end;
    const Point2d b = offsetOf(out) ? offsetOf(out)->start : src_[out].start;
    if (a.distanceTo(b) <= eps_) {
        if (out == 0 && !path_.pieces.empty()) path_.pieces.front().geom.start = a;
        return;
    }
    if (!offsetOf(in) || !offsetOf(out)) {
        path_.reachedVertex[in] = 1;
        return addThroughVertex(a, vertex, b, in, out);
    }
    const Vector2d tIn = src_[in].endTangent(), tOut = src_[out].startTangent();
    const double cross = tIn.crossProduct(tOut), dot = tIn.dotProduct(tOut);
    // Only the turn's sign and whether it reverses the path count: below a right angle the cross
    // product has the turn's sign, so the angle is worked out only for sharper turns.
    const double turn = dot > 0.0 ? cross : std::atan2(cross, dot);
    // Below this turn every corner piece lies within a quarter of eps of the straight join (the
    // mitre's tip stands |d|·turn²/4 off it), while their construction is ill-conditioned.
    if (std::fabs(turn) <= std::sqrt(eps_ / std::fabs(d_))) return addNearTangentJoin(a, b, vertex, in, out);
    const bool convex = (d_ > 0.0 ? turn < 0.0 : turn > 0.0) || std::fabs(turn) > kPi - 1e-9;
    if (convex) return addConvexCorner(a, b, vertex, in, out);
    if (trimAtCrossing(in, out, vertex)) return;
    // Where the offsets cross, the bands hold all that lies between them and the vertex.
    const bool sharp = dot <= 0.0 || std::fabs(cross) > kSharpInsideTurnSine;
    if (!closed_ && corner_ != OffsetCrvExtType::kFillet && sharp)
        addCornerPolygon(in, {vertex, Lerp(a, vertex, 0.5), Lerp(b, vertex, 0.5)});
    else
        path_.reachedVertex[in] = 1;
    addThroughVertex(a, vertex, b, in, out);
}

void RawPathBuilder::addConvexCorner(const Point2d& a, const Point2d& b, const Point2d& vertex, int in, int out) {
    switch (corner_) {
    case OffsetCrvExtType::kChamfer:
        addCornerPolygon(in, {vertex, a, b});
        add(Primitive::Line(a, b), -1, false, in, out);
        break;
    case OffsetCrvExtType::kExtend:
        addMitre(a, b, vertex, in, out);
        break;
    case OffsetCrvExtType::kFillet:
    default:
        addFillet(a, b, vertex, in, out);
        break;
    }
}

void RawPathBuilder::addFillet(const Point2d& a, const Point2d& b, const Point2d& vertex, int in, int out) {
    add(Primitive::CornerArc(a, b, vertex, d_), -1, false, in, out);
}

void RawPathBuilder::addMitre(const Point2d& a, const Point2d& b, const Point2d& vertex, int in, int out) {
    const Vector2d tIn = src_[in].endTangent(), tOut = src_[out].startTangent();
    const double limit = kMitreLimit * std::fabs(d_);
    // Outward direction of the corner: halfway between the two offset directions.
    Vector2d outward = ((a - vertex).normal() + (b - vertex).normal()).normal();
    if (outward.isZeroLength()) outward = tIn;
    const double denom = tIn.crossProduct(tOut);
    if (std::fabs(denom) > 1e-12) {
        const Point2d tip = a + tIn * ((b - a).crossProduct(tOut) / denom);
        if ((tip - a).dotProduct(tIn) >= 0.0 && (tip - vertex).dotProduct(outward) <= limit) {
            addCornerPolygon(in, {vertex, a, tip, b});
            if (!lengthenToTip(in, out, tip)) add(Primitive::Line(a, tip), -1, false, in, out);
            if (!src_[out].isArc && !(closed_ && out == 0))
                tipStart_ = TipStart{out, tip, in};
            else
                add(Primitive::Line(tip, b), -1, false, in, out);
            return;
        }
    }
    // Cut the tip off square to the outward direction at the limit.
    const double alongIn = tIn.dotProduct(outward), alongOut = tOut.dotProduct(outward);
    if (alongIn <= 1e-12 || alongOut >= -1e-12) {
        addCornerPolygon(in, {vertex, a, b});
        add(Primitive::Line(a, b), -1, false, in, out);
        return;
    }
    const Point2d p1 = a + tIn * ((limit - (a - vertex).dotProduct(outward)) / alongIn);
    const Point2d p2 = b + tOut * ((limit - (b - vertex).dotProduct(outward)) / alongOut);
    addCornerPolygon(in, {vertex, a, p1, p2, b});
    add(Primitive::Line(a, p1), -1, false, in, out);
    add(Primitive::Line(p1, p2), -1, false, in, out);
    add(Primitive::Line(p2, b), -1, false, in, out);
}

// A mitre's sides run on along the offsets of the pieces either side of it: a line's offset is
// lengthened to the tip rather than followed by a side of its own, as it would be in the end.
// The offset of a curve drawn in short lines is then one piece per side, not three. The
// lengthened offset comes close to the source piece across the corner, as the side would.
bool RawPathBuilder::lengthenToTip(int in, int out, const Point2d& tip) {
    if (src_[in].isArc || path_.pieces.empty() || path_.pieces.back().origin != in) return false;
    path_.pieces.back().geom.end = tip;
    path_.pieces.back().exemptB = out;
    return true;
}

// Round corners: along the perpendiculars at the ends of the two pieces through the vertex.
// Chamfered and extended corners: by a closing segment between the midpoints of those
// perpendiculars, as GEOS's buffer does. Both lie inside the offset area nearly always; where
// short pieces leave a notch, a bit of them is its edge and stays.
void RawPathBuilder::addCornerPolygon(int in, std::initializer_list<Point2d> polygon) {
    path_.cornerAfter[in] = path_.corners.size();
    path_.corners.add(polygon);
}

void RawPathBuilder::addConnector(const Point2d& from, const Point2d& to, int in, int out) {
    const size_t before = path_.pieces.size();
    add(Primitive::Line(from, to), -1, false);
    if (path_.pieces.size() > before) {
        path_.pieces.back().vertexIn = in;
        path_.pieces.back().vertexOut = out;
    }
}

void RawPathBuilder::addThroughVertex(const Point2d& a, const Point2d& vertex, const Point2d& b, int in, int out) {
    if (corner_ == OffsetCrvExtType::kFillet) {
        addConnector(a, vertex, in, out);
        addConnector(vertex, b, in, out);
        return;
    }
    const Point2d nearA = Lerp(a, vertex, 0.5), nearB = Lerp(b, vertex, 0.5);
    addConnector(a, nearA, in, out);
    addConnector(nearA, nearB, in, out);
    addConnector(nearB, b, in, out);
}

// Where the pieces meet at a tangent but for a sliver of angle, the two offsets run side by side
// for |d|·turn, a few ulps apart across. Their crossing and the mitre's tip, found by intersecting
// such nearly parallel pieces, can land anywhere along them: an ulp across is ulp/turn along,
// which put tips beyond the next piece's start or millions of units away, and lost crossings
// left notches towards the corner. So the corner is joined without them: where the outgoing
// offset starts behind the incoming one's end (the offsets overlap), the incoming one is cut
// back to the foot of that start; where it starts ahead, a straight piece bridges the gap.
void RawPathBuilder::addNearTangentJoin(const Point2d& a, const Point2d& b, const Point2d& vertex, int in, int out) {
    if (!path_.pieces.empty() && path_.pieces.back().origin == in) {
        Primitive& before = path_.pieces.back().geom;
        const double u = before.closestFraction(b);
        if (u < 1.0 && u * before.length() > eps_) {
            before = before.sub(0.0, u);
            before.end = b;
            return;
        }
    }
    addCornerPolygon(in, {vertex, a, b});
    add(Primitive::Line(a, b), -1, false, in, out);
}

// Both offsets are cut back to their crossing nearest the corner, when they cross before their
// far ends.
bool RawPathBuilder::trimAtCrossing(int in, int out, const Point2d& vertex) {
    std::vector<RawPiece>& pieces = path_.pieces;
    if (pieces.empty() || pieces.back().origin != in) return false;
    const bool wrap = closed_ && out == 0;
    if (wrap && (pieces.front().origin != 0 || pieces.size() < 2)) return false;
    const Primitive before = pieces.back().geom;
    const Primitive after = wrap ? pieces.front().geom : *offsetOf(out);
    Hit hits[2];
    const int count = Intersect(before, after, eps_, hits);
    const Hit* best = nullptr;
    for (int h = 0; h < count; ++h) {
        if (!(hits[h].ua * before.length() > eps_) || !((1.0 - hits[h].ub) * after.length() > eps_)) continue;
        if (!best || hits[h].point.distanceTo(vertex) < best->point.distanceTo(vertex)) best = &hits[h];
    }
    if (!best) return false;
    pieces.back().geom = before.sub(0.0, best->ua);
    pieces.back().geom.end = best->point;
    if (wrap) {
        pieces.front().geom = after.sub(best->ub, 1.0);
        pieces.front().geom.start = best->point;
    } else {
        pendingStart_ = PendingStart{out, best->ub, best->point};
    }
    return true;
}

}  // namespace

void BuildRawOffsetPath(const PrimitiveChain& source, const OffsetSettings& settings, RawOffsetPath& path) {
    RawPathBuilder(source, settings, path).build();
}

}  // namespace ge::detail
