// The project reader on projects saved from a drawing, and the export command from the save
// dialog to the file, failures included.
#include <gtest/gtest.h>

#include <QFileDialog>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <filesystem>
#include <numbers>
#include <vector>

#include "commands/base/DrawingAccess.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/formats/ExportFileCmd.h"
#include "commands/formats/FileFormatFactory.h"
#include "commands/formats/dxf/DxfTemplateWriter.h"
#include "commands/formats/native/NativeDrawingImporter.h"
#include "core/interfaces/SymbolInterface.h"
#include "core/interfaces/TextEntityInterface.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"
#include "tests/commands/base/CoreCurves.h"
#include "tests/commands/base/DrawingFixture.h"
#include "tests/commands/formats/PictureEntity.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace kestrix;
namespace fs = std::filesystem;

// Covers two paths: drawings saved as projects and read back through the project reader, and the
// export command from its save dialog to the file on disk. The reader tests put entities on the
// inherited layers, call Saved() to write and open the project, then read through the same
// factory. The command tests queue an answer in the modal script before each click, because the
// click runs the dialog itself. The script and the DXF template folder are shared by the whole
// process, so tear-down stops the one and resets the other.
class ExportFixture : public kestrix_test::DrawingFixture {
protected:
    // The base set-up comes first because the layers coloured here belong to it. All five get
    // colour 5, which tests later expect as the colourKey of items that were not recoloured.
    void SetUp() override {
        DrawingFixture::SetUp();
        ui::ModalScript::Instance().Start();
        for (const auto& layer : {open_, locked_, hidden_, unselectable_, system_layer_}) Colour(layer.Get(), 5);
    }
    // The failure test leaves the template folder pointing at a temporary folder that is removed
    // with the test. Without the reset here the next DXF export in the same process would look for
    // its templates there. Items, factory and script are released before the base takes the
    // drawing down.
    void TearDown() override {
        ui::ModalScript::Instance().Stop();
        FreeGeoEntityList(items_);
        factory_.Release();
        SetDxfTemplateFolder({});
        DrawingFixture::TearDown();
    }
    // Gives the layer a new symbol instead of changing the present one, so no other layer's colour
    // can change with it.
    static void Colour(IUxLayer* layer, OLE_COLOR colour) {
        auto symbol = core_test::Make<IUxSymbol>(CLSID_UxSymbol);
        symbol->put_LineColor(colour);
        layer->put_Symbol(symbol.Get());
    }
    // The drawing saved as a project and opened with the project reader.
    NativeDrawingImporter& Saved() {
        // Checks with EXPECT because a gtest ASSERT returns without a value and cannot be used in
        // a function that returns a reference. The handler stays in factory_, so a test may call
        // the returned reader or go on through the factory, as the layer test does with ReadItems.
        // The project holds the drawing as it is at this call: entities must be added before it.
        const std::string project = (folder_ / "plan.uxp").string();
        VARIANT_BOOL written = VARIANT_FALSE;
        EXPECT_EQ(app_->WriteFile(com::Bstr::FromUtf8(project).Get(), com::Bstr(u"UX").Get(), 1000, &written), S_OK);
        EXPECT_EQ(written, VARIANT_TRUE);
        factory_.SetTarget(app_, 0);
        EXPECT_TRUE(factory_.CreateHandler(project));
        return static_cast<NativeDrawingImporter&>(*factory_.handler);
    }
    // Builds a text at (20, 20) from one character item per byte, all sharing one style of height
    // 10. Because it steps byte by byte, the characters must be plain ASCII; a multi-byte UTF-8
    // letter would be split into several items.
    com::ComPtr<IUxDbText> Text(const char* characters) {
        auto style = core_test::Make<IUxTrueTypeTextStyle>(CLSID_UxTrueTypeTextStyle);
        style->put_FontName(com::Bstr(u"DejaVu Sans"));
        style.As<IUxTextStyle>()->put_FontHeight(10);
        auto text = core_test::Make<IUxDbText>(CLSID_UxDbText);
        for (const char* c = characters; *c; ++c) {
            auto character = core_test::Make<IUxCharItem>(CLSID_UxCharItem);
            character->put_CharItem(*c);
            character->put_TextStyle(style.As<IUxTextStyle>().Get());
            text->Add(character.Get());
        }
        text.As<IUxDbEntity>()->put_Geometry(kestrix_test::Point({20, 20}).As<IUxGeEntity2d>().Get());
        return text;
    }
    void ClearDrawing() {
        // The comma keeps both removals in the loop body: an entity has to leave the system and
        // the shapes under the same id.
        for (LONG id : DrawingOrder(system_.Get())) system_->Remove(id), shapes_->Remove(id);
    }
    // Counts the curves the text itself converts to, so tests compare the reader and the export
    // with the font in use and not with a fixed number. No set counts as zero.
    static LONG OutlineCount(IUxDbText* text) {
        com::ComPtr<ISet> outline;
        text->Convert2Curves(outline.Put());
        LONG curves = 0;
        if (outline) outline->get_Count(&curves);
        return curves;
    }

