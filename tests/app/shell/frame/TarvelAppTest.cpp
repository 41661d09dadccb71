#include <sys/stat.h>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/machine/LaserMachineApp.h"
#include "app/machine/Machine.h"
#include "app/machine/panel/LaserControlPanel.h"
#include "app/shell/frame/AboutDlg.h"
#include "app/shell/frame/CompanyInfo.h"
#include "app/shell/frame/FrameToolbars.h"
#include "app/shell/program/ProgramHelp.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/program/SettingsWrites.h"
#include "app/shell/services/Kmx50LsDriver.h"
#include "app/shell/services/ProjectServices.h"
#include "app/shell/view/CTarvelView.h"
#include "app/technics/LaserDataApp.h"
#include "platform/com/Bstr.h"
#include "platform/win/DataFolder.h"
#include "platform/win/ProfileStore.h"
#include "platform/win/ProfileWriteBack.h"
#include "shell/localisation/ControlNumbers.h"
#include "tests/app/shell/frame/FrameTestSupport.h"
#include "tests/support/FolderWatch.h"
#include "tests/support/FullDisk.h"

namespace {

using frame_test::FrameTest;

TEST(FrameResourceTest, FaceFiveSelectsTheAlternativeResources) {
    const std::pair<const char*, int> cases[] = {{"5", 612}, {"0", 248},   {"1", 248},
                                                 {"6", 248}, {"abc", 248}, {"", 248}};
    for (const auto& [face, resource] : cases) EXPECT_EQ(orvane::FrameResourceOfFace(face), resource) << face;
}

TEST_F(FrameTest, TitleReadsTheCompanyKeysAndTheWorkName) {
    shell_test::WriteFileText(SettingsFile(), "[CompanyInfo]\r\nSoftName=S\r\nCompanyName=C\r\nHttp=H\r\n");
    QWidget window;
    g_ProjectUntitled = 1;
    orvane::UpdateMainTitle(&window, "");
    EXPECT_EQ(window.windowTitle(), "S[C H][*]");
    g_ProjectUntitled = 0;
    orvane::UpdateMainTitle(&window, "/w/a.uxp");
    g_ProjectUntitled = 1;
    EXPECT_EQ(window.windowTitle(), "S[C H]--/w/a.uxp[*]");
    const std::string settings = shell_test::ReadFileText(SettingsFile());
    EXPECT_NE(settings.find("TelPhone="), std::string::npos);
}

TEST_F(FrameTest, TitleIconComesFromTheDataFolderAndAMissingOneKeepsTheIcon) {
    QWidget window;
    orvane::UpdateMainTitle(&window, "");
    EXPECT_TRUE(window.windowIcon().isNull());
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((DataFolder() / "Title.ico").string()), "ICO"));
    orvane::UpdateMainTitle(&window, "");
    EXPECT_FALSE(window.windowIcon().isNull());
    std::filesystem::remove(DataFolder() / "Title.ico");
    orvane::UpdateMainTitle(&window, "");
    EXPECT_FALSE(window.windowIcon().isNull());
}

TEST_F(FrameTest, AboutBoxShowsTheCompanyKeysAndTheVersion) {
    shell_test::WriteFileText(SettingsFile(), "[CompanyInfo]\r\nSoftName=S\r\nCompanyName=C\r\nTelPhone=T\r\n");
    QString texts[4];
    ui::ModalScript::Instance().Answer(IDOK, [&](QDialog& dialog) {
        const int controls[] = {1069, 1024, 497, 1070};
        for (int i = 0; i < 4; ++i)
            if (auto* label = qobject_cast<QLabel*>(shell::FindControl(&dialog, controls[i]))) texts[i] = label->text();
    });
    orvane::ShowAboutDialog(nullptr);
    EXPECT_EQ(texts[0], "S");
    EXPECT_EQ(texts[1], "C");
    EXPECT_EQ(texts[2], "T");
    EXPECT_EQ(texts[3], QString("Version ") + ORVANE_VERSION);
}

TEST_F(FrameTest, HelpOpensTheHelpFileOfTheDataFolder) {
    shell_test::WriteFileText(DataFolder() / "Help.chm", "help");
    std::filesystem::path opened;
    orvane::SetDocumentOpener([&](const std::filesystem::path& path) {
        opened = path;
        return true;
    });
    auto& frame = MakeFrame();
    frame.OnCommand(6080);
    orvane::SetDocumentOpener({});
    EXPECT_EQ(opened, DataFolder() / "Help.chm");
    EXPECT_TRUE(Asked().empty());
}

