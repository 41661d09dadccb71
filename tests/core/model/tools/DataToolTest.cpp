// The drawing-file reading tool, created by class identifier from libUx.so: HPGL, Illustrator
// text and bitmap files read into sets of new geometry and image entities.
#include "platform/com/ErrorInfo.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/model/tools/ImportTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace core_test;
using namespace import_test;

// Drives the tool through its COM interfaces: a test writes a small file into its own temporary
// folder, has the tool read it, and queries the entities of the returned set for their geometry,
// bounds or pixels. ReadFile answers S_OK even when the reading fails, so the outcome lies in the
// set: null with an error description for an unreadable file, empty for a name of no known kind.
// The helpers turn geometry into plain points and boxes, compared in millimetres. The constant is
// the size of one point, 1/72 inch, so 72 points give 25.4 mm.
constexpr double k = 25.4 / 72.0;

com::Bstr PathText(const std::filesystem::path& file) { return com::Bstr::FromUtf8(file.string()); }

class DataToolTest : public testing::Test {
protected:
    // The set ReadFile gives for the file; null when it gave none.
    com::ComPtr<ISet> Read(const std::filesystem::path& file) {
        com::ComPtr<ISet> set;
        // S_OK is expected for unreadable files too, so the caller has to look at the set itself
        // to learn whether anything was read.
        EXPECT_EQ(tool_->ReadFile(PathText(file).Get(), set.Put()), S_OK);
        return set;
    }

    // The entities of the set the file reads into; fails the test when there is no set.
    std::vector<com::ComPtr<IUxDbEntity>> ReadEntities(const std::filesystem::path& file) {
        std::vector<com::ComPtr<IUxDbEntity>> entities;
        const auto set = Read(file);
        if (!set) {
            ADD_FAILURE() << "no set for " << file << ": " << com::TakeErrorDescription();
            return entities;
        }
        LONG count = 0;
        set->get_Count(&count);
        for (LONG i = 0; i < count; ++i) {
            com::ComPtr<IUnknown> item;
            set->GetAt(i, item.Put());
            // An item without the entity interface is still stored, as null, so that indexes in
            // the vector match those in the set.
            entities.push_back(item.As<IUxDbEntity>());
            EXPECT_TRUE(entities.back()) << "item " << i << " is no entity";
        }
        return entities;
    }

    VARIANT_BOOL IsValid(const std::filesystem::path& file) {
        // 1 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, so an output the tool never
        // wrote matches neither expected value.
        VARIANT_BOOL valid = 1;
        EXPECT_EQ(tool_->IsValidFile(PathText(file).Get(), &valid), S_OK);
        return valid;
    }

    com::ComPtr<IDataTool> tool_ = Make<IDataTool>(CLSID_DataTool);
    testing_support::TempFolder folder_;
};

UXDBTYPE TypeOf(IUxDbEntity* entity) {
    // Starts from a type the tests do not expect, so a call that leaves the output alone cannot
    // pass for geometry or an image.
    UXDBTYPE type = UxDbCustomType;
    entity->get_type(&type);
    return type;
}

com::ComPtr<IUxGeEntity2d> GeometryOf(IUxDbEntity* entity) {
    com::ComPtr<IUxGeEntity2d> geometry;
    EXPECT_EQ(entity->get_Geometry(geometry.Put()), S_OK);
    return geometry;
}

Points PolylinePoints(IUxGeEntity2d* geometry) {
    // Callers pass the raw pointer of a temporary holder. That holder lives until the end of the
    // calling expression, so the geometry outlasts this call.
    const auto polyline = com::ComPtr<IUxGeEntity2d>(geometry).As<IUxGePolyline2d>();
    if (!polyline) {
        ADD_FAILURE() << "the geometry is no polyline";
        // No points are given after the failure, so the caller's comparison runs on an empty list
        // instead of a null polyline.
        return {};
    }
    LONG count = 0;
    polyline->numFitPoints(&count);
    Points points;
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        polyline->fitPointAt(i, point.Put());
        ux::MapPoint p;
        point->get(&p.x, &p.y);
        points.push_back(p);
    }
    return points;
}

// Gives the control points in order, with a point shared by two neighbouring segments listed once:
// one cubic segment gives four points.
Points BezierPoints(IUxGeBezier* bezier) {
    LONG count = 0;
    bezier->GetCount(&count);
    Points points;
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        bezier->GetPoint(i, point.Put());
        ux::MapPoint p;
        point->get(&p.x, &p.y);
        points.push_back(p);
    }
    return points;
}

