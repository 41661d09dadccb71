// The group entity, created by class identifier from libUx.so, over a map compiled into the test
// whose members are boxes of the fake entity class (or multi-geometry entities where a member must
// really be hit, turned or drawn).
#include <numbers>

#include "tests/core/model/entities/GroupEntityTestSupport.h"

namespace {

using namespace group_test;
using core_test::FakeEntity;

// Each test starts with its own map from the base fixture. The tests add entities to it, keep the
// ids and build groups from those ids, so a group's members and the objects found in the map by id
// can be compared as the same objects.
class GroupEntity : public MapFixture {};

TEST_F(GroupEntity, AddsOnlyEntitiesOfItsMapOnceAndNeverItself) {
    const LONG a = AddBox(0, 0);
    const LONG b = AddBox(20, 0);
    auto loose = Make<IUxDbGroup>(CLSID_UxDbGroup);
    // Adding without a map still succeeds but stores nothing, so callers can't tell from the
    // result whether the entity went in.
    EXPECT_EQ(loose->Add(a), S_OK);  // no map yet
    EXPECT_TRUE(MemberIds(loose.Get()).empty());

    // The second a and the id 77, which names no entity here, are dropped silently: four ids leave
    // two members, in the order they were added.
    auto group = GroupOf({a, b, a, 77});
    EXPECT_EQ(MemberIds(group.Get()), (std::vector<LONG>{a, b}));
    const LONG groupId = AddEntity(group.Get());
    // The group now has an id in the same map, so it could find itself there; the member list
    // checked below must still be a and b.
    group->Add(groupId);

    // A group inside a group that it contains would hold itself.
    auto outer = GroupOf({groupId});
    const LONG outerId = AddEntity(outer.Get());
    group->Add(outerId);
    EXPECT_EQ(MemberIds(group.Get()), (std::vector<LONG>{a, b}));

    // These are the indexes just outside the valid 0 and 1. Both calls succeed there and report
    // the miss through their outputs: no object, and id -1 in place of the 5 put in beforehand.
    for (const LONG index : {-1, 2}) {
        com::ComPtr<IUxDbEntity> member = Find(a);
        LONG id = 5;
        EXPECT_EQ(group->GetObject(index, member.Put()), S_OK);
        EXPECT_EQ(group->GetID(index, &id), S_OK);
        EXPECT_FALSE(member);
        EXPECT_EQ(id, -1);
    }
    EXPECT_EQ(group->GetCount(nullptr), E_POINTER);
    EXPECT_EQ(group->GetObject(0, nullptr), E_POINTER);
    EXPECT_EQ(group->GetRefMap(nullptr), E_POINTER);
}

TEST_F(GroupEntity, DeleteTakesOutThatVeryObjectAndLeavesItFoundByIdForUndo) {
    const LONG a = AddBox(0, 0);
    const LONG b = AddBox(20, 0);
    const LONG c = AddBox(40, 0);
    auto group = GroupOf({a, b, c});
    // The clone has b's values but is another object, so deleting it must leave the list alone:
    // members are matched by identity, not by content or id. Deleting null also succeeds and
    // changes nothing.
    const auto copyOfB = com::ComPtr<IUxDbEntity>(Find(b)).As<IClone>();
    com::ComPtr<IClone> lookalike;
    copyOfB->Clone(lookalike.Put());
    EXPECT_EQ(group->Delete(lookalike.As<IUxDbEntity>().Get()), S_OK);
    EXPECT_EQ(group->Delete(nullptr), S_OK);
    EXPECT_EQ(MemberIds(group.Get()), (std::vector<LONG>{a, b, c}));

    // Reached through another of its interfaces it is still that object.
    EXPECT_EQ(group->Delete(Find(b).As<IPersistObject>().As<IUxDbEntity>().Get()), S_OK);
    EXPECT_EQ(MemberIds(group.Get()), (std::vector<LONG>{a, c}));
    // Only the group's list loses b; the map still owns it under its id.
    EXPECT_TRUE(Find(b));
}

TEST_F(GroupEntity, LayerComesFromTheFirstMemberAndGoesToEveryMember) {
    auto group = GroupOf({});
    com::ComPtr<IUxLayer> layer = Make<IUxLayer>(CLSID_UxLayer);
    // With no first member to ask, the get succeeds and hands back a null layer.
    EXPECT_EQ(group.As<IUxDbEntity>()->get_Layer(layer.Put()), S_OK);
    EXPECT_FALSE(layer);

    group = GroupOf({AddBox(0, 0), AddBox(20, 0)});
    const auto entity = group.As<IUxDbEntity>();
    layer = Make<IUxLayer>(CLSID_UxLayer);
    EXPECT_EQ(entity->put_Layer(layer.Get()), S_OK);
    for (const auto& member : Members(group.Get())) {
        com::ComPtr<IUxLayer> held;
        member->get_Layer(held.Put());
        EXPECT_EQ(held, layer);
    }
    com::ComPtr<IUxLayer> first;
    entity->get_Layer(first.Put());
    EXPECT_EQ(first, layer);
}

TEST_F(GroupEntity, BoundIsTheUnionOfTheMembersArrayBounds) {
    auto group = GroupOf({AddBox(0, 0, 1, 1), AddBox(5, 5, 1, 2)});
    const auto entity = group.As<IUxDbEntity>();
    com::ComPtr<IUxGeBound2d> bound;
    ASSERT_EQ(entity->GetBound(bound.Put()), S_OK);
    // The box reads left, right, bottom, top: the second member starts at (5, 5) and is 1 x 2,
    // which gives 6 and 7.
    EXPECT_EQ(BoxOf(bound.Get()), (Box{0, 6, 0, 7}));

    // A member's own array copies widen the group; the group's array widens its extension.
    FakeOf(Members(group.Get())[0].Get())->SetArray(1, 3, 0, 1, 0, 0);
    // Three columns of width 1 with a gap of 1 end at 2 * 2 + 1 = 5, still inside 6. The group's
    // own two columns must not show in GetBound either, so the box stays as it was.
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Column(2);
    entity->GetBound(bound.Put());
    EXPECT_EQ(BoxOf(bound.Get()), (Box{0, 6, 0, 7}));
    FakeOf(Members(group.Get())[0].Get())->SetArray(1, 8, 0, 1, 0, 0);
    entity->GetBound(bound.Put());
    // Eight columns end at 7 * 2 + 1 = 15, now past the second member. The extension then adds the
    // group's second column right beside the first, with no gap: 15 + 15 = 30.
    EXPECT_EQ(BoxOf(bound.Get()), (Box{0, 15, 0, 7}));
    entity->GetExtension(bound.Put());
    EXPECT_EQ(BoxOf(bound.Get()), (Box{0, 30, 0, 7}));

    auto empty = GroupOf({});
    empty.As<IUxDbEntity>()->GetArrayBound(bound.Put());
    EXPECT_FALSE(bound);
    EXPECT_EQ(entity->GetBound(nullptr), E_POINTER);
    EXPECT_EQ(entity->GetExtension(nullptr), E_POINTER);
}

// Members that really are hit and turned: multi-geometry entities with one geometry each.
TEST_F(GroupEntity, HitsAndTransformsReachEveryMember) {
    const LONG first = AddEntity(MakeMulti({Segment(0, 0, 10, 0)}).Get());
    const LONG second = AddEntity(MakeMulti({PointAt(20, 5)}).Get());
    auto group = GroupOf({first, second});
    const auto entity = group.As<IUxDbEntity>();

    VARIANT_BOOL hit = VARIANT_FALSE;
    // The point member is 0.05 away, within the tolerance of 0.1. The next probe, (15, 5), lies on
    // the edge of the group's bound but 5 or more from both members, so a test against the bound
    // alone would wrongly report a hit.
    EXPECT_EQ(entity->HitTest(MakePoint(20, 5.05).Get(), 0.1, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    EXPECT_EQ(entity->HitTest(MakePoint(15, 5).Get(), 0.1, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_FALSE);
    auto rectangle = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
    rectangle->set(19, 21, 4, 6);
    EXPECT_EQ(entity->IsIntersectRect(rectangle.Get(), &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    EXPECT_EQ(entity->HitTest(nullptr, 0.1, nullptr), E_POINTER);

    // The order matters for the expected result: (20, 5) moves to (21, 7), turns by 90 degrees to
    // (-7, 21) and doubles to (-14, 42).
    entity->Move(1, 2);
    entity->Rotate(MakePoint(0, 0).Get(), 90);
    entity->Scale(MakePoint(0, 0).Get(), 2, 2);
    const auto point = GeometriesOf(Find(second).As<IUxDbMultiGraphics>().Get())[0];
    const auto xy = XyOf(point.Get());
    ASSERT_TRUE(xy);
    EXPECT_NEAR(xy->x, -14, 1e-9);
    EXPECT_NEAR(xy->y, 42, 1e-9);

    // The angle adds up and comes back into [-180, 180]; a rotation about no point turns nothing.
    double angle = 0;
    // 90 + 200 = 290, which comes back as 290 - 360 = -70.
    entity->Rotate(MakePoint(0, 0).Get(), 200);
    entity->get_RotateAngle(&angle);
    EXPECT_DOUBLE_EQ(angle, -70);
    EXPECT_EQ(entity->Rotate(nullptr, 30), S_OK);
    entity->get_RotateAngle(&angle);
    EXPECT_DOUBLE_EQ(angle, -70);
    // The member keeps its own angle, which must follow the group's through both turns and
    // likewise ignore the one without a centre.
    double memberAngle = 0;
    Find(second)->get_RotateAngle(&memberAngle);
    EXPECT_DOUBLE_EQ(memberAngle, -70);
}

TEST_F(GroupEntity, PlainValuesGeometryAndTechnicsOfAGroup) {
    auto group = GroupOf({AddBox(0, 0)});
    const auto entity = group.As<IUxDbEntity>();
    UXDBTYPE type = UxDbGeometryType;
    double fillGap = 0;
    LONG fillMode = -1;
    entity->get_type(&type);
    entity->get_FillGap(&fillGap);
    EXPECT_EQ(type, UxDbGroupType);
    // A new group's fill gap differs from the 0.1 that the shared entity helpers list for a new
    // geometry entity.
    EXPECT_DOUBLE_EQ(fillGap, 1.0);
    // Modes outside 0 to 2 are clamped to the nearer end instead of being refused: -5 becomes 0
    // and 7 becomes 2.
    for (const auto& [given, kept] : {std::pair<LONG, LONG>{-5, 0}, {7, 2}, {1, 1}}) {
        entity->put_FillMode(given);
        entity->get_FillMode(&fillMode);
        EXPECT_EQ(fillMode, kept);
    }

    com::ComPtr<IUxGeEntity2d> placeholder;
    // A group answers with a point at the origin rather than null, so code that reads any entity's
    // geometry gets an object; putting a geometry reports success as well.
    ASSERT_EQ(entity->get_Geometry(placeholder.Put()), S_OK);
    EXPECT_EQ(XyOf(placeholder.Get()), (Xy{0, 0}));
    EXPECT_EQ(entity->put_Geometry(Segment(0, 0, 1, 1).Get()), S_OK);
    com::ComPtr<IExternAttrib> attributes;
    entity->get_UxAttribute(attributes.Put());
    EXPECT_FALSE(attributes);
    EXPECT_EQ(entity->Convert2BaseEntity(nullptr), E_POINTER);

    // No technics data: the gets answer those of an entity without any, whatever was put.
    const auto technics = group.As<ITechnicsProp>();
    ASSERT_TRUE(technics);
    technics->put_OutPrintDir(VARIANT_FALSE);
    technics->put_ImportPointParam(3);
    technics->put_ImportPoint(MakePoint(1, 1).Get());
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), and 9 is not the expected start, so a
    // get that returned S_OK without writing would be noticed.
    VARIANT_BOOL along = 7, shown = 7;
    double start = 9;
    // A non-null start value proves that the gets write null themselves. The pointers are raw
    // because a smart pointer would try to release this address; it must never be dereferenced.
    auto* garbage = reinterpret_cast<IUxGePoint2d*>(0x1);
    IUxGePoint2d* lead = garbage;
    IUxGePoint2d* leadOut = garbage;
    EXPECT_EQ(technics->get_OutPrintDir(&along), S_OK);
    EXPECT_EQ(technics->get_ImportPointParam(&start), S_OK);
    EXPECT_EQ(technics->get_bShowTechnics(&shown), S_OK);
    EXPECT_EQ(technics->get_ImportPoint(&lead), S_OK);
    EXPECT_EQ(technics->get_ExportPoint(&leadOut), S_OK);
    EXPECT_EQ(along, VARIANT_TRUE);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(shown, VARIANT_FALSE);
    EXPECT_EQ(lead, nullptr);
    EXPECT_EQ(leadOut, nullptr);
    EXPECT_EQ(technics->get_ImportPoint(nullptr), E_POINTER);
}

}  // namespace
