#pragma once
// Where each ID of a list stands, looked up by the ID. A drawing hands out IDs counting up, so the
// positions sit in a plain table indexed by the ID, hardly longer than the list; a list holding an
// ID below 0 or far beyond its length uses a hash map instead. Reordering the drawing looks up
// every ID on every change of the order, and a hash map built per change cost more than the
// change itself.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/com/Types.h"

namespace ux {

class IdPositions {
public:
    static constexpr std::size_t kNone = SIZE_MAX;

    // An ID that stands more than once is found at its last position.
    explicit IdPositions(const std::vector<LONG>& ids) {
        LONG highest = -1;
        bool negative = false;
        for (LONG id : ids) {
            negative = negative || id < 0;
            highest = id > highest ? id : highest;
        }
        dense_ = !negative && static_cast<std::size_t>(highest) < 2 * ids.size() + kDenseAllowance;
        if (dense_) {
            table_.assign(static_cast<std::size_t>(highest) + 1, kNone);
        } else {
            map_.reserve(ids.size());
        }
        for (std::size_t i = 0; i < ids.size(); ++i) Slot(ids[i]) = i;
    }

    // The position of the ID, or kNone when the list does not hold it or it was taken.
    std::size_t At(LONG id) const {
        if (dense_) {
            const auto slot = static_cast<std::size_t>(id);
            return id >= 0 && slot < table_.size() ? table_[slot] : kNone;
        }
        const auto found = map_.find(id);
        return found != map_.end() ? found->second : kNone;
    }
    // At, and the ID is not found again afterwards.
    std::size_t Take(LONG id) {
        const std::size_t at = At(id);
        if (at != kNone) Slot(id) = kNone;
        return at;
    }

private:
    static constexpr std::size_t kDenseAllowance = 1 << 16;

    std::size_t& Slot(LONG id) { return dense_ ? table_[static_cast<std::size_t>(id)] : map_[id]; }

    bool dense_ = false;
    std::vector<std::size_t> table_;
    std::unordered_map<LONG, std::size_t> map_;
};

}  // namespace ux
