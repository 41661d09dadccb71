/*
 * Runs the import command end to end: a test writes a small file into a temporary folder, queues
 * the answer its dialog will get, clicks the command and then looks at what landed in the drawing,
 * the undo stack and the prompts that were asked. Settings are the other input, and the fixtures
 * write a number of them afresh so that tests don't depend on their order. Some tests skip the
 * click and call the placement, layer and item steps directly, or build a preview dialog by hand
 * to count how often it reads a file.
 */
#include "commands/formats/ImportFileData.h"
#include "commands/machining/UxDbGCode.h"
#include "commands/machining/UxDbMachineEngrave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "commands/base/geometry/CurveConversions.h"
#include "commands/formats/DrillFilePreviewDlg.h"
#include "commands/formats/FilePreviewDlg.h"
#include "commands/formats/model/EntityItemConversion.h"
#include "core/interfaces/ExternAttribInterface.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/SymbolInterface.h"
#include "platform/com/Bstr.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/LineSeg2d.h"
#include "tests/commands/draw/ViewCommandFixture.h"
#include "tests/commands/formats/ReaderTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// The import command on the drawing tools' application, its dialog answered through the script.
class ImportCommand : public ViewCommandFixture {
protected:
    void SetUp() override {
        // The base goes first, since it provides app_, which OnCreate needs below.
        ViewCommandFixture::SetUp();
        // Written before the command exists, so that values left by an earlier test can't steer
        // this one. NCTYPE is not among these keys, so the tests that set it write it again at
        // their end.
        for (const char* key : {"CENTERDATA", "AdjustDirect", "clockwise", "NeedSuckPoint", "SuckPointTol"})
            SetSetting("IMPORTFILE", key, "");
        SetSetting("TechnicsOrign", "StopPosition", "");
        command_ = com::MakeObject<ImportFileData>();
        ASSERT_EQ(command_->OnCreate(app_.Get()), S_OK);
    }
    void TearDown() override {
        // The command was handed the application in OnCreate, so it is let go before the base
        // takes that application down.
        command_ = nullptr;
        ViewCommandFixture::TearDown();
    }

