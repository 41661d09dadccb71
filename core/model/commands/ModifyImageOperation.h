#pragma once
#include "core/interfaces/ImageInterfaces.h"
#include "core/model/commands/OperationObject.h"

namespace ux {

// A new picture given to one image entity. The old and new states are the operation's own
// clones of the image entity; restoring one copies its picture in memory into the live entity,
// with its layer and the picture's inversion, mirroring and rotation. The live entity keeps its
// own outline.
class ModifyImageOperation : public EntityEditOperation<IModifyImageOperation, IUxDbImage, IUxDbImage> {
public:
    HRESULT SetRefObject(IUxDbImage* pImageElement) override;
    HRESULT ModifyImage(IUxDbImage* pOldImage, IUxDbImage* pNewImage) override;

protected:
    std::string_view Name() const override { return "ModifyImage"; }
    bool Restore(IUxDbImage* image) override;
};

}  // namespace ux
