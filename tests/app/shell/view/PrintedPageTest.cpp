// The printed page of the table with a drawing on it: on paper (a PDF file, read back by
// Ghostscript) and in the print preview at the zooms an operator meets (the page fitted into the
// dialog, about a third of its size, and 100 %), every edge of the drawing and every ruler label
// is there, whole.
#include <QImage>
#include <QLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Runtime.h"
#include "tests/app/shell/view/ViewTestSupport.h"
#include "tests/support/RunCommand.h"

namespace {

using namespace view_test;

// Paper is read back at the resolution the page's picture is drawn at, pixel for pixel.
constexpr int kPaperDpi = 150;
// The rectangle, in table millimetres, well inside the 1000 x 600 table.
constexpr double kLeft = 300, kBottom = 200, kRight = 700, kTop = 450;

// What shows on the page: a dark pixel of any hue (the table's light background is none).
bool Ink(QRgb pixel) { return std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 128; }

bool InkNear(const QImage& image, int x, int y, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (image.rect().contains(x + dx, y + dy) && Ink(image.pixel(x + dx, y + dy))) return true;
    return false;
}

// A page as shown: the picture and where the paper lies in it.
struct ShownPage {
    QImage image;
    QRect paper;
};

// The paper in a picture of the preview: the bright sheet on the widget's grey.
QRect PaperIn(const QImage& image) {
    QRect paper;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 235) paper |= QRect(x, y, 1, 1);
    return paper;
}

// The table's outline on the page: the longest runs of ink across and down it.
struct TableBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

std::optional<TableBox> TableOn(const ShownPage& page) {
    const QRect& paper = page.paper;
    std::vector<int> across(page.image.height(), 0), down(page.image.width(), 0);
    for (int y = paper.top(); y <= paper.bottom(); ++y)
        for (int x = paper.left(); x <= paper.right(); ++x)
            if (Ink(page.image.pixel(x, y))) ++across[y], ++down[x];
    // Rows and columns mostly inked: the table's edges, not a ruler or the rectangle.
    std::vector<int> rows, columns;
    const int longest = *std::max_element(across.begin(), across.end());
    const int tallest = *std::max_element(down.begin(), down.end());
    for (int y = 0; y < page.image.height(); ++y)
        if (longest > 0 && across[y] >= longest * 9 / 10) rows.push_back(y);
    for (int x = 0; x < page.image.width(); ++x)
        if (tallest > 0 && down[x] >= tallest * 9 / 10) columns.push_back(x);
    if (rows.size() < 2 || columns.size() < 2) return std::nullopt;
    return TableBox{columns.front(), rows.front(), columns.back(), rows.back()};
}

// The rectangle's four edges, each inked along most of its length where the table's place on the
// page puts it; the names of those that are not.
std::vector<std::string> MissingEdges(const ShownPage& page) {
    const auto table = TableOn(page);
    if (!table) return {"the table's outline"};
    const auto x = [&](double mm) { return table->left + (table->right - table->left) * mm / 1000.0; };
    const auto y = [&](double mm) { return table->bottom - (table->bottom - table->top) * mm / 600.0; };
    struct Edge {
        const char* name;
        double x0, y0, x1, y1;
    } edges[] = {{"bottom", kLeft, kBottom, kRight, kBottom},
                 {"top", kLeft, kTop, kRight, kTop},
                 {"left", kLeft, kBottom, kLeft, kTop},
                 {"right", kRight, kBottom, kRight, kTop}};
    std::vector<std::string> missing;
    for (const Edge& edge : edges) {
        constexpr int kSteps = 40;
        int inked = 0;
        // The middle of the edge, clear of the corners' start mark and arrows.
        for (int n = 4; n <= kSteps - 4; ++n) {
            const double t = double(n) / kSteps;
            const int px = static_cast<int>(x(edge.x0 + (edge.x1 - edge.x0) * t));
            const int py = static_cast<int>(y(edge.y0 + (edge.y1 - edge.y0) * t));
            inked += InkNear(page.image, px, py, 2) ? 1 : 0;
        }
        if (inked < kSteps - 8 + 1) missing.push_back(edge.name);
    }
    return missing;
}

// Every inked pixel of the paper has ink at its place on the shown page (a pixel of slack for
// the rounding of the two scales): nothing of the drawing or the rulers is left out. The first
// few that are, and how many.
std::string LeftOut(const ShownPage& paper, const ShownPage& shown) {
    int missing = 0, inked = 0;
    std::ostringstream first;
    const double across = double(shown.paper.width()) / paper.paper.width();
    const double down = double(shown.paper.height()) / paper.paper.height();
    for (int y = paper.paper.top(); y <= paper.paper.bottom(); ++y)
        for (int x = paper.paper.left(); x <= paper.paper.right(); ++x) {
            if (!Ink(paper.image.pixel(x, y))) continue;
            ++inked;
            const int sx = shown.paper.left() + static_cast<int>((x - paper.paper.left() + 0.5) * across);
            const int sy = shown.paper.top() + static_cast<int>((y - paper.paper.top() + 0.5) * down);
            if (InkNear(shown.image, sx, sy, 1)) continue;
            if (missing++ < 5) first << " (" << x << "," << y << ")->(" << sx << "," << sy << ")";
        }
    if (missing == 0) return {};
    return std::to_string(missing) + " of " + std::to_string(inked) + " inked pixels left out:" + first.str();
}

