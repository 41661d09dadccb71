/*
 * Checks the map object with its tables: IDs, drawing order, lookups, extents, events, the owner's
 * part and the stored document. Entities are added through the shape table, which also enters them
 * in the drawing order, while layers go into a table of their own. The MapDocument fixture makes
 * the map and shuts it down after each test; MapRecord builds on it with a filled drawing for the
 * tests that write and read records. Those tests compare whole records byte by byte, since equal
 * bytes show that a failed read left nothing behind. Fake entities stand in for real ones
 * throughout.
 */
#include <algorithm>
#include <string>

#include "core/model/document/UxMap.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/ErrorInfo.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/model/entities/FakeEntity.h"

namespace {

using namespace core_test;

struct Box {
    double xmin, xmax, ymin, ymax;
};

// A null bound gives no box, which keeps a drawing without an extent apart from one whose extent
// is all zeros.
std::optional<Box> BoxOf(IUxGeBound2d* bound) {
    if (!bound) return std::nullopt;
    Box box{};
    EXPECT_EQ(bound->get(&box.xmin, &box.xmax, &box.ymin, &box.ymax), S_OK);
    return box;
}

void ExpectBox(IUxGeBound2d* bound, const Box& expected, const std::string& label) {
    const auto box = BoxOf(bound);
    // Ends the helper before the empty optional is read below.
    ASSERT_TRUE(box) << label;
    EXPECT_DOUBLE_EQ(box->xmin, expected.xmin) << label;
    EXPECT_DOUBLE_EQ(box->xmax, expected.xmax) << label;
    EXPECT_DOUBLE_EQ(box->ymin, expected.ymin) << label;
    EXPECT_DOUBLE_EQ(box->ymax, expected.ymax) << label;
}

class MapDocument : public testing::Test {
protected:
    void SetUp() override {
        map_ = com::MakeObject<ux::UxMap>();
        map_->get_ShapeTable(shapes_.Put());
        map_->get_SystemTable(system_.Put());
        map_->get_LayerTable(layers_.Put());
        ASSERT_TRUE(shapes_ && system_ && layers_);
    }
    void TearDown() override {
        // SetUp may have failed before the map was made, hence the check. A test may already have
        // shut the map down, so ShutDown has to bear a second call.
        if (map_) map_->ShutDown();
    }
    LONG Add(IUxDbEntity* entity) {
        // IDs start at 0, so the start value has to be one that no entity gets.
        LONG id = -99;
        EXPECT_EQ(shapes_->Add(entity, &id), S_OK);
        return id;
    }
    LONG AddBox(double x, double y, double w = 10, double h = 5, UXDBTYPE kind = UxDbGeometryType) {
        return Add(MakeFakeEntity(x, y, w, h, kind).Get());
    }
    // The IDs in drawing order, read by place. The list has exactly as many entries as the order
    // reports, so a removed ID leaves no gap.
    std::vector<LONG> SystemOrder() {
        LONG count = 0;
        system_->get_Count(&count);
        std::vector<LONG> ids(count);
        for (LONG i = 0; i < count; ++i) system_->GetID(i, &ids[i]);
        return ids;
    }
    LONG ShapeCount() {
        LONG count = 0;
        shapes_->get_Count(&count);
        return count;
    }
    com::ComPtr<IUxLayer> AddLayer(LONG code, UxLayerType type = UxFeatureLayer) {
        auto layer = Make<IUxLayer>(CLSID_UxLayer);
        // Code and type are set before the layer enters the table, so the table never holds it
        // with default values.
        layer->put_LayerCode(code);
        layer->put_LayerType(type);
        layers_->Add(layer.Get());
        return layer;
    }

