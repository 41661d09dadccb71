// The barcode creation tools against an application with a view, with the library's selection
// tool registered; and the end-to-end path: placed, moved, turned, saved, reopened and decoded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "commands/base/library/KestrixIdentifiers.h"
#include "extensions/barcode/BarcodeEntity.h"
#include "extensions/text/MarrowbyClasses.h"
#include "platform/com/Bstr.h"
#include "tests/commands/base/DrawingFixture.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/extensions/barcode/BarcodeTestSupport.h"
#include "tests/extensions/barcode/MatrixTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using barcode_test::BoundOf;
using barcode_test::ExpectRectNear;
using marrowby::BarRect;

// Drives the barcode commands and entities through a running application instead of in isolation.
// A creation test registers a tool with the command manager, makes it current, clicks at a pixel
// and then measures what arrived in the drawing. The derived fixture also registers a select tool,
// so its tests can see the current tool change after a placement, while tests on the plain fixture
// run without one. The last test skips the tools: it adds prepared entities, writes the file,
// reads it back, and hands rendered images to an external decoder.
class BarcodeProject : public kestrix_test::DrawingFixture {
protected:
    LONG Count() {
        LONG count = 0;
        shapes_->get_Count(&count);
        return count;
    }
};

class BarcodeCreation : public BarcodeProject {
protected:
    // The base SetUp has to run first, because the application that hands out the command manager
    // comes from that fixture. The select command is registered here so that a creation tool has
    // something to hand over to after a placement.
    void SetUp() override {
        BarcodeProject::SetUp();
        app_->GetCommandManager(manager_.Put());
        ASSERT_EQ(com::CreateInstance(CLSID_SelectCommand, &select_), S_OK);
        ASSERT_EQ(manager_->Add(select_.Get(), 1), S_OK);
    }

    // Both references are dropped before the base fixture tears down, so this class holds nothing
    // of the application while that runs.
    void TearDown() override {
        manager_ = nullptr;
        select_ = nullptr;
        BarcodeProject::TearDown();
    }

    // The tool made by class identifier, registered and made current.
    com::ComPtr<ITool> Tool(REFCLSID clsid) {
        com::ComPtr<ICommand> command;
        // EXPECT instead of ASSERT, because ASSERT returns without a value and would not compile
        // in a function that returns a pointer.
        EXPECT_EQ(com::CreateInstance(clsid, &command), S_OK);
        EXPECT_EQ(manager_->Add(command.Get(), 2), S_OK);
        const auto tool = command.As<ITool>();
        manager_->put_CurrentTool(tool.Get());
        return tool;
    }

    // The entities in the drawing: an undone creation leaves the shape table but not the drawing.
    LONG Drawn() {
        LONG count = 0;
        system_->get_Count(&count);
        return count;
    }

    // Takes the entity at the last index, Count() - 1, and so relies on new shapes being appended.
    // Call it after a placement: on an empty table it would ask for index -1.
    com::ComPtr<IUxDbEntity> Last() {
        LONG id = -1;
        shapes_->GetID(Count() - 1, &id);
        return Entity(id);
    }

    // Both sides are compared as ITool pointers, since one object can have different addresses
    // when seen through ICommand and through ITool.
    bool SelectIsCurrent() {
        com::ComPtr<ITool> current;
        manager_->get_CurrentTool(current.Put());
        return current.Get() == select_.As<ITool>().Get();
    }

    com::ComPtr<ICommandManager> manager_;
    com::ComPtr<ICommand> select_;
};

TEST_F(BarcodeCreation, A2DClickPlacesTheSymbolCentredOnTheMapPointAndOneUndoTakesItOut) {
    const LONG other = Add(kestrix_test::Line({0, 0}, {5, 5}));
    // Something else is selected first, so the later check shows that the placement replaces the
    // selection and does not add to it.
    Select({other});
    const auto tool = Tool(CLSID_Create2DBarCodeCmd);
    const QPoint at = Pixel(10, 20);
    double x = 0, y = 0;
    // The expected centre is computed back from the whole pixel. Rounding to a pixel can shift the
    // point away from 10, 20 by far more than the 1e-9 allowed below.
    transformation_->ToMapPoint(at.x(), at.y(), &x, &y);
    const LONG before = Drawn();
    ASSERT_EQ(tool->OnMouseDown(1, 0, at.x(), at.y()), S_OK);  // the right button places too
    ASSERT_EQ(Drawn(), before + 1);
    const BarRect b = BoundOf(Last().Get());
    EXPECT_NEAR((b.x0 + b.x1) / 2, x, 1e-9);
    EXPECT_NEAR((b.y0 + b.y1) / 2, y, 1e-9);
    LONG id = -1;
    shapes_->GetID(Count() - 1, &id);
    EXPECT_EQ(Selected(), std::vector<LONG>{id});
    EXPECT_TRUE(SelectIsCurrent());
    ASSERT_TRUE(CanUndo());
    undo_->Undo();
    EXPECT_EQ(Drawn(), before);
}