// A help file that is missing, or that the desktop cannot show, is a message naming the file,
// whether the menu or F1 asked for it.
TEST_F(FrameTest, HelpThatCannotBeShownSaysSo) {
    struct Case {
        const char* name;
        bool fileThere;
        bool desktopShows;
        bool byKey;
    };
    const Case cases[] = {{"missing, menu", false, true, false},
                          {"missing, F1", false, true, true},
                          {"not shown, menu", true, false, false},
                          {"not shown, F1", true, false, true}};
    auto& frame = MakeFrame();
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    for (const Case& c : cases) {
        ui::ModalScript::Instance().Start();
        std::filesystem::remove(DataFolder() / "Help.chm");
        if (c.fileThere) shell_test::WriteFileText(DataFolder() / "Help.chm", "help");
        orvane::SetDocumentOpener([&](const std::filesystem::path&) { return c.desktopShows; });
        if (c.byKey)
            QTest::keyClick(&frame, Qt::Key_F1);
        else
            frame.OnCommand(6080);
        orvane::SetDocumentOpener({});
        ASSERT_EQ(Asked().size(), 1u) << c.name;
        EXPECT_EQ(Asked()[0].kind, ui::AskedPrompt::Kind::MessageBox) << c.name;
        EXPECT_TRUE(Asked()[0].text.contains(QString::fromStdString((DataFolder() / "Help.chm").string())))
            << c.name << ": " << Asked()[0].text.toStdString();
    }
}

// Start-up, as far as the frame: the program's run with its own data folder.
class StartUpTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // StartUp makes its own manager.
        delete g_ResourceManager;
        g_ResourceManager = nullptr;
    }
};

TEST_F(StartUpTest, StartUpKeepsGivenSidesAndBindsTheControllerLibraryOfTheProgramFolder) {
    ASSERT_EQ(orvane::StartUp(), 1);
    EXPECT_NE(g_ResourceManager, nullptr);
    EXPECT_EQ(g_ResourceManager->ModuleWord(), "Vorlix");
    EXPECT_EQ(g_Machine, machine_);
    EXPECT_EQ(machine_->created, 0);
    EXPECT_TRUE(g_Kmx50LsDriver.IsBound());
    EXPECT_TRUE(Asked().empty());
    const int saved = frame_test::MachineDouble::savedTotal;
    EXPECT_EQ(orvane::ShutDown(), 1);
    EXPECT_FALSE(g_Kmx50LsDriver.IsBound());
    EXPECT_EQ(frame_test::MachineDouble::savedTotal, saved + 1);
    EXPECT_EQ(g_Machine, nullptr);
    EXPECT_EQ(g_DataApp, nullptr);
    EXPECT_EQ(g_ResourceManager, nullptr);
}

// A library that is not where it is looked for is named with its folder, in the language of the
// system.
TEST_F(StartUpTest, AMissingLibraryIsNamedWithItsFolderInTheLanguageOfTheSystem) {
    orvane::ShutDown();
    shell_test::ScopedEnvironment chinese("LC_ALL", "zh_CN.UTF-8");
    ASSERT_EQ(orvane::StartUp(), 1);
    EXPECT_TRUE(Asked().empty());
    orvane::Kmx50LsDriver driver;
    EXPECT_EQ(driver.Bind(DataFolder() / "libkmx50ls.so"), -1);
    EXPECT_FALSE(driver.IsBound());
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].text.toStdString(),
              "无法从文件夹 " + DataFolder().string() + " 加载单机控制器库 libkmx50ls.so。");
    EXPECT_EQ(Asked()[0].caption, QString::fromUtf8("信息提示"));
}

TEST_F(StartUpTest, StartUpMakesTheSidesItLacks) {
    orvane::ShutDown();
    ASSERT_EQ(orvane::StartUp(), 1);
    EXPECT_NE(dynamic_cast<machine::Machine*>(g_Machine), nullptr);
    EXPECT_NE(dynamic_cast<technics::LaserDataApp*>(g_DataApp), nullptr);
}

// A start clears what saves cut short left of every settings file. The registry store is written
// only at the quit, so a quit killed while it wrote left its temporary file there for good.
TEST_F(StartUpTest, AStartRemovesTheLeftoversOfSavesCutShort) {
    orvane::ShutDown();
    const std::filesystem::path leftovers[] = {DataFolder() / ".registry.ini.0123456789abcdef.saving",
                                               DataFolder() / ".syscfg.INI.fedcba9876543210.saving"};
    for (const auto& leftover : leftovers) shell_test::WriteFileText(leftover, "[half");
    ASSERT_EQ(orvane::StartUp(), 1);
    for (const auto& leftover : leftovers) EXPECT_FALSE(std::filesystem::exists(leftover)) << leftover;
}

