#pragma once
// What every entity class of the core library shares: the plain properties of the entity
// contract, its layer and attribute list, the array-copy geometry and the symbol choice.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>

#include "core/base/ArrayGrid.h"
#include "core/base/DrawingCopies.h"
#include "core/base/ResultHelpers.h"
#include "core/base/UxModule.h"
#include "core/geometry/BoxUnion.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/ExtentInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "platform/com/ComPtr.h"

namespace ux {

// The contract's plain values, with the defaults most entity classes start from. The fields are
// grouped by size, so that no padding sits between them: every entity carries them.
struct EntityCommonState {
    short alignPosition = 3;
    VARIANT_BOOL lockScale = VARIANT_TRUE;
    VARIANT_BOOL output = VARIANT_TRUE;
    VARIANT_BOOL isArray = VARIANT_FALSE;
    VARIANT_BOOL fill = VARIANT_FALSE;
    VARIANT_BOOL outEdge = VARIANT_TRUE;
    LONG rows = 1;
    LONG columns = 1;
    LONG fillMode = 0;
    // Not exposed; stored and copied.
    LONG reserved = 0;
    double rotateAngle = 0;
    double rowOffset = 0;
    double columnOffset = 0;
    double fillAngle = 0;
    double fillGap = 0.1;
    double offsetCWRow = 0;
    double offsetCWCol = 0;
};

// Whether two sets of values are the same to the bit (0 and -0 differ, a NaN matches itself), so
// that sharing equal values never changes what a record stores.
inline bool SameValues(const EntityCommonState& a, const EntityCommonState& b) {
    const auto bits = [](double value) { return std::bit_cast<std::uint64_t>(value); };
    return a.alignPosition == b.alignPosition && a.lockScale == b.lockScale && a.output == b.output &&
           a.isArray == b.isArray && a.fill == b.fill && a.outEdge == b.outEdge && a.rows == b.rows &&
           a.columns == b.columns && a.fillMode == b.fillMode && a.reserved == b.reserved &&
           bits(a.rotateAngle) == bits(b.rotateAngle) && bits(a.rowOffset) == bits(b.rowOffset) &&
           bits(a.columnOffset) == bits(b.columnOffset) && bits(a.fillAngle) == bits(b.fillAngle) &&
           bits(a.fillGap) == bits(b.fillGap) && bits(a.offsetCWRow) == bits(b.offsetCWRow) &&
           bits(a.offsetCWCol) == bits(b.offsetCWCol);
}

// An angle in degrees brought back into [-180, 180]: whole turns off first, then half a turn.
double NormaliseRotateAngle(double degrees);
// A stored fill mode as the geometry, group and multi-geometry entities keep it: 0, 1 or 2.
LONG ClampFillMode(LONG mode);
// A row or column count as stored: below 1 counts as 1, so no reader ever meets 0 copies.
inline LONG ClampArrayCount(LONG count) { return count < 1 ? 1 : count; }

// Values that entities hold alike until one of them changes its own: copies share one block. An
// array copy makes entities by the hundred thousand that all hold their source's common values,
// and 88 bytes each of fresh memory cost more time than copying them.
template <class T>
class SharedValues {
public:
    // The values a T is made with, shared with every other holder of them.
    SharedValues() : values_(SharedDefaults([] { return T{}; }).values_) {}
    // Values the same as those held (SameValues) keep being shared.
    SharedValues& operator=(const T& values) {
        if (SameValues(*values_, values)) return *this;
        if (values_.use_count() == 1) {
            *values_ = values;
        } else {
            values_ = std::make_shared<T>(values);
        }
        return *this;
    }

    // Values made once by `make`, shared by every holder made from them: one set for each type of
    // `make`, so each caller passes a lambda of its own.
    template <class Make>
    static SharedValues SharedDefaults(Make make) {
        // Never destroyed: entities may outlive every other static object.
        static const auto* const defaults = new std::shared_ptr<T>(std::make_shared<T>(make()));
        SharedValues shared(Shared{});
        shared.values_ = *defaults;
        return shared;
    }

    operator const T&() const { return *values_; }
    const T* operator->() const { return values_.get(); }
    // The holder's own values to change: shared ones are copied first.
    T& Edit() {
        if (values_.use_count() != 1) values_ = std::make_shared<T>(*values_);
        return *values_;
    }

private:
    struct Shared {};
    explicit SharedValues(Shared) {}

