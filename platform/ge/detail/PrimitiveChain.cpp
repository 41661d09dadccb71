/*
 * Pieces arrive one at a time through add, which lengthens the current chain or opens another;
 * finish then closes those that come round. Chain slots are reused between runs, with used_
 * marking how many are current. After finish, restart must precede an unrelated curve, or its
 * chains are added behind the old ones.
 */
#include "platform/ge/detail/PrimitiveChain.h"

#include <cassert>
#include <cmath>

namespace ge::detail {

void PrimitiveChainBuilder::add(const Primitive& piece) {
    const bool finite = piece.start.isFinite() && piece.end.isFinite() &&
                        (!piece.isArc || (std::isfinite(piece.radius) && std::isfinite(piece.sweep) &&
                                          std::isfinite(piece.startAngle) && piece.center.isFinite()));
    if (!finite) {
        finite_ = false;
        return;
    }
    if (!(piece.length() > gapTol_)) return;
    if (!startNew_ && used_ > 0) {
        PrimitiveChain& chain = chains_[used_ - 1];
        assert(!chain.pieces.empty());  // every chain starts with a piece
        const Point2d& lastEnd = chain.pieces.back().end;
        if (lastEnd.distanceTo(piece.start) <= gapTol_) {
            Primitive joined = piece;
            // Snapping the stored start removes the gap; an arc's centre and angles stay as they
            // were.
            joined.start = lastEnd;
            chain.pieces.push_back(joined);
            return;
        }
    }
    startChain(piece);
    startNew_ = false;
}

void PrimitiveChainBuilder::startChain(const Primitive& piece) {
    // A slot left from an earlier run is refilled, keeping its pieces' memory.
    if (used_ == chains_.size()) chains_.emplace_back();
    PrimitiveChain& chain = chains_[used_++];
    chain.pieces.assign(1, piece);
    chain.closed = false;
}

void PrimitiveChainBuilder::restart(double gapTolerance) {
    gapTol_ = gapTolerance;
    used_ = 0;
    startNew_ = true;
    finite_ = true;
}

void PrimitiveChainBuilder::breakChain() { startNew_ = true; }

std::vector<PrimitiveChain> PrimitiveChainBuilder::take() {
    finish();
    chains_.resize(used_);
    // finite_ is left as it was; restart is what clears a refusal.
    used_ = 0;
    return std::move(chains_);
}

std::span<const PrimitiveChain> PrimitiveChainBuilder::finish() {
    for (PrimitiveChain& chain : std::span<PrimitiveChain>(chains_).first(used_)) {
        assert(!chain.pieces.empty());
        const Point2d& first = chain.pieces.front().start;
        Primitive& last = chain.pieces.back();
        double total = 0.0;
        for (const Primitive& p : chain.pieces) total += p.length();
        // A very short chain ends near its start merely by being short: with a tolerance of 0.01,
        // it must be longer than 0.04 to close.
        if (last.end.distanceTo(first) <= gapTol_ && total > 4.0 * gapTol_) {
            last.end = first;
            chain.closed = true;
        }
    }
    startNew_ = true;
    return std::span<const PrimitiveChain>(chains_).first(used_);
}

}  // namespace ge::detail
