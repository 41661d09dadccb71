#pragma once
// Collects the line and arc pieces that describe a curve into connected chains: a piece that
// does not start where the previous one ended begins a new chain, pieces shorter than the gap
// tolerance are dropped, and a chain whose end returns to its start is closed.
#include <span>
#include <vector>

#include "platform/ge/detail/Primitive.h"

namespace ge::detail {

struct PrimitiveChain {
    std::vector<Primitive> pieces;
    bool closed = false;
};

class PrimitiveChainBuilder {
public:
    explicit PrimitiveChainBuilder(double gapTolerance = 0.0) : gapTol_(gapTolerance) {}

    // Starts afresh with another gap tolerance; the chains' memory is kept for the new ones.
    void restart(double gapTolerance);
    double gapTolerance() const { return gapTol_; }
    void add(const Primitive& piece);
    // The next piece starts a new chain even if it touches the last one.
    void breakChain();
    // False once a non-finite piece was offered; such input is refused as a whole.
    bool isFinite() const { return finite_; }
    std::vector<PrimitiveChain> take();
    // The chains, closed where they come round, left in the builder until it restarts.
    std::span<const PrimitiveChain> finish();

private:
    void startChain(const Primitive& piece);

    double gapTol_;
    std::vector<PrimitiveChain> chains_;  // [0, used_) are this run's
    size_t used_ = 0;
    bool startNew_ = true;
    bool finite_ = true;
};

}  // namespace ge::detail
