// Barcodes in a job on the machine as it ships: the program on a fresh data folder with the
// shipped settings, a barcode of each kind on an Engrave layer and on a Cut layer, Calculate. The
// output data, as the independent reader dumps it, is the oracle: an engraving's scan lines drawn
// into a picture at the line step decode to the typed text (zbarimg and ZXingReader, dmtxread for
// the DataMatrix), and Start runs every line on the simulated board as planned; a cut cuts along
// every outline the barcode hands out and nothing else. A barcode was handed to the output as a
// document entity, which the scan lines passed over (no block at all) and the cut refused ("BMP
// can only be engraved !", 0 paths). A serial number moves on by its step at each calculation, as
// the barcode's Next says.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/machine/panel/LaserControlPanel.h"
#include "app/shell/frame/MainFrame.h"
#include "app/technics/planning/PlanningGeometry.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "app/technics/records/OutputRecords.h"
#include "commands/formats/model/BarcodeInterface.h"
#include "commands/formats/model/EntityItemConversion.h"
#include "core/interfaces/LibraryContracts.h"
#include "extensions/text/MarrowbyClasses.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"
#include "shell/settings/IniFile.h"
#include "tests/app/e2e/EngravingPicture.h"
#include "tests/app/e2e/ShippedMachineJob.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using shipped_job::PlannedBlock;
using shipped_job::PlannedRecord;

constexpr OLE_COLOR kLayerColour = 5;
// Where the barcode goes on the 1000 x 600 mm table.
constexpr double kPlaceX = 400.0, kPlaceY = 300.0;
// The engraving's line step in the shipped settings, and the white margin around the picture.
constexpr double kLineStep = 0.1;
constexpr double kMargin = 5.0;
// Outlines and cut paths compared by their boxes, the glyphs' curves discretised on both sides.
constexpr double kBoxTolerance = 0.05;

struct BarcodeKind {
    const char* name;
    const CLSID* clsid;
    const char* symbology;  // as the attribute bar names it
    const char* text;       // as typed
    const char* decoded;    // what a reader reads
    const char* moduleWidth;
    const char* barHeight;  // linear barcodes only
    const char* decoder;    // the first reader asked: zbarimg or dmtxread
    const char* encoding;   // a 2D encoder's scheme ("" for none): QR's default takes digits only
};

const BarcodeKind kKinds[] = {
    {"QrCode", &CLSID_UxDb2DBarCode, "QRCode", "Orvane K-152 QR", "Orvane K-152 QR", "0.5", "", "zbarimg", "ASCII"},
    {"DataMatrix", &CLSID_UxDb2DBarCode, "DataMatrix", "Orvane DM 0152", "Orvane DM 0152", "0.5", "", "dmtxread",
     "ASCII"},
    {"Code128", &CLSID_UxDbBarCode, "128-B Code", "Orvane-128", "Orvane-128", "0.3", "15", "zbarimg", ""},
    {"Ean13", &CLSID_UxDbBarCode, "EAN-13", "590123412345", "5901234123457", "0.3", "15", "zbarimg", ""},
};

HRESULT Edit(const com::ComPtr<IUxDbEntity>& barcode, const char* page, const char* code, const std::string& value) {
    const auto edit = barcode.As<IUxAttribEdit>();
    if (!edit) return E_NOINTERFACE;
    return edit->OnDataChange(0, com::Bstr::FromUtf8(page).Get(), com::Bstr::FromUtf8(code).Get(),
                              com::Bstr::FromUtf8(value).Get());
}

