#pragma once
// Helpers for the geometry entity's tests: entities and curves made by class identifier, a layer
// standing in for the document's, and the entity's plain values read in one go.
#include <optional>
#include <vector>

#include "tests/core/model/entities/FakeLayer.h"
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

// A layer whose free property lets geometry entities show their technics marks.
inline com::ComPtr<FakeLayer> LayerShowingMarks() {
    auto layer = com::MakeObject<FakeLayer>();
    layer->externProperty = 1;
    return layer;
}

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
