// The operator's road through the running program: the main window as the program builds it, on a
// fresh data folder that starts from the program's shipped settings alone, with the machine they
// describe on the simulated board that they shape (only the clock runs faster). Every step is
// driven by key and mouse events on the real widgets and checks what the operator sees: the panel,
// the objects in the drawing, the output data file's records, the head's mark and its position
// pane, and the work timer.
//
// The road is a list of named steps (kSteps) run in order on one started frame; a step is added by
// writing its member and naming it in the list. With ORVANE_SHOTS_DIR set, the main window is
// drawn into that folder after every step (scripts/dialog-shots.sh).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/machine/LaserMachineApp.h"
#include "app/machine/Machine.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/panel/LaserControlPanel.h"
#include "app/shell/frame/FrameToolbars.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/ProjectServices.h"
#include "app/shell/view/CTarvelView.h"
#include "app/shell/view/ViewAccess.h"
#include "app/technics/LaserDataApp.h"
#include "core/interfaces/BoundInterfaces.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/win/Clock.h"
#include "platform/win/DataFolder.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/localisation/TemplateDialog.h"
#include "shell/settings/MessagePump.h"
#include "shell/widgets/CFlatToolBar.h"
#include "shell/widgets/CGridListCtrl.h"
#include "shell/widgets/CTabDockingBar.h"
#include "tests/app/e2e/BoardTrace.h"
#include "tests/app/shell/frame/FrameTestSupport.h"
#include "tests/support/OutputDataReader.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int kSimulateCommand = 6070;

namespace fs = std::filesystem;
using machine::CDialogBarLaserLayerMgrFrom;
using machine::MACHINE_IDLE;
using machine::MACHINE_PAUSED;
using machine::MACHINE_RUNNING;
using Panel = CDialogBarLaserLayerMgrFrom;

// The drawing the operator imports: a 20 mm square, and beside it a half circle of an arc and the
// line across its ends.
constexpr const char* kDrawing =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n20\n20\n0\n10\n20\n20\n20\n10\n0\n20\n20\n"
    "0\nARC\n8\n0\n10\n50\n20\n0\n40\n10\n50\n0\n51\n180\n"
    "0\nLINE\n8\n0\n10\n40\n20\n0\n11\n60\n21\n0\n"
    "0\nENDSEC\n0\nEOF\n";

// A word in the standard text style, which names the SHX font that the program ships: 5 mm capitals.
constexpr const char* kTextDrawing =
    "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nTEXT\n8\n0\n10\n0\n20\n-60\n40\n5\n1\nHELLO\n7\nSTANDARD\n"
    "0\nENDSEC\n0\nEOF\n";
constexpr double kTextHeight = 5.0;

// The drawing tool that spans a rectangle, the work-time estimate and the zooms to the table and to
// the drawing, by their command numbers.
constexpr int kRectangleTool = 7017;
constexpr int kEstimateCommand = 6090;
constexpr int kFitTableCommand = 7010;
constexpr int kFitDrawingCommand = 7009;
// The speed of the Cut dialog.
constexpr int kCutSpeedControl = 1063;

// The layers the operator gives the two objects, by their buttons on the layers toolbar.
constexpr int kEngraveLayer = 20;
constexpr int kCutLayer = 30;

// Where the view shows the head: pane 4's "X=... Y=..." (a third value with a second system).
struct Mark {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Mark& other) const { return x == other.x && y == other.y; }
};

// The shipped machine: the table's datum, and the time of the datum run from where the head stands
// when the machine is switched on, the middle of the table: 302 mm up to the Y switch and 502 mm
// down to the X switch, 2 mm back from each, at the datum speed of 60 mm/s.
constexpr Mark kDatum{0.0, 600.0};
constexpr double kDatumSeconds = (302.0 + 2.0 + 502.0 + 2.0) / 60.0;

std::optional<Mark> ParseMark(const QString& text) {
    std::istringstream words(text.toStdString());
    std::string x, y;
    words >> x >> y;
    if (x.rfind("X=", 0) != 0 || y.rfind("Y=", 0) != 0) return std::nullopt;
    return Mark{std::atof(x.c_str() + 2), std::atof(y.c_str() + 2)};
}

class OperatorTest : public frame_test::FrameTest {
protected:
    struct Step {
        const char* name;
        void (OperatorTest::*run)();
    };
    static const std::vector<Step> kSteps;

    void SetUp() override {
        FrameTest::SetUp();
        LeaveTheSidesToTheProgram();
        SeedTheShippedSettings();
        // The board as it is when the machine is switched on.
        drv::SimulatedBoard::Reset();
        win::SetClockRate(10.0);
        StartTheProgram();
    }
    void TearDown() override {
        if (app_) {
            Machine().SetMessagePump(shell::PumpWaitingMessages);
            app_->ExitInstance();
            app_.reset();
        }
        FrameTest::TearDown();
        win::SetClockRate(1.0);
    }

    void StartTheProgram() {
        app_ = std::make_unique<orvane::CTarvelApp>();
        ASSERT_EQ(app_->InitInstance(), 1);
        // A common desktop size: the first window fills the screen, and the offscreen screen is
        // smaller than the desktop an operator has.
        Frame().showNormal();
        Frame().resize(1280, 800);
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        // The view's timer starts the machine once the splash has gone.
        for (int n = 0; n < 200 && Machine().Panel().enabled == 0; ++n) QTest::qWait(20);
        ASSERT_EQ(Machine().Panel().enabled, 1);
        ASSERT_TRUE(drv::SimulatedBoard::WaitIdle(std::chrono::seconds(5)));
        Machine().SetMessagePump([this] {
            if (onPump_) onPump_();
            return shell::PumpWaitingMessages();
        });
        // Stop refuses a repeat within three seconds of the last; the operator's clicks here come
        // faster than that, so the panel's clock runs ahead of them.
        ControlPanel().SetClock([seconds = std::int64_t{1000}]() mutable { return seconds += 10; });
        startUpMessages_ = Asked().size();
    }