// The labels and marks around the table lie inside the page's picture, none cut by its edge.
std::string CutAtThePicturesEdge(const ShownPage& paper, const QRect& picture) {
    QRect ink;
    for (int y = paper.paper.top(); y <= paper.paper.bottom(); ++y)
        for (int x = paper.paper.left(); x <= paper.paper.right(); ++x)
            if (Ink(paper.image.pixel(x, y))) ink |= QRect(x, y, 1, 1);
    if (picture.adjusted(1, 1, -1, -1).contains(ink)) return {};
    std::ostringstream text;
    text << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height() << " reaches the picture "
         << picture.x() << "," << picture.y() << " " << picture.width() << "x" << picture.height();
    return text.str();
}

class PrintedPageTest : public ViewTest {
protected:
    // The rectangle on the current layer, as a drawing tool leaves it.
    void AddPrintedRectangle() {
        com::ComPtr<IUxGePolyline2d> polyline;
        ASSERT_EQ(com::CreateInstance(CLSID_UxGePolyline2d, &polyline), S_OK);
        for (auto [x, y] :
             {std::pair{kLeft, kBottom}, {kRight, kBottom}, {kRight, kTop}, {kLeft, kTop}, {kLeft, kBottom}})
            polyline->Add(x, y);
        AddToDrawing(polyline.As<IUxGeEntity2d>().Get());
    }

    // Printed to a PDF file through the print dialog, and read back by Ghostscript.
    ShownPage OnPaper() {
        const std::filesystem::path pdf = DataFolder() / "page.pdf";
        const std::filesystem::path png = DataFolder() / "page.png";
        ui::ModalScript::Instance().Answer(QDialog::Accepted, [&](QDialog& dialog) {
            QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(pdf.string()));
            picture_ = printer->pageLayout().paintRectPixels(kPaperDpi);
        });
        frame_->OnCommand(orvane::CTarvelView::kPrintCommand);
        const auto read = testing_support::RunCommand(
            "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r" + std::to_string(kPaperDpi) +
            " -sOutputFile=" + testing_support::Quoted(png) + " " + testing_support::Quoted(pdf));
        EXPECT_TRUE(read) << "Ghostscript did not read " << pdf;
        ShownPage page{QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32), {}};
        page.paper = page.image.rect();
        return page;
    }

    // The preview as the dialog shows it, at a zoom: the page fitted into the widget's size, or
    // the factor given.
    ShownPage InPreview(QSize size, std::optional<double> zoom, double* shownZoom) {
        ShownPage page;
        ui::ModalScript::Instance().Answer(QDialog::Rejected, [&](QDialog& dialog) {
            auto* preview = dialog.findChild<QPrintPreviewWidget*>();
            ASSERT_NE(preview, nullptr);
            preview->updatePreview();
            // The dialog as large as the page shown whole needs it.
            dialog.resize(size + QSize(40, 80));
            dialog.layout()->activate();
            preview->resize(size);
            if (zoom)
                preview->setZoomFactor(*zoom);
            else
                preview->setZoomMode(QPrintPreviewWidget::FitInView);
            *shownZoom = preview->zoomFactor();
            page.image = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
        });
        frame_->OnCommand(orvane::CTarvelView::kPrintPreviewCommand);
        page.paper = PaperIn(page.image);
        return page;
    }

    QRect picture_;
};

TEST_F(PrintedPageTest, EveryEdgeAndRulerLabelIsOnThePageOnPaperAndAtEveryPreviewZoom) {
    MakeView();
    AddPrintedRectangle();
    const ShownPage paper = OnPaper();
    ASSERT_FALSE(paper.image.isNull());
    EXPECT_EQ(MissingEdges(paper), std::vector<std::string>{}) << "on paper";
    EXPECT_EQ(CutAtThePicturesEdge(paper, picture_), "") << "on paper";

    const struct {
        const char* name;
        QSize size;
        std::optional<double> zoom;
    } zooms[] = {{"fitted, as the dialog opens", QSize(300, 420), std::nullopt}, {"100 %", QSize(900, 1250), 1.0}};
    for (const auto& zoom : zooms) {
        double shownZoom = 0;
        const ShownPage shown = InPreview(zoom.size, zoom.zoom, &shownZoom);
        SCOPED_TRACE(std::string(zoom.name) + " at " + std::to_string(shownZoom * 100) + " %");
        ASSERT_GT(shown.paper.width(), 100);
        // The whole sheet shows: its shape is the paper's.
        EXPECT_NEAR(double(shown.paper.height()) / shown.paper.width(),
                    double(paper.paper.height()) / paper.paper.width(), 0.02);
        EXPECT_EQ(MissingEdges(shown), std::vector<std::string>{});
        EXPECT_EQ(LeftOut(paper, shown), "");
    }
}

}  // namespace
