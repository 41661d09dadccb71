// The form view on the offscreen platform: its first update, its timer, the control's events and
// the routing of the drawing commands.
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "app/shell/frame/WorkControl.h"
#include "app/shell/program/ProgramSettings.h"
#include "commands/base/library/KestrixIdentifiers.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "core/interfaces/LibraryContracts.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Object.h"
#include "platform/com/Runtime.h"
#include "platform/ui/WindowMessages.h"
#include "platform/win/ProfileWriteBack.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/localisation/MenuBuilder.h"
#include "tests/app/shell/view/ViewTestSupport.h"
#include "tests/support/FolderWatch.h"

namespace {

using namespace view_test;

// A tool whose OnClick fails, leaving a description or none.
class FailingTool : public com::Object<com::NoModule, ICommand, ITool> {
public:
    explicit FailingTool(std::string description) : description_(std::move(description)) {}
    HRESULT OnCreate(IZvApplication*) override { return S_OK; }
    HRESULT OnClick() override {
        if (!description_.empty()) com::SetErrorDescription(description_);
        return E_FAIL;
    }
    HRESULT get_Enabled(VARIANT_BOOL* pVal) override {
        *pVal = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT get_Checked(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Category(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Bitmap(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT get_Tooltip(BSTR*) override { return E_NOTIMPL; }
    HRESULT Exit() override { return S_OK; }
    HRESULT get_Cursor(OLE_HANDLE* pVal) override {
        *pVal = 0;
        return S_OK;
    }
    HRESULT OnMouseDown(LONG, LONG, LONG, LONG) override {
        if (!description_.empty()) com::SetErrorDescription(description_);
        return E_FAIL;
    }
    HRESULT OnMouseMove(LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT OnMouseUp(LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT OnDblClick() override { return S_OK; }
    HRESULT OnKeyDown(LONG, LONG) override { return S_OK; }
    HRESULT OnKeyUp(LONG, LONG) override { return S_OK; }
    HRESULT Refresh(OLE_HANDLE) override { return S_OK; }
    HRESULT Deactivate(VARIANT_BOOL*) override { return S_OK; }

private:
    std::string description_;
};

constexpr int kFailingToolNumber = 7990;

// Without the drawing control the view is empty, and the operator is told which class is
// missing. A revoked class cannot be put back, so the view is made in a child process.
TEST_F(ViewTest, AViewWithoutItsDrawingControlSaysWhichClassIsMissing) {
    ASSERT_TRUE(com::IsInProcessClass(CLSID_Map));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        com::RevokeClass(CLSID_Map);
        orvane::CTarvelView view;
        if (view.MapControl() || view.MapWindow()) ::_exit(1);
        if (Asked().size() != 1) ::_exit(2);
        const std::string text = Asked()[0].text.toStdString();
        if (text.find("class Ux.Map is not registered") == std::string::npos) ::_exit(3);
        if (Asked()[0].type != (MB_OK | MB_ICONERROR)) ::_exit(4);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check in the child (1: a control, 2: no single message, "
                                         "3: the message's text, 4: its buttons)";
}

TEST_F(ViewTest, FirstUpdateBindsTheDrawingMakesPickCurrentAndSizesTheTableWithItsMargin) {
    MakeView();
    ASSERT_NE(g_ZvApplication, nullptr);
    EXPECT_EQ(CurrentTool().Get(), CommandObject(orvane::kSelectCommand).Get());
    LONG width = 0, height = 0, grid = 0;
    OLE_COLOR colour = 0;
    Background()->get_BackWidth(&width);
    Background()->get_BackHeight(&height);
    Background()->get_GridWidth(&grid);
    Background()->get_BackGroundColor(&colour);
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(grid, 10);
    EXPECT_EQ(colour, 210u | 255u << 8 | 255u << 16);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, resolution = 0;
    Transformation()->GetVisibleBounds(&x1, &x2, &y1, &y2);
    Transformation()->get_Resolution(&resolution);
    EXPECT_LT(x1, 0);
    EXPECT_NEAR(-x1, x2 - 1000, 1e-6);
    EXPECT_NEAR(-y1, y2 - 600, 1e-6);
    com::ComPtr<ISelection> selection;
    ActiveView()->get_Selection(selection.Put());
    LONG handles = 0;
    selection->get_ShowHandle(&handles);
    EXPECT_EQ(handles, 2);
    com::ComPtr<ISystemEnvironment> environment;
    g_ZvApplication->GetSystemEnvironment(environment.Put());
    com::ComPtr<IUxExternObj> shx;
    environment->get_ExternShxCalObj(shx.Put());
    EXPECT_TRUE(shx);
    EXPECT_EQ(g_ProjectUntitled, 1);
    EXPECT_EQ(std::filesystem::path(g_ProjectPath), DataFolder() / "LASER.UXP");
    EXPECT_TRUE(Asked().empty());
}

TEST_F(ViewTest, SixteenTicksCloseTheSplashAndStartTheMachineOnceAKeyEndsItAtTheNextTick) {
    struct Case {
        const char* name;
        int ticksBeforeKey;  // -1: no key
        int ticks;
        int started;
    };
    const Case cases[] = {
        {"fifteen ticks", -1, 15, 0},
        {"sixteen ticks", -1, 16, 1},
        {"forty ticks", -1, 40, 1},
        {"key after three ticks", 3, 4, 1},
    };
    for (const Case& c : cases) {
        frame_.reset();
        machine_->started = 0;
        auto& view = MakeView();
        // The view's own timer may already have ticked while the view was being shown (a slow,
        // loaded machine): those ticks count towards the case's.
        const int alreadyTicked = view.SplashCounter();
        for (int tick = alreadyTicked; tick < c.ticks; ++tick) {
            if (tick == c.ticksBeforeKey) view.OnTranslateMsg(WM_KEYDOWN, 'A', 0, 0);
            view.OnTimer();
        }
        EXPECT_EQ(machine_->started, c.started) << c.name;
        EXPECT_EQ(view.SplashCounter() == -1, c.started == 1) << c.name;
        EXPECT_EQ(view.MachineStarted(), c.started) << c.name;
        EXPECT_EQ(frame_->PaneText(2).toStdString(), "Worked times:00:00:00") << c.name;
    }
}

// Each tick shows the work time with its text from the language file. An idle program reads it
// thirty times a second: no tick opens a settings file nobody changed, and a text another
// program changes in the file is shown at the next tick.
TEST_F(ViewTest, TicksOpenNoUnchangedSettingsFileAndShowAChangedText) {
    constexpr int kTicks = 30;
    auto& view = MakeView();
    view.OnTimer();
    win::FlushPrivateProfiles();
    const auto lastHour = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder()))
        std::filesystem::last_write_time(entry.path(), lastHour);
    // The first tick reads the files as they now stand.
    view.OnTimer();
    testing_support::FolderWatch opens(DataFolder());
    ASSERT_TRUE(opens.Watching());
    for (int tick = 0; tick < kTicks; ++tick) view.OnTimer();
    const auto opened = opens.Take().opened;
    EXPECT_EQ(testing_support::FolderWatch::Counts::Of(opened, "language.ini"), 0);
    EXPECT_EQ(testing_support::FolderWatch::Counts::Of(opened, "syscfg.INI"), 0);
    EXPECT_EQ(frame_->PaneText(2).toStdString(), "Worked times:00:00:00");

    // Rewritten in place by another program, to the same size.
    std::string texts = shell_test::ReadFileText(LanguageFile());
    const auto at = texts.find("Worked times");
    ASSERT_NE(at, std::string::npos);
    texts.replace(at, 12, "Hours worked");
    shell_test::WriteFileText(LanguageFile(), texts);
    view.OnTimer();
    EXPECT_EQ(frame_->PaneText(2).toStdString(), "Hours worked:00:00:00");
}

TEST_F(ViewTest, MouseMoveShowsTheTablePositionWithTwoDecimals) {
    auto& view = MakeView();
    double x = 0, y = 0;
    Transformation()->ToMapPoint(120, 80, &x, &y);
    view.OnTranslateMsg(WM_MOUSEMOVE, 0, 0, (80 << 16) | 120);
    char expected[64];
    std::snprintf(expected, sizeof expected, "X=%.2f Y=%.2f", x, y);
    EXPECT_EQ(frame_->PaneText(1).toStdString(), expected);
}

// While the machine moves, panes 3 and 4 tell the spindle, the length, the hole count and a
// missing home run in the program's language: English unless the language is Chinese.
TEST_F(ViewTest, AMovingMachinesPanesSpeakTheProgramsLanguage) {
    struct Case {
        const char* locale;
        bool wired;  // the machine has a spindle at all
        long spindle;
        const char* spindlePane;
        const char* homePane;
    };
    const Case cases[] = {
        {"C.UTF-8", true, 0, "Spindle:On,Length:12,Holes:3", "Not homed"},
        {"en_GB.UTF-8", true, 1, "Spindle:Off,Length:12,Holes:3", "Not homed"},
        {"zh_CN.UTF-8", true, 0, "主轴:开,长度:12,孔数:3", "没有回原点"},
        {"zh_CN.UTF-8", true, 1, "主轴:关,长度:12,孔数:3", "没有回原点"},
        // No spindle wired: its device reads 0, which said "On".
        {"C.UTF-8", false, 0, "Spindle:None,Length:12,Holes:3", "Not homed"},
        {"zh_CN.UTF-8", false, 0, "主轴:无,长度:12,孔数:3", "没有回原点"},
    };
    for (const Case& c : cases) {
        shell_test::ScopedEnvironment language("LC_ALL", c.locale);
        // The language file keeps the texts of the language that first wrote them.
        frame_.reset();
        delete std::exchange(g_ResourceManager, nullptr);
        std::filesystem::remove(LanguageFile());
        g_ResourceManager = orvane::MakeProgramResourceManager().release();
        g_ResourceManager->Init("Vorlix");
        machine_->state = orvane::kMachineIdle;
        auto& view = MakeView();
        machine_->state = orvane::kMachineMoving;
        machine_->position.homed = false;
        machine_->position.length = 12.7;
        machine_->position.holeCount = 3;
        machine_->position.spindleWired = c.wired;
        machine_->spindle = c.spindle;
        view.OnTimer();
        EXPECT_EQ(frame_->PaneText(3).toStdString(), c.spindlePane) << c.locale;
        EXPECT_EQ(frame_->PaneText(4).toStdString(), c.homePane) << c.locale;
    }
}

// A job's last shots are counted as its last list ends, which may come after the last tick that
// saw the machine move: the machine at rest shows the hole count it ended with.
TEST_F(ViewTest, TheHoleCountAJobEndsWithShowsAtRest) {
    auto& view = MakeView();
    machine_->state = orvane::kMachineMoving;
    machine_->position.holeCount = 0;
    view.OnTimer();
    EXPECT_EQ(frame_->PaneText(3).toStdString(), "Spindle:Off,Length:0,Holes:0");
    machine_->state = orvane::kMachineIdle;
    machine_->position.holeCount = 8;
    view.OnTimer();
    EXPECT_EQ(frame_->PaneText(3).toStdString(), "Spindle:Off,Length:0,Holes:8");
}

// Standing idle after a job with its head homed, the view draws nothing: the mark's every tick drew
// it away and back at the same place, twenty writes a second to the window system.
TEST_F(ViewTest, AMarkThatStaysWhereItIsIsNotDrawnAgain) {
    auto& view = MakeView();
    machine_->position.homed = true;
    machine_->position.x = 100;
    machine_->position.y = 200;
    view.OnTimer();
    QCoreApplication::processEvents();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    view.MapWindow()->installEventFilter(&counter);
    for (int tick = 0; tick < 5; ++tick) {
        view.OnTimer();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counter.paints, 0);
    machine_->position.x = 150;
    view.OnTimer();
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0) << "a mark that moves is drawn";
}

// The head's mark, read back from the view's picture: none before a datum (the simulated head
// stands in the middle of the table while its place is not known); at home, the table's corner,
// a disc in a colour of its own that the table's corner lines do not hide; where the head moves,
// the same, and nothing left behind; none again when the home is lost.
TEST_F(ViewTest, TheHeadsMarkShowsWhereTheHomedHeadIsInAColourApartFromTheTable) {
    auto& view = MakeView();
    const auto picture = [&] {
        view.OnTimer();
        return view.MapWindow()->grab().toImage();
    };
    // The mark's red on the table's background; the table draws black, grey and its background.
    const auto marked = [](QRgb pixel) { return qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90; };
    const auto markedNear = [&](const QImage& image, double x, double y) {
        double px = 0, py = 0;
        Transformation()->FromMapPoint(x, y, &px, &py);
        int count = 0;
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -12; dx <= 12; ++dx) {
                const QPoint at(static_cast<int>(px) + dx, static_cast<int>(py) + dy);
                if (image.valid(at) && marked(image.pixel(at))) ++count;
            }
        return count;
    };
    const auto markedAnywhere = [&](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) count += marked(image.pixel(x, y)) ? 1 : 0;
        return count;
    };

    machine_->position.homed = false;
    machine_->position.x = 500;
    machine_->position.y = 300;
    const QImage unknown = picture();
    EXPECT_EQ(markedAnywhere(unknown), 0);

    // Home is the table's top left corner, where its outline's two lines meet.
    struct Case {
        const char* place;
        double x, y;
    };
    for (const Case& c : {Case{"home", 0, 600}, Case{"along the cut", 500, 300}, Case{"home again", 0, 600}}) {
        machine_->position.homed = true;
        machine_->position.x = c.x;
        machine_->position.y = c.y;
        const QImage seen = picture();
        // A disc some sixteen pixels across, most of it clear of the lines.
        EXPECT_GE(markedNear(seen, c.x, c.y), 120) << c.place;
        EXPECT_EQ(markedAnywhere(seen), markedNear(seen, c.x, c.y)) << c.place;
    }
    machine_->position.homed = false;
    EXPECT_EQ(picture(), unknown);
}

TEST_F(ViewTest, EscapeStopsARunningJobAndF11StartsOneOnlyWhenIdle) {
    auto& view = MakeView();
    machine_->state = orvane::kMachineMoving;
    view.OnTranslateMsg(WM_KEYDOWN, 122, 0, 0);
    view.OnTranslateMsg(WM_KEYDOWN, 27, 0, 0);
    EXPECT_EQ(machine_->panel.starts, 0);
    EXPECT_EQ(machine_->panel.stops, 1);
    machine_->state = orvane::kMachineIdle;
    view.OnTranslateMsg(WM_KEYDOWN, 27, 0, 0);
    view.OnTranslateMsg(WM_KEYDOWN, 122, 0, 0);
    EXPECT_EQ(machine_->panel.stops, 1);
    EXPECT_EQ(machine_->panel.starts, 1);
}

TEST_F(ViewTest, NewDeletedMovedToLayerAndChangedGeometryRefreshThePanel) {
    auto& view = MakeView();
    const struct {
        MapChangeType type;
        int refreshes;
    } cases[] = {{ChangeType_NewGeo, 1},    {ChangeType_ModifyGeo, 0},      {ChangeType_MoveGeo, 0},
                 {ChangeType_DeleteGeo, 1}, {ChangeType_ChangeGeoLayer, 1}, {ChangeType_ModifyGeoProp, 1},
                 {ChangeType_NewLayer, 0}};
    for (const auto& c : cases) {
        machine_->panel.updates = 0;
        view.OnElementEvent({}, c.type);
        EXPECT_EQ(machine_->panel.updates, c.refreshes) << c.type;
    }
}

TEST_F(ViewTest, LineThenPickLeavesOnlyPickChecked) {
    MakeView();
    frame_->OnCommand(7099);
    EXPECT_EQ(CurrentTool().Get(), CommandObject(7099).Get());
    frame_->OnCommand(orvane::kSelectCommand);
    frame_->UpdateCommandUI();
    EXPECT_EQ(CurrentTool().Get(), CommandObject(orvane::kSelectCommand).Get());
    EXPECT_TRUE(frame_->FindCommandAction(orvane::kSelectCommand)->isChecked());
    EXPECT_FALSE(frame_->FindCommandAction(7099)->isChecked());
}

TEST_F(ViewTest, APlainCommandOfTheRestoreListHandsTheToolBackToPick) {
    MakeView();
    frame_->OnCommand(7099);
    frame_->OnCommand(7033);
    EXPECT_EQ(CurrentTool().Get(), CommandObject(orvane::kSelectCommand).Get());
    frame_->OnCommand(7099);
    frame_->OnCommand(7029);  // Undo leaves the tool alone
    EXPECT_EQ(CurrentTool().Get(), CommandObject(7099).Get());
}

TEST_F(ViewTest, AToolFailingWithErrorInfoIsReportedOnceAndPickIsCurrentAgain) {
    MakeView();
    struct Case {
        const char* description;
        size_t reports;
    };
    for (const Case& c : {Case{"The tool broke.", 1}, Case{"", 0}}) {
        ui::ModalScript::Instance().Start();
        auto tool = com::MakeObject<FailingTool>(c.description);
        ASSERT_EQ(Commands()->Add(tool.Get(), kFailingToolNumber), S_OK);
        frame_->OnCommand(kFailingToolNumber);
        ASSERT_EQ(Asked().size(), c.reports) << c.description;
        if (c.reports == 1) {
            EXPECT_EQ(Asked()[0].text.toStdString(), c.description);
            EXPECT_EQ(Asked()[0].caption.toStdString(), g_ResourceManager->LoadResourceString(174));
            EXPECT_EQ(CurrentTool().Get(), CommandObject(orvane::kSelectCommand).Get());
        }
        Commands()->RemoveCommand(tool.Get());
    }
}

TEST_F(ViewTest, AToolFailingInTheMapWindowIsReportedOnceThroughTheControlsEvent) {
    MakeView();
    auto tool = com::MakeObject<FailingTool>("Mouse down failed.");
    Commands()->put_CurrentTool(tool.Get());
    ClickMap({100, 100});
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].text.toStdString(), "Mouse down failed.");
    EXPECT_EQ(CurrentTool().Get(), CommandObject(orvane::kSelectCommand).Get());
}

TEST_F(ViewTest, DestructionStoresTheLogicalOrigin) {
    MakeView();
    frame_.reset();
    EXPECT_EQ(g_ZvApplication, nullptr);
    EXPECT_NE(orvane::ReadProfileString("MachineControl", "LogicOrgPositionX", "none"), "none");
    EXPECT_NE(orvane::ReadProfileString("MachineControl", "LogicOrgPositionY", "none"), "none");
}

TEST_F(ViewTest, PrintingMakesOnePageNamedForTest) {
    MakeView();
    const std::string file = (DataFolder() / "table.pdf").string();
    ui::ModalScript::Instance().Answer(QDialog::Accepted, [&](QDialog& dialog) {
        QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(file));
    });
    frame_->OnCommand(orvane::CTarvelView::kPrintCommand);
    const std::string pdf = shell_test::ReadFileText(file);
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
}

