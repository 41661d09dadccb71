// A group's members as entities of the map: copies made by Clone and Clonefrom, their entry into
// the map when the copy is added, and the record, read into a map under checked IDs.
#include <algorithm>
#include <string>

#include "core/base/StoredValues.h"
#include "platform/com/Bstr.h"
#include "tests/core/model/entities/GroupEntityTestSupport.h"

namespace {

using namespace group_test;

class GroupMembers : public MapFixture {
protected:
    // `count` boxes that stay in the drawing, so that the counter stands where a test needs it.
    void AddBoxes(int count) {
        for (int i = 0; i < count; ++i) AddBox(100 + i, 0);
    }
    com::ComPtr<IUxDbGroup> CloneOf(IUxDbGroup* group) {
        com::ComPtr<IClone> copy;
        EXPECT_EQ(com::ComPtr<IUxDbGroup>(group).As<IClone>()->Clone(copy.Put()), S_OK);
        return copy.As<IUxDbGroup>();
    }
};

std::vector<Box> BoxesOf(IUxDbGroup* group) {
    std::vector<Box> boxes;
    for (const auto& member : Members(group)) {
        com::ComPtr<IUxGeBound2d> bound;
        member->GetBound(bound.Put());
        boxes.push_back(BoxOf(bound.Get()).value_or(Box{}));
    }
    return boxes;
}

TEST_F(GroupMembers, CopiesEnterTheMapOnlyWhenTheCloneIsAdded) {
    AddBoxes(36);
    auto group = GroupOf({AddBox(0, 0), AddBox(20, 0), AddBox(40, 0)});
    const LONG groupId = AddEntity(group.Get());
    ASSERT_EQ(groupId, 39);
    ASSERT_EQ(Counter(), 40);
    const LONG shapes = ShapeCount();
    const std::vector<LONG> order = SystemOrder();

    // Copies made for undo records and dropped again leave nothing behind.
    for (int i = 0; i < 3; ++i) CloneOf(group.Get());
    const auto clone = CloneOf(group.Get());
    EXPECT_EQ(Counter(), 40);
    EXPECT_EQ(ShapeCount(), shapes);
    EXPECT_EQ(SystemOrder(), order);
    EXPECT_EQ(MemberIds(clone.Get()), (std::vector<LONG>{-1, -1, -1}));
    EXPECT_EQ(BoxesOf(clone.Get()), BoxesOf(group.Get()));
    EXPECT_FALSE(com::SameObject(Members(clone.Get())[0].Get(), Find(36).Get()));
    com::ComPtr<IUxMap> refMap;
    clone->GetRefMap(refMap.Put());
    EXPECT_TRUE(com::SameObject(refMap.Get(), map_->DefaultInterface()));

    // Added, the members take 40, 41 and 42 and the copy itself 43; only the copy is drawn.
    EXPECT_EQ(AddEntity(clone.Get()), 43);
    EXPECT_EQ(MemberIds(clone.Get()), (std::vector<LONG>{40, 41, 42}));
    EXPECT_EQ(Counter(), 44);
    EXPECT_EQ(ShapeCount(), shapes + 4);
    std::vector<LONG> withClone = order;
    withClone.push_back(43);
    EXPECT_EQ(SystemOrder(), withClone);
    EXPECT_TRUE(com::SameObject(Find(40).Get(), Members(clone.Get())[0].Get()));
}

TEST_F(GroupMembers, NestedCopiesEnterBeforeTheirGroup) {
    auto inner = GroupOf({AddBox(0, 0), AddBox(20, 0)});
    const LONG innerId = AddEntity(inner.Get());
    auto outer = GroupOf({innerId, AddBox(40, 0)});
    AddEntity(outer.Get());
    const LONG next = Counter();

    const auto clone = CloneOf(outer.Get());
    EXPECT_EQ(Counter(), next);
    const LONG cloneId = AddEntity(clone.Get());
    EXPECT_EQ(cloneId, next + 4);
    EXPECT_EQ(MemberIds(clone.Get()), (std::vector<LONG>{next + 2, next + 3}));
    const auto innerCopy = Members(clone.Get())[0].As<IUxDbGroup>();
    ASSERT_TRUE(innerCopy);
    EXPECT_EQ(MemberIds(innerCopy.Get()), (std::vector<LONG>{next, next + 1}));
    EXPECT_EQ(BoxesOf(innerCopy.Get()), BoxesOf(inner.Get()));
}

TEST_F(GroupMembers, CloneSkipsMembersTheMapNoLongerHolds) {
    const LONG a = AddBox(0, 0);
    const LONG b = AddBox(20, 0);
    auto group = GroupOf({a, b});
    shapes_->Remove(a);
    const auto clone = CloneOf(group.Get());
    EXPECT_EQ(BoxesOf(clone.Get()), (std::vector<Box>{{20, 30, 0, 5}}));
}

TEST_F(GroupMembers, ClonefromEntersTheCopiesAtOnceIntoTheMapThatDrawsTheGroup) {
    auto live = GroupOf({AddBox(0, 0), AddBox(20, 0)});
    const auto liveEntity = live.As<IUxDbEntity>();
    liveEntity->put_AlignPosition(7);
    AddEntity(live.Get());
    const auto before = CloneOf(live.Get());  // the undo record's old state
    const std::vector<LONG> formerIds = MemberIds(live.Get());
    live->Delete(Members(live.Get())[0].Get());
    liveEntity->put_AlignPosition(1);
    const LONG next = Counter();
    const std::vector<LONG> order = SystemOrder();

    ASSERT_EQ(live.As<IClone>()->Clonefrom(before.As<IClone>().Get()), S_OK);
    EXPECT_EQ(MemberIds(live.Get()), (std::vector<LONG>{next, next + 1}));
    EXPECT_EQ(BoxesOf(live.Get()), BoxesOf(before.Get()));
    short align = 0;
    liveEntity->get_AlignPosition(&align);
    EXPECT_EQ(align, 7);
    EXPECT_EQ(SystemOrder(), order);
    // The record of the old state keeps its own copies, so undo can run any number of times.
    EXPECT_EQ(MemberIds(before.Get()), (std::vector<LONG>{-1, -1}));
    // The former members stay where earlier undo records find them.
    for (const LONG id : formerIds) EXPECT_TRUE(Find(id)) << id;

    // A group that is not in its map keeps the copies to itself.
    auto detached = Make<IUxDbGroup>(CLSID_UxDbGroup);
    ASSERT_EQ(detached.As<IClone>()->Clonefrom(before.As<IClone>().Get()), S_OK);
    EXPECT_EQ(MemberIds(detached.Get()), (std::vector<LONG>{-1, -1}));
    EXPECT_EQ(Counter(), next + 2);

    // Another kind of source changes nothing.
    const auto box = core_test::MakeFakeEntity(0, 0);
    EXPECT_EQ(detached.As<IClone>()->Clonefrom(static_cast<IClone*>(box.Get())), S_OK);
    EXPECT_EQ(MemberIds(detached.Get()).size(), 2u);
    EXPECT_EQ(live.As<IClone>()->Clone(nullptr), E_POINTER);
}

// --- records

std::u16string Utf16(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// The record of a group whose members are the given boxes under the given IDs, followed by the
// rest of an empty group's record.
Bytes GroupRecord(const std::vector<std::pair<LONG, com::ComPtr<core_test::FakeEntity>>>& members) {
    auto stream = com::CreateMemoryStream();
    ux::RecordWriter writer(stream.Get());
    writer.Count(static_cast<LONG>(members.size()));
    const com::Bstr progId(Utf16(core_test::kFakeEntityProgId));
    for (const auto& member : members) {
        const auto& box = member.second;
        writer.I4(member.first).Bstr(progId).Nested([&](IStream* s) { return box->Write(s); });
    }
    EXPECT_EQ(writer.Result(), S_OK);
    Bytes record = com::ReadAllBytes(stream.Get());
    const Bytes empty = core_test::RecordOf(Make<IUxDbGroup>(CLSID_UxDbGroup).Get());
    const size_t countBytes = 2 + 4;
    record.insert(record.end(), empty.begin() + countBytes, empty.end());
    return record;
}

TEST_F(GroupMembers, ARecordReadIntoAMapKeepsStoredIdsWhereTheyCanBeUsed) {
    struct Case {
        std::vector<LONG> stored;
        std::vector<LONG> read;
    };
    const Case cases[] = {
        {{4, 6}, {4, 6}},   {{4, 4}, {4, 10}},  // listed twice
        {{12, 5}, {10, 5}},                     // not below the counter: later additions would meet it
        {{-3, 1}, {10, 1}},                     // negative
        {{2, 3}, {10, 3}},                      // another entity's ID
    };
    for (const Case& c : cases) {
        // A fresh map whose counter stands at 10, with an entity under ID 2.
        map_->ShutDown();
        SetUp();
        for (int i = 0; i < 10; ++i) AddBox(0, 0);
        for (LONG id = 0; id < 10; ++id) {
            if (id != 2) shapes_->Remove(id);
        }
        std::vector<std::pair<LONG, com::ComPtr<core_test::FakeEntity>>> members;
        for (const LONG id : c.stored) members.emplace_back(id, core_test::MakeFakeEntity(id, 0));
        auto group = Make<IUxDbGroup>(CLSID_UxDbGroup);
        group->SetRefMap(map_.Get());
        auto stream = com::CreateMemoryStream(GroupRecord(members));
        ASSERT_EQ(group.As<IPersistObject>()->Read(stream.Get(), 1000), S_OK);
        EXPECT_EQ(MemberIds(group.Get()), c.read);
        const auto held = Members(group.Get());
        for (size_t i = 0; i < c.read.size(); ++i) {
            EXPECT_TRUE(com::SameObject(Find(c.read[i]).Get(), held[i].Get())) << c.read[i];
        }
        EXPECT_EQ(FakeOf(Find(2).Get())->x, 0);
        const LONG added = AddBox(0, 0);
        EXPECT_EQ(std::count(c.read.begin(), c.read.end(), added), 0);
        EXPECT_EQ(SystemOrder(), (std::vector<LONG>{2, added}));
    }
}

TEST_F(GroupMembers, ARecordReadWithoutAMapKeepsItsMembersUntilTheGroupIsAdded) {
    AddBox(0, 0);
    const Bytes record = GroupRecord({{4, core_test::MakeFakeEntity(4, 0)}, {6, core_test::MakeFakeEntity(6, 0)}});
    auto group = Make<IUxDbGroup>(CLSID_UxDbGroup);
    auto stream = com::CreateMemoryStream(record);
    ASSERT_EQ(group.As<IPersistObject>()->Read(stream.Get(), 1000), S_OK);
    EXPECT_EQ(MemberIds(group.Get()), (std::vector<LONG>{-1, -1}));
    EXPECT_EQ(AddEntity(group.Get()), 3);
    EXPECT_EQ(MemberIds(group.Get()), (std::vector<LONG>{1, 2}));
}

TEST_F(GroupMembers, RecordRoundTripRestoresMembersAttributesAndValues) {
    auto group = GroupOf({AddBox(0, 0), AddBox(20, 0, 3, 4)});
    const auto entity = group.As<IUxDbEntity>();
    auto attributes = Make<IExternAttrib>(CLSID_ExternAttrib);
    attributes->SetAttrib(com::Bstr(u"Fill"), com::Bstr(u"1"));
    entity->put_UxAttribute(attributes.Get());
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Row(2);
    entity->put_Column(3);
    entity->put_FillMode(2);
    entity->put_FillGap(0.25);
    entity->put_OffsetCWRow(3);
    entity->put_RotateAngle(45);
    const Bytes record = core_test::RecordOf(group.Get());

    // Read into a map of the same kind: one whose counter stands above the stored IDs.
    const auto other = com::MakeObject<ux::UxMap>();
    com::ComPtr<IUxDbObjectTable> otherShapes;
    other->get_ShapeTable(otherShapes.Put());
    for (int i = 0; i < 5; ++i) {
        LONG id = 0;
        otherShapes->Add(core_test::MakeFakeEntity(0, 0).Get(), &id);
        otherShapes->Remove(id);
    }
    auto copy = Make<IUxDbGroup>(CLSID_UxDbGroup);
    copy->SetRefMap(other.Get());
    auto stream = com::CreateMemoryStream(record);
    ASSERT_EQ(copy.As<IPersistObject>()->Read(stream.Get(), 1000), S_OK);
    EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u);
    EXPECT_EQ(MemberIds(copy.Get()), MemberIds(group.Get()));
    EXPECT_EQ(BoxesOf(copy.Get()), BoxesOf(group.Get()));
    EXPECT_EQ(ClassOf(Members(copy.Get())[1].Get()), core_test::CLSID_FakeEntity);
    EXPECT_EQ(core_test::RecordOf(copy.Get()), record);
    other->ShutDown();

    core_test::ExpectTruncatedRecordsFail(Make<IUxDbGroup>(CLSID_UxDbGroup).Get(), record);
}

// An entity whose class has no ProgID, so that no holder can store it.
class UnstorableEntity : public core_test::FakeEntity {
public:
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
};

TEST_F(GroupMembers, AMemberThatCannotBeStoredFailsTheWriteBeforeAnythingIsWritten) {
    auto group = GroupOf({AddBox(0, 0), AddEntity(com::MakeObject<UnstorableEntity>().Get())});
    auto stream = com::CreateMemoryStream();
    EXPECT_TRUE(FAILED(group.As<IPersistObject>()->Write(stream.Get())));
    EXPECT_TRUE(com::ReadAllBytes(stream.Get()).empty());
}

// --- the map's record

class GroupInMapRecord : public MapFixture {
protected:
    // A box, a group of a box and a multi-geometry entity, another box, and a multi-geometry
    // entity of a polyline, an arc and a point.
    void SetUp() override {
        MapFixture::SetUp();
        AddBox(0, 0);
        const LONG member = AddBox(20, 0);
        const LONG multiMember = AddEntity(MakeMulti({Segment(0, 0, 5, 5)}).Get());
        groupId_ = AddEntity(GroupOf({member, multiMember}).Get());
        AddBox(40, 0);
        multiId_ =
            AddEntity(MakeMulti({Polyline({{0, 0}, {10, 0}, {10, 10}}), HalfCircle(0, 0, 5), PointAt(3, 4)}).Get());
    }