    // Members are destroyed in reverse order, so this one, declared first, outlives the map and
    // the tables.
    FakeEntityClass fakeClass_;
    com::ComPtr<ux::UxMap> map_;
    com::ComPtr<IUxDbObjectTable> shapes_;
    com::ComPtr<ISysObjectTable> system_;
    com::ComPtr<ILayerObjectTable> layers_;
};

TEST_F(MapDocument, IdsComeFromACounterThatOnlyGrows) {
    EXPECT_EQ(AddBox(0, 0), 0);
    EXPECT_EQ(AddBox(0, 0), 1);
    EXPECT_EQ(AddBox(0, 0), 2);
    ASSERT_EQ(shapes_->Remove(1), S_OK);
    // ID 1 is free again but is not given out twice; references to the removed entity can
    // therefore never reach a new one.
    EXPECT_EQ(AddBox(0, 0), 3);
    EXPECT_EQ(SystemOrder(), (std::vector<LONG>{0, 2, 3}));
    MapChangeType change = ChangeType_No;
    map_->get_MapChangeType(&change);
    EXPECT_EQ(change, ChangeType_NewGeo);
}

TEST_F(MapDocument, RemovingThroughEachTable) {
    AddBox(0, 0);
    AddBox(0, 0);
    // Removal through the shape table takes the entity out of the drawing order as well.
    shapes_->Remove(0);
    EXPECT_EQ(SystemOrder(), (std::vector<LONG>{1}));
    EXPECT_EQ(ShapeCount(), 1);
    // Removal through the drawing order hides the entity only there. The shape table still holds
    // it and finds it by ID, so it can be put back later.
    system_->Remove(1);
    EXPECT_TRUE(SystemOrder().empty());
    EXPECT_EQ(ShapeCount(), 1);
    com::ComPtr<IUxDbEntity> found;
    EXPECT_EQ(shapes_->FindObject(1, found.Put()), S_OK);
    EXPECT_TRUE(found);
    EXPECT_TRUE(FAILED(shapes_->FindObject(0, found.Put())));
    // A failed lookup also clears the result, which still held entity 1 from the call before.
    EXPECT_FALSE(found);
    shapes_->Remove(42);  // absent: no change, no error
    EXPECT_EQ(ShapeCount(), 1);
}

TEST_F(MapDocument, RemoveToClampsTheTargetIndex) {
    for (int i = 0; i < 4; ++i) AddBox(0, 0);
    struct Case {
        LONG id, index;
        std::vector<LONG> order;
    };
    // An index below 0 means the first place and one past the end means the last. The third case
    // takes 3 out and puts it at place 1, giving 0, 3, 1, 2. ID 9 is not in the order, so nothing
    // moves.
    const Case cases[] = {
        {2, -5, {2, 0, 1, 3}},
        {2, 1000, {0, 1, 3, 2}},
        {3, 1, {0, 3, 1, 2}},
        {9, 0, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        // Start from the order of adding each time.
        for (LONG id = 0; id < 4; ++id) system_->RemoveTo(id, id);
        // Moving each ID to the place of its own number, in rising order, restores the start: once
        // an ID is placed, later ones go behind it.
        ASSERT_EQ(SystemOrder(), (std::vector<LONG>{0, 1, 2, 3}));
        system_->RemoveTo(c.id, c.index);
        EXPECT_EQ(SystemOrder(), c.order) << c.id << " to " << c.index;
    }
}

// The drawing order answers by ID through an index beside the list: it must follow every change.
TEST_F(MapDocument, DrawingOrderFindsEachEntityByIdThroughEveryChange) {
    std::vector<com::ComPtr<IUxDbEntity>> entities;
    for (int i = 0; i < 4; ++i) {
        entities.push_back(MakeFakeEntity(i, 0, 10, 5, UxDbGeometryType));
        Add(entities.back().Get());
    }
    // GetObject reports S_OK with a null entity for an unknown ID, unlike FindObject on the shape
    // table. The bare pointer stays good because the list above holds references.
    const auto found = [&](LONG id) {
        com::ComPtr<IUxDbEntity> entity;
        EXPECT_EQ(system_->GetObject(id, entity.Put()), S_OK);
        return entity.Get();
    };
    system_->Remove(1);
    // The order is now 3, 0, 2: each remaining entity but 0 has changed its place since it was
    // added, so a lookup by remembered place would go wrong.
    system_->RemoveTo(3, 0);
    EXPECT_EQ(found(0), entities[0].Get());
    EXPECT_EQ(found(1), nullptr);
    EXPECT_EQ(found(3), entities[3].Get());
    LONG result = -1;
    // Only the ID is passed, and the lookup below gives the same entity as before. It goes to the
    // end: 3, 0, 2, 1.
    system_->Add(1, UxDbGeometryType, &result);
    EXPECT_EQ(found(1), entities[1].Get());

    // An ID read twice from a file names its first entry's entity until both are gone.
    const auto internals = system_.As<IObjectTableInternals>();
    ASSERT_TRUE(internals);
    const auto other = MakeFakeEntity(50, 0, 10, 5, UxDbGeometryType);
    // Bypasses the usual add to put a second entry with ID 2 at the end, this one with another
    // entity.
    ASSERT_EQ(internals->AppendEntry(UxDbGeometryType, 2, other.Get()), S_OK);
    EXPECT_EQ(found(2), entities[2].Get());
    // The order becomes 3, 0, 1, then the appended 2, then the original 2, so the first entry with
    // that ID now belongs to the other entity.
    system_->RemoveTo(2, 1000);  // the first entry of 2 goes behind the second
    EXPECT_EQ(found(2), other.Get());
    system_->Remove(2);  // the last one, which is now the original
    EXPECT_EQ(found(2), other.Get());
    system_->Remove(2);
    EXPECT_EQ(found(2), nullptr);
    system_->Clear();
    EXPECT_EQ(found(0), nullptr);
}

TEST_F(MapDocument, ShapeTableFindsEachEntityByIdThroughEveryChange) {
    const auto internals = shapes_.As<IObjectTableInternals>();
    ASSERT_TRUE(internals);
    const auto found = [&](LONG id) {
        com::ComPtr<IUxDbEntity> entity;
        const HRESULT hr = shapes_->FindObject(id, entity.Put());
        // The shape table answers an unknown ID with an error, so the result code and the entity
        // must agree.
        EXPECT_EQ(hr, entity ? S_OK : E_INVALIDARG) << id;
        return entity.Get();
    };
    // As a read appends them: out of order, and one ID twice.
    std::vector<com::ComPtr<IUxDbEntity>> read;
    // The duplicate 3 at places 1 and 3 shows which entry a lookup names; the order 7, 3, 5, 3
    // shows that it does not rely on sorting.
    for (const LONG id : {7, 3, 5, 3}) {
        read.push_back(MakeFakeEntity(id, 0, 10, 5, UxDbGeometryType));
        ASSERT_EQ(internals->AppendWithId(id, read.back().Get()), S_OK);
    }
    EXPECT_EQ(found(3), read[1].Get());
    // Takes the first of the two entries, so the ID now leads to the one appended last.
    shapes_->Remove(3);  // before the table is sorted
    EXPECT_EQ(found(3), read[3].Get());
    // Sorting moves each remaining entry, from 7, 5, 3 to 3, 5, 7, and the lookups must still give
    // the same entities.
    ASSERT_EQ(internals->SortById(), S_OK);
    EXPECT_EQ(found(7), read[0].Get());
    shapes_->Remove(3);
    EXPECT_EQ(found(3), nullptr);
    EXPECT_EQ(found(5), read[2].Get());
    shapes_->Clear();
    EXPECT_EQ(found(5), nullptr);
}

TEST_F(MapDocument, FindIdComparesObjectsNotPointers) {
    const auto entity = MakeFakeEntity(0, 0);
    AddBox(1, 1);
    const LONG id = Add(entity.Get());
    const auto asPersist = entity.As<IPersistObject>();
    LONG found = -7;
    // Another interface of the same object, passed under a false type. It is found only if the
    // table compares identity and not the pointer itself.
    shapes_->FindId(reinterpret_cast<IUxDbEntity*>(asPersist.Get()), &found);
    EXPECT_EQ(found, id);
    shapes_->FindId(nullptr, &found);
    // Null is never found, and the result is set to -1 and not left at the last ID.
    EXPECT_EQ(found, -1);
}

// Only entities on feature layers or on none widen the drawing; with nothing that does, there is
// no extent (not the zeros of a fresh table).
TEST_F(MapDocument, ExtentLeavesSystemLayersOut) {
    const auto system = AddLayer(1, UxSystemLayer);
    const auto onSystem = MakeFakeEntity(100, 100);
    onSystem->put_Layer(system.Get());
    Add(onSystem.Get());
    // Start values other than 0, and a flag that starts as true, so an answer that is never
    // written cannot pass for no extent.
    double xmin = 1, xmax = 1, ymin = 1, ymax = 1;
    VARIANT_BOOL any = VARIANT_TRUE;
    ASSERT_EQ(system_->GetBound(&xmin, &xmax, &ymin, &ymax, &any), S_OK);
    EXPECT_EQ(any, VARIANT_FALSE);
    com::ComPtr<IUxGeBound2d> bound;
    map_->GetBound(bound.Put());
    EXPECT_FALSE(bound);

    const auto feature = AddLayer(2);
    const auto onFeature = MakeFakeEntity(-5, 2, 10, 5);
    onFeature->put_Layer(feature.Get());
    Add(onFeature.Get());
    // On no layer at all, and counted. It spans x 20 to 21 and y -3 to -2 and joins the other box
    // of x -5 to 5 and y 2 to 7, which gives the four limits below.
    AddBox(20, -3, 1, 1);
    map_->GetBound(bound.Put());
    const auto box = BoxOf(bound.Get());
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->xmin, -5);
    EXPECT_DOUBLE_EQ(box->xmax, 21);
    EXPECT_DOUBLE_EQ(box->ymin, -3);
    EXPECT_DOUBLE_EQ(box->ymax, 7);
}

TEST_F(MapDocument, EntityArrayBoundsFollowTheCopies) {
    struct Case {
        LONG rows, columns;
        double rowOffset, columnOffset, cwRow, cwCol;
        Box expected;
    };
    // A 10 x 5 box at the origin.
    const Case cases[] = {
        {2, 3, 1, 2, 3, -1, {0, 37, -1, 11}},
        {1, 1, 0, 0, 0, 0, {0, 10, 0, 5}},
        {2, 1, -10, 0, -4, 6, {-4, 10, -5, 5}},
        {0, 0, 0, 0, 0, 0, {0, 10, 0, 5}},
    };
    for (const Case& c : cases) {
        const auto entity = MakeFakeEntity(0, 0);
        // The copies count only for an entity marked as an array, so this is set along with the
        // numbers.
        entity->put_IsArray(VARIANT_TRUE);
        entity->put_Row(c.rows);
        entity->put_Column(c.columns);
        entity->put_RowOffset(c.rowOffset);
        entity->put_ColumnOffset(c.columnOffset);
        entity->put_OffsetCWRow(c.cwRow);
        entity->put_OffsetCWCol(c.cwCol);
        com::ComPtr<IUxGeBound2d> bound;
        ASSERT_EQ(entity->GetArrayBound(bound.Put()), S_OK);
        ExpectBox(bound.Get(), c.expected, std::to_string(c.rows) + "x" + std::to_string(c.columns));
        // Counts below 1 are stored as 1, so no getter has to rewrite them.
        LONG rows = 0;
        entity->get_Row(&rows);
        EXPECT_EQ(rows, std::max<LONG>(c.rows, 1));
    }
}

TEST_F(MapDocument, MapArrayBoundUsesTheStoredCounts) {
    AddBox(0, 0);
    struct Case {
        LONG rows, columns;
        double offsetRow, offsetCol, cwRow, cwCol;
        Box expected;
    };
    // In the second case the offsets outweigh the size: columns step by 10 - 15 = -5 to x -10, and
    // the row shift of -2 gives -12. Rows step by 5 - 8 = -3, the lowest y, while the column shift
    // of 4 lifts the top from 5 to 9.
    const Case cases[] = {
        {2, 3, 1, 2, 3, -1, {0, 37, -1, 11}},
        {2, 3, -8, -15, -2, 4, {-12, 10, -3, 9}},
        // 0 rows stored through SetArrayOffsetCfg: the extent shrinks by one row.
        {0, 1, 0, 0, 0, 0, {0, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        map_->SetArrayOffsetCfg(c.rows, c.columns, c.offsetRow, c.offsetCol, c.cwRow, c.cwCol);
        com::ComPtr<IUxGeBound2d> bound;
        ASSERT_EQ(map_->GetArrayBound(bound.Put()), S_OK);
        ExpectBox(bound.Get(), c.expected, std::to_string(c.rows) + "x" + std::to_string(c.columns));
    }
    LONG rows = 5;
    map_->get_ArrayRow(&rows);
    // The getter answers 1 for the stored 0, while GetArrayOffsetCfg below returns the 0 itself.
    EXPECT_EQ(rows, 1);
    map_->put_Arraycolumn(-3);
    LONG raw[2] = {};
    double offsets[4] = {};
    ASSERT_EQ(map_->GetArrayOffsetCfg(&raw[0], &raw[1], &offsets[0], &offsets[1], &offsets[2], &offsets[3]), S_OK);
    EXPECT_EQ(raw[0], 0);
    // put_Arraycolumn raised -3 to 1 before storing it; SetArrayOffsetCfg makes no such change, as
    // the 0 rows show.
    EXPECT_EQ(raw[1], 1);
    EXPECT_EQ(map_->GetArrayOffsetCfg(nullptr, &raw[1], &offsets[0], &offsets[1], &offsets[2], &offsets[3]),
              E_INVALIDARG);
}

TEST_F(MapDocument, ImagesGoToTheFrontInTheirOrder) {
    const LONG a = AddBox(0, 0, 1, 1, UxDbImageType);
    const LONG b = AddBox(0, 0);
    const LONG c = AddBox(0, 0, 1, 1, UxDbImageType);
    const LONG d = AddBox(0, 0);
    ASSERT_EQ(map_->AdjustAllImageToBack(), S_OK);
    // Both images come before the boxes, and within each group the earlier order holds: a before
    // c, b before d.
    EXPECT_EQ(SystemOrder(), (std::vector<LONG>{a, c, b, d}));
}

TEST_F(MapDocument, ClipboardAndArrayElements) {
    map_->AddClipBoardID(4);
    // Adding the same ID again changes nothing, so the count below is 2 after three calls.
    map_->AddClipBoardID(4);
    map_->AddClipBoardID(7);
    LONG count = 0, id = 0;
    map_->GetClipBoardIDCount(&count);
    EXPECT_EQ(count, 2);
    map_->GetClipBoardID(5, &id);
    // An index past the end gives -1 for the ID, which no entity has.
    EXPECT_EQ(id, -1);
    VARIANT_BOOL removed = VARIANT_FALSE;
    map_->RemoveClipBoardID(4, &removed);
    EXPECT_EQ(removed, VARIANT_TRUE);
    // One ID is left after the removal above, so place 3 does not exist, and the flag says so.
    map_->RemoveClipBoardIDAt(3, &removed);
    EXPECT_EQ(removed, VARIANT_FALSE);

    map_->AddArrayElement(1, 2, 30);
    double x = -1, y = -1, angle = -1;
    VARIANT_BOOL found = VARIANT_FALSE;
    map_->GetArrayElementAt(1, &x, &y, &angle, &found);
    EXPECT_EQ(found, VARIANT_FALSE);
    // With no element at that index only the flag is written; the coordinates keep what the caller
    // had in them.
    EXPECT_EQ(x, -1);
    map_->SetArrayElement(0, 3, 4, 5, &found);
    map_->GetArrayElementAt(0, &x, &y, &angle, &found);
    EXPECT_EQ(found, VARIANT_TRUE);
    EXPECT_EQ(std::vector<double>({x, y, angle}), std::vector<double>({3, 4, 5}));
}

// A listener that records the events it hears and answers with a fixed result.
class Listener : public com::Object<ux::UxModule, IUxMapEvent> {
public:
    // What each handler returns, changeable between events, so that one listener can play a sink
    // that fails.
    HRESULT answer = S_OK;
    std::vector<std::string> heard;

    HRESULT NewDocument() override { return Note("new"); }
    HRESULT OpenDocument(BSTR) override { return Note("open"); }
    // The change type goes in as its number, so the expected texts further down depend on the
    // values of the enumeration.
    HRESULT MapChanged(MapChangeType type) override { return Note("changed " + std::to_string(type)); }
    HRESULT ElementEvent(IArrayLong*, MapChangeType type) override { return Note("element " + std::to_string(type)); }
    HRESULT LayerEvent(ISet*, MapChangeType type) override { return Note("layer " + std::to_string(type)); }

private:
    HRESULT Note(std::string what) {
        // Noted before the answer is given, so a listener that reports failure still shows that it
        // was called.
        heard.push_back(std::move(what));
        return answer;
    }
};

TEST_F(MapDocument, EverySinkHearsEveryEvent) {
    com::ComPtr<IConnectionPoint> point;
    ASSERT_EQ(map_->FindConnectionPoint(IID_IUxMapEvent, point.Put()), S_OK);
    auto first = com::MakeObject<Listener>();
    auto second = com::MakeObject<Listener>();
    // The first listener answers with something other than S_OK, to see whether the second is
    // still called.
    first->answer = S_FALSE;
    DWORD cookies[2] = {};
    // The cast picks the event interface, through which the map calls the listener.
    ASSERT_EQ(point->Advise(static_cast<IUxMapEvent*>(first.Get()), &cookies[0]), S_OK);
    ASSERT_EQ(point->Advise(static_cast<IUxMapEvent*>(second.Get()), &cookies[1]), S_OK);

    map_->put_MapChangeType(ChangeType_ModifyGeo);
    // Announces a change of selection without storing it: the change type set just before is still
    // ModifyGeo.
    EXPECT_EQ(map_->FireMapChanged(ChangeType_SelectionChange), S_OK);
    MapChangeType change = ChangeType_No;
    map_->get_MapChangeType(&change);
    EXPECT_EQ(change, ChangeType_ModifyGeo);
    // From here the first listener fails. The map must still call the second one and must not pass
    // the failure on to its caller.
    first->answer = E_FAIL;
    EXPECT_EQ(map_->FireElementEvent(nullptr, ChangeType_MoveGeo), S_OK);
    EXPECT_EQ(map_->FireNewDocument(), S_OK);
    map_->get_MapChangeType(&change);
    // The new document event, unlike the selection event above, does set the stored change type.
    EXPECT_EQ(change, ChangeType_NewDoc);
    const std::vector<std::string> expected = {"changed 16", "element 3", "new"};
    EXPECT_EQ(first->heard, expected);
    EXPECT_EQ(second->heard, expected);
    // A connection point holds a reference to each listener until Unadvise, so both are taken off
    // before the test ends.
    point->Unadvise(cookies[0]);
    point->Unadvise(cookies[1]);
}

// The application's part in the map: the view's table and transformation, and a new document's
// reset of selection and undo.
class FakeOwner : public com::Object<ux::UxModule, IUxMapOwner> {
public:
    FakeOwner() {
        background = Make<IBackGround>(CLSID_BackGround);
        transformation = Make<IDisplayTransformation>(CLSID_DisplayTransformation);
        // A frame of 800 by 600, in the same proportion as the table used below, so the zoom fits
        // width and height alike.
        transformation->SetFrame(0, 800, 0, 600);
    }
    HRESULT DocumentRenewed() override {
        // Counted so that a test can tell one call from none or several.
        ++renewals;
        return S_OK;
    }
    HRESULT GetBackGround(IBackGround** result) override { return background.CopyTo(result); }
    HRESULT GetDisplayTransformation(IDisplayTransformation** result) override { return transformation.CopyTo(result); }
    com::ComPtr<IBackGround> background;
    com::ComPtr<IDisplayTransformation> transformation;
    int renewals = 0;
};

TEST_F(MapDocument, ZoomToTableAndNewDocumentReachTheOwner) {
    EXPECT_EQ(map_->ZoomToTable(), S_OK);  // no owner: nothing to do
    auto owner = com::MakeObject<FakeOwner>();
    map_->SetOwner(owner.Get());
    owner->background->put_BackWidth(800);
    owner->background->put_BackHeight(600);
    owner->background->SetOrignPosition(0, 0);
    owner->background->put_IsCenterCoordinate(VARIANT_FALSE);
    ASSERT_EQ(map_->ZoomToTable(), S_OK);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    owner->transformation->GetVisibleBounds(&x1, &x2, &y1, &y2);
    // The table of 800 by 600 is shown with a margin of 5 percent on each side: 40 of 800 across
    // and 30 of 600 up, so 880 by 660 is visible.
    EXPECT_NEAR(x1, -40, 1e-9);
    EXPECT_NEAR(x2, 840, 1e-9);
    EXPECT_NEAR(y1, -30, 1e-9);
    EXPECT_NEAR(y2, 630, 1e-9);

    AddBox(0, 0);
    map_->AddClipBoardID(0);
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(map_->NewDocument(&done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_EQ(owner->renewals, 1);
    com::ComPtr<IUxDbObjectTable> shapes;
    // Fetched again from the map, so the check holds for the table the new document uses and not
    // for a pointer kept from before.
    map_->get_ShapeTable(shapes.Put());
    LONG count = -1, clip = -1;
    shapes->get_Count(&count);
    map_->GetClipBoardIDCount(&clip);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(clip, 0);
    LONG id = -1;
    shapes->Add(MakeFakeEntity(0, 0).Get(), &id);
    // The counter starts over with the new document; within one document it only grows.
    EXPECT_EQ(id, 0);
    // The owner belongs to this test alone, so it is taken off before TearDown shuts the map down.
    map_->SetOwner(nullptr);
}

// --- the record

class MapRecord : public MapDocument {
protected:
    void SetUp() override {
        MapDocument::SetUp();
        layerA_ = AddLayer(5);
        layerB_ = AddLayer(-3, UxSystemLayer);
        const auto first = MakeFakeEntity(1, 2);
        first->put_Layer(layerA_.Get());
        Add(first.Get());
        AddBox(3, 4);
        const auto third = MakeFakeEntity(5, 6, 1, 1, UxDbImageType);
        third->put_Layer(layerB_.Get());
        third->SetArray(2, 3, 1, 1, 0, 0);
        Add(third.Get());
        // Leaves a hole in the IDs and a counter ahead of the count, so a read that renumbered the
        // entities would be found out.
        shapes_->Remove(1);
        AddBox(7, 8);
        map_->put_CurrentDocumentName(com::Bstr(u"table.uxd"));
        map_->SetArrayOffsetCfg(2, 4, 1.5, 2.5, 0.25, -0.75);
        auto attributes = Make<IExternAttrib>(CLSID_ExternAttrib);
        attributes->SetAttrib(com::Bstr(u"MATERIAL"), com::Bstr(u"oak"));
        map_->put_UxAttribute(attributes.Get());
    }
    com::ComPtr<ux::UxMap> NewMap() {
        auto map = com::MakeObject<ux::UxMap>();
        // Kept in the list so that TearDown shuts the map down even when an ASSERT ends the test
        // early.
        maps_.push_back(map);
        return map;
    }
    void TearDown() override {
        // The extra maps go first, while the fixture's own map and tables still stand.
        for (const auto& map : maps_) map->ShutDown();
        MapDocument::TearDown();
    }
    com::ComPtr<IUxLayer> layerA_, layerB_;
    std::vector<com::ComPtr<ux::UxMap>> maps_;
};

// Counts a text in a record as UTF-16 with the low byte first. The search steps on by one byte
// after each match, so it needs no alignment.
size_t Occurrences(const Bytes& bytes, const std::u16string& text) {
    Bytes needle;
    for (char16_t c : text) {
        needle.push_back(static_cast<uint8_t>(c & 0xFF));
        needle.push_back(static_cast<uint8_t>(c >> 8));
    }
    size_t count = 0;
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), needle.begin(), needle.end())) != bytes.end();
         ++at) {
        ++count;
    }
    return count;
}

TEST_F(MapRecord, WriteReadWriteIsByteIdentical) {
    const Bytes first = RecordOf(static_cast<IUxMap*>(map_.Get()));
    // One class name for each of the entities 0, 2 and 3. The removed entity 1 must not be
    // written.
    EXPECT_EQ(Occurrences(first, u"Orvane.TestEntity.1"), 3u);
    const auto copy = NewMap();
    auto stream = com::CreateMemoryStream(first);
    ASSERT_EQ(copy->Read(stream.Get(), 1000), S_OK) << com::TakeErrorDescription();
    // The read has to use up the whole record, end marker included, or whatever follows it in a
    // stream would be read out of step.
    EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u);
    EXPECT_EQ(RecordOf(static_cast<IUxMap*>(copy.Get())), first);
}

