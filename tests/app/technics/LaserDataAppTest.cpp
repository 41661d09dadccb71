// The data-side application on a work read from a stand-in source: work settings, layer order,
// array layout, split blocks and the writing of the output data file.
#include "app/technics/LaserDataApp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/shell/program/ProgramSettings.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "app/technics/records/Archive.h"
#include "app/technics/records/OutputDataFile.h"
#include "platform/ge/Polyline2d.h"
#include "platform/win/Profile.h"
#include "shell/progress/CProcessingDlg.h"
#include "shell/settings/IniFile.h"
#include "tests/app/technics/RecordingDisplay.h"
#include "tests/app/technics/TechnicsTestSupport.h"
#include "tests/support/FileBytes.h"

namespace {

using namespace technics;

[[maybe_unused]] testing::Environment* const kQt =
    testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

// Layers of one rectangle each, at y = 10 * layer. The read of layer failAt stops after its
// rectangle, as a read stops at an object the core cannot give, with `failure` as its reason.
class LayerSource : public WorkSource {
public:
    bool Open(const std::string&, IZvApplication*, int32_t) override { return true; }
    int ReadInfo(kestrix::ImportData& summary) override {
        summary.xmin = 0, summary.xmax = 10, summary.ymin = 0, summary.ymax = 0;
        for (int32_t layer : layers) {
            auto table = std::make_unique<kestrix::AttribTable>();
            table->colour = layer;
            summary.tables.push_back(std::move(table));
            summary.ymax = std::max(summary.ymax, 10.0 * layer + 5);
        }
        return 1;
    }
    int ReadItems(int32_t layer, kestrix::GeoEntityList& items) override {
        const double y = 10.0 * layer;
        items.push_back(std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::Polyline2d>(
            std::vector<ge::Point2d>{{0, y}, {10, y}, {10, y + 5}, {0, y + 5}, {0, y}})));
        return layer == failAt ? 0 : 1;
    }
    std::string ReadFailure() const override { return failure; }
    std::vector<int32_t> layers = {1, 2, 3};
    int32_t failAt = 0;
    std::string failure;
};

// One block per layer with a polyline record per item; a layer whose section holds TestFail 1
// fails, and one holding TestCancel 1 asks the progress window to cancel.
class BlockTechnics : public Technics {
public:
    // Called at every layer's generation, while the output data file is being written.
    static inline std::function<void()> onGenerate;

    BlockTechnics() { code = kTechnicsOrvane; }
    int WriteLayerSettings() override {
        WriteTechnicsMode();
        return 1;
    }
    int GeneratePath(kestrix::GeoEntityList& items, OutputRecordLists& lists) override {
        if (onGenerate) onGenerate();
        if (shell::ReadIniString(settingsFile, LayerSection(), "TestCancel", "0") == "1") {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = dynamic_cast<shell::CProcessingDlg*>(widget)) dialog->m_cancel = 1;
            }
        }
        if (shell::ReadIniString(settingsFile, LayerSection(), "TestFail", "0") == "1") return 0;
        auto list = std::make_unique<OutputRecordList>();
        list->blockKind = OutputRecordList::kPathBlock;
        list->header.SetParam("TECHPATH_LASER", "TECHPATH_LAYERCOLORKEY", std::to_string(layer));
        // One record per item, on the layer's line (the items' bounds are not analysed here).
        const double y = 10.0 * layer;
        for (size_t i = 0; i < items.size(); ++i) {
            auto record = std::make_unique<OutputPolylineRecord>();
            record->polyline = std::make_unique<ge::Polyline2d>(std::vector<ge::Point2d>{{0, y}, {10, y}});
            list->records.push_back(std::move(record));
        }
        lists.push_back(std::move(list));
        return 1;
    }
};

std::unique_ptr<Technics> MakeBlockTechnics() { return std::make_unique<BlockTechnics>(); }