TEST_F(StartUpTest, TheSettingsFileInUseIsMadeWritable) {
    for (const int16_t configuration : {0, 3}) {
        g_ConfigNumber = configuration;
        const auto file = orvane::ProgramSettings().SettingsFilePath();
        shell_test::WriteFileText(file, "[ApplicationSetting]\r\n");
        std::filesystem::permissions(file, std::filesystem::perms::owner_read);
        orvane::MakeConfigFileWritable();
        EXPECT_NE(std::filesystem::status(file).permissions() & std::filesystem::perms::owner_write,
                  std::filesystem::perms::none)
            << file;
    }
    g_ConfigNumber = 0;
}

TEST_F(StartUpTest, InitInstanceShowsTheFrameWithItsTitle) {
    shell_test::WriteFileText(SettingsFile(), "[CompanyInfo]\r\nSoftName=S\r\nCompanyName=C\r\nHttp=H\r\n");
    orvane::CTarvelApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_EQ(app.MainFrame()->windowTitle(), "S[C H][*]");
    EXPECT_NE(g_WorkControl, nullptr);
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(g_WorkControl, nullptr);
    EXPECT_EQ(g_Machine, nullptr);
}

// A fresh data folder: every setting and text the start reads is written back with its default,
// and each file takes them all in one replacement, not one a key.
TEST_F(StartUpTest, AFreshDataFolderTakesItsDefaultsInOneReplacementPerFile) {
    // Held until the start ends, however slow the machine.
    win::detail::ProfileStore::Instance().SetWriteDelay(std::chrono::hours(1));
    const std::uint64_t before = win::PrivateProfileReplacements();
    {
        orvane::CTarvelApp app;
        ASSERT_EQ(app.InitInstance(), 1);
        const std::uint64_t replacements = win::PrivateProfileReplacements() - before;
        win::detail::ProfileStore::Instance().SetWriteDelay(std::chrono::milliseconds(500));
        std::vector<std::filesystem::path> written;
        for (const auto& entry : std::filesystem::directory_iterator(DataFolder()))
            if (entry.path().extension() == ".INI" || entry.path().extension() == ".ini") written.push_back(entry);
        EXPECT_EQ(replacements, written.size());
        // Each of them would have been a replacement of its own.
        std::ptrdiff_t keys = 0;
        for (const auto& file : written) {
            const std::string text = shell_test::ReadFileText(file);
            keys += std::count(text.begin(), text.end(), '=');
        }
        EXPECT_GT(keys, 100);
        EXPECT_EQ(app.ExitInstance(), 0);
    }
}

TEST_F(StartUpTest, LaterStartsKeepTheLanguageFileAndOnlyAddTextsFirstUsed) {
    // Every start makes the program's own machine, whose coordinate systems load their names.
    // The first start has no work settings yet; the second finds the work's layers and their
    // process types, whose texts it adds. From then on the file stays as it is.
    delete std::exchange(g_Machine, nullptr);
    machine_ = nullptr;
    std::vector<std::string> written;
    for (int start = 1; start <= 3; ++start) {
        orvane::CTarvelApp app;
        ASSERT_EQ(app.InitInstance(), 1);
        app.MainFrame()->UpdateCommandUI();
        EXPECT_EQ(app.ExitInstance(), 0);
        written.push_back(shell_test::ReadFileText(LanguageFile()));
    }
    EXPECT_NE(written[0].find("[menu248]"), std::string::npos);
    std::istringstream firstLines(written[0]);
    size_t from = 0;
    for (std::string line; std::getline(firstLines, line);) {
        const size_t at = written[1].find(line + "\n", from);
        ASSERT_NE(at, std::string::npos) << "the second start lost or moved: " << line;
        from = at + line.size() + 1;
    }
    EXPECT_EQ(written[2], written[1]);
}

// ---- The first window of a new user

// The first start of the program on a screen of common size: the frame takes the screen's
// available area, every control of the panel can be brought into view whole (on a screen lower
// than the panel, 800 x 600, the panel scrolls; from 1024 x 768 up it shows whole as it is), and
// the labels of the table's rulers lie inside the drawing, also after the window system has
// settled the frame a little smaller. The platform's screen is fixed for the life of a process,
// so each size is tried in a child of this test program on an offscreen screen of that size,
// which runs FirstWindowOnScreen below.
constexpr const char* kScreenUnderTest = "ORVANE_SCREEN_UNDER_TEST";

