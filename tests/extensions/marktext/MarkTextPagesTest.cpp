// The mark text's four pages on the real attribute bar, with the text in a drawing: the rows and
// their order, each edit with its threshold and follow-up, the refreshes that must not move the
// text, a locked layer, and the lines of a text file added to the list.
#include <gtest/gtest.h>

#include <QFileDialog>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/ModalRunner.h"
#include "tests/commands/base/DrawingFixture.h"
#include "tests/support/RealAttribBar.h"
#include "tests/support/TempFolder.h"

namespace {

using marrowby::Box;
using marrowby::UxDbMarkText;

// Drives the property pages of a mark text through the same entry the bar uses, OnDataChange, and
// compares the results in the text's fields, in the rows the bar shows and in the change type held
// by the map. Bind must come before Edit, Row or Bound, since it creates the text and the bar they
// work on; calling it again starts over with a new text. SetUp starts the modal script so that
// dialogs can be answered without a user. TearDown stops it and drops the bar before the drawing
// goes.
class MarkTextPages : public kestrix_test::DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        ui::ModalScript::Instance().Start();
    }
    void TearDown() override {
        ui::ModalScript::Instance().Stop();
        bar_.reset();
        DrawingFixture::TearDown();
    }

    // A text of DejaVu Sans in the drawing on `layer`, bound to the bar.
    UxDbMarkText& Bind(const std::string& text = "AB", IUxLayer* layer = nullptr) {
        mark_ = com::MakeObject<UxDbMarkText>();
        mark_->Settings().FontType = 0;
        mark_->Settings().DefaultName = "DejaVu Sans";
        // The RECTWIDTH case in the edit table expects this value back after an entry that is too
        // small.
        mark_->Settings().ExtendX = 1000.0;
        mark_->Text().bVariant = 0;
        mark_->Text().Text = text;
        mark_->Regenerate();
        // Without a layer the text goes on the open one; the test of the locked layer passes its
        // own.
        AddEntity(mark_.Get(), layer ? layer : open_.Get());
        mark_->SetRefApplication(app_.Get());
        bar_ = std::make_unique<testing_support::RealAttribBar>();
        bar_->Bind(mark_.Get());
        // Cleared last, so that Change reports what the test's own edits mark and not the setting
        // up.
        map_->put_MapChangeType(ChangeType_No);
        return *mark_;
    }
    // Event 0 is an edit of one row, named by page and code. The refresh events used further down
    // carry null strings instead.
    HRESULT Edit(const std::string& page, const std::string& code, const std::string& value) {
        return mark_->OnDataChange(0, com::Bstr::FromUtf8(page).Get(), com::Bstr::FromUtf8(code).Get(),
                                   com::Bstr::FromUtf8(value).Get());
    }
    std::string Row(const std::string& page, const std::string& code) const { return bar_->Value(page, code); }
    // Rows show four decimals, so a number read back is off by up to 0.00005; comparisons with it
    // use 1e-4. A row that holds no number makes stod throw, which fails the test.
    double RowNumber(const std::string& code) const { return std::stod(Row("COMMON", code)); }
    MapChangeType Change() const {
        MapChangeType type = ChangeType_No;
        map_->get_MapChangeType(&type);
        return type;
    }
    Box Bound() const { return mark_->GetOutlineBound(false).value_or(Box{}); }

    com::ComPtr<UxDbMarkText> mark_;
    std::unique_ptr<testing_support::RealAttribBar> bar_;
};

// Compares the four edges and not just the size, so a box that was moved without being scaled
// fails too.
void ExpectBoxNear(const Box& a, const Box& b, double tol) {
    EXPECT_NEAR(a.xMin, b.xMin, tol);
    EXPECT_NEAR(a.xMax, b.xMax, tol);
    EXPECT_NEAR(a.yMin, b.yMin, tol);
    EXPECT_NEAR(a.yMax, b.yMax, tol);
}

