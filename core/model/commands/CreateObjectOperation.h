#pragma once
#include "core/model/commands/OperationObject.h"

namespace ux {

// Entities the caller added to the drawing. Undoing takes them out of the selection and the
// drawing order (the shape table keeps them); redoing appends them to the drawing order again.
class CreateObjectOperation : public IdListOperation<ICreateObjectOperation> {
protected:
    std::string_view Name() const override { return "Create"; }
    void Apply(bool forward) override;
};

}  // namespace ux
