// The program from start-up to the output data file: a rectangle on a feature layer of the open
// drawing, Calculate (command 6120), the file read by the independent Python reader
// (tests/support/g00.py), and its replay (command 6070), with the program's own laser cutting.
// And a mark text with a serial number, which each Calculate moves on before the project is saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/ProjectServices.h"
#include "app/technics/LaserDataApp.h"
#include "app/technics/hooks/MachineCoordSystems.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "tests/app/shell/frame/CutLayerDrawing.h"
#include "tests/app/shell/frame/FrameTestSupport.h"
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
    // The laser goes on at the rectangle's start, cuts it in one path at the layer's speed and
    // goes off at its end.
    EXPECT_NE(dump->find("    \"TECHPATH_LASER\" \"TECHPATH_LAYERCOLORKEY\" \"5\"\n"), std::string::npos) << *dump;
    EXPECT_NE(dump->find("  record 102 pointIndex 4\n    params 0\n    code 0\n    value 1\n"
                         "  record 301 pointIndex 4\n    params 0\n    value 75\n    points 5\n"
                         "      0 0 0\n      0 30 0\n      40 30 0\n      40 0 0\n      0 0 0\n"
                         "  record 102 pointIndex 9\n    params 0\n    code 0\n    value 0\n"),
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