ux::MapBox BoundOf(IUxDbEntity* entity) {
    com::ComPtr<IUxGeBound2d> bound;
    EXPECT_EQ(entity->GetBound(bound.Put()), S_OK);
    ux::MapBox box;
    // The bound hands out both x values before both y values, not two corners, so the order of
    // these arguments matters. Without a bound the box stays as constructed.
    if (bound) bound->get(&box.xMin, &box.xMax, &box.yMin, &box.yMax);
    return box;
}

// Null when the entity is no image or hands out no manager.
com::ComPtr<IImageDibManage> ManagerOf(IUxDbEntity* entity) {
    const auto image = com::ComPtr<IUxDbEntity>(entity).As<IUxDbImage>();
    com::ComPtr<IImageDibManage> manager;
    if (image) image->GetDibManage(manager.Put());
    return manager;
}

// HPGL counts 40 units to the millimetre, so 4000 becomes 100 mm. The bare PU ends the first run
// after three points; the second goes from 8000 down to 4000, that is from 200 to 100 mm.
TEST_F(DataToolTest, HpglFileGivesGeometryEntitiesOfItsPenRuns) {
    const auto file = folder_ / "square.plt";
    WriteText(file, "IN;SP1;PU0,0;PD4000,0,4000,4000;PU;PU0,8000;PD0,4000;");
    const auto entities = ReadEntities(file);
    ASSERT_EQ(entities.size(), 2u);
    for (const auto& entity : entities) {
        EXPECT_EQ(TypeOf(entity.Get()), UxDbGeometryType);
        EXPECT_TRUE(entity.As<IUxDbGraphics>());
    }
    ExpectPointsNear(PolylinePoints(GeometryOf(entities[0].Get()).Get()), {{0, 0}, {100, 0}, {100, 100}});
    ExpectPointsNear(PolylinePoints(GeometryOf(entities[1].Get()).Get()), {{0, 200}, {0, 100}});
}

TEST_F(DataToolTest, IllustratorPathInALayerGivesAPolylineInMillimetres) {
    const auto file = folder_ / "triangle.ai";
    WriteText(file, JoinLines({"%!PS-Adobe-3.0", "%AI5_BeginLayer", "100 200 m", "300 200 L", "300 400 L", "s",
                               "%AI5_EndLayer--"}));
    const auto entities = ReadEntities(file);
    ASSERT_EQ(entities.size(), 1u);
    // 100 points are 35.278 mm and 400 points 141.111 mm. The expected values are rounded to three
    // places, hence a tolerance of half a unit in the third. The path ends with s, yet the first
    // point is not repeated at the end.
    ExpectPointsNear(PolylinePoints(GeometryOf(entities[0].Get()).Get()),
                     {{35.278, 70.556}, {105.833, 70.556}, {105.833, 141.111}}, 0.0005);
}

TEST_F(DataToolTest, IllustratorPathOfSeveralRunsGivesACompositeCurve) {
    const auto file = folder_ / "mixed.ai";
    WriteText(file, JoinLines({"%AI5_BeginLayer", "0 0 m", "10 0 20 10 30 10 c", "30 20 L", "S", "%AI5_EndLayer--"}));
    const auto entities = ReadEntities(file);
    ASSERT_EQ(entities.size(), 1u);
    // A path of one run comes back as the curve itself, as in the test above; a path that mixes
    // curves and lines needs the composite, which holds one curve for each run.
    const auto composite = GeometryOf(entities[0].Get()).As<IUxGeCompositeCurve2d>();
    ASSERT_TRUE(composite);
    LONG count = 0;
    composite->GetCount(&count);
    ASSERT_EQ(count, 2);
    com::ComPtr<IUxGeCurve2d> first;
    com::ComPtr<IUxGeCurve2d> second;
    composite->GetCurve(0, first.Put());
    composite->GetCurve(1, second.Put());
    const auto bezier = first.As<IUxGeBezier>();
    ASSERT_TRUE(bezier);
    ExpectPointsNear(BezierPoints(bezier.Get()), {{0, 0}, {10 * k, 0}, {20 * k, 10 * k}, {30 * k, 10 * k}});
    // The line starts where the Bezier curve ends, at (30, 10) points, so the joint belongs to
    // both curves.
    ExpectPointsNear(PolylinePoints(second.As<IUxGeEntity2d>().Get()), {{30 * k, 10 * k}, {30 * k, 20 * k}});
}

