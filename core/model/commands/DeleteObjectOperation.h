#pragma once
#include <unordered_map>

#include "core/model/commands/OperationObject.h"

namespace ux {

// Entities the caller took out of the drawing order; the shape table keeps them. Undoing puts
// each back at the place it had in the drawing order, which is also the machining order, and
// selects them; redoing takes them out again.
class DeleteObjectOperation : public IdListOperation<IDeleteObjectOperation> {
public:
    HRESULT SetRefObjects(IArrayLong* pIds) override;

protected:
    std::string_view Name() const override { return "delete"; }
    void Apply(bool forward) override;

private:
    // Where an entity stood when it was taken out, as the system table remembers it.
    struct Place {
        LONG index;
        ULONGLONG sequence;
    };
    // Notes the place of every listed entity that is out of the drawing order and has none yet.
    void NotePlaces();
    void Restore(const std::vector<LONG>& ids);
    void Remove(const std::vector<LONG>& ids);

    std::unordered_map<LONG, Place> places_;
};

}  // namespace ux