    std::string Write(const char* name, const std::string& text) {
        // Binary mode keeps the bytes as given: no newline translation, and the zero bytes of a
        // bitmap survive. The stream is a temporary that closes at the end of its statement, so
        // the file is complete before the path is returned.
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Opens the file through the dialog and runs the import.
    HRESULT Import(const std::string& path) {
        // The answer has to be queued before OnClick, which opens the dialog and takes it from
        // there. The cast also holds for the drill dialog, which derives from this one.
        ui::ModalScript::Instance().Answer(IDOK, [path](QDialog& dialog) {
            static_cast<CFilePreviewDlg&>(dialog).ChooseFile(QString::fromStdString(path));
        });
        return command_->OnClick();
    }
    // Counts what the drawing itself holds, whoever made it, where Created() lists the new
    // objects.
    size_t ObjectCount() { return DrawingOrder(system_.Get()).size(); }

    testing_support::TempFolder folder_;
    com::ComPtr<ImportFileData> command_;
};

// The signed area of a closed point list, positive for counter-clockwise.
double Shoelace(const Points& points) {
    // Each edge adds its rise times its mean x, so the list has to repeat its first point at the
    // end. For the square from (0, 0) to (10, 10) only the right side counts: 10 * 10 = 100, as
    // the left side lies at x = 0. Testing k + 1 keeps an empty list from wrapping around at
    // size() - 1.
    double area = 0;
    for (size_t k = 0; k + 1 < points.size(); ++k)
        area += (points[k + 1].y - points[k].y) * (points[k].x + points[k + 1].x) / 2;
    return area;
}

// A line with "a" starts a new curve at its point and one with "d" draws on to the next. The last
// point repeats the first, which closes the square; its Shoelace area is +100.
constexpr const char* kCounterClockwiseSquare = "HEADER\na  0  0\nd  10  0\nd  10  10\nd  0  10\nd  0  0\n";

TEST_F(ImportCommand, TurnsACounterClockwiseSquareClockwiseAsOneUndoableStep) {
    // The square in the file runs counter-clockwise, so without the turn that these two settings
    // ask for its area would stay at +100.
    SetSetting("IMPORTFILE", "AdjustDirect", "1");
    SetSetting("IMPORTFILE", "clockwise", "1");
    // Nothing may be undoable yet; otherwise the check after the single Undo below would not show
    // that the import was one step.
    ASSERT_FALSE(CanUndo());
    ASSERT_EQ(Import(Write("square.a", kCounterClockwiseSquare)), S_OK);
    const LONG id = OnlyCreated();
    EXPECT_LT(Shoelace(PolylinePointsOf(id)), 0);
    EXPECT_EQ(Selected(), (std::vector<LONG>{id}));
    // Centred on the 600 × 400 table at (0, 0).
    EXPECT_EQ(BoxOf(id), (Box{295, 305, 195, 205}));
    // The view ends up on the new object with 3 to spare on each side: 295 - 3 = 292 and 205 + 3 =
    // 208. A Box lists x from, x to, y from, y to.
    EXPECT_EQ(Visible(), (Box{292, 308, 192, 208}));
    // One Undo has to take the object away and leave nothing behind it on the stack, so placing,
    // turning and selecting can't be steps of their own.
    undo_->Undo();
    EXPECT_FALSE(InDrawing(id));
    EXPECT_FALSE(CanUndo());
}

TEST_F(ImportCommand, CancelledDialogChangesNothing) {
    // Cancelling is no failure: the click still returns S_OK, and no undo step may be opened for
    // it.
    ui::ModalScript::Instance().Answer(IDCANCEL);
    EXPECT_EQ(command_->OnClick(), S_OK);
    EXPECT_TRUE(Created().empty());
    EXPECT_FALSE(CanUndo());
}

TEST_F(ImportCommand, PlacementByCentreOrLaserOrigin) {
    // With centre coordinates (0, 0) is the middle of the table, so that is where mode 1 brings
    // the middle of the box: x 10 to 30 and y 0 to 20 have their middle at (20, 10), hence the
    // shift of (-20, -10).
    background_->put_IsCenterCoordinate(VARIANT_TRUE);
    PlacementOffsets centred = command_->Placement(1, 10, 30, 0, 20);
    EXPECT_EQ((kestrix_test::XY{centred.dx, centred.dy}), (kestrix_test::XY{-20, -10}));

    // Mode 2 places the box against a point on the system layer. There is none yet, so the box
    // stays where it is.
    PlacementOffsets none = command_->Placement(2, 10, 30, 0, 20);
    EXPECT_EQ((kestrix_test::XY{none.dx, none.dy}), (kestrix_test::XY{0, 0}));
    auto origin = Make<IUxDbEntity>(CLSID_UxDbGraphics);
    origin->put_Geometry(Point({100, 50}).As<IUxGeEntity2d>().Get());
    AddEntity(origin.Get(), system_layer_.Get());
    // StopPosition names the spot of the box that is put on the origin point at (100, 50). With
    // "3" it is the corner (30, 20), a shift of (70, 30); with "5" it is the middle (20, 10), a
    // shift of (80, 40). "0" and "10" both give the lower left corner.
    const struct {
        const char* stop;
        kestrix_test::XY corner;
    } cases[] = {{"3", {30, 20}}, {"0", {10, 0}}, {"10", {10, 0}}, {"5", {20, 10}}, {"1", {10, 20}}};
    for (const auto& c : cases) {
        // The same command is asked in each round, so the setting has to take effect at the call
        // and not when the command was created.
        SetSetting("TechnicsOrign", "StopPosition", c.stop);
        const PlacementOffsets o = command_->Placement(2, 10, 30, 0, 20);
        EXPECT_EQ((kestrix_test::XY{o.dx, o.dy}), (kestrix_test::XY{100 - c.corner.x, 50 - c.corner.y})) << c.stop;
    }
    // Mode 0 doesn't shift, even though an origin point and a stop position are there by now.
    const PlacementOffsets other = command_->Placement(0, 10, 30, 0, 20);
    EXPECT_EQ((kestrix_test::XY{other.dx, other.dy}), (kestrix_test::XY{0, 0}));
}

// Negative numbers given to FindLayerByColour are palette indices and are handed out layer by
// layer; other numbers are colours and go to the layer with the nearest one.
TEST_F(ImportCommand, PaletteIndicesTakeTheNextEmptyFeatureLayer) {
    // Distinct colours, so that the nearest colour names one layer.
    int32_t colour = 0x000010;
    // The layers get 0x000010, 0x400010, 0x800010 and 0xC00010 in this order, far enough apart
    // that a colour one off still has a clear nearest layer.
    for (const auto& layer : {open_, locked_, hidden_, unselectable_}) {
        com::ComPtr<IUxSymbol> symbol;
        layer->get_Symbol(symbol.Put());
        symbol->put_LineColor(static_cast<OLE_COLOR>(colour));
        colour += 0x400000;
    }
    command_->ResetPalette();
    const auto first = command_->FindLayerByColour(-1);
    EXPECT_EQ(first.Get(), open_.Get());
    // Once open_ holds an object it is no longer empty, yet index -1 has to stay with it: an index
    // keeps the layer it was first given. The new index -2 has to pass over it and gets locked_.
    Add(Line({0, 0}, {1, 1}), open_.Get());
    EXPECT_EQ(command_->FindLayerByColour(-1).Get(), open_.Get());
    EXPECT_EQ(command_->FindLayerByColour(-2).Get(), locked_.Get());
    // An index this far down gets no layer at all, so callers have to expect a null result.
    EXPECT_FALSE(command_->FindLayerByColour(-300));
    // Not negative, so a colour: it is one off from the 0x400010 of locked_.
    EXPECT_EQ(command_->FindLayerByColour(0x400011).Get(), locked_.Get());
}

// A machining-path entity that cannot be made the third time.
int made = 0;
// Stands in as the maker of the class and counts its calls in made. Calls one and two, and those
// after the third, go through to a working double, so the failure strikes when two entities exist
// already.
HRESULT FailingThirdEngrave(REFIID riid, void** ppv) {
    if (++made == 3) return E_OUTOFMEMORY;
    return com::CreateObject<MachineEngraveDouble>(riid, ppv);
}

// The import has to be all or nothing: the two entities made before the failure must not stay in
// the drawing, in the selection or on the undo stack.
TEST_F(ImportCommand, FailureMidwayLeavesTheDrawingAsItWas) {
    SetSetting("TechcisMode", "SupportMachineEngrave", "1");
    // The counter lives outside the fixture, so it is set back here; a count left over would move
    // the failure to another call.
    made = 0;
    // The present registration is revoked first, so that the failing maker takes its place.
    com::RevokeClass(CLSID_UxDbMachineEngrave);
    com::RegisterProcessClass(CLSID_UxDbMachineEngrave, "Kestrix.UxDbMachineEngrave.1", &FailingThirdEngrave);
    const size_t before = ObjectCount();
    // Three separate lines, one for each "a", so three entities are asked for and the last one
    // fails.
    const std::string file = Write("three.a", "HEADER\na  0  0\nd  1  0\na  5  5\nd  6  5\na  9  9\nd  9  8\n");
    EXPECT_EQ(Import(file), E_OUTOFMEMORY);
    // What the command's failure report says: the file, and why in words.
    const std::string description = com::TakeErrorDescription();
    // rfind with position 0 looks at the very start only, so this says that the description begins
    // with the text.
    EXPECT_EQ(description.rfind("Can't import the file: " + file + "\n", 0), 0u) << description;
    EXPECT_NE(description.find("Out of memory"), std::string::npos) << description;
    // Compares the drawing's own count, which would also show an entity that was added but not
    // reported as created.
    EXPECT_EQ(ObjectCount(), before);
    EXPECT_TRUE(Created().empty());
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(Selected().empty());
}

TEST_F(ImportCommand, WithSupportMachineEngraveEachCurveBecomesAMachineEngraveEntity) {
    SetSetting("TechcisMode", "SupportMachineEngrave", "1");
    // The real class replaces whatever is registered, because the class id and the box checked
    // below must come from it.
    com::RevokeClass(CLSID_UxDbMachineEngrave);
    com::RegisterProcessClass(CLSID_UxDbMachineEngrave, "Kestrix.UxDbMachineEngrave.1",
                              &com::CreateObject<kestrix::UxDbMachineEngrave>);
    ASSERT_EQ(Import(Write("square.a", kCounterClockwiseSquare)), S_OK);
    const auto entity = Entity(OnlyCreated());
    CLSID clsid{};
    // Entities share their interfaces, so the class is told by the id that IPersist reports.
    ASSERT_EQ(entity.As<IPersist>()->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_UxDbMachineEngrave);
    // The same box as for a plain curve: the entity type must not change the placement.
    EXPECT_EQ(BoxOf(OnlyCreated()), (Box{295, 305, 195, 205}));
}

// An NC program lands as plain curves with reader A and as G-code paths with reader B.
TEST_F(ImportCommand, NcProgramsLandAsCurvesOrAsGCodePaths) {
    com::RegisterProcessClass(CLSID_UxDbGCode, "Kestrix.UxDbGCode.1", &com::CreateObject<kestrix::UxDbGCode>);
    // G1 stays in force until the next G0, so the moves to X10 and then Y10 are one run of
    // cutting; the G0 moves only travel. With NCTYPE "0" that run lands as one curve, while "1"
    // gives two entities.
    const std::string program = Write("cut.nc", "N10 G0 X0 Y0\nN20 G1 X10 F100\nN30 Y10\nN40 G0 X20\n");
    const struct {
        const char* ncType;
        size_t entities;
        bool gcode;
    } cases[] = {{"0", 1, false}, {"1", 2, true}};
    for (const auto& c : cases) {
        SetSetting("IMPORTFILE", "NCTYPE", c.ncType);
        // Nothing is undone between the cases, so each one looks only at the objects past this
        // count.
        const auto before = Created().size();
        ASSERT_EQ(Import(program), S_OK) << c.ncType;
        const auto created = Created();
        ASSERT_EQ(created.size(), before + c.entities) << c.ncType;
        for (size_t k = before; k < created.size(); ++k)
            EXPECT_EQ(Entity(created[k]).As<IUxDbGCode>() != nullptr, c.gcode) << c.ncType;
    }
    // The fixture's SetUp resets neither this setting nor the class registration, so both are
    // cleared here for the tests that follow.
    SetSetting("IMPORTFILE", "NCTYPE", "");
    com::RevokeClass(CLSID_UxDbGCode);
}

// A drill program typed into the dialog by name, whatever its filter offers: every hole becomes a
// point on the layer of its tool (a numerically controlled program's holes share one layer).
TEST_F(ImportCommand, DrillProgramsTypedByNameLandAsHolesOnTheirToolLayers) {
    formats_test::WriteDrillDefaults();
    SetSetting("IMPORTFILE", "NCTYPE", "2");
    // The header defines two tools; the body drills two holes with T1 and then one with T2. So
    // created[0] and created[1] below share a tool and created[2] has the other.
    const std::string holes = "M48\nT1C0.8\nT2C1.6\n%\nT1\nX10.0Y10.0\nX20.0Y10.0\nT2\nX30.0Y20.0\nM30\n";
    const struct {
        const char* name;
        bool oneLayer;
    } cases[] = {{"board.drl", false}, {"board.TXT", false}, {"board.nc", true}};
    // Each tool's holes share its layer; the numerically controlled program's share one layer.
    for (const auto& c : cases) {
        const std::size_t before = Created().size();
        ASSERT_EQ(Import(Write(c.name, holes)), S_OK) << c.name;
        auto created = Created();
        // Drops the objects of earlier cases, so that the indices 0 to 2 are the three holes in
        // file order.
        created.erase(created.begin(), created.begin() + static_cast<std::ptrdiff_t>(before));
        ASSERT_EQ(created.size(), 3u) << c.name;
        for (const LONG id : created) {
            com::ComPtr<IUxGeEntity2d> geometry;
            Entity(id)->get_Geometry(geometry.Put());
            EXPECT_TRUE(geometry && geometry.As<IUxGePoint2d>()) << c.name;
            EXPECT_TRUE(LayerOfObject(id)) << c.name;
        }
        EXPECT_EQ(LayerOfObject(created[0]).Get(), LayerOfObject(created[1]).Get()) << c.name;
        if (c.oneLayer) {
            EXPECT_EQ(LayerOfObject(created[1]).Get(), LayerOfObject(created[2]).Get()) << c.name;
        }
        // Only the file dialog may have come up: a message box here would mean that the typed name
        // or its extension led to a question or a refusal.
        for (const auto& asked : ui::ModalScript::Instance().Asked())
            EXPECT_EQ(asked.kind, ui::AskedPrompt::Kind::Dialog) << c.name << ": " << asked.text.toStdString();
        // Takes the holes out again, so that the next file meets the layers as this one did.
        undo_->Undo();
        // Stopping and starting the script clears the list of prompts asked, so the next case sees
        // only its own.
        ui::ModalScript::Instance().Stop();
        ui::ModalScript::Instance().Start();
    }
    SetSetting("IMPORTFILE", "NCTYPE", "");
}

// Each circle of a route file is an object with a box of its own, in the drawing where the drill
// file puts the same circles, centred on the table or not. A route circle's object was bounded by
// a point at the file's origin: centred, every circle sat on one point.
TEST_F(ImportCommand, RouteCirclesLandWhereTheDrillFilesDo) {
    formats_test::WriteDrillDefaults();
    com::RevokeClass(CLSID_UxDbMachineEngrave);
    com::RegisterProcessClass(CLSID_UxDbMachineEngrave, "Kestrix.UxDbMachineEngrave.1",
                              &com::CreateObject<kestrix::UxDbMachineEngrave>);
    const std::string circles = "T1C1.0\nT1\nG33X10.0Y10.0A2.0\nG33X20.0Y25.0A4.0\n";
    // Centring moves the file as a whole. The circles about (10, 10) and (20, 25), with diameters
    // 2 and 4, span x 9 to 22 and y 9 to 27, with the middle at (15.5, 18). Bringing that to (300,
    // 200) shifts by (284.5, 182), so the first box, from 9 to 11 both ways, lands at 293.5 to
    // 295.5 and 191 to 193.
    const struct {
        const char* centre;
        Box first;  // the circle of diameter 2 about (10, 10)
    } cases[] = {{"0", {9, 11, 9, 11}}, {"1", {293.5, 295.5, 191, 193}}};
    for (const auto& c : cases) {
        SetSetting("IMPORTFILE", "CENTERDATA", c.centre);
        std::vector<Box> landed[2];
        // The same text goes out under both names, so that only the extension, and with it the
        // reader, differs.
        const char* const names[2] = {"circles.drl", "circles.rou"};
        for (int file = 0; file < 2; ++file) {
            const std::size_t before = Created().size();
            ASSERT_EQ(Import(Write(names[file], circles)), S_OK) << names[file];
            const auto created = Created();
            for (std::size_t k = before; k < created.size(); ++k) landed[file].push_back(BoxOf(created[k]));
            // Undone before the next file, so that both start from the same drawing and their
            // boxes can be compared directly.
            undo_->Undo();
        }
        // Has to stop the test on a wrong count, because the next line indexes the list.
        ASSERT_EQ(landed[0].size(), 2u) << c.centre;
        EXPECT_EQ(landed[0][0], c.first) << c.centre;
        // Compares the boxes of both circles, in order.
        EXPECT_EQ(landed[1], landed[0]) << c.centre;
    }
    SetSetting("IMPORTFILE", "CENTERDATA", "");
}

// A file that no reader takes, or in which its reader finds nothing, is named with the reason in
// words; nothing is added.
TEST_F(ImportCommand, AFileNoReaderTakesIsNamedInWords) {
    formats_test::WriteDrillDefaults();
    const struct {
        const char* name;
        const char* text;
        const char* reason;
    } cases[] = {
        {"notes.xyz", "X10Y10\n", "No reader takes this kind of file:"},
        {"empty.drl", "M48\n%\nM30\n", "Nothing to import: no reader found anything it could read in the file:"},
    };
    for (const auto& c : cases) {
        ui::ModalScript::Instance().Stop();
        ui::ModalScript::Instance().Start();
        const std::string path = Write(c.name, c.text);
        // S_OK although nothing was imported: the user has been told by a message, so the click
        // itself doesn't count as failed.
        ASSERT_EQ(Import(path), S_OK) << c.name;
        EXPECT_TRUE(Created().empty()) << c.name;
        const auto& asked = ui::ModalScript::Instance().Asked();
        // Exactly two prompts, and the second has to exist before its text is read below.
        ASSERT_EQ(asked.size(), 2u) << c.name;  // the dialog, then the message
        EXPECT_EQ(asked[1].text.toStdString(), std::string(c.reason) + " " + path);
    }
}

// A file refused with its reason is one message, that reason, however it was chosen: with its
// preview, or by a name typed into the dialog, which no preview read. A second message said that no
// reader found anything in it.
TEST_F(ImportCommand, ARefusedFileIsOneMessageWithItsCause) {
    // A bitmap's header of 20000 x 20000 pixels at one bit, past the most a picture may have.
    const char header[] = "BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x20\x4e\0\0\x20\x4e\0\0\x01\0\x01\0";
    // The header is full of zero bytes, so its length is passed along; without it the string would
    // end at the first zero. The 1 taken off is the terminator that the compiler adds.
    std::string bitmap(header, sizeof header - 1);
    // 54 bytes are the file header of 14 and the info header of 40. No pixel data follows, so the
    // refusal has to come from the stated size alone.
    bitmap.resize(54, '\0');
    // The bitmap's 20000 x 20000 are 400000000 pixels, above the limit of 268435456 although each
    // side is below 65536. In the drawing, 1e999 is past the range of a double, and it stands on
    // the tenth line of the file, which is the line the message names.
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } files[] = {
        {"large.bmp", bitmap,
         "Can't import the picture: a picture may have at most 268435456 pixels (16384 x 16384) and 65536 a side: "
         "20000 x 20000 pixels"},
        {"infinite.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1e999\n20\n0\n11\n10\n21\n0\n0\nENDSEC\n0\nEOF\n",
         "Can't import the drawing: a number in it is not finite (too large, infinite or not a number): \"1e999\" "
         "(line 10)"},
    };
    for (const auto& file : files) {
        for (const bool previewed : {true, false}) {
            SCOPED_TRACE(std::string(file.name) + (previewed ? " previewed" : " typed"));
            ui::ModalScript::Instance().Stop();
            ui::ModalScript::Instance().Start();
            const QString path = QString::fromStdString(Write(file.name, file.bytes));
            ui::ModalScript::Instance().Answer(IDOK, [&](QDialog& dialog) {
                auto& chooser = static_cast<CFilePreviewDlg&>(dialog);
                // ChooseFile selects the file and previews it, so the refusal is already known
                // when the dialog closes. selectFile only sets the name, so the command meets the
                // refusal in its own reading. Both ways have to end in the same single message.
                if (previewed)
                    chooser.ChooseFile(path);
                else
                    chooser.selectFile(path);
            });
            ASSERT_EQ(command_->OnClick(), S_OK);
            EXPECT_TRUE(Created().empty());
            const auto& asked = ui::ModalScript::Instance().Asked();
            ASSERT_EQ(asked.size(), 2u) << asked.back().text.toStdString();  // the dialog, then the refusal
            EXPECT_EQ(asked[1].text.toStdString(), file.message);
        }
    }
}

