#include "app/machine/output/ShotProgress.h"

#include <cmath>

namespace machine {

bool ShotProgress::AtNextHole(double x, double y) const {
    const auto& hole = holes_[played_];
    return std::fabs(hole[0] - x) <= nearness_ && std::fabs(hole[1] - y) <= nearness_;
}

std::size_t ShotProgress::Take(double x, double y) {
    if (played_ >= holes_.size()) return played_;
    const bool at = AtNextHole(x, y);
    if (!arrived_) {
        arrived_ = at;
    } else if (!at) {
        // It stood there and has moved on: the shot there is played. It may stand at the next
        // hole already, when the two are within a look of each other.
        ++played_;
        arrived_ = played_ < holes_.size() && AtNextHole(x, y);
    }
    return played_;
}

}  // namespace machine