TEST_F(MapRecord, ReadingRestoresOrderLayersAndTheCounter) {
    const auto copy = NewMap();
    auto stream = com::CreateMemoryStream(RecordOf(static_cast<IUxMap*>(map_.Get())));
    ASSERT_EQ(copy->Read(stream.Get(), 1000), S_OK);
    com::ComPtr<ISysObjectTable> system;
    com::ComPtr<IUxDbObjectTable> shapes;
    com::ComPtr<ILayerObjectTable> layers;
    copy->get_SystemTable(system.Put());
    copy->get_ShapeTable(shapes.Put());
    copy->get_LayerTable(layers.Put());
    std::vector<LONG> order(3);
    for (LONG i = 0; i < 3; ++i) system->GetID(i, &order[i]);
    EXPECT_EQ(order, (std::vector<LONG>{0, 2, 3}));
    com::ComPtr<IUxDbEntity> entity;
    shapes->FindObject(2, entity.Put());
    ASSERT_TRUE(entity);
    com::ComPtr<IUxLayer> layer;
    entity->get_Layer(layer.Put());
    ASSERT_TRUE(layer);
    LONG code = 0;
    layer->get_LayerCode(&code);
    EXPECT_EQ(code, -3);
    com::ComPtr<IUxLayer> tableLayer;
    layers->GetLayer(1, tableLayer.Put());
    // The entity must share the layer object of the table and not get a copy with the same code,
    // or later changes to the layer would not reach it.
    EXPECT_EQ(layer.Get(), tableLayer.Get());
    LONG id = -1;
    shapes->Add(MakeFakeEntity(0, 0).Get(), &id);
    // Three entities were read but the next ID is 4, so the counter comes from the record and not
    // from the count.
    EXPECT_EQ(id, 4);
}