class LaserDataAppTest : public technics_test::TechnicsTest {
protected:
    void SetUp() override {
        TechnicsTest::SetUp();
        previous_ = RegisterTechnicsClass(kTechnicsOrvane, MakeBlockTechnics);
        orvane::WriteProfileString("Technics", "CreateTechnicsCodeDefaultMode", std::string(kTechnicsOrvane));
        auto source = std::make_unique<LayerSource>();
        source_ = source.get();
        app_ = std::make_unique<LaserDataApp>(std::move(source));
        app_->Init();
    }
    void TearDown() override {
        app_->Exit();
        app_.reset();
        RegisterTechnicsClass(kTechnicsOrvane, previous_);
        TechnicsTest::TearDown();
    }
    void Bind() { app_->SetWork((DataFolder() / "WORK.MAP").string()); }
    void SetLayerKey(int32_t layer, const char* key, const char* value) {
        shell::WriteIniString(app_->GetSettingsFileName(), LayerSectionOf(layer), key, value);
    }
    OutputData Read() {
        OutputData data;
        EXPECT_EQ(ReadOutputDataFile(app_->GetOutputFileName(), kLaserApplication, data), OutputReadResult::Read);
        return data;
    }
    static std::vector<std::string> LayerKeys(OutputData& data) {
        std::vector<std::string> keys;
        for (auto& list : data.lists)
            keys.push_back(list->header.GetParam("TECHPATH_LASER", "TECHPATH_LAYERCOLORKEY", "-1"));
        return keys;
    }
    static std::string Bytes(OutputRecordList& list) {
        auto archive = Archive::StoreInMemory();
        list.Write(*archive);
        archive->Close();
        return archive->StoredBytes();
    }

    LayerSource* source_ = nullptr;
    std::unique_ptr<LaserDataApp> app_;
    TechnicsCreator previous_ = nullptr;
};

TEST_F(LaserDataAppTest, RepeatCountsWriteLayersOnceNeverAndTwice) {
    Bind();
    SetLayerKey(1, "TechnicsWorkTimes", "1");
    SetLayerKey(2, "TechnicsWorkTimes", "0");
    SetLayerKey(3, "TechnicsWorkTimes", "2");
    app_->MarkModified();
    ASSERT_EQ(app_->WriteOutputData(), 1);
    EXPECT_EQ(app_->Fields().changeLevel, 0);
    OutputData data = Read();
    EXPECT_EQ(LayerKeys(data), (std::vector<std::string>{"1", "3", "3"}));
    for (auto& list : data.lists) EXPECT_EQ(list->header.GetParam("SPLITBLOCK", "BLOCKNUMBER", "-"), "0");
    EXPECT_EQ(Bytes(*data.lists[1]), Bytes(*data.lists[2]));
    // One running numbering: layer 2 was generated but not written, so layer 3 starts at 4.
    EXPECT_EQ(data.lists[0]->records[0]->pointIndex, 0);
    EXPECT_EQ(data.lists[1]->records[0]->pointIndex, 4);
}

// A failing layer, or a cancel, used to be able to end as a success with a partial file.
TEST_F(LaserDataAppTest, AFailedOrCancelledLayerLeavesLevelTwoAndAWellFormedFile) {
    struct Case {
        const char* key;
        size_t messages;
    } cases[] = {{"TestFail", 0}, {"TestCancel", 1}};
    for (const Case& c : cases) {
        Bind();
        SetLayerKey(1, "TestFail", "0"), SetLayerKey(1, "TestCancel", "0");
        SetLayerKey(2, "TestFail", "0"), SetLayerKey(2, "TestCancel", "0");
        SetLayerKey(c.key[4] == 'F' ? 2 : 1, c.key, "1");
        app_->MarkModified();
        const size_t before = Messages().size();
        EXPECT_EQ(app_->WriteOutputData(), 0) << c.key;
        EXPECT_EQ(app_->Fields().changeLevel, 2) << c.key;
        EXPECT_EQ(Messages().size(), before + c.messages) << c.key;
        OutputData data = Read();
        EXPECT_EQ(LayerKeys(data), (std::vector<std::string>{"1"})) << c.key;
        EXPECT_EQ(win::GetPrivateProfileString("Technics_Laser_Data", "ModifyTechCFG", "", app_->GetSettingsFileName()),
                  "2");
    }
}

