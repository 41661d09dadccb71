/*
 * Reduces a change of drawing order to a few moves and replays them in either direction. SetOrders
 * reads both ID lists, lets FindOrderMoves check and compare them, and stores the moves only when
 * the lists fit together. Apply reads the order the system table holds at that moment, has
 * PlaceMoves put the moved IDs at their old or new indexes, and hands the result back to the
 * table. No full order is kept, so undo and redo work from the table's current content.
 */
#include "core/model/commands/ChangeOrderOperation.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "core/interfaces/ExtentInterfaces.h"
#include "platform/com/ErrorInfo.h"

namespace ux {

namespace {

// The positions of the sequence that form its longest strictly increasing run (patience sorting
// with links back, n log n).
std::vector<bool> LongestIncreasingRun(const std::vector<LONG>& values) {
    std::vector<size_t> tails;  // position of the smallest tail of each run length
    std::vector<size_t> previous(values.size(), SIZE_MAX);
    for (size_t i = 0; i < values.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                         [&](size_t position, LONG value) { return values[position] < value; });
        if (at != tails.begin()) previous[i] = *std::prev(at);
        if (at == tails.end()) {
            tails.push_back(i);
        } else {
            *at = i;
        }
    }
    std::vector<bool> kept(values.size(), false);
    // The tails themselves are not the run, so it is read back through the links. For 1, 2, 0 the
    // tails end as positions 2, 1, but the links from position 1 lead to 0, which keeps the values
    // 1 and 2.
    for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = previous[i]) kept[i] = true;
    return kept;
}

std::vector<LONG> DrawingOrderOf(ISysObjectTable* system) {
    LONG count = 0;
    system->get_Count(&count);
    // A negative count is taken as an empty order.
    std::vector<LONG> order(static_cast<size_t>(std::max<LONG>(count, 0)));
    for (LONG i = 0; i < count; ++i) system->GetID(i, &order[static_cast<size_t>(i)]);
    return order;
}

}  // namespace

std::vector<OrderMove> FindOrderMoves(const std::vector<LONG>& oldOrder, const std::vector<LONG>& newOrder,
                                      bool* valid) {
    *valid = false;
    if (oldOrder.size() != newOrder.size()) return {};
    std::unordered_map<LONG, LONG> oldIndex;
    oldIndex.reserve(oldOrder.size());
    for (size_t i = 0; i < oldOrder.size(); ++i)
        if (!oldIndex.emplace(oldOrder[i], static_cast<LONG>(i)).second) return {};
    std::vector<LONG> fromOld(newOrder.size());
    std::unordered_set<LONG> seen;
    seen.reserve(newOrder.size());
    for (size_t i = 0; i < newOrder.size(); ++i) {
        const auto found = oldIndex.find(newOrder[i]);
        // With equal sizes, unique old IDs and no repeat among the new ones, finding each new ID
        // proves that both lists hold the same IDs.
        if (found == oldIndex.end() || !seen.insert(newOrder[i]).second) return {};
        fromOld[i] = found->second;
    }
    // Old 10, 20, 30 and new 20, 30, 10 give the old indexes 1, 2, 0. The run 1, 2 stays, so the
    // only move is ID 10 from index 0 to index 2.
    const std::vector<bool> kept = LongestIncreasingRun(fromOld);
    std::vector<OrderMove> moves;
    for (size_t i = 0; i < newOrder.size(); ++i)
        if (!kept[i]) moves.push_back({newOrder[i], fromOld[i], static_cast<LONG>(i)});
    *valid = true;
    return moves;
}

std::vector<LONG> PlaceMoves(const std::vector<LONG>& order, const std::vector<OrderMove>& moves, bool toNew) {
    std::unordered_set<LONG> held(order.begin(), order.end());
    std::unordered_set<LONG> moved;
    std::vector<std::pair<LONG, LONG>> placed;  // (index, id)
    for (const OrderMove& move : moves) {
        if (!held.count(move.id)) continue;
        moved.insert(move.id);
        placed.emplace_back(toNew ? move.newIndex : move.oldIndex, move.id);
    }
    // The merge below takes the moves in ascending index, so they have to be sorted by it first.
    std::sort(placed.begin(), placed.end());
    std::vector<LONG> result;
    result.reserve(order.size());
    auto next = placed.begin();
    for (LONG id : order) {
        if (moved.count(id)) continue;
        // The size of the result is the index the next ID will get. Undoing the move of 10 from 0
        // to 2 in 20, 30, 10 puts 10 in before 20, as 0 <= 0, and gives 10, 20, 30.
        while (next != placed.end() && next->first <= static_cast<LONG>(result.size()))
            result.push_back((next++)->second);
        result.push_back(id);
    }
    // Moves to the end, or past it when the order has become shorter, are appended by ascending
    // index.
    for (; next != placed.end(); ++next) result.push_back(next->second);
    return result;
}

HRESULT ChangeOrderOperation::SetOrders(IArrayLong* pOldOrder, IArrayLong* pNewOrder) {
    if (!pOldOrder || !pNewOrder) return E_INVALIDARG;
    return com::GuardCall([&] {
        bool valid = false;
        auto moves = FindOrderMoves(IdsIn(pOldOrder), IdsIn(pNewOrder), &valid);
        // A refused pair leaves an earlier record as it was.
        if (!valid) return E_INVALIDARG;
        moves_ = std::move(moves);
        complete_ = true;
        return S_OK;
    });
}

HRESULT ChangeOrderOperation::GetMovedCount(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = static_cast<LONG>(moves_.size());
    return S_OK;
}

void ChangeOrderOperation::Apply(bool forward) {
    // Equal orders make a complete record without moves; replaying it neither touches the table
    // nor fires an event.
    if (moves_.empty()) return;
    const auto system = context_.SystemTable();
    const auto arrange = system.As<IUxDrawingOrderArrange>();
    if (!arrange) throw com::ComError(E_NOINTERFACE, IID_ISysObjectTable, "The drawing order cannot be rearranged.");
    com::ThrowIfFailed(arrange->Arrange(PlaceMoves(DrawingOrderOf(system.Get()), moves_, forward)),
                       IID_ISysObjectTable);
    if (const auto map = context_.Map()) map->FireMapChanged(ChangeType_ModifyGeo);
}

}  // namespace ux
