#pragma once
// The tools that place a new barcode (EntityCreationTool): a linear symbol's origin lands on the
// click, a 2D symbol's centre.
#include "extensions/barcode/BarcodeInterfaces.h"
#include "extensions/text/EntityCreationTool.h"

namespace marrowby {

class CreateBarCodeCmd final : public EntityCreationTool<ICreateBarCodeCmd> {
public:
    CreateBarCodeCmd() : EntityCreationTool(u"Create BarCode", Placement::Origin) {}

protected:
    com::ComPtr<IUxDbEntity> NewEntity() const override;
    void Regenerate(IUxDbEntity* entity) const override;
};

class Create2DBarCodeCmd final : public EntityCreationTool<ICreate2DBarCodeCmd> {
public:
    Create2DBarCodeCmd() : EntityCreationTool(u"Create 2DBarCode", Placement::Centre) {}

protected:
    com::ComPtr<IUxDbEntity> NewEntity() const override;
    void Regenerate(IUxDbEntity* entity) const override;
};

HRESULT CreateCreateBarCodeCmd(REFIID riid, void** ppv);
HRESULT CreateCreate2DBarCodeCmd(REFIID riid, void** ppv);

}  // namespace marrowby
