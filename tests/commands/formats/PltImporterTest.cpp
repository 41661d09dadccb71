/*
 * Checks the HPGL plot reader from file text to finished geometry. A test writes a small plot,
 * lets the fixture's factory import it into the shared item list and compares the polylines and
 * arcs with plainly stated shapes. The options step then scales those same items and the caller's
 * bounds in place, taking its unit from the stored settings or a scripted dialog, so it has to
 * follow an import. Scans, pen selection and refusals are read straight from the handler. A second
 * group compares the scaled drawing with what hp2xx draws, and a last test feeds randomly damaged
 * plots.
 */
#include "commands/formats/hpgl/PltImporter.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "commands/base/library/LibrarySettings.h"
#include "platform/ge/CircArc2d.h"
#include "tests/commands/formats/ReaderTestSupport.h"
#include "tests/support/Hp2xx.h"

namespace {

using namespace kestrix;
using formats_test::ReaderFixture;
using formats_test::XY;

// Colour expected for pen 0, for a plot that selects no pen, and for a pen number beyond the table
// such as SP12.
constexpr int32_t kPen0 = 0x010100;
constexpr int32_t kPen1 = 0x000000;
// Pen 2's colour; pen 3 has no constant here and appears in the tests as 0x0000FF.
constexpr int32_t kPen2 = 0xFF0000;

// What an item is, in a form a case can state: a polyline's points, or an arc's centre, radius,
// ends and direction.
struct Shape {
    int32_t colour = kPen1;
    // Decides the kind of shape: with points in it the arc fields below are ignored, and an empty
    // list means an arc is expected.
    std::vector<XY> points;  // polyline
    XY centre{};             // arc, when points is empty
    double radius = 0.0;
    XY from{};
    XY to{};
    // Has to agree with the sign of the sweep: AA0,10,-90 gives a clockwise arc, AA0,10,90 one
    // that is not.
    bool clockwise = false;
};

// The default colour is pen 0's, so a case names a colour only when its plot selects a pen from
// the table.
Shape PenLine(std::vector<XY> points, int32_t colour = kPen0) { return {colour, std::move(points)}; }
// Passes an empty point list, which is what makes ExpectShapes treat the shape as an arc.
Shape PenArc(XY centre, double radius, XY from, XY to, bool clockwise, int32_t colour = kPen0) {
    return {colour, {}, centre, radius, from, to, clockwise};
}

// Compares within 1e-9 because arc ends and scaled coordinates come out of floating-point
// arithmetic and need not match to the last bit.
void ExpectNear(const XY& actual, const XY& expected, const std::string& what) {
    EXPECT_NEAR(actual.first, expected.first, 1e-9) << what;
    EXPECT_NEAR(actual.second, expected.second, 1e-9) << what;
}

// Gives the reader tests known unit settings and the helpers that compare items and answer the
// options dialog. The item list and summary they work on are kept by the fixture, so a test that
// imports several files has to free the items in between.
class PltFiles : public ReaderFixture {
protected:
    // The options dialog is a Qt widget, and Qt needs an application object before a widget can be
    // built.
    static void SetUpTestSuite() { formats_test::EnsureApplication(); }
    void SetUp() override {
        ReaderFixture::SetUp();
        // Both settings are stored values that the options step reads, so they are written before
        // every test. A unit of 1 stands out from the default of 1016, and tests that need another
        // value overwrite it.
        LibrarySettings().WriteProfileString("FileFormatCfg_plt", "DrawPLTUnit", "1");
        // 0 makes the options step scale to millimetres; 1 would make it inches.
        LibrarySettings().WriteProfileString("IMPORTFILE", "UnitType", "0");
    }