// SetCurveDirection returns the direction the curve has afterwards, 1 for clockwise, and turns the
// curve round only where it differs from the wanted one.
TEST_F(ImportCommand, CurveDirectionFollowsTheWantedTurning) {
    for (const int32_t clockwise : {0, 1}) {
        // Made anew in each round, as the call may reverse it. It starts counter-clockwise, so a
        // wanted 0 leaves it and a wanted 1 turns it.
        const auto square = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
        EXPECT_EQ(SetCurveDirection(square.Get(), clockwise), clockwise);
        EXPECT_EQ(Shoelace(PolylinePoints(square.Get())) < 0, clockwise == 1);
    }
    // A straight piece encloses no area and so has no turning: 0 comes back although 1 was wanted.
    // The arc below does take the wanted 1.
    const auto flat = Polyline({{0, 0}, {10, 0}});
    EXPECT_EQ(SetCurveDirection(flat.Get(), 1), 0);
    EXPECT_EQ(SetCurveDirection(Arc({0, 0}, 1, 0, 1, false).Get(), 1), 1);
}

TEST_F(ImportCommand, InterfaceAndNames) {
    // Zero is accepted but doesn't stick: supportedFormats is 1 afterwards, while another value
    // such as 36 is kept as given.
    EXPECT_EQ(command_->SetSupportFileFormat(0), S_OK);
    EXPECT_EQ(command_->supportedFormats, 1);
    command_->SetSupportFileFormat(36);
    EXPECT_EQ(command_->supportedFormats, 36);
    command_->SetPreviewMode(1);
    EXPECT_EQ(command_->previewMode, 1);
    com::Bstr name, category;
    command_->get_Name(name.Out());
    command_->get_Category(category.Out());
    EXPECT_EQ(name.Utf8(), "importfile");
    EXPECT_EQ(category.Utf8(), "File");
}