// Entities on one layer come in runs; each read entity still gets the layer of its own code, or none.
TEST_F(MapDocument, ReadingGivesEachEntityTheLayerOfItsCode) {
    const auto layerA = AddLayer(5);
    const auto layerB = AddLayer(-3, UxSystemLayer);
    const auto layerC = AddLayer(0);
    // Runs of one layer are broken by entities without any and by a return to the first layer, so
    // a layer remembered from the entity before cannot be reused blindly. Layer code 0 is included
    // because it must not be confused with no layer.
    const std::vector<IUxLayer*> layerOf = {layerA.Get(), layerA.Get(), nullptr, layerA.Get(), layerB.Get(),
                                            layerB.Get(), nullptr,      nullptr, layerC.Get(), layerA.Get()};
    for (size_t i = 0; i < layerOf.size(); ++i) {
        const auto entity = MakeFakeEntity(static_cast<double>(i), 0);
        entity->put_Layer(layerOf[i]);
        Add(entity.Get());
    }
    // Not made through NewMap, which only MapRecord has, so this map is shut down by hand at the
    // end.
    const auto copy = com::MakeObject<ux::UxMap>();
    auto stream = com::CreateMemoryStream(RecordOf(static_cast<IUxMap*>(map_.Get())));
    ASSERT_EQ(copy->Read(stream.Get(), 1000), S_OK) << com::TakeErrorDescription();
    com::ComPtr<IUxDbObjectTable> shapes;
    copy->get_ShapeTable(shapes.Put());
    for (size_t i = 0; i < layerOf.size(); ++i) {
        const std::string label = "entity " + std::to_string(i);
        com::ComPtr<IUxDbEntity> entity;
        shapes->FindObject(static_cast<LONG>(i), entity.Put());
        ASSERT_TRUE(entity) << label;
        com::ComPtr<IUxLayer> layer;
        entity->get_Layer(layer.Put());
        // Checked before the codes, so an entity that wrongly got a layer is reported as well as
        // one that lost its own.
        ASSERT_EQ(static_cast<bool>(layer), layerOf[i] != nullptr) << label;
        if (!layer) continue;
        LONG code = 0, expected = 0;
        layer->get_LayerCode(&code);
        layerOf[i]->get_LayerCode(&expected);
        EXPECT_EQ(code, expected) << label;
    }
    copy->ShutDown();
}

