/*
 * Gives a view test a running main window without a real machine: global program objects are set
 * up around doubles, the frame and view are built on request, and prompts are answered from a
 * script. The fixture fills the globals first and leaves the window to MakeView, so a test can
 * change the machine double in between. Tests then act through clicks, commands and queued dialog
 * answers, and read results back from the map, the prompts recorded and the double's counters.
 * Teardown destroys the window before shutting the program down and resets the project globals,
 * which outlive a single test.
 */
#pragma once
// What the view tests share: the frame and its view built as the program builds them, on a
// machine whose table, state and panel a test sets, with the message door scripted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/TarvelApp.h"
#include "app/shell/frame/MainFrame.h"
#include "app/shell/program/AppProfile.h"
#include "app/shell/program/InstanceCheck.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/services/DataSide.h"
#include "app/shell/services/MachineSide.h"
#include "app/shell/services/ProjectServices.h"
#include "app/shell/view/CTarvelView.h"
#include "app/shell/view/CommandTable.h"
#include "app/shell/view/ProjectFiles.h"
#include "core/interfaces/BackGroundInterface.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "core/interfaces/ViewInterfaces.h"
#include "platform/com/Runtime.h"
#include "platform/ui/ModalRunner.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace view_test {

// Being inline, the variable is one object however many test sources include this header, so the
// environment is registered once. GoogleTest takes ownership of the pointer and sets the
// environment up before the first test runs.
inline testing::Environment* const kApplication =
    testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

// Kept apart from the panel that does the counting, so the numbers can still be read after the
// panel's parent has deleted it.
struct PanelCalls {
    int updates = 0;
    int starts = 0;
    int stops = 0;
};

class PanelDouble : public orvane::ControlPanel {
public:
    // With a size, the panel holds one control of that size, as the program's panel holds its
    // template's.
    PanelDouble(QWidget* parent, PanelCalls& calls, QSize controls = {}) : ControlPanel(parent), calls_(calls) {
        // A default QSize is -1 x -1 and so counts as empty, which leaves the panel without a
        // child. With 100 x 50 the child starts at (4, 4), and the panel's children reach 104 x
        // 54. The panel owns the child as its parent.
        if (!controls.isEmpty()) (new QWidget(this))->setGeometry(QRect(QPoint(4, 4), controls));
    }
    void UpdateFromMachine() override { ++calls_.updates; }
    void Start() override { ++calls_.starts; }
    void Stop() override { ++calls_.stops; }

private:
    // A reference, so the counters must outlive the panel.
    PanelCalls& calls_;
};

// A table of 1000 x 600 units; the one-time start is counted.
class MachineDouble : public orvane::IdleMachine {
public:
    int State() const override { return state; }
    void OnTimer() override { ++started; }
    orvane::CoordinateRange MainCoordinateRange() const override { return {0, 1000, 0, 0, 600}; }
    // The panel belongs to the parent given. Panels made by one machine add to the same counters,
    // and panelControls is read only here, so set it before the panel is created.
    orvane::ControlPanel* CreateControlPanel(QWidget* parent) override {
        return new PanelDouble(parent, panel, panelControls);
    }
    orvane::LaserPositionState LaserPosition() const override { return position; }
    // Only object 3 follows the spindle field; other ids answer 1.
    long QueryDevice(long objectId) override { return objectId == 3 ? spindle : 1; }

    int state = orvane::kMachineIdle;
    orvane::LaserPositionState position;
    // The spindle's device value: 0 on.
    long spindle = 1;
    int started = 0;
    PanelCalls panel;
    QSize panelControls;
};

class ViewTest : public shell_test::DataFolderTest {
protected:
    void SetUp() override {
        ui::ModalScript::Instance().Start();
        g_ResourceManager = orvane::MakeProgramResourceManager().release();
        g_ResourceManager->Init("Vorlix");
        machine_ = new MachineDouble;
        g_Machine = machine_;
        g_DataApp = new orvane::EmptyDataSide;
        orvane::SetRegistryKey("Local AppWizard-Generated Applications");
    }
    void TearDown() override {
        // The frame goes first, taking the view with it as its central widget, so both are gone
        // before the program is shut down. From here view_ dangles.
        frame_.reset();
        orvane::ShutDown();
        orvane::ReleaseInstance();
        g_ProjectPath.clear();
        g_ProjectUntitled = 1;
        ui::ModalScript::Instance().Stop();
    }

