// The image entity drawn through a display into an image: the picture stretched into its outline
// by its image manager, array copies, the outline's symbol, and failures returned to the caller.
#include <set>

#include "tests/core/model/entities/image/ImageEntityTestSupport.h"

namespace {

using namespace image_entity_test;
using namespace view_test;

constexpr gdi::COLORREF kGreen = gdi::RGB(0, 255, 0);
constexpr gdi::COLORREF kBlue = gdi::RGB(0, 0, 255);
constexpr gdi::COLORREF kYellow = gdi::RGB(255, 255, 0);

// A display on a 120 x 100 canvas showing the map rectangle (0, 0)-(120, 100) pixel for pixel,
// map y up; the entity is a 2 x 2 picture (red, green / blue, yellow) in the map rectangle
// (10, 20)-(50, 60), which the canvas shows at x 10..50, y 40..80.
class ImageEntityDrawing : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(display->get_DisplayTransform(transform.Put()), S_OK);
        // Frame and visible bounds get the same 120 x 100 extent, so one map unit is one pixel and
        // map y lands on canvas row 100 - y. The outline's lower edge at y = 20 is therefore drawn
        // on row 80.
        transform->SetFrame(0, 120, 0, 100);
        transform->SetVisibleBounds(0, 120, 0, 100);
        display->put_hdc(canvas.Handle());
        SetPicture(image.Get(), {"quarters", 2, 2, 24, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}});
        entity->put_Geometry(MakeBound(10, 50, 20, 60).As<IUxGeEntity2d>().Get());
    }
    // The colours at the centres of the four quarters, shifted right by dx pixels.
    std::vector<gdi::COLORREF> Quarters(const Canvas& on, int dx = 0) const {
        // The order is top left, top right, bottom left, bottom right, as in the pixels given in
        // SetUp. Each source pixel covers 20 x 20 canvas pixels and is sampled at its centre, so a
        // pixel of rounding in the stretch does not matter.
        return {on.At(20 + dx, 50), on.At(40 + dx, 50), on.At(20 + dx, 70), on.At(40 + dx, 70)};
    }
    static OLE_COLOR ColourOf(const com::ComPtr<IUxSymbol>& symbol) {
        OLE_COLOR colour = 0;
        symbol->get_LineColor(&colour);
        return colour;
    }

    Canvas canvas{120, 100};
    com::ComPtr<IDisplay> display = Make<IDisplay>(CLSID_Display);
    com::ComPtr<IDisplayTransformation> transform;
    com::ComPtr<IUxDbImage> image = MakeImage();
    com::ComPtr<IUxDbEntity> entity = EntityOf(image);
    com::ComPtr<IUxSymbol> symbol = MakeSymbol(kBlack);
};