// The oldest files hold a type code in place of the ProgID; a code without a class fails the read.
TEST_F(MapRecord, UnknownClassesFailAndLeaveTheDocument) {
    const Bytes good = RecordOf(static_cast<IUxMap*>(map_.Get()));
    struct Case {
        const char* name;
        std::u16string replacement;
    };
    for (const Case& c : {Case{"unregistered", u"Orvane.NotAClass.1"}, Case{"wrong kind", u"Ux.UxGePoint2d.1"}}) {
        // Same length as the original so that the record stays in step.
        std::u16string progId = c.replacement;
        progId.resize(std::u16string(u"Orvane.TestEntity.1").size(), u'x');
        Bytes bad = good;
        Bytes needle, replacement;
        for (char16_t ch : std::u16string(u"Orvane.TestEntity.1")) needle.insert(needle.end(), {uint8_t(ch), 0});
        for (char16_t ch : progId) replacement.insert(replacement.end(), {uint8_t(ch), 0});
        // Replaces only the first class name found; the names of the other entities stay valid, so
        // one bad entry must be enough to fail the whole read.
        std::copy(replacement.begin(), replacement.end(),
                  std::search(bad.begin(), bad.end(), needle.begin(), needle.end()));
        const auto target = NewMap();
        LONG id = -1;
        com::ComPtr<IUxDbObjectTable> shapes;
        target->get_ShapeTable(shapes.Put());
        // Gives the target something to lose: had the failed read cleared it first, the records
        // would differ.
        shapes->Add(MakeFakeEntity(9, 9).Get(), &id);
        const Bytes before = RecordOf(static_cast<IUxMap*>(target.Get()));
        auto stream = com::CreateMemoryStream(bad);
        EXPECT_TRUE(FAILED(target->Read(stream.Get(), 1000))) << c.name;
        EXPECT_EQ(RecordOf(static_cast<IUxMap*>(target.Get())), before) << c.name;
    }
}

