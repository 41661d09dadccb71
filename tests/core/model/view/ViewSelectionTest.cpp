#include <algorithm>

#include "platform/ui/StockCursors.h"
#include "tests/core/model/application/ApplicationTestSupport.h"
#include "tests/core/model/view/ViewTestSupport.h"

namespace {

using namespace core_test;
using namespace view_test;

// An application whose view paints on a 200 x 100 window showing the map from 0..200, 0..100.
class ViewPainting : public ApplicationFixture {
protected:
    void SetUp() override {
        ApplicationFixture::SetUp();
        display_->put_hWnd(window_.Handle());
        transformation_->SetFrame(0, 200, 0, 100);
        transformation_->SetBounds(0, 200, 0, 100);
        transformation_->SetVisibleBounds(0, 200, 0, 100);
        feature_ = AddLayer(1);
        system_layer_ = AddLayer(2, UxSystemLayer);
    }
    void Paint() { ASSERT_EQ(view_->Draw(window_.canvas.Handle()), S_OK); }
    using Offsets = std::vector<std::pair<double, double>>;
    static Offsets OffsetsOf(const FakeEntity& entity, bool selected = false) {
        Offsets offsets;
        for (const auto& call : entity.draws)
            if (call.selected == selected) offsets.emplace_back(call.x, call.y);
        return offsets;
    }

