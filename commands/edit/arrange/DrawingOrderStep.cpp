/*
 * Compares the drawing order at construction with the order at the time of asking and turns the
 * difference into an undo record. Arrange changes the order but records nothing, so a caller
 * follows it with Record, or takes Operation to place the record itself.
 */
#include "commands/edit/arrange/DrawingOrderStep.h"

#include "commands/base/CommandHelpers.h"
#include "core/interfaces/ExtentInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

DrawingOrderStep::DrawingOrderStep(IZvApplication* app) : app_(app), before_(DrawingOrder(SystemTableOf(app).Get())) {}

void DrawingOrderStep::Arrange(const IdList& order) {
    const auto system = SystemTableOf(app_.Get());
    const auto arrange = QueryCore<IUxDrawingOrderArrange>(system);
    com::ThrowIfFailed(arrange->Arrange(order), ISysObjectTable::iid);
}

com::ComPtr<IOperation> DrawingOrderStep::Operation() const {
    const IdList now = DrawingOrder(SystemTableOf(app_.Get()).Get());
    // Whole lists are compared, so an order changed from 1, 2, 3 to 3, 1, 2 and back again yields
    // no record.
    if (now == before_) return nullptr;
    const auto record = NewOperation<IChangeOrderOperation>(CLSID_ChangeOrderOperation, app_.Get());
    Call(record, &IChangeOrderOperation::SetOrders, NewIdList(before_).Get(), NewIdList(now).Get());
    return QueryCore<IOperation>(record);
}

bool DrawingOrderStep::Record() const {
    const auto record = Operation();
    if (!record) return false;
    PlaceOnUndoStack(record);
    return true;
}

}  // namespace kestrix