TEST_F(ImageEntityDrawing, PaintsThePictureStretchedIntoItsOutlineAsMirrored) {
    struct Case {
        const char* name;
        VARIANT_BOOL upsideDown, leftRight;
        std::vector<gdi::COLORREF> quarters;
    };
    // Turning the picture upside down swaps the two rows of the expected list, left to right swaps
    // its columns, and both together reverse it.
    const Case cases[] = {
        {"as read", VARIANT_FALSE, VARIANT_FALSE, {kRed, kGreen, kBlue, kYellow}},
        {"upside down", VARIANT_TRUE, VARIANT_FALSE, {kBlue, kYellow, kRed, kGreen}},
        {"left to right", VARIANT_FALSE, VARIANT_TRUE, {kGreen, kRed, kYellow, kBlue}},
        {"both", VARIANT_TRUE, VARIANT_TRUE, {kYellow, kBlue, kGreen, kRed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas for each case keeps pixels of the previous case from passing for this
        // one's.
        Canvas fresh(120, 100);
        display->put_hdc(fresh.Handle());
        // Both flags are set in each pass because the manager keeps them from one case to the
        // next.
        ManagerOf(image.Get())->put_MirrorHor(c.upsideDown);
        ManagerOf(image.Get())->put_MirrorVer(c.leftRight);
        ASSERT_EQ(entity->Draw(display.Get(), symbol.Get(), 0, 0), S_OK);
        EXPECT_EQ(Quarters(fresh), c.quarters);
        EXPECT_EQ(fresh.At(30, 80), kBlack) << "the outline, beside the picture's last row";
        EXPECT_EQ(fresh.At(5, 50), kWhite) << "nothing outside";
    }
}

TEST_F(ImageEntityDrawing, DrawsNothingWithoutAPictureOrADisplay) {
    // Outline, symbol and canvas stay in place, so the blank canvas comes from the missing picture
    // alone.
    ManagerOf(image.Get())->Clear();
    EXPECT_EQ(entity->Draw(display.Get(), symbol.Get(), 0, 0), S_OK);
    EXPECT_EQ(entity->Draw(nullptr, symbol.Get(), 0, 0), S_OK);
    EXPECT_TRUE(canvas.NotColor(kWhite).empty()) << "not even the outline";
}

TEST_F(ImageEntityDrawing, PaintsEveryArrayCopyAndOutlinesTheOthersWithTheArraySymbol) {
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Column(2);
    // The offset is the gap between copies, not the step: an outline 40 wide plus a gap of 10 puts
    // the second copy 50 pixels to the right, the dx used below.
    entity->put_ColumnOffset(10);
    ASSERT_EQ(entity->Draw(display.Get(), symbol.Get(), 0, -5), S_OK);
    // Drawn 5 map units lower: 5 pixels down the canvas.
    const std::vector<gdi::COLORREF> quarters{kRed, kGreen, kBlue, kYellow};
    const auto shifted = [&](int dx) {
        return std::vector<gdi::COLORREF>{canvas.At(20 + dx, 55), canvas.At(40 + dx, 55), canvas.At(20 + dx, 75),
                                          canvas.At(40 + dx, 75)};
    };
    EXPECT_EQ(shifted(0), quarters);
    EXPECT_EQ(shifted(50), quarters);
    com::ComPtr<IUxSymbol> arraySymbol;
    display->GetSimpleArraySymbol(arraySymbol.Put());
    EXPECT_EQ(canvas.At(30, 85), kBlack);
    // Column 80 is 30 + 50, the middle of the second copy's lower edge, and row 85 is 80 + 5. The
    // first copy takes the symbol passed to Draw, the second the display's array symbol.
    EXPECT_EQ(canvas.At(80, 85), ColourOf(arraySymbol));
}

TEST_F(ImageEntityDrawing, OutlinesWithTheSymbolTheEntityContractChooses) {
    const auto layerSymbol = MakeSymbol(gdi::RGB(0, 128, 0));
    const auto selectedSymbol = MakeSymbol(gdi::RGB(128, 0, 128));
    com::ComPtr<IUxSymbol> disable;
    display->GetDisableSymbol(disable.Put());
    const auto layer = com::MakeObject<FakeLayer>(layerSymbol, selectedSymbol);
    struct Case {
        const char* name;
        bool given, onLayer, selected;
        VARIANT_BOOL output;
        OLE_COLOR outline;
    };
    // The cases fix the order of choice: output switched off wins even over a given symbol, then
    // comes the given symbol, then the layer's normal or selected one. With none of these the edge
    // pixel stays white while the picture is still painted.
    const Case cases[] = {
        {"given symbol", true, true, false, VARIANT_TRUE, kBlack},
        {"layer's symbol", false, true, false, VARIANT_TRUE, ColourOf(layerSymbol)},
        {"layer's selected symbol", false, true, true, VARIANT_TRUE, ColourOf(selectedSymbol)},
        {"not output", true, true, false, VARIANT_FALSE, ColourOf(disable)},
        {"no symbol at all: the picture only", false, false, false, VARIANT_TRUE, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas fresh(120, 100);
        display->put_hdc(fresh.Handle());
        entity->put_Layer(c.onLayer ? layer.Get() : nullptr);
        entity->put_Output(c.output);
        IUxSymbol* given = c.given ? symbol.Get() : nullptr;
        ASSERT_EQ(
            c.selected ? entity->DrawSelected(display.Get(), given, 0, 0) : entity->Draw(display.Get(), given, 0, 0),
            S_OK);
        EXPECT_EQ(fresh.At(30, 80), c.outline);
        EXPECT_EQ(Quarters(fresh), (std::vector<gdi::COLORREF>{kRed, kGreen, kBlue, kYellow}));
    }
}

TEST_F(ImageEntityDrawing, PaintsThroughTheWindowWhenTheDisplayHoldsNoContext) {
    CanvasWindow window(120, 100);
    // SetUp gave the display the canvas handle; it is taken away so that the window is the only
    // place left to draw.
    display->put_hdc(0);
    display->put_hWnd(window.Handle());
    ASSERT_EQ(entity->Draw(display.Get(), nullptr, 0, 0), S_OK);
    EXPECT_EQ(Quarters(window.canvas), (std::vector<gdi::COLORREF>{kRed, kGreen, kBlue, kYellow}));
    // How often a context is fetched is left open, but each one taken from the window has to be
    // handed back.
    EXPECT_GE(window.taken, 1);
    EXPECT_EQ(window.taken, window.handedBack);
}

TEST_F(ImageEntityDrawing, APictureThatCannotBePaintedFailsWithADescription) {
    ManagerOf(image.Get())->put_DPI(2000000000);
    // Drops a description left by earlier calls, so that the text found afterwards comes from the
    // failed Draw.
    com::TakeErrorDescription();
    EXPECT_EQ(entity->Draw(display.Get(), symbol.Get(), 0, 0), E_INVALIDARG);
    EXPECT_FALSE(com::TakeErrorDescription().empty());
}

// At a zoom where the picture would span billions of pixels its device rectangle is cut to the
// range the drawing layer takes instead of overflowing: the window is still covered by it.
TEST_F(ImageEntityDrawing, AHugelyMagnifiedPictureStillCoversTheWindow) {
    // 120 pixels over 1.2e-6 map units make 1e8 pixels a unit, so the outline, 40 units wide,
    // spans 4e9 pixels, beyond the 2147483647 of a signed 32-bit integer.
    transform->SetVisibleBounds(20, 20 + 1.2e-6, 50, 50 + 1e-6);
    ASSERT_EQ(entity->Draw(display.Get(), symbol.Get(), 0, 0), S_OK);
    const std::set<gdi::COLORREF> quarters{kRed, kGreen, kBlue, kYellow};
    // The view lies within the red quarter, yet any picture colour is accepted because only
    // coverage matters; a white pixel would mean a gap. The steps sample 12 rows and 11 columns.
    for (int y = 0; y < 100; y += 9)
        for (int x = 0; x < 120; x += 11) EXPECT_TRUE(quarters.count(canvas.At(x, y))) << x << " " << y;
}

}  // namespace
