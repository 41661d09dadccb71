/*
 * Walks the drawing's object table in index order and appends one line to a shared string for each
 * barcode that reports a refusal. Groups are descended into recursively, so a nested member is
 * listed under its own number. A failed table, group or refusal call throws and the lines gathered
 * so far are lost, while a failed layer or output query is tolerated.
 */
#include "app/shell/view/UnencodedBarcodes.h"

#include "app/shell/program/ProgramResources.h"
#include "commands/formats/model/BarcodeInterface.h"
#include "core/base/DrawingCopies.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"

namespace orvane {

namespace {

constexpr int kObjectOnLayerText = 61770;  // "%1 on layer %2: %3"

std::string LayerNameOf(IUxDbEntity* entity) {
    com::ComPtr<IUxLayer> layer;
    entity->get_Layer(layer.Put());
    BSTR name = nullptr;
    // Without a readable layer name the barcode still gets its line, with "?" in the layer's
    // place.
    if (!layer || FAILED(layer->get_LayerName(&name))) return "?";
    return com::Bstr::Adopt(name).Utf8();
}

// The refusal of one entity of the drawing (object `id`), its group's members after it.
void CollectRefusals(IUxDbEntity* entity, LONG id, std::string& lines) {
    if (!entity) return;
    if (const auto group = com::ComPtr<IUxDbEntity>(entity).As<IUxDbGroup>()) {
        LONG count = 0;
        com::ThrowIfFailed(group->GetCount(&count), IID_IUxDbGroup);
        for (LONG i = 0; i < count; ++i) {
            com::ComPtr<IUxDbEntity> member;
            LONG memberId = 0;
            com::ThrowIfFailed(group->GetObject(i, member.Put()), IID_IUxDbGroup);
            com::ThrowIfFailed(group->GetID(i, &memberId), IID_IUxDbGroup);
            CollectRefusals(member.Get(), memberId, lines);
        }
        return;
    }
    const auto encoding = com::ComPtr<IUxDbEntity>(entity).As<IBarcodeEncoding>();
    if (!encoding) return;
    VARIANT_BOOL output = VARIANT_TRUE;
    // A failed query counts as output on, so the barcode is still examined.
    if (SUCCEEDED(entity->get_Output(&output)) && output == VARIANT_FALSE) return;
    BSTR why = nullptr;
    com::ThrowIfFailed(encoding->GetEncodeRefusal(&why), IBarcodeEncoding::iid);
    const std::string reason = com::Bstr::Adopt(why).Utf8();
    if (reason.empty()) return;
    const std::string object = ux::FilledText(ProgramText(ux::kCopiesObjectNumberText), {std::to_string(id)});
    // The break comes first, so a non-empty result starts with one: two refusals give break, line,
    // break, line.
    lines += "\n" + ux::FilledText(ProgramText(kObjectOnLayerText), {object, LayerNameOf(entity), reason});
}

}  // namespace

std::string UnencodedBarcodes(IUxMap* map) {
    std::string lines;
    if (!map) return lines;
    com::ComPtr<ISysObjectTable> table;
    com::ThrowIfFailed(map->get_SystemTable(table.Put()), IID_IUxMap);
    LONG count = 0;
    // Without a table the count stays 0, so the loop never dereferences the null pointer.
    if (table) com::ThrowIfFailed(table->get_Count(&count), IID_ISysObjectTable);
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        com::ComPtr<IUxDbEntity> entity;
        com::ThrowIfFailed(table->GetID(i, &id), IID_ISysObjectTable);
        // This lookup takes the object's id, not its index as the group's does, hence GetID first.
        com::ThrowIfFailed(table->GetObject(id, entity.Put()), IID_ISysObjectTable);
        CollectRefusals(entity.Get(), id, lines);
    }
    return lines;
}

}  // namespace orvane