    // Compares items with shapes one by one, in drawing order. A failed ASSERT leaves only this
    // helper, not the calling test, so a caller's loop goes on to its next case; the label tells
    // which case and item failed.
    static void ExpectShapes(const GeoEntityList& items, const std::vector<Shape>& shapes, const std::string& what) {
        // The sizes must agree before the loop, which indexes both lists with the same number.
        ASSERT_EQ(items.size(), shapes.size()) << what;
        for (size_t n = 0; n < shapes.size(); ++n) {
            const std::string label = what + " item " + std::to_string(n);
            const auto& item = static_cast<const GeoCurveEntity&>(*items[n]);
            EXPECT_EQ(item.colourKey, shapes[n].colour) << label;
            // An item whose bounds were never measured would spoil code that takes its extents, as
            // the hp2xx comparison below does with xMin and yMin.
            EXPECT_FALSE(item.BoundsUnset()) << label;
            if (!shapes[n].points.empty()) {
                // The type is asserted before the geometry is read as a polyline; the arc branch
                // does the same ahead of its static_cast, which checks nothing itself.
                ASSERT_EQ(item.geoCurve->type(), ge::EntityId::kPolyline2d) << label;
                const auto points = PointsOf(item);
                ASSERT_EQ(points.size(), shapes[n].points.size()) << label;
                for (size_t p = 0; p < points.size(); ++p) ExpectNear(points[p], shapes[n].points[p], label);
                continue;
            }
            ASSERT_EQ(item.geoCurve->type(), ge::EntityId::kCircArc2d) << label;
            const auto& arc = static_cast<const ge::CircArc2d&>(*item.geoCurve);
            ExpectNear({arc.center().x, arc.center().y}, shapes[n].centre, label + " centre");
            EXPECT_NEAR(arc.radius(), shapes[n].radius, 1e-9) << label;
            ExpectNear({arc.startPoint().x, arc.startPoint().y}, shapes[n].from, label + " start");
            // The end point is compared as well as the start, since centre, radius and start alone
            // would not reveal a wrong sweep angle.
            ExpectNear({arc.endPoint().x, arc.endPoint().y}, shapes[n].to, label + " end");
            EXPECT_EQ(arc.isClockWise(), shapes[n].clockwise) << label;
        }
    }

    // The cast is unchecked, so this is valid only after the factory has created a handler for a
    // .plt file.
    PltImporter& Handler() { return static_cast<PltImporter&>(*factory.handler); }

    // ShowOptions answered with the unit typed into the combo box and OK, or closed otherwise.
    void ShowOptions(const std::string& typed, int answer = IDOK) {
        // The answer is set up before the call because the dialog is modal: ShowOptions does not
        // return until it is closed, so the text has to be typed from inside. It is typed even
        // when the answer is IDCANCEL, which lets a test show that it is then ignored.
        ui::ModalScript::Instance().Answer(answer, [typed](QDialog& dialog) {
            auto* list =
                static_cast<QComboBox*>(static_cast<PltOptionsDlg&>(dialog).GetDlgItem(PltOptionsDlg::kUnitList));
            list->setEditText(QString::fromStdString(typed));
        });
        // The result is 1 whether the dialog was closed with OK or not; the step scales either
        // way.
        ASSERT_EQ(factory.ShowOptions(&items, &bounds[0], &bounds[1], &bounds[2], &bounds[3]), 1);
    }