TEST_F(FrameTest, TheFirstWindowShowsThePanelWholeAndTheRulersOnCommonScreens) {
    // The smallest screen in both languages: the Chinese texts have widths of their own.
    const struct {
        QSize screen;
        const char* locale;
    } runs[] = {{QSize(800, 600), "C.UTF-8"},
                {QSize(800, 600), "zh_CN.UTF-8"},
                {QSize(1024, 768), "C.UTF-8"},
                {QSize(1280, 800), "C.UTF-8"},
                {QSize(1366, 768), "C.UTF-8"}};
    for (const auto& [screen, locale] : runs) {
        const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + " " + locale;
        const std::filesystem::path config = DataFolder() / ("screen-" + std::to_string(screen.width()) + "x" +
                                                             std::to_string(screen.height()) + ".json");
        shell_test::WriteFileText(config, "{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": " +
                                              std::to_string(screen.width()) +
                                              ", \"height\": " + std::to_string(screen.height()) +
                                              ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", QString::fromStdString("offscreen:configfile=" + config.string()));
        environment.insert(kScreenUnderTest, QString::fromStdString(size));
        environment.insert("LC_ALL", locale);
        environment.remove("GTEST_TOTAL_SHARDS");
        environment.remove("GTEST_SHARD_INDEX");
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FirstWindowOnScreen.*"});
        ASSERT_TRUE(child.waitForFinished(300000)) << size;
        const std::string output = child.readAll().toStdString();
        EXPECT_EQ(child.exitCode(), 0) << size << "\n" << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << size << "\n" << output;
    }
}

// A new user: the program's own machine and data side, on settings seeded from the defaults
// beside the program.
class NewUserStart : public StartUpTest {
protected:
    void SetUp() override {
        StartUpTest::SetUp();
        delete std::exchange(g_Machine, nullptr);
        machine_ = nullptr;
        delete std::exchange(g_DataApp, nullptr);
        std::filesystem::remove(SettingsFile());
        ASSERT_TRUE(orvane::SeedSettingsFromDefaults(win::ProgramFolder()));
    }

    // The settings files of the data folder and what they hold; the registry store apart.
    std::map<std::filesystem::path, std::string> SettingsFiles() const {
        std::map<std::filesystem::path, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(DataFolder()))
            if ((entry.path().extension() == ".INI" || entry.path().extension() == ".ini") &&
                entry.path().filename() != "registry.ini")
                files[entry.path()] = shell_test::ReadFileText(entry.path());
        return files;
    }
};

// The labels of the table's rulers lie inside the drawing: its edges show the background only.
void ExpectTheRulersInside(orvane::CMainFrame& frame) {
    const QImage drawing = dynamic_cast<orvane::CTarvelView&>(*frame.centralWidget()).MapWindow()->grab().toImage();
    const QRgb background = drawing.pixel(0, 0);
    for (int y = 0; y < drawing.height(); ++y)
        for (int x : {0, 1, drawing.width() - 2, drawing.width() - 1})
            ASSERT_EQ(drawing.pixel(x, y), background)
                << "at " << x << "," << y << " of " << drawing.width() << "x" << drawing.height();
    for (int x = 0; x < drawing.width(); ++x)
        for (int y : {0, 1, drawing.height() - 2, drawing.height() - 1})
            ASSERT_EQ(drawing.pixel(x, y), background)
                << "at " << x << "," << y << " of " << drawing.width() << "x" << drawing.height();
}

