/*
 * Flips one image's colour flag, or turns round the drawing order and curve direction of what lies
 * on feature layers. Both clicks change the live objects directly and hand the states before and
 * after to an undo record, so the earlier state has to be copied ahead of the change. The map
 * command works out its new order first, then reverses curves, then arranges, and gathers both
 * kinds of change in one ModificationStep. Refresh and change event come last, after the record.
 */
#include "commands/edit/arrange/ReverseCommands.h"

#include "commands/base/CommandHelpers.h"
#include "commands/edit/EditBounds.h"
#include "commands/edit/EditEntities.h"
#include "commands/edit/EditSteps.h"
#include "commands/edit/arrange/DrawingOrderStep.h"
#include "commands/edit/nodes/NodeModel.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

namespace {

// The only selected object when exactly one is selected and it is an image.
com::ComPtr<IUxDbImage> OnlySelectedImage(IZvApplication* app, LONG* id) {
    // Writes the id only on success. The kind starts as a type other than image, so a failed type
    // read ends in null too.
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    if (selected.size() != 1) return nullptr;
    const auto entity = FindEntity(ShapeTableOf(app).Get(), selected.front());
    UXDBTYPE kind = UxDbGeometryType;
    if (entity) Call(entity, &IUxDbEntity::get_type, &kind);
    if (!entity || kind != UxDbImageType) return nullptr;
    *id = selected.front();
    return QueryCore<IUxDbImage>(entity);
}

bool IsOnFeatureLayer(IUxDbEntity* entity) {
    const auto layer = LayerOf(entity);
    return layer && FlagsOf(layer.Get()).type == UxFeatureLayer;
}

// Reverses the entity's curve in place, handing the change to the step first.
void ReverseCurveOf(ModificationStep& step, LONG id, IUxDbEntity* entity) {
    UXDBTYPE kind = UxDbGeometryType;
    Call(entity, &IUxDbEntity::get_type, &kind);
    const auto curve = kind == UxDbGeometryType ? CurveOf(entity) : nullptr;
    if (!curve) return;
    const auto geometry = QueryCore<IUxGeEntity2d>(curve);
    const auto reversed = CloneGeometry(geometry.Get());
    Call(QueryCore<IUxGeCurve2d>(reversed), &IUxGeCurve2d::reverseParam);
    // Must run before the live curve is turned: the first clone is the state undo needs, and taken
    // later it would already hold the reversed direction.
    step.AddGeometryChange(id, entity, CloneGeometry(geometry.Get()).Get(), reversed.Get());
    Call(curve, &IUxGeCurve2d::reverseParam);
}

}  // namespace

HRESULT ReverseColorCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    IZvApplication* app = application_.Get();
    LONG id = -1;
    const auto image = app ? OnlySelectedImage(app, &id) : nullptr;
    if (!image || IsOnLockedLayer(QueryCore<IUxDbEntity>(image).Get())) return S_OK;
    // Stays 0 when the depth cannot be read, which leaves the command disabled.
    LONG bits = 0;
    Call(PictureOf(image.Get()), &IImageDibManage::GetImageBit, &bits);
    *pVal = bits == 1 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ReverseColorCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    LONG id = -1;
    const auto image = OnlySelectedImage(app, &id);
    if (!image) return S_OK;
    // Copied before the flag flips; taken later it would equal the after state and undo would
    // change nothing.
    const auto before = CopyOf(image.Get());
    const auto picture = PictureOf(image.Get());
    VARIANT_BOOL reversed = VARIANT_FALSE;
    Call(picture, &IImageDibManage::get_bReverseColor, &reversed);
    Call(picture, &IImageDibManage::put_bReverseColor, reversed ? VARIANT_FALSE : VARIANT_TRUE);
    const auto record = NewOperation<IModifyImageOperation>(CLSID_ModifyImageOperation, app);
    Call(record, &IModifyImageOperation::SetRefObject, image.Get());
    Call(record, &IModifyImageOperation::ModifyImage, before.Get(), CopyOf(image.Get()).Get());
    PlaceOnUndoStack(record);
    RefreshDrawingBounds(app, EntityBounds(QueryCore<IUxDbEntity>(image).Get()));
    FireElementEvent(app, NewIdList({id}).Get(), ChangeType_ModifyGeo);
    return S_OK;
}

HRESULT ReverseMapDataCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const auto shapes = ShapeTableOf(app);
    DrawingOrderStep order(app);
    const IdList& before = order.Before();
    // Walked from the end, as moving each found entry to the end of the order would: the objects
    // of feature layers end up behind the others, in reverse.
    std::vector<com::ComPtr<IUxDbEntity>> reversing(before.size());
    IdList kept, reversedOrder;
    for (size_t i = before.size(); i-- > 0;) {
        auto entity = FindEntity(shapes.Get(), before[i]);
        if (entity && IsOnFeatureLayer(entity.Get())) {
            reversedOrder.push_back(before[i]);
            reversing[i] = std::move(entity);
        } else {
            kept.push_back(before[i]);
        }
    }
    // Nothing lies on a feature layer, so no step is recorded, no event fired and no view
    // refreshed.
    if (reversedOrder.empty()) return S_OK;
    // Reading the kept ids backwards restores their sequence. With 1, 2, 3, 4 and feature objects
    // 2 and 4, kept is 3, 1 and reversedOrder is 4, 2, giving 1, 3, 4, 2. Each id went into
    // exactly one list, so the result is a permutation of the old order.
    IdList after(kept.rbegin(), kept.rend());
    after.insert(after.end(), reversedOrder.begin(), reversedOrder.end());

    ModificationStep step(app);
    for (size_t i = 0; i < before.size(); ++i)
        if (reversing[i]) ReverseCurveOf(step, before[i], reversing[i].Get());
    order.Arrange(after);
    step.AddOperation(order.Operation().Get());
    step.Record(true);
    Call(MapOf(app), &IUxMap::FireMapChanged, ChangeType_ModifyGeo);
    Call(ViewOf(app), &IUxView::Refresh);
    return S_OK;
}

}  // namespace kestrix