    CanvasWindow window_{200, 100};
    com::ComPtr<IUxLayer> feature_, system_layer_;
};

TEST_F(ViewPainting, SelectedEntitiesAreLeftToTheSelection) {
    com::ComPtr<FakeEntity> plain, chosen;
    AddBox(feature_.Get(), 10, 10, 10, 10, &plain);
    const LONG id = AddBox(feature_.Get(), 50, 10, 10, 10, &chosen);
    selection_->Add(id);
    Paint();
    EXPECT_EQ(OffsetsOf(*plain), (Offsets{{0, 0}}));
    EXPECT_TRUE(OffsetsOf(*chosen).empty());
    EXPECT_EQ(OffsetsOf(*chosen, true), (Offsets{{0, 0}}));
    // The paint's context is not left in the display after the paint.
    OLE_HANDLE hdc = 1;
    display_->get_hdc(&hdc);
    EXPECT_EQ(hdc, OLE_HANDLE{0});
}

// With a 100 x 50 drawing, copy (1, 2) lies at (222, 55) and copy (0, 1) at (110, 1).
TEST_F(ViewPainting, ArrayCopiesAndLayers) {
    com::ComPtr<FakeEntity> onFeature, onSystem;
    AddBox(feature_.Get(), 0, 0, 100, 50, &onFeature);
    AddBox(system_layer_.Get(), 10, 10, 50, 50, &onSystem);
    map_->SetArrayOffsetCfg(2, 3, 5, 10, 2, 1);
    transformation_->SetBounds(-1000, 1000, -1000, 1000);
    transformation_->SetVisibleBounds(-1000, 1000, -1000, 1000);
    Paint();
    const Offsets expected = {{0, 0}, {110, 1}, {220, 0}, {2, 55}, {112, 56}, {222, 55}};
    EXPECT_EQ(OffsetsOf(*onFeature), expected);
    EXPECT_EQ(OffsetsOf(*onSystem), (Offsets{{0, 0}}));
    // Copies other than the first use the array symbol.
    com::ComPtr<ISystemEnvironment> environment;
    app_->GetSystemEnvironment(environment.Put());
    com::ComPtr<IUxSymbol> arraySymbol;
    environment->GetArraySymbol(arraySymbol.Put());
    EXPECT_EQ(onFeature->draws[1].symbol, arraySymbol.Get());
    EXPECT_NE(onFeature->draws[0].symbol, arraySymbol.Get());

    view_->put_IsDrawSystemLayer(VARIANT_FALSE);
    VARIANT_BOOL drawn = -1;
    view_->get_IsDrawSystemLayer(&drawn);
    EXPECT_EQ(drawn, 0);
    onSystem->draws.clear();
    Paint();
    EXPECT_TRUE(onSystem->draws.empty());
    view_->put_IsDrawSystemLayer(-7);
    view_->get_IsDrawSystemLayer(&drawn);
    EXPECT_EQ(drawn, 1);
}

// Among consecutive entities smaller than a device unit three are left out and the fourth drawn.
TEST_F(ViewPainting, RunsOfSubPixelEntitiesAreThinned) {
    std::vector<com::ComPtr<FakeEntity>> tiny(5);
    for (int i = 0; i < 5; ++i) AddBox(feature_.Get(), 10 + i * 10, 10, 0.1, 0.1, &tiny[i]);
    Paint();
    std::vector<size_t> drawn;
    for (const auto& entity : tiny) drawn.push_back(entity->draws.size());
    EXPECT_EQ(drawn, (std::vector<size_t>{0, 0, 0, 1, 0}));
}

// A paint clipped to part of the window draws what reaches into the clip, and thins as the paint
// of the whole window does: the fourth tiny entity is drawn in both.
TEST_F(ViewPainting, AClippedPaintDrawsWhatReachesTheClipAndThinsAsAWholeOne) {
    std::vector<com::ComPtr<FakeEntity>> tiny(4);
    for (int i = 0; i < 4; ++i) AddBox(feature_.Get(), 10 + i * 30, 50, 0.1, 0.1, &tiny[i]);
    com::ComPtr<FakeEntity> far;
    AddBox(feature_.Get(), 150, 40, 10, 10, &far);
    window_.canvas.dc.IntersectClipRect(95, 0, 105, 100);
    Paint();
    std::vector<size_t> drawn;
    for (const auto& entity : tiny) drawn.push_back(entity->draws.size());
    EXPECT_EQ(drawn, (std::vector<size_t>{0, 0, 0, 1}));
    EXPECT_TRUE(far->draws.empty());
}

// A clipped paint finds its entities through the drawing's index of boxes: one moved into the
// clip after the index was made is painted there, one moved out is not, as a whole paint shows.
TEST_F(ViewPainting, AClippedPaintFollowsEntitiesMovedAfterTheLastOne) {
    const auto addLine = [&](double x) {
        auto line = Make<IUxGePolyline2d>(CLSID_UxGePolyline2d);
        line->Add(x, 20);
        line->Add(x, 80);
        auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(line.As<IUxGeEntity2d>().Get());
        entity->put_Layer(feature_.Get());
        LONG id = 0;
        shapes_->Add(entity.Get(), &id);
        return entity;
    };
    const auto inside = addLine(100);
    const auto outside = addLine(20);
    // The pixels that are not white where the clip lies, after a paint with or without the clip.
    const auto paintedInClip = [&](bool clipped) {
        window_.canvas.image.fill(Qt::white);
        window_.canvas.dc.SelectClipRgn(nullptr);
        if (clipped) window_.canvas.dc.IntersectClipRect(90, 0, 110, 100);
        Paint();
        return window_.canvas.CountNot(kWhite, 90, 0, 109, 99);
    };
    const int withLine = paintedInClip(true);
    EXPECT_EQ(withLine, paintedInClip(false));
    inside->Move(-60, 0);
    const int withoutLine = paintedInClip(true);
    EXPECT_EQ(withoutLine, paintedInClip(false));
    EXPECT_LT(withoutLine, withLine);
    outside->Move(85, 0);
    const int movedIn = paintedInClip(true);
    EXPECT_EQ(movedIn, paintedInClip(false));
    EXPECT_GT(movedIn, withoutLine);
}

// Entities on system layers alone give the drawing no extent, and a drawing without one shows nothing.
TEST_F(ViewPainting, ADrawingOfSystemLayerEntitiesAloneShowsNothing) {
    com::ComPtr<FakeEntity> marker, shape;
    AddBox(system_layer_.Get(), 10, 10, 10, 10, &marker);
    Paint();
    EXPECT_TRUE(marker->draws.empty());
    AddBox(feature_.Get(), 50, 10, 10, 10, &shape);
    Paint();
    EXPECT_EQ(OffsetsOf(*marker), (Offsets{{0, 0}}));
    EXPECT_EQ(OffsetsOf(*shape), (Offsets{{0, 0}}));
}

TEST_F(ViewPainting, PrintingDrawsNoSelectionAndNeedsNoWindow) {
    com::ComPtr<FakeEntity> plain, chosen;
    AddBox(feature_.Get(), 10, 10, 10, 10, &plain);
    selection_->Add(AddBox(feature_.Get(), 50, 10, 10, 10, &chosen));
    display_->put_hWnd(0);
    Canvas paper(200, 100, gdi::RGB(0, 0, 0));
    ASSERT_EQ(view_->Print(paper.Handle()), S_OK);
    EXPECT_EQ(OffsetsOf(*plain).size(), 1u);
    EXPECT_TRUE(chosen->draws.empty());
    EXPECT_EQ(paper.At(150, 80), kWhite);  // the background colour filled the frame
    plain->draws.clear();
    Paint();  // on screen, a display without a window draws nothing
    EXPECT_TRUE(plain->draws.empty());
}

TEST_F(ViewPainting, PartRefreshAsksForTheWindowAroundThePoint) {
    ASSERT_EQ(view_->PartRefresh(50, 50, 50, 50), S_OK);
    ASSERT_EQ(window_.invalidated.size(), 1u);
    const gdi::RECT& rect = window_.invalidated[0];
    EXPECT_EQ(rect.right - rect.left, 16);
    EXPECT_EQ(rect.bottom - rect.top, 16);
    EXPECT_EQ(rect.left, 42);
}

// The selection draws its entities with their layer's selected symbol, a centre cross and the
// handles 3 device units outside their bound.
TEST_F(ViewPainting, SelectionDrawsHandlesAroundTheBound) {
    com::ComPtr<IUxSymbol> selected;
    feature_->get_SelSymbol(selected.Put());
    selected->put_LineColor(gdi::RGB(0, 160, 0));
    const LONG id = AddBox(feature_.Get(), 40, 20, 100, 60);
    selection_->Add(id);
    Paint();
    const Canvas& canvas = window_.canvas;
    EXPECT_EQ(canvas.At(90, 100 - 20), gdi::RGB(0, 160, 0));  // bottom edge of the box
    // Map y grows upwards; one map unit is one device unit here.
    for (auto [x, y] : {std::pair{37, 17}, std::pair{143, 17}, std::pair{37, 83}, std::pair{143, 83}, std::pair{90, 17},
                        std::pair{90, 83}, std::pair{37, 50}, std::pair{143, 50}}) {
        EXPECT_EQ(canvas.At(x, 100 - y), gdi::RGB(0, 0, 31)) << x << "," << y;
    }
    EXPECT_EQ(canvas.At(90, 50), gdi::RGB(0, 0, 255));  // the centre cross
}

// A selected geometry entity: its line in the layer's selected colour, the handles 3 device units
// outside its bound (here a flat bound at y 50).
TEST_F(ViewPainting, SelectedLineInTheSelectedColourWithHandles) {
    com::ComPtr<IUxSymbol> selected;
    feature_->get_SelSymbol(selected.Put());
    selected->put_LineColor(gdi::RGB(0, 160, 0));
    auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    line->set(40, 50, 140, 50);
    auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
    ASSERT_TRUE(entity);
    entity->put_Geometry(line.As<IUxGeEntity2d>().Get());
    entity->put_Layer(feature_.Get());
    LONG id = -1;
    shapes_->Add(entity.Get(), &id);
    selection_->Add(id);
    Paint();
    const Canvas& canvas = window_.canvas;
    EXPECT_EQ(canvas.At(70, 50), gdi::RGB(0, 160, 0));
    for (auto [x, y] : {std::pair{37, 47}, std::pair{143, 47}, std::pair{37, 53}, std::pair{143, 53}, std::pair{90, 47},
                        std::pair{90, 53}, std::pair{37, 50}, std::pair{143, 50}}) {
        EXPECT_EQ(canvas.At(x, 100 - y), gdi::RGB(0, 0, 31)) << x << "," << y;
    }
}

// --- the selection's list and tracker

using SelectionList = ApplicationFixture;

TEST_F(SelectionList, IdsStayUniqueAndOutOfRangeIsMinusOne) {
    selection_->Add(4);
    selection_->Add(4);
    selection_->Add(0);
    LONG count = 0, id = 9;
    selection_->get_Count(&count);
    EXPECT_EQ(count, 2);
    for (LONG index : {-1L, 2L}) {
        selection_->GetSelect(index, &id);
        EXPECT_EQ(id, -1) << index;
    }
    selection_->Remove(4);
    selection_->GetSelect(0, &id);
    EXPECT_EQ(id, 0);
    for (auto [put, got] : {std::pair{-5L, 0L}, std::pair{1L, 1L}, std::pair{7L, 2L}}) {
        selection_->put_ShowHandle(put);
        LONG handle = -1;
        selection_->get_ShowHandle(&handle);
        EXPECT_EQ(handle, got) << put;
    }
    IUxGeBound2d* untouched = reinterpret_cast<IUxGeBound2d*>(0x1234);
    EXPECT_EQ(selection_->GetArrayBound(&untouched), S_OK);
    EXPECT_EQ(untouched, reinterpret_cast<IUxGeBound2d*>(0x1234));
}

TEST_F(SelectionList, BoundsSkipHiddenLayers) {
    com::ComPtr<IUxGeBound2d> bound;
    selection_->GetBound(bound.Put());
    EXPECT_FALSE(bound);
    auto hidden = AddLayer(3);
    hidden->put_Visible(VARIANT_FALSE);
    selection_->Add(AddBox(hidden.Get(), 5, 5));
    selection_->GetBound(bound.Put());
    ASSERT_TRUE(bound);
    double box[4] = {1, 1, 1, 1};
    bound->get(&box[0], &box[1], &box[2], &box[3]);
    EXPECT_EQ(std::vector<double>(box, box + 4), std::vector<double>(4, 0.0));
    selection_->Add(AddBox(nullptr, -2, 1, 4, 4));
    selection_->Add(AddBox(AddLayer(4).Get(), 10, 20, 1, 1));
    selection_->GetBound(bound.Put());
    bound->get(&box[0], &box[1], &box[2], &box[3]);
    EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{-2, 11, 1, 21}));
}

