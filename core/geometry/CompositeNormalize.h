#pragma once
// The composite curve's clean-up: pieces without length removed, nested composites spliced in,
// and the pieces turned round so that each runs on from the one before. The pieces are never
// reordered or joined.
#include <optional>

#include "core/geometry/UxGeCompositeCurve2d.h"
#include "platform/ge/Point2d.h"

namespace ux {

struct PieceEnds {
    ge::Point2d start, end;
};

// Which of the first two pieces to reverse so that the second runs on from the first, looking at
// the third (when there is one) to settle the ties of pieces that meet at both ends.
struct FirstPiecesTurn {
    bool reverseFirst = false;
    bool reverseSecond = false;
};
FirstPiecesTurn OrientFirstPieces(const PieceEnds& first, const PieceEnds& second,
                                  const std::optional<PieceEnds>& third);

// Normalize on a list of pieces: the clean-up from the last piece to the first (pieces shorter
// than 1e-6 dropped, nested composites normalised and then spliced in, in place), then the first
// two pieces oriented and every later piece reversed when its end lies nearer than its start to
// the end of the piece before. Reversing changes the piece objects themselves.
HRESULT NormalizePieces(CurveList* pieces);
// The same for pieces of which those before `from` are as a normalisation left them: they are
// neither cleaned nor flattened again, and turned round only when the first two are.
HRESULT NormalizePiecesFrom(CurveList* pieces, size_t from);

}  // namespace ux
