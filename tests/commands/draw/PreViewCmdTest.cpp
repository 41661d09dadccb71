/*
 * Checks the preview command from file to pixels: a path is given directly or chosen in the open
 * dialog, the drawing is read into a list of items with a bound, and the items are scaled into a
 * rectangle and painted. Small drawings are written to a temporary folder and the painted image is
 * scanned for pixels that differ from the background. Dialogs are answered by a script queued
 * beforehand, because they run inside the call that opens them. The last test paints hand-made
 * items without the command.
 */
#include "commands/draw/PreViewCmd.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "commands/formats/FilePreviewDlg.h"
#include "core/interfaces/DeviceHandles.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/win/DataFolder.h"
#include "tests/commands/draw/ViewCommandFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;
namespace fs = std::filesystem;

// A DXF of one line from (x1, y1) to (x2, y2) on layer 0.
std::string LineDrawing(double x1, double y1, double x2, double y2) {
    // DXF pairs a group code with a value on the next line: 8 is the layer, 10 and 20 the start
    // point, 11 and 21 the end point.
    return "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) +
           "\n11\n" + std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n0\nENDSEC\n0\nEOF\n";
}

// The columns and rows that hold anything but the background.
struct Painted {
    // -1 means that no painted pixel was found, which the tests use to tell an empty picture.
    int left = -1, right = -1, top = -1, bottom = -1;
};

Painted PaintedArea(const QImage& image, QRgb background) {
    Painted area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The top byte is masked off so that alpha plays no part in the comparison.
            if ((image.pixel(x, y) & 0xFFFFFF) == (background & 0xFFFFFF)) continue;
            // The minimum needs the check for -1, or the starting value would win every time; the
            // maximum can start from -1 as it is.
            area.left = area.left < 0 ? x : std::min(area.left, x);
            area.right = std::max(area.right, x);
            area.top = area.top < 0 ? y : std::min(area.top, y);
            area.bottom = std::max(area.bottom, y);
        }
    }
    return area;
}

class PreViewCommand : public ViewCommandFixture {
protected:
    void SetUp() override {
        ViewCommandFixture::SetUp();
        command_ = com::MakeObject<PreViewCmd>();
    }
    void TearDown() override {
        // The command is released before the base fixture takes down the application it may have
        // been created with.
        command_ = nullptr;
        ViewCommandFixture::TearDown();
    }