// Print Setup chooses the paper that printing uses from then on; its preview draws the page as
// printing does. Both come from the menu through the frame.
TEST_F(ViewTest, PrintSetupChoosesThePaperThatPrintingAndItsPreviewUse) {
    MakeView();
    ui::ModalScript::Instance().Answer(QDialog::Accepted, [](QDialog& dialog) {
        static_cast<QPageSetupDialog&>(dialog).printer()->setPageOrientation(QPageLayout::Landscape);
    });
    frame_->OnCommand(orvane::CTarvelView::kPrintSetupCommand);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].kind, ui::AskedPrompt::Kind::Dialog);

    int pages = -1;
    QPageLayout::Orientation previewed = QPageLayout::Portrait;
    ui::ModalScript::Instance().Answer(QDialog::Rejected, [&](QDialog& dialog) {
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        preview->updatePreview();
        pages = preview->pageCount();
        previewed = preview->orientation() == QPageLayout::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    });
    frame_->OnCommand(orvane::CTarvelView::kPrintPreviewCommand);
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(previewed, QPageLayout::Landscape);

    const std::string file = (DataFolder() / "landscape.pdf").string();
    ui::ModalScript::Instance().Answer(QDialog::Accepted, [&](QDialog& dialog) {
        QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
        EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(file));
    });
    frame_->OnCommand(orvane::CTarvelView::kPrintCommand);
    const std::string pdf = shell_test::ReadFileText(file);
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
}

