// The start-point edits of technics paths on a drawing of its own: an application object made by
// class identifier, with an open, a locked and a hidden unselectable layer.
#include "commands/machining/StartPointEdits.h"
#include "core/Ux.h"
#include "tests/commands/machining/MachiningFixture.h"

namespace kestrix_test {
namespace {

// Fixture with one application and its shape and layer tables. Place and Graphics put entities
// into the shape table and return the id that the edits under test work on; the Technics, Param
// and Lead helpers look the entity up again by that id, so they see what the edit left in the
// drawing.
class StartPoints : public MachiningTest {
protected:
    void SetUp() override {
        // The base class registers the machining entities, which the tests create and store in the
        // drawing.
        MachiningTest::SetUp();
        app_ = Make<IZvApplication>(CLSID_ZvApplication);
        com::ComPtr<IUxMap> map;
        app_->GetMap(map.Put());
        map->get_ShapeTable(shapes_.Put());
        map->get_LayerTable(layers_.Put());
        open_ = AddLayer(10);
        locked_ = AddLayer(20);
        // AddLayer has made the layer visible and selectable, so the lock is all that sets it
        // apart from the open one.
        locked_->put_Lock(VARIANT_TRUE);
        hidden_ = AddLayer(30);
        hidden_->put_Visible(VARIANT_FALSE);
        hidden_->put_Select(VARIANT_FALSE);
    }
    void TearDown() override {
        // The application exits before the base class revokes the entity classes, the reverse of
        // the order in SetUp.
        VARIANT_BOOL done = VARIANT_FALSE;
        app_->ExitInstance(&done);
        MachiningTest::TearDown();
    }

    com::ComPtr<IUxLayer> AddLayer(LONG code) {
        auto layer = Make<IUxLayer>(CLSID_UxLayer);
        layer->put_LayerCode(code);
        layer->put_LayerType(UxFeatureLayer);
        layer->put_Visible(VARIANT_TRUE);
        layer->put_Select(VARIANT_TRUE);
        layers_->Add(layer.Get());
        return layer;
    }

    // The layer is set before the entity enters the table. A failed Add is reported but does not
    // stop the test.
    LONG Place(IUxDbEntity* entity, IUxLayer* layer) {
        entity->put_Layer(layer);
        LONG id = -1;
        EXPECT_EQ(shapes_->Add(entity, &id), S_OK);
        return id;
    }

    // A core geometry entity on the curve, with its technics initialised.
    LONG Graphics(const Curve& curve, IUxLayer* layer) {
        auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(curve.As<IUxGeEntity2d>().Get());
        // The technics are initialised once the contour is there. The tests rely on the lead
        // points lying on the start of the contour afterwards, unless they place one themselves.
        entity.As<ITechnicsProp>()->InitTechnicsData();
        return Place(entity.Get(), layer);
    }

    static Curve Rectangle(double x, double y, double w, double h) {
        return Polyline({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}});
    }

    com::ComPtr<IUxDbEntity> EntityOf(LONG id) {
        com::ComPtr<IUxDbEntity> entity;
        shapes_->FindObject(id, entity.Put());
        return entity;
    }
    com::ComPtr<ITechnicsProp> Technics(LONG id) { return EntityOf(id).As<ITechnicsProp>(); }
    double Param(LONG id) {
        // A getter that writes nothing leaves -1, which no test expects, so it cannot pass for a
        // real parameter.
        double param = -1;
        Technics(id)->get_ImportPointParam(&param);
        return param;
    }
    // With exportSide true this reads the lead-out point, otherwise the lead-in point.
    XY Lead(LONG id, bool exportSide) {
        com::ComPtr<IUxGePoint2d> point;
        exportSide ? Technics(id)->get_ExportPoint(point.Put()) : Technics(id)->get_ImportPoint(point.Put());
        return Read(point.Get());
    }

