/*
 * Judges from successive "running" answers whether the axes have stood too long: the first answer
 * only records a baseline, later ones compare positions, and a move restarts the time.
 */
#include "app/machine/cards/BoardStillWatch.h"

namespace machine {

void BoardStillWatch::Sent(std::uint32_t now, std::uint32_t delayMs) {
    movedAt_ = now;
    delaysMs_ += delayMs;
}

void BoardStillWatch::Resume(std::uint32_t now) {
    held_ = false;
    movedAt_ = now;
}

void BoardStillWatch::Done() {
    held_ = false;
    watching_ = false;
    delaysMs_ = 0;
}

bool BoardStillWatch::StoodTooLong(std::uint32_t now, const std::function<Positions()>& positions) {
    if (held_) return false;
    if (!watching_) {
        watching_ = true;
        last_ = positions();
        movedAt_ = lookedAt_ = now;
        return false;
    }
    if (now - lookedAt_ < kLookMs) return false;
    lookedAt_ = now;
    const Positions current = positions();
    if (current != last_) {
        last_ = current;
        movedAt_ = now;
        return false;
    }
    // With delays of 2000 ms sent, a look after 32000 ms without a move still passes; after 32001
    // ms it gives true.
    return now - movedAt_ > kStillLimitMs + delaysMs_;
}

}  // namespace machine