    std::string Write(const char* name, const std::string& text) {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Expects S_OK even for paths that cannot be read: a failed load shows in the items and the
    // bound, not in the result code.
    void Load(const std::string& path) { ASSERT_EQ(command_->SetDataFileName(com::Bstr::FromUtf8(path).Get()), S_OK); }
    std::string PreviewName() {
        BSTR name = nullptr;
        EXPECT_EQ(command_->GetPreviewFileName(&name), S_OK);
        // The caller owns the returned string, and adopting it makes sure it is freed.
        return com::Bstr::Adopt(name).Utf8();
    }
    QImage Paint(int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        gdi::DeviceContext context(image);
        EXPECT_EQ(command_->Draw(ux::ToHandle(&context), 0, 0, width, 0, height), S_OK);
        return image;
    }

    testing_support::TempFolder folder_;
    com::ComPtr<PreViewCmd> command_;
};

TEST_F(PreViewCommand, AnswersAsTheFilePreviewCommand) {
    EXPECT_EQ(command_->SupportedFormats(), AllFileFormat);
    // Without an application the command is disabled; OnCreate supplies one.
    EXPECT_FALSE(Enabled(command_.Get()));
    ASSERT_EQ(command_->OnCreate(app_.Get()), S_OK);
    EXPECT_TRUE(Enabled(command_.Get()));
    VARIANT_BOOL checked = VARIANT_TRUE;
    EXPECT_EQ(command_->get_Checked(&checked), S_OK);
    EXPECT_EQ(checked, VARIANT_FALSE);
    // Starts at 1 so that the 0 checked below must have been written by the call. The checked flag
    // above starts at true for the same reason.
    OLE_HANDLE bitmap = 1;
    EXPECT_EQ(command_->get_Bitmap(&bitmap), S_OK);
    EXPECT_EQ(bitmap, 0u);
    BSTR name = nullptr;
    ASSERT_EQ(command_->get_Name(&name), S_OK);
    EXPECT_EQ(com::Bstr::Adopt(name).Utf8(), "preview");
    EXPECT_EQ(command_->GetPreviewFileName(nullptr), E_POINTER);
    EXPECT_EQ(PreviewName(), "");
}

TEST_F(PreViewCommand, DialogChoosesAFileOrCancelLeavesNoName) {
    const std::string drawing = Write("line.dxf", LineDrawing(0, 0, 100, 0));
    ASSERT_EQ(command_->OnCreate(app_.Get()), S_OK);
    ASSERT_EQ(command_->SetSupportFileFormat(DXFFileFormat), S_OK);
    QString title;
    QStringList filters;
    // The callback runs while the dialog is up, inside OnClick, so title and filters are filled
    // only once OnClick has returned.
    ui::ModalScript::Instance().Answer(IDOK, [&](QDialog& dialog) {
        title = dialog.windowTitle();
        filters = static_cast<QFileDialog&>(dialog).nameFilters();
        static_cast<CFilePreviewDlg&>(dialog).ChooseFile(QString::fromStdString(drawing));
    });
    ASSERT_EQ(command_->OnClick(), S_OK);
    EXPECT_EQ(PreviewName(), drawing);
    EXPECT_EQ(title.toStdString(), "Open");
    EXPECT_EQ(filters, QStringList{"DXF-AutoCAD (*DXF)"});

    // Cancelling also drops the name chosen the first time, rather than keeping it.
    ui::ModalScript::Instance().Answer(IDCANCEL);
    ASSERT_EQ(command_->OnClick(), S_OK);
    EXPECT_EQ(PreviewName(), "");
}

TEST_F(PreViewCommand, ALineOf100FillsTheRectangleBut5PercentOnEachSide) {
    const std::string drawing = Write("line.dxf", LineDrawing(0, 0, 100, 0));
    // The blanks around the path are kept in the name that is read back, yet the drawing loads, so
    // they are ignored for opening.
    Load("  " + drawing + " ");
    EXPECT_EQ(PreviewName(), "  " + drawing + " ");
    ASSERT_EQ(command_->Items().size(), 1u);
    ASSERT_TRUE(command_->Bound());
    EXPECT_NEAR(command_->Bound()->xmin, 0, 1e-9);
    EXPECT_NEAR(command_->Bound()->xmax, 100, 1e-9);

    // The bound grows by 5 units on each side, so 110 units share 1100 pixels, 10 to a unit. The
    // line then runs from 50 to 1050. It has no height and sits in the middle of the 200 rows, at
    // 100.
    const Painted painted = PaintedArea(Paint(1100, 200), qRgb(255, 255, 255));
    EXPECT_NEAR(painted.left, 50, 1);
    EXPECT_NEAR(painted.right, 1050, 1);
    EXPECT_NEAR(painted.top, 100, 1);
    EXPECT_NEAR(painted.bottom, 100, 1);
}

TEST_F(PreViewCommand, FilesThatCannotBeOpenedKeepThePreviousPreview) {
    Load(Write("line.dxf", LineDrawing(0, 0, 100, 0)));
    ASSERT_TRUE(command_->Bound());
    // A folder with a drawing's name cannot be opened for reading, even by a user who may read
    // every file.
    const fs::path locked = folder_ / "locked.dxf";
    fs::create_directory(locked);
    for (const fs::path& path : {folder_ / "missing.plt", locked}) {
        Load(path.string());
        // The name changes even though the load fails, so name and shown items can belong to
        // different files.
        EXPECT_EQ(PreviewName(), path.string());
        EXPECT_EQ(command_->Items().size(), 1u) << path;
        ASSERT_TRUE(command_->Bound()) << path;
        EXPECT_NEAR(command_->Bound()->xmax, 100, 1e-9);
    }
    // The failed load must not leave a file of this name beside the drawing.
    EXPECT_FALSE(fs::exists(folder_ / "locked.dx1"));
    // A file that cannot be opened is passed over without a message, unlike a damaged one.
    EXPECT_TRUE(ui::ModalScript::Instance().Asked().empty());
}

TEST_F(PreViewCommand, AFileNoReaderTakesOrADamagedDrawingLeavesAnEmptyPreview) {
    Load(Write("line.dxf", LineDrawing(0, 0, 100, 0)));
    // This file can be opened, and that is enough to discard the earlier preview even though no
    // reader accepts it.
    Load(Write("notes.txt2", "nothing to draw"));
    EXPECT_TRUE(command_->Items().empty());
    EXPECT_FALSE(command_->Bound());

    // Fills the preview again, so that the emptiness checked next is the work of the damaged file.
    Load(Write("line2.dxf", LineDrawing(0, 0, 100, 0)));
    std::string damaged = LineDrawing(0, 0, 50, 0);
    // Cuts the text just before the section's end mark. The line entity itself is complete, but a
    // drawing that breaks off is dropped as a whole.
    damaged.resize(damaged.find("ENDSEC"));
    Load(Write("damaged.dxf", damaged));
    EXPECT_TRUE(command_->Items().empty());
    EXPECT_FALSE(command_->Bound());
    // The reader says what is wrong with the file.
    ASSERT_EQ(ui::ModalScript::Instance().Asked().size(), 1u);
    EXPECT_NE(ui::ModalScript::Instance().Asked()[0].text.toStdString().find("line"), std::string::npos);

    // Nothing loaded: nothing painted.
    const Painted painted = PaintedArea(Paint(200, 100), qRgb(255, 255, 255));
    EXPECT_EQ(painted.left, -1);
}

TEST_F(PreViewCommand, TheOpenDialogDrawsProjectsAndStartsWhereTheLastOneWasAccepted) {
    AddRectangle({20, 20}, {120, 80});
    const fs::path project = folder_ / "plan.uxp";
    VARIANT_BOOL written = VARIANT_FALSE;
    ASSERT_EQ(
        app_->WriteFile(com::Bstr::FromUtf8(project.string()).Get(), com::Bstr::FromUtf8("UX").Get(), 1000, &written),
        S_OK);
    ASSERT_TRUE(written);
    // The copy has an upper-case extension, to show that the case of the extension does not
    // matter.
    fs::copy_file(project, folder_ / "PLAN2.UXP");
    const std::string damaged = Write("damaged.uxp", "not a project file");
    ASSERT_EQ(command_->OnCreate(app_.Get()), S_OK);
    ASSERT_EQ(command_->SetSupportFileFormat(UXPFileFormat), S_OK);

    fs::path startFolder;
    std::vector<std::pair<std::string, bool>> drawn;
    ui::ModalScript::Instance().Answer(IDOK, [&](QDialog& shown) {
        auto& dialog = static_cast<CFilePreviewDlg&>(shown);
        startFolder = dialog.directory().absolutePath().toStdString();
        // The good project is chosen again after the damaged one, which shows that a failure does
        // not stop later previews and makes it the accepted file.
        for (const fs::path& path : {project, folder_ / "PLAN2.UXP", fs::path(damaged), project}) {
            dialog.ChooseFile(QString::fromStdString(path.string()));
            drawn.emplace_back(path.filename().string(),
                               PaintedArea(dialog.PreviewImage(), qRgb(255, 255, 255)).left >= 0);
        }
    });
    ASSERT_EQ(command_->OnClick(), S_OK);
    // No dialog has been accepted yet in this test, so the first one starts in the data folder.
    EXPECT_TRUE(fs::equivalent(startFolder, win::DataFolder())) << startFolder;
    const std::vector<std::pair<std::string, bool>> expected = {
        {"plan.uxp", true}, {"PLAN2.UXP", true}, {"damaged.uxp", false}, {"plan.uxp", true}};
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(PreviewName(), project.string());
    // The core's complaint about the damaged file stays with the preview.
    EXPECT_EQ(com::TakeErrorDescription(), "");

    // Cancelling is enough here, since the start folder is read while the dialog is up.
    ui::ModalScript::Instance().Answer(IDCANCEL, [&](QDialog& shown) {
        startFolder = static_cast<QFileDialog&>(shown).directory().absolutePath().toStdString();
    });
    ASSERT_EQ(command_->OnClick(), S_OK);
    EXPECT_TRUE(fs::equivalent(startFolder, folder_.path())) << startFolder;
}

TEST(PreviewPainting, WhiteCurvesAreDrawnBlackWhiteVertexListsStayWhite) {
    GeoEntityList items;
    auto curve =
        std::make_unique<GeoCurveEntity>(std::make_unique<ge::LineSeg2d>(ge::Point2d(0, 0), ge::Point2d(10, 0)));
    curve->colourKey = 0xFFFFFF;
    items.push_back(std::move(curve));
    auto path = std::make_unique<GeoVertexListEntity>(VertexArray{{0, 10, 0, 0}, {10, 10, 0, 0}});
    path->colourKey = 0xFFFFFF;
    items.push_back(std::move(path));
    // The curve lies at y 0 and the path at y 10, so a ymax of 10 shows that vertex lists count
    // towards the bound too.
    const auto bound = PreviewItemsBound(items);
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->ymax, 10);

    QImage image(110, 110, QImage::Format_RGB32);
    const QRgb grey = qRgb(128, 128, 128);
    // Grey differs from both black and white, so either colour can be counted against it.
    image.fill(grey);
    {
        gdi::DeviceContext context(image);
        const auto display = MakePreviewDisplay({0, 110, 0, 110}, *bound, 1e-14);
        ASSERT_EQ(display->put_hdc(ux::ToHandle(&context)), S_OK);
        PaintPreviewItems(items, display.Get());
        // The display lets go of the device context before the context is destroyed at the end of
        // this block.
        display->put_hdc(0);
    }
    // y grows downwards on the device: the curve at y 0 lies at the bottom, the path at the top.
    const int curveRow = 104, pathRow = 5;
    int black = 0, white = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int x = 10; x < 100; ++x) {
            black += (image.pixel(x, curveRow + dy) & 0xFFFFFF) == 0 ? 1 : 0;
            white += (image.pixel(x, pathRow + dy) & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
        }
    }
    // The 90 columns scanned lie well inside the lines, which run from about 5 to 105. A minimum
    // of 80 leaves room for a few stray pixels.
    EXPECT_GE(black, 80);
    EXPECT_GE(white, 80);
    FreeGeoEntityList(items);
}

}  // namespace