    std::shared_ptr<T> values_;
};

// The entity's grid of copies, with counts below 1 taken as 1.
ArrayGrid ArrayGridOf(const EntityCommonState& state);
// Calls visit(dx, dy) for every array copy but (0, 0) that the display draws, row by row; nothing
// when the entity is not an array. Each cell makes `cellCopies` copies (a group's members' own
// arrays): when all of them together are past kMostDrawingCopies, or the display draws a drawing
// past it (ArrayCopiesDrawn), no copy is visited and the result is false, and the caller shows the
// array by its outline (DrawArrayOutline) instead.
template <class Visit>
bool ForEachArrayCopy(IDisplay* display, const EntityCommonState& state, double width, double height, Visit&& visit,
                      std::int64_t cellCopies = 1) {
    if (!state.isArray) return true;
    const ArrayGrid grid = ArrayGridOf(state);
    const ArrayCopies made = ArrayCopiesDrawn(display, grid.rows, grid.columns, cellCopies);
    if (made.outlined) return false;
    for (LONG row = 0; row < made.rows; ++row) {
        for (LONG column = 0; column < made.columns; ++column) {
            if (row == 0 && column == 0) continue;
            const ArrayGrid::Offset offset = grid.CopyOffset(width, height, row, column);
            visit(offset.dx, offset.dy);
        }
    }
    return true;
}
// Widens `bound` (the entity's own) in place to take in every array copy.
HRESULT WidenToArrayBound(const EntityCommonState& state, IUxGeBound2d* bound);

// The symbol an entity draws with: the given one, else the layer's (selected) symbol; the
// display's disable symbol when the entity is not output. Null: draw nothing.
com::ComPtr<IUxSymbol> ChooseEntitySymbol(IDisplay* display, IUxSymbol* given, IUxLayer* layer, bool selected,
                                          VARIANT_BOOL output);
// The display's symbol for array copies other than (0, 0).
com::ComPtr<IUxSymbol> ArrayCopySymbol(IDisplay* display);

// The entity interface's plain slots over an EntityCommonState; the class supplies drawing,
// geometry, transforms, hit tests and its record. Others must include IUxDbEntity.
template <class Default, class... Others>
class EntityObject : public UxObject<Default, IUxDbEntityExtent, Others...> {
public:
    HRESULT get_Layer(IUxLayer** pVal) override { return layer_.CopyTo(pVal); }
    HRESULT put_Layer(IUxLayer* newVal) override {
        layer_ = com::ComPtr<IUxLayer>(newVal);
        return S_OK;
    }
    HRESULT get_UxAttribute(IExternAttrib** pVal) override { return attributes_.CopyTo(pVal); }
    HRESULT put_UxAttribute(IExternAttrib* newVal) override {
        attributes_ = com::ComPtr<IExternAttrib>(newVal);
        return S_OK;
    }

    HRESULT get_AlignPosition(short* pVal) override { return Get(state_->alignPosition, pVal); }
    HRESULT put_AlignPosition(short newVal) override { return Put(state_.Edit().alignPosition, newVal); }
    HRESULT get_LockScale(VARIANT_BOOL* pVal) override { return Get(state_->lockScale, pVal); }
    HRESULT put_LockScale(VARIANT_BOOL newVal) override { return Put(state_.Edit().lockScale, newVal); }
    HRESULT get_Output(VARIANT_BOOL* pVal) override { return Get(state_->output, pVal); }
    HRESULT put_Output(VARIANT_BOOL newVal) override { return Put(state_.Edit().output, newVal); }
    HRESULT get_RotateAngle(double* pVal) override { return Get(state_->rotateAngle, pVal); }
    HRESULT put_RotateAngle(double newVal) override { return Put(state_.Edit().rotateAngle, newVal); }
    HRESULT get_IsArray(VARIANT_BOOL* pVal) override { return Get(state_->isArray, pVal); }
    HRESULT put_IsArray(VARIANT_BOOL newVal) override { return PutBoxValue(state_.Edit().isArray, newVal); }
    HRESULT get_Row(LONG* pVal) override { return Get(state_->rows, pVal); }
    HRESULT put_Row(LONG newVal) override { return PutBoxValue(state_.Edit().rows, ClampArrayCount(newVal)); }
    HRESULT get_Column(LONG* pVal) override { return Get(state_->columns, pVal); }
    HRESULT put_Column(LONG newVal) override { return PutBoxValue(state_.Edit().columns, ClampArrayCount(newVal)); }
    HRESULT get_RowOffset(double* pVal) override { return Get(state_->rowOffset, pVal); }
    HRESULT put_RowOffset(double newVal) override { return PutBoxValue(state_.Edit().rowOffset, newVal); }
    HRESULT get_ColumnOffset(double* pVal) override { return Get(state_->columnOffset, pVal); }
    HRESULT put_ColumnOffset(double newVal) override { return PutBoxValue(state_.Edit().columnOffset, newVal); }
    HRESULT get_bFill(VARIANT_BOOL* pVal) override { return Get(state_->fill, pVal); }
    HRESULT put_bFill(VARIANT_BOOL newVal) override { return Put(state_.Edit().fill, newVal); }
    HRESULT get_FillMode(LONG* pVal) override { return Get(state_->fillMode, pVal); }
    HRESULT put_FillMode(LONG newVal) override { return Put(state_.Edit().fillMode, newVal); }
    HRESULT get_FillAngle(double* pVal) override { return Get(state_->fillAngle, pVal); }
    HRESULT put_FillAngle(double newVal) override { return Put(state_.Edit().fillAngle, newVal); }
    HRESULT get_FillGap(double* pVal) override { return Get(state_->fillGap, pVal); }
    HRESULT put_FillGap(double newVal) override { return Put(state_.Edit().fillGap, newVal); }
    HRESULT get_OutEdge(VARIANT_BOOL* pVal) override { return Get(state_->outEdge, pVal); }
    HRESULT put_OutEdge(VARIANT_BOOL newVal) override { return Put(state_.Edit().outEdge, newVal); }
    HRESULT get_OffsetCWRow(double* pVal) override { return Get(state_->offsetCWRow, pVal); }
    HRESULT put_OffsetCWRow(double newVal) override { return PutBoxValue(state_.Edit().offsetCWRow, newVal); }
    HRESULT get_OffsetCWCol(double* pVal) override { return Get(state_->offsetCWCol, pVal); }
    HRESULT put_OffsetCWCol(double newVal) override { return PutBoxValue(state_.Edit().offsetCWCol, newVal); }

