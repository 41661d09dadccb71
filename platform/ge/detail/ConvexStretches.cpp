#include "platform/ge/detail/ConvexStretches.h"

#include <cmath>

#include "platform/ge/detail/Numeric.h"

namespace ge::detail {

void ConvexStretches::close(int first, int last) {
    for (int k = first; k <= last; ++k) {
        first_[k] = first;
        last_[k] = last;
    }
}

void ConvexStretches::assign(const std::vector<Primitive>& source, double distance, OffsetCrvExtType corner) {
    cornersInside_ = corner != OffsetCrvExtType::kChamfer;
    const int n = static_cast<int>(source.size());
    first_.assign(n, 0);
    last_.assign(n, 0);
    // Turns away from the offset side count positive. Half a turn is kept clear of by more than
    // the turns' rounding; the comparisons are written so that a turn that is not a number ends a
    // stretch.
    const double away = distance > 0.0 ? -1.0 : 1.0;
    constexpr double kMostTurn = kPi - 1e-6;
    int start = 0;
    double turned = 0.0;
    for (int i = 0; i < n; ++i) {
        const double own = source[i].isArc ? away * source[i].sweep : 0.0;
        double turn = 0.0;
        if (i > start) {
            const Vector2d tIn = source[i - 1].endTangent(), tOut = source[i].startTangent();
            turn = away * std::atan2(tIn.crossProduct(tOut), tIn.dotProduct(tOut));
        }
        if (i > start && !(turn >= 0.0 && turned + turn + own < kMostTurn)) {
            close(start, i - 1);
            start = i;
            turned = turn = 0.0;
        }
        if (!(own >= 0.0)) {  // an arc that bends towards the offset side stands alone
            if (i > start) close(start, i - 1);
            close(i, i);
            start = i + 1;
            turned = 0.0;
            continue;
        }
        turned += turn + own;
    }
    if (start < n) close(start, n - 1);
}

IndexRange ConvexStretches::of(const RawPiece& piece) const {
    if (piece.origin >= 0) return {first_[piece.origin], last_[piece.origin]};
    const int in = piece.exemptA, out = piece.exemptB;
    if (cornersInside_ && in >= 0 && out >= 0 && first_[in] == first_[out]) return {first_[in], last_[in]};
    return {};
}

}  // namespace ge::detail