// While Calculate writes the output data, the file and its twin on the disk are still the pair
// of the previous Calculate, so a Calculate killed at any such moment keeps them. The file was
// truncated when the writing began and the twin took the new split blocks first; the output
// module then rightly refused the half file, and the previous one was lost.
TEST_F(LaserDataAppTest, WhileTheOutputIsWrittenTheDiskKeepsThePreviousPair) {
    Bind();
    app_->supportSplitBlock = 1;
    app_->feedLength = 10.0;
    app_->MarkModified();
    ASSERT_EQ(app_->WriteOutputData(), 1);
    const std::string output = app_->GetOutputFileName(), twin = app_->GetSettingsFileName();
    const auto previousOutput = testing_support::ReadBytes(output);
    ASSERT_TRUE(previousOutput);

    // A taller work: other split blocks, another file. Binding it gives the new layer its
    // settings in the twin, before Calculate.
    source_->layers = {1, 2, 3, 4};
    Bind();
    app_->supportSplitBlock = 1;
    app_->feedLength = 10.0;
    app_->MarkModified();
    const auto previousTwin = testing_support::ReadBytes(twin);
    ASSERT_TRUE(previousTwin);
    int generations = 0;
    BlockTechnics::onGenerate = [&] {
        ++generations;
        EXPECT_EQ(testing_support::ReadBytes(output), previousOutput) << "layer " << generations;
        EXPECT_EQ(testing_support::ReadBytes(twin), previousTwin) << "layer " << generations;
    };
    const int written = app_->WriteOutputData();
    BlockTechnics::onGenerate = nullptr;
    ASSERT_EQ(written, 1);
    EXPECT_GE(generations, 4);
    OutputData data = Read();
    ASSERT_FALSE(data.lists.empty());
    EXPECT_EQ(LayerKeys(data).back(), "4");
    // The twin follows the file: the taller work's bands.
    EXPECT_EQ(win::GetPrivateProfileString("Technics_Laser_Data", "SPLITBLOCK_NUMBER", "", twin), "6");
    EXPECT_EQ(win::GetPrivateProfileString("Technics_Laser_Data", "ModifyTechCFG", "", twin), "0");
}

// A drawing that cannot be read whole for output (a read that stops halfway through layer 2) makes
// no job of what was read before it, with split blocks (read before the file is begun) or without
// (read layer by layer as the file is written): the previous output data file stays, level 2
// stays, and the operator reads the reader's reason; the layer check refuses too. Calculate
// wrote layer 1 alone and answered as if it were the job.
TEST_F(LaserDataAppTest, AnUnreadableDrawingWritesNoOutputAndSaysWhy) {
    for (const int32_t split : {0, 1}) {
        SCOPED_TRACE(split ? "split blocks" : "one block");
        source_->failAt = 0;
        Bind();
        app_->supportSplitBlock = split;
        app_->feedLength = 10.0;
        app_->MarkModified();
        ASSERT_EQ(app_->WriteOutputData(), 1);
        const auto previous = testing_support::ReadBytes(app_->GetOutputFileName());
        ASSERT_TRUE(previous);

        source_->failAt = 2;
        source_->failure = "The curve holds a number that is not finite.";
        app_->MarkModified();
        const size_t before = Messages().size();
        EXPECT_EQ(app_->WriteOutputData(), 0);
        EXPECT_EQ(app_->Fields().changeLevel, 2);
        EXPECT_EQ(testing_support::ReadBytes(app_->GetOutputFileName()), previous);
        ASSERT_EQ(Messages().size(), before + 1);
        EXPECT_NE(Messages().back().find(source_->failure), std::string::npos) << Messages().back();
        EXPECT_EQ(app_->CheckLayers(), 0);
        ASSERT_EQ(Messages().size(), before + 2);
        EXPECT_NE(Messages().back().find(source_->failure), std::string::npos) << Messages().back();
    }
    source_->failAt = 0;
}

TEST_F(LaserDataAppTest, OutputIsWrittenOnlyAtLevelTwo) {
    Bind();
    for (int level : {0, 1}) {
        app_->Technics().MarkModified(0);
        app_->Technics().MarkModified(level);
        app_->Fields().changeLevel = level;
        EXPECT_EQ(app_->WriteOutputData(), 1);
        EXPECT_FALSE(std::filesystem::exists(app_->GetOutputFileName()));
    }
}

// The output file is not made writable first: one that cannot be written gives 126 and 0.
TEST_F(LaserDataAppTest, AnUnwritableOutputFileGives126) {
    Bind();
    std::filesystem::create_directory(app_->GetOutputFileName());
    app_->MarkModified();
    EXPECT_EQ(app_->WriteOutputData(), 0);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "Save file error !");
    EXPECT_EQ(app_->Fields().changeLevel, 2);
}

