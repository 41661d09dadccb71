#include "core/geometry/CompositeNormalize.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/CurveOperations.h"
#include "core/geometry/CurveQueries.h"

namespace ux {

namespace {

// Pieces shorter than this are dropped by the clean-up.
constexpr double kShortestPiece = 1e-6;
// Two distances this close count as equal; two ends this close coincide.
constexpr double kSameDistance = 1e-10;
// Ends this close touch, whatever the other distances are.
constexpr double kTouching = 0.0001;

std::optional<PieceEnds> EndsOf(IUxGeCurve2d* piece) {
    const auto start = StartOf(piece), end = EndOf(piece);
    if (!start || !end) return std::nullopt;
    return PieceEnds{*start, *end};
}

// The distances from the second piece's ends to the third piece's ends, and whether the two
// pieces meet at all.
struct ThirdPiece {
    double s1s2 = 0, s1e2 = 0, e1s2 = 0, e1e2 = 0;
    bool meets = false;

    bool StartOfSecondMeets() const { return s1s2 < kSameDistance || s1e2 < kSameDistance; }
    bool EndOfSecondMeets() const { return e1s2 < kSameDistance || e1e2 < kSameDistance; }
};

ThirdPiece MeasureThird(const PieceEnds& second, const std::optional<PieceEnds>& third) {
    ThirdPiece t;
    if (!third) return t;
    t.s1s2 = DistanceBetween(second.start, third->start);
    t.s1e2 = DistanceBetween(second.start, third->end);
    t.e1s2 = DistanceBetween(second.end, third->start);
    t.e1e2 = DistanceBetween(second.end, third->end);
    t.meets = std::min({t.s1s2, t.s1e2, t.e1s2, t.e1e2}) < kSameDistance;
    return t;
}

}  // namespace

FirstPiecesTurn OrientFirstPieces(const PieceEnds& first, const PieceEnds& second,
                                  const std::optional<PieceEnds>& third) {
    const double a = DistanceBetween(first.end, second.start), b = DistanceBetween(first.end, second.end);
    const double c = DistanceBetween(first.start, second.start), e = DistanceBetween(first.start, second.end);
    const double nearest = std::min({a, b, c, e});
    const auto isNearest = [&](double d) { return std::fabs(d - nearest) < kSameDistance; };
    const auto touches = [](double d) { return d < kTouching; };
    const ThirdPiece t = MeasureThird(second, third);
    if (isNearest(a) || touches(a)) {
        // Already end to start; unless the second piece's start is where the third goes on.
        const bool both = t.meets && isNearest(e) && t.StartOfSecondMeets();
        return {both, both};
    }
    if (isNearest(b) || touches(b)) {
        if (t.meets && isNearest(c) && !t.StartOfSecondMeets()) return {t.EndOfSecondMeets(), false};
        return {false, true};
    }
    if (isNearest(c) || touches(c)) return {true, false};
    if (std::fabs(e - nearest) < 1e-8 || touches(e)) return {true, true};
    return {};
}

namespace {

bool IsComposite(IUxGeCurve2d* piece) { return TypeOf(piece) == UxCompositeCurve2dType; }

// Step 1, from the last piece to the first one from `from` on; nested composites are normalised
// here.
HRESULT CleanUp(CurveList* pieces, size_t from) {
    for (size_t i = pieces->size(); i-- > from;) {
        IUxGeCurve2d* piece = (*pieces)[i].Get();
        if (!piece || LengthOf(piece) < kShortestPiece) {
            pieces->erase(pieces->begin() + static_cast<std::ptrdiff_t>(i));
        } else if (IsComposite(piece)) {
            const auto nested = (*pieces)[i].As<IUxGeCompositeCurve2d>();
            VARIANT_BOOL done = VARIANT_FALSE;
            if (nested) {
                const HRESULT hr = nested->Normalize(&done);
                if (FAILED(hr)) return hr;
            }
        }
    }
    return S_OK;
}

// Step 2: every composite from `from` on replaced, in place, by its pieces.
HRESULT Flatten(CurveList* pieces, size_t from) {
    const auto tail = pieces->begin() + static_cast<std::ptrdiff_t>(std::min(from, pieces->size()));
    if (std::none_of(tail, pieces->end(), [](const auto& piece) { return IsComposite(piece.Get()); })) return S_OK;
    CurveList flat(pieces->begin(), tail);
    for (auto at = tail; at != pieces->end(); ++at) {
        const auto& piece = *at;
        const auto nested = IsComposite(piece.Get()) ? piece.As<IUxGeCompositeCurve2d>() : nullptr;
        if (!nested) {
            flat.push_back(piece);
            continue;
        }
        CurveList inner;
        const HRESULT hr = ReadCompositePieces(nested.Get(), &inner);
        if (FAILED(hr)) return hr;
        flat.insert(flat.end(), inner.begin(), inner.end());
    }
    *pieces = std::move(flat);
    return S_OK;
}

// Steps 3 to 5. Pieces between the third one and `from` already run on from the one before, and
// keep doing so unless the first two are turned round.
void Orient(CurveList& pieces, size_t from) {
    if (pieces.size() < 2) return;
    const auto first = EndsOf(pieces[0].Get()), second = EndsOf(pieces[1].Get());
    bool turned = false;
    if (first && second) {
        const auto third = pieces.size() > 2 ? EndsOf(pieces[2].Get()) : std::nullopt;
        const FirstPiecesTurn turn = OrientFirstPieces(*first, *second, third);
        if (turn.reverseFirst) pieces[0]->reverseParam();
        if (turn.reverseSecond) pieces[1]->reverseParam();
        turned = turn.reverseFirst || turn.reverseSecond;
    }
    for (size_t i = turned ? 2 : std::max<size_t>(2, from); i < pieces.size(); ++i) {
        const auto previousEnd = EndOf(pieces[i - 1].Get());
        const auto ends = EndsOf(pieces[i].Get());
        if (previousEnd && ends &&
            DistanceBetween(*previousEnd, ends->start) > DistanceBetween(*previousEnd, ends->end))
            pieces[i]->reverseParam();
    }
}

}  // namespace

HRESULT NormalizePieces(CurveList* pieces) { return NormalizePiecesFrom(pieces, 0); }

HRESULT NormalizePiecesFrom(CurveList* pieces, size_t from) {
    HRESULT hr = CleanUp(pieces, from);
    if (SUCCEEDED(hr)) hr = Flatten(pieces, from);
    if (SUCCEEDED(hr)) Orient(*pieces, from);
    return hr;
}

}  // namespace ux