    testing_support::TempFolder folder_;
    FileFormatFactory factory_;
    // Filled by the reads and freed in tear-down; tests that read more than once also free it
    // between reads, so that each size check sees one read alone.
    GeoEntityList items_;
};

TEST_F(ExportFixture, ProjectReaderCountsOnlyWhatIsShownAndOpenButReadsEveryFeatureEntity) {
    // count and colours are what ReadInfo reports; items is what the full read returns. They
    // differ in the third case: of the lines on the open, locked and hidden layers only the open
    // one is counted, with its colour 9, but all three are read.
    struct Case {
        std::vector<std::pair<IUxLayer*, OLE_COLOR>> lines;  // one line on each layer, in its colour
        int32_t count;
        std::vector<int32_t> colours;
        size_t items;
    };
    // A second ordinary layer that shares colour 9 with the open one: two lines are counted, yet
    // the colour is listed once.
    auto twin = AddLayer(50);
    const Case cases[] = {
        {{{system_layer_.Get(), 5}}, 0, {}, 0},
        {{{open_.Get(), 9}, {twin.Get(), 9}}, 2, {9}, 2},
        {{{open_.Get(), 9}, {locked_.Get(), 7}, {hidden_.Get(), 11}}, 1, {9}, 3},
    };
    for (const Case& c : cases) {
        ClearDrawing();
        double y = 0;
        // Recolours each layer the case uses, since colours set by an earlier case stay on the
        // layers. The step of 5 in y keeps the lines apart.
        for (const auto& [layer, colour] : c.lines) {
            Colour(layer, colour);
            Add(kestrix_test::Line({0, y}, {10, y}), layer);
            y += 5;
        }
        ImportData summary;
        ASSERT_EQ(Saved().ReadInfo(&summary), 1);
        EXPECT_EQ(summary.itemCount, c.count);
        EXPECT_EQ(summary.colours, c.colours);
        if (c.count == 0) {
            // With nothing counted the bounds are never widened, so xmax still holds its reset
            // value.
            EXPECT_EQ(summary.xmax, ImportData::kResetMaximum);
        }
        ASSERT_EQ(factory_.ReadItems(-1, &items_), 1);
        EXPECT_EQ(items_.size(), c.items);
        FreeGeoEntityList(items_);
    }
}

TEST_F(ExportFixture, ProjectReaderGivesATextAsItsOutlineCurvesWithTheirOwnBounds) {
    const auto text = Text("IO");
    const LONG curves = OutlineCount(text.Get());
    ASSERT_GE(curves, 3);
    AddEntity(text.As<IUxDbEntity>().Get(), open_.Get());
    ASSERT_EQ(Saved().ReadAll(items_), 1);
    ASSERT_EQ(static_cast<LONG>(items_.size()), curves);
    for (const auto& item : items_) {
        EXPECT_EQ(item->colourKey, 5);
        EXPECT_FALSE(item->BoundsUnset());
    }
    EXPECT_LT(items_[0]->xMax, items_[1]->xMin);  // the I before the O
}

TEST_F(ExportFixture, UnreadableProjectRaisesInsteadOfReadingAnEmptyDrawing) {
    const std::string project = (folder_ / "broken.uxp").string();
    testing_support::WriteBytes(project, "not a project");
    // The handler is chosen without reading the contents, so this succeeds even for a broken
    // project; the error is raised only by the read.
    ASSERT_TRUE(factory_.CreateHandler(project));
    try {
        factory_.ReadAll(&items_);
        FAIL() << "no error raised";
    } catch (const com::ComError& error) {
        // The description has to name the project's path, so the user can tell which file could
        // not be read.
        EXPECT_EQ(error.Result(), E_FAIL);
        EXPECT_NE(error.Description().find(project), std::string::npos) << error.Description();
    }
}