// The quit writes what it changes in one replacement per file, as the start does: the writes of
// the frame's close (the project's save, the window's place), the data side's and the machine's
// end are held together until the end. The registry store, which keeps the window's place, is
// replaced once too.
TEST_F(NewUserStart, TheQuitReplacesEachSettingsFileOnce) {
    // Held until each batch ends, however slow the machine.
    win::detail::ProfileStore::Instance().SetWriteDelay(std::chrono::hours(1));
    orvane::CTarvelApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    const auto before = SettingsFiles();
    const std::uint64_t replacementsBefore = win::PrivateProfileReplacements();
    testing_support::FolderWatch watch(DataFolder());
    EXPECT_TRUE(app.MainFrame()->close());
    EXPECT_EQ(app.ExitInstance(), 0);
    const std::uint64_t replacements = win::PrivateProfileReplacements() - replacementsBefore;
    win::detail::ProfileStore::Instance().SetWriteDelay(std::chrono::milliseconds(500));
    std::uint64_t changed = 0;
    for (const auto& [file, text] : SettingsFiles()) {
        const auto found = before.find(file);
        if (found == before.end() || found->second != text) ++changed;
    }
    EXPECT_GE(changed, 1u) << "the quit keeps the run settings";
    EXPECT_EQ(replacements, changed);
    const auto replaced = watch.Take().replaced;
    for (const auto& [file, text] : SettingsFiles())
        EXPECT_LE(testing_support::FolderWatch::Counts::Of(replaced, file.filename()), 1) << file;
    EXPECT_EQ(testing_support::FolderWatch::Counts::Of(replaced, "registry.ini"), 1)
        << "the window's place and the bar's size";
}

// A start on a full disk (a size limit of the process stands in for it): the settings the start
// and the quit write are lost, the settings file keeps what it held, and the operator is told
// once, with the file and the disk's reason.
TEST_F(NewUserStart, AStartOnAFullDiskSaysSoOnceAndKeepsTheSettingsFile) {
    orvane::ForgetSettingsWriteReport();
    const auto before = SettingsFiles();
    ASSERT_EQ(before.size(), 1u);
    testing_support::FullDisk full;
    ASSERT_TRUE(full.Limit(before.begin()->second.size()));
    {
        orvane::CTarvelApp app;
        ASSERT_EQ(app.InitInstance(), 1);
        QCoreApplication::processEvents();
        ASSERT_EQ(Asked().size(), 1u);
        EXPECT_TRUE(app.MainFrame()->close());
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    full.Lift();
    EXPECT_EQ(SettingsFiles().at(SettingsFile()), before.begin()->second);
    ASSERT_EQ(Asked().size(), 1u) << "told once";
    EXPECT_EQ(Asked()[0].kind, ui::AskedPrompt::Kind::MessageBox);
    const std::string text = Asked()[0].text.toStdString();
    EXPECT_NE(text.find(DataFolder().string()), std::string::npos) << text;
    EXPECT_NE(text.find(std::strerror(EFBIG)), std::string::npos) << text;
    orvane::ForgetSettingsWriteReport();
}

class FirstWindowOnScreen : public NewUserStart {};

// The status bar's numbered panes (the pointer's place, the worked time with the job's counts,
// the spindle with the holes, the head's place), in the frame's coordinates.
std::vector<QLabel*> StatusPanes(orvane::CMainFrame& frame) {
    std::vector<QLabel*> panes;
    for (int pane = 1; pane < orvane::CMainFrame::kStatusPaneCount; ++pane)
        for (QLabel* label : frame.statusBar()->findChildren<QLabel*>())
            if (shell::ControlNumber(label) == pane + 1) panes.push_back(label);
    return panes;
}
std::vector<QRect> PanePlaces(orvane::CMainFrame& frame) {
    std::vector<QRect> places;
    for (QLabel* pane : StatusPanes(frame)) places.emplace_back(pane->mapTo(&frame, QPoint()), pane->size());
    return places;
}

// The panes as a job shows them, with counts of several digits: each text whole inside its pane,
// the panes apart (each in its frame, none over another; on a small screen in two rows), inside
// the window, and where they stood before the job's texts came. The texts come from the program itself: the job's
// counts set as a job sets them, the pointer moved over the drawing, the view's ticks.
void ExpectTheStatusPanesWholeAndApart(orvane::CMainFrame& frame, const char* screenSize) {
    const std::vector<QRect> before = PanePlaces(frame);
    ASSERT_EQ(before.size(), 4U) << screenSize;
    auto* app = dynamic_cast<machine::LaserMachineApp*>(dynamic_cast<machine::Machine&>(*g_Machine).Application());
    ASSERT_NE(app, nullptr);
    app->cellText = app->CellText(12, 345);
    app->totalWorkTimes = 678;
    app->holeCount = 4321;
    QWidget* drawing = dynamic_cast<orvane::CTarvelView&>(*frame.centralWidget()).MapWindow();
    QTest::mouseMove(drawing, QPoint(1, drawing->height() - 2));
    QTest::qWait(350);
    const std::vector<QLabel*> panes = StatusPanes(frame);
    const std::vector<QRect> after = PanePlaces(frame);
    for (std::size_t n = 0; n < panes.size(); ++n) {
        const QString text = panes[n]->text();
        // The head's place shows once the table is homed.
        if (n + 1 < panes.size()) {
            EXPECT_FALSE(text.isEmpty()) << screenSize << " pane " << n + 1;
        }
        const int room = panes[n]->contentsRect().width() - 2 * panes[n]->margin();
        EXPECT_LE(panes[n]->fontMetrics().horizontalAdvance(text), room)
            << screenSize << " pane " << n + 1 << " \"" << text.toStdString() << "\" cut";
        EXPECT_TRUE(frame.rect().contains(after[n])) << screenSize << " pane " << n + 1 << " off the window";
        EXPECT_EQ(after[n], before[n]) << screenSize << " pane " << n + 1 << " moved with the job's texts";
        // A frame around the text, and the panes apart: two texts never read as one.
        EXPECT_GE(panes[n]->frameWidth(), 1) << screenSize << " pane " << n + 1;
        for (std::size_t other = 0; other < n; ++other) {
            EXPECT_FALSE(after[other].intersects(after[n]))
                << screenSize << " panes " << other + 1 << " and " << n + 1 << " overlap: \""
                << panes[other]->text().toStdString() << "\" \"" << text.toStdString() << "\"";
        }
    }
    EXPECT_NE(panes[1]->text().indexOf("678 "), -1) << panes[1]->text().toStdString();
    EXPECT_NE(panes[2]->text().indexOf("4321"), -1) << panes[2]->text().toStdString();
    app->cellText.clear();
    app->totalWorkTimes = 0;
    app->holeCount = 0;
}
// Where each control of the panel stands in the frame.
std::vector<QPoint> ControlPlaces(const QWidget& panel, const QWidget& frame) {
    std::vector<QPoint> places;
    for (const QWidget* control : panel.findChildren<QWidget*>()) places.push_back(control->mapTo(&frame, QPoint()));
    return places;
}

// Calculate, Datum and the job's buttons lie whole in the frame and in no scroll area, so that no
// scroll is needed to reach them.
void ExpectTheJobControlsInSight(orvane::CMainFrame& frame, const char* screenSize, const char* when) {
    using Panel = machine::CDialogBarLaserLayerMgrFrom;
    for (const int number : {Panel::kCalculate, Panel::kDatum, Panel::kStart, Panel::kPause, Panel::kStop}) {
        QWidget* control = shell::FindControl(&frame, number);
        ASSERT_NE(control, nullptr) << number;
        EXPECT_TRUE(control->isVisible()) << number << " " << screenSize << " " << when;
        for (QWidget* holder = control->parentWidget(); holder; holder = holder->parentWidget()) {
            EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(holder), nullptr)
                << number << " scrolls " << screenSize << " " << when;
            const QRect place(control->mapTo(holder, QPoint(0, 0)), control->size());
            EXPECT_TRUE(holder->rect().contains(place))
                << number << " at " << place.x() << "," << place.y() << " in " << holder->metaObject()->className()
                << " " << holder->width() << "x" << holder->height() << " " << screenSize << " " << when;
        }
    }
}