// Printing draws the table fitted to the paper; the view on screen keeps its frame, scale and
// origin, so that a drag after a print preview lands where it is aimed. The preview's page, as
// printed, holds the whole table: its four edges, even shown small.
TEST_F(ViewTest, PrintingAndItsPreviewKeepTheViewsScaleAndOrigin) {
    MakeView();
    struct Bounds {
        LONG left = 0, right = 0, top = 0, bottom = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, resolution = 0;
    };
    const auto now = [this] {
        Bounds b;
        Transformation()->GetFrame(&b.left, &b.right, &b.top, &b.bottom);
        Transformation()->GetVisibleBounds(&b.x1, &b.x2, &b.y1, &b.y2);
        Transformation()->get_Resolution(&b.resolution);
        return b;
    };
    // A zoomed view, not the fitted one, as after the operator's own zoom.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Transformation()->GetVisibleBounds(&x1, &x2, &y1, &y2);
    Transformation()->SetVisibleBounds(x1 + 100, x2 - 300, y1 + 50, y2 - 100);
    const Bounds before = now();
    const std::string file = (DataFolder() / "kept.pdf").string();
    QImage previewed;
    ui::ModalScript::Instance().Answer(QDialog::Rejected, [&](QDialog& dialog) {
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        preview->updatePreview();
        // Small, as the dialog first shows the page (about a third of its size): the picture's
        // thin lines thin out.
        preview->setZoomMode(QPrintPreviewWidget::FitInView);
        preview->resize(300, 420);
        previewed = preview->grab().toImage();
    });
    frame_->OnCommand(orvane::CTarvelView::kPrintPreviewCommand);
    ui::ModalScript::Instance().Answer(QDialog::Accepted, [&](QDialog& dialog) {
        QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(file));
    });
    frame_->OnCommand(orvane::CTarvelView::kPrintCommand);
    const Bounds after = now();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_DOUBLE_EQ(after.x1, before.x1);
    EXPECT_DOUBLE_EQ(after.x2, before.x2);
    EXPECT_DOUBLE_EQ(after.y1, before.y1);
    EXPECT_DOUBLE_EQ(after.y2, before.y2);
    EXPECT_DOUBLE_EQ(after.resolution, before.resolution);
    // The page (bright) on the preview's grey, and the table's outline (dark) on it: whole, with a
    // left and a right edge, not running off the paper.
    ASSERT_FALSE(previewed.isNull());
    const auto dark = [&](int x, int y) { return qGray(previewed.pixel(x, y)) < 100; };
    QRect page, outline;
    for (int y = 0; y < previewed.height(); ++y)
        for (int x = 0; x < previewed.width(); ++x)
            if (qGray(previewed.pixel(x, y)) > 200) page |= QRect(x, y, 1, 1);
    for (int y = page.top(); y <= page.bottom(); ++y)
        for (int x = page.left(); x <= page.right(); ++x)
            if (dark(x, y)) outline |= QRect(x, y, 1, 1);
    ASSERT_FALSE(outline.isEmpty());
    EXPECT_TRUE(page.adjusted(3, 3, -3, -3).contains(outline)) << "the table runs off the page";
    EXPECT_GT(outline.width(), page.width() / 2);
    // The edge: a column of the outline's quarter on that side dark over most of its height.
    const auto edgeIn = [&](int from, int step) {
        int most = 0;
        for (int n = 0; n < outline.width() / 4; ++n) {
            int column = 0;
            for (int y = outline.top(); y <= outline.bottom(); ++y) column += dark(from + n * step, y) ? 1 : 0;
            most = std::max(most, column);
        }
        return most;
    };
    EXPECT_GT(edgeIn(outline.left(), 1), outline.height() / 2) << "no left edge";
    EXPECT_GT(edgeIn(outline.right(), -1), outline.height() / 2) << "no right edge";
}

