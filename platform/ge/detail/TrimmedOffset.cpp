#include "platform/ge/detail/TrimmedOffset.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/ge/detail/BoxTree.h"
#include "platform/ge/detail/Numeric.h"
#include "platform/ge/detail/SweptRegion.h"

namespace ge::detail {

namespace {

// One piece of the raw offset path.
struct RawPiece {
    Primitive geom;
    int origin = -1;          // the source piece it offsets; -1 for corner and connector pieces
    int exemptA = -1;         // source pieces a corner piece may come close to
    int exemptB = -1;
    bool mustDrop = false;    // the chord of a collapsed arc: never part of the result
};

struct Split {
    double pos;               // piece index + fraction along it
    Point2d point;
};

// A stretch of the raw path between two cuts.
struct Slice {
    std::vector<Primitive> pieces;
    std::vector<int> raw;     // raw piece of each entry of pieces
    Point2d startPoint;
    Point2d endPoint;
    double startPos = 0.0;
    bool valid = false;
    bool used = false;
};

class OffsetBuilder {
public:
    OffsetBuilder(const PrimitiveChain& source, const OffsetSettings& settings)
        : src_(source.pieces), closed_(source.closed), d_(settings.distance), corner_(settings.corner),
          eps_(settings.eps) {}

    std::vector<PrimitiveChain> run();

private:
    std::optional<Primitive> offsetPiece(const Primitive& piece) const;
    void buildRawPath();
    void addRaw(const Primitive& geom, int origin, bool mustDrop, int exemptA = -1, int exemptB = -1);
    void addCorner(int in, int out);
    void addConvexCorner(const Point2d& a, const Point2d& b, const Point2d& vertex, int in, int out);
    void addMitre(const Point2d& a, const Point2d& b, const Point2d& vertex, int in, int out);
    void addThroughVertex(const Point2d& a, const Point2d& vertex, const Point2d& b);
    bool trimAtCrossing(int in, int out, const Point2d& vertex);

    void findSplits();
    void addSplit(int piece, double u, const Point2d& point);
    bool areAdjacent(int i, int j, Point2d& shared) const;
    void makeSlices();
    void appendSlice(const Split& from, const Split& to);
    void validateSlices();
    bool pieceIsValid(const Primitive& piece, int rawIndex, const BoxTree& tree) const;
    void validateAgainstRegion();
    void validateByWinding();
    void dropOverlaps();
    std::vector<PrimitiveChain> stitch();
    int successor(int slice) const;
    PrimitiveChain finishChain(const std::vector<int>& slices, bool closed) const;