    com::ComPtr<IZvApplication> app_;
    com::ComPtr<IUxDbObjectTable> shapes_;
    com::ComPtr<ILayerObjectTable> layers_;
    com::ComPtr<IUxLayer> open_, locked_, hidden_;
};

// A refused move returns 0 and a successful one 1. A lead point lying on the old start moves with
// it, while one placed elsewhere keeps its position.
TEST_F(StartPoints, MovingTheStartTakesAlongOnlyTheLeadPointsOnIt) {
    const LONG square = Graphics(Square(0, 0, 10), open_.Get());
    const LONG open = Graphics(Polyline({{0, 20}, {10, 20}}), open_.Get());
    const LONG locked = Graphics(Square(20, 0, 10), locked_.Get());
    Technics(square)->put_ImportPoint(Point({-3, -3}).Get());  // placed apart
    struct MoveCase {
        const char* name;
        LONG id;
        XY at;
        int32_t moved;
    };
    // The first two zeros for a reason other than distance use points exactly on their curves: (5,
    // 20) on the open line and (25, 0) on the locked square. Only (5, 0.5) fails by distance,
    // being 0.5 away with a tolerance of 0.1. The successful move comes last, so the checks after
    // the loop see its result alone.
    const MoveCase cases[] = {
        {"beyond the tolerance", square, {5, 0.5}, 0},
        {"open curve", open, {5, 20}, 0},
        {"locked layer", locked, {25, 0}, 0},
        {"on the bottom side", square, {5, 0.05}, 1},
    };
    for (const MoveCase& c : cases)
        EXPECT_EQ(kestrix::MoveStartPoint(app_.Get(), c.id, c.at.x, c.at.y, 0.1, nullptr), c.moved) << c.name;
    // The parameter counts one unit per side: (5, 0) is halfway along the first side, hence 0.5.
    // As a share of the whole outline of 40 it would be 0.125.
    EXPECT_NEAR(Param(square), 0.5, 1e-9);
    ExpectNear(Lead(square, false), {-3, -3}, "the lead-in placed apart stays");
    // The requested point was (5, 0.05); the start lands on the contour itself, at (5, 0).
    ExpectNear(Lead(square, true), {5, 0}, "the lead-out on the start follows");
}

// The initial path from (1, 1) to (2, 2) does not touch the contour, so a path that begins and
// ends at (10, 4) can only come from a rebuild. Both lead lengths are 0, which is why the ends of
// the path, the lead-in and the lead-out all fall on the new start.
TEST_F(StartPoints, MovingTheLeadStartRebuildsThePathFromTheNewStart) {
    const auto engrave = EngraveOn(Square(0, 0, 10), {{1, 1}, {2, 2}});
    com::ComPtr<IExternAttrib> attributes;
    engrave->get_UxAttribute(attributes.Put());
    for (const auto& [key, value] :
         std::initializer_list<std::pair<const char16_t*, const char16_t*>>{{u"Lead_Valid", u"1"},
                                                                            {u"Lead_nInType", u"1"},
                                                                            {u"Lead_fInLength", u"0"},
                                                                            {u"Lead_nOutType", u"1"},
                                                                            {u"Lead_fOutLength", u"0"},
                                                                            {u"Lead_nStartPoint_X", u"0"},
                                                                            {u"Lead_nStartPoint_Y", u"0"}})
        attributes->SetAttrib(com::Bstr(key), com::Bstr(value));
    const LONG id = Place(static_cast<IUxDbEntity*>(engrave.Get()), open_.Get());
    // The point (10, 4) lies on the right side of the square, at x = 10, so the tolerance plays no
    // part.
    ASSERT_EQ(kestrix::MoveLeadStartPoint(app_.Get(), id, 10, 4, 0.1, nullptr), 1);
    const Points path = PathPoints(engrave.Get());
    ASSERT_FALSE(path.empty());
    ExpectNear(path.front(), {10, 4}, "the path starts at the new point");
    ExpectNear(path.back(), {10, 4}, "and closes there");
    ExpectNear(Lead(id, false), {10, 4}, "lead-in");
    ExpectNear(Lead(id, true), {10, 4}, "lead-out");
    com::Bstr x;
    attributes->FindAttrib(com::Bstr(u"Lead_nStartPoint_X"), x.Out());
    // The new start is also written back to the attributes, as text with four decimals.
    EXPECT_EQ(x.Utf8(), "10.0000");

    // A lead value the builder refuses leaves everything as it was.
    attributes->SetAttrib(com::Bstr(u"Lead_fInLength"), com::Bstr(u"nan"));
    // The record is taken after the attribute has been changed, so the comparison shows only what
    // the refused move itself would alter.
    const Bytes before = RecordOf(engrave->DefaultInterface());
    // The point (5, 10) lies exactly on the top side, so the refusal comes from the lead length
    // and not from the position.
    EXPECT_EQ(kestrix::MoveLeadStartPoint(app_.Get(), id, 5, 10, 0.1, nullptr), 0);
    EXPECT_EQ(RecordOf(engrave->DefaultInterface()), before);
}

// The source gets a start, a lead-in and a direction that differ from the defaults, so each copied
// value can be told apart. Two matching contours must take them over; four others must keep their
// stored records byte for byte.
TEST_F(StartPoints, TheStartPointGoesToContoursOfTheSameShapeOnlyAndOneUndoRestoresThem) {
    const LONG source = Graphics(Rectangle(0, 0, 20, 10), open_.Get());
    kestrix::MoveStartPoint(app_.Get(), source, 20, 5, 0.1, nullptr);
    // The start is at (20, 5), the middle of the right side, so this lead-in sits 2 to the right
    // of it.
    Technics(source)->put_ImportPoint(Point({22, 5}).Get());
    Technics(source)->put_OutPrintDir(VARIANT_FALSE);
    const LONG translated = Graphics(Rectangle(50, 50, 20, 10), open_.Get());
    // Width and height are swapped: perimeter and area equal those of the source, yet the shape
    // must not count as the same.
    const LONG turned = Graphics(Rectangle(100, 0, 10, 20), open_.Get());
    const LONG locked = Graphics(Rectangle(0, 50, 20, 10), locked_.Get());
    const LONG hidden = Graphics(Rectangle(0, 100, 20, 10), hidden_.Get());
    // This contour has the size of the source and goes on the open layer, but with Lead_Valid set
    // to 1 it must be passed over.
    const auto leads = EngraveOn(Rectangle(50, 100, 20, 10), {});
    com::ComPtr<IExternAttrib> attributes;
    leads->get_UxAttribute(attributes.Put());
    attributes->SetAttrib(com::Bstr(u"Lead_Valid"), com::Bstr(u"1"));
    const LONG withLeads = Place(static_cast<IUxDbEntity*>(leads.Get()), open_.Get());
    const LONG second = Graphics(Rectangle(200, 0, 20, 10), open_.Get());

    std::vector<Bytes> before;
    // Whole stored records are kept, so the undo check covers everything an entity saves and not
    // only the start point.
    for (LONG id : {translated, second}) before.push_back(RecordOf(EntityOf(id).Get()));
    const std::vector<LONG> untouched{turned, locked, hidden, withLeads};
    std::vector<Bytes> untouchedBefore;
    for (LONG id : untouched) untouchedBefore.push_back(RecordOf(EntityOf(id).Get()));

    auto batch = Make<IBatchOperation>(CLSID_BatchOperation);
    batch.As<IOperation>()->InitOperation(app_.Get());
    // The stray 42 shows that the call replaces the contents of the list instead of appending to
    // them.
    kestrix::IdList ids{42};
    // The return value 1 means success and is not a count: two contours are changed. The batch has
    // to be initialised with the application before it is passed in.
    ASSERT_EQ(kestrix::CopyStartPointToSimilar(app_.Get(), source, ids, 0.1, batch.Get()), 1);
    EXPECT_EQ(ids, (kestrix::IdList{translated, second}));
    EXPECT_NEAR(Param(translated), Param(source), 1e-9);
    // The target lies (50, 50) from the source, so its start is (70, 55), and the lead-in keeps
    // its offset of (2, 0), giving (72, 55).
    ExpectNear(Lead(translated, false), {72, 55}, "lead-in offset");
    ExpectNear(Lead(translated, true), {70, 55}, "lead-out");
    // Starting from the opposite value makes a getter that writes nothing fail the check.
    VARIANT_BOOL along = VARIANT_TRUE;
    Technics(translated)->get_OutPrintDir(&along);
    EXPECT_EQ(along, VARIANT_FALSE);
    for (size_t i = 0; i < untouched.size(); ++i)
        EXPECT_EQ(RecordOf(EntityOf(untouched[i]).Get()), untouchedBefore[i]) << i;

    // A single undo has to take back the changes to both contours.
    ASSERT_EQ(batch.As<IOperation>()->Undo(), S_OK);
    EXPECT_EQ(RecordOf(EntityOf(translated).Get()), before[0]);
    EXPECT_EQ(RecordOf(EntityOf(second).Get()), before[1]);

    // An open curve cannot serve as the source. The call returns 0 and must also clear the ids
    // left in the list by the copy above.
    EXPECT_EQ(kestrix::CopyStartPointToSimilar(app_.Get(), Graphics(Polyline({{0, 0}, {1, 1}}), open_.Get()), ids, 0.1,
                                               nullptr),
              0);
    EXPECT_TRUE(ids.empty());
}

}  // namespace
}  // namespace kestrix_test