// --- The command table ---

TEST(CommandTable, FacesChooseTheImportFormatsAndTheRotationCommand) {
    struct Case {
        int face;
        int32_t formats;
        int32_t externFormats;
        const char* rotation;
    };
    for (const Case& c : {Case{5, 364, 0, "RotationElementCmd"}, Case{0, 492, 8160, "RotationElementCmd"},
                          Case{3, 492, 8160, "SimpleRotationCmd"}, Case{1, 492, 8160, "SimpleRotationCmd"}}) {
        const auto rows = orvane::CommandTableOfFace(c.face);
        auto row = [&](int number) {
            return *std::find_if(rows.begin(), rows.end(),
                                 [&](const orvane::CommandRow& r) { return r.number == number; });
        };
        EXPECT_EQ(row(7104).value, c.formats) << c.face;
        EXPECT_EQ(row(7104).extraValue, c.externFormats) << c.face;
        EXPECT_STREQ(row(7097).className, c.rotation) << c.face;
    }
}

TEST(CommandTable, LayerCodesFollowTheToolbarAnd170HasANumberInTheRoutedRange) {
    const auto rows = orvane::CommandTableOfFace(0);
    std::vector<std::pair<int, int>> layers;
    for (const auto& row : rows)
        if (row.parameter == orvane::CommandParameter::LayerCode) layers.emplace_back(row.number, row.value);
    const std::vector<std::pair<int, int>> expected = {{7601, 10},  {7602, 20},  {7603, 30},  {7604, 40},  {7605, 50},
                                                       {7606, 60},  {7607, 70},  {7608, 80},  {7609, 90},  {7610, 100},
                                                       {7611, 110}, {7612, 120}, {7613, 130}, {7615, 140}, {7616, 150},
                                                       {7617, 160}, {7626, 170}, {7618, 180}, {7619, 190}, {7620, 200},
                                                       {7621, 210}, {7622, 220}, {7623, 230}, {7624, 240}, {7600, 0}};
    EXPECT_EQ(layers, expected);
    for (const auto& row : rows) {
        EXPECT_GE(row.number, orvane::kFirstRoutedCommand);
        EXPECT_LE(row.number, orvane::kLastRoutedCommand);
    }
    EXPECT_EQ(rows.size(), 70u);
}