// Stored as the core's barcode placeholder stores itself: under its class, with a record of one
// end marker.
class PlaceholderLookalike : public FakeEntity {
public:
    HRESULT GetClassID(CLSID* pClassID) override { return Get(CLSID_UxDbBarcode, pClassID); }
    // Writes no fields of the entity, so in the file the class name is followed by the end marker
    // alone.
    HRESULT Write(IStream* pStream) override { return ux::RecordWriter(pStream).End().Result(); }
};

// The placeholder has no class to be stored under, so a drawing holding it could never be saved:
// it is refused when added, and a file that names its class fails to read.
TEST_F(MapRecord, TheBarcodePlaceholderNeverEntersTheDrawing) {
    const LONG shapes = ShapeCount();
    const std::vector<LONG> order = SystemOrder();
    LONG id = -1;
    // Refused with an error, and neither table may keep a trace of it; the write further down
    // shows that the drawing can still be saved.
    EXPECT_EQ(shapes_->Add(Make<IUxDbEntity>(CLSID_UxDbBarcode).Get(), &id), E_INVALIDARG);
    EXPECT_EQ(ShapeCount(), shapes);
    EXPECT_EQ(SystemOrder(), order);
    auto saved = com::CreateMemoryStream();
    EXPECT_EQ(map_->Write(saved.Get()), S_OK);

    const auto source = NewMap();
    com::ComPtr<IUxDbObjectTable> sourceShapes;
    source->get_ShapeTable(sourceShapes.Put());
    // The add accepts this object although it reports the placeholder's class, which is how the
    // test gets a file naming that class.
    ASSERT_EQ(sourceShapes->Add(com::MakeObject<PlaceholderLookalike>().Get(), &id), S_OK);
    const Bytes record = RecordOf(static_cast<IUxMap*>(source.Get()));
    ASSERT_EQ(Occurrences(record, u"Ux.UxDbBarcode.1"), 1u);
    const Bytes before = RecordOf(static_cast<IUxMap*>(map_.Get()));
    auto stream = com::CreateMemoryStream(record);
    EXPECT_TRUE(FAILED(map_->Read(stream.Get(), 1000)));
    EXPECT_EQ(RecordOf(static_cast<IUxMap*>(map_.Get())), before);
}