// ---- The preview dialog -----------------------------------------------------------------------

TEST_F(ImportCommand, PreviewDrawsAFileOnceWhileItStaysSelected) {
    const std::string line = Write("line.a", "HEADER\na  0  0\nd  100  50\n");
    // Built directly and never run, so no scripted answer is needed and its members can be looked
    // at between steps.
    CFilePreviewDlg dialog(true, {}, {}, 1, QStringLiteral("All|*.*||"));
    dialog.ChooseFile(QString::fromStdString(line));
    // handlersMade goes up with each reading of a file, which is how these tests tell a repaint
    // from another read.
    EXPECT_EQ(dialog.handlersMade, 1);
    EXPECT_EQ(dialog.items.size(), 1u);
    const QImage& shown = dialog.PreviewImage();
    EXPECT_EQ(shown.size(), dialog.PreviewRect().size());
    // Looks for one pixel that isn't white. The mask drops the alpha byte, so that only the colour
    // counts.
    bool inked = false;
    for (int y = 0; y < shown.height() && !inked; ++y)
        for (int x = 0; x < shown.width() && !inked; ++x) inked = (shown.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_TRUE(inked);
    // The same path again: the picture may be refreshed, but the file must not be read a second
    // time.
    dialog.RefreshPreview(QString::fromStdString(line));
    EXPECT_EQ(dialog.handlersMade, 1);

    // With the preview switched off, painting has to leave a blank picture and not the line from
    // before.
    dialog.preview = 0;
    dialog.PaintPreview();
    EXPECT_EQ(dialog.PreviewImage().pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ImportCommand, CommandReusesWhatThePreviewRead) {
    const std::string square = Write("reuse.a", kCounterClockwiseSquare);
    // Starts at a count that can't occur, so that an answer that never ran fails the check below.
    int reads = -1;
    ui::ModalScript::Instance().Answer(IDOK, [&](QDialog& dialog) {
        auto& preview = static_cast<CFilePreviewDlg&>(dialog);
        preview.ChooseFile(QString::fromStdString(square));
        // Copied out here because the dialog belongs to the command, and the scripted answer is
        // the one place where the test can reach it.
        reads = preview.handlersMade;
    });
    ASSERT_EQ(command_->OnClick(), S_OK);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(Created().size(), 1u);
}

// A preview leaves the folder as it was; the import then reads again and keeps the raster's bitmap.
TEST_F(ImportCommand, PreviewWritesNoBitmapsAndTheImportReadsAgain) {
    const std::string logo = Write("logo.ai",
                                   "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 7.0\n%AI5_BeginLayer\n"
                                   "%AI5_BeginRaster\n[2.83464 0 0 2.83464 0 28.3464] 0 0 0 0 1 1 8 1 0 0 0 XI\n"
                                   "%%BeginData: 10\n%80\n%%EndData\n%AI5_EndRaster\n%AI5_EndLayer--\n");
    {
        // The dialog lives in a block of its own, so whatever closing it might write is done
        // before the folder is looked at.
        CFilePreviewDlg dialog(true, {}, {}, 1, QStringLiteral("All|*.*||"));
        dialog.ChooseFile(QString::fromStdString(logo));
        // The preview keeps no item for the raster, so the import has nothing to reuse and must
        // read the file itself, which is when the bitmap is written.
        EXPECT_TRUE(dialog.items.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "logo_10.bmp"));
    ASSERT_EQ(Import(logo), S_OK);
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "logo_10.bmp"));
    EXPECT_EQ(Created().size(), 1u);
}