TEST_F(DataToolTest, IllustratorPictureGivesAnImageEntityWithItsPixels) {
    const auto file = folder_ / "picture.ai";
    // The matrix puts the top left corner at (72, 144) points with one point to a pixel. The data
    // mixes upper and lower case digits: FF0000 is the red pixel, 00ff00 the green one.
    WriteText(file, JoinLines({"%AI5_BeginLayer", "%AI5_BeginRaster", "[1 0 0 1 72 144] 0 0 2 1 2 1 8 3 0 0 1 0",
                               "%%BeginData: 20", "%FF000000ff00", "%%EndData", "%AI5_EndRaster", "%AI5_EndLayer--"}));
    const auto entities = ReadEntities(file);
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(TypeOf(entities[0].Get()), UxDbImageType);
    // 72 points are 25.4 mm and 144 points 50.8 mm. The picture hangs down from its corner: two
    // pixels extend it to the right by 2k, one row takes it down by k.
    const ux::MapBox box = BoundOf(entities[0].Get());
    EXPECT_NEAR(box.xMin, 25.4, 1e-9);
    EXPECT_NEAR(box.xMax, 25.4 + 2 * k, 1e-9);
    EXPECT_NEAR(box.yMin, 50.8 - k, 1e-9);
    EXPECT_NEAR(box.yMax, 50.8, 1e-9);

    const auto manager = ManagerOf(entities[0].Get());
    ASSERT_TRUE(manager);
    LONG width = 0;
    LONG height = 0;
    LONG bits = 0;
    manager->GetImageSize(&width, &height);
    manager->GetImageBit(&bits);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    // Three components of 8 bits each make 24 bits a pixel.
    EXPECT_EQ(bits, 24);
    // The picture written back out holds a red and a green pixel, blue first, and two fill bytes.
    const auto saved = folder_ / "saved.bmp";
    VARIANT_BOOL written = VARIANT_FALSE;
    ASSERT_EQ(manager->SaveFile(PathText(saved).Get(), VARIANT_FALSE, 0, 0, &written), S_OK);
    ASSERT_TRUE(written);
    std::ifstream in(saved, std::ios::binary);
    // The empty braces make a default iterator, which marks the end of the stream, so the whole
    // file is copied.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // A bitmap file opens with 14 bytes of file header and 40 of info header. The single row has 2
    // pixels of 3 bytes, 6 in all, filled up to 8 because rows end on a multiple of four.
    ASSERT_EQ(bytes.size(), 54u + 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 54, bytes.end()),
              (std::vector<std::uint8_t>{0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00}));
}