    // Order is xmin, xmax, ymin, ymax, as ShowOptions takes them.
    double bounds[4] = {0, 0, 0, 0};
};

// Radius of an arc around (0, 10) that starts at (10, 0): the distance is the root of 10 * 10 + 10
// * 10.
const double kRoot200 = std::sqrt(200.0);

// Each case is one rule of the plot language, with coordinates left in plotter units because no
// options step runs. In the relative case PU10,10 sets the start, PD5,0,0,5 steps to (15, 10) and
// (15, 15), PU-5,0 lifts the pen and moves to (10, 15), and PD0,-5 draws to (10, 10). PA0,0 then
// goes back to absolute and, with the pen still down, draws on to (0, 0), which gives two
// polylines.
TEST_F(PltFiles, CommandsBecomeItems) {
    const struct {
        const char* what;
        std::string text;
        std::vector<Shape> shapes;
    } cases[] = {
        {"one path", "SP1;PU0,0;PD100,0,100,100;PU;", {PenLine({{0, 0}, {100, 0}, {100, 100}}, kPen1)}},
        {"pen beyond the table", "SP12;PD10,10;PU;", {PenLine({{0, 0}, {10, 10}})}},
        {"lower case is passed over", "pd10,10;PD20,0;PU;", {PenLine({{0, 0}, {20, 0}})}},
        {"unknown commands", "IN;VS10;PD10,10;CI5;PU;", {PenLine({{0, 0}, {10, 10}})}},
        {"PA draws while down", "SP2;PU5,5;PD;PA10,5,10,10;PU;PA0,0;", {PenLine({{5, 5}, {10, 5}, {10, 10}}, kPen2)}},
        {"blank separators", "PD10 20 30 40;PU", {PenLine({{0, 0}, {10, 20}, {30, 40}})}},
        {"a blank after the letters", "PD 10 20 30 40;PU", {PenLine({{0, 0}, {10, 20}, {30, 40}})}},
        {"last command without ending", "PU1,1;PD10,10", {PenLine({{1, 1}, {10, 10}})}},
        {"wrapped over line feeds", "PD10,10,\n20,20,\n30,30;PU;", {PenLine({{0, 0}, {10, 10}, {20, 20}, {30, 30}})}},
        {"CR LF line ends", "PU1,1\r\nPD5,5\r\nPU\r\n", {PenLine({{1, 1}, {5, 5}})}},
        {"run together", "SP1PUPA0,0PD100,0,100,100PU", {PenLine({{0, 0}, {100, 0}, {100, 100}}, kPen1)}},
        {"one a line without ;",
         "SP1\nPU0,0\nPD100,0,\n100,100\nPU\n",
         {PenLine({{0, 0}, {100, 0}, {100, 100}}, kPen1)}},
        {"line ends inside a number are ignored", "PD1\n0,2\r\n0;PU", {PenLine({{0, 0}, {10, 20}})}},
        {"signs separate numbers", "PD10-20+30-40;PU", {PenLine({{0, 0}, {10, -20}, {30, -40}})}},
        {"relative steps until PA",
         "PU10,10;PR;PD5,0,0,5;PU-5,0;PD0,-5;PA0,0;PU;",
         {PenLine({{10, 10}, {15, 10}, {15, 15}}), PenLine({{10, 15}, {10, 10}, {0, 0}})}},
        {"PR moves with the pen as it is", "PU10,10PR5,5PD10,0PR-5,-5PU", {PenLine({{15, 15}, {25, 15}, {20, 10}})}},
        {"IN plots absolute again", "PR;PU10,10;IN;PD20,20;PU;", {PenLine({{10, 10}, {20, 20}})}},
        {"letters of labels and encoded polylines are no mnemonics",
         "PU0,0;LBPAPER\x03PD10,0;PE<=PDPU;DT*;lbPD AND PU*PU5,5;PD5,6;BP\"PDPU\";PU",
         {PenLine({{0, 0}, {10, 0}}), PenLine({{5, 5}, {5, 6}})}},
        {"empty and blank pieces", ";;  ;PD 7,7 ;; PU ;", {PenLine({{0, 0}, {7, 7}})}},
        {"odd pair count", "PD10,10,20;PU;", {PenLine({{0, 0}, {10, 10}, {20, 0}})}},
        {"SP reads its second token when the first is 0", "SP0,2;PD1,1;PU;", {PenLine({{0, 0}, {1, 1}}, kPen2)}},
        {"arc after a line",
         "PU0,0;PD10,0;AA0,10,90;",
         {PenLine({{0, 0}, {10, 0}}), PenArc({0, 10}, kRoot200, {10, 0}, {10, 20}, false)}},
        {"arc with the pen up only moves", "PU;AA0,10,90;PD0,0;PU;", {PenLine({{10, 10}, {0, 0}})}},
        {"two arcs in a row",
         "PU10,0;PD;AA0,10,90;AA0,10,90;PU;",
         {PenArc({0, 10}, kRoot200, {10, 0}, {10, 20}, false), PenArc({0, 10}, kRoot200, {10, 20}, {-10, 20}, false)}},
        {"the pen stays down after an arc",
         "PU10,0;PD;AA0,10,90;PA5,5;PU;",
         {PenArc({0, 10}, kRoot200, {10, 0}, {10, 20}, false), PenLine({{10, 20}, {5, 5}})}},
        {"a moved current point", "PU10,0;AA0,10,90;PD0,0;PU;", {PenLine({{10, 20}, {0, 0}})}},
        {"negative sweep",
         "PU10,0;PD;AA0,10,-90;PA-20,0;PU;",
         {PenArc({0, 10}, kRoot200, {10, 0}, {-10, 0}, true), PenLine({{-10, 0}, {-20, 0}})}},
        {"full turn and beyond", "PU10,0;PD;AA0,0,720;PU;", {PenArc({0, 0}, 10, {10, 0}, {10, 0}, false)}},
        {"zero sweep or radius draws nothing beside a line",
         "PU10,0;PD;AA0,0,0;AA10,0,90;PA20,0;PU;",
         {PenLine({{10, 0}, {20, 0}})}},
    };
    for (const auto& c : cases) {
        // The list still holds the items of the case before, so they are freed first.
        FreeGeoEntityList(items);
        ASSERT_TRUE(Import(Write("x.plt", c.text))) << c.what;
        ExpectShapes(items, c.shapes, c.what);
        // The summary is filled by the same import and has to count what was delivered, not the
        // commands read.
        EXPECT_EQ(summary.itemCount, static_cast<int32_t>(c.shapes.size())) << c.what;
    }
}

// A mode picks a pen by its table colour or by its number, and -1 takes all. So 2 and kPen2 both
// give the second path, while 0 equals kPen1 and therefore means pen 1. Pen 12 is found only by
// its number: its item has pen 0's colour, yet asking for kPen0 gives nothing.
TEST_F(PltFiles, TheModeSelectsOnePen) {
    const std::string path = Write("pens.plt", "SP1;PD10,10;PU;SP2;PD20,20;PU;SP12;PD30,30;PU;");
    ASSERT_TRUE(factory.CreateHandler(path));
    const struct {
        int mode;
        std::vector<double> ends;
    } cases[] = {{-1, {10, 20, 30}}, {kPen2, {20}}, {2, {20}}, {kPen1, {10}}, {12, {30}}, {kPen0, {}}, {5, {}}};
    for (const auto& c : cases) {
        GeoEntityList read;
        ASSERT_EQ(factory.handler->ReadItems(c.mode, read), 1);
        std::vector<double> ends;
        // The paths end at x 10, 20 and 30, so the last x of an item tells which pen drew it.
        for (const auto& item : read) ends.push_back(PointsOf(*item).back().first);
        EXPECT_EQ(ends, c.ends) << c.mode;
        FreeGeoEntityList(read);
    }
}

// Scans a plot and then imports it, to show that both agree on the count and the right-hand bound
// although their colour lists differ.
TEST_F(PltFiles, ReadInfoScansWithoutItems) {
    const std::string text = "SP12;SP2;PU0,0;PD100,0,100,50;PU;SP0;PD;PU;SP3;PU200,200;PD210,0;AA210,10,180;PD";
    ASSERT_TRUE(factory.CreateHandler(Write("info.plt", text)));
    ImportData info;
    ASSERT_EQ(factory.handler->ReadInfo(&info), 1);
    // The scan lists pens as they are selected, drawn with or not: pen 12 draws nothing but is
    // there, as its number because the table has no colour for it. SP0 adds no entry.
    EXPECT_EQ(info.colours, (std::vector<int32_t>{12, kPen2, 0x0000FF}));
    // The path, the line before the arc and the arc; the one-point path and the lone point at the
    // arc's end give none.
    EXPECT_EQ(info.itemCount, 3);
    // The arc starts at (210, 0) around (210, 10) and turns 180 degrees through (220, 10) to (210,
    // 20). Its end points alone would give an xmax of only 210.
    EXPECT_NEAR(info.xmin, 0, 1e-9);
    EXPECT_NEAR(info.xmax, 220, 1e-9);  // the arc's own bound
    EXPECT_NEAR(info.ymin, 0, 1e-9);
    EXPECT_NEAR(info.ymax, 200, 1e-9);
    EXPECT_EQ(info.fileLength, static_cast<int32_t>(text.size()));

    ASSERT_EQ(factory.Import(&summary, &items), 1);
    EXPECT_EQ(summary.itemCount, static_cast<int32_t>(items.size()));
    // The scan and the import must count alike, though only the import builds a list.
    EXPECT_EQ(summary.itemCount, info.itemCount);
    // Walked from the last item: the arc and the line before it have pen 3, the path pen 2.
    EXPECT_EQ(summary.colours, (std::vector<int32_t>{0x0000FF, kPen2}));
    EXPECT_NEAR(summary.xmax, 220, 1e-9);
}

// A coordinate is divided by the unit to give inches and, for millimetres, multiplied by 25.4:
// 2032 / 1016 * 25.4 is 50.8.
TEST_F(PltFiles, ShowOptionsScalesToMillimetresAndInches) {
    ASSERT_TRUE(Import(Write("x.plt", "PU1016,2032;PD0,0;PU;PU1016,0;PD;AA0,0,90;")));
    ASSERT_EQ(items.size(), 2u);
    // ShowOptions changes the bounds it is given, so it gets copies of the summary's values.
    bounds[0] = summary.xmin, bounds[1] = summary.xmax, bounds[2] = summary.ymin, bounds[3] = summary.ymax;
    ui::ModalScript::Instance().Answer(IDOK, [](QDialog& dialog) {
        auto* list = static_cast<QComboBox*>(static_cast<PltOptionsDlg&>(dialog).GetDlgItem(PltOptionsDlg::kUnitList));
        // The unit as the list writes its units.
        EXPECT_EQ(list->currentText(), "1");
        EXPECT_TRUE(list->isEditable());
        EXPECT_EQ(list->count(), 2);
        list->setEditText("1016");
    });
    ASSERT_EQ(factory.ShowOptions(&items, &bounds[0], &bounds[1], &bounds[2], &bounds[3]), 1);
    EXPECT_EQ(ui::ModalScript::Instance().Asked().back().text.toStdString(), "Import plt options");
    ExpectShapes(items, {PenLine({{25.4, 50.8}, {0, 0}}), PenArc({0, 0}, 25.4, {25.4, 0}, {0, 25.4}, false)}, "mm");
    // The measured bounds of each item must be scaled along with its geometry, or they would still
    // be in plotter units.
    EXPECT_NEAR(items[1]->yMax, 25.4, 1e-9);
    EXPECT_NEAR(items[0]->xMax, 25.4, 1e-9);
    EXPECT_NEAR(bounds[1], 25.4, 1e-9);
    EXPECT_NEAR(bounds[3], 50.8, 1e-9);
    // OK stores the typed unit for the next time, written with six decimals.
    EXPECT_EQ(LibrarySettings().ReadProfileString("FileFormatCfg_plt", "DrawPLTUnit", "x"), "1016.000000");

    // In inches, closed without OK: the unit it opened with counts.
    LibrarySettings().WriteProfileString("IMPORTFILE", "UnitType", "1");
    FreeGeoEntityList(items);
    ASSERT_TRUE(Import(Write("x.plt", "PU1016,2032;PD0,0;PU;")));
    // Had the typed 1000 counted, the first point would be (1.016, 2.032) instead of (1, 2).
    ShowOptions("1000", IDCANCEL);
    ExpectShapes(items, {PenLine({{1, 2}, {0, 0}})}, "inches");
}

// A fresh data folder opens the options on the list's HPGL unit, 1016 an inch, as the list writes
// it, and a file of 40 plotter units a millimetre comes in at its size. The box stands clear of
// the OK button.
TEST_F(PltFiles, AFreshDataFolderOffersTheListsUnitClearOfTheOkButton) {
    // An empty stored value stands for a data folder in which no unit was ever chosen.
    LibrarySettings().WriteProfileString("FileFormatCfg_plt", "DrawPLTUnit", "");
    // 400 units at 1016 an inch are 400 / 1016 * 25.4 = 10 mm.
    ASSERT_TRUE(Import(Write("x.plt", "PU400,0;PD0,0;PU;")));
    ui::ModalScript::Instance().Answer(IDOK, [](QDialog& dialog) {
        const auto& options = static_cast<PltOptionsDlg&>(dialog);
        auto* list = static_cast<QComboBox*>(options.GetDlgItem(PltOptionsDlg::kUnitList));
        EXPECT_EQ(list->currentText(), "1016");
        // The shown text has to be one of the list's own entries, the second, and not merely typed
        // into the editable box.
        EXPECT_EQ(list->findText(list->currentText()), 1);
        const QWidget* ok = options.GetDlgItem(PltOptionsDlg::kOkButton);
        ASSERT_NE(ok, nullptr);
        EXPECT_FALSE(list->geometry().intersects(ok->geometry()));
        EXPECT_TRUE(options.rect().contains(list->geometry()));
    });
    ASSERT_EQ(factory.ShowOptions(&items, &bounds[0], &bounds[1], &bounds[2], &bounds[3]), 1);
    ExpectShapes(items, {PenLine({{10, 0}, {0, 0}})}, "fresh");
}

// Covers zero, empty text, letters, a negative number, and values that are infinite, no number or
// too large for a double. Each is confirmed with OK, yet the scaling still uses the stored 1016.
TEST_F(PltFiles, AUnitThatIsNoPositiveNumberKeepsTheOldOne) {
    LibrarySettings().WriteProfileString("FileFormatCfg_plt", "DrawPLTUnit", "1016");
    for (const char* typed : {"0", "", "abc", "-40", "inf", "nan", "1e999"}) {
        FreeGeoEntityList(items);
        ASSERT_TRUE(Import(Write("x.plt", "PU1016,2032;PD0,0;PU;")));
        // The step before scaled this bound to 50.8, so it is set back to plotter units for each
        // text.
        bounds[3] = 2032;
        ShowOptions(typed);
        ExpectShapes(items, {PenLine({{25.4, 50.8}, {0, 0}})}, typed);
        EXPECT_NEAR(bounds[3], 50.8, 1e-9) << typed;
        // The stored text is still exactly 1016; an accepted unit would have been written back as
        // 1016.000000.
        EXPECT_EQ(LibrarySettings().ReadProfileString("FileFormatCfg_plt", "DrawPLTUnit", "x"), "1016") << typed;
    }
    // A stored unit of 0 reads as the default instead of dividing by zero.
    LibrarySettings().WriteProfileString("FileFormatCfg_plt", "DrawPLTUnit", "0");
    // Creating the handler is enough here, with no import: its unit is already set from the stored
    // setting.
    ASSERT_TRUE(factory.CreateHandler(Write("x.plt", "")));
    EXPECT_EQ(Handler().plotterUnit, 1016.0);
}

// One bad number refuses the whole file, even when good paths come before it. The message counts
// commands from 1, so in the first case PD, PU and the faulty PD make it command 3. In the
// relative case each step of 6e8 is within the limit, but their sum of 1.2e9 is not.
TEST_F(PltFiles, DamagedFilesAreRefusedWhole) {
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"beyond 1e9", "PD10,10;PU;PD1e10,0;PU;", "Invalid file type ! (command 3)"},
        {"not finite", "IN;PA0,1e999;", "Invalid file type ! (command 2)"},
        {"infinite y", "PU0,0\rPD5,-1e400;", "Invalid file type ! (command 2)"},
        {"arc sweep", "PD10,10;AA0,0,1e300;", "Invalid file type ! (command 2)"},
        {"relative steps beyond 1e9", "PR;PD6e8,0,6e8,0;", "Invalid file type ! (command 2)"},
    };
    for (const auto& c : cases) {
        // The script starts afresh for each plot, so that Messages() is compared with this plot's
        // message alone.
        ui::ModalScript::Instance().Start();
        EXPECT_FALSE(Import(Write("x.plt", c.text))) << c.what;
        EXPECT_TRUE(items.empty()) << c.what;
        // Later reads of the same file refuse it without a second message.
        ImportData info;
        EXPECT_EQ(factory.handler->ReadInfo(&info), 0) << c.what;
        GeoEntityList read;
        EXPECT_EQ(factory.handler->ReadItems(-1, read), 0) << c.what;
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.what;
    }
}