// A drawing 3000 mm long, beyond the 2000 mm the DXF reader takes without asking.
constexpr const char* kTooLongDrawing =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n3000\n21\n0\n0\nENDSEC\n0\nEOF\n";

TEST_F(ImportCommand, PreviewAsksNothingAndOpenAsksOnce) {
    const std::string drawing = Write("long.dxf", kTooLongDrawing);
    {
        CFilePreviewDlg dialog(true, {}, {}, 1, QStringLiteral("All|*.*||"));
        dialog.ChooseFile(QString::fromStdString(drawing));
        EXPECT_EQ(dialog.items.size(), 1u);
        // The reader's question about the length is not shown during a preview but kept in
        // deferredPrompts, to be put when the file is opened.
        EXPECT_TRUE(ui::ModalScript::Instance().Asked().empty());
        EXPECT_EQ(dialog.deferredPrompts.size(), 1u);
    }
    // Counts the entries of the folder, the empty braces being the end iterator. Only the drawing
    // itself may be there.
    const auto files = std::distance(std::filesystem::directory_iterator(folder_.path()), {});
    EXPECT_EQ(files, 1);

    // Open: the question comes once; No calls the import off.
    ui::ModalScript::Instance().Answer(IDOK, [drawing](QDialog& dialog) {
        static_cast<CFilePreviewDlg&>(dialog).ChooseFile(QString::fromStdString(drawing));
    });
    // Answers are used up in the order they are queued: IDOK closes the file dialog, then IDNO
    // meets the question about the length.
    ui::ModalScript::Instance().Answer(IDNO);
    EXPECT_EQ(command_->OnClick(), S_OK);
    const auto& asked = ui::ModalScript::Instance().Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].kind, ui::AskedPrompt::Kind::MessageBox);
    EXPECT_TRUE(Created().empty());

    ui::ModalScript::Instance().Answer(IDOK, [drawing](QDialog& dialog) {
        static_cast<CFilePreviewDlg&>(dialog).ChooseFile(QString::fromStdString(drawing));
    });
    ui::ModalScript::Instance().Answer(IDYES);
    EXPECT_EQ(command_->OnClick(), S_OK);
    // The script is not restarted in between, so the list runs on: dialog and question from the
    // first click, dialog and question from the second. A question put twice would make it five.
    EXPECT_EQ(ui::ModalScript::Instance().Asked().size(), 4u);
    EXPECT_EQ(Created().size(), 1u);
}

