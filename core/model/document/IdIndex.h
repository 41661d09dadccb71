#pragma once
// The tables' index by object ID: for each ID the entity of its first entry and how many entries
// carry it. A drawing hands out IDs counting up, so most IDs sit in a plain table indexed by the ID
// itself (16 bytes an ID, no node and no bucket of a hash map, which an array copy of half a
// million entities paid twice over in fresh memory). IDs far beyond the count held, or below 0,
// as a damaged or foreign record may carry, go to a hash map beside it.
#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/interfaces/EntityInterfaces.h"

namespace ux {

class IdIndex {
public:
    struct Entry {
        IUxDbEntity* entity = nullptr;  // never null in an entry that stands
        LONG count = 0;
    };

    // The entry of the ID, or null.
    Entry* Find(LONG id) {
        if (IsDenseSlot(id)) {
            Entry& entry = dense_[static_cast<std::size_t>(id)];
            return entry.entity ? &entry : nullptr;
        }
        const auto found = sparse_.find(id);
        return found != sparse_.end() ? &found->second : nullptr;
    }
    bool Contains(LONG id) { return Find(id) != nullptr; }

    // The entry of the ID; when there was none, a new one with the (non-null) entity and count 0,
    // and true beside it.
    std::pair<Entry*, bool> Emplace(LONG id, IUxDbEntity* entity) {
        if (Entry* entry = Find(id)) return {entry, false};
        if (!IsDenseSlot(id) && FitsDense(id)) GrowDense(static_cast<std::size_t>(id) + 1);
        Entry* entry = IsDenseSlot(id) ? &dense_[static_cast<std::size_t>(id)] : &sparse_[id];
        *entry = Entry{entity, 0};
        ++size_;
        return {entry, true};
    }

    void Erase(LONG id) {
        Entry* entry = Find(id);
        if (!entry) return;
        if (IsDenseSlot(id)) {
            *entry = Entry{};
        } else {
            sparse_.erase(id);
        }
        --size_;
    }

    // Room for `more` IDs following the highest one held, which is where new IDs come.
    void Reserve(std::size_t more) { dense_.reserve(dense_.size() + more); }

    void Clear() {
        std::vector<Entry>().swap(dense_);
        sparse_.clear();
        size_ = 0;
    }

    std::size_t Size() const { return size_; }

private:
    // IDs up to twice the count held and this many more are kept in the plain table.
    static constexpr std::size_t kDenseAllowance = 1 << 16;

    bool IsDenseSlot(LONG id) const { return id >= 0 && static_cast<std::size_t>(id) < dense_.size(); }
    bool FitsDense(LONG id) const { return id >= 0 && static_cast<std::size_t>(id) < 2 * size_ + kDenseAllowance; }
    // Widens the plain table to `length` and moves the IDs of the hash map that it now covers.
    void GrowDense(std::size_t length) {
        if (length > dense_.capacity()) dense_.reserve(std::max(length, 2 * dense_.capacity()));
        dense_.resize(length);
        for (auto entry = sparse_.begin(); entry != sparse_.end();) {
            if (!IsDenseSlot(entry->first)) {
                ++entry;
                continue;
            }
            dense_[static_cast<std::size_t>(entry->first)] = entry->second;
            entry = sparse_.erase(entry);
        }
    }

    std::vector<Entry> dense_;
    std::unordered_map<LONG, Entry> sparse_;
    std::size_t size_ = 0;
};

}  // namespace ux