TEST_F(BarcodeCreation, ALinearSymbolsOriginLandsOnTheClick) {
    const auto tool = Tool(CLSID_CreateBarCodeCmd);
    const QPoint at = Pixel(10, 20);
    double x = 0, y = 0;
    transformation_->ToMapPoint(at.x(), at.y(), &x, &y);
    ASSERT_EQ(tool->OnMouseDown(0, 0, at.x(), at.y()), S_OK);
    // A default entity regenerated without any move gives the bounds at the origin. The placed
    // symbol must have the same bounds shifted by the click point, so here the origin lands on the
    // click and not the centre, as it does for the 2D tool.
    const auto atOrigin = com::MakeObject<marrowby::UxDbBarCode>();
    atOrigin->Regenerate();
    const BarRect expected = BoundOf(atOrigin.Get());
    ExpectRectNear(BoundOf(Last().Get()), {expected.x0 + x, expected.y0 + y, expected.x1 + x, expected.y1 + y});
}

TEST_F(BarcodeCreation, AClickBeforeOnCreateChangesNothingAndTheToolsAnswerTheirTooltips) {
    for (const auto& [clsid, tip] : {std::pair{&CLSID_CreateBarCodeCmd, "Create BarCode"},
                                     std::pair{&CLSID_Create2DBarCodeCmd, "Create 2DBarCode"}}) {
        com::ComPtr<ICommand> command;
        ASSERT_EQ(com::CreateInstance(*clsid, &command), S_OK);
        const LONG before = Count();
        // The command was created but not added to a manager, so it has no application to place
        // into. The click still answers S_OK.
        EXPECT_EQ(command.As<ITool>()->OnMouseDown(0, 0, 10, 10), S_OK);
        EXPECT_EQ(Count(), before);
        com::Bstr tooltip, name;
        command->get_Tooltip(tooltip.Out());
        EXPECT_EQ(tooltip.Utf8(), tip);
        EXPECT_EQ(command->get_Name(name.Out()), S_OK);
        // The name is empty although the call succeeds; the tooltip is what tells the two commands
        // apart.
        EXPECT_EQ(name.Utf8(), "");
        VARIANT_BOOL enabled = VARIANT_FALSE;
        command->get_Enabled(&enabled);
        EXPECT_EQ(enabled, VARIANT_TRUE);
        OLE_HANDLE cursor = 0;
        EXPECT_EQ(command.As<ITool>()->get_Cursor(&cursor), S_OK);
        EXPECT_NE(cursor, 0);
    }
}

TEST_F(BarcodeProject, WithoutASelectToolTheBarcodeIsPlacedAndTheToolStaysCurrent) {
    com::ComPtr<ICommandManager> manager;
    app_->GetCommandManager(manager.Put());
    com::ComPtr<ICommand> command;
    ASSERT_EQ(com::CreateInstance(CLSID_CreateBarCodeCmd, &command), S_OK);
    ASSERT_EQ(manager->Add(command.Get(), 2), S_OK);
    const auto tool = command.As<ITool>();
    // The manager here holds no select tool, so after the click the creation tool must still be
    // the current one.
    manager->put_CurrentTool(tool.Get());
    const LONG before = Count();
    EXPECT_EQ(tool->OnMouseDown(0, 0, 50, 50), S_OK);
    EXPECT_EQ(Count(), before + 1);
    com::ComPtr<ITool> current;
    manager->get_CurrentTool(current.Put());
    EXPECT_EQ(current.Get(), tool.Get());
}

// ---- End to end ----

std::string Decoded(ISet* outlines, const std::filesystem::path& png) {
    barcode_test::SavePng(barcode_test::Render(outlines, 0.33), png);
    // When the tool yields no result the text becomes empty, so the comparison in the caller fails
    // with a readable difference.
    return barcode_test::RunTool("zbarimg", "zbar-tools", "--raw -q " + barcode_test::ShellQuoted(png.string()))
        .value_or("");
}