TEST_F(MarkTextPages, TheFourPagesCarryTheirRowsInOrder) {
    Bind();
    EXPECT_EQ(bar_->PageOrder(), (std::vector<std::string>{"COMMON", "TEXTCONTEXT", "ARRAYPAGE", "VARIANTTEXTPAGE"}));
    EXPECT_EQ(bar_->Codes("COMMON"), (std::vector<std::string>{"OUTPUT", "XPOSTION", "YPOSTION", "BOUNDX", "BOUNDY",
                                                               "SCALEFIX", "ROTATEANGLE", "ALIGIN", "ISARRAY"}));
    EXPECT_EQ(bar_->Codes("TEXTCONTEXT"),
              (std::vector<std::string>{"TEXT", "FONTTYPE", "FONT", "HEIGHT", "CHARSPACE", "ROTALANGLE",
                                        "HORIZIONITALIC", "VERTICALITALIC", "FILLMODE"}));
    EXPECT_EQ(bar_->Codes("ARRAYPAGE"),
              (std::vector<std::string>{"ARRAYTYPE", "RECTDIR", "ALIGN", "RECTWIDTH", "RECTHEIGHT", "RECTROWSAPCE"}));
    EXPECT_EQ(bar_->Codes("VARIANTTEXTPAGE"),
              (std::vector<std::string>{"BVARIANT", "VARIANTTYPE", "PREFIX", "NUMBER", "SUFFIX", "STEP"}));
    EXPECT_EQ(bar_->ActivePage(), "TEXTCONTEXT");
    EXPECT_EQ(Row("COMMON", "ALIGIN"), "Center");
    EXPECT_EQ(Row("TEXTCONTEXT", "FONT"), "DejaVu Sans");
    EXPECT_EQ(Row("TEXTCONTEXT", "FILLMODE"), "NULL");
    // The reference point of a new text is its centre, so the position row shows the middle of the
    // bound and not its left edge.
    const Box b = Bound();
    EXPECT_NEAR(RowNumber("XPOSTION"), (b.xMin + b.xMax) / 2, 1e-4);
    EXPECT_NEAR(RowNumber("BOUNDX"), b.Width(), 1e-4);

    // Rows that follow a switch: the array rows, the fill rows and the arc layout.
    Edit("COMMON", "ISARRAY", "1");
    // The array switch adds four rows to the nine listed above.
    EXPECT_EQ(bar_->Codes("COMMON").size(), 13u);
    Edit("TEXTCONTEXT", "FILLMODE", "Bidirectional");
    // Choosing a fill mode also turns the fill on, and the fill rows are appended with OUTBOUND
    // last.
    EXPECT_EQ(mark_->bFill, 1);
    EXPECT_EQ(bar_->Codes("TEXTCONTEXT").back(), "OUTBOUND");
    Edit("ARRAYPAGE", "ARRAYTYPE", "Arc Arrange");
    // The arc layout replaces the rows of the rectangular one; ARRAYTYPE stays first, so the
    // choice can be taken back.
    EXPECT_EQ(bar_->Codes("ARRAYPAGE"),
              (std::vector<std::string>{"ARRAYTYPE", "ELLIPSEDIR", "RADIOX", "RADIOY", "STARTANGLE", "ELLIPSEANGLE"}));
}