// The attribute bar that a selection brings leaves the drawing at least half the frame's width
// (beside the panel it left a fifth at 800 x 600) and the panel's controls where they were, while
// it shows and after it goes; its page has room of its own.
void ExpectTheAttribBarLeavesTheDrawingAndThePanel(orvane::CMainFrame& frame, QDockWidget& attribBar,
                                                   QScrollArea* scroller, const char* screenSize) {
    if (scroller) scroller->verticalScrollBar()->setValue(0);
    QTest::qWait(20);
    const QWidget& panel = *frame.Panel();
    const std::vector<QPoint> before = ControlPlaces(panel, frame);
    const auto page = com::Bstr::FromUtf8("Common");
    ASSERT_EQ(frame.AttribEditManager()->AddPage(page.Get(), page.Get()), S_OK);
    ASSERT_TRUE(QTest::qWaitFor([&] { return attribBar.isVisible(); }, 2000));
    // The bars take their sizes once the frame has laid them out, which a loaded machine delays.
    const auto laidOut = [&] {
        return 2 * frame.centralWidget()->width() >= frame.width() && attribBar.width() >= 200 &&
               attribBar.height() >= 150 && ControlPlaces(panel, frame) == before;
    };
    // What has not come in time, the checks below name.
    static_cast<void>(QTest::qWaitFor(laidOut, 2000));
    EXPECT_GE(2 * frame.centralWidget()->width(), frame.width())
        << screenSize << ": the drawing " << frame.centralWidget()->width() << " of " << frame.width();
    EXPECT_GE(attribBar.width(), 200) << screenSize;
    EXPECT_GE(attribBar.height(), 150) << screenSize;
    EXPECT_TRUE(ControlPlaces(panel, frame) == before) << screenSize << ": the panel moved as the bar came";
    ExpectTheJobControlsInSight(frame, screenSize, "with the attribute bar");
    ASSERT_EQ(frame.AttribEditManager()->DeleteAllPage(), S_OK);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !attribBar.isVisible(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ControlPlaces(panel, frame) == before; }, 2000))
        << screenSize << ": the panel moved as the bar went";
}

