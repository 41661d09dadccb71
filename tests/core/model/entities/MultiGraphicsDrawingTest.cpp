// The multi-geometry entity's drawing into a recording display: geometries one by one or one
// polygon, the symbol chosen, and the array copies.
#include "tests/core/model/entities/GroupEntityTestSupport.h"
#include "tests/core/model/view/RecordingDisplay.h"

namespace {

using namespace group_test;
using core_test::RecordingDisplay;

// Draws multi-geometry entities into a recording display and compares the recorded calls with what
// each case expects. A test builds its entity with MakeMulti, sets fill, output or array values
// through IUxDbEntity, calls Draw or DrawSelected and then reads the display's calls. The fixture
// gives each test a fresh display and a layer holding one normal and one selected symbol, so the
// symbol in a call tells where it came from. The display collects calls until Clear, so tests that
// loop over cases clear it before each one.
class MultiGraphicsDrawing : public testing::Test {
protected:
    void SetUp() override {
        display_ = com::MakeObject<RecordingDisplay>();
        layer_ = Make<IUxLayer>(CLSID_UxLayer);
        layerSymbol_ = Make<IUxSymbol>(CLSID_UxSymbol);
        layerSelected_ = Make<IUxSymbol>(CLSID_UxSymbol);
        layer_->put_Symbol(layerSymbol_.Get());
        layer_->put_SelSymbol(layerSelected_.Get());
    }
    com::ComPtr<RecordingDisplay> display_;
    com::ComPtr<IUxLayer> layer_;
    com::ComPtr<IUxSymbol> layerSymbol_, layerSelected_;
};

// What a drawing call drew: a polygon of n curves, or one geometry of a kind.
struct Drawn {
    bool polygon;
    LONG what;
    bool operator==(const Drawn&) const = default;
};

// Keeps the order of the calls and reduces each to one number: the curve count for a polygon, the
// geometry kind otherwise. Symbol and offset are dropped here, so tests check those on the calls
// themselves.
std::vector<Drawn> DrawnBy(const RecordingDisplay& display) {
    std::vector<Drawn> drawn;
    for (const auto& call : display.Calls()) drawn.push_back({call.polygon, call.polygon ? call.count : call.type});
    return drawn;
}

TEST_F(MultiGraphicsDrawing, AFillModeDrawsEveryCurveAsOnePolygonWithoutThePoints) {
    struct Case {
        LONG fillMode;
        bool openFirst;
        std::vector<Drawn> expected;
    };
    // The entity has two polylines and a point. Mode 0 gives three calls in the order of adding;
    // modes 1 and 2 give a single polygon of 2 curves, the point being left out.
    const Case cases[] = {
        {0, false, {{false, UxPolyline2dType}, {false, UxPolyline2dType}, {false, UxPointEnt2dType}}},
        {1, false, {{true, 2}}},
        // Open curves go into the polygon as well.
        {2, true, {{true, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fillMode);
        display_->Clear();
        const auto first = c.openFirst ? Polyline({{0, 0}, {5, 0}, {5, 5}}) : Square(0, 0, 10);
        auto multi = MakeMulti({first, Square(20, 0, 10), PointAt(40, 0)});
        const auto entity = EntityOf(multi);
        entity->put_FillMode(c.fillMode);
        ASSERT_EQ(entity->Draw(display_.Get(), layerSymbol_.Get(), 1, 2), S_OK);
        EXPECT_EQ(DrawnBy(*display_), c.expected);
        for (const auto& call : display_->Calls()) {
            EXPECT_EQ(call.symbol, layerSymbol_.Get());
            EXPECT_EQ(call.x, 1);
            EXPECT_EQ(call.y, 2);
        }
    }
}

TEST_F(MultiGraphicsDrawing, TheSymbolIsTheGivenOneTheLayersOrTheDisableSymbol) {
    struct Case {
        bool withLayer, withGiven, selected;
        VARIANT_BOOL output;
        enum { None, Given, Layer, Selected, Disable } expected;
    };
    // The rows fix the precedence. A given symbol wins over the layer's even in a selected
    // drawing, and output switched off wins over a given symbol. With neither a given symbol nor a
    // layer, nothing is drawn and the call still returns S_OK.
    const Case cases[] = {
        {false, false, false, VARIANT_TRUE, Case::None},    {true, false, false, VARIANT_TRUE, Case::Layer},
        {true, false, true, VARIANT_TRUE, Case::Selected},  {true, true, true, VARIANT_TRUE, Case::Given},
        {false, true, false, VARIANT_FALSE, Case::Disable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withLayer << c.withGiven << c.selected << c.output);
        display_->Clear();
        auto multi = MakeMulti({Square(0, 0, 10)});
        const auto entity = EntityOf(multi);
        if (c.withLayer) entity->put_Layer(layer_.Get());
        entity->put_Output(c.output);
        const auto given = Make<IUxSymbol>(CLSID_UxSymbol);
        IUxSymbol* passed = c.withGiven ? given.Get() : nullptr;
        const HRESULT hr = c.selected ? entity->DrawSelected(display_.Get(), passed, 0, 0)
                                      : entity->Draw(display_.Get(), passed, 0, 0);
        EXPECT_EQ(hr, S_OK);
        if (c.expected == Case::None) {
            EXPECT_TRUE(display_->Calls().empty());
            continue;
        }
        // Indexed by the enum above, so the entries must stay in the order None, Given, Layer,
        // Selected, Disable.
        IUxSymbol* const symbols[] = {nullptr, given.Get(), layerSymbol_.Get(), layerSelected_.Get(),
                                      display_->DisableSymbol()};
        ASSERT_EQ(display_->Calls().size(), 1u);
        EXPECT_EQ(display_->Calls()[0].symbol, symbols[c.expected]);
    }
    // A missing display is accepted quietly, not reported as an error.
    EXPECT_EQ(EntityOf(MakeMulti({PointAt(0, 0)}))->Draw(nullptr, layerSymbol_.Get(), 0, 0), S_OK);
}

TEST_F(MultiGraphicsDrawing, ArrayCopiesFollowEachGeometryOrThePolygon) {
    // The bound is 10 x 10: the second column lies 12 to the right.
    for (const LONG fillMode : {0, 1}) {
        SCOPED_TRACE(fillMode);
        display_->Clear();
        auto multi = MakeMulti({Square(0, 0, 10), PointAt(0, 0)});
        const auto entity = EntityOf(multi);
        entity->put_FillMode(fillMode);
        entity->put_IsArray(VARIANT_TRUE);
        entity->put_Column(2);
        entity->put_ColumnOffset(2);
        ASSERT_EQ(entity->Draw(display_.Get(), layerSymbol_.Get(), 0, 0), S_OK);
        // Mode 0 makes two calls for each of the two geometries, 4 in all; mode 1 makes one
        // polygon and its copy, 2 in all.
        const size_t expected = fillMode == 0 ? 4 : 2;
        ASSERT_EQ(display_->Calls().size(), expected);
        for (size_t i = 0; i < expected; ++i) {
            // Copies sit at the odd indexes because each one follows its own original directly.
            // Drawing all originals first and the copies afterwards would fail here.
            const bool copy = i % 2 == 1;
            EXPECT_EQ(display_->Calls()[i].symbol, copy ? display_->ArraySymbol() : layerSymbol_.Get()) << i;
            EXPECT_EQ(display_->Calls()[i].x, copy ? 12 : 0) << i;
        }
    }
    // An empty array entity has no bound and draws nothing.
    display_->Clear();
    const auto empty = EntityOf(MakeMulti({}));
    empty->put_IsArray(VARIANT_TRUE);
    EXPECT_EQ(empty->Draw(display_.Get(), layerSymbol_.Get(), 0, 0), S_OK);
    EXPECT_TRUE(display_->Calls().empty());
}

}  // namespace