// A barcode of the kind made by the object-extension library, as the attribute bar edits one, its
// lower left corner moved to the place.
com::ComPtr<IUxDbEntity> MakeBarcode(const BarcodeKind& kind) {
    com::ComPtr<IUxDbEntity> barcode;
    EXPECT_EQ(com::CreateInstance(*kind.clsid, &barcode), S_OK);
    if (!barcode) return nullptr;
    EXPECT_EQ(Edit(barcode, "BARCODE", "BARCODETYPE", kind.symbology), S_OK);
    EXPECT_EQ(Edit(barcode, "BARCODE", "BARWIDTH", kind.moduleWidth), S_OK);
    if (*kind.barHeight) {
        EXPECT_EQ(Edit(barcode, "BARCODE", "BARHEIGHT", kind.barHeight), S_OK);
    }
    if (*kind.encoding) {
        EXPECT_EQ(Edit(barcode, "BARCODE", "ENCODETYPE", kind.encoding), S_OK);
    } else {
        // A linear barcode with its human-readable line: the glyphs' outlines go out too.
        EXPECT_EQ(Edit(barcode, "BARCODE", "SHOWTEXT", "1"), S_OK);
    }
    EXPECT_EQ(Edit(barcode, "BARCODE", "TEXT", kind.text), S_OK);
    com::ComPtr<IUxGeBound2d> bound;
    barcode->GetBound(bound.Put());
    EXPECT_TRUE(bound);
    if (!bound) return nullptr;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bound->get(&x0, &x1, &y0, &y1);
    barcode->Move(kPlaceX - x0, kPlaceY - y0);
    return barcode;
}

using Box = std::array<double, 4>;  // x0, x1, y0, y1

Box BoxOf(const std::vector<std::array<double, 2>>& points) {
    Box box{1e9, -1e9, 1e9, -1e9};
    for (const auto& p : points) {
        box[0] = std::min(box[0], p[0]), box[1] = std::max(box[1], p[0]);
        box[2] = std::min(box[2], p[1]), box[3] = std::max(box[3], p[1]);
    }
    return box;
}