// Each edit with what the text holds and the row shows afterwards.
TEST_F(MarkTextPages, EditsApplyTheirThresholds) {
    // One edit from known start values. The field function returns a double, so whole-number and
    // real members share one table.
    struct Case {
        const char* page;
        const char* code;
        const char* value;
        std::function<double(UxDbMarkText&)> field;
        double expected;
        const char* row;  // nullptr: not checked
    };
    // FILLSPACE shows that its limit is inclusive: 0.0005 leaves the gap at 0.25, while 0.001 is
    // taken. HEIGHT sets the width along with the height, and "abc" leaves both the field and the
    // row at 10. STEP may be negative, so -2 stays, but 0 ends as 1.
    const Case cases[] = {
        {"TEXTCONTEXT", "HEIGHT", "5", [](UxDbMarkText& m) { return m.Settings().Height; }, 5.0, "5.0000"},
        {"TEXTCONTEXT", "HEIGHT", "5", [](UxDbMarkText& m) { return m.Settings().Width; }, 5.0, nullptr},
        {"TEXTCONTEXT", "HEIGHT", "abc", [](UxDbMarkText& m) { return m.Settings().Height; }, 10.0, "10.0000"},
        {"TEXTCONTEXT", "ROTALANGLE", "abc", [](UxDbMarkText& m) { return m.Settings().FAngle; }, 0.0, "0.0000"},
        {"COMMON", "ROWS", "-3", [](UxDbMarkText& m) { return m.Row; }, 1.0, "1"},
        {"COMMON", "COLS", "0", [](UxDbMarkText& m) { return m.Column; }, 1.0, "1"},
        {"TEXTCONTEXT", "FILLSPACE", "0.0005", [](UxDbMarkText& m) { return m.FillGap; }, 0.25, "0.2500"},
        {"TEXTCONTEXT", "FILLSPACE", "0.001", [](UxDbMarkText& m) { return m.FillGap; }, 0.001, "0.0010"},
        {"ARRAYPAGE", "RECTWIDTH", "0.00001", [](UxDbMarkText& m) { return m.Settings().ExtendX; }, 1000.0,
         "1000.0000"},
        {"VARIANTTEXTPAGE", "STEP", "0", [](UxDbMarkText& m) { return m.Text().nStep; }, 1.0, "1"},
        {"VARIANTTEXTPAGE", "STEP", "-2", [](UxDbMarkText& m) { return m.Text().nStep; }, -2.0, "-2"},
    };
    for (const Case& c : cases) {
        UxDbMarkText& mark = Bind();
        // Start values that a refused edit must leave standing: 10 for HEIGHT and 0.25 for
        // FILLSPACE. They are written past the pages, so the bar is bound again before the edit to
        // show them.
        mark.Settings().Height = 10.0;
        mark.FillGap = 0.25;
        mark.FillMode = 1;
        mark.IsArray = 1;
        bar_->Bind(mark_.Get());  // the array and fill rows shown
        EXPECT_EQ(Edit(c.page, c.code, c.value), S_OK) << c.code << " " << c.value;
        EXPECT_DOUBLE_EQ(c.field(mark), c.expected) << c.code << " " << c.value;
        // The width has no expected row text in the table; it is checked through its field alone.
        if (c.row) {
            EXPECT_EQ(Row(c.page, c.code), c.row) << c.code << " " << c.value;
        }
    }
}

// The view draws every copy of an array: counts that would take the copies past the bound are
// refused in words, and the rows show the counts as they were.
TEST_F(MarkTextPages, AnArrayOfMoreCopiesThanItMayHoldIsRefused) {
    UxDbMarkText& mark = Bind();
    mark.IsArray = 1;
    bar_->Bind(mark_.Get());
    ASSERT_EQ(Edit("COMMON", "ROWS", "1000"), S_OK);
    struct Case {
        const char* code;
        const char* value;
    };
    // With 1000 rows, 1001 columns make 1,001,000 copies, just past the bound. 2147483647 columns
    // would overflow a 32-bit product, which could then look small, so the check has to hold there
    // too. 2147483647 rows with one column pass the bound without any overflow.
    const Case cases[] = {{"COLS", "1001"}, {"COLS", "2147483647"}, {"ROWS", "2147483647"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.value);
        // Puts the refused number in the row first, as typing would, so the row checks below prove
        // that the edit restored the old count.
        bar_->Show("COMMON", c.code, c.value);
        // Empties the error description, so that the words read below belong to this edit.
        com::TakeErrorDescription();
        // Stops here: with the count taken the view would draw its copies for hours.
        ASSERT_EQ(Edit("COMMON", c.code, c.value), E_INVALIDARG);
        const std::string words = com::TakeErrorDescription();
        EXPECT_NE(words.find("makes more than 1,000,000 copies"), std::string::npos) << words;
        EXPECT_EQ(std::make_pair(mark.Row, mark.Column), std::make_pair(1000, 1));
        EXPECT_EQ(Row("COMMON", "ROWS"), "1000");
        EXPECT_EQ(Row("COMMON", "COLS"), "1");
    }
    // 1000 × 1000 is exactly 1,000,000 copies and is accepted: the bound itself is allowed.
    EXPECT_EQ(Edit("COMMON", "COLS", "1000"), S_OK);
    EXPECT_EQ(mark.Column, 1000);
}

