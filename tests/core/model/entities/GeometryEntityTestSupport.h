#pragma once
// Helpers for the geometry entity's tests: entities and curves made by class identifier, a layer
// standing in for the document's, and the entity's plain values read in one go.
#include <optional>
#include <vector>

#include "tests/core/model/view/ViewTestSupport.h"

namespace entity_test {

using view_test::Make;
using view_test::MakePolyline;
using view_test::Xy;

inline com::ComPtr<IUxDbEntity> MakeEntity(const com::ComPtr<IUxGeEntity2d>& geometry = nullptr) {
    auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
    if (entity && geometry) {
        EXPECT_EQ(entity->put_Geometry(geometry.Get()), S_OK);
    }
    return entity;
}

inline com::ComPtr<ITechnicsProp> TechnicsOf(const com::ComPtr<IUxDbEntity>& entity) {
    auto technics = entity.As<ITechnicsProp>();
    EXPECT_TRUE(technics);
    return technics;
}

// The closed square (0, 0)-(10, 10), anticlockwise from the origin: total parameter 4.
inline com::ComPtr<IUxGeEntity2d> Square(double x = 0, double y = 0, double side = 10) {
    return MakePolyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}).As<IUxGeEntity2d>();
}

// Three sides of the square and one step up: open, total parameter 4.
inline com::ComPtr<IUxGeEntity2d> OpenPolyline() {
    return MakePolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 20}}).As<IUxGeEntity2d>();
}

inline std::optional<Xy> XyOf(IUxGePoint2d* point) {
    if (!point) return std::nullopt;
    Xy xy{};
    EXPECT_EQ(point->get(&xy.x, &xy.y), S_OK);
    return xy;
}

// The identity of an object, for comparing what different interfaces point at.
inline com::ComPtr<IUnknown> IdentityOf(IUnknown* object) {
    com::ComPtr<IUnknown> identity;
    if (object) object->QueryInterface(IID_IUnknown, identity.PutVoid());
    return identity;
}

// A layer with its two symbols and its free property; nothing else is answered.
class FakeLayer : public com::Object<com::NoModule, IUxLayer> {
public:
    HRESULT get_ExternProperty(LONG* pVal) override {
        *pVal = externProperty;
        return S_OK;
    }
    HRESULT get_Symbol(IUxSymbol** pVal) override { return symbol.CopyTo(pVal); }
    HRESULT get_SelSymbol(IUxSymbol** pVal) override { return selSymbol.CopyTo(pVal); }

    HRESULT get_LayerCode(LONG*) override { return E_NOTIMPL; }
    HRESULT put_LayerCode(LONG) override { return E_NOTIMPL; }
    HRESULT get_LayerName(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_LayerName(BSTR) override { return E_NOTIMPL; }
    HRESULT get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_Lock(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Lock(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_Select(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Select(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT put_Symbol(IUxSymbol*) override { return E_NOTIMPL; }
    HRESULT put_SelSymbol(IUxSymbol*) override { return E_NOTIMPL; }
    HRESULT get_UxAttribute(IExternAttrib**) override { return E_NOTIMPL; }
    HRESULT put_UxAttribute(IExternAttrib*) override { return E_NOTIMPL; }
    HRESULT get_LayerType(UxLayerType*) override { return E_NOTIMPL; }
    HRESULT put_LayerType(UxLayerType) override { return E_NOTIMPL; }
    HRESULT get_Output(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Output(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT put_ExternProperty(LONG) override { return E_NOTIMPL; }
    HRESULT get_CanDelete(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_CanDelete(VARIANT_BOOL) override { return E_NOTIMPL; }

    // Bit 0 lets geometry entities show their technics marks.
    LONG externProperty = 1;
    com::ComPtr<IUxSymbol> symbol;
    com::ComPtr<IUxSymbol> selSymbol;
};

// Every plain value of the entity and its technics data, with the defaults of a new entity.
struct EntityValues {
    short align = 3;
    VARIANT_BOOL lockScale = VARIANT_TRUE, output = VARIANT_TRUE, isArray = VARIANT_FALSE, fill = VARIANT_FALSE;
    VARIANT_BOOL outEdge = VARIANT_TRUE, along = VARIANT_TRUE, show = VARIANT_FALSE;
    LONG rows = 1, columns = 1, fillMode = 0;
    double rotate = 0, rowOffset = 0, columnOffset = 0, fillAngle = 0, fillGap = 0.1, cwRow = 0, cwCol = 0;
    double start = 0;
    bool operator==(const EntityValues&) const = default;
};

inline EntityValues PlainValues(IUxDbEntity* entity) {
    EntityValues v;
    entity->get_AlignPosition(&v.align);
    entity->get_LockScale(&v.lockScale);
    entity->get_Output(&v.output);
    entity->get_RotateAngle(&v.rotate);
    entity->get_IsArray(&v.isArray);
    entity->get_Row(&v.rows);
    entity->get_Column(&v.columns);
    entity->get_RowOffset(&v.rowOffset);
    entity->get_ColumnOffset(&v.columnOffset);
    entity->get_bFill(&v.fill);
    entity->get_FillMode(&v.fillMode);
    entity->get_FillAngle(&v.fillAngle);
    entity->get_FillGap(&v.fillGap);
    entity->get_OutEdge(&v.outEdge);
    entity->get_OffsetCWRow(&v.cwRow);
    entity->get_OffsetCWCol(&v.cwCol);
    const auto technics = com::ComPtr<IUxDbEntity>(entity).As<ITechnicsProp>();
    technics->get_OutPrintDir(&v.along);
    technics->get_ImportPointParam(&v.start);
    technics->get_bShowTechnics(&v.show);
    return v;
}

// Sets every plain value away from its default.
inline void SetPlainValues(IUxDbEntity* entity) {
    entity->put_AlignPosition(5);
    entity->put_LockScale(VARIANT_FALSE);
    entity->put_Output(VARIANT_FALSE);
    entity->put_RotateAngle(45);
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Row(2);
    entity->put_Column(3);
    entity->put_RowOffset(1);
    entity->put_ColumnOffset(2);
    entity->put_bFill(VARIANT_TRUE);
    entity->put_FillMode(2);
    entity->put_FillAngle(30);
    entity->put_FillGap(0.5);
    entity->put_OutEdge(VARIANT_FALSE);
    entity->put_OffsetCWRow(3);
    entity->put_OffsetCWCol(-1);
    const auto technics = com::ComPtr<IUxDbEntity>(entity).As<ITechnicsProp>();
    technics->put_OutPrintDir(VARIANT_FALSE);
    technics->put_ImportPointParam(2.5);
    technics->put_bShowTechnics(VARIANT_TRUE);
}

}  // namespace entity_test