// Datum, disabled with most of the panel while the head runs home, hands the keyboard focus on
// to the next control left open (Pause, below the screen's edge at 800 x 600); the panel stays
// where the operator had it. The machine runs as it does while it seeks its datum, and the
// panel's own timer disables its controls.
void ExpectTheDatumToLeaveThePanelWhereItWas(QWidget& panel, QScrollArea* scroller, const char* screenSize) {
    auto* machine = dynamic_cast<machine::Machine*>(g_Machine);
    ASSERT_NE(machine, nullptr);
    QWidget* datum = shell::FindControl(panel.window(), machine::CDialogBarLaserLayerMgrFrom::kDatum);
    ASSERT_NE(datum, nullptr);
    if (scroller) scroller->verticalScrollBar()->setValue(0);
    datum->setFocus();
    ASSERT_EQ(panel.window()->focusWidget(), datum);
    const int scrolled = scroller ? scroller->verticalScrollBar()->value() : 0;
    machine->SetState(machine::MACHINE_RUNNING);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !datum->isEnabled(); }, 2000));
    EXPECT_NE(panel.window()->focusWidget(), datum);
    EXPECT_EQ(scroller ? scroller->verticalScrollBar()->value() : 0, scrolled) << screenSize;
    machine->SetState(machine::MACHINE_IDLE);
    EXPECT_TRUE(QTest::qWaitFor([&] { return datum->isEnabled(); }, 2000));
    EXPECT_EQ(scroller ? scroller->verticalScrollBar()->value() : 0, scrolled) << screenSize;
}

TEST_F(FirstWindowOnScreen, ThePanelIsWholeAndTheRulersReadable) {
    const char* screenSize = std::getenv(kScreenUnderTest);
    if (!screenSize) GTEST_SKIP() << "run by TheFirstWindowShowsThePanelWholeAndTheRulers...";
    orvane::CTarvelApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    orvane::CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QTest::qWait(50);
    const QRect available = frame.screen()->availableGeometry();
    EXPECT_TRUE(frame.isMaximized());
    EXPECT_TRUE(available.contains(frame.frameGeometry()))
        << frame.frameGeometry().width() << "x" << frame.frameGeometry().height() << " least "
        << frame.minimumSizeHint().width() << "x" << frame.minimumSizeHint().height();

    // Every control of the panel can be brought into view, and then lies whole inside each window
    // that holds it, up to the frame. Only a screen lower than the panel needs the scroll bar.
    QWidget* panel = frame.Panel();
    ASSERT_NE(panel, nullptr);
    QScrollArea* scroller = nullptr;
    for (QWidget* holder = panel->parentWidget(); holder && !scroller; holder = holder->parentWidget())
        scroller = qobject_cast<QScrollArea*>(holder);
    if (scroller) {
        EXPECT_EQ(scroller->verticalScrollBar()->isVisible(), available.height() < 700) << screenSize;
    }
    int controls = 0;
    QList<QWidget*> panelControls = panel->findChildren<QWidget*>();
    if (QWidget* pinned = frame.Panel()->PinnedControls()) panelControls += pinned->findChildren<QWidget*>();
    for (QWidget* control : panelControls) {
        // The panel's form holds the controls; it is the one window the scroll area moves.
        if (!shell::ControlNumber(control) || !control->isVisible() || qobject_cast<QDialog*>(control)) continue;
        ++controls;
        if (scroller) scroller->ensureWidgetVisible(control, 1, 1);
        for (QWidget* holder = control->parentWidget(); holder; holder = holder->parentWidget()) {
            const QRect place(control->mapTo(holder, QPoint(0, 0)), control->size());
            EXPECT_TRUE(holder->rect().contains(place))
                << *shell::ControlNumber(control) << ": " << control->metaObject()->className() << " at " << place.x()
                << "," << place.y() << " " << place.width() << "x" << place.height() << " in "
                << holder->metaObject()->className() << " " << holder->width() << "x" << holder->height();
        }
    }
    EXPECT_GE(controls, 30);

    // Each dock is as wide as what it shows: the panel's bar has no blank beside the panel (nor
    // under the scroll bar), and the attribute bar, blank while nothing is selected, takes no room.
    EXPECT_EQ(panel->childrenRect().right() + 1, panel->width());
    if (scroller) {
        EXPECT_EQ(scroller->viewport()->width(), panel->width());
    }
    QDockWidget* attribBar = nullptr;
    for (QDockWidget* dock : frame.findChildren<QDockWidget*>())
        if (shell::ControlNumber(dock) == orvane::kAttribBar) attribBar = dock;
    ASSERT_NE(attribBar, nullptr);
    EXPECT_FALSE(attribBar->isVisible());

    ExpectTheJobControlsInSight(frame, screenSize, "with nothing selected");
    ExpectTheAttribBarLeavesTheDrawingAndThePanel(frame, *attribBar, scroller, screenSize);
    ExpectTheDatumToLeaveThePanelWhereItWas(*panel, scroller, screenSize);

    ExpectTheStatusPanesWholeAndApart(frame, screenSize);
    ExpectTheRulersInside(frame);
    // A window manager that takes its title bar from the maximised frame a moment later.
    const QSize settled(frame.width(), frame.height() - 24);
    frame.showNormal();
    frame.resize(settled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.size() == settled; }, 2000))
        << frame.width() << "x" << frame.height();
    ExpectTheRulersInside(frame);
    EXPECT_EQ(app.ExitInstance(), 0);
}