    const std::vector<Primitive>& src_;
    bool closed_;
    double d_;
    OffsetCrvExtType corner_;
    double eps_;
    std::vector<std::optional<Primitive>> offsets_;
    struct PendingStart {
        int piece;
        double fraction;
        Point2d point;
    };
    std::optional<PendingStart> pendingStart_;  // where the next raw offset begins after a trim
    std::vector<RawPiece> raw_;
    std::vector<std::vector<Point2d>> corners_;  // polygons closed off by chamfer and mitre pieces
    std::vector<Split> splits_;
    std::vector<Slice> slices_;
    std::vector<int> byStartX_;  // valid slices by the x of their start
};

// --- raw path

std::optional<Primitive> OffsetBuilder::offsetPiece(const Primitive& piece) const {
    if (!piece.isArc) {
        const Vector2d normal = piece.startTangent().perpVector() * d_;
        return Primitive::Line(piece.start + normal, piece.end + normal);
    }
    // Left of a counter-clockwise arc is its centre side.
    const double radius = piece.radius - (piece.sweep >= 0.0 ? d_ : -d_);
    if (!(radius > eps_)) return std::nullopt;
    return Primitive::Arc(piece.center, radius, piece.startAngle, piece.sweep);
}

void OffsetBuilder::addRaw(const Primitive& geom, int origin, bool mustDrop, int exemptA, int exemptB) {
    Primitive piece = geom;
    if (!raw_.empty()) piece.start = raw_.back().geom.end;  // keep the path exactly connected
    if (!(piece.length() > 0.0)) return;
    raw_.push_back({piece, origin, exemptA, exemptB, mustDrop});
}

void OffsetBuilder::buildRawPath() {
    const int n = static_cast<int>(src_.size());
    offsets_.clear();
    for (const Primitive& piece : src_) offsets_.push_back(offsetPiece(piece));
    for (int i = 0; i < n; ++i) {
        if (offsets_[i]) {
            Primitive piece = *offsets_[i];
            if (pendingStart_ && pendingStart_->piece == i) {
                piece = piece.sub(pendingStart_->fraction, 1.0);
                piece.start = pendingStart_->point;
            }
            pendingStart_.reset();
            addRaw(piece, i, false);
        } else {
            addRaw(Primitive::Line(src_[i].start, src_[i].end), -1, true);
        }
        if (i + 1 < n) addCorner(i, i + 1);
        else if (closed_) addCorner(i, 0);
    }
    if (closed_ && !raw_.empty()) raw_.back().geom.end = raw_.front().geom.start;
}

void OffsetBuilder::addCorner(int in, int out) {
    const Point2d vertex = src_[in].end;
    const Point2d a = raw_.empty() ? vertex : raw_.back().geom.end;
    const Point2d b = offsets_[out] ? offsets_[out]->start : src_[out].start;
    if (a.distanceTo(b) <= eps_) {
        if (out == 0 && !raw_.empty()) raw_.front().geom.start = a;
        return;
    }
    if (!offsets_[in] || !offsets_[out]) return addThroughVertex(a, vertex, b);
    const Vector2d tIn = src_[in].endTangent(), tOut = src_[out].startTangent();
    const double turn = std::atan2(tIn.crossProduct(tOut), tIn.dotProduct(tOut));
    const bool convex = (d_ > 0.0 ? turn < 0.0 : turn > 0.0) || std::fabs(turn) > kPi - 1e-9;
    if (!convex) {
        if (trimAtCrossing(in, out, vertex)) return;
        return addThroughVertex(a, vertex, b);
    }
    addConvexCorner(a, b, vertex, in, out);
}

void OffsetBuilder::addConvexCorner(const Point2d& a, const Point2d& b, const Point2d& vertex, int in, int out) {
    switch (corner_) {
    case OffsetCrvExtType::kChamfer:
        corners_.push_back({vertex, a, b});
        addRaw(Primitive::Line(a, b), -1, false, in, out);
        break;
    case OffsetCrvExtType::kExtend: addMitre(a, b, vertex, in, out); break;
    case OffsetCrvExtType::kFillet:
    default: {
        const Vector2d va = a - vertex, vb = b - vertex;
        double sweep = std::atan2(va.crossProduct(vb), va.dotProduct(vb));
        // The corner arc always turns the way the path turns round the corner.
        if (d_ > 0.0 && sweep > 0.0) sweep -= kTwoPi;
        if (d_ < 0.0 && sweep < 0.0) sweep += kTwoPi;
        Primitive arc = Primitive::Arc(vertex, std::fabs(d_), std::atan2(va.y, va.x), sweep);
        arc.start = a;
        arc.end = b;
        addRaw(arc, -1, false, in, out);
        break;
    }
    }
}

void OffsetBuilder::addMitre(const Point2d& a, const Point2d& b, const Point2d& vertex, int in, int out) {
    const Vector2d tIn = src_[in].endTangent(), tOut = src_[out].startTangent();
    const double limit = kMitreLimit * std::fabs(d_);
    // Outward direction of the corner: halfway between the two offset directions.
    Vector2d outward = ((a - vertex).normal() + (b - vertex).normal()).normal();
    if (outward.isZeroLength()) outward = tIn;
    const double denom = tIn.crossProduct(tOut);
    if (std::fabs(denom) > 1e-12) {
        const double t = (b - a).crossProduct(tOut) / denom;
        const Point2d tip = a + tIn * t;
        if (t >= 0.0 && (tip - vertex).dotProduct(outward) <= limit) {
            corners_.push_back({vertex, a, tip, b});
            addRaw(Primitive::Line(a, tip), -1, false, in, out);
            addRaw(Primitive::Line(tip, b), -1, false, in, out);
            return;
        }
    }
    // Cut the tip off square to the outward direction at the limit.
    const double alongIn = tIn.dotProduct(outward), alongOut = tOut.dotProduct(outward);
    if (alongIn <= 1e-12 || alongOut >= -1e-12) {
        corners_.push_back({vertex, a, b});
        addRaw(Primitive::Line(a, b), -1, false, in, out);
        return;
    }
    const Point2d p1 = a + tIn * ((limit - (a - vertex).dotProduct(outward)) / alongIn);
    const Point2d p2 = b + tOut * ((limit - (b - vertex).dotProduct(outward)) / alongOut);
    corners_.push_back({vertex, a, p1, p2, b});
    addRaw(Primitive::Line(a, p1), -1, false, in, out);
    addRaw(Primitive::Line(p1, p2), -1, false, in, out);
    addRaw(Primitive::Line(p2, b), -1, false, in, out);
}

// Where the curve turns towards the offset side and the two offsets cross, both are cut back
// to the crossing (the crossing nearest the corner, when arcs cross twice).
bool OffsetBuilder::trimAtCrossing(int in, int out, const Point2d& vertex) {
    if (raw_.empty() || raw_.back().origin != in) return false;
    const bool wrap = closed_ && out == 0;
    if (wrap && (raw_.front().origin != 0 || raw_.size() < 2)) return false;
    const Primitive& before = raw_.back().geom;
    const Primitive after = wrap ? raw_.front().geom : *offsets_[out];
    Hit hits[2];
    const int count = Intersect(before, after, eps_, hits);
    const Hit* best = nullptr;
    for (int h = 0; h < count; ++h) {
        // Both pieces must keep some length: a crossing at their far ends is no local trim.
        if (!(hits[h].ua * before.length() > eps_) || !((1.0 - hits[h].ub) * after.length() > eps_)) continue;
        if (!best || hits[h].point.distanceTo(vertex) < best->point.distanceTo(vertex)) best = &hits[h];
    }
    if (!best) return false;
    const Hit hit = *best;
    raw_.back().geom = before.sub(0.0, hit.ua);
    raw_.back().geom.end = hit.point;
    if (wrap) {
        raw_.front().geom = after.sub(hit.ub, 1.0);
        raw_.front().geom.start = hit.point;
    } else {
        pendingStart_ = PendingStart{out, hit.ub, hit.point};
    }
    return true;
}

// Where the offsets of two pieces overlap, the path closes the corner by way of the vertex:
// with round corners through the vertex itself, along the perpendiculars at the ends of the
// pieces; with chamfered or extended corners, as GEOS's buffer does, by a closing segment
// between the midpoints of those perpendiculars. Both lie inside the offset area nearly always;
// where short pieces leave a notch, a bit of them is its edge and stays.
void OffsetBuilder::addThroughVertex(const Point2d& a, const Point2d& vertex, const Point2d& b) {
    if (corner_ == OffsetCrvExtType::kFillet) {
        addRaw(Primitive::Line(a, vertex), -1, false);
        addRaw(Primitive::Line(vertex, b), -1, false);
        return;
    }
    const Point2d nearA = Lerp(a, vertex, 0.5), nearB = Lerp(b, vertex, 0.5);
    addRaw(Primitive::Line(a, nearA), -1, false);
    addRaw(Primitive::Line(nearA, nearB), -1, false);
    addRaw(Primitive::Line(nearB, b), -1, false);
}

// --- cutting the path where it crosses itself

bool OffsetBuilder::areAdjacent(int i, int j, Point2d& shared) const {
    const int n = static_cast<int>(raw_.size());
    if (j == i + 1) {
        shared = raw_[i].geom.end;
        return true;
    }
    if (closed_ && i == 0 && j == n - 1) {
        shared = raw_[0].geom.start;
        return true;
    }
    return false;
}

void OffsetBuilder::addSplit(int piece, double u, const Point2d& point) {
    const int n = static_cast<int>(raw_.size());
    const Primitive& geom = raw_[piece].geom;
    const double len = geom.length();
    if (u * len <= eps_) {
        splits_.push_back({static_cast<double>(piece), point});
    } else if ((1.0 - u) * len <= eps_) {
        const int next = piece + 1;
        splits_.push_back({static_cast<double>(closed_ && next == n ? 0 : next), point});
    } else {
        splits_.push_back({piece + u, point});
    }
}

void OffsetBuilder::findSplits() {
    const int n = static_cast<int>(raw_.size());
    std::vector<BoundBlock2d> boxes;
    boxes.reserve(n);
    for (const RawPiece& piece : raw_) boxes.push_back(piece.geom.bounds().swell(eps_));
    const BoxTree tree(boxes);
    for (int i = 0; i < n; ++i) {
        tree.query(boxes[i], [&](int j) {
            if (j <= i) return;
            Hit hits[2];
            const int count = Intersect(raw_[i].geom, raw_[j].geom, eps_, hits);
            Point2d shared;
            const bool adjacent = areAdjacent(i, j, shared);
            for (int h = 0; h < count; ++h) {
                if (adjacent && hits[h].point.distanceTo(shared) <= 8.0 * eps_) continue;
                addSplit(i, hits[h].ua, hits[h].point);
                addSplit(j, hits[h].ub, hits[h].point);
            }
        });
    }
    if (closed_) return;
    // Around the open ends the offset may swing to the other side: cut where it does.
    for (const Point2d& end : {src_.front().start, src_.back().end}) {
        const Primitive circle = Primitive::Arc(end, std::fabs(d_), 0.0, kTwoPi);
        tree.query(circle.bounds().swell(eps_), [&](int j) {
            Hit hits[2];
            const int count = Intersect(raw_[j].geom, circle, eps_, hits);
            for (int h = 0; h < count; ++h) addSplit(j, hits[h].ua, hits[h].point);
        });
    }
}

void OffsetBuilder::appendSlice(const Split& from, const Split& to) {
    const int n = static_cast<int>(raw_.size());
    Slice slice;
    slice.startPoint = from.point;
    slice.endPoint = to.point;
    slice.startPos = from.pos;
    double endPos = to.pos;
    if (endPos <= from.pos) endPos += n;  // wraps round a closed path
    int k = static_cast<int>(std::floor(from.pos));
    double u0 = from.pos - k;
    while (true) {
        const double u1 = std::min(1.0, endPos - k);
        if (u1 > u0) {
            slice.pieces.push_back(raw_[k % n].geom.sub(u0, u1));
            slice.raw.push_back(k % n);
        }
        if (endPos - k <= 1.0) break;
        ++k;
        u0 = 0.0;
    }
    if (slice.pieces.empty()) return;
    slice.pieces.front().start = from.point;
    slice.pieces.back().end = to.point;
    slices_.push_back(std::move(slice));
}

void OffsetBuilder::makeSlices() {
    const int n = static_cast<int>(raw_.size());
    std::sort(splits_.begin(), splits_.end(), [](const Split& a, const Split& b) { return a.pos < b.pos; });
    std::vector<Split> cuts;
    for (const Split& s : splits_) {
        if (!cuts.empty()) {
            const Split& last = cuts.back();
            const int piece = static_cast<int>(std::floor(last.pos));
            const double gap = (s.pos - last.pos) * raw_[std::min(piece, n - 1)].geom.length();
            if (std::floor(s.pos) == piece && gap <= eps_) continue;
        }
        cuts.push_back(s);
    }
    if (!closed_) {
        cuts.insert(cuts.begin(), Split{0.0, raw_.front().geom.start});
        cuts.push_back(Split{static_cast<double>(n), raw_.back().geom.end});
        for (size_t i = 0; i + 1 < cuts.size(); ++i)
            if (cuts[i + 1].pos > cuts[i].pos) appendSlice(cuts[i], cuts[i + 1]);
        return;
    }
    if (cuts.empty()) cuts.push_back(Split{0.0, raw_.front().geom.start});
    for (size_t i = 0; i < cuts.size(); ++i) appendSlice(cuts[i], cuts[(i + 1) % cuts.size()]);
}

// --- keeping what lies at the distance

bool OffsetBuilder::pieceIsValid(const Primitive& piece, int rawIndex, const BoxTree& tree) const {
    const RawPiece& origin = raw_[rawIndex];
    if (origin.mustDrop) return false;
    if (!(piece.length() > eps_)) return true;
    const double limit = std::fabs(d_) - eps_;
    bool valid = true;
    tree.query(piece.bounds().swell(std::fabs(d_)), [&](int s) {
        if (!valid || s == origin.exemptA || s == origin.exemptB) return;
        if (s == origin.origin) return;  // its own offset lies exactly at the distance
        if (Distance(piece, src_[s], eps_ * 1e-3) < limit) valid = false;
    });
    return valid;
}

void OffsetBuilder::validateSlices() {
    if (corner_ != OffsetCrvExtType::kFillet) {
        if (closed_) validateByWinding();
        else validateAgainstRegion();
    } else {
        // With round corners the swept area is everything within the distance of the source.
        std::vector<BoundBlock2d> boxes;
        boxes.reserve(src_.size());
        for (const Primitive& piece : src_) boxes.push_back(piece.bounds());
        const BoxTree tree(boxes);
        for (Slice& slice : slices_) {
            slice.valid = true;
            for (size_t i = 0; i < slice.pieces.size() && slice.valid; ++i)
                slice.valid = pieceIsValid(slice.pieces[i], slice.raw[i], tree);
        }
    }
    dropOverlaps();
}

// Chamfered or extended corners round an open chain: a stretch survives when it lies on the
// edge of the swept area, not inside it.
void OffsetBuilder::validateAgainstRegion() {
    const SweptRegion region(src_, corners_, std::fabs(d_), eps_);
    for (Slice& slice : slices_) {
        slice.valid = true;
        for (size_t i = 0; i < slice.pieces.size() && slice.valid; ++i) {
            if (raw_[slice.raw[i]].mustDrop) {
                slice.valid = false;
            } else if (slice.pieces[i].length() > eps_) {
                // A point on the seam between two parts of the area (where the perpendicular at
                // the end of one piece meets the next piece's band) is inside it too.
                const Point2d mid = slice.pieces[i].pointAt(0.5);
                const Vector2d across = slice.pieces[i].tangentAt(0.5).perpVector() * (4.0 * eps_);
                slice.valid = !region.strictlyInside(mid) &&
                              !(region.strictlyInside(mid + across) && region.strictlyInside(mid - across));
            }
        }
    }
}

// Chamfered or extended corners round a closed chain: the raw path encloses the offset area
// once and winds round its cut-off loops the other way or more than once. A stretch survives
// when it separates points the path winds round (on the area's side: left of a
// counter-clockwise source, right of a clockwise one) from points it does not.
void OffsetBuilder::validateByWinding() {
    std::vector<BoundBlock2d> boxes;
    BoundBlock2d all;
    for (const RawPiece& piece : raw_) {
        boxes.push_back(piece.geom.bounds());
        all.extend(boxes.back());
    }
    const BoxTree tree(boxes);
    const double farRight = all.maxPoint().x + 1.0;
    auto windingAt = [&](const Point2d& q) {
        int winding = 0;
        tree.query(BoundBlock2d(q, Point2d(farRight, q.y)), [&](int i) { winding += RayCrossings(raw_[i].geom, q); });
        return winding;
    };
    double area = 0.0;
    for (const Primitive& piece : src_) {
        area += piece.start.asVector().crossProduct(piece.end.asVector());
        if (piece.isArc) area += piece.radius * piece.radius * (piece.sweep - std::sin(piece.sweep));
    }
    const int orientation = area >= 0.0 ? 1 : -1;
    for (Slice& slice : slices_) {
        slice.valid = true;
        for (size_t i = 0; i < slice.pieces.size() && slice.valid; ++i) {
            if (raw_[slice.raw[i]].mustDrop) {
                slice.valid = false;
                continue;
            }
            if (!(slice.pieces[i].length() > eps_)) continue;
            const Point2d mid = slice.pieces[i].pointAt(0.5);
            const Vector2d left = slice.pieces[i].tangentAt(0.5).perpVector() * (4.0 * eps_);
            const int onLeft = orientation * windingAt(mid + left), onRight = orientation * windingAt(mid - left);
            const int areaSide = orientation > 0 ? onLeft : onRight, otherSide = orientation > 0 ? onRight : onLeft;
            slice.valid = areaSide >= 1 && otherSide <= 0;
        }
    }
}

// Raw pieces that run along one another leave the same stretch twice: keep one where they run
// the same way, and neither where they run against each other (a strip of no width).
void OffsetBuilder::dropOverlaps() {
    std::vector<BoundBlock2d> boxes;
    std::vector<std::pair<int, int>> owners;  // slice and piece of each box
    for (int s = 0; s < static_cast<int>(slices_.size()); ++s)
        if (slices_[s].valid)
            for (int i = 0; i < static_cast<int>(slices_[s].pieces.size()); ++i) {
                boxes.push_back(slices_[s].pieces[i].bounds().swell(eps_));
                owners.emplace_back(s, i);
            }
    const BoxTree tree(boxes);
    for (int s = 0; s < static_cast<int>(slices_.size()); ++s) {
        Slice& slice = slices_[s];
        if (!slice.valid) continue;
        const auto longest = std::max_element(slice.pieces.begin(), slice.pieces.end(),
                                              [](const Primitive& a, const Primitive& b) { return a.length() < b.length(); });
        if (!(longest->length() > 4.0 * eps_)) continue;
        const Point2d mid = longest->pointAt(0.5);
        const Vector2d direction = longest->tangentAt(0.5);
        BoundBlock2d probe;
        probe.extend(mid);
        std::vector<int> along;
        bool against = false;
        tree.query(probe, [&](int box) {
            const auto [other, piece] = owners[box];
            if (other == s || !slices_[other].valid) return;
            const Primitive& q = slices_[other].pieces[piece];
            if (q.distanceTo(mid) > eps_) return;
            along.push_back(other);
            if (q.tangentAt(q.closestFraction(mid)).dotProduct(direction) <= 0.0) against = true;
        });
        if (along.empty()) continue;
        if (against) {
            slice.valid = false;
            for (int other : along) slices_[other].valid = false;
        } else if (*std::min_element(along.begin(), along.end()) < s) {
            slice.valid = false;
        }
    }
}

// --- joining the surviving stretches

int OffsetBuilder::successor(int index) const {
    const int count = static_cast<int>(slices_.size());
    const Point2d& end = slices_[index].endPoint;
    const double tol = 16.0 * eps_;
    // Of the stretches that start here, the one that follows soonest along the path.
    auto first = std::lower_bound(byStartX_.begin(), byStartX_.end(), end.x - tol,
                                  [&](int j, double x) { return slices_[j].startPoint.x < x; });
    int best = -1, bestStep = count + 1;
    for (auto it = first; it != byStartX_.end() && slices_[*it].startPoint.x <= end.x + tol; ++it) {
        const int j = *it;
        if (slices_[j].startPoint.distanceTo(end) > tol) continue;
        const int step = j == index ? count : (j - index + count) % count;
        if (step < bestStep) {
            best = j;
            bestStep = step;
        }
    }
    return best;
}

PrimitiveChain OffsetBuilder::finishChain(const std::vector<int>& slices, bool closed) const {
    PrimitiveChain chain;
    chain.closed = closed;
    std::vector<int> rawOf;
    for (int index : slices) {
        const Slice& slice = slices_[index];
        for (size_t i = 0; i < slice.pieces.size(); ++i) {
            Primitive piece = slice.pieces[i];
            if (!chain.pieces.empty()) piece.start = chain.pieces.back().end;
            if (!(piece.length() > eps_)) {
                if (!chain.pieces.empty()) chain.pieces.back().end = piece.end;
                continue;
            }
            const bool sameRaw = !rawOf.empty() && rawOf.back() == slice.raw[i];
            const bool bothLines = !chain.pieces.empty() && !piece.isArc && !chain.pieces.back().isArc;
            const bool cornerLine = bothLines && (raw_[rawOf.back()].origin < 0 || raw_[slice.raw[i]].origin < 0) &&
                                    chain.pieces.back().endTangent().isCodirectionalTo(piece.startTangent(), Tol(eps_, 1e-9));
            if (sameRaw || cornerLine) {
                Primitive& last = chain.pieces.back();
                if (last.isArc) last.sweep += piece.sweep;
                last.end = piece.end;
                if (cornerLine) rawOf.back() = raw_[rawOf.back()].origin >= 0 ? rawOf.back() : slice.raw[i];
                continue;
            }
            chain.pieces.push_back(piece);
            rawOf.push_back(slice.raw[i]);
        }
    }
    if (closed && !chain.pieces.empty()) chain.pieces.back().end = chain.pieces.front().start;
    return chain;
}

std::vector<PrimitiveChain> OffsetBuilder::stitch() {
    const int count = static_cast<int>(slices_.size());
    for (int i = 0; i < count; ++i)
        if (slices_[i].valid) byStartX_.push_back(i);
    std::sort(byStartX_.begin(), byStartX_.end(),
              [&](int a, int b) { return slices_[a].startPoint.x < slices_[b].startPoint.x; });
    std::vector<bool> hasPredecessor(count, false);
    for (int i = 0; i < count; ++i) {
        if (!slices_[i].valid) continue;
        const int next = successor(i);
        if (next >= 0 && next != i) hasPredecessor[next] = true;
    }
    std::vector<PrimitiveChain> result;
    auto follow = [&](int first) {
        std::vector<int> chain{first};
        slices_[first].used = true;
        bool closed = false;
        for (int current = first;;) {
            const int next = successor(current);
            if (next == first) {
                closed = true;
                break;
            }
            if (next < 0 || slices_[next].used) break;
            slices_[next].used = true;
            chain.push_back(next);
            current = next;
        }
        PrimitiveChain finished = finishChain(chain, closed);
        if (!finished.pieces.empty()) result.push_back(std::move(finished));
    };
    // Open stretches first, from the ones that nothing leads into; then the loops.
    for (int i = 0; i < count; ++i)
        if (slices_[i].valid && !slices_[i].used && !hasPredecessor[i]) follow(i);
    for (int i = 0; i < count; ++i)
        if (slices_[i].valid && !slices_[i].used) follow(i);
    return result;
}

std::vector<PrimitiveChain> OffsetBuilder::run() {
    if (src_.empty()) return {};
    buildRawPath();
    if (raw_.empty()) return {};
    findSplits();
    makeSlices();
    validateSlices();
    return stitch();
}

}  // namespace

std::vector<PrimitiveChain> OffsetChain(const PrimitiveChain& source, const OffsetSettings& settings) {
    OffsetBuilder builder(source, settings);
    return builder.run();
}

}  // namespace ge::detail
