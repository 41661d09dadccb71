// The program from start-up to the output data file: a rectangle on a feature layer of the open
// drawing, Calculate (command 6120), the file read by the independent Python reader
// (tests/support/g00.py), and its replay (command 6070), with the program's own laser cutting.
// And a mark text with a serial number, which each Calculate moves on before the project is saved;
// and arrays, which the output reads copy for copy where the view draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/ProjectServices.h"
#include "app/technics/LaserDataApp.h"
#include "app/technics/hooks/MachineCoordSystems.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "commands/formats/FileFormatFactory.h"
#include "extensions/barcode/BarcodeEntity.h"
#include "tests/app/shell/frame/CutLayerDrawing.h"
#include "tests/app/shell/frame/FrameTestSupport.h"
#include "tests/core/model/view/RecordingDisplay.h"
#include "tests/extensions/marktext/SerialNumberText.h"
#include "tests/support/OutputDataReader.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace technics;

// The work table of a machine, as machine control installs it: one two-axis system, id 0.
class WorkTable : public MachineCoordSystems, public CoordSystemView {
public:
    const CoordSystemView* FindById(std::int32_t id) const override { return id == 0 ? this : nullptr; }
    const CoordSystemView* GetMain() const override { return this; }
    const CoordSystemView* GetAt(std::int32_t index) const override { return index == 0 ? this : nullptr; }
    std::int32_t GetId() const override { return 0; }
    std::int32_t GetType() const override { return kTwoAxisSystem; }
    double GetXPulseLength() const override { return 0.01; }
    double GetYPulseLength() const override { return 0.01; }
    double GetOverlapLength() const override { return 0.0; }
    TwoAxisFields GetTwoAxisFields() const override {
        TwoAxisFields fields;
        fields.oneAxisOnePulseMoveLength = fields.twoAxisOnePulseMoveLength = fields.twoXAxisPulseMoveLen = 0.01;
        fields.oneAxisTableMaxPosition = 1000.0, fields.twoAxisTableMaxPosition = 700.0;
        fields.startSpeed = 10.0, fields.workAcc = fields.workAcc2 = 1000.0;
        fields.spaceSpeed = fields.constantSpeed = 200.0;
        return fields;
    }
};

class CalculateTest : public frame_test::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Start-up makes its own manager and the laser data side.
        delete g_ResourceManager;
        g_ResourceManager = nullptr;
        delete g_DataApp;
        g_DataApp = nullptr;
        orvane::WriteProfileString("Technics", "CreateTechnicsCodeDefaultMode", std::string(kTechnicsOrvane));
    }
    void TearDown() override {
        SetMachineCoordSystems(nullptr);
        FrameTest::TearDown();
    }

    // The rectangle (0, 0)-(40, 30) on a cut layer of the colour.
    static void DrawRectangle(OLE_COLOR colour) {
        frame_test::DrawOnCutLayer(colour, {kestrix_test::Polyline({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}})});
    }

    WorkTable table_;
};

TEST_F(CalculateTest, ARectangleBecomesAPathOfItsLayerInTheOutputData) {
    ui::ModalScript::Instance().Answer(IDOK);  // the controller library that is not there
    orvane::CTarvelApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    ASSERT_NE(dynamic_cast<LaserDataApp*>(g_DataApp), nullptr);
    SetMachineCoordSystems(&table_);  // the frame test's machine has no table of its own
    DrawRectangle(5);
    app.MainFrame()->OnCommand(6120);
    const std::string output = g_DataApp->GetOutputFileName();
    EXPECT_EQ(g_DataApp->Fields().changeLevel, 0);
    const auto dump = testing_support::DumpOutputData(output);
    ASSERT_TRUE(dump) << output;
    EXPECT_NE(dump->find("header \"NOVAR_QTSF_Laser\"\n"), std::string::npos) << *dump;
    // The laser goes on at the rectangle's start, cuts it in one path at the layer's speed, the
    // way it was drawn (as its arrows show), and goes off at its end. The rectangle starts at the
    // table's corner, so the travel to it (two points) has no approach from off the table.
    EXPECT_NE(dump->find("    \"TECHPATH_LASER\" \"TECHPATH_LAYERCOLORKEY\" \"5\"\n"), std::string::npos) << *dump;
    EXPECT_NE(dump->find("  record 102 pointIndex 2\n    params 0\n    code 0\n    value 1\n"
                         "  record 301 pointIndex 2\n    params 0\n    value 75\n    points 5\n"
                         "      0 0 0\n      40 0 0\n      40 30 0\n      0 30 0\n      0 0 0\n"
                         "  record 102 pointIndex 7\n    params 0\n    code 0\n    value 0\n"),
              std::string::npos)
        << *dump;
    // The replay of that file on the view's own display runs through without a message.
    g_DataApp->SetStepDelay(0);
    const size_t asked = Asked().size();
    app.MainFrame()->OnCommand(6070);
    EXPECT_EQ(Asked().size(), asked);
    EXPECT_EQ(g_DataApp->SimulationRunning(), 0);
    EXPECT_EQ(app.ExitInstance(), 0);
}