TEST_F(LaserDataAppTest, ArrayLayoutIsSerpentineAndNeverEndless) {
    struct Case {
        int32_t rows, columns;
        std::vector<std::pair<double, double>> cells;  // in units of (w + row space, h + column space)
    } cases[] = {
        {2, 3, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}},
        {0, -1, {{0, 0}}},
        // Counts no table takes (a damaged twin's) made every copy's offset, 4e18 of them.
        {2000000000, 2000000000, {{0, 0}}},
        {1000001, 1, {{0, 0}}},
    };
    for (const Case& c : cases) {
        const std::size_t messages = Messages().size();
        Bind();
        app_->exportRows = c.rows, app_->exportColumns = c.columns;
        app_->exportRowSpace = 2, app_->exportColumnSpace = 3, app_->exportRowCW = 0, app_->exportColumnCW = 0;
        app_->ComputeArrayLayout();
        const double w = app_->WorkData().xmax - app_->WorkData().xmin + 2,
                     h = app_->WorkData().ymax - app_->WorkData().ymin + 3;
        std::vector<std::pair<double, double>> expected;
        for (auto [i, j] : c.cells) expected.emplace_back(i * w, j * h);
        EXPECT_EQ(app_->arrayOffsets, expected);
        // The path generators start from the extent of all copies.
        const WorkPlacement placement = GetWorkPlacement();
        double largestX = 0.0;
        for (const auto& cell : expected) largestX = std::max(largestX, cell.first);
        EXPECT_EQ(placement.arrayMaxX, app_->WorkData().xmax + largestX);
        EXPECT_EQ(placement.arrayMinY, app_->WorkData().ymin);
        const bool refused = int64_t{c.rows} * c.columns > kMostArrayCopies;
        EXPECT_EQ(Messages().size(), messages + (refused ? 1 : 0)) << c.rows;
        if (refused) {
            EXPECT_EQ(Messages().back(), "The array has more than 1000000 copies: one copy is output !");
        }
    }
}

TEST_F(LaserDataAppTest, TheWorkPlacementGoesWithTheDataSide) {
    app_->logicOrgX = 12.5, app_->arrayMaxY = 40;
    EXPECT_EQ(GetWorkPlacement().logicOrgX, 12.5);
    EXPECT_EQ(GetWorkPlacement().arrayMaxY, 40);
    app_->Exit();
    app_.reset();
    EXPECT_EQ(GetWorkPlacement().logicOrgX, 0.0);
    app_ = std::make_unique<LaserDataApp>(std::make_unique<LayerSource>());
    app_->Init();
}

TEST_F(LaserDataAppTest, KnownLayersKeepTheirOrderAndNewOnesFollow) {
    Bind();
    app_->layerOrder = {3, 1, 9};
    source_->layers = {1, 2, 3, 4};
    app_->SyncLayerTechnics();
    EXPECT_EQ(app_->layerOrder, (std::vector<int32_t>{3, 1, 2, 4}));
    EXPECT_EQ(win::GetPrivateProfileString("TechnicsLayers_4", "TechnicsMode", "", app_->GetSettingsFileName()),
              std::string(kTechnicsOrvane));
}

// The twin's layer order comes first when the work is bound again. A damaged twin's count of two
// billion layers was read key by key, two billion reads of the file.
TEST_F(LaserDataAppTest, TheTwinsLayerOrderIsReadWhateverItsCount) {
    for (const char* count : {"2", "2147483647"}) {
        Bind();
        const std::string twin = app_->GetSettingsFileName();
        shell::WriteIniString(twin, "Technics_Laser_Data", "LayersNumber", count);
        shell::WriteIniString(twin, "Technics_Laser_Data", "LayerColor_0", "3");
        shell::WriteIniString(twin, "Technics_Laser_Data", "LayerColor_1", "1");
        Bind();
        EXPECT_EQ(app_->layerOrder, (std::vector<int32_t>{3, 1, 2})) << count;
    }
}