TEST_F(DataToolTest, BitmapGivesAnImageEntitySizedByItsResolution) {
    const auto file = folder_ / "photo.BMP";
    // 11811 pixels a metre is 300 dots an inch: 300 pixels are 25.40 mm and 200 pixels 16.93 mm.
    // The upper case extension must be recognised as well.
    WriteBytes(file, BitmapFileBytes(300, 200, 11811, 11811));
    const auto entities = ReadEntities(file);
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(TypeOf(entities[0].Get()), UxDbImageType);
    const ux::MapBox box = BoundOf(entities[0].Get());
    EXPECT_DOUBLE_EQ(box.xMin, 0.0);
    EXPECT_DOUBLE_EQ(box.yMin, 0.0);
    EXPECT_NEAR(box.xMax, 25.40, 0.005);
    EXPECT_NEAR(box.yMax, 16.93, 0.005);

    const auto image = entities[0].As<IUxDbImage>();
    com::Bstr path;
    image->get_ImagePath(path.Out());
    // The entity names the file it was read from, unchanged in case and folder.
    EXPECT_EQ(path.Utf8(), file.string());
    LONG width = 0;
    LONG height = 0;
    ManagerOf(entities[0].Get())->GetImageSize(&width, &height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
}

TEST_F(DataToolTest, NameOfNoKnownKindGivesAnEmptySet) {
    // The content is proper HPGL, so an empty set shows that the name alone rules the file out.
    // The other two names are never created, and that makes no difference either.
    WriteText(folder_ / "notes.txt", "IN;PU0,0;PD40,40;PU;");
    for (const char* name : {"notes.txt", "missing.doc", "drawing.plt.txt"}) {
        const auto set = Read(folder_ / name);
        ASSERT_TRUE(set) << name;
        // Starts at -1 so that a count that was never written is not taken for zero.
        LONG count = -1;
        set->get_Count(&count);
        EXPECT_EQ(count, 0) << name;
    }
}

TEST_F(DataToolTest, FileThatCannotBeReadGivesNoSetAndSaysWhy) {
    std::filesystem::create_directory(folder_ / "my.aircraft");
    WriteText(folder_ / "damaged.plt", "PU0,0;PD40,#;");
    WriteText(folder_ / "damaged.ai", JoinLines({"%AI5_BeginLayer", "0 0 m", "x 1 L", "s"}));
    WriteText(folder_ / "text.bmp", "IN;PU0,0;PD40,40;PU;");
    // The folder's name contains .ai, yet the file must go to the HPGL reader, which refuses the
    // odd number of coordinates. Text without a layer would read as an empty drawing if it went to
    // the Illustrator reader.
    WriteText(folder_ / "my.aircraft" / "notes.plt", "PD1,2,3");
    for (const char* name : {"missing.plt", "damaged.plt", "damaged.ai", "text.bmp", "my.aircraft/notes.plt"}) {
        const auto file = folder_ / name;
        // Takes away a description left by an earlier call, so that the one checked below stems
        // from this read.
        com::TakeErrorDescription();
        com::ComPtr<ISet> set;
        EXPECT_EQ(tool_->ReadFile(PathText(file).Get(), set.Put()), S_OK) << name;
        EXPECT_FALSE(set) << name;
        // The description has to name the file by its full path.
        EXPECT_NE(com::TakeErrorDescription().find(file.string()), std::string::npos) << name;
    }
}

TEST_F(DataToolTest, IsValidFileNeedsAReadableFileOfAKnownKind) {
    std::filesystem::create_directory(folder_ / "folder.plt");
    // The content is no drawing at all: validity rests on the extension and on the file being open
    // to reading, not on what is inside.
    for (const char* name : {"a.plt", "b.AI", "c.bmp", "d.txt"}) WriteText(folder_ / name, "anything");
    const std::vector<std::pair<std::string, VARIANT_BOOL>> cases = {
        {"a.plt", VARIANT_TRUE},  {"b.AI", VARIANT_TRUE},         {"c.bmp", VARIANT_TRUE},
        {"d.txt", VARIANT_FALSE}, {"missing.plt", VARIANT_FALSE}, {"folder.plt", VARIANT_FALSE},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(IsValid(folder_ / name), valid) << name;
}

TEST_F(DataToolTest, NullOutputsAreRefused) {
    // The file is never created, so the refusal depends on the null output and not on the file.
    const auto name = PathText(folder_ / "a.plt");
    EXPECT_EQ(tool_->ReadFile(name.Get(), nullptr), E_POINTER);
    EXPECT_EQ(tool_->IsValidFile(name.Get(), nullptr), E_POINTER);
}

// Geometry of the outside library never crosses a variant as a memory address.
TEST_F(DataToolTest, AddressConversionsAreRefused) {
    com::Variant address = com::Variant::I4(0x1000);
    // Begins with a point inside, so that finding it empty after a refused call shows that no old
    // geometry is left in the output.
    com::ComPtr<IUxGeEntity2d> converted = MakePoint(1, 2).As<IUxGeEntity2d>();
    EXPECT_EQ(tool_->ConvertAcedGeoToUxGeo(&address, nullptr), E_POINTER);
    // A missing input is told apart from a present one, which gives E_NOTIMPL two lines further
    // on.
    EXPECT_EQ(tool_->ConvertAcedGeoToUxGeo(nullptr, converted.Put()), E_INVALIDARG);
    EXPECT_FALSE(converted);
    EXPECT_EQ(tool_->ConvertAcedGeoToUxGeo(&address, converted.Put()), E_NOTIMPL);
    EXPECT_FALSE(converted);

    const auto point = MakePoint(1, 2).As<IUxGeEntity2d>();
    com::Variant result;
    EXPECT_EQ(tool_->ConvertUxGeoToAcedGeo(point.Get(), nullptr), E_POINTER);
    // Null geometry leaves nothing to convert and counts as success; only a real entity is
    // refused.
    EXPECT_EQ(tool_->ConvertUxGeoToAcedGeo(nullptr, &result), S_OK);
    EXPECT_EQ(tool_->ConvertUxGeoToAcedGeo(point.Get(), &result), E_NOTIMPL);
    // The refusal must leave the variant empty, so no address can be read from it.
    EXPECT_EQ(result.vt, VT_EMPTY);
    EXPECT_NE(com::TakeErrorDescription().find("memory address"), std::string::npos);
}

TEST_F(DataToolTest, ReachableByItsProgId) {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Ux.DataTool.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_DataTool);
    // The name without a version number has to lead to the same class as the versioned one.
    ASSERT_EQ(CLSIDFromProgID(u"Ux.DataTool", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_DataTool);
}

}  // namespace