    // The frame and its view as the program makes them, for the face and the settings given.
    orvane::CTarvelView& MakeView(const char* face = "0", const std::string& moreSettings = "") {
        // Written before the frame is constructed. The extra settings continue the same section
        // unless they open one of their own: the defaults give just the section line and
        // "MainFaceType=0".
        shell_test::WriteFileText(SettingsFile(),
                                  std::string("[ApplicationSetting]\r\nMainFaceType=") + face + "\r\n" + moreSettings);
        // On a second call the new frame is constructed before the old one is destroyed; a test
        // that must not have both alive resets frame_ first.
        frame_ = std::make_unique<orvane::CMainFrame>();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
        // returns a reference.
        EXPECT_EQ(frame_->LoadFrame(248), 0);
        view_ = new orvane::CTarvelView(frame_.get());
        frame_->setCentralWidget(view_);
        frame_->SetViewHandlers([this](int number) { return view_->OnCommand(number); },
                                [this](int number, QAction& action) { view_->OnUpdateCommand(number, action); });
        orvane::InstallProjectOperations();
        frame_->resize(1000, 700);
        frame_->show();
        // Delivers the pending show and resize events, so the first update of the view finds the
        // window laid out.
        QCoreApplication::processEvents();
        view_->OnInitialUpdate();
        return *view_;
    }

    // The list grows through the test and includes file dialogs, so take its size before an action
    // and compare afterwards.
    const std::vector<ui::AskedPrompt>& Asked() const { return ui::ModalScript::Instance().Asked(); }

    com::ComPtr<IUxView> ActiveView() const {
        com::ComPtr<IUxView> view;
        g_ZvApplication->GetActiveView(view.Put());
        return view;
    }
    com::ComPtr<IBackGround> Background() const {
        com::ComPtr<IBackGround> background;
        ActiveView()->GetBackGround(background.Put());
        return background;
    }
    com::ComPtr<IDisplayTransformation> Transformation() const {
        com::ComPtr<IDisplay> display;
        ActiveView()->get_Display(display.Put());
        com::ComPtr<IDisplayTransformation> transformation;
        display->get_DisplayTransform(transformation.Put());
        return transformation;
    }
    com::ComPtr<ICommandManager> Commands() const {
        com::ComPtr<ICommandManager> manager;
        g_ZvApplication->GetCommandManager(manager.Put());
        return manager;
    }
    // The identity of the current tool, and of the command under a number.
    com::ComPtr<IUnknown> CurrentTool() const {
        com::ComPtr<ITool> tool;
        Commands()->get_CurrentTool(tool.Put());
        return Identity(tool.Get());
    }
    com::ComPtr<IUnknown> CommandObject(int number) const {
        com::ComPtr<ICommand> command;
        Commands()->FindCommand(number, command.Put());
        return Identity(command.Get());
    }
    // COM promises the same IUnknown pointer for the same object, whereas its other interface
    // pointers may differ. Null gives null, so a missing tool and a missing command compare equal.
    static com::ComPtr<IUnknown> Identity(IUnknown* object) {
        com::ComPtr<IUnknown> identity;
        if (object) object->QueryInterface(IID_IUnknown, identity.PutVoid());
        return identity;
    }

    com::ComPtr<IUxMap> Map() const {
        com::ComPtr<IUxMap> map;
        g_ZvApplication->GetMap(map.Put());
        return map;
    }

    // The geometry as an object of the current layer, last in the drawing's order, drawn.
    LONG AddToDrawing(IUxGeEntity2d* geometry) const {
        com::ComPtr<IUxDbEntity> entity;
        EXPECT_EQ(com::CreateInstance(CLSID_UxDbGraphics, &entity), S_OK);
        entity->put_Geometry(geometry);
        com::ComPtr<IUxLayer> layer;
        Map()->get_CurrentLayer(layer.Put());
        entity->put_Layer(layer.Get());
        com::ComPtr<IUxDbObjectTable> shapes;
        com::ComPtr<ISysObjectTable> order;
        Map()->get_ShapeTable(shapes.Put());
        Map()->get_SystemTable(order.Put());
        LONG id = -1, placed = 0;
        // The shape table hands out the id that the drawing order then takes, so this has to come
        // first.
        EXPECT_EQ(shapes->Add(entity.Get(), &id), S_OK);
        order->Add(id, 0, &placed);
        ActiveView()->Refresh();
        return id;
    }

    // The next file dialog chooses `path`.
    static void AnswerFileDialog(const std::filesystem::path& path) {
        // The path is captured by value because the handler runs later, when the dialog opens, by
        // which time a temporary such as folder / "a.uxp" is gone. The cast is unchecked: queue
        // answers in the order the prompts will appear, so that this one meets a file dialog.
        ui::ModalScript::Instance().Answer(QDialog::Accepted, [path](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            files.setDirectory(QString::fromStdString(path.parent_path().string()));
            files.selectFile(QString::fromStdString(path.filename().string()));
        });
    }

    // A left click on the map window at a window position.
    void ClickMap(QPoint at) const {
        QTest::mouseClick(view_->MapWindow(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }

    // Not owned here: the same object as g_Machine, kept under its own type so tests can set its
    // fields.
    MachineDouble* machine_ = nullptr;
    std::unique_ptr<orvane::CMainFrame> frame_;
    orvane::CTarvelView* view_ = nullptr;
};

}  // namespace view_test