    Bytes MapRecord(ux::UxMap* map) {
        auto stream = com::CreateMemoryStream();
        EXPECT_EQ(map->Write(stream.Get()), S_OK);
        return com::ReadAllBytes(stream.Get());
    }

    LONG groupId_ = -1;
    LONG multiId_ = -1;
};

TEST_F(GroupInMapRecord, AMapWithAGroupAndAMultiGeometryEntitySurvivesWriteReadWrite) {
    const Bytes record = MapRecord(map_.Get());
    const auto other = com::MakeObject<ux::UxMap>();
    auto stream = com::CreateMemoryStream(record);
    ASSERT_EQ(other->Read(stream.Get(), 1000), S_OK);
    EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u);
    EXPECT_EQ(MapRecord(other.Get()), record);

    com::ComPtr<IUxDbObjectTable> shapes;
    com::ComPtr<ISysObjectTable> system;
    other->get_ShapeTable(shapes.Put());
    other->get_SystemTable(system.Put());
    LONG shapeCount = 0, systemCount = 0;
    shapes->get_Count(&shapeCount);
    system->get_Count(&systemCount);
    EXPECT_EQ(shapeCount, ShapeCount());
    EXPECT_EQ(systemCount, 4);

    com::ComPtr<IUxDbEntity> group, multi;
    shapes->FindObject(groupId_, group.Put());
    shapes->FindObject(multiId_, multi.Put());
    const auto readGroup = group.As<IUxDbGroup>();
    ASSERT_TRUE(readGroup);
    com::ComPtr<IUxMap> refMap;
    readGroup->GetRefMap(refMap.Put());
    EXPECT_TRUE(com::SameObject(refMap.Get(), other->DefaultInterface()));
    for (const LONG id : MemberIds(readGroup.Get())) {
        com::ComPtr<IUxDbEntity> member, drawn;
        EXPECT_EQ(shapes->FindObject(id, member.Put()), S_OK) << id;
        system->GetObject(id, drawn.Put());
        EXPECT_FALSE(drawn) << id;
    }
    const auto geometries = GeometriesOf(multi.As<IUxDbMultiGraphics>().Get());
    ASSERT_EQ(geometries.size(), 3u);
    EXPECT_EQ(ClassOf(geometries[0].Get()), CLSID_UxGePolyline2d);
    EXPECT_EQ(ClassOf(geometries[1].Get()), CLSID_UxGeCircArc2d);
    EXPECT_EQ(ClassOf(geometries[2].Get()), CLSID_UxGePoint2d);
    other->ShutDown();
}

