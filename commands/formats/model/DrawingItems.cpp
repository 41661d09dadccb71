/*
 * Sorts the entities of a drawing by kind and appends the import items each one yields to the
 * caller's list. ConvertDrawingEntity asks for the machine-engrave interface first and goes by the
 * type code after that, then hands the work to the converters of EntityItemConversion. Pictures
 * are handled here because they need a file on disk as well as an item. Each conversion is given
 * the same step, kDrawingItemStep.
 */
#include "commands/formats/model/DrawingItems.h"

#include "commands/base/library/MachineEngraveInterface.h"
#include "commands/formats/model/EntityItemConversion.h"
#include "commands/formats/model/MarkTextInterface.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/TextEntityInterface.h"
#include "platform/com/Bstr.h"

namespace kestrix {

namespace {

// The entity's picture written to a file of its own; the item refers to it.
void ConvertPictureEntity(IUxDbEntity* entity, int32_t index, const std::string& pictureSource, GeoEntityList& made) {
    const std::string file = CreateTempImageFile(pictureSource, index);
    // Without a file the picture yields no item, and the function returns normally instead of
    // raising an error.
    if (file.empty()) return;
    com::ComPtr<IImageDibManage> picture;
    Call(QueryCore<IUxDbImage>(com::ComPtr<IUxDbEntity>(entity)), &IUxDbImage::GetDibManage, picture.Put());
    VARIANT_BOOL saved = VARIANT_FALSE;
    Call(picture, &IImageDibManage::SaveFile, com::Bstr::FromUtf8(file).Get(), VARIANT_TRUE, 0.0, 0.0, &saved);
    auto item = CreateImportItemFromEntity(entity, kDrawingItemStep);
    // The converter built the item with the entity's own picture path, so imageFile is pointed at
    // the saved copy here. The cast also copes with a null item.
    if (auto* image = dynamic_cast<GeoImageEntity*>(item.get())) image->imageFile = file;
    made.push_back(std::move(item));
}

}  // namespace

bool IsMachineEngrave(IUxDbEntity* entity) {
    return static_cast<bool>(com::ComPtr<IUxDbEntity>(entity).As<IUxDbMachineEngrave>());
}

void ConvertDrawingEntity(IUxDbEntity* entity, int32_t index, const std::string& pictureSource, GeoEntityList& made) {
    // Asked before the type code, so an entity with this interface never reaches the switch,
    // whatever type it reports.
    if (IsMachineEngrave(entity)) return ConvertMachineEngraveToGeoEntities(made, entity, kDrawingItemStep);
    UXDBTYPE type{};
    Call(entity, &IUxDbEntity::get_type, &type);
    switch (type) {
    case UxDbImageType:
        return ConvertPictureEntity(entity, index, pictureSource, made);
    case UxDbTextType: {
        com::ComPtr<ISet> curves;
        Call(QueryCore<IUxDbText>(com::ComPtr<IUxDbEntity>(entity)), &IUxDbText::Convert2Curves, curves.Put());
        return ConvertCurveSetToGeoEntities(made, curves.Get(), kDrawingItemStep);
    }
    case UxDbCustomType:
        // A barcode is handed out as its outlines, as a mark text is: closed curves that every
        // process takes as it takes drawn ones.
        if (com::ComPtr<IUxDbEntity>(entity).As<IUxDbMarkText>() || IsBarcode(entity)) {
            com::ComPtr<ISet> members;
            Call(entity, &IUxDbEntity::Convert2BaseEntity, members.Put());
            return ConvertCurveSetToGeoEntities(made, members.Get(), kDrawingItemStep);
        }
        // Other custom entities stay whole: the converter clones them into an object item.
        made.push_back(CreateImportItemFromEntity(entity, kDrawingItemStep));
        return;
    case UxDbBarCodeType:
    case UxDbMultiGeoType:
        return;
    // A group lands here as well; the converter answers null for it, so the list can gain a null
    // entry.
    default:
        made.push_back(CreateImportItemFromEntity(entity, kDrawingItemStep));
    }
}

}  // namespace kestrix
