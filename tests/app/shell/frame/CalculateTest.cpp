// The program from start-up to the output data file: a rectangle on a feature layer of the open
// drawing, Calculate (command 6120), the file read by the independent Python reader
// (tests/support/g00.py), and its replay (command 6070). A stand-in process type, registered as
// the laser cutting type, turns each item into one path record.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/ProjectServices.h"
#include "app/technics/LaserDataApp.h"
#include "app/technics/TechnicsFactory.h"
#include "commands/formats/ImportItems.h"
#include "platform/ge/Polyline2d.h"
#include "tests/app/shell/frame/FrameTestSupport.h"
#include "tests/commands/base/CoreCurves.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace technics;

// Each item's first polyline as a cut path.
class PathPerItem : public Technics {
public:
    PathPerItem() { code = kTechnicsOrvane; }
    int WriteLayerSettings() override {
        WriteTechnicsMode();
        return 1;
    }
    int GeneratePath(kestrix::GeoEntityList& items, OutputRecordLists& lists) override {
        auto list = std::make_unique<OutputRecordList>();
        list->blockKind = OutputRecordList::kPathBlock;
        list->header.SetParam("TECHPATH_LASER", "TECHPATH_LAYERCOLORKEY", std::to_string(layer));
        for (auto& item : items) {
            kestrix::CurveList curves;
            item->ToPolylines(kestrix::DiscretizeOptions{}, curves);
            auto* polyline = curves.empty() ? nullptr : dynamic_cast<ge::Polyline2d*>(curves.front().get());
            if (!polyline) continue;
            auto record = std::make_unique<OutputPolylineRecord>();
            record->value = 20.0;
            record->polyline = std::make_unique<ge::Polyline2d>(*polyline);
            list->records.push_back(std::move(record));
        }
        lists.push_back(std::move(list));
        return 1;
    }
};

std::unique_ptr<Technics> MakePathPerItem() { return std::make_unique<PathPerItem>(); }

class CalculateTest : public frame_test::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Start-up makes its own manager and the laser data side.
        delete g_ResourceManager;
        g_ResourceManager = nullptr;
        delete g_DataApp;
        g_DataApp = nullptr;
        previous_ = RegisterTechnicsClass(kTechnicsOrvane, MakePathPerItem);
        shell::WriteProfileString("Technics", "CreateTechnicsCodeDefaultMode", std::string(kTechnicsOrvane));
    }
    void TearDown() override {
        FrameTest::TearDown();
        RegisterTechnicsClass(kTechnicsOrvane, previous_);
    }

    // A feature layer whose symbol has the colour, with the rectangle (0, 0)-(40, 30) on it.
    static void DrawRectangle(OLE_COLOR colour) {
        com::ComPtr<IUxMap> map;
        ASSERT_EQ(g_ZvApplication->GetMap(map.Put()), S_OK);
        com::ComPtr<ILayerObjectTable> layers;
        ASSERT_EQ(map->get_LayerTable(layers.Put()), S_OK);
        auto layer = core_test::Make<IUxLayer>(CLSID_UxLayer);
        layer->put_LayerCode(70);
        layer->put_LayerType(UxFeatureLayer);
        layer->put_Visible(VARIANT_TRUE);
        layer->put_Select(VARIANT_TRUE);
        auto symbol = core_test::Make<IUxSymbol>(CLSID_UxSymbol);
        symbol->put_LineColor(colour);
        layer->put_Symbol(symbol.Get());
        ASSERT_EQ(layers->Add(layer.Get()), S_OK);
        auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(kestrix_test::Polyline({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}}).As<IUxGeEntity2d>().Get());
        entity->put_Layer(layer.Get());
        com::ComPtr<IUxDbObjectTable> shapes;
        ASSERT_EQ(map->get_ShapeTable(shapes.Put()), S_OK);
        LONG id = -1;
        ASSERT_EQ(shapes->Add(entity.Get(), &id), S_OK);
    }

    TechnicsCreator previous_ = nullptr;
};

TEST_F(CalculateTest, ARectangleBecomesAPathOfItsLayerInTheOutputData) {
    ui::ModalScript::Instance().Answer(IDOK);  // the controller library that is not there
    shell::CTarvelApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    ASSERT_NE(dynamic_cast<LaserDataApp*>(g_DataApp), nullptr);
    DrawRectangle(5);
    app.MainFrame()->OnCommand(6120);
    const std::string output = g_DataApp->GetOutputFileName();
    EXPECT_EQ(g_DataApp->Fields().changeLevel, 0);
    const auto dump = testing_support::RunCommand(
        "/usr/bin/python3 " + testing_support::Quoted(testing_support::SourceTestData().parent_path() / "support" / "g00.py") +
        " dump " + testing_support::Quoted(output));
    ASSERT_TRUE(dump) << output;
    EXPECT_NE(dump->find("header \"NOVAR_QTSF_Laser\"\n"), std::string::npos) << *dump;
    EXPECT_NE(dump->find("  params 2\n    \"TECHPATH_LASER\" \"TECHPATH_LAYERCOLORKEY\" \"5\"\n"
                         "    \"SPLITBLOCK\" \"BLOCKNUMBER\" \"0\"\n  records 1\n"
                         "  record 301 pointIndex 0\n    params 0\n    value 20\n    points 5\n"
                         "      0 0 0\n      40 0 0\n      40 30 0\n      0 30 0\n      0 0 0\n"),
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

}  // namespace
