/*
 * Runs the halftone command on a small picture and checks both the new image and what is left
 * behind. Each test places a bitmap in the drawing, queues the dialog's answers, then selects the
 * picture and clicks the command; the answers must be queued first because the click does not
 * return until its dialogs are closed. Success is judged by the saved file's bit depth, the change
 * event and the undo. Failures are judged by an unchanged stored record, no undo step and an empty
 * temporary folder.
 */
#include "commands/edit/images/DitherImageCmd.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>

#include <cstdio>
#include <filesystem>

#include "commands/edit/images/HalfBmpDlg.h"
#include "core/interfaces/ImageInterfaces.h"
#include "platform/win/DataFolder.h"
#include "tests/commands/edit/CurveCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class DitherImage : public CurveCommandFixture {
protected:
    void SetUp() override {
        CurveCommandFixture::SetUp();
        // Clears the dialog's remembered values and the machine's pulse lengths, so a test does
        // not start from what another one stored.
        for (const char* key : {"DotSize", "ScanStep"}) SetSetting("HALF_BMP", key, "");
        for (const char* key : {"OneAxisOnePulseMoveLength", "TwoAxisOnePulseMoveLength"})
            SetSetting("TWOAXIS_0", key, "");
    }

    // A grey ramp of 20 x 10 pixels on the box (0, 10) x (0, 5), on the layer.
    LONG AddPicture(IUxLayer* layer = nullptr) {
        // The counter gives each picture its own file, so a second picture in a test does not
        // overwrite the first.
        const std::filesystem::path file = win::DataFolder() / ("ramp" + std::to_string(pictures_++) + ".bmp");
        QImage picture(20, 10, QImage::Format_RGB32);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) picture.setPixel(x, y, qRgb(x * 12, x * 12, x * 12));
        EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "BMP"));
        auto entity = Make<IUxDbEntity>(CLSID_UxDbImage);
        auto bound = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
        // The arguments are the x range and then the y range. 20 x 10 pixels on 10 x 5 units gives
        // 2 pixels per unit both ways, so the picture is not distorted.
        bound->set(0, 10, 0, 5);
        entity->put_Geometry(bound.As<IUxGeEntity2d>().Get());
        entity.As<IUxDbImage>()->put_ImagePath(com::Bstr::FromUtf8(file.string()).Get());
        return AddEntity(entity.Get(), layer ? layer : open_.Get());
    }
    com::ComPtr<IImageDibManage> PictureOf(LONG id) {
        com::ComPtr<IImageDibManage> picture;
        Entity(id).As<IUxDbImage>()->GetDibManage(picture.Put());
        return picture;
    }
    bool MirroredHorizontally(LONG id) {
        VARIANT_BOOL mirrored = VARIANT_FALSE;
        PictureOf(id)->get_MirrorHor(&mirrored);
        return mirrored != VARIANT_FALSE;
    }
    static void AnswerHalftone(const char* dotSize, const char* scanGap) {
        // The lambda runs later, when the dialog opens, and copies only the pointers. The texts
        // must live until then, as string literals do.
        AnswerDialog(IDOK, [=](shell::TemplateDialog& dialog) {
            Edit(dialog, HalfBmpDlg::kDotSizeEdit)->setText(dotSize);
            Edit(dialog, HalfBmpDlg::kScanGapEdit)->setText(scanGap);
        });
    }
    HRESULT Halftone(LONG id) {
        Select({id});
        return MakeCommand<DitherImageCmd>()->OnClick();
    }
    static bool TempFolderEmpty() {
        const auto folder = win::ProcessTempFolder();
        return std::filesystem::is_empty(folder);
    }

    int pictures_ = 0;
};

// The bit depth ImageMagick reads from the file.
std::string BitDepth(const std::filesystem::path& file) {
    // If the tool is not installed its error text is dropped and the answer is empty, which then
    // fails the comparison with "1".
    const std::string command = "identify -format %z '" + file.string() + "' 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[64];
        while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
}

TEST(PulsesPerMillimetre, TakeTheWholePartOfTheInverse) {
    // 1 / 0.00484375 is about 206.45, and the fraction is cut off.
    EXPECT_EQ(PulsesPerMillimetre(0.00484375), 206);
    EXPECT_EQ(PulsesPerMillimetre(0.5), 2);
    // An interval of 2.0 gives 0.5, whose whole part is 0, and 1e-300 gives a count far beyond any
    // integer type; both are refused like zero, negative and non-finite lengths.
    for (double bad : {0.0, -0.01, 2.0, double(NAN), double(INFINITY), 1e-300})
        EXPECT_FALSE(PulsesPerMillimetre(bad)) << bad;
}

TEST_F(DitherImage, APictureBecomesAOneBitHalftoneThatOneUndoTakesBack) {
    const LONG id = AddPicture();
    const auto record = Record(id);
    const bool mirrored = MirroredHorizontally(id);
    AnswerHalftone("3", "0.05");
    ASSERT_EQ(Halftone(id), S_OK);
    const std::filesystem::path saved = win::DataFolder() / "saved.bmp";
    VARIANT_BOOL written = VARIANT_FALSE;
    PictureOf(id)->SaveFile(com::Bstr::FromUtf8(saved.string()).Get(), VARIANT_FALSE, 0, 0, &written);
    ASSERT_NE(written, VARIANT_FALSE);
    EXPECT_EQ(BitDepth(saved), "1");
    // The halftone comes back with the horizontal mirror flag flipped, whichever way it stood
    // before.
    EXPECT_NE(MirroredHorizontally(id), mirrored);
    // One event naming this picture alone, so the edit is announced once.
    EXPECT_EQ(ElementEvents(ChangeType_ModifyGeo), std::vector<std::vector<LONG>>{{id}});
    EXPECT_FALSE(std::filesystem::exists(win::DataFolder() / "net.bmp"));
    EXPECT_TRUE(TempFolderEmpty());
    EXPECT_EQ(Setting("TWOAXIS_0", "OneAxisOnePulseMoveLength"), "unset");

    EXPECT_TRUE(UndoOnce());
    EXPECT_EQ(Record(id), record);
}

