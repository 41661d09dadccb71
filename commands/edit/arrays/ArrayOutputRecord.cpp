/*
 * Compares the array settings and table origin at two moments and turns the difference, with any
 * moved entities, into one batch on the undo stack. ArrayOutputRecord reads the first state when
 * it is built, clones the feature entities when BeforeDataMove is first called, and reads the
 * second state in Record. The batch holds a modify operation per kept entity and, last, an
 * ArraySettingsOperation that writes one of the two states back on undo or redo. Build the record
 * before anything is changed, and call BeforeDataMove before the data moves, or the states kept
 * are already the new ones.
 */
#include "commands/edit/arrays/ArrayOutputRecord.h"

#include "commands/base/CommandHelpers.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/draw/ZoomCommands.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/UndoInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"

namespace kestrix {

namespace {

// The array settings and table origin before and after a showing of the dialog, as an undo record
// of its own inside the showing's batch.
class ArraySettingsOperation final : public com::Object<KestrixModule, IOperation> {
public:
    ArraySettingsOperation(const ArrayOutputState& before, const ArrayOutputState& after)
        : before_(before), after_(after) {}

    HRESULT InitOperation(IZvApplication* pApp) override {
        app_ = com::ComPtr<IZvApplication>(pApp);
        return S_OK;
    }
    HRESULT CanUndo(VARIANT_BOOL* pRes) override { return Answer(app_ && done_, pRes); }
    HRESULT CanRedo(VARIANT_BOOL* pRes) override { return Answer(app_ && !done_, pRes); }
    HRESULT GetOperationName(BSTR* pRes) override {
        if (!pRes) return E_POINTER;
        *pRes = com::Bstr::FromUtf8("array output").Detach();
        return S_OK;
    }
    // Puts this operation on the stack by itself; Record does not come this way but adds it to a
    // batch.
    HRESULT Do() override {
        return com::GuardCall([&] {
            com::ComPtr<IUndoRedoOperationStack> stack;
            Call(app_, &IZvApplication::GetUndoRedoOperationStack, stack.Put());
            Call(stack, &IUndoRedoOperationStack::Do, static_cast<IOperation*>(this));
            done_ = true;
            return S_OK;
        });
    }
    HRESULT Undo() override { return Step(false); }
    HRESULT Redo() override { return Step(true); }

private:
    static HRESULT Answer(bool value, VARIANT_BOOL* pRes) {
        if (!pRes) return E_POINTER;
        *pRes = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT Step(bool forward) {
        // A step already taken is answered with success and writes nothing, so a second Undo in a
        // row is harmless to the state.
        if (!app_ || done_ == forward) return S_OK;
        return com::GuardCall([&] {
            WriteArrayOutputState(app_.Get(), forward ? after_ : before_);
            // Changed after the write, so that a write that throws leaves the operation in its
            // former state and it can be tried again.
            done_ = forward;
            return S_OK;
        });
    }

    com::ComPtr<IZvApplication> app_;
    ArrayOutputState before_;
    ArrayOutputState after_;
    // Starts true because the dialog has already applied the settings by the time the operation is
    // made; the first step possible is therefore an undo.
    bool done_ = true;
};

}  // namespace

com::ComPtr<IBackGround> WorkTableOf(IZvApplication* app) {
    com::ComPtr<IBackGround> table;
    Call(ViewOf(app), &IUxView::GetBackGround, table.Put());
    return table;
}

ArrayOutputState ReadArrayOutputState(IZvApplication* app) {
    ArrayOutputState state;
    const auto map = MapOf(app);
    Call(map, &IUxMap::GetArrayOffsetCfg, &state.rows, &state.columns, &state.offsetRow, &state.offsetCol,
         &state.offsetCWRow, &state.offsetCWCol);
    Call(map, &IUxMap::get_IsSimpleDrawArray, &state.simpleDraw);
    Call(WorkTableOf(app), &IBackGround::GetOrignPosition, &state.originX, &state.originY);
    return state;
}

void WriteArrayOutputState(IZvApplication* app, const ArrayOutputState& state) {
    const auto map = MapOf(app);
    Call(map, &IUxMap::SetArrayOffsetCfg, state.rows, state.columns, state.offsetRow, state.offsetCol,
         state.offsetCWRow, state.offsetCWCol);
    Call(map, &IUxMap::put_IsSimpleDrawArray, state.simpleDraw);
    Call(WorkTableOf(app), &IBackGround::SetOrignPosition, state.originX, state.originY);
    // Announced after the settings and the origin are both stored, so that whoever reacts finds
    // the complete new state.
    Call(map, &IUxMap::FireMapChanged, ChangeType_MapArray);
    RefreshView(app);
}

ArrayOutputRecord::ArrayOutputRecord(IZvApplication* app) : app_(app), before_(ReadArrayOutputState(app)) {}

ArrayOutputRecord::~ArrayOutputRecord() {
    // Covers a showing left by an exception before Record was reached. GuardCall keeps a failure
    // from leaving the destructor, which would end the program.
    if (!recorded_) com::GuardCall([&] { return Record(), S_OK; });
}

void ArrayOutputRecord::BeforeDataMove() {
    // The dialog calls this before each move. Keeping the states again would replace the positions
    // from before the showing with ones already moved.
    if (dataKept_) return;
    IZvApplication* app = app_.Get();
    const auto shapes = ShapeTableOf(app);
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        auto entity = FindEntity(shapes.Get(), id);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        // Entities without a layer or on a layer of another type are left out, since the move
        // concerns feature objects.
        if (!layer || FlagsOf(layer.Get()).type != UxFeatureLayer) continue;
        com::ComPtr<IClone> copy;
        Call(QueryCore<IClone>(entity), &IClone::Clone, copy.Put());
        // The live entity goes in first and its clone second, in the order of Kept's members. The
        // clone is taken above, before the entity pointer is moved from.
        kept_.push_back({std::move(entity), QueryCore<IUxDbEntity>(copy)});
    }
    dataKept_ = true;
}

void ArrayOutputRecord::Record() {
    if (recorded_) return;
    // Set before the work, so that the destructor does not start a second batch when something
    // below throws.
    recorded_ = true;
    IZvApplication* app = app_.Get();
    const ArrayOutputState after = ReadArrayOutputState(app);
    // Kept entities count as a change even if the data ended up where it began; without them the
    // settings are compared exactly, doubles included.
    if (kept_.empty() && after == before_) return;
    const auto batch = NewOperation<IBatchOperation>(CLSID_BatchOperation, app);
    for (const Kept& kept : kept_) {
        const auto edit = NewOperation<IModifyElementOperation>(CLSID_ModifyElementOperation, app);
        Call(edit, &IModifyElementOperation::SetRefObject, kept.before.Get(), kept.entity.Get());
        Call(batch, &IBatchOperation::Add, QueryCore<IOperation>(edit).Get());
    }
    auto settings = com::MakeObject<ArraySettingsOperation>(before_, after);
    Call(batch, &IBatchOperation::Add, static_cast<IOperation*>(settings.Get()));
    PlaceOnUndoStack(batch);
}

}  // namespace kestrix