// The boxes of the outlines the barcode hands out, discretised as the output reads them.
std::vector<Box> OutlineBoxes(const com::ComPtr<IUxDbEntity>& barcode) {
    com::ComPtr<ISet> outlines;
    EXPECT_EQ(barcode->Convert2BaseEntity(outlines.Put()), S_OK);
    kestrix::GeoEntityList items;
    kestrix::ConvertCurveSetToGeoEntities(items, outlines.Get(), 0.05);
    std::vector<Box> boxes;
    for (const auto& item : items) {
        for (const kestrix::PointArray& piece : technics::PolylinePieces(*item, 0.01)) {
            std::vector<std::array<double, 2>> points;
            for (const ge::Point2d& p : piece) points.push_back({p.x, p.y});
            if (!points.empty()) boxes.push_back(BoxOf(points));
        }
    }
    kestrix::FreeGeoEntityList(items);
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

// The laser-on paths of the blocks: from the laser going on, every point until it goes off.
std::vector<Box> CutBoxes(const std::vector<PlannedBlock>& blocks) {
    std::vector<std::vector<std::array<double, 2>>> paths;
    std::array<double, 2> head{};
    bool on = false, placed = false;
    for (const PlannedBlock& block : blocks) {
        for (const PlannedRecord& record : block.records) {
            if (record.type == technics::kCommandRecord && record.code == 0) {
                const bool nowOn = record.value != 0;
                if (nowOn && !on && placed) paths.push_back({head});
                on = nowOn && placed;
            } else if (record.type == technics::kPolylineRecord) {
                for (const auto& p : record.points) {
                    head = p, placed = true;
                    if (on) paths.back().push_back(p);
                }
            }
        }
    }
    std::vector<Box> boxes;
    for (const auto& path : paths) boxes.push_back(BoxOf(path));
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

// The engraving drawn into a PNG at a pixel a line step, with a white margin; the lines it has.
// (Drawn twice as large, a linear barcode with its text line stops ZXingReader on an assertion.)
int WriteEngraving(const std::vector<PlannedBlock>& blocks, const std::string& file) {
    const auto lines = engraving_picture::EngravedLines(blocks);
    if (lines.empty()) return 0;
    EXPECT_TRUE(engraving_picture::WritePng(engraving_picture::RasterOf(lines, kLineStep, kMargin), file, 1));
    return static_cast<int>(lines.size());
}

// What the reader read, its line ends removed; "(nothing)" when it read nothing.
std::string Decoded(const std::string& decoder, const std::string& file) {
    const std::string command = decoder == "dmtxread" ? "dmtxread -N1 " + testing_support::Quoted(file)
                                                      : "zbarimg --raw -q " + testing_support::Quoted(file);
    auto text = testing_support::RunCommand(command + " 2>/dev/null");
    if (!text) return "(nothing)";
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    return *text;
}

// ZXingReader's "Text:" line, its quotes removed.
std::string DecodedByZxing(const std::string& file) {
    const auto out = testing_support::RunCommand("ZXingReader " + testing_support::Quoted(file) + " 2>/dev/null");
    if (!out) return "(nothing)";
    const std::size_t at = out->find("Text:");
    if (at == std::string::npos) return "(nothing)";
    std::string text = out->substr(at + 5, out->find('\n', at) - at - 5);
    const std::size_t first = text.find('"'), last = text.rfind('"');
    return first != std::string::npos && last > first ? text.substr(first + 1, last - first - 1) : text;
}

struct JobCase {
    const BarcodeKind* kind;
    std::string_view processType;
};
void PrintTo(const JobCase& c, std::ostream* out) { *out << c.kind->name << " on " << c.processType; }

class BarcodeJobTest : public shipped_job::ShippedMachineTest, public testing::WithParamInterface<JobCase> {
protected:
    testing_support::TempFolder pictures_;
};

TEST_P(BarcodeJobTest, EveryKindReachesTheJobAsItsOutlines) {
    const BarcodeKind& kind = *GetParam().kind;
    const bool engrave = GetParam().processType == technics::kTechnicsLaserEngrave;
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(GetParam().processType));
    const auto barcode = MakeBarcode(kind);
    ASSERT_TRUE(barcode);
    frame_test::AddOnCutLayer(kLayerColour, {barcode});
    const auto blocks = Calculate();
    ASSERT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    ASSERT_FALSE(blocks.empty());
    if (!engrave) {
        const std::vector<Box> outlines = OutlineBoxes(barcode), cuts = CutBoxes(blocks);
        ASSERT_GT(outlines.size(), 5U);
        ASSERT_EQ(cuts.size(), outlines.size());
        for (std::size_t n = 0; n < cuts.size(); ++n)
            for (int k = 0; k < 4; ++k) ASSERT_NEAR(cuts[n][k], outlines[n][k], kBoxTolerance) << "outline " << n;
        return;
    }
    const std::string file = (pictures_ / (std::string(kind.name) + ".png")).string();
    ASSERT_GT(WriteEngraving(blocks, file), 20);
    const std::string first = Decoded(kind.decoder, file), second = DecodedByZxing(file);
    std::printf("[ figures  ] %s engraved at %.1f mm: %s read \"%s\", ZXingReader read \"%s\"\n", kind.name, kLineStep,
                kind.decoder, first.c_str(), second.c_str());
    EXPECT_EQ(first, kind.decoded);
    EXPECT_EQ(second, kind.decoded);

    // Datum and Start on the simulated board: every line of the engraving reaches it with its
    // stretches where the plan has them.
    const TableAxes axes = Axes();
    ASSERT_NO_FATAL_FAILURE(Datum());
    const auto offset = WorkOffset();
    const shipped_job::ScanPlan plan = shipped_job::ScanPlanOf(blocks, axes, offset);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    const auto board = shipped_job::BoardScanLines(axes.x, axes.y);
    const int burnt = shipped_job::ExpectEngravedAsPlanned(plan, board, 0, axes, offset, false);
    std::printf("[ figures  ] %s on the board: %zu scan lines, %d with stretches, as planned\n", kind.name,
                board.size(), burnt);
}

std::vector<JobCase> JobCases() {
    std::vector<JobCase> cases;
    for (const BarcodeKind& kind : kKinds)
        for (const std::string_view type : {technics::kTechnicsLaserEngrave, technics::kTechnicsOrvane})
            cases.push_back({&kind, type});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Shipped, BarcodeJobTest, testing::ValuesIn(JobCases()),
                         [](const testing::TestParamInfo<JobCase>& info) {
                             return std::string(info.param.kind->name) +
                                    (info.param.processType == technics::kTechnicsLaserEngrave ? "OnEngrave" : "OnCut");
                         });

using BarcodeSerialTest = shipped_job::ShippedMachineTest;

// Each calculation moves a serial number on by its step before the work is written, as it moves
// a mark text's variable text on: the engraving carries the number the barcode then shows.
TEST_F(BarcodeSerialTest, EachCalculationEngravesTheNextSerialNumber) {
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsLaserEngrave));
    const auto barcode = MakeBarcode(kKinds[0]);
    ASSERT_TRUE(barcode);
    for (const auto& [code, value] :
         {std::pair{"VARIANT", "1"}, std::pair{"PREFIX", "SN-"}, std::pair{"NUMBER", "100"}, std::pair{"STEP", "5"}})
        ASSERT_EQ(Edit(barcode, "VARIANTPAGE", code, value), S_OK) << code;
    frame_test::AddOnCutLayer(kLayerColour, {barcode});
    testing_support::TempFolder pictures;
    for (const char* expected : {"SN-105", "SN-110"}) {
        const auto blocks = Calculate();
        ASSERT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
        const std::string file = (pictures / (std::string(expected) + ".png")).string();
        ASSERT_GT(WriteEngraving(blocks, file), 20);
        EXPECT_EQ(Decoded("zbarimg", file), expected);
    }
}