// Bands of the feed length; an item taller than the feed, or any item with no feed, gets a band
// of its own, so the bands always advance.
TEST_F(LaserDataAppTest, SplitBlocksAdvancePastTallItems) {
    for (double feed : {10.0, 0.0}) {
        Bind();
        app_->supportSplitBlock = 1;
        app_->feedLength = feed;
        app_->ComputeArrayLayout();
        app_->ComputeSplitBlocks();
        EXPECT_EQ(app_->blockBoundaries, (std::vector<double>{0.0, 10.0, 20.0, 30.0, 35.0})) << feed;
        kestrix::GeoEntityList items;
        source_->ReadItems(3, items);
        app_->AssignBlockNumbers(items);
        EXPECT_EQ(items[0]->GetParam("SPLITBLOCK", "BLOCKNUMBER", "-"), "3");
        kestrix::FreeGeoEntityList(items);
    }
}

// Each nested contour takes the block of the contour right around it, as that contour's own band
// placed it: a part inside the hole of another part goes with the hole, not with the outermost.
TEST_F(LaserDataAppTest, ANestedContourTakesTheBlockOfTheContourAroundIt) {
    app_->supportSplitBlock = 1;
    app_->blockBoundaries = {0.0, 10.0, 20.0, 30.0, 100.0};
    const auto square = [](double x0, double y0, double x1, double y1) {
        return std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::Polyline2d>(
            std::vector<ge::Point2d>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}));
    };
    kestrix::GeoEntityList items;
    items.push_back(square(20, 35, 80, 70));    // own band 3, inside the third
    items.push_back(square(0, 0, 100, 95));     // own band 0, outermost
    items.push_back(square(10, 25, 90, 80));    // own band 2, inside the second
    items.push_back(square(5, 12, 95, 90));     // own band 1, inside the outermost
    items.push_back(square(200, 22, 210, 28));  // own band 2, alone
    app_->AssignBlockNumbers(items);
    std::vector<std::string> blocks;
    for (auto& item : items) blocks.push_back(item->GetParam("SPLITBLOCK", "BLOCKNUMBER", "-"));
    EXPECT_EQ(blocks, (std::vector<std::string>{"2", "0", "1", "0", "2"}));
    kestrix::FreeGeoEntityList(items);
}

// Two copies side by side, each replay going on from where the last ended, then the stroke back
// to the logic origin. The frame must see the replay running, and refuse another, until that
// closing stroke has ended, not only while a copy is replayed.
TEST_F(LaserDataAppTest, SimulateReplaysEveryCopyAndReturnsToTheLogicOrigin) {
    source_->layers = {1};
    Bind();
    app_->Fields().columns = 2;
    app_->Fields().logicalOriginX = -5;
    app_->MarkModified();
    ASSERT_EQ(app_->WriteOutputData(), 1);
    app_->ComputeArrayLayout();
    app_->SetStepDelay(0);
    auto display = com::MakeObject<technics_test::RecordingDisplay>();
    std::vector<int> running;
    display->onLine = [&] { running.push_back(app_->SimulationRunning()); };
    EXPECT_EQ(app_->RunSimulation(display.Get()), 1);
    ASSERT_FALSE(display->lines.empty());
    const technics_test::DrawnLine& first = display->lines.front();
    const technics_test::DrawnLine& last = display->lines.back();
    EXPECT_EQ(std::make_pair(first.x0, first.y0), std::make_pair(-5.0, 0.0));
    EXPECT_EQ(std::make_pair(last.x1, last.y1), std::make_pair(-5.0, 0.0));
    // The second copy's record ends 10 further along x.
    EXPECT_TRUE(std::any_of(display->lines.begin(), display->lines.end(),
                            [](const auto& line) { return line.x1 == 20.0 && line.y1 == 10.0; }));
    EXPECT_EQ(running, std::vector<int>(display->lines.size(), 1));
    EXPECT_EQ(app_->SimulationRunning(), 0);
    // The estimate starts at the logic origin and shows both copies.
    EXPECT_EQ(app_->EstimateWorkTime(), 0);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().substr(0, 28), "Estimate work time:00:00:00\r");
}

TEST_F(LaserDataAppTest, TheStepDelayIsTheSimulations) {
    app_->SetStepDelay(30);
    EXPECT_EQ(app_->Simulation().GetStepDelay(), 30);
    app_->Exit();
    EXPECT_EQ(orvane::ReadProfileString("Laser", "AutoSimulateSpeed", "-"), "30");
    app_ = std::make_unique<LaserDataApp>(std::make_unique<LayerSource>());
    app_->Init();
    EXPECT_EQ(app_->GetStepDelay(), 30);
}

}  // namespace