    // ---- what the operator sees and touches

    orvane::CMainFrame& Frame() { return *app_->MainFrame(); }
    machine::Machine& Machine() { return dynamic_cast<machine::Machine&>(*g_Machine); }
    Panel& ControlPanel() { return dynamic_cast<Panel&>(*Frame().Panel()); }
    QWidget* Item(int control) { return ControlPanel().Item(control); }
    shell::CGridListCtrl& LayerList() { return *ControlPanel().LayerList(); }
    QWidget& MapWindow() { return *dynamic_cast<orvane::CTarvelView&>(*Frame().centralWidget()).MapWindow(); }
    QString Pane(int pane) { return Frame().PaneText(pane); }

    void Click(QWidget* widget, QPoint at = {}) {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        // The panel enables its buttons on its own timer, as the operator sees them come on.
        ASSERT_TRUE(widget->isEnabled() || QTest::qWaitFor([widget] { return widget->isEnabled(); }, 2000));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
    }
    void ClickItem(int control) { Click(Item(control)); }
    // A click in the drawing: a press that lands on nothing starts the selection's rubber band,
    // which holds the press until the button comes up, so the release comes from the event loop.
    // Picks the object under the point: Esc in the drawing lets go of what was picked before.
    void PickInTheDrawing(QPoint at) {
        QTest::keyClick(&MapWindow(), Qt::Key_Escape);
        ClickInTheDrawing(at);
    }
    void ClickInTheDrawing(QPoint at) {
        QWidget* window = &MapWindow();
        bool released = false;
        QTimer release;
        release.setSingleShot(true);
        QObject::connect(&release, &QTimer::timeout, [&] {
            released = true;
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        });
        release.start(50);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        release.stop();
        if (!released) QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
    }

    // Everything of the panel the operator works with is on screen.
    void ExpectThePanelShown() {
        EXPECT_TRUE(Frame().isVisible());
        EXPECT_TRUE(ControlPanel().isVisible());
        for (int control : {Panel::kLayerList, Panel::kUp, Panel::kXPlus, Panel::kYMinus, Panel::kStart, Panel::kPause,
                            Panel::kStop, Panel::kRunBox, Panel::kCalculate})
            EXPECT_TRUE(Item(control) && Item(control)->isVisible()) << control;
        // Whole, inside the docked bar and the bar inside the frame: no parent clips them.
        QWidget* bar = Frame().TabDockingBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(Frame().rect().contains(bar->geometry()));
        for (int control : {Panel::kLayerList, Panel::kStart, Panel::kPause, Panel::kStop, Panel::kRunBox}) {
            for (QWidget* item = Item(control); item && item != bar; item = item->parentWidget()) {
                const QWidget* parent = item->parentWidget();
                if (!parent) break;
                EXPECT_TRUE(parent->rect().contains(item->geometry()))
                    << control << ": " << item->metaObject()->className() << " at " << item->x() << "," << item->y()
                    << " " << item->width() << "x" << item->height() << " in " << parent->width() << "x"
                    << parent->height();
            }
        }
    }