// ---- The drill dialog --------------------------------------------------------------------------

class DrillDialog : public ImportCommand {
protected:
    // The drill dialog writes each change into its settings at once, so the clicks of one test
    // would otherwise be the starting values of the next.
    void SetUp() override {
        ImportCommand::SetUp();
        for (const char* key : {"nCoordinateFormat", "nUnitType", "nIntegerNum", "nDecimalNum", "nCoordType"})
            SetSetting(CDrillFilePreviewDlg::kSection, key, "");
    }
};

TEST_F(DrillDialog, StartsFromTheSettingsAndWritesEachChangeAtOnce) {
    const std::string square = Write("board.a", kCounterClockwiseSquare);
    CDrillFilePreviewDlg dialog(true, {}, {}, 1, QStringLiteral("All|*.*||"));
    EXPECT_EQ(dialog.decimalNum, 4);
    EXPECT_EQ(dialog.integerNum, 3);
    EXPECT_EQ(dialog.coordType, 0);
    dialog.ChooseFile(QString::fromStdString(square));
    EXPECT_EQ(dialog.handlersMade, 1);
    // The extent of the square as read, with two decimals.
    EXPECT_EQ(dialog.SizeText(), QStringLiteral("10.00 x 10.00"));

    // A new unit changes what the numbers in the file mean, so the click has to store it and read
    // the file again.
    dialog.Click(CDrillFilePreviewDlg::kInch);
    EXPECT_EQ(Setting(CDrillFilePreviewDlg::kSection, "nUnitType"), "1");
    EXPECT_EQ(dialog.handlersMade, 2);
    // The unit is chosen already, so clicking it again must not cost another reading.
    dialog.Click(CDrillFilePreviewDlg::kInch);
    EXPECT_EQ(dialog.handlersMade, 2);

    dialog.Click(CDrillFilePreviewDlg::kRelative);
    // The setting and the member code the same choice differently, 91 against 1, so neither can be
    // copied into the other as it is.
    EXPECT_EQ(Setting(CDrillFilePreviewDlg::kSection, "nCoordType"), "91");
    EXPECT_EQ(dialog.coordType, 1);

    // Both digit counts change, from 3 and 4 to 5 and 2, but with a single reading: two after the
    // unit, three after the relative click, four here.
    dialog.SetDigits(5, 2);
    EXPECT_EQ(Setting(CDrillFilePreviewDlg::kSection, "nIntegerNum"), "5");
    EXPECT_EQ(Setting(CDrillFilePreviewDlg::kSection, "nDecimalNum"), "2");
    EXPECT_EQ(dialog.handlersMade, 4);
}