// Legal plots of instructions the reader does not take draw nothing: no silent success, and one
// message for the file whatever reads follow.
TEST_F(PltFiles, APlotThatDrawsNothingIsRefusedWithOneMessage) {
    const char* const plots[] = {"",
                                 "PD;PU;",
                                 "PU10,10;PD10,10;PU;",
                                 "pd10,10;PU;",
                                 "IN;SP1;PU0,0;CI100;LBTEXT\x03",
                                 "PU10,0;PD;AA0,0,0;AA10,0,90;PU;",
                                 "IN;PU0,0;PE<=?;"};
    for (const char* plot : plots) {
        ui::ModalScript::Instance().Start();
        EXPECT_FALSE(Import(Write("x.plt", plot))) << plot;
        EXPECT_TRUE(items.empty()) << plot;
        ImportData info;
        EXPECT_EQ(factory.handler->ReadInfo(&info), 0) << plot;
        GeoEntityList read;
        // Pen 2 is asked for here instead of all pens, and the refusal is still the same, with no
        // message added.
        EXPECT_EQ(factory.handler->ReadItems(2, read), 0) << plot;
        EXPECT_EQ(Messages(), std::vector<std::string>{"Nothing to import: the plot draws no line or arc !"}) << plot;
    }
}

// The handler is created from the name alone, so a missing file shows only on reading. Import and
// ReadInfo then give 0, while ReadAll gives 1 with an empty list. The folder must stay empty, and
// no message appears.
TEST_F(PltFiles, AFileThatCannotBeOpenedIsNeitherReadNorCopied) {
    const std::string missing = (folder / "missing.plt").string();
    ASSERT_TRUE(factory.CreateHandler(missing));
    EXPECT_EQ(factory.Import(&summary, &items), 0);
    ImportData info;
    EXPECT_EQ(factory.handler->ReadInfo(&info), 0);
    EXPECT_EQ(factory.ReadAll(&items), 1);
    EXPECT_TRUE(items.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    EXPECT_TRUE(Messages().empty());
}

// --- hp2xx as an independent reader

using testing_support::Hp2xxSegment;

// One plot for the comparison with hp2xx; the texts also serve as starting points for the mutation
// test.
struct OracleCase {
    const char* name;
    std::string text;
};

// Within 500 mm, each with a line vertex at the lower left corner, where hp2xx puts its origin.
const OracleCase kOracleCases[] = {
    {"Square", "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU;"},
    {"SeveralPensAndPaths", "IN;SP1;PU0,0;PD1000,0;PU;SP2;PU200,300;PD1500,1200;PA900,1800;PU;SP3;PD50,50;PU;"},
    {"BlankSeparatorsAndWrappedLines", "IN;PU0,0;PD 100 0 100 700;PU;PU400,400;PD900,400,\n900,900;PU;"},
    {"LargeCoordinates", "IN;SP1;PU0,0;PD19999,0,19999,19876,123,19876;PU;"},
    {"OneArc", "IN;SP1;PU0,0;PD400,0;AA0,400,90;PU;"},
    {"TwoArcsInARow", "IN;SP1;PU0,0;PD800,0;AA800,400,90;AA800,400,90;PA0,800;PU;"},
    {"ArcThenPa", "IN;SP1;PU0,0;PD1200,0;AA1200,600,120;PA0,600;PA0,0;PU;"},
    {"NegativeSweep", "IN;SP1;PU0,0;PD1000,1000;AA1400,1000,-135;PA2000,0;PU;"},
    {"RunTogether", "IN;SP1;PUPA0,0PD4000,0,4000,4000PU"},
    {"OneInstructionALine", "IN\nSP1\nPU0,0\nPD4000,0,\n4000,4000,\n0,4000\nPU\n"},
    {"RelativeThenAbsolute", "IN;SP1;PU0,0;PR;PD1000,0,0,1000,-500,-500;PA0,0;PU;PR1000,1000;PD1000,0;PU;"},
    {"SignsSeparateNumbers", "IN;SP1;PU0,0;PD1000,0-1000,1000;PU;"},
};

// GoogleTest calls this to show a parameter in its output; without it the struct would be printed
// as raw bytes.
void PrintTo(const OracleCase& c, std::ostream* out) { *out << c.name; }
// Becomes the end of the test's name, so case names must be unique and free of blanks and
// punctuation.
std::string CaseName(const testing::TestParamInfo<OracleCase>& info) { return info.param.name; }

class PltOracleTest : public ReaderFixture, public testing::WithParamInterface<OracleCase> {
protected:
    static void SetUpTestSuite() { formats_test::EnsureApplication(); }
};

bool OnArc(const ge::CircArc2d& arc, const testing_support::Hp2xxPoint& point, double dx, double dy) {
    const ge::Point2d p{point.x - dx, point.y - dy};
    if (std::fabs(p.distanceTo(arc.center()) - arc.radius()) > 1e-3) return false;
    // Within the arc's sweep: the nearest point of the arc lies on the circle there.
    return arc.closestPointTo(p).distanceTo(p) <= 1e-3;
}

// Imports a plot, scales it to millimetres and walks its items and hp2xx's segments side by side.
// Both must draw the same things in the same order, within 0.001 mm.
TEST_P(PltOracleTest, DrawsWhatHp2xxDraws) {
    ASSERT_TRUE(testing_support::HasHp2xx()) << "hp2xx is not installed (scripts/install-deps.sh installs it)";
    LibrarySettings().WriteProfileString("IMPORTFILE", "UnitType", "0");
    const std::string path = Write("plot.plt", GetParam().text);
    ASSERT_TRUE(Import(path));
    ui::ModalScript::Instance().Answer(IDOK, [](QDialog& dialog) {
        static_cast<QComboBox*>(static_cast<PltOptionsDlg&>(dialog).GetDlgItem(PltOptionsDlg::kUnitList))
            ->setEditText("1016");
    });
    // The bounds are not looked at here, so one zero serves for all four; scaling leaves it zero.
    double unused = 0;
    ASSERT_EQ(factory.ShowOptions(&items, &unused, &unused, &unused, &unused), 1);
    const auto expected = testing_support::Hp2xxSegments(path);
    ASSERT_TRUE(expected.has_value()) << "hp2xx failed";

    // Finds the lower left corner of the whole drawing. Starting from infinity lets the first item
    // set both values.
    double dx = INFINITY, dy = INFINITY;
    for (const auto& item : items) {
        dx = std::min(dx, item->xMin);
        dy = std::min(dy, item->yMin);
    }
    // Position in hp2xx's segments, carried on from item to item so that nothing can be skipped or
    // matched twice.
    size_t next = 0;
    const auto near = [](const testing_support::Hp2xxPoint& a, double x, double y) {
        return std::fabs(a.x - x) <= 1e-3 && std::fabs(a.y - y) <= 1e-3;
    };
    for (size_t n = 0; n < items.size(); ++n) {
        const auto& curve = *static_cast<const GeoCurveEntity&>(*items[n]).geoCurve;
        if (curve.type() == ge::EntityId::kPolyline2d) {
            const auto points = PointsOf(*items[n]);
            // A polyline of n points is n - 1 segments: the square's five points use up four. The
            // p + 1 form also keeps an empty list from wrapping around below zero.
            for (size_t p = 0; p + 1 < points.size(); ++p, ++next) {
                ASSERT_LT(next, expected->size()) << "item " << n;
                const Hp2xxSegment& s = (*expected)[next];
                EXPECT_TRUE(near(s.from, points[p].first - dx, points[p].second - dy))
                    << "item " << n << " segment " << p;
                EXPECT_TRUE(near(s.to, points[p + 1].first - dx, points[p + 1].second - dy))
                    << "item " << n << " segment " << p;
            }
            continue;
        }
        const auto& arc = static_cast<const ge::CircArc2d&>(curve);
        size_t drawn = 0;
        // hp2xx draws an arc as a run of short lines whose number is not fixed here, so segments
        // are taken while both ends lie on the arc. In TwoArcsInARow both arcs share one circle;
        // the second arc's first segment starts on the first arc but ends outside its sweep, which
        // stops the run at the right place.
        while (next < expected->size() && OnArc(arc, (*expected)[next].from, dx, dy) &&
               OnArc(arc, (*expected)[next].to, dx, dy)) {
            ++next, ++drawn;
        }
        // Must come before the next check, which reads the segment at next - 1. Asking for more
        // than two also keeps one or two stray lines from passing as an arc.
        ASSERT_GT(drawn, 2u) << "item " << n << ": hp2xx draws no arc there";
        EXPECT_TRUE(near((*expected)[next - 1].to, arc.endPoint().x - dx, arc.endPoint().y - dy)) << "item " << n;
    }
    // Anything left over would be a line that hp2xx draws and the reader missed.
    EXPECT_EQ(next, expected->size());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PltOracleTest, testing::ValuesIn(kOracleCases), CaseName);

// Rewrites the file in place: on ext4 an open that truncates a written file waits for its data.
void Overwrite(const std::string& path, const std::string& text) {
    // The mode r+b keeps the old contents and needs an existing file, which is why the mutation
    // test writes an empty one first.
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    // Empties the stdio buffer before the next call, which works on the descriptor and knows
    // nothing of buffered data.
    std::fflush(file);
    // Cuts off what is left of a longer earlier text, which writing over the start does not
    // remove.
    ASSERT_EQ(ftruncate(fileno(file), static_cast<off_t>(text.size())), 0);
    std::fclose(file);
}

// Seeded mutations of the fixtures: whatever the reader accepts gives finite, measured items, and
// the options step scales them without harm.
TEST_F(PltFiles, MutatedFixturesReadCleanly) {
    // The fixed seed repeats the same texts on each run. Plain remainders are used because the
    // standard distributions may give other values with another library.
    std::mt19937 random(20261215);
    const std::string alphabet = "PDUASAINR0123456789,;.-+e \n\r\t";
    const std::string path = Write("m.plt", "");
    ASSERT_TRUE(factory.CreateHandler(path));
    for (int round = 0; round < 5000; ++round) {
        std::string text = kOracleCases[random() % std::size(kOracleCases)].text;
        // One to six edits a round, each inserting a character, deleting one, replacing one or
        // inserting a whole number.
        for (int edits = 1 + static_cast<int>(random() % 6); edits > 0; --edits) {
            // May equal the length, so an insertion can append and an emptied text still gives a
            // valid position; deleting and replacing have to check for that value.
            const size_t at = random() % (text.size() + 1);
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 4) {
            case 0:
                text.insert(at, 1, c);
                break;
            case 1:
                if (at < text.size()) text.erase(at, 1);
                break;
            case 2:
                if (at < text.size()) text[at] = c;
                break;
            default:
                // The number lies between -1000000000 and 999999999, but digits next to it can
                // join it and push the value past the reader's limit.
                text.insert(at, std::to_string(static_cast<int>(random() % 2000000000) - 1000000000));
                break;
            }
        }
        Overwrite(path, text);
        ui::ModalScript::Instance().Start();
        FreeGeoEntityList(items);
        // A refusal is a valid outcome for a damaged plot; the checks below are for accepted ones
        // only.
        if (!factory.Import(&summary, &items)) continue;
        ASSERT_EQ(summary.itemCount, static_cast<int32_t>(items.size())) << text;
        for (const auto& item : items)
            ASSERT_TRUE(!item->BoundsUnset() && std::isfinite(item->xMin) && std::isfinite(item->yMax)) << text;
        ImportData info;
        // What the import accepted the scan must accept too, with the same count.
        ASSERT_EQ(factory.handler->ReadInfo(&info), 1) << text;
        ASSERT_EQ(info.itemCount, summary.itemCount) << text;
        // The dialog is built only every hundredth round, fifty times at most, to keep the test
        // short.
        if (round % 100 == 0) {
            double unused[4] = {};
            ui::ModalScript::Instance().Answer(IDCANCEL);
            factory.ShowOptions(&items, &unused[0], &unused[1], &unused[2], &unused[3]);
            for (const auto& item : items) ASSERT_TRUE(std::isfinite(item->xMax)) << text;
        }
    }
}

}  // namespace