TEST_F(MapRecord, EveryCutFailsAndLeavesTheDocument) {
    const auto target = NewMap();
    com::ComPtr<IUxDbObjectTable> shapes;
    target->get_ShapeTable(shapes.Put());
    LONG id = -1;
    // An entity of the target's own, so that a read cut short after clearing the tables would show
    // in its record.
    shapes->Add(MakeFakeEntity(9, 9).Get(), &id);
    ExpectTruncatedRecordsFail(static_cast<IUxMap*>(target.Get()), RecordOf(static_cast<IUxMap*>(map_.Get())));
}

// An older writer ends after the entities with marker 1: the document keeps its attribute list.
TEST_F(MapRecord, FileWithoutAttributeBlockKeepsTheAttributes) {
    const auto source = NewMap();
    const Bytes full = RecordOf(static_cast<IUxMap*>(source.Get()));
    // No attribute list: ..., UI1 0, I4 0, UI1 1. Cut it to ..., UI1 1.
    Bytes old(full.begin(), full.end() - 3 - 6 - 3);
    old.insert(old.end(), {0x11, 0x00, 0x01});
    const auto target = NewMap();
    auto attributes = Make<IExternAttrib>(CLSID_ExternAttrib);
    target->put_UxAttribute(attributes.Get());
    auto stream = com::CreateMemoryStream(old);
    ASSERT_EQ(target->Read(stream.Get(), 1000), S_OK);
    com::ComPtr<IExternAttrib> kept;
    target->get_UxAttribute(kept.Put());
    // The same object and not merely an equal list, as others may hold a pointer to it.
    EXPECT_EQ(kept.Get(), attributes.Get());
}

TEST_F(MapRecord, ShutDownLetsEveryEntityExit) {
    // The references keep the entities alive past the shutdown, so that their exit counts can
    // still be read.
    std::vector<com::ComPtr<FakeEntity>> entities;
    LONG count = 0;
    shapes_->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        LONG id = -1;
        shapes_->GetID(i, &id);
        com::ComPtr<IUxDbEntity> entity;
        shapes_->FindObject(id, entity.Put());
        // The downcast holds because the fixture adds only fake entities.
        entities.emplace_back(static_cast<FakeEntity*>(entity.Get()));
    }
    map_->ShutDown();
    // Exactly one exit each: an entity sits in both the shape table and the drawing order and must
    // not be told twice.
    for (const auto& entity : entities) EXPECT_EQ(entity->exits, 1);
    shapes_->get_Count(&count);
    EXPECT_EQ(count, 0);
}

}  // namespace
