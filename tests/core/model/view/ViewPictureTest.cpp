// The whole view's picture of a busy drawing, pixel for pixel, against pictures recorded once from
// the view's drawing code (tests/data/view): whatever the redraw does to be fast (culling,
// batching, the thinning of sub-pixel entities), it must set exactly the pixels it always did.
// The drawing holds polylines of every size, from well under a pixel at the far zoom to larger
// than the window at the near one, circles, filled outlines, points, an entity that is not
// output, technics marks and a selection, on a work table with its grid; the table's labels are
// off, as their pixels depend on the fonts installed.
#include <QImage>

#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/core/model/application/ApplicationTestSupport.h"
#include "tests/core/model/view/ViewTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace core_test;

constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 300;

// Numbers from the engine's raw output alone, so that the drawing is the same with every standard
// library.
class SceneNumbers {
public:
    double Between(double low, double high) { return low + (high - low) * (double(random_()) / 4294967296.0); }

private:
    std::mt19937 random_{20251216};
};

// A window that is only its back buffer.
class PictureWindow final : public ux::DrawingWindow {
public:
    explicit PictureWindow(QImage& picture) : picture_(picture) {}
    gdi::DeviceContext* GetDC() override {
        dc_.emplace(picture_);
        return &*dc_;
    }
    void ReleaseDC(gdi::DeviceContext*) override { dc_.reset(); }
    void InvalidateRect(int32_t, int32_t, int32_t, int32_t) override {}

private:
    QImage& picture_;
    std::optional<gdi::DeviceContext> dc_;
};

// The map's visible bounds of one zoom, and the file its picture was recorded in.
struct Zoom {
    const char* name;
    double xMin, xMax, yMin, yMax;
};

// Near: a part of the drawing four pixels a millimetre, lines crossing the window's edges. Whole:
// the 800 x 600 mm table and all of the drawing. Far: the drawing some twenty pixels wide, most
// of its polylines under a pixel.
const Zoom kZooms[] = {
    {"near", 300, 400, 250, 325},
    {"whole", -20, 820, -15, 615},
    {"far", -8000, 8000, -6000, 6000},
};

class ViewPicture : public ApplicationFixture {
protected:
    void SetUp() override {
        ApplicationFixture::SetUp();
        window_.emplace(picture_);
        display_->put_hWnd(ux::ToHandle(static_cast<ux::DrawingWindow*>(&*window_)));
        transformation_->SetFrame(0, kPictureWidth, 0, kPictureHeight);
        com::ComPtr<IBackGround> background;
        view_->GetBackGround(background.Put());
        ASSERT_TRUE(background);
        background->put_DrawText(VARIANT_FALSE);
        FillMap();
    }
    void TearDown() override {
        display_->put_hWnd(0);
        ApplicationFixture::TearDown();
    }

    com::ComPtr<IUxLayer> ColouredLayer(LONG code, gdi::COLORREF colour, LONG externProperty = 0) {
        auto layer = AddLayer(code);
        layer->put_Visible(VARIANT_TRUE);
        layer->put_ExternProperty(externProperty);
        com::ComPtr<IUxSymbol> symbol;
        layer->get_Symbol(symbol.Put());
        if (symbol) symbol->put_LineColor(colour);
        return layer;
    }

    LONG AddEntity(IUxLayer* layer, const com::ComPtr<IUxGeEntity2d>& geometry) {
        auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
        EXPECT_TRUE(entity && geometry);
        if (!entity || !geometry) return -1;
        entity->put_Geometry(geometry.Get());
        entity->put_Layer(layer);
        LONG id = -1;
        EXPECT_EQ(shapes_->Add(entity.Get(), &id), S_OK);
        entities_.push_back(entity);
        return id;
    }

    // Ten vertices from a random start, each step up to `reach` either way.
    com::ComPtr<IUxGeEntity2d> RandomPolyline(double reach) {
        auto line = Make<IUxGePolyline2d>(CLSID_UxGePolyline2d);
        double x = numbers_.Between(0, 800), y = numbers_.Between(0, 600);
        for (int k = 0; k < 10; ++k) {
            line->Add(x, y);
            x += numbers_.Between(-reach, reach);
            y += numbers_.Between(-reach, reach);
        }
        return line.As<IUxGeEntity2d>();
    }