// The first copy is the built program, started with the test's data folder.
class SecondCopyTest : public StartUpTest {
protected:
    void StartFirstCopy() {
        first_.setProgram(QStringLiteral(ORVANE_PROGRAM));
        first_.setProcessChannelMode(QProcess::ForwardedChannels);
        first_.start();
        ASSERT_TRUE(first_.waitForStarted(10000));
        for (int waited = 0; !orvane::IsInstanceRunning(DataFolder()) && waited < 30000; waited += 50)
            QThread::msleep(50);
        ASSERT_TRUE(orvane::IsInstanceRunning(DataFolder()));
    }
    void TearDown() override {
        if (first_.state() != QProcess::NotRunning) {
            first_.kill();
            first_.waitForFinished(10000);
        }
        StartUpTest::TearDown();
    }
    QProcess first_;
};

TEST_F(SecondCopyTest, CancelEndsTheSecondCopyAndTheFirstRunsOn) {
    StartFirstCopy();
    ui::ModalScript::Instance().Answer(IDCANCEL);
    orvane::CTarvelApp app;
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_EQ(app.MainFrame(), nullptr);
    ASSERT_FALSE(Asked().empty());
    EXPECT_EQ(Asked()[0].text,
              QString::fromStdString(orvane::OrvaneResources().FindString(61448, shell::kEnglishLanguage)
                                         ? *orvane::OrvaneResources().FindString(61448, shell::kEnglishLanguage)
                                         : std::string()));
    EXPECT_EQ(Asked()[0].type, MB_YESNOCANCEL | MB_ICONWARNING);
    app.ExitInstance();
    EXPECT_FALSE(first_.waitForFinished(500));
    EXPECT_TRUE(orvane::IsInstanceRunning(DataFolder()));
}

TEST_F(SecondCopyTest, YesEndsTheFirstCopy) {
    StartFirstCopy();
    ui::ModalScript::Instance().Answer(IDYES);
    ASSERT_EQ(orvane::CheckRunningInstances("Orvane", "stop it?"), 1);
    // The first copy answers once its start-up is through; on a fresh data folder that writes
    // every setting's default, which takes a while on a busy machine.
    ASSERT_TRUE(first_.waitForFinished(60000));
    EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first_.exitCode(), 0);
}

TEST_F(SecondCopyTest, ACopyOfAnotherDataFolderIsNotTouched) {
    StartFirstCopy();
    testing_support::TempFolder other;
    {
        shell_test::ScopedEnvironment folder("ORVANE_DATA_DIR", other.path().string());
        EXPECT_EQ(orvane::CheckRunningInstances("Orvane", "stop it?"), 1);
        orvane::ReleaseInstance();
    }
    EXPECT_TRUE(Asked().empty());
    EXPECT_FALSE(first_.waitForFinished(300));
}

}  // namespace