// The offset of the first member ID in the group's record inside the map's record.
size_t MemberIdOffset(const Bytes& record) {
    const std::u16string progId = u"Ux.UxDbGroup.1";
    Bytes text;
    for (const char16_t c : progId) {
        text.push_back(static_cast<uint8_t>(c & 0xFF));
        text.push_back(static_cast<uint8_t>(c >> 8));
    }
    const auto found = std::search(record.begin(), record.end(), text.begin(), text.end());
    EXPECT_NE(found, record.end());
    // After the name: its terminator, the member count (I4) and the member ID's type word.
    return static_cast<size_t>(found - record.begin()) + text.size() + 2 + 6 + 2;
}

TEST_F(GroupInMapRecord, MemberIdsOfAFileNeverCollideWithLaterAdditions) {
    const Bytes record = MapRecord(map_.Get());
    const LONG storedCounter = Counter();
    struct Case {
        LONG storedId;
        bool reads;
        LONG memberId;
    };
    const Case cases[] = {
        {storedCounter + 5, true, storedCounter},  // beyond the counter: a new ID
        {0, true, storedCounter},                  // the first box's ID: a new ID
        {multiId_, false, -1},                     // the ID of an entity read later: the file is refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedId);
        Bytes patched = record;
        const size_t at = MemberIdOffset(patched);
        for (int i = 0; i < 4; ++i)
            patched[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(c.storedId) >> (8 * i));
        const auto other = com::MakeObject<ux::UxMap>();
        auto stream = com::CreateMemoryStream(patched);
        const HRESULT hr = other->Read(stream.Get(), 1000);
        com::ComPtr<IUxDbObjectTable> shapes;
        other->get_ShapeTable(shapes.Put());
        LONG count = 0;
        shapes->get_Count(&count);
        if (!c.reads) {
            EXPECT_TRUE(FAILED(hr));
            EXPECT_EQ(count, 0);
            other->ShutDown();
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        com::ComPtr<IUxDbEntity> group;
        shapes->FindObject(groupId_, group.Put());
        EXPECT_EQ(MemberIds(group.As<IUxDbGroup>().Get())[0], c.memberId);
        LONG added = -1;
        shapes->Add(core_test::MakeFakeEntity(0, 0).Get(), &added);
        EXPECT_EQ(added, storedCounter + 1);
        other->ShutDown();
    }
}

}  // namespace