// Calculate writes the job and then asks the machine side the table check that Start makes: a job
// that lies (partly) off the table is said at once, in Start's words; one on it is not.
TEST_F(CalculateTest, ADrawingOffTheTableIsSaidAtCalculate) {
    ui::ModalScript::Instance().Answer(IDOK);  // the controller library that is not there
    orvane::CTarvelApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    SetMachineCoordSystems(&table_);
    DrawRectangle(5);
    for (const bool off : {true, false}) {
        SCOPED_TRACE(off ? "off the table" : "on it");
        machine_->offTable = off;
        const int checks = machine_->tableChecks;
        const size_t asked = Asked().size();
        std::filesystem::remove(g_DataApp->GetOutputFileName());
        app.MainFrame()->OnCommand(6120);
        EXPECT_TRUE(std::filesystem::exists(g_DataApp->GetOutputFileName()));
        EXPECT_EQ(machine_->tableChecks, checks + 1);
        ASSERT_EQ(Asked().size(), asked + (off ? 1 : 0));
        if (off) {
            EXPECT_EQ(Asked().back().text.toStdString(), "Data exceeds working table!");
        }
    }
    EXPECT_EQ(app.ExitInstance(), 0);
}

std::string ProjectBytes() {
    std::ifstream in(g_ProjectPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Calculate moves every mark text with a next serial number on (SN0009 to SN0010) and saves the
// project with it; the next Calculate moves on again and the saved project changes with it,
// though nothing else in the drawing did.
TEST_F(CalculateTest, CalculateMovesAMarkTextsSerialNumberOnAndSavesTheProject) {
    ui::ModalScript::Instance().Answer(IDOK);  // the controller library that is not there
    orvane::CTarvelApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    SetMachineCoordSystems(&table_);
    DrawRectangle(5);
    auto mark = com::MakeObject<marrowby::UxDbMarkText>();
    mark->Settings().DefaultName = "DejaVu Sans";
    mark->Settings().ExtendX = 1000.0;
    VARIANT_BOOL moved = 0;
    ASSERT_EQ(marktext_test::StartSerialNumber(*mark, &moved), S_OK);
    ASSERT_EQ(mark->TextLines(), std::vector<std::string>{"SN0009"});
    com::ComPtr<IUxMap> map;
    ASSERT_EQ(g_ZvApplication->GetMap(map.Put()), S_OK);
    com::ComPtr<IUxDbObjectTable> shapes;
    ASSERT_EQ(map->get_ShapeTable(shapes.Put()), S_OK);
    LONG id = -1;
    ASSERT_EQ(shapes->Add(mark.As<IUxDbEntity>().Get(), &id), S_OK);

    app.MainFrame()->OnCommand(6120);
    EXPECT_EQ(mark->TextLines(), std::vector<std::string>{"SN0010"});
    const std::string first = ProjectBytes();
    EXPECT_NE(first.find(std::string("M\0a\0r\0r\0o\0w\0b\0y\0", 16)), std::string::npos);
    app.MainFrame()->OnCommand(6120);
    EXPECT_EQ(mark->TextLines(), std::vector<std::string>{"SN0011"});
    EXPECT_NE(ProjectBytes(), first);
    EXPECT_EQ(app.ExitInstance(), 0);
}

// ---- Arrays ----------------------------------------------------------------------------------

// Where something is drawn or output: its lower left corner, in thousandths.
using Places = std::vector<std::pair<long long, long long>>;

long long Thousandths(double value) { return std::llround(value * 1000.0); }

// Where the view draws the entity and each of its copies: one place per drawn curve or polygon.
Places DrawnPlaces(IUxDbEntity* entity) {
    auto display = com::MakeObject<core_test::RecordingDisplay>();
    EXPECT_EQ(entity->Draw(display.Get(), nullptr, 0, 0), S_OK);
    Places places;
    for (const auto& call : display->Calls())
        places.emplace_back(Thousandths(call.left + call.x), Thousandths(call.bottom + call.y));
    std::sort(places.begin(), places.end());
    return places;
}

// Where the read for output (Calculate's and Export's) puts each item of the open drawing.
Places OutputPlaces() {
    kestrix::FileFormatFactory factory;
    factory.SetTarget(com::ComPtr<IZvApplication>(g_ZvApplication), 0);
    EXPECT_TRUE(factory.CreateHandler("/w/WORK.MAP"));
    kestrix::GeoEntityList items;
    EXPECT_EQ(factory.handler->ReadItems(-1, items), 1);
    Places places;
    for (const auto& item : items) places.emplace_back(Thousandths(item->xMin), Thousandths(item->yMin));
    kestrix::FreeGeoEntityList(items);
    factory.Release();
    std::sort(places.begin(), places.end());
    return places;
}

com::ComPtr<IUxDbEntity> Graphics(const kestrix_test::Curve& curve) {
    auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
    entity->put_Geometry(curve.As<IUxGeEntity2d>().Get());
    return entity;
}

void SetArray(IUxDbEntity* entity, LONG rows, LONG columns, double rowGap, double columnGap) {
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Row(rows);
    entity->put_Column(columns);
    entity->put_RowOffset(rowGap);
    entity->put_ColumnOffset(columnGap);
}

// A group of the open map holding the entities of the ids, which leave the drawing order as
// grouping leaves them.
com::ComPtr<IUxDbEntity> GroupOf(const std::vector<LONG>& ids) {
    com::ComPtr<IUxMap> map;
    g_ZvApplication->GetMap(map.Put());
    com::ComPtr<ISysObjectTable> order;
    map->get_SystemTable(order.Put());
    auto group = core_test::Make<IUxDbEntity>(CLSID_UxDbGroup);
    group.As<IUxDbGroup>()->SetRefMap(map.Get());
    for (const LONG id : ids) {
        group.As<IUxDbGroup>()->Add(id);
        order->Remove(id);
    }
    return group;
}

// A plain group holding a group of a 10 mm line whose array is rows x columns.
com::ComPtr<IUxDbEntity> GroupArrayInAGroup(IUxLayer* layer, LONG rows, LONG columns) {
    const auto line = Graphics(kestrix_test::Line({0, 0}, {10, 0}));
    const auto inner = GroupOf({frame_test::AddOnLayer(line.Get(), layer)});
    SetArray(inner.Get(), rows, columns, 1.0, 0.0);
    return GroupOf({frame_test::AddOnLayer(inner.Get(), layer)});
}

// Each array is output once, copy for copy where the view draws it: an object's own array, a
// group array inside a plain group, a mark text's and a barcode's. Calculate then cuts a line of
// three copies three times.
TEST_F(CalculateTest, TheOutputReadsEveryArrayCopyWhereTheViewDrawsIt) {
    ui::ModalScript::Instance().Answer(IDOK);  // the controller library that is not there
    orvane::CTarvelApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    SetMachineCoordSystems(&table_);
    const auto layer = frame_test::AddCutLayer(5);
    const struct {
        const char* name;
        std::function<com::ComPtr<IUxDbEntity>()> make;
        size_t copies;
        // The view draws each copy as one figure, the output reads its outlines: the output is then
        // the outlines of one copy at each drawn copy.
        bool drawnWhole = false;
    } cases[] = {
        {"a line, 1 x 3",
         [] {
             auto line = Graphics(kestrix_test::Line({0, 0}, {10, 0}));
             SetArray(line.Get(), 1, 3, 0.0, 2.0);
             return line;
         },
         3},
        {"a square, 3 x 7",
         [] {
             auto square = Graphics(kestrix_test::Polyline({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}));
             SetArray(square.Get(), 3, 7, 1.0, 1.0);
             return square;
         },
         21},
        {"a line, 120 x 100",
         [] {
             auto line = Graphics(kestrix_test::Line({0, 0}, {10, 0}));
             SetArray(line.Get(), 120, 100, 1.0, 1.0);
             return line;
         },
         12000},
        {"a plain group of a 1 x 2 group array", [&] { return GroupArrayInAGroup(layer.Get(), 1, 2); }, 2},
        {"a plain group of a 10 x 10 group array", [&] { return GroupArrayInAGroup(layer.Get(), 10, 10); }, 100},
        {"a mark text, 2 x 3",
         [] {
             auto mark = com::MakeObject<marrowby::UxDbMarkText>();
             mark->Settings().DefaultName = "DejaVu Sans";
             mark->Settings().Height = 10.0;
             mark->Settings().ExtendX = 1000.0;
             mark->Text().Text = "L";
             mark->Regenerate();
             const auto entity = mark.As<IUxDbEntity>();
             SetArray(entity.Get(), 2, 3, 1.0, 1.0);
             return entity;
         },
         6},
        {"a barcode, 2 x 2",
         [] {
             auto barcode = com::MakeObject<marrowby::UxDbBarCode>();
             barcode->Regenerate();
             const auto entity = barcode.As<IUxDbEntity>();
             SetArray(entity.Get(), 2, 2, 1.0, 1.0);
             return entity;
         },
         4, true},
    };
    com::ComPtr<IUxMap> map;
    ASSERT_EQ(g_ZvApplication->GetMap(map.Put()), S_OK);
    com::ComPtr<ISysObjectTable> order;
    map->get_SystemTable(order.Put());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entity = c.make();
        const LONG id = frame_test::AddOnLayer(entity.Get(), layer.Get());
        const Places drawn = DrawnPlaces(entity.Get());
        const Places output = OutputPlaces();
        ASSERT_GE(drawn.size(), c.copies);
        EXPECT_EQ(drawn.size() % c.copies, 0u);
        if (c.drawnWhole) {
            ASSERT_EQ(drawn.size(), c.copies);
            entity->put_IsArray(VARIANT_FALSE);
            const Places oneDrawn = DrawnPlaces(entity.Get());
            const Places oneOutput = OutputPlaces();
            entity->put_IsArray(VARIANT_TRUE);
            ASSERT_EQ(oneDrawn.size(), 1u);
            ASSERT_FALSE(oneOutput.empty());
            Places expected;
            for (const auto& copy : drawn)
                for (const auto& outline : oneOutput)
                    expected.emplace_back(outline.first + copy.first - oneDrawn[0].first,
                                          outline.second + copy.second - oneDrawn[0].second);
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(output.size(), expected.size());
            for (size_t i = 0; i < output.size(); ++i) {
                EXPECT_NEAR(output[i].first, expected[i].first, 1) << i;
                EXPECT_NEAR(output[i].second, expected[i].second, 1) << i;
            }
        } else {
            EXPECT_EQ(output, drawn);
        }
        order->Remove(id);
    }

    // What the view draws is what is cut: a line of three copies is three cuts.
    auto line = Graphics(kestrix_test::Line({0, 0}, {10, 0}));
    SetArray(line.Get(), 1, 3, 0.0, 2.0);
    frame_test::AddOnLayer(line.Get(), layer.Get());
    app.MainFrame()->OnCommand(6120);
    const auto dump = testing_support::DumpOutputData(g_DataApp->GetOutputFileName());
    ASSERT_TRUE(dump);
    size_t cuts = 0;
    const std::string laserOn = "    params 0\n    code 0\n    value 1\n";
    for (size_t at = dump->find(laserOn); at != std::string::npos; at = dump->find(laserOn, at + 1)) ++cuts;
    EXPECT_EQ(cuts, 3u) << *dump;
    EXPECT_EQ(app.ExitInstance(), 0);
}

// A drawing the output cannot read whole, an arc whose start angle is not a number among
// rectangles, makes no job of the objects read before it: Calculate writes no output data, the
// save for output that Start waits on fails, and the operator reads the reader's reason each
// time. Calculate wrote a file of the rectangles before the arc, without a word.
TEST_F(CalculateTest, ADrawingTheOutputCannotReadGivesNoJobAndSaysWhy) {
    ui::ModalScript::Instance().Answer(IDOK);  // the controller library that is not there
    orvane::CTarvelApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    SetMachineCoordSystems(&table_);
    frame_test::DrawOnCutLayer(5,
                               {kestrix_test::RectangleCurve(0, 0, 40, 30), kestrix_test::RectangleCurve(50, 0, 90, 30),
                                kestrix_test::Arc({120, 15}, 10, std::numeric_limits<double>::quiet_NaN(), 3),
                                kestrix_test::RectangleCurve(140, 0, 180, 30)});
    const std::string output = g_DataApp->GetOutputFileName();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const size_t asked = Asked().size();
        if (attempt == 0) {
            app.MainFrame()->OnCommand(6120);
        } else {
            g_DataApp->MarkModified();
            EXPECT_EQ(orvane::SaveProject(orvane::kSaveForOutput), 0) << "Start goes no further";
        }
        EXPECT_FALSE(std::filesystem::exists(output)) << attempt;
        EXPECT_EQ(g_DataApp->Fields().changeLevel, 2) << attempt;
        ASSERT_EQ(Asked().size(), asked + 1) << attempt;
        const std::string text = Asked().back().text.toStdString();
        EXPECT_NE(text.find("could not be read for output"), std::string::npos) << text;
        EXPECT_NE(text.find("not finite"), std::string::npos) << text;
    }
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