// Each read writes the pictures beside the project under names not taken yet; the project and
// the picture the drawing names stay as they were.
TEST_F(ExportFixture, ProjectPicturesGetNewFilesBesideTheProject) {
    const std::string picture = (folder_ / "pic.bmp").string();
    AddEntity(formats_test::Picture(picture).Get(), open_.Get());
    NativeDrawingImporter& reader = Saved();
    // Both files are captured after the save and before the first read, so the comparisons at the
    // end show changes made by reading alone.
    const auto project = testing_support::ReadBytes(reader.filePath);
    const auto original = testing_support::ReadBytes(picture);
    std::vector<std::string> files;
    // The second read finds plan_TempImage0.bmp still there from the first and has to move on to
    // plan_TempImage0_1.bmp; freeing the items does not delete the picture files.
    for (int read = 0; read < 2; ++read) {
        ASSERT_EQ(reader.ReadAll(items_), 1);
        ASSERT_EQ(items_.size(), 1u);
        ASSERT_EQ(items_[0]->itemKind, kGeoImageItem);
        files.push_back(fs::path(static_cast<GeoImageEntity&>(*items_[0]).imageFile).filename().string());
        FreeGeoEntityList(items_);
    }
    EXPECT_EQ(files, (std::vector<std::string>{"plan_TempImage0.bmp", "plan_TempImage0_1.bmp"}));
    EXPECT_GT(fs::file_size(folder_ / files[1]), 0u);
    EXPECT_EQ(testing_support::ReadBytes(reader.filePath), project);
    EXPECT_EQ(testing_support::ReadBytes(picture), original);
}

class ExportCommand : public ExportFixture {
protected:
    // The command gets its application through OnCreate, and the one line added gives every export
    // a curve to write. Tests that count contours or copies clear the drawing first, so that this
    // line is not counted too.
    void SetUp() override {
        ExportFixture::SetUp();
        command_ = com::MakeObject<ExportFileCmd>().As<ICommand>();
        ASSERT_TRUE(command_);
        ASSERT_EQ(command_->OnCreate(app_.Get()), S_OK);
        Add(kestrix_test::Line({0, 0}, {10, 0}));
    }
    void TearDown() override {
        // The command is let go before the base tear-down ends the application it was created
        // with.
        command_ = nullptr;
        ExportFixture::TearDown();
    }
    // Chooses the file in the save dialog and clicks; the click's result and error description.
    std::pair<HRESULT, std::string> ExportTo(const fs::path& target) {
        // The lambda runs later, while the dialog is open, and so holds its own copy of the
        // target. Folder and name are set separately, and the name keeps its extension, which
        // decides the format written.
        ui::ModalScript::Instance().Answer(QDialog::Accepted, [target](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            files.setDirectory(QString::fromStdString(target.parent_path().string()));
            files.selectFile(QString::fromStdString(target.filename().string()));
        });
        const HRESULT result = command_->OnClick();
        // The description is fetched straight after the click, before another call can replace the
        // pending error information.
        return {result, com::TakeErrorDescription()};
    }
    // What the export left in the private temporary folder.
    static size_t Leftovers() {
        // Counts the files named "export." and something more. The tests expect none after a
        // success, a failure or a cancel.
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(win::ProcessTempFolder()))
            count += entry.path().filename().string().starts_with("export.") ? 1 : 0;
        return count;
    }
    static size_t MessageBoxes() {
        // The script's list also holds the save dialogs, so only message boxes are counted. The
        // count runs on from the script's start in set-up; a test with several exports must
        // compare it with the count before each one.
        size_t count = 0;
        for (const auto& asked : ui::ModalScript::Instance().Asked())
            count += asked.kind == ui::AskedPrompt::Kind::MessageBox ? 1 : 0;
        return count;
    }

    com::ComPtr<ICommand> command_;
};

TEST_F(ExportCommand, WritesTheFileOfTheChosenExtension) {
    const struct {
        const char* name;
        const char* start;
    } cases[] = {{"w.plt", "IN; \r\n"}, {"w.DXF", "  0\r\nSECTION\r\n"}, {"w.a", "@(#) 1.0 Rorazere"}};
    // "w.DXF" shows that the extension is matched whatever its case.
    for (const auto& c : cases) {
        const auto [result, error] = ExportTo(folder_ / c.name);
        ASSERT_EQ(result, S_OK) << c.name << " " << error;
        const auto written = testing_support::ReadBytes(folder_ / c.name);
        ASSERT_TRUE(written) << c.name;
        EXPECT_TRUE(written->starts_with(c.start)) << c.name;
    }
    // An extension that belongs to no format is not an error: the click succeeds and no file
    // appears.
    EXPECT_EQ(ExportTo(folder_ / "w.txt").first, S_OK);
    EXPECT_FALSE(fs::exists(folder_ / "w.txt"));
    EXPECT_EQ(Leftovers(), 0u);
}