    // The objects of the drawing, by id, with their boxes.
    struct Object {
        LONG id = 0;
        double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    };
    std::vector<Object> Objects() {
        com::ComPtr<IUxMap> map;
        EXPECT_EQ(g_ZvApplication->GetMap(map.Put()), S_OK);
        com::ComPtr<IUxDbObjectTable> shapes;
        EXPECT_EQ(map->get_ShapeTable(shapes.Put()), S_OK);
        std::vector<Object> objects;
        LONG count = 0;
        shapes->get_Count(&count);
        for (LONG n = 0; n < count; ++n) {
            Object object;
            com::ComPtr<IUxDbEntity> entity;
            if (FAILED(shapes->GetID(n, &object.id)) || FAILED(shapes->FindObject(object.id, entity.Put())) || !entity)
                continue;
            com::ComPtr<IUxGeBound2d> bound;
            entity->GetBound(bound.Put());
            if (bound) bound->get(&object.xmin, &object.xmax, &object.ymin, &object.ymax);
            objects.push_back(object);
        }
        return objects;
    }
    // The table point under a device point of the drawing window.
    std::pair<double, double> OnTable(QPoint at) {
        double x = 0, y = 0;
        const auto view = orvane::ActiveViewOf(g_ZvApplication);
        EXPECT_EQ(orvane::TransformationOf(view.Get())->ToMapPoint(at.x(), at.y(), &x, &y), S_OK);
        return {x, y};
    }
    // The objects that are not among those of before.
    std::vector<Object> AddedSince(const std::vector<Object>& before) {
        std::set<LONG> ids;
        for (const Object& object : before) ids.insert(object.id);
        std::vector<Object> added;
        for (const Object& object : Objects())
            if (!ids.count(object.id)) added.push_back(object);
        return added;
    }
    // A move of the pointer over the drawing, as the window gets it from the platform (QTest's
    // moves reach an offscreen window only once).
    void MoveInTheDrawing(QPoint to, Qt::MouseButtons held) {
        QMouseEvent move(QEvent::MouseMove, to, MapWindow().mapToGlobal(to), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(&MapWindow(), &move);
    }
    // The device point of a table point in the drawing window.
    QPoint OnScreen(double x, double y) {
        double dx = 0, dy = 0;
        const auto view = orvane::ActiveViewOf(g_ZvApplication);
        EXPECT_EQ(orvane::TransformationOf(view.Get())->FromMapPoint(x, y, &dx, &dy), S_OK);
        return {static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy))};
    }

    // The row of the layer list that shows the layer: the row of its colour, the colour of the
    // layer's button on the layers toolbar.
    int RowOfLayer(int layer) {
        const std::int32_t colour = LayerColour(layer);
        for (int row = 0; row < LayerList().rowCount(); ++row)
            if (LayerList().GetCellValue(row, 0) == colour) return row;
        return -1;
    }
    // Opens the Mode list of the layer's row with a click on its cell.
    QListWidget* OpenModeList(int layer) {
        const int row = RowOfLayer(layer);
        EXPECT_GE(row, 0) << layer;
        if (row < 0) return nullptr;
        QTest::mouseClick(LayerList().viewport(), Qt::LeftButton, Qt::NoModifier,
                          LayerList().CellRect(row, 1).center());
        return LayerList().ChoiceList();
    }
    void ChooseMode(int layer, const QString& mode) {
        QListWidget* list = OpenModeList(layer);
        ASSERT_NE(list, nullptr);
        const auto found = list->findItems(mode, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << mode.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found[0]).center());
        EXPECT_EQ(LayerList().GetCellText(RowOfLayer(layer), 1), mode.toStdString());
    }

    // The mark after the view's next tick.
    std::optional<Mark> MarkNow() { return ParseMark(Pane(4)); }

    // The drawing window as the operator sees it now.
    QImage ViewNow() { return MapWindow().grab().toImage(); }
    // Pixels around the mark's place in the drawing window that differ between a picture taken
    // while the mark stood there and one taken after it had gone: the mark was drawn there.
    int MarkPixels(const QImage& with, const QImage& without, const Mark& mark) {
        const QPoint at = OnScreen(mark.x, mark.y);
        int differing = 0;
        for (int y = at.y() - 4; y <= at.y() + 4; ++y)
            for (int x = at.x() - 4; x <= at.x() + 4; ++x)
                if (with.valid(x, y) && without.valid(x, y) && with.pixel(x, y) != without.pixel(x, y)) ++differing;
        return differing;
    }
    // The box around both objects, the frame that Run Box walks.
    struct Box {
        double xmin, xmax, ymin, ymax;
        bool Holds(const Mark& m, double tolerance) const {
            return m.x >= xmin - tolerance && m.x <= xmax + tolerance && m.y >= ymin - tolerance &&
                   m.y <= ymax + tolerance;
        }
    };
    Box JobBox() const {
        return {std::min(square_.xmin, arc_.xmin), std::max(square_.xmax, arc_.xmax), std::min(square_.ymin, arc_.ymin),
                std::max(square_.ymax, arc_.ymax)};
    }
    // The sides of the box (0 left, 1 right, 2 bottom, 3 top) that the mark lies on.
    static std::set<int> SidesOf(const Box& box, const Mark& m) {
        const double tolerance = 0.5;
        std::set<int> sides;
        if (!box.Holds(m, tolerance)) return sides;
        if (std::fabs(m.x - box.xmin) < tolerance) sides.insert(0);
        if (std::fabs(m.x - box.xmax) < tolerance) sides.insert(1);
        if (std::fabs(m.y - box.ymin) < tolerance) sides.insert(2);
        if (std::fabs(m.y - box.ymax) < tolerance) sides.insert(3);
        return sides;
    }

    // Draws the main window into the shots folder, when one is given.
    void Shoot(const std::string& name) {
        const char* folder = std::getenv("ORVANE_SHOTS_DIR");
        if (!folder || !*folder) return;
        char number[12];
        std::snprintf(number, sizeof number, "%02d", ++shots_);
        Frame().grab().save(QString::fromStdString(
            (fs::path(folder) / ("operator-" + std::string(number) + "-" + name + ".png")).string()));
    }

    // ---- the steps

    void StartUp() {
        ExpectThePanelShown();
        EXPECT_TRUE(MapWindow().isVisible());
        EXPECT_EQ(Machine().GetState(), MACHINE_IDLE);
    }

    // Esc wherever the panel has the focus leaves it where it is.
    void EscapeInThePanel() {
        for (int control : {Panel::kUp, Panel::kLength, Panel::kStart}) {
            Item(control)->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), Item(control)) << control;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            ExpectThePanelShown();
        }
    }

    // Import (Ctrl+I) of a drawing written into the test's folder, the file typed into the dialog.
    void ImportFile(const std::string& name, const std::string& text) {
        const fs::path file = drawings_ / name;
        shell_test::WriteFileText(file, text);
        ui::ModalScript::Instance().Answer(IDOK, [file](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            ASSERT_NE(files, nullptr);
            files->selectFile(QString::fromStdString(file.string()));
        });
        // The keys reach the frame's shortcuts only while it is the active window.
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        QTest::keyClick(&Frame(), Qt::Key_I, Qt::ControlModifier);
    }

    // What the program asked and said so far, for a failure's report.
    std::string AskedText() const {
        std::string text;
        for (const auto& asked : Asked())
            text += "\n  " + asked.caption.toStdString() + ": " + asked.text.toStdString();
        return text;
    }

    QWidget* LayerButton(int layer) {
        QToolBar* layers = Frame().Toolbar(orvane::kLayersBar);
        EXPECT_NE(layers, nullptr);
        return layers ? layers->widgetForAction(layers->actions().at(layer / 10 - 1)) : nullptr;
    }

    // Calculate in the panel, and the output data file as the independent reader dumps it.
    std::string CalculatedDump() {
        ClickItem(Panel::kCalculate);
        const std::string output = g_DataApp->GetOutputFileName();
        const auto dump = testing_support::DumpOutputData(output);
        EXPECT_TRUE(dump) << output;
        return dump.value_or("");
    }
    // The colour of the layer's button on the layers toolbar, by which the panel's list and the
    // output data know the layer.
    std::int32_t LayerColour(int layer) {
        return static_cast<std::int32_t>(Frame().LayersToolbar()->Colors().at(layer / 10 - 1));
    }
    // A block of the layer's records holds the text.
    bool BlockOfLayerHolds(const std::string& dump, int layer, const std::string& text) {
        const std::string key = "\"TECHPATH_LAYERCOLORKEY\" \"" + std::to_string(LayerColour(layer)) + "\"";
        for (std::size_t at = dump.find(key); at != std::string::npos; at = dump.find(key, at + 1)) {
            const std::size_t start = dump.rfind("\nblock\n", at);
            const std::size_t end = dump.find("\nblock\n", at);
            const std::size_t from = start == std::string::npos ? 0 : start;
            if (dump.substr(from, end == std::string::npos ? std::string::npos : end - from).find(text) !=
                std::string::npos)
                return true;
        }
        return false;
    }

    void ImportTheDrawing() {
        std::set<LONG> before;
        for (const Object& object : Objects()) before.insert(object.id);
        ImportFile("parts.dxf", kDrawing);
        std::vector<Object> added;
        for (const Object& object : Objects())
            if (!before.count(object.id)) added.push_back(object);
        ASSERT_EQ(added.size(), 3u) << AskedText();
        // The square, the arc and the line, in the drawing's size.
        const auto sized = [&](double width, double height) {
            return std::find_if(added.begin(), added.end(), [&](const Object& o) {
                return std::fabs(o.xmax - o.xmin - width) < 1e-6 && std::fabs(o.ymax - o.ymin - height) < 1e-6;
            });
        };
        ASSERT_NE(sized(20, 20), added.end());
        ASSERT_NE(sized(20, 10), added.end());
        ASSERT_NE(sized(20, 0), added.end());
        square_ = *sized(20, 20);
        arc_ = *sized(20, 10);
        line_ = *sized(20, 0);
        // On the table, one beside the other as drawn.
        EXPECT_NEAR(arc_.xmin - square_.xmin, 40, 1e-6);
        EXPECT_NEAR(line_.ymin - square_.ymin, 0, 1e-6);
        EXPECT_EQ(Asked().size(), startUpMessages_ + 1) << AskedText();  // the file dialog only
    }

    // The square goes to an engrave layer, the half circle to a cut layer: each picked with a click
    // on its outline, given its layer by the layers toolbar, and the layer its mode in the panel.
    void GiveTheLayersTheirModes() {
        PickInTheDrawing(OnScreen(square_.xmin, (square_.ymin + square_.ymax) / 2));
        Click(LayerButton(kEngraveLayer));
        PickInTheDrawing(OnScreen((arc_.xmin + arc_.xmax) / 2, arc_.ymax));
        Click(LayerButton(kCutLayer));
        PickInTheDrawing(OnScreen((line_.xmin + line_.xmax) / 2, line_.ymin));
        Click(LayerButton(kCutLayer));
        ASSERT_GE(RowOfLayer(kEngraveLayer), 0);
        ASSERT_GE(RowOfLayer(kCutLayer), 0);

        // The Mode list offers the five process types; Esc closes it and leaves the panel.
        QListWidget* list = OpenModeList(kEngraveLayer);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 5);
        QTest::keyClick(list, Qt::Key_Escape);
        EXPECT_EQ(LayerList().ChoiceList(), nullptr);
        ExpectThePanelShown();

        ChooseMode(kEngraveLayer, "Engrave");
        ChooseMode(kCutLayer, "Cut");
    }

    // An engraving's scan block on the square's layer and a cut's track block on the arc's.
    void Calculate() {
        const std::string dump = CalculatedDump();
        EXPECT_TRUE(BlockOfLayerHolds(dump, kEngraveLayer, "\"OUTPUTMODE_XYSCAN\"")) << dump;
        EXPECT_TRUE(BlockOfLayerHolds(dump, kCutLayer, "\"OUTPUTMODE_XYTRACK\"")) << dump;
    }

    // Simulate (Ctrl+B, the Technics menu's item) replays the output data on the view, and the panel controls the
    // replay as it does a job: Pause holds it (the pen stands), Start lets it go on, Stop ends it within a second. Each
    // click comes from a timer while the replay runs, as the operator's would.
    void ReplayHoldContinueStop() {
        auto* data = dynamic_cast<technics::LaserDataApp*>(g_DataApp);
        ASSERT_NE(data, nullptr);
        // Slow steps, so that the whole replay would last far longer than these clicks.
        const int stepDelay = data->GetStepDelay();
        data->SetStepDelay(2000);
        const auto pen = [data] {
            std::pair<double, double> at;
            data->Simulation().GetPosition(at.first, at.second);
            return at;
        };
        using Clock = std::chrono::steady_clock;
        bool runningShown = false, heldShown = false, penStood = false, wentOn = false;
        std::pair<double, double> heldAt;
        std::optional<Clock::time_point> stopClicked;
        QTimer::singleShot(400, [&] {
            runningShown = g_DataApp->SimulationRunning() == 1 && Item(Panel::kPause)->isEnabled() &&
                           Item(Panel::kStop)->isEnabled() && !Item(Panel::kStart)->isEnabled();
            ClickItem(Panel::kPause);
            QTimer::singleShot(600, [&] {
                heldShown = Item(Panel::kStart)->isEnabled() && !Item(Panel::kPause)->isEnabled();
                heldAt = pen();
                QTimer::singleShot(800, [&] {
                    penStood = pen() == heldAt;
                    ClickItem(Panel::kStart);
                    QTimer::singleShot(800, [&] {
                        wentOn = pen() != heldAt;
                        stopClicked = Clock::now();
                        ClickItem(Panel::kStop);
                    });
                });
            });
        });
        const auto started = Clock::now();
        QAction* simulate = Frame().FindCommandAction(kSimulateCommand);
        ASSERT_NE(simulate, nullptr);
        simulate->trigger();
        const auto ended = Clock::now();
        data->SetStepDelay(stepDelay);
        EXPECT_TRUE(runningShown);
        EXPECT_TRUE(heldShown);
        EXPECT_TRUE(penStood);
        EXPECT_TRUE(wentOn);
        ASSERT_TRUE(stopClicked) << "the replay ended after " << std::chrono::duration<double>(ended - started).count()
                                 << " s";
        const double afterStop = std::chrono::duration<double>(ended - *stopClicked).count();
        std::cout << "[ figures  ] the replay ended " << afterStop << " s after Stop\n";
        EXPECT_LT(afterStop, 1.0);
        EXPECT_EQ(g_DataApp->SimulationRunning(), 0);
        EXPECT_FALSE(g_DataApp->SimulationHeld());
        // The panel is back to an idle machine's.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Item(Panel::kStart)->isEnabled(); }, 2000));
    }

    // Datum homes the table in the time its searches take, from where the head stood when the
    // machine was switched on; the mark then stands at the datum, in the drawing window and in the
    // position pane, where it was not before.
    void Home() {
        ClickToolbarCommand(kFitTableCommand);
        const QImage before = ViewNow();
        const std::uint32_t start = win::GetTickCount();
        ClickItem(Panel::kDatum);
        const double seconds = (win::GetTickCount() - start) / 1000.0;
        EXPECT_EQ(Machine().CoordSystems().At(0)->IsHomed(), 1);
        EXPECT_EQ(Machine().GetState(), MACHINE_IDLE);
        EXPECT_GE(seconds, kDatumSeconds);
        EXPECT_LE(seconds, 1.5 * kDatumSeconds);
        for (int n = 0; n < 3; ++n) QTest::qWait(110);
        const auto mark = MarkNow();
        ASSERT_TRUE(mark) << Pane(4).toStdString();
        EXPECT_EQ(*mark, kDatum) << Pane(4).toStdString();
        EXPECT_GT(MarkPixels(ViewNow(), before, kDatum), 0);
        Shoot("homed");
        // Zoom to all fits the selection while there is one: the job and its frame need the whole
        // drawing in view.
        QTest::keyClick(&MapWindow(), Qt::Key_Escape);
        ClickToolbarCommand(kFitDrawingCommand);
    }
    // A button of the frame's toolbars, by its command number.
    void ClickToolbarCommand(int command) {
        QWidget* button = nullptr;
        for (QToolBar* bar : Frame().findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (shell::ControlNumber(action) == command) button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << command;
        Click(button);
    }

    // Start; the mark moves while the head does; Pause holds it; Start continues; Stop ends the
    // job where the head is, with the laser off.
    void RunTheJob() {
        std::vector<Mark> marks;
        enum Phase { kRunning, kPaused, kContinued, kStopped } phase = kRunning;
        int pausedTicks = 0;
        std::optional<Mark> heldAt;
        bool runningShown = false, pausedShown = false;
        std::optional<Mark> overTheObjects;
        QImage withMark;
        onPump_ = [&] {
            const auto mark = MarkNow();
            if (mark && (marks.empty() || !(marks.back() == *mark))) marks.push_back(*mark);
            switch (phase) {
            case kRunning:
                if (marks.size() < 4) return;
                runningShown = !Item(Panel::kStart)->isEnabled() && Item(Panel::kStop)->isEnabled() &&
                               Item(Panel::kPause)->isEnabled() && !Item(Panel::kRunBox)->isEnabled();
                Shoot("job-running");
                phase = kPaused;
                Click(Item(Panel::kPause));
                return;
            case kPaused:
                if (Machine().GetState() != MACHINE_PAUSED) return;
                QTest::qWait(20);
                // The motion under way when the pause came may still end; then nothing moves.
                if (++pausedTicks == 15) heldAt = MarkNow();
                if (pausedTicks < 30) return;
                pausedShown = Item(Panel::kStart)->isEnabled() && heldAt && MarkNow() && *heldAt == *MarkNow();
                Shoot("job-paused");
                phase = kContinued;
                marks.clear();
                Click(Item(Panel::kStart));
                return;
            case kContinued:
                // On until the head works over the objects, and the mark is seen there.
                if (!mark || !JobBox().Holds(*mark, 0.5)) return;
                overTheObjects = mark;
                withMark = ViewNow();
                Shoot("job-continued");
                phase = kStopped;
                Click(Item(Panel::kStop));
                return;
            case kStopped:
                return;
            }
        };
        // The head stands at the datum, away from the objects.
        const QImage withoutMark = ViewNow();
        win::SetClockRate(1.0);
        ClickItem(Panel::kStart);
        onPump_ = nullptr;
        win::SetClockRate(10.0);
        EXPECT_TRUE(runningShown);
        EXPECT_TRUE(pausedShown);
        EXPECT_EQ(phase, kStopped);
        EXPECT_EQ(Machine().GetState(), MACHINE_IDLE);
        EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
        // The mark stood over the objects in the drawing window while the head worked there.
        ASSERT_TRUE(overTheObjects);
        EXPECT_GT(MarkPixels(withMark, withoutMark, *overTheObjects), 0);
        EXPECT_TRUE(Item(Panel::kStart)->isEnabled() || (QTest::qWait(100), Item(Panel::kStart)->isEnabled()));
        EXPECT_EQ(Asked().size(), startUpMessages_ + 1) << AskedText();
    }

    // The head moved as a hand move leaves it, and the mark after it.
    void MoveTheHeadTo(double x, double y) {
        auto* table = dynamic_cast<machine::TwoAxisCoordSystem*>(Machine().CoordSystems().At(0));
        ASSERT_NE(table, nullptr);
        Machine().SetState(MACHINE_RUNNING);
        Machine().Hardware().StartSending();
        table->MoveTo(x, y);
        Machine().Hardware().FinishPath();
        Machine().Hardware().StartMove();
        Machine().WaitMotionDone();
        Machine().SetState(MACHINE_IDLE);
        ASSERT_TRUE(drv::SimulatedBoard::WaitIdle(std::chrono::seconds(10)));
        machine::AxisPoint head{};
        table->ReadPosition(head);
        ASSERT_NEAR(head[0], x, 0.01);
        ASSERT_NEAR(head[1], y, 0.01);
        for (int n = 0; n < 3; ++n) QTest::qWait(110);
    }
    // Run Box walks the frame of the job: the mark goes round it in the drawing window, over the
    // objects as drawn, while the panel shows the walk.
    void WalkAndWatchTheFrame(const std::string& shot) {
        std::vector<Mark> marks;
        bool busyShown = false;
        const Box box = JobBox();
        std::vector<std::pair<Mark, QImage>> onTheFrame;
        onPump_ = [&] {
            const auto mark = MarkNow();
            if (mark && (marks.empty() || !(marks.back() == *mark))) {
                marks.push_back(*mark);
                if (!SidesOf(box, *mark).empty() && onTheFrame.size() < 8) {
                    onTheFrame.emplace_back(*mark, ViewNow());
                    if (onTheFrame.size() == 1) Shoot(shot + "-on-frame");
                }
            }
            if (Machine().GetState() == MACHINE_RUNNING && !busyShown && marks.size() >= 3) {
                busyShown = !Item(Panel::kStart)->isEnabled() && Item(Panel::kStop)->isEnabled() &&
                            !Item(Panel::kRunBox)->isEnabled();
                Shoot(shot);
            }
        };
        win::SetClockRate(1.0);
        ClickItem(Panel::kRunBox);
        onPump_ = nullptr;
        win::SetClockRate(10.0);
        EXPECT_TRUE(busyShown) << AskedText() << Pane(4).toStdString();
        EXPECT_EQ(Machine().GetState(), MACHINE_IDLE);
        // The marks lie on the frame of both objects or on the way to and from it, and reach each
        // of its sides.
        ASSERT_GE(marks.size(), 4u);
        std::set<int> sides;
        for (const Mark& m : marks)
            for (int side : SidesOf(box, m)) sides.insert(side);
        EXPECT_EQ(sides.size(), 4u);
        // Where the pane said the head was on the frame, the drawing window showed the mark: the
        // picture differs there from the one taken while the mark stood farthest away. The view
        // stops moving the mark when the machine goes idle, which can be where the walk closed
        // the frame, so the picture after the walk is no picture without the mark.
        ASSERT_GE(onTheFrame.size(), 2u);
        int shown = 0;
        for (const auto& [mark, with] : onTheFrame) {
            const QPoint at = OnScreen(mark.x, mark.y);
            const QImage* without = nullptr;
            int farthest = -1;
            for (const auto& [other, picture] : onTheFrame) {
                const int apart = (OnScreen(other.x, other.y) - at).manhattanLength();
                if (apart > farthest) farthest = apart, without = &picture;
            }
            EXPECT_GT(farthest, 20) << "the marks on the frame lie too close together to tell apart";
            shown += MarkPixels(with, *without, mark) > 0 ? 1 : 0;
        }
        EXPECT_EQ(shown, static_cast<int>(onTheFrame.size()));
        EXPECT_EQ(Asked().size(), startUpMessages_ + 1) << AskedText();
    }
    void WalkTheFrame() { WalkAndWatchTheFrame("run-box-walking"); }

    // With Immediate on, the job is placed where the head stands: Run Box walks the frame around
    // the head, and the mark still goes round the objects as they are drawn.
    void WalkTheFrameWhereTheHeadStands() {
        // The head stands 20 mm right of and 5 mm above the logic origin, the job's centre.
        MoveTheHeadTo((JobBox().xmin + JobBox().xmax) / 2 + 20, (JobBox().ymin + JobBox().ymax) / 2 + 5);
        if (HasFatalFailure()) return;
        ClickItem(Panel::kImmediate);
        auto* immediate = qobject_cast<QAbstractButton*>(Item(Panel::kImmediate));
        ASSERT_TRUE(immediate && immediate->isChecked());
        WalkAndWatchTheFrame("immediate-run-box-walking");
    }

    // The time the work-time estimate of the Laser menu plans for the output data, as its message
    // tells it.
    std::optional<int> PlannedSeconds() {
        QAction* estimate = nullptr;
        for (QAction* action : Frame().findChildren<QAction*>())
            if (shell::ControlNumber(action) == kEstimateCommand) estimate = action;
        EXPECT_NE(estimate, nullptr);
        if (!estimate) return std::nullopt;
        // The frame enables it on its own timer once the machine is idle.
        EXPECT_TRUE(QTest::qWaitFor([estimate] { return estimate->isEnabled(); }, 2000));
        const std::size_t asked = Asked().size();
        estimate->trigger();
        EXPECT_EQ(Asked().size(), asked + 1) << AskedText();
        return Asked().size() == asked + 1 ? Seconds(Asked().back().text) : std::nullopt;
    }
    // The first "hh:mm:ss" of a text, in seconds.
    static std::optional<int> Seconds(const QString& text) {
        const QRegularExpressionMatch time = QRegularExpression("(\\d+):(\\d\\d):(\\d\\d)").match(text);
        if (!time.hasMatch()) return std::nullopt;
        return time.captured(1).toInt() * 3600 + time.captured(2).toInt() * 60 + time.captured(3).toInt();
    }

    // The rectangle tool from its toolbar button: the operator drags the rectangle out, and the
    // tool spans it from the press to the next click.
    void DrawARectangle() {
        QWidget* button = nullptr;
        for (QToolBar* bar : Frame().findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (shell::ControlNumber(action) == kRectangleTool) button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        Click(button);
        const std::vector<Object> before = Objects();
        const QPoint from(MapWindow().width() * 3 / 10, MapWindow().height() * 7 / 10);
        const QPoint to(MapWindow().width() * 5 / 10, MapWindow().height() * 8 / 10);
        const auto [x0, y0] = OnTable(from);
        const auto [x1, y1] = OnTable(to);
        // Were the press to start a selection's rubber band instead, it would hold the press until
        // the button comes up: the drag and the release then come from the event loop.
        bool dragged = false;
        const auto drag = [&] {
            dragged = true;
            MoveInTheDrawing((from + to) / 2, Qt::LeftButton);
            MoveInTheDrawing(to, Qt::LeftButton);
            QTest::mouseRelease(&MapWindow(), Qt::LeftButton, Qt::NoModifier, to);
        };
        QTimer held;
        held.setSingleShot(true);
        QObject::connect(&held, &QTimer::timeout, drag);
        held.start(200);
        QTest::mousePress(&MapWindow(), Qt::LeftButton, Qt::NoModifier, from);
        held.stop();
        if (!dragged) drag();
        QTest::mouseClick(&MapWindow(), Qt::LeftButton, Qt::NoModifier, to);
        const std::vector<Object> added = AddedSince(before);
        ASSERT_EQ(added.size(), 1u) << AskedText();
        // To a pixel of the drawing.
        const double pixel = std::fabs(OnTable(from + QPoint(1, 0)).first - x0);
        EXPECT_NEAR(added[0].xmin, std::min(x0, x1), 2 * pixel);
        EXPECT_NEAR(added[0].xmax, std::max(x0, x1), 2 * pixel);
        EXPECT_NEAR(added[0].ymin, std::min(y0, y1), 2 * pixel);
        EXPECT_NEAR(added[0].ymax, std::max(y0, y1), 2 * pixel);
        QTest::keyClick(&MapWindow(), Qt::Key_Escape);
    }

    // A DXF text of the standard style arrives as outlines of its height, with nothing to tell.
    void ImportTheText() {
        const std::vector<Object> before = Objects();
        const std::size_t asked = Asked().size();
        ImportFile("text.dxf", kTextDrawing);
        const std::vector<Object> added = AddedSince(before);
        ASSERT_FALSE(added.empty()) << AskedText();
        double ymin = added[0].ymin, ymax = added[0].ymax;
        for (const Object& object : added) {
            ymin = std::min(ymin, object.ymin);
            ymax = std::max(ymax, object.ymax);
        }
        EXPECT_NEAR(ymax - ymin, kTextHeight, 0.05 * kTextHeight);
        EXPECT_EQ(Asked().size(), asked + 1) << AskedText();  // the file dialog only
    }

    std::unique_ptr<orvane::CTarvelApp> app_;
    std::function<void()> onPump_;
    std::size_t startUpMessages_ = 0;
    testing_support::TempFolder drawings_;
    Object square_, arc_, line_;
    int shots_ = 0;
};

const std::vector<OperatorTest::Step> OperatorTest::kSteps = {
    {"start-up", &OperatorTest::StartUp},
    {"escape-in-panel", &OperatorTest::EscapeInThePanel},
    {"import-dxf", &OperatorTest::ImportTheDrawing},
    {"engrave-and-cut-layers", &OperatorTest::GiveTheLayersTheirModes},
    {"calculate", &OperatorTest::Calculate},
    {"replay-hold-continue-stop", &OperatorTest::ReplayHoldContinueStop},
    {"home", &OperatorTest::Home},
    {"job-start-pause-continue-stop", &OperatorTest::RunTheJob},
    {"run-box", &OperatorTest::WalkTheFrame},
    {"immediate-run-box", &OperatorTest::WalkTheFrameWhereTheHeadStands},
    {"import-dxf-text", &OperatorTest::ImportTheText},
    {"draw-rectangle", &OperatorTest::DrawARectangle},
};

// A fresh data folder offers the five process types: every layer's Mode list has them, each
// opens its own settings dialog, and a drawing with one layer of each calculates into output data
// that holds each one's records.
TEST_F(OperatorTest, AFreshDataFolderOffersTheFiveProcessTypes) {
    const struct {
        int layer;
        const char* mode;
        const char* record;  // what only this process type writes into its layer's block
    } kinds[] = {
        {10, "Cut", "\"OUTPUTMODE_XYTRACK\""},       {20, "Engrave", "\"OUTPUTMODE_XYSCAN\""},
        {30, "Hole", "\"OUTPUTMODE_XYTRACKPOINT\""}, {40, "GradeEngrave", "\"LASERPOWER_CONNERPOWER\""},
        {50, "PenCut", "\"TECHPATH_PENOFFSETX\""},
    };
    // Five 20 mm squares in a row, each given its layer with the layers toolbar.
    std::string drawing = "0\nSECTION\n2\nENTITIES\n";
    for (int n = 0; n < 5; ++n) {
        const std::string x0 = std::to_string(40 * n), x1 = std::to_string(40 * n + 20);
        drawing += "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n" + x0 + "\n20\n0\n10\n" + x1 + "\n20\n0\n10\n" + x1 +
                   "\n20\n20\n10\n" + x0 + "\n20\n20\n";
    }
    drawing += "0\nENDSEC\n0\nEOF\n";
    ImportFile("squares.dxf", drawing);
    std::vector<Object> squares;
    for (const Object& object : Objects())
        if (std::fabs(object.xmax - object.xmin - 20) < 1e-6) squares.push_back(object);
    ASSERT_EQ(squares.size(), 5u) << AskedText();
    std::sort(squares.begin(), squares.end(), [](const Object& a, const Object& b) { return a.xmin < b.xmin; });
    for (std::size_t n = 0; n < 5; ++n) {
        PickInTheDrawing(OnScreen(squares[n].xmin, (squares[n].ymin + squares[n].ymax) / 2));
        Click(LayerButton(kinds[n].layer));
    }

    std::set<std::string> dialogs;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.mode);
        QListWidget* list = OpenModeList(kind.layer);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 5);
        QTest::keyClick(list, Qt::Key_Escape);
        ChooseMode(kind.layer, kind.mode);
        // A double click on the layer's colour opens the settings dialog of its process type.
        QString shown;
        ui::ModalScript::Instance().Answer(IDCANCEL, [&](QDialog& dialog) { shown = dialog.windowTitle(); });
        const int row = RowOfLayer(kind.layer);
        const QPoint colour = LayerList().CellRect(row, 0).center();
        QTest::mouseClick(LayerList().viewport(), Qt::LeftButton, Qt::NoModifier, colour);
        QTest::mouseDClick(LayerList().viewport(), Qt::LeftButton, Qt::NoModifier, colour);
        EXPECT_FALSE(shown.isEmpty());
        dialogs.insert(shown.toStdString());
    }
    EXPECT_EQ(dialogs.size(), 5u);

    const std::string dump = CalculatedDump();
    for (const auto& kind : kinds)
        EXPECT_TRUE(BlockOfLayerHolds(dump, kind.layer, kind.record)) << kind.mode << "\n" << dump;
}