    void FillMap() {
        const auto black = ColouredLayer(1, gdi::RGB(0, 0, 0));
        const auto blue = ColouredLayer(2, gdi::RGB(0, 0, 255));
        const auto marked = ColouredLayer(3, gdi::RGB(0, 128, 0), 1);
        // Polylines under a pixel at the far zoom (some under a pixel at the whole one too), of
        // some pixels, and of a good part of the table; mixed in the drawing order, as the
        // thinning of sub-pixel entities counts them in that order.
        const double reaches[] = {0.05, 2, 15, 60};
        std::vector<LONG> ids;
        for (int i = 0; i < 320; ++i) {
            IUxLayer* layer = i % 3 == 0 ? blue.Get() : black.Get();
            ids.push_back(AddEntity(layer, RandomPolyline(reaches[i % 7 % 4])));
        }
        for (int i = 0; i < 40; ++i) {
            const double radius = i % 4 == 0 ? numbers_.Between(0.05, 1) : numbers_.Between(2, 80);
            const auto circle = view_test::MakeCircle(numbers_.Between(0, 800), numbers_.Between(0, 600), radius);
            ids.push_back(AddEntity(i % 2 == 0 ? black.Get() : blue.Get(), circle.As<IUxGeEntity2d>()));
        }
        // Filled outlines, one of them around a point of the near zoom.
        for (const auto& [x, y, side] : {std::tuple{340.0, 280.0, 30.0}, {100.0, 400.0, 80.0}, {600.0, 100.0, 0.3}}) {
            const auto square =
                view_test::MakePolyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
            const LONG id = AddEntity(blue.Get(), square.As<IUxGeEntity2d>());
            entities_.back()->put_FillMode(1);
            ids.push_back(id);
        }
        // Points, drawn as markers at every zoom.
        for (const auto& [x, y] : {std::pair{350.0, 300.0}, {20.0, 20.0}, {700.0, 500.0}}) {
            ids.push_back(AddEntity(black.Get(), MakePoint(x, y).As<IUxGeEntity2d>()));
        }
        // An entity that is not output is drawn in the disabled colour.
        ids.push_back(AddEntity(black.Get(), RandomPolyline(40)));
        entities_.back()->put_Output(VARIANT_FALSE);
        // Technics marks: start, direction and lead points on outlines large enough to carry them.
        for (int i = 0; i < 6; ++i) {
            const double x = 320 + i * 12, y = 260 + i * 9, side = i % 2 == 0 ? 10 : 60;
            const auto square =
                view_test::MakePolyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
            ids.push_back(AddEntity(marked.Get(), square.As<IUxGeEntity2d>()));
            const auto technics = entities_.back().As<ITechnicsProp>();
            ASSERT_TRUE(technics);
            technics->put_bShowTechnics(VARIANT_TRUE);
            technics->put_ImportPointParam(i * 0.5);
        }
        // A selection of entities of every kind, drawn by the selection over the rest.
        for (size_t i = 0; i < ids.size(); i += 23) selection_->Add(ids[i]);
    }

    // The view's whole redraw, or one clipped to a part of the window, into a picture first
    // filled with `ground` (which a whole redraw paints over).
    QImage Redraw(const Zoom& zoom, const gdi::RECT* clip = nullptr, QRgb ground = qRgb(255, 255, 255)) {
        transformation_->SetVisibleBounds(zoom.xMin, zoom.xMax, zoom.yMin, zoom.yMax);
        picture_.fill(ground);
        {
            gdi::DeviceContext dc(picture_);
            if (clip) dc.IntersectClipRect(clip->left, clip->top, clip->right, clip->bottom);
            EXPECT_EQ(view_->Draw(ux::ToHandle(&dc)), S_OK);
        }
        return picture_.copy();
    }

    static QImage Recorded(const Zoom& zoom) {
        const auto file = testing_support::SourceTestData() / "view" / (std::string("redraw_") + zoom.name + ".png");
        QImage recorded(QString::fromStdString(file.string()));
        EXPECT_FALSE(recorded.isNull()) << file;
        return recorded.convertToFormat(QImage::Format_RGB32);
    }

    // The pixels of `drawn` inside the rectangle that differ from `expected`, and the first.
    static std::string Differences(const QImage& drawn, const QImage& expected, const gdi::RECT& inside) {
        if (drawn.size() != expected.size()) return "the pictures differ in size";
        int count = 0;
        std::string first;
        for (int y = inside.top; y < inside.bottom; ++y) {
            for (int x = inside.left; x < inside.right; ++x) {
                const QRgb a = drawn.pixel(x, y) & 0xFFFFFF, b = expected.pixel(x, y) & 0xFFFFFF;
                if (a == b) continue;
                if (count++ == 0)
                    first = " (first at " + std::to_string(x) + ", " + std::to_string(y) + ": " + std::to_string(a) +
                            " instead of " + std::to_string(b) + ")";
            }
        }
        return count == 0 ? std::string() : std::to_string(count) + " pixels differ" + first;
    }

    QImage picture_{kPictureWidth, kPictureHeight, QImage::Format_RGB32};
    std::optional<PictureWindow> window_;
    SceneNumbers numbers_;
    std::vector<com::ComPtr<IUxDbEntity>> entities_;
};

TEST_F(ViewPicture, RedrawsSetTheRecordedPixels) {
    const gdi::RECT whole{0, 0, kPictureWidth, kPictureHeight};
    // A clipped redraw finds what lies in its part through the drawing's index of boxes; inside the
    // clip it shows what a whole redraw shows, and outside it leaves the picture alone.
    const gdi::RECT part{150, 100, 230, 170};
    constexpr QRgb kGround = qRgb(1, 2, 3);
    for (const Zoom& zoom : kZooms) {
        SCOPED_TRACE(zoom.name);
        const QImage recorded = Recorded(zoom);
        const QImage drawn = Redraw(zoom);
        EXPECT_EQ(Differences(drawn, recorded, whole), "");
        // The recorded picture shows the layers' colours, the selection's and the marks', not
        // the table alone.
        std::set<QRgb> colours;
        for (int y = 0; y < recorded.height(); ++y)
            for (int x = 0; x < recorded.width(); ++x) colours.insert(recorded.pixel(x, y) & 0xFFFFFF);
        EXPECT_GE(colours.size(), 5u);
        // Twice, as the first clipped redraw builds the index and the second only asks it.
        for (int pass = 0; pass < 2; ++pass) {
            const QImage clipped = Redraw(zoom, &part, kGround);
            EXPECT_EQ(Differences(clipped, recorded, part), "");
            int outside = 0;
            for (int y = 0; y < kPictureHeight; ++y)
                for (int x = 0; x < kPictureWidth; ++x)
                    if (!(x >= part.left && x < part.right && y >= part.top && y < part.bottom))
                        outside += (clipped.pixel(x, y) & 0xFFFFFF) != (kGround & 0xFFFFFF);
            EXPECT_EQ(outside, 0);
        }
    }
}

}  // namespace
