#pragma once
// Whether a board that reports its batch unfinished still works on it.
//
// A board that has lost part of a batch (a command it never counted, a counter that no longer
// agrees with the library's) answers "running" for ever while its axes stand, and a wait for it
// would never end. The watch looks at the axes now and then: once they have not moved for
// kStillLimitMs beyond the delays the board was sent, the board is taken to have lost the batch
// and the wait ends with the card's error. Anything the host sends restarts the time; a pause of
// the operator's holds the watch until the resume.
#include <array>
#include <cstdint>
#include <functional>

namespace machine {

class BoardStillWatch {
public:
    // Far beyond any stand of a working board between two of its moves (a delay is allowed for
    // on its own), short enough that a lost batch ends the job rather than hanging it.
    static constexpr std::uint32_t kStillLimitMs = 30000;
    // How often the positions are asked while the board stands: each look costs three queries.
    static constexpr std::uint32_t kLookMs = 500;

    using Positions = std::array<int, 3>;

    // The host sent the board something; a delay lets it stand that much longer.
    void Sent(std::uint32_t now, std::uint32_t delayMs = 0);
    void Hold() { held_ = true; }
    void Resume(std::uint32_t now);
    // The batch is done: the next unfinished batch starts a watch of its own.
    void Done();
    // An answer "running" at `now`; `positions` is asked at most every kLookMs. True once the
    // board has stood too long.
    bool StoodTooLong(std::uint32_t now, const std::function<Positions()>& positions);

private:
    bool held_ = false;
    bool watching_ = false;      // a batch is watched: the fields below hold
    std::uint32_t movedAt_ = 0;  // the last move seen, or the last send
    std::uint32_t lookedAt_ = 0;
    std::uint64_t delaysMs_ = 0;  // the delays sent since the last done batch
    Positions last_{};
};

}  // namespace machine
