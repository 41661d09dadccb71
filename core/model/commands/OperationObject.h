#pragma once
// What every undoable operation shares: the application through which it reaches the drawing at
// the moment it runs, the done flag, the IOperation protocol around the class's own reversal and
// repetition, and the ID list of the operations that record a set of entities.
#include <string_view>
#include <vector>

#include "core/base/UxModule.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/OperationInterfaces.h"
#include "core/interfaces/ViewInterfaces.h"

namespace ux {

// The parts of the drawing an operation works on, looked up through the application each time,
// so that an operation always reaches the document the application shows now. Every getter gives
// null when the application or the part is missing.
class OperationContext {
public:
    void SetApplication(IZvApplication* app) { application_ = com::ComPtr<IZvApplication>(app); }
    IZvApplication* Application() const { return application_.Get(); }

    com::ComPtr<IUxMap> Map() const;
    com::ComPtr<IUxDbObjectTable> ShapeTable() const;
    com::ComPtr<ISysObjectTable> SystemTable() const;
    com::ComPtr<ISelection> Selection() const;
    // The entity's ID in the shape table; -1 when the drawing does not hold it.
    LONG FindId(IUnknown* entity) const;

    // Pushes the operation on the application's undo stack; E_UNEXPECTED without an application.
    HRESULT Record(IOperation* operation) const;
    void FireElementEvent(IArrayLong* ids, MapChangeType type) const;
    // Fires the event with a new list of the IDs. Throws std::bad_alloc.
    void FireElementEvent(const std::vector<LONG>& ids, MapChangeType type) const;
    // Reports a change of the entity when the drawing holds it; one that left the drawing changes
    // silently.
    void FireEntityModified(IUnknown* entity) const;

private:
    com::ComPtr<IZvApplication> application_;
};

// The entries of a caller's ID list; empty for null.
std::vector<LONG> IdsIn(IArrayLong* ids);
// A new ID list holding the IDs. Throws std::bad_alloc.
com::ComPtr<IArrayLong> MakeIdList(const std::vector<LONG>& ids);
// A clone of the object (IClone::Clone) answering `wanted`; throws com::ComError when the object
// cannot be cloned or the clone does not answer.
com::ComPtr<IUnknown> CloneObject(IUnknown* source, REFIID wanted);
template <class I>
com::ComPtr<I> CloneAs(IUnknown* source) {
    return CloneObject(source, I::iid).template As<I>();
}

HRESULT AnswerFlag(bool value, VARIANT_BOOL* pRes);
HRESULT AnswerName(std::string_view name, BSTR* pRes);

// The done flag and the IOperation protocol of every operation but the batch. A class supplies
// its name, when its record is complete, and the reversal and repetition of its change.
template <class Own>
class RecordedOperation : public UxObject<Own, IOperation> {
public:
    HRESULT InitOperation(IZvApplication* pApp) override {
        context_.SetApplication(pApp);
        done_ = true;
        return S_OK;
    }
    HRESULT CanUndo(VARIANT_BOOL* pRes) override { return AnswerFlag(CanStep(false), pRes); }
    HRESULT CanRedo(VARIANT_BOOL* pRes) override { return AnswerFlag(CanStep(true), pRes); }
    HRESULT GetOperationName(BSTR* pRes) override { return AnswerName(Name(), pRes); }
    HRESULT Do() override {
        const HRESULT hr = context_.Record(this);
        if (SUCCEEDED(hr)) done_ = true;
        return hr;
    }
    HRESULT Undo() override { return Step(false); }
    HRESULT Redo() override { return Step(true); }

protected:
    virtual std::string_view Name() const = 0;
    virtual bool RecordComplete() const = 0;
    // Repeats the recorded change (forward) or reverses it, and fires its events. May throw; the
    // done flag then stays as it was.
    virtual void Apply(bool forward) = 0;

    OperationContext context_;

private:
    // Undo acts while the change is in effect, redo while it is undone.
    bool CanStep(bool forward) const { return RecordComplete() && done_ != forward; }
    HRESULT Step(bool forward) {
        if (!CanStep(forward)) return S_OK;
        return com::GuardCall([&] {
            Apply(forward);
            done_ = forward;
            return S_OK;
        });
    }

    bool done_ = false;
};

// Operations that record a set of entities by the caller's list of their IDs.
template <class Own>
class IdListOperation : public RecordedOperation<Own> {
public:
    HRESULT SetRefObjects(IArrayLong* pIds) override {
        ids_ = com::ComPtr<IArrayLong>(pIds);
        return S_OK;
    }

protected:
    bool RecordComplete() const override { return ids_ != nullptr; }
    std::vector<LONG> Ids() const { return IdsIn(ids_.Get()); }

    com::ComPtr<IArrayLong> ids_;
};

// Operations that record one entity edited in place, with their own copies of its old and new
// state. They work on the entity they hold, whether or not the drawing still holds it.
template <class Own, class Entity, class State>
class EntityEditOperation : public RecordedOperation<Own> {
protected:
    bool RecordComplete() const override { return entity_ && old_ && new_; }
    void Apply(bool forward) override {
        if (Restore(forward ? new_.Get() : old_.Get())) this->context_.FireEntityModified(entity_.Get());
    }
    // Gives the entity the stored state; false when nothing could be changed.
    virtual bool Restore(State* state) = 0;

    // Clones both states before either replaces the stored one, so that a failure keeps the record
    // as it was. Throws com::ComError.
    void KeepStates(IUnknown* oldState, IUnknown* newState) {
        auto oldCopy = CloneAs<State>(oldState);
        auto newCopy = CloneAs<State>(newState);
        old_ = std::move(oldCopy);
        new_ = std::move(newCopy);
    }

    com::ComPtr<Entity> entity_;
    com::ComPtr<State> old_;
    com::ComPtr<State> new_;
};

}  // namespace ux
