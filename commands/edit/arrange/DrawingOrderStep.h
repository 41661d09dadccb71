#pragma once
// A change of the drawing order as one undo record: the order is read when the step starts, and
// the record made from it keeps only the ids that moved, each with its old and new index
// (ChangeOrderOperation of the core), so that a large drawing costs the record little.
#include "commands/base/DrawingAccess.h"
#include "core/interfaces/OperationInterfaces.h"

namespace kestrix {

class DrawingOrderStep {
public:
    explicit DrawingOrderStep(IZvApplication* app);

    // The drawing order when the step started.
    const IdList& Before() const { return before_; }

    // Puts the drawing order in the given order, which holds the same ids, in one pass.
    void Arrange(const IdList& order);

    // The record of the change from the order when the step started to the order now; null when
    // no id moved.
    com::ComPtr<IOperation> Operation() const;

    // Places that record on the undo stack; false, recording nothing, when no id moved.
    bool Record() const;

private:
    com::ComPtr<IZvApplication> app_;
    IdList before_;
};

}  // namespace kestrix