TEST_F(ExportCommand, AFailedExportLeavesTheTargetAsItWasAndSaysWhy) {
    // Only the folder becomes read-only, not w.plt in it. Its owner could still write into the
    // existing file, so the expected failure depends on the export having to put a new entry in
    // the folder.
    const fs::path locked = folder_ / "locked";
    fs::create_directory(locked);
    testing_support::WriteBytes(locked / "w.plt", "before");
    testing_support::TempFolder noTemplates, damaged;
    // This first template breaks off inside its HEADER section while the second is a good copy, so
    // the failure comes from the damaged contents and not from a missing file.
    testing_support::WriteBytes(damaged / "cadTpF.tp", "  0\r\nSECTION\r\n  2\r\nHEADER\r\n");
    fs::copy_file(DxfTemplateFolder() / "cadTpS.tp", damaged / "cadTpS.tp");
    testing_support::WriteBytes(folder_ / "w.dxf", "before");
    const struct {
        fs::path target;
        fs::path templates;
        const char* reason;
    } cases[] = {
        {locked / "w.plt", {}, "Can't write the file:"},
        {folder_ / "w.dxf", noTemplates.path(), "DXF template"},
        {folder_ / "w.dxf", damaged.path(), "DXF template"},
    };
    ::chmod(locked.c_str(), 0555);
    const bool superuser = ::geteuid() == 0;
    for (const auto& c : cases) {
        if (superuser && c.target.parent_path() == locked) continue;  // the superuser writes anywhere
        // The empty path of the first case selects the default templates, so that only the locked
        // folder can make it fail.
        SetDxfTemplateFolder(c.templates);
        const auto [result, error] = ExportTo(c.target);
        // These are EXPECTs so that a failed check does not leave the loop early: the folder must
        // get its write permission back after it.
        EXPECT_EQ(result, E_FAIL) << c.target;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(testing_support::ReadBytes(c.target), "before") << c.target;
        EXPECT_EQ(Leftovers(), 0u);
    }
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(MessageBoxes(), 0u);  // the host reports the failure, once
}

TEST_F(ExportCommand, CancelWritesNothingAndEnabledFollowsTheApplication) {
    EXPECT_EQ(command_->OnClick(), S_OK);  // no answer queued: the dialog is cancelled
    EXPECT_EQ(Leftovers(), 0u);
    VARIANT_BOOL enabled = VARIANT_FALSE;
    ASSERT_EQ(command_->get_Enabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_TRUE);
    const auto fresh = com::MakeObject<ExportFileCmd>().As<ICommand>();
    ASSERT_EQ(fresh->get_Enabled(&enabled), S_OK);
    // enabled still holds TRUE from the first command, so FALSE here proves that the call wrote
    // its answer. A command that was never given an application is disabled.
    EXPECT_EQ(enabled, VARIANT_FALSE);
}

// The save dialog says what it saves: the toolkit's own title, "Save As", read as the project's.
TEST_F(ExportCommand, TheSaveDialogIsTitledExport) {
    ui::ModalScript::Instance().Answer(QDialog::Rejected);
    EXPECT_EQ(command_->OnClick(), S_OK);
    ASSERT_EQ(ui::ModalScript::Instance().Asked().size(), 1u);
    EXPECT_EQ(ui::ModalScript::Instance().Asked()[0].text.toStdString(), "Export");
}

TEST_F(ExportCommand, EveryOutlineOfATextIsWritten) {
    // Removes the line from set-up, so that the contours counted are the letter's own.
    ClearDrawing();
    const auto text = Text("O");
    const LONG curves = OutlineCount(text.Get());
    ASSERT_EQ(curves, 2);
    AddEntity(text.As<IUxDbEntity>().Get(), open_.Get());
    ASSERT_EQ(ExportTo(folder_ / "w.a").first, S_OK);
    const std::string written = *testing_support::ReadBytes(folder_ / "w.a");
    size_t contours = 0;
    // Counts the lines that begin with "v 0.00", one for each contour; the leading newline keeps
    // out matches within a line.
    for (size_t at = written.find("\nv 0.00"); at != std::string::npos; at = written.find("\nv 0.00", at + 1))
        ++contours;
    EXPECT_EQ(contours, 2u);
}