// ---- a barcode the encode setting in force cannot take

// A QR project written while the QR Code's encode type (kept in Default.ini, not in the project)
// took its text, then opened where the type is Number, as in a fresh data folder. It drew nothing
// without a word, Calculate wrote an empty job without a word, and with a serial number the
// panel's Calculate and Start ended the program on the encoder's refusal. Now each says which
// object cannot be encoded and which setting to change; once the operator changes it on the
// barcode's page, the same button engraves the typed text.
struct UnencodedCase {
    const char* name;
    bool serial;
    int button;
};
void PrintTo(const UnencodedCase& c, std::ostream* out) { *out << c.name; }

const UnencodedCase kUnencodedCases[] = {
    {"PlainOnCalculate", false, machine::CDialogBarLaserLayerMgrFrom::kCalculate},
    {"PlainOnStart", false, machine::CDialogBarLaserLayerMgrFrom::kStart},
    {"SerialOnCalculate", true, machine::CDialogBarLaserLayerMgrFrom::kCalculate},
    {"SerialOnStart", true, machine::CDialogBarLaserLayerMgrFrom::kStart},
};

class UnencodedBarcodeTest : public shipped_job::ShippedMachineTest, public testing::WithParamInterface<UnencodedCase> {
protected:
    // The next file dialog chooses `path`.
    static void ChooseFile(const std::filesystem::path& path) {
        ui::ModalScript::Instance().Answer(QDialog::Accepted, [path](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            files.setDirectory(QString::fromStdString(path.parent_path().string()));
            files.selectFile(QString::fromStdString(path.string()));
        });
    }
    void Click(int control) {
        auto& panel = dynamic_cast<machine::CDialogBarLaserLayerMgrFrom&>(*app_->MainFrame()->Panel());
        auto* button = qobject_cast<QAbstractButton*>(panel.Item(control));
        ASSERT_NE(button, nullptr);
        button->setEnabled(true);
        button->click();
    }
    // The drawing's one barcode.
    static com::ComPtr<IUxDbEntity> TheBarcode() {
        com::ComPtr<IUxMap> map;
        g_ZvApplication->GetMap(map.Put());
        com::ComPtr<ISysObjectTable> table;
        map->get_SystemTable(table.Put());
        LONG count = 0;
        table->get_Count(&count);
        for (LONG i = 0; i < count; ++i) {
            LONG id = 0;
            com::ComPtr<IUxDbEntity> entity;
            table->GetID(i, &id);
            table->GetObject(id, entity.Put());
            if (entity && entity.As<IUxDb2DBarCode>()) return entity;
        }
        return nullptr;
    }
    std::string LastAsked() const { return Asked().empty() ? std::string() : Asked().back().text.toStdString(); }
};

