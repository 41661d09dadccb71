#pragma once
// Helpers for the tests of the group, multi-geometry and barcode entities: a map compiled into the
// test with its tables, boxes of the fake entity class as members, geometries and multi-geometry
// entities made by class identifier.
#include <optional>
#include <vector>

#include "core/model/document/UxMap.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/model/entities/FakeEntity.h"

namespace group_test {

using core_test::Bytes;
using core_test::Make;
using core_test::MakePoint;

struct Xy {
    double x, y;
    bool operator==(const Xy&) const = default;
};

struct Box {
    double xmin, xmax, ymin, ymax;
    bool operator==(const Box&) const = default;
};

inline std::optional<Box> BoxOf(IUxGeBound2d* bound) {
    if (!bound) return std::nullopt;
    Box box{};
    EXPECT_EQ(bound->get(&box.xmin, &box.xmax, &box.ymin, &box.ymax), S_OK);
    return box;
}

inline std::optional<Xy> XyOf(IUnknown* object) {
    const auto point = com::ComPtr<IUnknown>(object).As<IUxGePoint2d>();
    if (!point) return std::nullopt;
    Xy xy{};
    EXPECT_EQ(point->get(&xy.x, &xy.y), S_OK);
    return xy;
}

inline com::ComPtr<IUxDbEntity> EntityOf(const com::ComPtr<IUxDbMultiGraphics>& multi) {
    return multi.As<IUxDbEntity>();
}

inline com::ComPtr<IUxGeEntity2d> PointAt(double x, double y) { return MakePoint(x, y).As<IUxGeEntity2d>(); }

inline com::ComPtr<IUxGeEntity2d> Segment(double x1, double y1, double x2, double y2) {
    auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    line->set(x1, y1, x2, y2);
    return line.As<IUxGeEntity2d>();
}

inline com::ComPtr<IUxGeEntity2d> Polyline(std::initializer_list<Xy> points) {
    auto line = Make<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    for (const Xy& p : points) line->Add(p.x, p.y);
    return line.As<IUxGeEntity2d>();
}

// The closed square with its lower left corner at (x, y).
inline com::ComPtr<IUxGeEntity2d> Square(double x, double y, double side) {
    return Polyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
}

// The upper half of the circle about (cx, cy), through three points.
inline com::ComPtr<IUxGeEntity2d> HalfCircle(double cx, double cy, double r) {
    auto arc = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    arc->set3Point(MakePoint(cx + r, cy).Get(), MakePoint(cx, cy + r).Get(), MakePoint(cx - r, cy).Get());
    return arc.As<IUxGeEntity2d>();
}

inline com::ComPtr<IUxDbMultiGraphics> MakeMulti(std::initializer_list<com::ComPtr<IUxGeEntity2d>> geometries) {
    auto multi = Make<IUxDbMultiGraphics>(CLSID_UxDbMultiGraphics);
    for (const auto& geometry : geometries) EXPECT_EQ(multi->Add(geometry.Get()), S_OK);
    return multi;
}

inline std::vector<com::ComPtr<IUxGeEntity2d>> GeometriesOf(IUxDbMultiGraphics* multi) {
    LONG count = 0;
    EXPECT_EQ(multi->GetCount(&count), S_OK);
    std::vector<com::ComPtr<IUxGeEntity2d>> geometries(count);
    for (LONG i = 0; i < count; ++i) EXPECT_EQ(multi->get(i, geometries[i].Put()), S_OK);
    return geometries;
}

inline CLSID ClassOf(IUnknown* object) {
    CLSID clsid{};
    const auto persist = com::ComPtr<IUnknown>(object).As<IPersist>();
    EXPECT_TRUE(persist);
    if (persist) {
        EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    }
    return clsid;
}

// A document with its tables, as the application makes it. Shut down at the end, since a group
// holds its map and the map's shape table holds the group.
class MapFixture : public testing::Test {
protected:
    void SetUp() override {
        map_ = com::MakeObject<ux::UxMap>();
        map_->get_ShapeTable(shapes_.Put());
        map_->get_SystemTable(system_.Put());
        ASSERT_TRUE(shapes_ && system_);
    }
    void TearDown() override {
        if (map_) map_->ShutDown();
    }

    template <class T>
    LONG AddEntity(T* entity) {
        com::ComPtr<IUxDbEntity> asEntity;
        entity->QueryInterface(IID_IUxDbEntity, asEntity.PutVoid());
        LONG id = -99;
        EXPECT_EQ(shapes_->Add(asEntity.Get(), &id), S_OK);
        return id;
    }
    LONG AddBox(double x, double y, double w = 10, double h = 5) {
        return AddEntity(core_test::MakeFakeEntity(x, y, w, h).Get());
    }
    // What the grouping command does: a group of the map with these members, which leave the
    // drawing order. The group itself is not added.
    com::ComPtr<IUxDbGroup> GroupOf(std::initializer_list<LONG> ids) {
        auto group = Make<IUxDbGroup>(CLSID_UxDbGroup);
        EXPECT_EQ(group->SetRefMap(map_.Get()), S_OK);
        for (const LONG id : ids) {
            EXPECT_EQ(group->Add(id), S_OK);
            system_->Remove(id);
        }
        return group;
    }
    com::ComPtr<IUxDbEntity> Find(LONG id) {
        com::ComPtr<IUxDbEntity> entity;
        shapes_->FindObject(id, entity.Put());
        return entity;
    }
    LONG Counter() {
        LONG next = -1;
        EXPECT_EQ(map_->PeekNextObjectId(&next), S_OK);
        return next;
    }
    LONG ShapeCount() {
        LONG count = 0;
        shapes_->get_Count(&count);
        return count;
    }
    std::vector<LONG> SystemOrder() {
        LONG count = 0;
        system_->get_Count(&count);
        std::vector<LONG> ids(count);
        for (LONG i = 0; i < count; ++i) system_->GetID(i, &ids[i]);
        return ids;
    }

    core_test::FakeEntityClass fakeClass_;
    com::ComPtr<ux::UxMap> map_;
    com::ComPtr<IUxDbObjectTable> shapes_;
    com::ComPtr<ISysObjectTable> system_;
};

inline std::vector<LONG> MemberIds(IUxDbGroup* group) {
    LONG count = 0;
    EXPECT_EQ(group->GetCount(&count), S_OK);
    std::vector<LONG> ids(count);
    for (LONG i = 0; i < count; ++i) EXPECT_EQ(group->GetID(i, &ids[i]), S_OK);
    return ids;
}

inline std::vector<com::ComPtr<IUxDbEntity>> Members(IUxDbGroup* group) {
    LONG count = 0;
    EXPECT_EQ(group->GetCount(&count), S_OK);
    std::vector<com::ComPtr<IUxDbEntity>> members(count);
    for (LONG i = 0; i < count; ++i) EXPECT_EQ(group->GetObject(i, members[i].Put()), S_OK);
    return members;
}

// The fake entity behind a member, to read its box.
inline core_test::FakeEntity* FakeOf(IUxDbEntity* entity) { return dynamic_cast<core_test::FakeEntity*>(entity); }

}  // namespace group_test