// A circle with its own array of 1 x 3 exported and read back by the importers: three circles,
// each where the view draws its copy (a copy lies the circle's width plus the column gap to the
// right of the one before). The export wrote the one circle: copies were left out in silence.
TEST_F(ExportCommand, EveryCopyOfAnArrayIsWrittenWhereItIsDrawn) {
    ClearDrawing();
    auto circle = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
    circle->put_Geometry(kestrix_test::Arc({20, 20}, 5, 0, 2 * std::numbers::pi).As<IUxGeEntity2d>().Get());
    circle->put_IsArray(VARIANT_TRUE);
    circle->put_Row(1);
    circle->put_Column(3);
    circle->put_ColumnOffset(4);
    AddEntity(circle.Get(), open_.Get());
    // The step is the circle's width plus the gap, 10 + 4 = 14, which gives 20, 34 and 48.
    const double drawnCentres[] = {20, 34, 48};
    // Plots read at their true size: 1016 plotter units an inch, millimetres.
    LibrarySettings().WriteProfileString("FileFormatCfg_plt", "DrawPLTUnit", "1016");
    // 1016 units an inch are 1016 / 25.4 = 40 a millimetre, the scale in which the plotter text is
    // written.
    LibrarySettings().WriteProfileString("IMPORTFILE", "UnitType", "0");
    for (const char* name : {"copies.dxf", "copies.plt"}) {
        const auto [result, error] = ExportTo(folder_ / name);
        ASSERT_EQ(result, S_OK) << name << " " << error;
        FileFormatFactory reader;
        ASSERT_TRUE(reader.CreateHandler((folder_ / name).string())) << name;
        GeoEntityList items;
        ASSERT_EQ(reader.ReadAll(&items), 1) << name;
        // A plot's units become millimetres where the import asks for its unit (left as it is).
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        if (fs::path(name).extension() == ".plt") {
            ASSERT_EQ(reader.ShowOptions(&items, &xMin, &xMax, &yMin, &yMax), 1);
        }
        std::vector<std::array<double, 2>> centres;
        for (const auto& item : items) {
            // The bounds are worked out here; the centres and widths below depend on them.
            item->Analyse(0.01);
            centres.push_back({(item->xMin + item->xMax) / 2, (item->yMin + item->yMax) / 2});
            EXPECT_NEAR(item->xMax - item->xMin, 10, 0.05) << name;
        }
        FreeGeoEntityList(items);
        reader.Release();
        // The copies may be read in any order, so the centres are sorted before they are compared
        // from left to right.
        std::sort(centres.begin(), centres.end());
        ASSERT_EQ(centres.size(), std::size(drawnCentres)) << name;
        for (size_t k = 0; k < centres.size(); ++k) {
            EXPECT_NEAR(centres[k][0], drawnCentres[k], 0.05) << name << " copy " << k;
            EXPECT_NEAR(centres[k][1], 20, 0.05) << name << " copy " << k;
        }
    }
    // A curve-only drawing must not raise the notice about things left out.
    EXPECT_EQ(MessageBoxes(), 0u);
}

// None of the formats holds a picture: the export writes the curves and says which picture it
// left out, naming the object and its file; it left it out without a word.
TEST_F(ExportCommand, APictureLeftOutIsNamedAfterTheExport) {
    const std::string picture = (folder_ / "logo.bmp").string();
    const LONG id = AddEntity(formats_test::Picture(picture).Get(), open_.Get());
    for (const char* name : {"w.dxf", "w.plt", "w.a"}) {
        const size_t before = MessageBoxes();
        const auto [result, error] = ExportTo(folder_ / name);
        ASSERT_EQ(result, S_OK) << name << " " << error;
        ASSERT_EQ(MessageBoxes(), before + 1) << name;
        const std::string said = ui::ModalScript::Instance().Asked().back().text.toStdString();
        // The message gives the object's id and the bare file name, without the folder. The export
        // still counts as done: the result is S_OK and the file exists.
        EXPECT_NE(said.find("object " + std::to_string(id) + ": logo.bmp"), std::string::npos) << said;
        EXPECT_NE(said.find("cannot hold a picture"), std::string::npos) << said;
        EXPECT_TRUE(fs::exists(folder_ / name)) << name;
    }
}

}  // namespace