    // The core's classes have no variable content, no property window and nothing to let go.
    HRESULT Convert2BaseEntity(ISet** pSet) override {
        if (pSet) *pSet = nullptr;
        return S_OK;
    }
    HRESULT Next(VARIANT, VARIANT_BOOL* pRes) override { return Get(VARIANT_FALSE, pRes); }
    HRESULT ShowProperty(IZvApplication*) override { return S_OK; }
    HRESULT HideProperty() override { return S_OK; }
    HRESULT Exit() override { return S_OK; }

    HRESULT GetArrayBound(IUxGeBound2d** pRes) override {
        if (!pRes) return E_POINTER;
        *pRes = nullptr;
        com::ComPtr<IUxGeBound2d> bound;
        this->GetBound(bound.Put());
        if (!bound) return S_OK;
        WidenToArrayBound(state_, bound.Get());
        *pRes = bound.Detach();
        return S_OK;
    }

    // IUxDbEntityExtent: the box GetArrayBound gives, widened alike.
    HRESULT GetArrayExtent(double* XMin, double* XMax, double* YMin, double* YMax) override {
        if (!XMin || !XMax || !YMin || !YMax) return E_POINTER;
        Box box;
        if (!ReadOwnExtent(&box)) return S_FALSE;
        if (state_->isArray) {
            ArrayGridOf(state_).Widen(box.xMin, box.xMax, box.yMin, box.yMax);
            box = Box{std::min(box.xMin, box.xMax), std::max(box.xMin, box.xMax), std::min(box.yMin, box.yMax),
                      std::max(box.yMin, box.yMax)};
        }
        *XMin = box.xMin, *XMax = box.xMax, *YMin = box.yMin, *YMax = box.yMax;
        return S_OK;
    }

protected:
    template <class T>
    static HRESULT Get(const T& field, T* out) {
        if (!out) return E_POINTER;
        *out = field;
        return S_OK;
    }
    template <class T>
    static HRESULT Put(T& field, T value) {
        field = value;
        return S_OK;
    }
    // For the values the array extent depends on.
    template <class T>
    HRESULT PutBoxValue(T& field, T value) {
        field = value;
        ExtentChanged();
        return S_OK;
    }
    // Told of every change of a value the box depends on; a class whose box is watched passes it on.
    virtual void ExtentChanged() {}

    // The box GetBound gives; false when it gives none. A class whose box can be read without a
    // bound object reads it here.
    virtual bool ReadOwnExtent(Box* box) {
        com::ComPtr<IUxGeBound2d> bound;
        this->GetBound(bound.Put());
        return ReadBoundBox(bound.Get(), box);
    }

    // Adds degrees to the rotate angle and brings it back into [-180, 180].
    void AddRotation(double degrees) {
        state_.Edit().rotateAngle = NormaliseRotateAngle(state_->rotateAngle + degrees);
    }
    com::ComPtr<IUxSymbol> SymbolFor(IDisplay* display, IUxSymbol* given, bool selected) const {
        return ChooseEntitySymbol(display, given, layer_.Get(), selected, state_->output);
    }

    SharedValues<EntityCommonState> state_;
    com::ComPtr<IUxLayer> layer_;
    com::ComPtr<IExternAttrib> attributes_;
};

}  // namespace ux