// A cut of a 200 mm square at 5 mm/s, from Start to its end: the work timer counts the time the
// job ran, and that is the time the estimate plans for its output data, to within a tenth. (The
// estimate knows no acceleration and counts no travel from the datum nor the way back to the
// logic origin: a slow cut leaves them well inside the tenth.)
TEST_F(OperatorTest, TheWorkTimerCountsTheTimeAJobRuns) {
    const std::vector<Object> before = Objects();
    ImportFile("square.dxf",
               "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n200\n20\n0\n"
               "10\n200\n20\n200\n10\n0\n20\n200\n0\nENDSEC\n0\nEOF\n");
    const std::vector<Object> added = AddedSince(before);
    ASSERT_EQ(added.size(), 1u) << AskedText();
    PickInTheDrawing(OnScreen(added[0].xmin, (added[0].ymin + added[0].ymax) / 2));
    Click(LayerButton(kCutLayer));
    ChooseMode(kCutLayer, "Cut");
    // The speed typed into the layer's Cut dialog, which a double click on its colour opens.
    ui::ModalScript::Instance().Answer(IDOK, [](QDialog& dialog) {
        auto& cut = dynamic_cast<shell::TemplateDialog&>(dialog);
        auto* speed = qobject_cast<QLineEdit*>(cut.GetDlgItem(kCutSpeedControl));
        ASSERT_NE(speed, nullptr);
        speed->clear();
        QTest::keyClicks(speed, "5");
        auto* ok = qobject_cast<QAbstractButton*>(cut.GetDlgItem(IDOK));
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    const QPoint colour = LayerList().CellRect(RowOfLayer(kCutLayer), 0).center();
    QTest::mouseClick(LayerList().viewport(), Qt::LeftButton, Qt::NoModifier, colour);
    QTest::mouseDClick(LayerList().viewport(), Qt::LeftButton, Qt::NoModifier, colour);
    EXPECT_EQ(LayerList().GetCellText(RowOfLayer(kCutLayer), 2), "5.00");
    ClickItem(Panel::kCalculate);
    ClickItem(Panel::kDatum);
    ASSERT_EQ(Machine().CoordSystems().At(0)->IsHomed(), 1);
    const auto planned = PlannedSeconds();
    ASSERT_TRUE(planned) << AskedText();
    win::SetClockRate(20.0);
    ClickItem(Panel::kStart);
    win::SetClockRate(10.0);
    EXPECT_EQ(Machine().GetState(), MACHINE_IDLE);
    for (int n = 0; n < 3; ++n) QTest::qWait(110);
    const auto worked = Seconds(Pane(2));
    ASSERT_TRUE(worked) << Pane(2).toStdString();
    EXPECT_GE(*planned, 150) << "too short a job to tell its time to a tenth";
    EXPECT_NEAR(*worked, *planned, 0.1 * *planned) << Pane(2).toStdString() << AskedText();
}

// A drawing just imported is selected, which brings the attribute bar in beside the drawing: the
// drawing is fitted into the room the bar leaves, not into the view as it was before the bar came
// (the fourth of four holes in a row lay behind the bar).
TEST_F(OperatorTest, AnImportedDrawingLiesWholeInTheRoomTheAttributeBarLeaves) {
    QDockWidget* attribBar = nullptr;
    for (QDockWidget* dock : Frame().findChildren<QDockWidget*>())
        if (shell::ControlNumber(dock) == orvane::kAttribBar) attribBar = dock;
    ASSERT_NE(attribBar, nullptr);
    ASSERT_FALSE(attribBar->isVisible());
    std::string drawing = "0\nSECTION\n2\nENTITIES\n";
    for (int n = 0; n < 4; ++n) drawing += "0\nCIRCLE\n8\n0\n10\n" + std::to_string(300 * n) + "\n20\n0\n40\n20\n";
    drawing += "0\nENDSEC\n0\nEOF\n";
    const std::vector<Object> before = Objects();
    ImportFile("holes.dxf", drawing);
    const std::vector<Object> holes = AddedSince(before);
    ASSERT_EQ(holes.size(), 4u) << AskedText();
    // The bar comes, and the frame lays the view out anew, a few turns of the event loop later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return attribBar->isVisible(); }, 2000));
    const auto settled = [&] {
        const QRect bar(attribBar->mapTo(&Frame(), QPoint()), attribBar->size());
        const QRect view(MapWindow().mapTo(&Frame(), QPoint()), MapWindow().size());
        return attribBar->width() >= 200 && !bar.intersects(view);
    };
    static_cast<void>(QTest::qWaitFor(settled, 2000));
    QTest::qWait(50);
    ASSERT_TRUE(settled());
    for (const Object& hole : holes) {
        const QRect box = QRect(OnScreen(hole.xmin, hole.ymax), OnScreen(hole.xmax, hole.ymin)).normalized();
        EXPECT_TRUE(MapWindow().rect().contains(box))
            << "a hole at " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height()
            << " in a view of " << MapWindow().width() << "x" << MapWindow().height();
    }
    Shoot("imported-beside-the-attribute-bar");
}

TEST_F(OperatorTest, FromStartUpThroughAJobToTheFrameWalk) {
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        (this->*step.run)();
        Shoot(step.name);
        if (HasFatalFailure()) return;
    }
}

// Standing idle, the program leaves the board's firmware resting: the view's polls of the machine
// are served in the library's own turns, and nothing else wakes the board.
TEST_F(OperatorTest, IdleProgramLeavesTheBoardResting) {
    ASSERT_TRUE(QTest::qWaitFor([] { return !drv::SimulatedBoard::Busy(); }, 10000));
    QTest::qWait(300);
    const uint64_t before = drv::SimulatedBoard::ThreadTurns();
    // Ten ticks of the view; a firmware that naps in short steps takes thousands of turns.
    QTest::qWait(1000);
    EXPECT_LE(drv::SimulatedBoard::ThreadTurns() - before, 5u);
}

}  // namespace
