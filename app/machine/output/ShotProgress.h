#pragma once
// The shots of a hole list that the board has played while it works through the list.
//
// The card tells no shot apart inside a list: it takes the whole list and plays it. Its head,
// though, stands at each hole while the shot there is played (the move, then the laser on, its
// dwell and the laser off), and only then moves on. So a shot counts as played once the head,
// having been seen standing at its hole, is seen away from it, holes taken in the list's order.
// The count is never more than the board played; a hole the head was never seen at (a dwell
// shorter than the time between two looks, or two shots at one place) is counted only when the
// list ends, by its caller.
#include <array>
#include <cstddef>
#include <vector>

namespace machine {

class ShotProgress {
public:
    // How near the head must be to a hole to stand at it.
    explicit ShotProgress(double nearness) : nearness_(nearness) {}

    // The next shot's hole, as the list hands it to the card.
    void Add(double x, double y) { holes_.push_back({x, y}); }

    // The head seen at (x, y) now; the number of shots played so far.
    std::size_t Take(double x, double y);
    std::size_t Played() const { return played_; }
    std::size_t Holes() const { return holes_.size(); }

private:
    bool AtNextHole(double x, double y) const;

    std::vector<std::array<double, 2>> holes_;
    double nearness_;
    // The shots played, which is also the hole the head is looked for at next.
    std::size_t played_ = 0;
    // The head was seen at that hole.
    bool arrived_ = false;
};

}  // namespace machine