// A text opened with more copies than the bound comes down from the page one count at a time.
TEST_F(MarkTextPages, AStoredArrayPastTheBoundComesDownOneCountAtATime) {
    // Both orders are tried, because the first edit is judged together with the other count while
    // that one is still large.
    for (const char* first : {"ROWS", "COLS"}) {
        SCOPED_TRACE(first);
        UxDbMarkText& mark = Bind();
        mark.IsArray = 1;
        // 65536 × 32768 is 2147483648, one more than a signed 32-bit number holds. The fields are
        // set directly, since the page would refuse such counts.
        mark.Row = 65536;
        mark.Column = 32768;
        bar_->Bind(mark_.Get());
        const char* second = std::string(first) == "ROWS" ? "COLS" : "ROWS";
        // Either first edit brings the copies below the bound: 1 × 32768 = 32768, or 65536 × 1 =
        // 65536. If an edit were refused because the stored array is already too large, the user
        // could not reduce it from the page.
        ASSERT_EQ(Edit("COMMON", first, "1"), S_OK) << com::TakeErrorDescription();
        ASSERT_EQ(Edit("COMMON", second, "1"), S_OK) << com::TakeErrorDescription();
        EXPECT_EQ(std::make_pair(mark.Row, mark.Column), std::make_pair(1, 1));
        EXPECT_EQ(Row("COMMON", "ROWS"), "1");
        EXPECT_EQ(Row("COMMON", "COLS"), "1");
    }
}

TEST_F(MarkTextPages, AWidthTypedScalesAboutTheReferencePointBothWaysOnlyWithScaleFixed) {
    for (const bool fixed : {true, false}) {
        UxDbMarkText& mark = Bind();
        Edit("COMMON", "SCALEFIX", fixed ? "1" : "0");
        const Box before = Bound();
        const double width = before.Width();
        // to_string writes six decimals, so the typed width can differ from twice the width by up
        // to 0.0000005. That is why the sizes are compared to 1e-6.
        Edit("COMMON", "BOUNDX", std::to_string(2 * width));
        const Box after = Bound();
        EXPECT_NEAR(after.Width(), 2 * width, 1e-6) << fixed;
        // With the scale fixed, the width's factor of 2 applies to the height as well; otherwise
        // the height keeps a factor of 1.
        EXPECT_NEAR(after.Height(), (fixed ? 2 : 1) * before.Height(), 1e-6) << fixed;
        EXPECT_NEAR(RowNumber("BOUNDX"), 2 * width, 1e-4);
        EXPECT_NEAR(RowNumber("BOUNDY"), after.Height(), 1e-4);
        // About the centre, the reference point of a new text.
        EXPECT_NEAR(after.xMin + after.xMax, before.xMin + before.xMax, 1e-6);
        EXPECT_EQ(Change(), ChangeType_ModifyGeo);
        // The scaling leaves the choice of reference point alone; 3 is the centre.
        EXPECT_EQ(mark.AlignPosition, 3);
    }
}

// A width of 0 or below, and a text with no width to scale from, keep the text and its row.
TEST_F(MarkTextPages, AWidthThatCannotBeTakenRestoresTheRowAndMarksNothing) {
    // NaN is false in every ordered comparison, so a check for "0 or below" alone would let it
    // through.
    for (const char* value : {"0", "-1", "nan"}) {
        Bind();
        const Box before = Bound();
        EXPECT_EQ(Edit("COMMON", "BOUNDX", value), S_OK);
        ExpectBoxNear(Bound(), before, 1e-12);
        EXPECT_NEAR(RowNumber("BOUNDX"), before.Width(), 1e-4) << value;
        // An edit that changes nothing must not mark the map as changed.
        EXPECT_EQ(Change(), ChangeType_No) << value;
    }
    UxDbMarkText& flat = Bind();
    // A factor of 0 in x flattens the text to width 0. Scaling that to 40 would need the factor 40
    // / 0, so the edit must leave the text as it is.
    flat.Scale(kestrix::NewPoint({0, 0}).Get(), 0.0, 1.0);  // no width left
    const Box before = Bound();
    ASSERT_EQ(before.Width(), 0.0);
    EXPECT_EQ(Edit("COMMON", "BOUNDX", "40"), S_OK);
    ExpectBoxNear(Bound(), before, 1e-12);
    EXPECT_EQ(Row("COMMON", "BOUNDX"), "0.0000");
    EXPECT_EQ(Change(), ChangeType_No);
}