TEST_F(BarcodeProject, PlacedTurnedSavedAndReopenedBarcodesStillDecode) {
    testing_support::TempFolder folder;
    const auto linear = com::MakeObject<marrowby::UxDbBarCode>();
    linear->Settings().barCodeType = 12;  // Code 128 B
    linear->Settings().barText = "Orvane B3-42";
    // Set before the symbol is encoded, because the text below has lower-case letters, which the
    // alphanumeric mode of QR Code cannot hold.
    barcode_test::WriteOption("QRCode", "EncodeType", "2");  // bytes
    const auto matrix = com::MakeObject<marrowby::UxDb2DBarCode>();
    matrix->Settings().barCodeType = 1;  // QR Code
    matrix->Settings().barText = "https://example.org/b3";
    // Both entities need outlines before the loop below, because a move made before the first
    // regeneration is not recorded and would be lost on reopening.
    linear->Regenerate();
    matrix->Regenerate();
    ASSERT_NE(linear->Outlines(), nullptr);
    ASSERT_NE(matrix->Outlines(), nullptr);
    // These are borrowed pointers; linear and matrix keep the entities alive. The order matters,
    // since placed, bounds and records are later matched by index with the reopened shapes.
    std::vector<std::pair<IUxDbEntity*, std::string>> placed{{linear.Get(), "Orvane B3-42"},
                                                             {matrix.Get(), "https://example.org/b3"}};
    std::vector<BarRect> bounds;
    std::vector<core_test::Bytes> records;
    for (const auto& [entity, text] : placed) {
        entity->Move(10, 20);
        // The turn is about a point away from the symbol, so it also shifts it: the origin, moved
        // to (10, 20), goes to (50, 20) after 90 degrees about (30, 40).
        entity->Rotate(core_test::MakePoint(30, 40).Get(), 90);
        AddEntity(entity, open_.Get());
        bounds.push_back(BoundOf(entity));
        records.push_back(core_test::RecordOf(entity));
    }
    const auto file = folder.path() / "barcodes.ux";
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(app_->WriteFile(com::Bstr::FromUtf8(file.string()).Get(), nullptr, 1000, &done), S_OK);
    ASSERT_EQ(done, VARIANT_TRUE);

    // The stored record names the class by its ProgID, read without our storage code.
    const auto script = folder.path() / "progid.py";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before Python opens it.
    std::ofstream(script) << "import olefile, sys\n"
                             "ole = olefile.OleFileIO(sys.argv[1])\n"
                             "data = b''.join(ole.openstream(s).read() for s in ole.listdir())\n"
                             "print('found' if 'Marrowby.UxDbBarCode.1'.encode('utf-16-le') in data else 'missing')\n";
    const auto found = barcode_test::RunTool(
        "/usr/bin/python3", "python3-olefile",
        barcode_test::ShellQuoted(script.string()) + " " + barcode_test::ShellQuoted(file.string()));
    EXPECT_EQ(found.value_or(""), "found\n");

    // The table is emptied first, so the two shapes counted below can have come from the file
    // alone.
    shapes_->Clear();
    ASSERT_EQ(app_->ReadFile(com::Bstr::FromUtf8(file.string()).Get(), nullptr, 0, &done), S_OK);
    ASSERT_EQ(done, VARIANT_TRUE);
    // The map and its shape table are fetched again, so the checks look at what the application
    // holds after the read and not at pointers taken before it.
    map_ = nullptr;
    shapes_ = nullptr;
    app_->GetMap(map_.Put());
    map_->get_ShapeTable(shapes_.Put());
    ASSERT_EQ(Count(), 2);
    for (LONG i = 0; i < 2; ++i) {
        LONG id = -1;
        shapes_->GetID(i, &id);
        const auto entity = Entity(id);
        // The same record: both transform records came back, in order.
        EXPECT_EQ(core_test::RecordOf(entity.Get()), records[static_cast<size_t>(i)]);
        ExpectRectNear(BoundOf(entity.Get()), bounds[static_cast<size_t>(i)]);
        com::ComPtr<ISet> outlines;
        ASSERT_EQ(entity->Convert2BaseEntity(outlines.Put()), S_OK);
        // The decoder ends its output with a newline, hence the one added to the expected text.
        EXPECT_EQ(Decoded(outlines.Get(), folder.path() / ("symbol" + std::to_string(i) + ".png")),
                  placed[static_cast<size_t>(i)].second + "\n");
    }
}

}  // namespace