TEST_F(DrillDialog, TheCommandOpensItForAPreviewModeOtherThan0) {
    const std::string square = Write("drill.a", kCounterClockwiseSquare);
    command_->SetPreviewMode(1);
    bool drill = false;
    ui::ModalScript::Instance().Answer(IDOK, [&](QDialog& dialog) {
        // The cast below would hold for either dialog, so a dynamic_cast is needed to tell which
        // of them the command opened.
        drill = dynamic_cast<CDrillFilePreviewDlg*>(&dialog) != nullptr;
        static_cast<CFilePreviewDlg&>(dialog).ChooseFile(QString::fromStdString(square));
    });
    ASSERT_EQ(command_->OnClick(), S_OK);
    EXPECT_TRUE(drill);
    EXPECT_EQ(Created().size(), 1u);
}

// ---- Groups read as a source ----------------------------------------------------------------------

TEST_F(ImportCommand, GroupPicturesGoToNewFilesAndTheMemberKeepsItsOwn) {
    const std::string picture = (folder_ / "pic.bmp").string();
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    ASSERT_TRUE(image.save(QString::fromStdString(picture), "BMP"));
    auto member = Make<IUxDbEntity>(CLSID_UxDbImage);
    auto bound = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
    bound->set(0, 4, 0, 2);
    member->put_Geometry(bound.As<IUxGeEntity2d>().Get());
    member.As<IUxDbImage>()->put_ImagePath(com::Bstr::FromUtf8(picture).Get());
    const LONG id = AddEntity(member.Get(), open_.Get());
    auto group = Make<IUxDbEntity>(CLSID_UxDbGroup);
    // The group is given members by id, so it gets the map that leads from ids to objects before
    // one is added.
    group.As<IUxDbGroup>()->SetRefMap(map_.Get());
    group.As<IUxDbGroup>()->Add(id);

    GeoEntityList items;
    const std::string source = (folder_ / "drawing.uxp").string();
    // The 5 becomes the colour key and the 7 the GEO_OID parameter, while 10 and 20 shift the
    // picture. The second, identical call has to find a new file name and not write over the first
    // picture.
    ConvertGroupToGeoEntities(items, group.Get(), 5, 7, source, 10, 20, 1);
    ConvertGroupToGeoEntities(items, group.Get(), 5, 7, source, 10, 20, 1);
    ASSERT_EQ(items.size(), 2u);
    const auto& first = static_cast<GeoImageEntity&>(*items[0]);
    const auto& second = static_cast<GeoImageEntity&>(*items[1]);
    EXPECT_NE(first.imageFile, second.imageFile);
    EXPECT_TRUE(std::filesystem::exists(first.imageFile));
    EXPECT_TRUE(std::filesystem::exists(second.imageFile));
    EXPECT_EQ(first.colourKey, 5);
    // The bound of 0 to 4 by 0 to 2 moved by (10, 20) starts at x = 10 and ends at y = 2 + 20 =
    // 22.
    EXPECT_EQ(first.xMin, 10);
    EXPECT_EQ(first.yMax, 22);
    EXPECT_EQ(items[0]->GetParam("MACHINE_DATA", "GEO_OID", ""), "7");
    // The new files belong to the converted items; the member in the drawing must still point at
    // its own picture.
    com::Bstr kept;
    member.As<IUxDbImage>()->get_ImagePath(kept.Out());
    EXPECT_EQ(kept.Utf8(), picture);
    // Comes last because first and second refer to objects in this list.
    FreeGeoEntityList(items);
}

// The distances across the curve's joints in order, the closing one (last end to first start)
// last; a curve that is no composite has only the closing one.
std::vector<double> JointGaps(const ge::Curve2d& curve) {
    // Starts with the curve itself; for a composite, getCurveList puts the parts in its place.
    // Four sides thus give three inner gaps and the closing one, while a lone curve gives just the
    // distance from its end to its start.
    std::vector<const ge::Curve2d*> members{&curve};
    if (curve.type() == ge::EntityId::kCompositeCrv2d)
        static_cast<const ge::CompositeCurve2d&>(curve).getCurveList(members);
    std::vector<double> gaps;
    for (size_t k = 1; k < members.size(); ++k)
        gaps.push_back(members[k - 1]->endPoint().distanceTo(members[k]->startPoint()));
    gaps.push_back(members.back()->endPoint().distanceTo(members.front()->startPoint()));
    return gaps;
}