TEST_P(UnencodedBarcodeTest, IsSaidAtOpenAndAtThePanelsButtonThenEngravedOnceTheSettingTakesIt) {
    const UnencodedCase& c = GetParam();
    const char* typed = "HELLO-QR-123";
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsLaserEngrave));
    // The answers are this test's own: the start-up's answer for a stand-alone library that was
    // there after all would take the Open dialog's place.
    ui::ModalScript::Instance().Start();
    BarcodeKind kind = kKinds[0];
    kind.text = typed;
    const auto made = MakeBarcode(kind);
    ASSERT_TRUE(made);
    if (c.serial) {
        for (const auto& [code, value] : {std::pair{"VARIANT", "1"}, std::pair{"PREFIX", "SN-"},
                                          std::pair{"NUMBER", "100"}, std::pair{"STEP", "5"}})
            ASSERT_EQ(Edit(made, "VARIANTPAGE", code, value), S_OK) << code;
    }
    frame_test::AddOnCutLayer(kLayerColour, {made});
    testing_support::TempFolder folder;
    const std::filesystem::path project = folder / "qr.uxp";
    // Written as Save writes it.
    VARIANT_BOOL written = VARIANT_FALSE;
    ASSERT_EQ(
        g_ZvApplication->WriteFile(com::Bstr::FromUtf8(project.string()).Get(), com::Bstr(u"UX").Get(), 1000, &written),
        S_OK);
    ASSERT_EQ(written, VARIANT_TRUE);
    // Saved: Open replaces the work without a question.
    com::ComPtr<IUxMap> map;
    g_ZvApplication->GetMap(map.Put());
    map->put_MapChangeType(ChangeType_No);

    // The encode type as a fresh data folder has it.
    shell::WriteIniString((win::DataFolder() / "Default.ini").string(), "QRCode", "EncodeType", "0");
    const std::size_t before = Asked().size();
    ChooseFile(project);
    app_->MainFrame()->OnCommand(6060);
    // The file dialog, then one message.
    ASSERT_EQ(Asked().size(), before + 2) << AskedText(before);
    const std::string atOpen = LastAsked();
    const std::string encoded = c.serial ? "SN-100" : typed;
    for (const std::string& word : {std::string("object"), "\"" + encoded + "\"", std::string("EnCode Type \"Number\""),
                                    std::string("Default.ini")})
        EXPECT_NE(atOpen.find(word), std::string::npos) << word << " in: " << atOpen;

    const std::string output = g_DataApp->GetOutputFileName();
    std::filesystem::remove(output);
    ASSERT_NO_FATAL_FAILURE(Click(c.button));
    ASSERT_EQ(Asked().size(), before + 3) << AskedText(before);
    const std::string atOutput = LastAsked();
    EXPECT_NE(atOutput.find("Nothing was calculated"), std::string::npos) << atOutput;
    EXPECT_NE(atOutput.find("EnCode Type \"Number\""), std::string::npos) << atOutput;
    EXPECT_FALSE(std::filesystem::exists(output)) << "a job was written without the barcode";
    EXPECT_EQ(Machine().GetState(), machine::MACHINE_IDLE);
    std::printf("[ figures  ] %s: at open \"%s\"; at the button \"%s\"\n", c.name, atOpen.c_str(), atOutput.c_str());

    // The operator takes the advice on the barcode's page: the panel's Calculate engraves the text.
    const auto opened = TheBarcode();
    ASSERT_TRUE(opened);
    ASSERT_EQ(Edit(opened, "BARCODE", "ENCODETYPE", "ASCII"), S_OK);
    ASSERT_NO_FATAL_FAILURE(Click(machine::CDialogBarLaserLayerMgrFrom::kCalculate));
    EXPECT_EQ(Asked().size(), before + 3) << AskedText(before + 3);
    const auto dump = testing_support::DumpOutputData(output);
    ASSERT_TRUE(dump) << output;
    const std::string file = (folder / "engraved.png").string();
    ASSERT_GT(WriteEngraving(shipped_job::ParseDump(*dump), file), 20);
    EXPECT_EQ(Decoded("zbarimg", file), c.serial ? "SN-105" : typed);
}

INSTANTIATE_TEST_SUITE_P(Shipped, UnencodedBarcodeTest, testing::ValuesIn(kUnencodedCases),
                         [](const testing::TestParamInfo<UnencodedCase>& info) { return info.param.name; });

}  // namespace
