/*
 * Gives operations their way into the drawing and the helpers they share. The lookups run from the
 * application to the map or view and on to the tables or the selection, and a missing link yields
 * null instead of an error. Around them stand the ID list conversions, cloning through IClone, and
 * the answers to the flag and name queries.
 */
#include "core/model/commands/OperationObject.h"

#include <new>

#include "core/geometry/collections/ArrayLong.h"
#include "core/interfaces/ObjectContracts.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"

namespace ux {

com::ComPtr<IUxMap> OperationContext::Map() const {
    com::ComPtr<IUxMap> map;
    if (application_) application_->GetMap(map.Put());
    return map;
}

com::ComPtr<IUxDbObjectTable> OperationContext::ShapeTable() const {
    com::ComPtr<IUxDbObjectTable> shapes;
    if (const auto map = Map()) map->get_ShapeTable(shapes.Put());
    return shapes;
}

com::ComPtr<ISysObjectTable> OperationContext::SystemTable() const {
    com::ComPtr<ISysObjectTable> system;
    if (const auto map = Map()) map->get_SystemTable(system.Put());
    return system;
}

com::ComPtr<ISelection> OperationContext::Selection() const {
    com::ComPtr<IUxView> view;
    if (application_) application_->GetActiveView(view.Put());
    com::ComPtr<ISelection> selection;
    if (view) view->get_Selection(selection.Put());
    return selection;
}

// A null entity, an object that is no IUxDbEntity, a missing table and a failed search all end in
// -1, so callers need one test, id >= 0.
LONG OperationContext::FindId(IUnknown* entity) const {
    const auto asEntity = com::ComPtr<IUnknown>(entity).As<IUxDbEntity>();
    const auto shapes = ShapeTable();
    LONG id = -1;
    if (!asEntity || !shapes || FAILED(shapes->FindId(asEntity.Get(), &id))) return -1;
    return id;
}

// Without a stack the change could not be undone later, so this fails with a description instead
// of passing silently.
HRESULT OperationContext::Record(IOperation* operation) const {
    com::ComPtr<IUndoRedoOperationStack> stack;
    if (application_) application_->GetUndoRedoOperationStack(stack.Put());
    if (!stack) {
        com::SetErrorDescription("The operation has no application whose undo stack could record it.");
        return E_UNEXPECTED;
    }
    return stack->Do(operation);
}

void OperationContext::FireElementEvent(IArrayLong* ids, MapChangeType type) const {
    if (const auto map = Map()) map->FireElementEvent(ids, type);
}

void OperationContext::FireElementEvent(const std::vector<LONG>& ids, MapChangeType type) const {
    const auto map = Map();
    if (map) map->FireElementEvent(MakeIdList(ids).Get(), type);
}

// An entity outside the shape table has no ID to report, so no event is fired for it.
void OperationContext::FireEntityModified(IUnknown* entity) const {
    const LONG id = FindId(entity);
    if (id >= 0) FireElementEvent(std::vector<LONG>{id}, ChangeType_ModifyGeo);
}

std::vector<LONG> IdsIn(IArrayLong* ids) {
    LONG count = 0;
    if (!ids || FAILED(ids->GetCount(&count)) || count <= 0) return {};
    // The entries start at zero, so one whose GetAt fails without writing stays 0; the results of
    // GetAt are not checked.
    std::vector<LONG> values(static_cast<size_t>(count));
    for (LONG index = 0; index < count; ++index) ids->GetAt(index, &values[static_cast<size_t>(index)]);
    return values;
}

com::ComPtr<IArrayLong> MakeIdList(const std::vector<LONG>& ids) {
    const auto list = com::MakeObject<ArrayLong>();
    if (!list) throw std::bad_alloc();
    for (LONG id : ids) com::ThrowIfFailed(list->Add(id));
    return com::ComPtr<IArrayLong>(list.Get());
}

// The returned pointer already answers `wanted`, which is why CloneAs can convert it with As
// without a further check.
com::ComPtr<IUnknown> CloneObject(IUnknown* source, REFIID wanted) {
    const auto clonable = com::ComPtr<IUnknown>(source).As<IClone>();
    if (!clonable) throw com::ComError(E_NOINTERFACE, IID_IClone, "The object cannot be copied.");
    com::ComPtr<IClone> copy;
    com::ThrowIfFailed(clonable->Clone(copy.Put()), IID_IClone);
    com::ComPtr<IUnknown> answer;
    if (!copy || FAILED(copy->QueryInterface(wanted, answer.PutVoid())) || !answer)
        throw com::ComError(E_NOINTERFACE, wanted, "The copy of the object is not of its kind.");
    return answer;
}

HRESULT AnswerFlag(bool value, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT AnswerName(std::string_view name, BSTR* pRes) {
    // The null test comes before the guarded part, and the result is cleared first, so a failed
    // allocation leaves the caller a null string and not an old pointer.
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    return com::GuardCall([&] {
        *pRes = com::AllocBstrFromUtf8(name);
        return *pRes ? S_OK : E_OUTOFMEMORY;
    });
}

}  // namespace ux
