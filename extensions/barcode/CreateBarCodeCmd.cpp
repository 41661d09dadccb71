/*
 * Gives each of the two placement tools its own entity: NewEntity makes it and Regenerate rebuilds
 * it. Regenerate's static_cast is unchecked, so a tool must be handed the type its own NewEntity
 * makes, never the other tool's.
 */
#include "extensions/barcode/CreateBarCodeCmd.h"

#include "extensions/barcode/BarcodeEntity.h"

namespace marrowby {

com::ComPtr<IUxDbEntity> CreateBarCodeCmd::NewEntity() const { return com::MakeObject<UxDbBarCode>(); }
void CreateBarCodeCmd::Regenerate(IUxDbEntity* entity) const { static_cast<UxDbBarCode*>(entity)->Regenerate(); }

com::ComPtr<IUxDbEntity> Create2DBarCodeCmd::NewEntity() const { return com::MakeObject<UxDb2DBarCode>(); }
void Create2DBarCodeCmd::Regenerate(IUxDbEntity* entity) const { static_cast<UxDb2DBarCode*>(entity)->Regenerate(); }

HRESULT CreateCreateBarCodeCmd(REFIID riid, void** ppv) { return com::CreateObject<CreateBarCodeCmd>(riid, ppv); }
HRESULT CreateCreate2DBarCodeCmd(REFIID riid, void** ppv) { return com::CreateObject<Create2DBarCodeCmd>(riid, ppv); }

}  // namespace marrowby