TEST_F(DitherImage, AFailedOrCancelledHalftoneLeavesThePictureAlone) {
    const LONG id = AddPicture();
    const auto record = Record(id);
    // A scan gap narrower than one dot row: the library refuses it with its message.
    std::FILE* planted = std::fopen((win::DataFolder() / "net.bmp").c_str(), "w");
    // A leftover net.bmp is in place when the library refuses, so the unchanged record also shows
    // that an old result file is not taken for a new one.
    std::fputs("BM", planted);
    std::fclose(planted);
    AnswerHalftone("2", "0.001");
    // Answers the library's message box, which follows the dialog.
    ui::ModalScript::Instance().Answer(IDOK);
    ASSERT_EQ(Halftone(id), S_OK);
    EXPECT_EQ(ui::ModalScript::Instance().Asked().back().kind, ui::AskedPrompt::Kind::MessageBox);
    EXPECT_EQ(Record(id), record);
    EXPECT_FALSE(CanUndo());

    // Cancel in the library's progress window, as soon as it shows.
    QTimer canceller;
    // The click on the command blocks until it is done, so Cancel has to be pressed from a timer
    // that fires while the progress window handles events.
    QObject::connect(&canceller, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle().startsWith("Calculating data"))
                for (auto* button : widget->findChildren<QPushButton*>()) button->click();
    });
    canceller.start(0);
    AnswerHalftone("2", "0.01");
    ASSERT_EQ(Halftone(id), S_OK);
    // Stopped at once so that it cannot press buttons in a later window.
    canceller.stop();
    EXPECT_EQ(Record(id), record);
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(DitherImage, BadDotSizesScanGapsAndPulseLengthsNeverReachTheLibrary) {
    const LONG id = AddPicture();
    const auto record = Record(id);
    // 0.9 and 4 lie just outside the accepted dot sizes, while 3.9 below passes. The other rows
    // try text that is no number and a gap of zero.
    for (const auto& [dot, gap] : {std::pair{"0.9", "0.03"}, {"4", "0.03"}, {"x", "0.03"}, {"2", "abc"}, {"2", "0"}}) {
        Select({id});
        EXPECT_TRUE(RefusedOnOk(MakeCommand<DitherImageCmd>(),
                                [&, dotText = dot, gapText = gap](shell::TemplateDialog& dialog) {
                                    Edit(dialog, HalfBmpDlg::kDotSizeEdit)->setText(dotText);
                                    Edit(dialog, HalfBmpDlg::kScanGapEdit)->setText(gapText);
                                }))
            << dot << " " << gap;
    }
    // A pulse length of 0 has no inverse, so the run stops even though both dialog values are
    // good.
    SetSetting("TWOAXIS_0", "OneAxisOnePulseMoveLength", "0");
    AnswerHalftone("3.9", "0.05");
    ui::ModalScript::Instance().Answer(IDOK);
    ASSERT_EQ(Halftone(id), S_OK);
    EXPECT_EQ(ui::ModalScript::Instance().Asked().back().text.toStdString(), "Please enter a number.");
    // The dot size was already stored, which shows that the dialog was accepted and the refusal
    // came after it.
    EXPECT_EQ(Setting("HALF_BMP", "DotSize"), "3.9");
    EXPECT_EQ(Record(id), record);
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(DitherImage, NeedsExactlyOneSelectedPictureOnAnUnlockedLayer) {
    const auto command = MakeCommand<DitherImageCmd>();
    const LONG picture = AddPicture();
    const LONG lockedPicture = AddPicture(locked_.Get());
    const LONG outline = AddLine({0, 0}, {10, 10});
    auto layerless = Make<IUxDbEntity>(CLSID_UxDbImage);
    LONG layerlessId = -1;
    // Added straight to the shapes and not through a layer, so there is no layer whose lock could
    // be asked.
    shapes_->Add(layerless.Get(), &layerlessId);
    const struct {
        std::vector<LONG> selected;
        bool enabled;
    } cases[] = {
        {{}, false},        {{picture}, true},      {{lockedPicture}, false},
        {{outline}, false}, {{layerlessId}, false}, {{picture, outline}, false},
        {{4242}, false},  // an id the drawing does not hold
    };
    // One command object serves all cases, so its state must follow the current selection and not
    // an earlier one.
    for (const auto& c : cases) {
        Select(c.selected);
        EXPECT_EQ(IsEnabled(command), c.enabled) << testing::PrintToString(c.selected);
    }
    // Made without MakeCommand, the command has no application to ask for a selection and must
    // report itself disabled.
    EXPECT_FALSE(IsEnabled(com::MakeObject<DitherImageCmd>()));
}

}  // namespace
