// The machine-engrave entity drawn through the core's display onto an image: the map square
// (0, 0)-(100, 100) pixel for pixel, map (x, y) at pixel (x, 100 - y).
#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "tests/commands/machining/MachiningFixture.h"
#include "tests/core/model/view/ViewTestSupport.h"

namespace kestrix_test {
namespace {

using view_test::Canvas;

using view_test::kBlack;
// A COLORREF holds red in its low byte, so these two are the numbers a new entity starts with: 128
// * 256 + 64 * 65536 = 4227072 for the outer path and 255 + 128 * 65536 = 8388863 for the inner
// one.
constexpr gdi::COLORREF kOuterPath = gdi::RGB(0, 128, 64);
constexpr gdi::COLORREF kInnerPath = gdi::RGB(255, 0, 128);
// Neither the symbols nor the path colours used here contain this yellow, so a single pixel of it
// proves that a start marker was drawn.
constexpr gdi::COLORREF kSecondStartMark = gdi::RGB(255, 225, 0);

class EngraveOnImage : public MachiningTest {
protected:
    void SetUp() override {
        MachiningTest::SetUp();
        com::ComPtr<IDisplayTransformation> transform;
        ASSERT_EQ(display->get_DisplayTransform(transform.Put()), S_OK);
        // Frame and visible bounds span the same 0 to 100, so one map unit is one pixel. The
        // marker test relies on this: a side of 20 map units is 20 display points.
        transform->SetFrame(0, 100, 0, 100);
        transform->SetVisibleBounds(0, 100, 0, 100);
        display->put_hdc(canvas.Handle());
        layer->put_Symbol(view_test::MakeSymbol(kBlack).Get());
        layer->put_ExternProperty(1);
    }

    // The cast to int drops fractions, so sample whole map coordinates. Map y = 0 falls on image
    // row 100.
    gdi::COLORREF AtMap(double x, double y) const { return canvas.At(int(x), int(100 - y)); }
    // Cases in one test share the image; without wiping it, pixels of the previous case would
    // satisfy the next one.
    void Clear() { canvas.image.fill(Qt::white); }

    // The tests pass no symbol to Draw, so the contour's black has to come from the layer attached
    // here.
    com::ComPtr<kestrix::UxDbMachineEngrave> OnLayer(const Curve& contour, const Points& path) {
        auto entity = EngraveOn(contour, path);
        entity->put_Layer(layer.Get());
        return entity;
    }

    // Declared first and so destroyed last: the display's reference is released before the canvas
    // whose handle it was given.
    Canvas canvas;
    com::ComPtr<IDisplay> display = Make<IDisplay>(CLSID_Display);
    com::ComPtr<IUxLayer> layer = Make<IUxLayer>(CLSID_UxLayer);
};

TEST_F(EngraveOnImage, ThePathTakesTheColourOfTheContoursNesting) {
    struct ColourCase {
        const char* name;
        const char16_t* inOutType;  // null: no attribute
        gdi::COLORREF expected;
    };
    const ColourCase cases[] = {
        {"no attribute", nullptr, kOuterPath},
        {"inner contour", u"0", kInnerPath},
        {"outer contour", u"1", kOuterPath},
        {"name in another case, blanks around the value", u"  0", kInnerPath},
    };
    for (const ColourCase& c : cases) {
        Clear();
        // The square runs from 10 to 90, so (50, 50) lies on the path alone and (10, 50) on the
        // contour's left side alone.
        const auto entity = OnLayer(Square(10, 10, 80), {{20, 50}, {80, 50}});
        if (c.inOutType) {
            com::ComPtr<IExternAttrib> attributes;
            entity->get_UxAttribute(attributes.Put());
            // A value that starts with a blank also selects the name in lower case with blanks
            // around it; the colour must still be the inner one.
            const char16_t* name = c.inOutType[0] == u' ' ? u" lead_ninouttype " : u"Lead_nInOutType";
            attributes->SetAttrib(com::Bstr(name), com::Bstr(c.inOutType));
        }
        ASSERT_EQ(entity->Draw(display.Get(), nullptr, 0, 0), S_OK);
        EXPECT_EQ(AtMap(50, 50), c.expected) << c.name;
        EXPECT_EQ(AtMap(10, 50), kBlack) << c.name << ": the contour";
    }
}

TEST_F(EngraveOnImage, ArrayCopiesRepeatTheContourButNotThePath) {
    const auto entity = OnLayer(Square(5, 5, 10), {{7, 10}, {13, 10}});
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Row(2);
    entity->put_Column(3);
    // The offsets are gaps between copies, not the distance between their origins: side 10 plus
    // gap 10 puts the left sides at x = 5, 25 and 45 and the bottoms at y = 5 and 25.
    entity->put_ColumnOffset(10);
    entity->put_RowOffset(10);
    entity->put_bShowTechnics(VARIANT_FALSE);
    ASSERT_EQ(entity->Draw(display.Get(), nullptr, 0, 0), S_OK);
    int copies = 0;
    int paths = 0;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const double x = 5 + 20 * column;
            const double y = 5 + 20 * row;
            const gdi::COLORREF side = AtMap(x, y + 5);
            // The first cell is the contour itself and must have the layer's black. The other 2 *
            // 3 - 1 = 5 cells only need a colour that is neither black nor the background.
            if (row == 0 && column == 0)
                EXPECT_EQ(side, kBlack);
            else
                copies += side != kBlack && side != view_test::kWhite ? 1 : 0;
            // For the first cell this samples (10, 10), the middle of the path from (7, 10) to
            // (13, 10).
            paths += AtMap(x + 5, y + 5) == kOuterPath ? 1 : 0;
        }
    }
    EXPECT_EQ(copies, 5);
    EXPECT_EQ(paths, 1);
}