// DefaultName and SecondName hold the faces in use, while TrueTypeName, ShxName and ShxBigName
// keep those of each kind. A switch stores "DejaVu Sans" under TrueTypeName and brings in the two
// shx names; the way back restores it. The third switch shows that the shx names outlived the
// round trip.
TEST_F(MarkTextPages, FontTypeSwitchesKeepTheFacesOfBothKinds) {
    UxDbMarkText& mark = Bind();
    mark.Settings().ShxName = "txt.shx";
    mark.Settings().ShxBigName = "gbcbig.shx";
    Edit("TEXTCONTEXT", "FONTTYPE", "Shx Font");
    EXPECT_EQ(mark.Settings().FontType, 1);
    EXPECT_EQ(mark.Settings().TrueTypeName, "DejaVu Sans");
    EXPECT_EQ(mark.Settings().DefaultName, "txt.shx");
    EXPECT_EQ(mark.Settings().SecondName, "gbcbig.shx");
    EXPECT_EQ(mark.bFill, 0);
    // The switch changes which rows the page has, BIGFONT among them, so the row being edited must
    // be selected again afterwards.
    EXPECT_EQ(bar_->ActiveAttrib("TEXTCONTEXT"), "TEXTCONTEXT/FONTTYPE");
    const auto shx = bar_->Codes("TEXTCONTEXT");
    EXPECT_NE(std::find(shx.begin(), shx.end(), "BIGFONT"), shx.end());
    Edit("TEXTCONTEXT", "FONTTYPE", "TrueType Font");
    EXPECT_EQ(mark.Settings().FontType, 0);
    EXPECT_EQ(mark.Settings().DefaultName, "DejaVu Sans");
    EXPECT_EQ(Row("TEXTCONTEXT", "FONT"), "DejaVu Sans");
    Edit("TEXTCONTEXT", "FONTTYPE", "Shx Font");
    EXPECT_EQ(mark.Settings().DefaultName, "txt.shx");
    EXPECT_EQ(mark.Settings().SecondName, "gbcbig.shx");
}

TEST_F(MarkTextPages, AVariantKindRefillsItsPageAndKeepsTheRowSelected) {
    UxDbMarkText& mark = Bind();
    Edit("VARIANTTEXTPAGE", "VARIANTTYPE", "Time");
    EXPECT_EQ(mark.Text().VariantType, 1);
    EXPECT_EQ(bar_->Codes("VARIANTTEXTPAGE"), (std::vector<std::string>{"BVARIANT", "VARIANTTYPE", "TIME"}));
    EXPECT_EQ(bar_->ActiveAttrib("VARIANTTEXTPAGE"), "VARIANTTEXTPAGE/VARIANTTYPE");
    // A known format is stored as its index, here 6. Text that matches no format keeps the index
    // already set.
    Edit("VARIANTTEXTPAGE", "TIME", "%A");
    EXPECT_EQ(mark.Text().CurTime, 6);
    Edit("VARIANTTEXTPAGE", "TIME", "no such format");
    EXPECT_EQ(mark.Text().CurTime, 6);
}