TEST_F(SelectionList, HitTestTargetsInOrder) {
    selection_->Add(AddBox(nullptr, 0, 0, 100, 60));
    struct Case {
        LONG showHandle;
        double x, y;
        UxTrackerLocation expected;
    };
    const Case cases[] = {
        {2, 50, 30, LocationInterior},     // the centre
        {2, 20, 40, LocationNone},         // deep inside, away from centre and edges
        {2, 50.5, 61, LocationTopMiddle},  // the top handle, tol outside the edge
        {1, 50.5, 61, LocationInterior},   // no middle handles: the edge band
        {2, -1, -1, LocationBottomLeft},  {1, 101, 61, LocationTopRight},
        {0, 101, 61, LocationInterior},   {2, -5, 30, LocationNone},  // left of the band
        {2, 99.5, 30, LocationInterior},                              // right edge band
    };
    for (const Case& c : cases) {
        selection_->put_ShowHandle(c.showHandle);
        UxTrackerLocation location = LocationTopLeft;
        ASSERT_EQ(selection_->HitTest(c.x, c.y, -1.0, &location), S_OK);
        EXPECT_EQ(location, c.expected) << c.showHandle << " at " << c.x << "," << c.y;
    }
}

TEST_F(SelectionList, CursorsForTrackerLocations) {
    const std::pair<UxTrackerLocation, LONG> cases[] = {
        {LocationNone, 0},
        {LocationInterior, IDC_SIZEALL},
        {LocationTopRight, IDC_SIZENESW},
        {LocationBottomRight, IDC_SIZENWSE},
        {LocationTopMiddle, IDC_SIZENS},
        {LocationMiddleLeft, IDC_SIZEWE},
        {static_cast<UxTrackerLocation>(42), 42},
    };
    for (auto [location, cursor] : cases) {
        LONG got = -1;
        selection_->QueryCursor(location, &got);
        EXPECT_EQ(got, cursor) << location;
    }
}

}  // namespace
