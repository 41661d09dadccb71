#pragma once
// A change of the drawing order, kept as the IDs that moved with their indexes before and after.
#include <vector>

#include "core/model/commands/OperationObject.h"

namespace ux {

// One ID that changed place, with its index in the order before and after the change.
struct OrderMove {
    LONG id;
    LONG oldIndex;
    LONG newIndex;
    friend bool operator==(const OrderMove&, const OrderMove&) = default;
};

// The fewest moves that turn the old order into the new one: every ID outside the longest run
// that keeps its relative order moves. Empty, with `valid` false, when the orders are not
// permutations of the same unique IDs.
std::vector<OrderMove> FindOrderMoves(const std::vector<LONG>& oldOrder, const std::vector<LONG>& newOrder,
                                      bool* valid);

// The order with the moved IDs taken out and put back at the indexes they are given (their old
// ones for undo, their new ones for redo). Moved IDs the order does not hold are passed over.
std::vector<LONG> PlaceMoves(const std::vector<LONG>& order, const std::vector<OrderMove>& moves, bool toNew);

class ChangeOrderOperation : public RecordedOperation<IChangeOrderOperation> {
public:
    HRESULT SetOrders(IArrayLong* pOldOrder, IArrayLong* pNewOrder) override;
    HRESULT GetMovedCount(LONG* pVal) override;

protected:
    std::string_view Name() const override { return "ChangeOrder"; }
    bool RecordComplete() const override { return complete_; }
    void Apply(bool forward) override;

private:
    std::vector<OrderMove> moves_;
    bool complete_ = false;
};

}  // namespace ux