// The bar's refresh (event 3) after every move must not move the text by the rounding of its shown
// position.
TEST_F(MarkTextPages, RefreshesShowThePositionWithoutMovingTheText) {
    UxDbMarkText& mark = Bind();
    // These distances have more decimals than a row shows. If a refresh wrote the shown position
    // back, the text would shift by the rounding, which the exact comparisons below would catch.
    mark.Move(0.123456789, 0.987654321);
    const Box before = Bound();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(mark.OnDataChange(ChangeType_MoveGeo, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Bound().xMin, before.xMin);
    EXPECT_EQ(Bound().yMin, before.yMin);
    EXPECT_NEAR(RowNumber("XPOSTION"), (before.xMin + before.xMax) / 2, 1e-4);
    // Event 2 brings the size rows up to date.
    bar_->Show("COMMON", "BOUNDX", "1.0000");
    mark.OnDataChange(ChangeType_ModifyGeo, nullptr, nullptr, nullptr);
    EXPECT_NEAR(RowNumber("BOUNDX"), before.Width(), 1e-4);
}

// Edits on a locked layer are declined quietly: they answer S_OK, unlike an array count past its
// bound, but the geometry, the rows and the change type stay as they were.
TEST_F(MarkTextPages, OnALockedLayerTheTextIsNotMovedScaledOrTurned) {
    UxDbMarkText& mark = Bind("AB", locked_.Get());
    const Box before = Bound();
    for (const char* code : {"XPOSTION", "YPOSTION", "BOUNDX", "BOUNDY", "ROTATEANGLE"}) {
        EXPECT_EQ(Edit("COMMON", code, "40"), S_OK);
        ExpectBoxNear(Bound(), before, 1e-12);
    }
    EXPECT_EQ(mark.RotateAngle, 0.0);
    EXPECT_NEAR(RowNumber("XPOSTION"), (before.xMin + before.xMax) / 2, 1e-4);
    EXPECT_NEAR(RowNumber("YPOSTION"), (before.yMin + before.yMax) / 2, 1e-4);
    EXPECT_NEAR(RowNumber("BOUNDX"), before.Width(), 1e-4);
    EXPECT_NEAR(RowNumber("BOUNDY"), before.Height(), 1e-4);
    EXPECT_EQ(Row("COMMON", "ROTATEANGLE"), "0.0000");
    EXPECT_EQ(Change(), ChangeType_No);
}

TEST_F(MarkTextPages, PositionAndAngleRowsMoveAndTurnTheText) {
    UxDbMarkText& mark = Bind();
    // Moves the reference point from the centre to the left top corner. From here XPOSTION means
    // the left edge, so typing 40 puts xMin at 40.
    Edit("COMMON", "ALIGIN", "Left top");
    const Box before = Bound();
    EXPECT_NEAR(RowNumber("XPOSTION"), before.xMin, 1e-4);
    Edit("COMMON", "XPOSTION", "40");
    EXPECT_NEAR(Bound().xMin, 40.0, 1e-9);
    Edit("COMMON", "ROTATEANGLE", "90");
    EXPECT_EQ(mark.RotateAngle, 90.0);
    // A quarter turn swaps the sides of the bound, so the new width equals the old height.
    EXPECT_NEAR(Bound().Width(), before.Height(), 1e-6);
    EXPECT_EQ(Change(), ChangeType_ModifyGeo);
}

TEST_F(MarkTextPages, AddTextAppendsTheLinesOfTheChosenFile) {
    testing_support::TempFolder folder;
    const auto file = folder.path() / "lines.txt";
    // Mixes \r\n, \n and a last line without an ending, which must all give plain lines. Binary
    // mode keeps the endings exactly as written.
    std::ofstream(file, std::ios::binary) << "one\r\ntwo\nthree";
    UxDbMarkText& mark = Bind();
    // One line is already in the list, to show that the file's lines are appended and do not
    // replace it.
    mark.Text().FileLines = {"zero"};
    Edit("VARIANTTEXTPAGE", "VARIANTTYPE", "Text");
    // The answer has to be queued before the edit, because ADDTEXT opens the file dialog and waits
    // for it. The cast relies on that dialog being a QFileDialog.
    ui::ModalScript::Instance().Answer(QDialog::Accepted, [&](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(file.string()));
    });
    EXPECT_EQ(Edit("VARIANTTEXTPAGE", "ADDTEXT", ""), S_OK);
    EXPECT_EQ(mark.Text().FileLines, (std::vector<std::string>{"zero", "one", "two", "three"}));
    // The row shows the first line and the count: one line from before and three from the file
    // make 4.
    EXPECT_EQ(bar_->Rows("VARIANTTEXTPAGE")[4], "VARIANTTEXT=zero of 4");
    EXPECT_EQ(bar_->ActiveAttrib("VARIANTTEXTPAGE"), "VARIANTTEXTPAGE/ADDTEXT");

    // A file beyond the list's bounds adds nothing and answers one refusal for the bar to show.
    const auto large = folder.path() / "large.txt";
    // A single line of 5000 characters is enough to be refused.
    std::ofstream(large, std::ios::binary) << std::string(5000, 'x') << "\n";
    ui::ModalScript::Instance().Answer(QDialog::Accepted, [&](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(large.string()));
    });
    EXPECT_EQ(Edit("VARIANTTEXTPAGE", "ADDTEXT", ""), E_INVALIDARG);
    // The refusal leaves the list whole, with the four lines from the first file still there.
    EXPECT_EQ(mark.Text().FileLines.size(), 4u);
}

}  // namespace
