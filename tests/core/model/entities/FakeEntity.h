/*
 * Supplies an entity whose geometry is only a corner, a width and a height, so that a test can
 * work out its bound, drawing and record by hand. Moving changes the corner, and each request for
 * the bound builds a new object from the current values. Both ways of drawing meet in one helper,
 * which logs the call before it passes the outline to the display. Array settings live in the
 * state of the base class; the record carries part of it, a clone all of it. Creation by class
 * identifier needs a live registration object, while the maker function works without one.
 */
#pragma once
// A box-shaped entity of the test process, registered under its own ProgID, for testing the map and
// its tables apart from the core's entity classes.
#include "core/base/StoredValues.h"
#include "core/model/entities/EntityObject.h"
#include "platform/com/Runtime.h"

#include <vector>

namespace core_test {

// GetClassID reports this same identifier, so what a caller reads from an entity leads back to the
// registered class.
inline constexpr CLSID CLSID_FakeEntity{0x5E0C2C7A, 0x1B0D, 0x4C53, {0x9A, 0x4E, 0x21, 0x6B, 0x0F, 0x3D, 0x55, 0x11}};
inline constexpr char kFakeEntityProgId[] = "Orvane.TestEntity.1";

class FakeEntity : public ux::EntityObject<IUxDbEntity, IPersistObject, IPersist, IClone> {
public:
    double x = 0, y = 0, width = 10, height = 5;
    UXDBTYPE kind = UxDbGeometryType;
    int exits = 0;
    // When set, Write fails before it touches the stream, which lets a test follow a storage error
    // through the calling code.
    bool failWrites = false;
    // Every drawing call: its offsets and whether it drew as a selected entity, and the symbol.
    struct DrawCall {
        double x, y;
        bool selected;
        // Holds no reference: compare it with a symbol the test still owns, but do not call
        // through it. It is null when no symbol was found.
        IUxSymbol* symbol;
    };
    std::vector<DrawCall> draws;

    HRESULT get_type(UXDBTYPE* pVal) override { return Get(kind, pVal); }
    HRESULT get_Geometry(IUxGeEntity2d** pVal) override {
        if (pVal) *pVal = nullptr;
        return S_OK;
    }
    HRESULT put_Geometry(IUxGeEntity2d*) override { return S_OK; }
    HRESULT Draw(IDisplay* display, IUxSymbol* symbol, double dx, double dy) override {
        return DrawAs(display, symbol, dx, dy, false);
    }
    HRESULT DrawSelected(IDisplay* display, IUxSymbol* symbol, double dx, double dy) override {
        return DrawAs(display, symbol, dx, dy, true);
    }
    // Draws the box's outline with the chosen symbol.
    HRESULT DrawAs(IDisplay* display, IUxSymbol* given, double dx, double dy, bool selected) {
        const auto symbol = SymbolFor(display, given, selected);
        // The call is logged even when there is no display or no symbol; only the drawing below
        // needs both.
        draws.push_back({dx, dy, selected, symbol.Get()});
        com::ComPtr<IUxGeBound2d> bound;
        GetBound(bound.Put());
        if (display && symbol) display->DrawBound(bound.Get(), symbol.Get(), nullptr, dx, dy);
        return S_OK;
    }
    HRESULT GetBound(IUxGeBound2d** pRes) override {
        if (!pRes) return E_POINTER;
        com::ComPtr<IUxGeBound2d> bound;
        HRESULT hr = com::CreateInstance(CLSID_UxGeBound2d, &bound);
        if (FAILED(hr)) return hr;
        // The order is both x limits and then both y limits: the default box gives 0, 10, 0, 5.
        bound->set(x, x + width, y, y + height);
        *pRes = bound.Detach();
        return S_OK;
    }
    HRESULT Move(double dx, double dy) override {
        x += dx;
        y += dy;
        return S_OK;
    }
    HRESULT Rotate(IUxGePoint2d*, double) override { return S_OK; }
    HRESULT Scale(IUxGePoint2d*, double, double) override { return S_OK; }
    HRESULT mirror(IUxGeLineSeg2d*) override { return S_OK; }
    HRESULT HitTest(IUxGePoint2d*, double, VARIANT_BOOL* pRes) override { return Get<VARIANT_BOOL>(0, pRes); }
    HRESULT IsIntersectRect(IUxGeBound2d*, VARIANT_BOOL* pRes) override { return Get<VARIANT_BOOL>(0, pRes); }
    // The base class works out the array bound, so both questions get the same answer.
    HRESULT GetExtension(IUxGeBound2d** pBound) override { return GetArrayBound(pBound); }
    HRESULT Draw2(IDisplay*, IUxSymbol*, double, double, double, double, double) override { return S_OK; }
    HRESULT Exit() override {
        ++exits;
        return S_OK;
    }

    HRESULT Write(IStream* pStream) override {
        if (failWrites) return STG_E_WRITEFAULT;
        ux::RecordWriter writer(pStream);
        // Read must take these fields in the same order and widths. The row and column offsets and
        // shifts from SetArray are not in the record.
        writer.R8(x).R8(y).R8(width).R8(height).I4(kind).Flag(state_->isArray).I4(state_->rows).I4(state_->columns);
        return writer.End().Result();
    }
    HRESULT Read(IStream* pStream, LONG) override {
        ux::RecordReader reader(pStream);
        LONG type = 0;
        ux::EntityCommonState& state = state_.Edit();
        reader.R8(x).R8(y).R8(width).R8(height).I4(type).Flag(state.isArray).I4(state.rows).I4(state.columns);
        kind = static_cast<UXDBTYPE>(type);
        return reader.End().Result();
    }
    HRESULT GetClassID(CLSID* pClassID) override { return Get(CLSID_FakeEntity, pClassID); }
    // Copies the box, the kind and the whole base state. The log, the exit count and failWrites
    // start afresh in the copy, and the caller receives its reference.
    HRESULT Clone(IClone** pRes) override {
        auto copy = com::MakeObject<FakeEntity>();
        copy->x = x;
        copy->y = y;
        copy->width = width;
        copy->height = height;
        copy->kind = kind;
        copy->state_ = state_;
        *pRes = static_cast<IClone*>(copy.Detach());
        return S_OK;
    }
    HRESULT Clonefrom(IClone*) override { return S_OK; }

    void SetArray(LONG rows, LONG columns, double rowOffset, double columnOffset, double cwRow, double cwCol) {
        ux::EntityCommonState& state = state_.Edit();
        state.isArray = VARIANT_TRUE;
        state.rows = rows;
        state.columns = columns;
        state.rowOffset = rowOffset;
        state.columnOffset = columnOffset;
        state.offsetCWRow = cwRow;
        state.offsetCWCol = cwCol;
    }
};

// Registers the fake class for the life of the object.
class FakeEntityClass {
public:
    // Keep this object alive for as long as the code under test may create the entity by
    // identifier or ProgID.
    FakeEntityClass() {
        com::RegisterProcessClass(CLSID_FakeEntity, kFakeEntityProgId, &com::CreateObject<FakeEntity>);
    }
    ~FakeEntityClass() { com::RevokeClass(CLSID_FakeEntity); }
};

// Returns the concrete class, not an interface, so tests can reach the public fields and the log.
inline com::ComPtr<FakeEntity> MakeFakeEntity(double x, double y, double width = 10, double height = 5,
                                              UXDBTYPE kind = UxDbGeometryType) {
    auto entity = com::MakeObject<FakeEntity>();
    entity->x = x;
    entity->y = y;
    entity->width = width;
    entity->height = height;
    entity->kind = kind;
    return entity;
}

}  // namespace core_test