TEST_F(ViewTest, TheMenusImportOpensThePreviewDialogWithTheFormatsOfTheFace) {
    struct Case {
        const char* face;
        int filters;  // the combined entry and one per format
        const char* allPatterns;
    };
    // 492 and 8160; 364 and no extern set.
    const Case cases[] = {
        {"0", 15, "*.PLT *.HPG *.HPGL *.AI *.DXF *.DST *.BMP *.CNC *.JPG *.JEPG *.GIF *.PNG *.TIF *.TIFF *.TGA *.PCX"},
        {"5", 6, "*.PLT *.HPG *.HPGL *.AI *.DXF *.DST *.CNC"},
    };
    for (const Case& c : cases) {
        frame_.reset();
        MakeView(c.face);
        ui::ModalScript::Instance().Start();
        ASSERT_TRUE(CommandObject(7104)) << c.face;
        QAction* import = shell::FindMenuCommand(frame_->menuBar(), 7104);
        ASSERT_NE(import, nullptr) << c.face;
        frame_->UpdateCommandUI();
        EXPECT_TRUE(import->isEnabled()) << c.face;
        QStringList filters;
        bool previewPanel = false;
        ui::ModalScript::Instance().Answer(QDialog::Rejected, [&](QDialog& dialog) {
            filters = static_cast<QFileDialog&>(dialog).nameFilters();
            previewPanel = shell::FindControl(&dialog, 1002) != nullptr;
        });
        import->trigger();
        ASSERT_EQ(Asked().size(), 1u) << c.face;
        EXPECT_EQ(Asked()[0].kind, ui::AskedPrompt::Kind::Dialog) << c.face;
        EXPECT_TRUE(previewPanel) << c.face;
        ASSERT_EQ(filters.size(), c.filters) << c.face;
        EXPECT_TRUE(filters[0].endsWith(QStringLiteral("(%1)").arg(QLatin1String(c.allPatterns))))
            << filters[0].toStdString();
        EXPECT_EQ(CurrentTool().Get(), CommandObject(orvane::kSelectCommand).Get()) << c.face;
    }
}