// With suck points on, a curve item's ends 0.01 apart are joined at a tolerance of 0.02: the four
// sides of a square, and the lone polyline of one, which is closed. At 0.005, or with suck points
// off, they stay apart.
TEST_F(ImportCommand, SuckPointsJoinCurveEndsWithinTheirTolerance) {
    // Builds a new list for each case, since the list is freed after the import. Each pair of
    // corners is one side, ending 0.01 short of where the next begins, as from (10, 0) to (10,
    // 0.01); the last side stops at (0, 0.01), so the closing gap is 0.01 too.
    const auto items = [] {
        const ge::Point2d corners[] = {{0, 0},     {10, 0}, {10, 0.01}, {10, 10},
                                       {9.99, 10}, {0, 10}, {0, 9.99},  {0, 0.01}};
        std::vector<ge::CurvePtr> sides;
        for (size_t k = 0; k < 8; k += 2) sides.push_back(std::make_unique<ge::LineSeg2d>(corners[k], corners[k + 1]));
        GeoEntityList list;
        list.push_back(std::make_unique<GeoCurveEntity>(std::make_unique<ge::CompositeCurve2d>(std::move(sides))));
        list.push_back(std::make_unique<GeoCurveEntity>(
            std::make_unique<ge::Polyline2d>(std::vector<ge::Point2d>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.01}})));
        return list;
    };
    // The first tolerance is wider than the gaps of 0.01, the second narrower, and the third case
    // has the width but the joining switched off.
    const struct {
        const char* suckPoints;
        const char* tolerance;
        bool joined;
    } cases[] = {{"1", "0.02", true}, {"1", "0.005", false}, {"0", "0.02", false}};
    // Centring is off, so the curves stay near the origin.
    SetSetting("IMPORTFILE", "CENTERDATA", "0");
    for (const auto& c : cases) {
        const std::string label = std::string("suck points ") + c.suckPoints + " at " + c.tolerance;
        SetSetting("IMPORTFILE", "NeedSuckPoint", c.suckPoints);
        SetSetting("IMPORTFILE", "SuckPointTol", c.tolerance);
        // A new command for each case, made after its settings are written, so that they hold
        // whether it reads them on creation or later.
        const auto command = com::MakeObject<ImportFileData>();
        ASSERT_EQ(command->OnCreate(app_.Get()), S_OK);
        GeoEntityList list = items();
        ImportData summary;
        const size_t before = Created().size();
        command->ImportItems(list, summary, 0, 10, 0, 10);
        // Freed before the results are looked at, so the objects in the drawing have to stand
        // without the items they came from.
        FreeGeoEntityList(list);
        const auto ids = Created();
        ASSERT_EQ(ids.size(), before + 2) << label;
        for (size_t k = 0; k < 2; ++k) {
            const auto curve = CoreCurveToAcGe(GeometryOf(ids[before + k]));
            ASSERT_TRUE(curve) << label;
            const auto gaps = JointGaps(*curve);
            // The composite was imported first and has four joints; the polyline is a single curve
            // with only its closing one.
            EXPECT_EQ(gaps.size(), k == 0 ? 4u : 1u) << label;
            for (double gap : gaps) {
                // Joined ends have to be the very same point, so the gap is compared with 0
                // exactly. Ends left apart keep their 0.01 up to rounding.
                if (c.joined)
                    EXPECT_EQ(gap, 0.0) << label << ", item " << k;
                else
                    EXPECT_NEAR(gap, 0.01, 1e-9) << label << ", item " << k;
            }
        }
    }
}

TEST_F(ImportCommand, LayerTablesGiveTheirLayerPointSizeAndAttributes) {
    // All layers are black, so the near-black colours of the item and the first table are equally
    // close to each of them, and open_ gets both.
    for (const auto& layer : {open_, locked_, hidden_, unselectable_}) {
        com::ComPtr<IUxSymbol> symbol;
        layer->get_Symbol(symbol.Put());
        symbol->put_LineColor(0);
    }
    GeoEntityList items;
    items.push_back(std::make_unique<GeoVertexListEntity>(VertexArray{{0, 0, 0, 0}, {5, 5, 0, 0}}));
    items.back()->colourKey = 0x000001;
    ImportData summary;
    auto table = std::make_unique<AttribTable>();
    table->colour = 0x000002;
    // The radius of 150 ends up as a point size of 100 in the checks below, so it is not carried
    // over as it stands.
    table->SetValue("LAYER", "MACHINE_TOOL_RADIUS", "150");
    summary.tables.push_back(std::move(table));
    // White is as far from black as colours go: no layer takes it, and its table is skipped.
    auto white = std::make_unique<AttribTable>();
    white->colour = 0xFFFFFF;
    white->SetValue("LAYER", "MACHINE_TOOL_RADIUS", "2");
    summary.tables.push_back(std::move(white));
    SetSetting("IMPORTFILE", "CENTERDATA", "0");
    command_->ImportItems(items, summary, 0, 5, 0, 5);
    EXPECT_EQ(LayerOfObject(OnlyCreated()).Get(), open_.Get());
    // The size has to reach both the normal symbol and the one for selected objects, or points
    // would change size on being selected.
    for (auto get : {&IUxLayer::get_Symbol, &IUxLayer::get_SelSymbol}) {
        com::ComPtr<IUxSymbol> symbol;
        (open_.Get()->*get)(symbol.Put());
        double size = 0;
        VARIANT_BOOL scaled = VARIANT_FALSE;
        symbol->get_PointSize(&size);
        symbol->get_IsRefrenceScale(&scaled);
        EXPECT_EQ(size, 100);
        EXPECT_EQ(scaled, VARIANT_TRUE);
    }
    com::ComPtr<IExternAttrib> attributes;
    open_->get_UxAttribute(attributes.Put());
    ASSERT_TRUE(attributes);
    LONG count = 0;
    attributes->get_Count(&count);
    // Only the one value of the first table arrives as an attribute; the skipped white table adds
    // nothing.
    EXPECT_EQ(count, 1);
    FreeGeoEntityList(items);
}

TEST_F(ImportCommand, FilesOver64MegabytesAreReadOnlyAtOpen) {
    const std::string huge = Write("huge.a", kCounterClockwiseSquare);
    // Grows the file to one byte past the limit without writing all that text; the square stays
    // readable at its start.
    std::filesystem::resize_file(huge, CFilePreviewDlg::kLargestPreview + 1);
    CFilePreviewDlg dialog(true, {}, {}, 1, QStringLiteral("All|*.*||"));
    dialog.ChooseFile(QString::fromStdString(huge));
    // Choosing the file must not read it, however valid its beginning is.
    EXPECT_EQ(dialog.handlersMade, 0);
    // Passing true lifts the size limit, so the same file is read now, and once only.
    EXPECT_EQ(dialog.LoadPreview(huge, true), 1);
    EXPECT_EQ(dialog.handlersMade, 1);
}

}  // namespace