TEST_F(EngraveOnImage, MarkersShowOnlyFromTwentyDisplayPoints) {
    struct SizeCase {
        double side;
        bool marked;
    };
    // 19.5 sits just under the limit, so a size rounded up to 20 before the comparison would fail
    // here.
    for (const SizeCase& c : {SizeCase{15, false}, SizeCase{19.5, false}, SizeCase{20, true}, SizeCase{40, true}}) {
        Clear();
        const auto entity = OnLayer(Square(30, 30, c.side), {});
        ASSERT_EQ(entity->Draw(display.Get(), nullptr, 0, 0), S_OK);
        EXPECT_EQ(!canvas.WithColor(kSecondStartMark).empty(), c.marked) << c.side;
    }
    // Without bit 0 of the layer's extra property there are none at any size.
    Clear();
    // 2 leaves bit 0 clear while another bit is set, so a mere test for non-zero would wrongly
    // show markers. Side 40 did show them above.
    layer->put_ExternProperty(2);
    ASSERT_EQ(OnLayer(Square(30, 30, 40), {})->Draw(display.Get(), nullptr, 0, 0), S_OK);
    EXPECT_TRUE(canvas.WithColor(kSecondStartMark).empty());
}

TEST_F(EngraveOnImage, DrawWithARotationDrawsWhatDrawDraws) {
    const auto entity = OnLayer(Square(20, 20, 50), {{30, 20}, {30, 40}});
    entity->put_ImportPoint(Point({30, 10}).Get());
    ASSERT_EQ(entity->Draw(display.Get(), nullptr, 2, 3), S_OK);
    // A deep copy, because the loop clears and redraws the very image it is compared with.
    const QImage drawn = canvas.image.copy();
    for (double angle : {0.0, 33.0, 90.0, -180.0}) {
        Clear();
        // The offset 2, 3 is the same as in Draw; the two 50s and the angle must not change a
        // single pixel.
        ASSERT_EQ(entity->Draw2(display.Get(), nullptr, 2, 3, 50, 50, angle), S_OK);
        EXPECT_EQ(canvas.image, drawn) << angle;
    }
}

TEST_F(EngraveOnImage, SelectedDrawingTakesTheLayersSelectionSymbol) {
    layer->put_SelSymbol(view_test::MakeSymbol(gdi::RGB(0, 0, 255)).Get());
    const auto entity = OnLayer(Square(10, 10, 80), {});
    ASSERT_EQ(entity->DrawSelected(display.Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(AtMap(10, 50), gdi::RGB(0, 0, 255));
}

}  // namespace
}  // namespace kestrix_test