// The child's side of the case below: a view with a revoked class, in a process of its own (a
// revoked class cannot be put back). Its exit code tells what it found.
TEST_F(ViewTest, FaceThreeWithARevokedClassInAProcessOfItsOwn) {
    if (!std::getenv("ORVANE_VIEW_REVOKED_CLASS_CHILD")) GTEST_SKIP() << "the child process of FaceThreeRegisters...";
    CLSID markText{};
    if (CLSIDFromProgID(u"Marrowby.CreateMarkTextCmd", &markText) != S_OK) ::_exit(1);
    com::RevokeClass(markText);
    MakeView("3");
    ::_exit(CommandObject(7628) ? 2 : CommandObject(7096) ? 0 : 3);
}

TEST_F(ViewTest, FaceThreeRegistersTheSimpleRotationUnder7097AndSkipsWhatCannotBeCreated) {
    // A class that cannot be created is left out, and the rows after it are registered. The view
    // with the revoked class is made by this program started afresh: a fork alone would copy a
    // process whose other threads (those earlier cases' printing started) may hold Qt's locks.
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string command =
        "env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_STATUS_FILE ORVANE_VIEW_REVOKED_CLASS_CHILD=1 "
        "timeout 300 '" +
        std::string(self) + "' --gtest_filter=ViewTest.FaceThreeWithARevokedClassInAProcessOfItsOwn >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: no class found, 2: the revoked class registered, 3: a later row missing, 124: no end in 300 s";

    MakeView("3");
    ASSERT_TRUE(CommandObject(7097));
    // The registered object is of the simple class: both answer the simple class's interface.
    com::ComPtr<IUnknown> registered = CommandObject(7097);
    com::ComPtr<IUnknown> ofSimpleClass;
    EXPECT_EQ(registered->QueryInterface(IID_ISimpleRotationCmd, ofSimpleClass.PutVoid()), S_OK);
    EXPECT_TRUE(CommandObject(7628));
}

TEST_F(ViewTest, LayerAndAlignRowsRegisterWithTheirParametersSet) {
    MakeView("3");
    const struct {
        int number;
        LONG layerCode;  // -1: an align row
        LONG alignMode;
    } rows[] = {{7600, 0, -1}, {7601, 10, -1}, {7624, 240, -1}, {7053, -1, 0}, {7059, -1, 6}};
    for (const auto& row : rows) {
        const com::ComPtr<IUnknown> object = CommandObject(row.number);
        ASSERT_TRUE(object) << row.number;
        LONG value = -2;
        if (row.layerCode >= 0) {
            object.As<IChangeLayerCmd>()->get_LayerCode(&value);
            EXPECT_EQ(value, row.layerCode) << row.number;
        } else {
            object.As<IElementAlignCmd>()->get_AlignMode(&value);
            EXPECT_EQ(value, row.alignMode) << row.number;
        }
    }
}

}  // namespace
