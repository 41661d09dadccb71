/*
 * Checks a background object through its COM interface: the settings it stores, the byte record it
 * writes and reads, the pixels it draws and the laser marker it moves. The settings tests pass one
 * plain struct through setters, getters and the record, so a value lost on the way shows as an
 * unequal struct. The drawing tests bind a display to an in-memory canvas, let the background draw
 * and probe pixels computed from the map-to-device formula; a test that changes canvas has to bind
 * the new one before drawing. The marker tests add a window, where a second draw at the same place
 * undoes the first, so a marker must already be there for a move to erase it.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "core/base/StoredValues.h"
#include "tests/core/model/view/ViewTestSupport.h"

namespace {

using namespace view_test;
using core_test::Bytes;
using core_test::ReadBack;
using core_test::RecordOf;

// The drawing tests look for these two colours by exact match. They equal the numeric defaults
// below: 201 * 65536 + 201 * 256 + 201 = 13224393, and the same sum with 31 gives 2039583.
constexpr gdi::COLORREF kGridGrey = gdi::RGB(201, 201, 201);
constexpr gdi::COLORREF kCrossHairGrey = gdi::RGB(31, 31, 31);

using BackGroundPtr = com::ComPtr<IBackGround>;

BackGroundPtr MakeBackGround() { return Make<IBackGround>(CLSID_BackGround); }

// Every stored setting, in the order of the record.
struct Settings {
    // The aggregate initialisers below fill the fields by position, so moving a field here means
    // moving its value in both constants.
    LONG backWidth, backHeight, gridWidth, gridHeight;
    OLE_COLOR tableBoxColor, tableGridColor;
    // A VARIANT_BOOL is a 16-bit integer with -1 for true, which is why the constants below hold
    // -1 and the record writes it with I2.
    VARIANT_BOOL drawGrid;
    OLE_COLOR backGroundColor, textColor;
    double originX, originY;
    LONG tableBoxLineWidth;
    VARIANT_BOOL isCenterCoordinate;
    LONG centerLineColor;
    VARIANT_BOOL drawLaserPoint;
    SHORT frameType;
    VARIANT_BOOL drawFrameGrid, drawText;
    double textSize;
    // Compares member by member, doubles exactly. That works because the test values 5.0, 8.5,
    // -12.5 and 7.25 have exact binary forms and are only stored, not computed with.
    friend bool operator==(const Settings&, const Settings&) = default;
};

const Settings kBackGroundDefaults{800, 600, 50, 50,      0,  13224393, -1, 16777215, 0,  0,
                                   0,   2,   0,  2039583, -1, 0,        -1, -1,       5.0};
// Differs from the defaults in every field, so a setter, getter or record field that is skipped
// leaves a visible difference. Keep it so when adding a field.
const Settings kOthers{1200, 900, 25, 40,       0x123456, 0x654321, 0, 0x00FF00, 0x0000FF, -12.5,
                       7.25, 3,   -1, 0x0A0B0C, 0,        2,        0, 0,        8.5};

// Starts from zeros and lets each getter fill its own field. A new setting has to be added here,
// in SetSettings and in ExpectedRecord, or the comparisons will not cover it.
Settings SettingsOf(IBackGround* b) {
    Settings s{};
    b->get_BackWidth(&s.backWidth);
    b->get_BackHeight(&s.backHeight);
    b->get_GridWidth(&s.gridWidth);
    b->get_GridHeight(&s.gridHeight);
    b->get_TableBoxColor(&s.tableBoxColor);
    b->get_TableGridColor(&s.tableGridColor);
    b->get_DrawGrid(&s.drawGrid);
    b->get_BackGroundColor(&s.backGroundColor);
    b->get_TextColor(&s.textColor);
    EXPECT_EQ(b->GetOrignPosition(&s.originX, &s.originY), S_OK);
    b->get_TableBoxLineWidth(&s.tableBoxLineWidth);
    b->get_IsCenterCoordinate(&s.isCenterCoordinate);
    b->get_CenterLineColor(&s.centerLineColor);
    b->get_DrawLaserPoint(&s.drawLaserPoint);
    b->get_FrameType(&s.frameType);
    b->get_DrawFrameGrid(&s.drawFrameGrid);
    b->get_DrawText(&s.drawText);
    b->get_TextSize(&s.textSize);
    return s;
}

void SetSettings(IBackGround* b, const Settings& s) {
    b->put_BackWidth(s.backWidth);
    b->put_BackHeight(s.backHeight);
    b->put_GridWidth(s.gridWidth);
    b->put_GridHeight(s.gridHeight);
    b->put_TableBoxColor(s.tableBoxColor);
    b->put_TableGridColor(s.tableGridColor);
    b->put_DrawGrid(s.drawGrid);
    b->put_BackGroundColor(s.backGroundColor);
    b->put_TextColor(s.textColor);
    b->SetOrignPosition(s.originX, s.originY);
    b->put_TableBoxLineWidth(s.tableBoxLineWidth);
    b->put_IsCenterCoordinate(s.isCenterCoordinate);
    b->put_CenterLineColor(s.centerLineColor);
    b->put_DrawLaserPoint(s.drawLaserPoint);
    b->put_FrameType(s.frameType);
    b->put_DrawFrameGrid(s.drawFrameGrid);
    b->put_DrawText(s.drawText);
    b->put_TextSize(s.textSize);
}

// The record as the settings' order gives it, ending after `blocks` extension blocks.
Bytes ExpectedRecord(const Settings& s, int blocks = 3) {
    // Writes the bytes field by field from the struct, without using the object under test, so
    // that an error made alike in its writer and reader cannot hide.
    auto stream = com::CreateMemoryStream();
    ux::RecordWriter w(stream.Get());
    w.I4(s.backWidth).I4(s.backHeight).I4(s.gridWidth).I4(s.gridHeight);
    w.I4(static_cast<LONG>(s.tableBoxColor)).I4(static_cast<LONG>(s.tableGridColor)).I2(s.drawGrid);
    w.I4(static_cast<LONG>(s.backGroundColor)).I4(static_cast<LONG>(s.textColor)).R8(s.originX).R8(s.originY);
    // The conditions add up: with blocks = 2 the base fields and the first two blocks are written,
    // each block behind its own MoreBlocks, and End then closes the record where an early ending
    // would be.
    if (blocks >= 1) w.MoreBlocks().I4(s.tableBoxLineWidth).I2(s.isCenterCoordinate).I4(s.centerLineColor);
    if (blocks >= 2) w.MoreBlocks().I2(s.drawLaserPoint);
    if (blocks >= 3) w.MoreBlocks().I2(s.frameType).I2(s.drawFrameGrid).I2(s.drawText).R8(s.textSize);
    w.End();
    return com::ReadAllBytes(stream.Get());
}

TEST(BackGround, StartsWithItsDefaultsAndItsOwnSymbols) {
    auto b = MakeBackGround();
    EXPECT_EQ(SettingsOf(b.Get()), kBackGroundDefaults);

    com::ComPtr<IUxSymbol> grid, laser;
    ASSERT_EQ(b->get_GridSymbol(grid.Put()), S_OK);
    ASSERT_EQ(b->GetLaserSymbol(laser.Put()), S_OK);
    // The line type is a property of the grid symbol and not a field of Settings, so it is checked
    // separately, here and after the switch to centre mode.
    SymbolLineType lineType{};
    grid->get_LineType(&lineType);
    EXPECT_EQ(lineType, SymLS_DASH);
    SymbolRasterOpCode rop{};
    OLE_COLOR colour = 0;
    double size = 0;
    laser->get_RasterMode(&rop);
    laser->get_PointColor(&colour);
    laser->get_PointSize(&size);
    EXPECT_EQ(rop, SymR2_NOTXORPEN);
    EXPECT_EQ(colour, kRed);
    EXPECT_EQ(size, 3.0);

    EXPECT_EQ(b->get_GridSymbol(nullptr), E_POINTER);
    EXPECT_EQ(b->GetLaserSymbol(nullptr), E_POINTER);
    EXPECT_EQ(b->get_BackWidth(nullptr), E_POINTER);
    double x = 0;
    // A missing output here is answered with E_INVALIDARG, unlike the single-value getters above,
    // which answer E_POINTER.
    EXPECT_EQ(b->GetOrignPosition(&x, nullptr), E_INVALIDARG);
}

TEST(BackGround, SettersStoreAnyValueAndCentreModeSetsItsThreeValues) {
    auto b = MakeBackGround();
    SetSettings(b.Get(), kOthers);
    EXPECT_EQ(SettingsOf(b.Get()), kOthers);

    auto centred = MakeBackGround();
    ASSERT_EQ(centred->SetCenterCoordinateMode(), S_OK);
    // Beginning with the defaults and changing two fields also proves that centre mode leaves the
    // other settings alone. The outline goes from 2 to 1; the third value is the grid's line type,
    // from dash to dot, checked below.
    Settings expected = kBackGroundDefaults;
    expected.isCenterCoordinate = VARIANT_TRUE;
    expected.tableBoxLineWidth = 1;
    EXPECT_EQ(SettingsOf(centred.Get()), expected);
    com::ComPtr<IUxSymbol> grid;
    centred->get_GridSymbol(grid.Put());
    SymbolLineType lineType{};
    grid->get_LineType(&lineType);
    EXPECT_EQ(lineType, SymLS_DOT);
}

TEST(BackGroundRecord, HoldsEverySettingInItsBlocks) {
    auto b = MakeBackGround();
    EXPECT_EQ(RecordOf(b.Get()), ExpectedRecord(kBackGroundDefaults));
    SetSettings(b.Get(), kOthers);
    const Bytes record = RecordOf(b.Get());
    EXPECT_EQ(record, ExpectedRecord(kOthers));
    // Reads the bytes into another object, so the values can only have come from the record and
    // not from the object that wrote it.
    EXPECT_EQ(SettingsOf(ReadBack(CLSID_BackGround, record).As<IBackGround>().Get()), kOthers);
}

TEST(BackGroundRecord, ARecordEndingEarlyLeavesTheLaterBlocksAsTheyWere) {
    // The object holds kOthers and the record holds the defaults, so each field tells where its
    // value came from. With blocks = 1 the outline width goes from 3 to 2, while the text size,
    // which belongs to the third block, stays 8.5.
    for (int blocks = 0; blocks <= 3; ++blocks) {
        auto b = MakeBackGround();
        SetSettings(b.Get(), kOthers);
        auto stream = com::CreateMemoryStream(ExpectedRecord(kBackGroundDefaults, blocks));
        ASSERT_EQ(b.As<IPersistObject>()->Read(stream.Get(), 1000), S_OK) << blocks;
        // The reader has to consume the record to its last byte, however early it ends; otherwise
        // whatever follows in the same stream would be read from the wrong place.
        EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u) << blocks;
        Settings expected = kOthers;
        const Settings& d = kBackGroundDefaults;
        expected.backWidth = d.backWidth, expected.backHeight = d.backHeight;
        expected.gridWidth = d.gridWidth, expected.gridHeight = d.gridHeight;
        expected.tableBoxColor = d.tableBoxColor, expected.tableGridColor = d.tableGridColor;
        expected.drawGrid = d.drawGrid, expected.backGroundColor = d.backGroundColor;
        expected.textColor = d.textColor, expected.originX = d.originX, expected.originY = d.originY;
        if (blocks >= 1) {
            expected.tableBoxLineWidth = d.tableBoxLineWidth, expected.isCenterCoordinate = d.isCenterCoordinate;
            expected.centerLineColor = d.centerLineColor;
        }
        if (blocks >= 2) expected.drawLaserPoint = d.drawLaserPoint;
        if (blocks >= 3) {
            expected.frameType = d.frameType, expected.drawFrameGrid = d.drawFrameGrid;
            expected.drawText = d.drawText, expected.textSize = d.textSize;
        }
        EXPECT_EQ(SettingsOf(b.Get()), expected) << blocks;
    }
}

TEST(BackGroundRecord, ACutRecordFailsAndChangesNothing) {
    auto source = MakeBackGround();
    SetSettings(source.Get(), kOthers);
    // The target holds the defaults and the cut records come from kOthers, which differs in every
    // field, so a value applied before the failure can be told from an untouched one.
    core_test::ExpectTruncatedRecordsFail(MakeBackGround().Get(), RecordOf(source.Get()));
}

// --- Drawing ---

// The default display on an 800 x 600 image: the map point (x, y) is at the device point
// ((x + 100) * 2/3, (750 - y) * 2/3).
class BackGroundDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        gdi_test::EnsureGuiApplication();
        display->put_hdc(canvas.Handle());
        display->get_DisplayTransform(transform.Put());
    }
    // The cast drops the fraction: DevX(0) is 800 * 100 / 1200 = 66.67, so column 66, and
    // DevX(800) is 600. DevY(0) is 500 and DevY(600) is 100, as map y runs upwards and rows run
    // down.
    static int DevX(double x) { return static_cast<int>(800.0 * (x + 100) / 1200); }
    static int DevY(double y) { return static_cast<int>(600.0 * (750 - y) / 900); }
    void Draw() { ASSERT_EQ(background->Draw(display.Get()), S_OK); }
    // Outline and labels are on by default and would add ink of their own to the pixel counts, so
    // they are turned off.
    void GridOnly() {
        background->put_DrawFrameGrid(VARIANT_FALSE);
        background->put_DrawText(VARIANT_FALSE);
    }
    // Distinct columns (rows) with a pixel of the colour within the band of rows (columns).
    std::set<int> ColumnsWith(gdi::COLORREF colour, int top, int bottom) const {
        // The set merges the hits of all rows in the band, so a dashed line counts once even if
        // some rows fall into its gaps. Both ends of the band are included.
        std::set<int> columns;
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < 800; ++x)
                if (canvas.At(x, y) == colour) columns.insert(x);
        return columns;
    }
    std::set<int> RowsWith(gdi::COLORREF colour, int left, int right) const {
        std::set<int> rows;
        for (int x = left; x <= right; ++x)
            for (int y = 0; y < 600; ++y)
                if (canvas.At(x, y) == colour) rows.insert(y);
        return rows;
    }
    // Counts neighbouring pixels of the colour down one column and starts again at any other
    // colour, which gives the length of the longest dash or dot.
    int LongestRun(gdi::COLORREF colour, int column, int top, int bottom) const {
        int longest = 0, run = 0;
        for (int y = top; y <= bottom; ++y) {
            run = canvas.At(column, y) == colour ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    }

    // Members are destroyed in reverse order, so the canvas declared first outlives the display
    // that was given its handle.
    Canvas canvas{800, 600};
    com::ComPtr<IDisplay> display = Make<IDisplay>(CLSID_Display);
    com::ComPtr<IDisplayTransformation> transform;
    BackGroundPtr background = MakeBackGround();
};

TEST_F(BackGroundDrawing, TheDefaultGridHas17VerticalAnd13HorizontalLinesWhereTheTableIs) {
    GridOnly();
    Draw();
    std::set<int> expectedColumns, expectedRows;
    // 800 / 50 = 16 steps need 17 lines, as both edges carry one; 600 / 50 = 12 steps need 13.
    for (int i = 0; i <= 16; ++i) expectedColumns.insert(DevX(50 * i));
    for (int k = 0; k <= 12; ++k) expectedRows.insert(DevY(50 * k));
    // Between two horizontal lines only the vertical ones cross, and the other way round.
    EXPECT_EQ(ColumnsWith(kGridGrey, DevY(100) + 1, DevY(50) - 1), expectedColumns);
    // The band is columns 101 to 132, strictly between the vertical lines at 100 and 133.
    // Including a line's own column would add rows from its dashes.
    EXPECT_EQ(RowsWith(kGridGrey, DevX(50) + 1, DevX(100) - 1), expectedRows);
    // Fixed numbers guard the helpers themselves: if DevX or DevY changed together with the
    // drawing, the set comparisons alone might still agree.
    EXPECT_EQ(*expectedColumns.begin(), 66);
    EXPECT_EQ(*expectedRows.rbegin(), 500);
    // Dashed lines, and nothing outside the table.
    EXPECT_EQ(LongestRun(kGridGrey, DevX(100), DevY(600), DevY(0)), 18);
    // The table begins at column 66 and row 100, so all rows above it and all columns to its left
    // must stay white.
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 799, DevY(600) - 1), 0);
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, DevX(0) - 1, 599), 0);
}

TEST_F(BackGroundDrawing, TheDefaultPictureHasTheOutlineAndLabelsBesideTheTable) {
    Draw();
    // The outline, two pixels wide, over the table's edges.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {DevX(0), 300}, {DevX(800), 300}, {300, DevY(0)}, {300, DevY(600)}, {DevX(0), DevY(0)}})
        EXPECT_EQ(canvas.At(x, y), kBlack) << x << "," << y;
    // Labels every 100 mm (about 40 pixels apart with a grid step of 33 pixels), centred under the
    // table 3 mm below it, and right of nothing else.
    const int labelTop = DevY(-3);
    // A label needs more than 5 inked pixels in its box, so a stray dot does not pass for one. The
    // second check looks halfway to the next label, where a label at each 50 mm grid line would
    // show.
    for (int a = 0; a <= 800; a += 100) {
        EXPECT_GT(canvas.CountNot(kWhite, DevX(a) - 10, labelTop, DevX(a) + 10, labelTop + 14), 5) << "x label " << a;
        EXPECT_EQ(canvas.CountNot(kWhite, DevX(a + 50) - 4, labelTop, DevX(a + 50) + 4, labelTop + 14), 0)
            << "between x labels " << a;
    }
    // Along y every 100 mm, right-aligned 3 mm left of the table on the baseline.
    const int labelRight = DevX(-3);
    // The box extends 20 pixels left from the labels' right end and 12 rows up from the baseline,
    // matching the alignment described above.
    for (int a = 0; a <= 600; a += 100) {
        EXPECT_GT(canvas.CountNot(kWhite, labelRight - 20, DevY(a) - 12, labelRight, DevY(a)), 5) << "y label " << a;
        EXPECT_EQ(canvas.CountNot(kWhite, labelRight - 20, DevY(a + 50) - 6, labelRight, DevY(a + 50)), 0)
            << "between y labels " << a;
    }
    // With DevY(0) = 500 and DevY(-3) = 502 this strip is the single row 501, so the two-pixel
    // outline must not spill below the table's edge.
    EXPECT_EQ(canvas.CountNot(kWhite, labelRight + 1, DevY(0) + 1, 799, labelTop - 1), 0) << "nothing else below";
}

TEST_F(BackGroundDrawing, LabelsFollowTheGridsOnScreenSpacing) {
    // 100 pixels per 50 mm grid step: a label at every grid line, reading 0, 50, 100 ... 800; the
    // same with the x axis mirrored.
    for (const VARIANT_BOOL mirrored : {VARIANT_FALSE, VARIANT_TRUE}) {
        // The visible 850 mm by 100 mm on 1700 x 200 pixels give 2 pixels per millimetre along
        // both axes. The frame is set as well because this canvas is not 800 x 600.
        Canvas fresh(1700, 200);
        display->put_hdc(fresh.Handle());
        transform->SetFrame(0, 1700, 0, 200);
        transform->SetVisibleBounds(-25, 825, -50, 50);
        transform->put_XReverseDirection(mirrored);
        background->put_DrawGrid(VARIANT_FALSE);
        background->put_DrawFrameGrid(VARIANT_FALSE);
        Draw();
        double left = 0, y = 0, right = 0;
        transform->FromMapPoint(0, -3, &left, &y);
        transform->FromMapPoint(800, -3, &right, &y);
        ASSERT_NEAR(std::fabs(right - left), 1600, 1e-6);
        // Mirroring puts map x = 800 left of x = 0, so the expected positions are counted from the
        // zero label in whichever direction the axis runs: 2 pixels per millimetre, 100 for each
        // step of 50.
        const int direction = right > left ? 1 : -1;
        for (int a = 0; a <= 800; a += 50) {
            const int x = static_cast<int>(left) + direction * a * 2;
            EXPECT_GT(fresh.CountNot(kWhite, x - 10, int(y), x + 10, int(y) + 14), 5) << mirrored << " " << a;
            EXPECT_EQ(fresh.CountNot(kWhite, x + 40, int(y), x + 60, int(y) + 14), 0) << mirrored << " " << a;
        }
    }
}

// Draws the text as the device context draws it alone at a device point.
void DrawAlone(Canvas& alone, const char* text, unsigned align, int x, int y) {
    // Transparent mode leaves the pixels between the glyph strokes untouched, so the reference
    // holds nothing but the text.
    alone.dc.SetBkMode(gdi::TRANSPARENT);
    alone.dc.SetTextAlign(align);
    alone.dc.TextOut(x, y, text);
}

// Compares exact colours and includes the box's edges. Two blank boxes also count as equal, so a
// caller has to prove separately that there is ink.
bool SameInk(const Canvas& a, const Canvas& b, int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

TEST_F(BackGroundDrawing, LabelsReadMillimetresAndTheUnitStandsBesideTheFirst) {
    background->put_DrawGrid(VARIANT_FALSE);
    background->put_DrawFrameGrid(VARIANT_FALSE);
    Draw();
    // Three pixels per millimetre at 96 pixels per inch: the x labels hang 3 mm below the table, or
    // a pixel clear of the laser marker (3 pixels each way) where 3 mm is less.
    double x = 0, y = 0, edge = 0;
    transform->FromMapPoint(300, 0, &x, &edge);
    transform->FromMapPoint(300, -3, &x, &y);
    // The table's edge maps to row 500 and the 3 mm gap to row 502. The marker's 3 pixels plus one
    // clear pixel ask for row 504, which is the larger and wins.
    const int labelX = static_cast<int>(x), labelTop = static_cast<int>(std::max(y, edge + 4.0));
    Canvas label(800, 600);
    DrawAlone(label, "300", gdi::TA_CENTER | gdi::TA_TOP, labelX, labelTop);
    EXPECT_TRUE(SameInk(canvas, label, labelX - 20, labelTop, labelX + 20, labelTop + 14));
    transform->FromMapPoint(0, -3, &x, &y);
    ASSERT_LT(y, edge + 4.0) << "the marker's reach, not the gap, places the labels here";
    gdi::SIZE zero{};
    ASSERT_TRUE(canvas.dc.GetTextExtentPoint32("0", &zero));
    // The "0" is centred on the table's left edge, so its left side lies half its width from
    // there; "mm" ends 3 pixels before that.
    const int unitRight = static_cast<int>(x) - zero.cx / 2 - 3;
    Canvas unit(800, 600);
    DrawAlone(unit, "mm", gdi::TA_RIGHT | gdi::TA_TOP, unitRight, labelTop);
    // The box ends at unitRight + 2, one pixel short of where the "0" begins, so the neighbouring
    // label cannot disturb the comparison.
    EXPECT_TRUE(SameInk(canvas, unit, unitRight - 30, labelTop, unitRight + 2, labelTop + 14));
    // Rules out that both boxes matched only because they were empty.
    EXPECT_GT(canvas.CountNot(kWhite, unitRight - 30, labelTop, unitRight, labelTop + 14), 5);
}

// The head at a corner of the table (at home), under a marker wider than the labels' gap: no label
// has a pixel under the marker, and none moves with it, for the marker sizes the views use.
TEST_F(BackGroundDrawing, TheLabelsStandClearOfTheLaserMarkerAtTheTablesCorners) {
    background->put_DrawGrid(VARIANT_FALSE);
    background->put_DrawFrameGrid(VARIANT_FALSE);
    background->put_DrawLaserPoint(VARIANT_FALSE);
    com::ComPtr<IUxSymbol> marker;
    ASSERT_EQ(background->GetLaserSymbol(marker.Put()), S_OK);
    for (const double halfSize : {3.0, 8.0, 12.0}) {
        // The size is changed on the symbol the background handed out, so the labels must take
        // their distance from its current size at each draw.
        ASSERT_EQ(marker->put_PointSize(halfSize), S_OK);
        Canvas fresh(800, 600);
        display->put_hdc(fresh.Handle());
        Draw();
        // Three corners are enough to cover the labels: they run along the left and bottom sides,
        // so none stands at the upper right corner.
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 600}, {0, 0}, {800, 0}}) {
            const int r = static_cast<int>(halfSize);
            EXPECT_EQ(fresh.CountNot(kWhite, DevX(x) - r, DevY(y) - r, DevX(x) + r, DevY(y) + r), 0)
                << "a label under a marker " << halfSize << " pixels each way at " << x << "," << y;
        }
        // The labels are there, beside the corner.
        EXPECT_GT(fresh.CountNot(kWhite, DevX(0) - 40, DevY(600) - 14, DevX(0) - 1, DevY(600)), 5) << halfSize;
        // The largest marker reaches 12 pixels down, to row 512. The box runs from row 501 to 530,
        // so a label pushed below the marker is still found.
        EXPECT_GT(fresh.CountNot(kWhite, DevX(0) - 8, DevY(0) + 1, DevX(0) + 8, DevY(0) + 30), 5) << halfSize;
    }
}

// The four flags say which table edges must be black for the frame type: 0 draws all four, 1 the
// left and bottom, 2 the right and top, 3 none.
struct FrameCase {
    SHORT frameType;
    bool left, bottom, right, top;
};

TEST_F(BackGroundDrawing, TheFrameTypeChoosesOutlineAxesOrNothing) {
    const FrameCase cases[] = {{0, true, true, true, true},
                               {1, true, true, false, false},
                               {2, false, false, true, true},
                               {3, false, false, false, false}};
    for (const FrameCase& c : cases) {
        Canvas fresh(800, 600);
        display->put_hdc(fresh.Handle());
        background->put_DrawGrid(VARIANT_FALSE);
        background->put_DrawText(VARIANT_FALSE);
        background->put_FrameType(c.frameType);
        Draw();
        // Comparing two truth values checks both ways: an expected edge has to be there and an
        // unexpected one must be missing. The probes lie away from the corners, where two edges
        // would meet.
        EXPECT_EQ(fresh.At(DevX(0), 300) == kBlack, c.left) << c.frameType;
        EXPECT_EQ(fresh.At(300, DevY(0)) == kBlack, c.bottom) << c.frameType;
        EXPECT_EQ(fresh.At(DevX(800), 300) == kBlack, c.right) << c.frameType;
        EXPECT_EQ(fresh.At(300, DevY(600)) == kBlack, c.top) << c.frameType;
        // Grid and labels are off too, so with no frame the whole canvas must stay white, not just
        // the four probes.
        if (c.frameType == 3) {
            EXPECT_TRUE(fresh.NotColor(kWhite).empty());
        }
    }
}

TEST_F(BackGroundDrawing, AxesEndInArrowheads) {
    background->put_DrawGrid(VARIANT_FALSE);
    background->put_DrawText(VARIANT_FALSE);
    background->put_FrameType(1);
    Draw();
    // Three pixels per millimetre at 96 pixels per inch: the heads reach 3 pixels across the axis
    // and 6 along it, at the top of the y axis and the right end of the x axis.
    const int x1 = DevX(0), y1 = DevY(0), x2 = DevX(800), y2 = DevY(600);
    // With the y axis ending at (66, 100) and the x axis at (600, 500), the heads are probed at
    // (63, 106), (69, 106), (594, 497) and (594, 503).
    EXPECT_EQ(canvas.At(x1 - 3, y2 + 6), kBlack);
    EXPECT_EQ(canvas.At(x1 + 3, y2 + 6), kBlack);
    EXPECT_EQ(canvas.At(x2 - 6, y1 - 3), kBlack);
    EXPECT_EQ(canvas.At(x2 - 6, y1 + 3), kBlack);
    // The corner opposite the origin, at (594, 106), belongs to neither axis and stays white.
    EXPECT_EQ(canvas.At(x2 - 6, y2 + 6), kWhite);
}

TEST_F(BackGroundDrawing, CentreModeDrawsADottedGridACrossHairAndAThinOutlineWithoutLabels) {
    background->SetCenterCoordinateMode();
    // This is the middle of the 800 x 600 table, so the centred table covers the same map area as
    // the normal one and DevX and DevY still give its edges.
    background->SetOrignPosition(400, 300);
    Draw();
    // The grid lines lie where the normal table's do; the cross-hair runs through the centre.
    const int centreX = DevX(400), centreY = DevY(300);
    std::set<int> gridColumns;
    // Lines are counted outwards from the centre. Step 0 is left out because the cross-hair runs
    // there in its own colour, and the two lines at step 8 fall on the edges, where the outline
    // covers them. That leaves 14 columns.
    for (int i = 1; i <= 8; ++i) {
        gridColumns.insert(DevX(400 + 50 * i));
        gridColumns.insert(DevX(400 - 50 * i));
    }
    gridColumns.erase(DevX(0));
    gridColumns.erase(DevX(800));
    EXPECT_EQ(ColumnsWith(kGridGrey, DevY(350) + 1, DevY(300) - 1), gridColumns);
    // The dots are 3 pixels long, against 18 for the dashes of the normal grid.
    EXPECT_EQ(LongestRun(kGridGrey, DevX(100), DevY(350) + 2, DevY(300) - 2), 3) << "dotted";
    EXPECT_GT(canvas.CountNot(kWhite, centreX, 150, centreX, 450), 0);
    EXPECT_EQ(ColumnsWith(kCrossHairGrey, DevY(350) + 1, DevY(300) - 1), std::set<int>{centreX});
    EXPECT_EQ(RowsWith(kCrossHairGrey, DevX(50) + 1, DevX(100) - 1), std::set<int>{centreY});
    // A one-pixel outline.
    EXPECT_EQ(canvas.At(DevX(0), 300), kBlack);
    // Row 300 is also the cross-hair's row, so the neighbours may carry its grey; they are
    // therefore tested for not being black instead of for being white.
    EXPECT_NE(canvas.At(DevX(0) + 1, 300), kBlack);
    EXPECT_NE(canvas.At(DevX(0) - 1, 300), kBlack);
    // No labels.
    EXPECT_EQ(canvas.CountNot(kWhite, 0, DevY(0) + 1, 799, 599), 0);
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, DevX(0) - 1, 599), 0);
}

TEST_F(BackGroundDrawing, GridSpacingsOfZeroOrBelowDrawNoLinesOrLabelsAlongThatAxis) {
    for (const LONG spacing : {0, -50}) {
        Canvas fresh(800, 600);
        display->put_hdc(fresh.Handle());
        background->put_DrawFrameGrid(VARIANT_FALSE);
        background->put_GridWidth(spacing);
        background->put_GridHeight(50);
        Draw();
        EXPECT_TRUE(ColumnsWith(kGridGrey, DevY(100) + 1, DevY(50) - 1).empty()) << spacing;
        EXPECT_EQ(fresh.CountNot(kWhite, DevX(0), DevY(-3), 799, 599), 0) << "no x labels " << spacing;
        // The height spacing is still 50, so the labels along y remain: an unusable spacing
        // switches off its own axis and not the other.
        EXPECT_GT(fresh.CountNot(kWhite, 0, 0, DevX(0) - 1, 599), 0) << "y labels " << spacing;
    }
}

TEST_F(BackGroundDrawing, ATinyGridOnAHugeTableDrawsAtMostALineAPixel) {
    // Two billion still fits a 32-bit LONG, whose maximum is 2147483647. With a 1 mm grid that
    // means two billion steps per axis, far too many to draw one by one: at 2.4e9 mm across 800
    // pixels, about 3 million steps share a pixel.
    background->put_BackWidth(2000000000);
    background->put_BackHeight(2000000000);
    background->put_GridWidth(1);
    background->put_GridHeight(1);
    background->put_DrawFrameGrid(VARIANT_FALSE);
    transform->SetBounds(0, 2e9, 0, 2e9);
    transform->SetVisibleBounds(-2e8, 2.2e9, -2e8, 2.2e9);
    Draw();
    // The lines lie closer than a pixel: the table is covered by their dashes (the gaps of the
    // last lines drawn are painted with the background colour); around it nothing is drawn.
    double left = 0, top = 0, right = 0, bottom = 0;
    transform->FromMapPoint(0, 2e9, &left, &top);
    transform->FromMapPoint(2e9, 0, &right, &bottom);
    // Counts the pixels strictly inside the table's edges, the same range the next check covers,
    // which is what makes the 70 percent threshold comparable.
    const int area = (int(right) - int(left) - 1) * (int(bottom) - int(top) - 1);
    EXPECT_GT(canvas.CountNot(kWhite, int(left) + 1, int(top) + 1, int(right) - 1, int(bottom) - 1), area * 7 / 10);
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 799, int(top) - 1), 0);
    EXPECT_EQ(canvas.CountNot(kWhite, int(right) + 1, 0, 799, int(bottom)), 0);
}

TEST_F(BackGroundDrawing, AtHighZoomTheTableEdgesStayOnTheirLines) {
    // Turning the outline back on after GridOnly leaves just the labels off.
    GridOnly();
    background->put_DrawFrameGrid(VARIANT_TRUE);
    // Two millimetres across the window around the table's corner: the far corners map hundreds of
    // thousands of pixels away.
    transform->SetVisibleBounds(-1, 1, -0.75, 0.75);
    Draw();
    // Two millimetres across 800 pixels is 400 pixels per millimetre, with the table's corner at
    // (400, 300) and the far edge 320000 pixels away. The left edge must run straight up column
    // 400 and the bottom edge along row 300.
    EXPECT_EQ(canvas.At(400, 10), kBlack);
    EXPECT_EQ(canvas.At(400, 290), kBlack);
    EXPECT_EQ(canvas.At(790, 300), kBlack);
    // The white probes lie left of the table, inside it and below it. The one inside is clear
    // because the next grid line is 50 mm, or 20000 pixels, away.
    EXPECT_EQ(canvas.At(200, 200), kWhite);
    EXPECT_EQ(canvas.At(600, 100), kWhite);
    EXPECT_EQ(canvas.At(600, 500), kWhite);
}

TEST_F(BackGroundDrawing, DrawingLeavesTheContextAsItWasAndANullDisplayDoesNothing) {
    // Pen, alignment and text colour are set to unusual values first, so that putting back plain
    // defaults after drawing would not pass for restoring them.
    canvas.dc.SelectObject(gdi::CreatePen(gdi::PS_DOT, 0, kRed));
    canvas.dc.SetTextAlign(gdi::TA_BOTTOM);
    canvas.dc.SetTextColor(kRed);
    Draw();
    EXPECT_EQ(canvas.dc.GetCurrentPen(), gdi::CreatePen(gdi::PS_DOT, 0, kRed));
    EXPECT_EQ(canvas.dc.GetTextAlign(), gdi::TA_BOTTOM);
    EXPECT_EQ(canvas.dc.GetTextColor(), kRed);
    EXPECT_EQ(canvas.dc.GetBkMode(), gdi::OPAQUE);
    EXPECT_EQ(background->Draw(nullptr), S_OK);
    EXPECT_EQ(background->SetLaserPosition(nullptr, 1, 2), S_OK);
}

// --- The laser marker ---

class LaserMarker : public BackGroundDrawing {
protected:
    void SetUp() override {
        BackGroundDrawing::SetUp();
        // The display now has two targets: its own context, still the fixture's canvas, and this
        // window, on which a moved laser is shown at once.
        display->put_hWnd(window.Handle());
        background->GetLaserSymbol(laser.Put());
    }
    // The marker as the view's redraw shows it.
    void ShowAt(Canvas& on, double x, double y) {
        // The display's context is put back after the point is drawn, so a later move starts with
        // the fixture's canvas bound, as the last checks of the first test expect.
        OLE_HANDLE previous = 0;
        display->get_hdc(&previous);
        display->put_hdc(on.Handle());
        display->DrawPoint(core_test::MakePoint(x, y).Get(), laser.Get(), nullptr, 0, 0);
        display->put_hdc(previous);
    }

    CanvasWindow window{800, 600};
    com::ComPtr<IUxSymbol> laser;
};

TEST_F(LaserMarker, MovingTheLaserErasesTheOldMarkerAndShowsTheNewOne) {
    const QImage blank = window.canvas.image.copy();
    // The move inverts pixels at the old place, so a marker has to be there first. In the NOTXOR
    // mode red on white gives red, and red on that red gives white again, which erases it.
    ShowAt(window.canvas, 0, 0);
    ASSERT_GT(window.canvas.CountNot(kWhite, DevX(0) - 4, DevY(0) - 4, DevX(0) + 4, DevY(0) + 4), 0);
    ASSERT_EQ(background->SetLaserPosition(display.Get(), 100, 100), S_OK);
    EXPECT_EQ(window.canvas.CountNot(kWhite, DevX(0) - 4, DevY(0) - 4, DevX(0) + 4, DevY(0) + 4), 0);
    EXPECT_EQ(window.canvas.At(DevX(100), DevY(100)), kRed);

    // Showing the marker at the new place by hand and moving back restores the blank picture
    // there, and the display draws on its own context again afterwards.
    Canvas expected(800, 600);
    // Holds one marker at the new place and nothing else, so comparing whole images also catches
    // leftovers of the old marker anywhere in the window.
    ShowAt(expected, 100, 100);
    EXPECT_EQ(window.canvas.image, expected.image);
    // Moving back erases the marker at (100, 100) and draws one at (0, 0); the ShowAt that follows
    // inverts that one away, leaving the blank picture.
    background->SetLaserPosition(display.Get(), 0, 0);
    ShowAt(window.canvas, 0, 0);
    EXPECT_EQ(window.canvas.image, blank);
    OLE_HANDLE hdc = 0;
    display->get_hdc(&hdc);
    EXPECT_EQ(hdc, canvas.Handle());
    // Two moves took the window's context twice and handed it back twice; a missing return would
    // leave the counts unequal.
    EXPECT_EQ(window.taken, 2);
    EXPECT_EQ(window.handedBack, 2);
    // The fixture's canvas stays white, so the moves drew on the window and not on the display's
    // own context.
    EXPECT_TRUE(canvas.NotColor(kWhite).empty());
}

TEST_F(LaserMarker, WithoutAWindowTheMarkerMovesForTheNextRedraw) {
    display->put_hWnd(0);
    // There is no window to draw on, yet the new position must be remembered. ShowAt then stands
    // for the redraw that puts the marker at (50, 50).
    ASSERT_EQ(background->SetLaserPosition(display.Get(), 50, 50), S_OK);
    display->put_hWnd(window.Handle());
    ShowAt(window.canvas, 50, 50);
    background->SetLaserPosition(display.Get(), 100, 100);
    // Only a remembered (50, 50) makes this move erase the right marker; with a stale position it
    // would stay and another place would be inverted instead.
    EXPECT_EQ(window.canvas.CountNot(kWhite, DevX(50) - 4, DevY(50) - 4, DevX(50) + 4, DevY(50) + 4), 0);
    EXPECT_EQ(window.canvas.At(DevX(100), DevY(100)), kRed);
}

}  // namespace
