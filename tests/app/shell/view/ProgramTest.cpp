// The built program started as a person starts it, offscreen and in a data folder of its own: it
// comes up (its instance lock is held and it has written its settings), also from a damaged
// settings or language file, and ends with code 0 and no sanitizer report when a second copy
// answered Yes asks it to.
//
// The copy runs from a program folder of its own, which holds the program's libraries with the
// stand-alone-controller library, so that no message box holds the start-up. On an X server of the test's own (Xvfb,
// which the test command installs; without it the test fails) the copy shows its main window
// alone, with its toolbars drawn.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/shell/program/InstanceCheck.h"
#include "platform/ui/ModalRunner.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

testing::Environment* const kApplication = testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

constexpr int kStartTimeoutMilliseconds = 120000;

// The program and its libraries in one folder.
void MakeProgramFolder(const fs::path& folder) {
    const fs::path built = fs::path(ORVANE_PROGRAM).parent_path();
    fs::copy_file(ORVANE_PROGRAM, folder / "Orvane");
    for (const auto& entry : fs::directory_iterator(built))
        if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), folder / entry.path().filename());
}

// Waits up to the given time for the copy to end, reading what it writes meanwhile; true once it
// has ended. A plain sleep would not do: the process object learns of an end, and reads the
// copy's error output, only while it waits on it, so an early end went unseen until the start
// time was spent, and what the copy wrote with it was lost.
bool Ended(QProcess& copy, int milliseconds) {
    return copy.state() == QProcess::NotRunning || copy.waitForFinished(milliseconds);
}

// How the copy stands, and what it wrote to its error output, for a start that failed.
std::string StateOf(QProcess& copy) {
    const std::string state =
        copy.state() != QProcess::NotRunning
            ? std::string("still running")
            : "ended with code " + std::to_string(copy.exitCode()) +
                  (copy.exitStatus() == QProcess::CrashExit ? std::string(" (crashed)") : std::string());
    return state + "; its error output:\n" + copy.readAllStandardError().toStdString();
}

bool IsUp(const fs::path& dataFolder) {
    return orvane::IsInstanceRunning(dataFolder) &&
           shell_test::ReadFileText(dataFolder / "syscfg.INI").find("MainFaceType") != std::string::npos;
}

struct StartCase {
    const char* name;
    const char* damagedFile;  // null: none
    std::string damage;
};

class ProgramStart : public testing::TestWithParam<StartCase> {};

TEST_P(ProgramStart, ComesUpAndEndsCleanlyWhenASecondCopyAnsweredYesAsks) {
    testing_support::TempFolder program;
    testing_support::TempFolder data;
    MakeProgramFolder(program.path());
    if (const char* damaged = GetParam().damagedFile) shell_test::WriteFileText(data / damaged, GetParam().damage);

    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORVANE_DATA_DIR", QString::fromStdString(data.path().string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    copy.setProcessEnvironment(environment);
    copy.setProgram(QString::fromStdString((program / "Orvane").string()));
    copy.start();
    ASSERT_TRUE(copy.waitForStarted(10000));
    for (int waited = 0; !IsUp(data.path()) && waited < kStartTimeoutMilliseconds; waited += 100)
        if (Ended(copy, 100)) break;
    ASSERT_TRUE(IsUp(data.path())) << StateOf(copy);

    {
        shell_test::ScopedEnvironment folder("ORVANE_DATA_DIR", data.path().string());
        ui::ModalScript::Instance().Start();
        ui::ModalScript::Instance().Answer(IDYES);
        EXPECT_EQ(orvane::CheckRunningInstances("Orvane", "end it?"), 1);
        orvane::ReleaseInstance();
        ui::ModalScript::Instance().Stop();
    }
    ASSERT_TRUE(copy.waitForFinished(60000));
    const std::string errors = copy.readAllStandardError().toStdString();
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy.exitCode(), 0) << errors;
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error"})
        EXPECT_EQ(errors.find(report), std::string::npos) << errors;
    // The view was there: its end stored the drawing's logical origin.
    EXPECT_NE(shell_test::ReadFileText(data / "syscfg.INI").find("LogicOrgPositionX"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ProgramStart,
    // The damaged settings are text (broken sections and lines): the program
    // then writes its keys, which tells the test that it is up.
    testing::Values(StartCase{"Fresh", nullptr, {}},
                    StartCase{"DamagedSettings", "syscfg.INI",
                              "[ApplicationSetting\r\nMainFace\r\n==\r\n]]]\r\n[=]\r\nFlashDelayTime=x\r\n"},
                    StartCase{"DamagedLanguage", "language.ini",
                              std::string("\x00\xff[[Vorlix_ResourceString\x01=\n=\x80\x81]\r\n", 34)}),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

// --- On an X display ---

// A command's standard output; nothing when it could not run or failed.
std::optional<QString> Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// An X server of its own on a free display, as long as the object lives. It must not reset when
// its last client leaves, as an X server does by default: the test's own queries come and go
// while the program connects, and a program that connected during a reset found no display and
// ended.
class VirtualDisplay {
public:
    VirtualDisplay() {
        server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"});
        if (!server_.waitForStarted(10000)) return;
        // The server writes its display number once it takes clients.
        while (!server_.canReadLine() && server_.waitForReadyRead(30000)) {}
        const QString number = QString::fromLatin1(server_.readLine()).trimmed();
        if (!number.isEmpty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        server_.terminate();
        if (!server_.waitForFinished(10000)) server_.kill();
    }
    // Empty when no server runs.
    const QString& Name() const { return name_; }

    // The numbers after the labels in xwininfo's report of a window.
    std::map<QString, int> Describe(const QStringList& which) const {
        std::map<QString, int> values;
        const QString report = Output("xwininfo", QStringList{"-display", name_} + which).value_or(QString());
        for (const QString& line : report.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) values[line.left(colon).trimmed()] = line.mid(colon + 1).trimmed().toInt();
            if (line.contains("IsViewable")) values["viewable"] = 1;
            if (line.contains("Override Redirect State: yes")) values["override"] = 1;
        }
        return values;
    }
    // xwininfo's line (id and title) of each window shown on the screen: the program's windows,
    // message boxes included. Tooltips and popups are left out: the pointer rests where Xvfb put
    // it, maybe over a button.
    QStringList ShownWindowLines() const {
        const QString children = Output("xwininfo", {"-display", name_, "-root", "-children"}).value_or(QString());
        QStringList shown;
        for (const QString& line : children.split('\n')) {
            const QString id = line.trimmed().section(' ', 0, 0);
            if (!id.startsWith("0x")) continue;
            const auto window = Describe({"-id", id});
            if (window.count("viewable") && !window.count("override")) shown << line.trimmed();
        }
        return shown;
    }

private:
    QProcess server_;
    QString name_;
};

// Where each thread of a running process waits (its state and the kernel's wait channel), for a
// start that never shows its window: a thread stuck on a lock shows as sleeping in a futex.
std::string ThreadStates(qint64 processId) {
    std::string states;
    const std::filesystem::path tasks = "/proc/" + std::to_string(processId) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const auto field = [&](const char* name) {
            QFile file(QString::fromStdString((task.path() / name).string()));
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toStdString() : std::string();
        };
        const std::string stat = field("stat");
        const std::size_t state = stat.rfind(") ");
        states += task.path().filename().string() + " " + field("comm") + " " +
                  (state == std::string::npos ? std::string("?") : stat.substr(state + 2, 1)) + " " + field("wchan") +
                  "\n";
    }
    return states;
}

// The pixels of the area that differ from its most frequent colour.
int MarkedPixels(const QImage& image, const QRect& area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    int most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    return static_cast<int>(area.width() * area.height()) - most;
}

TEST(ProgramOnScreen, StartsWithoutAMessageBoxAndDrawsItsToolbars) {
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
    testing_support::TempFolder program;
    testing_support::TempFolder data;
    MakeProgramFolder(program.path());
    shell_test::WriteFileText(data / "syscfg.INI",
                              "[ApplicationSetting]\r\nFlashDelayTime=1\r\n[CompanyInfo]\r\nSoftName=OnScreen\r\n"
                              "CompanyName=C\r\nHttp=H\r\n");

    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORVANE_DATA_DIR", QString::fromStdString(data.path().string()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", display.Name());
    copy.setProcessEnvironment(environment);
    copy.setProgram(QString::fromStdString((program / "Orvane").string()));
    copy.start();
    ASSERT_TRUE(copy.waitForStarted(10000));
    // A message box at start-up holds the start before the main window shows.
    const QStringList mainWindow{"-name", "OnScreen[C H]"};
    for (int waited = 0; !display.Describe(mainWindow).count("viewable") && waited < kStartTimeoutMilliseconds;
         waited += 200)
        if (Ended(copy, 200)) break;
    const auto window = display.Describe(mainWindow);
    ASSERT_TRUE(window.count("viewable"))
        << StateOf(copy) << "windows shown:\n"
        << display.ShownWindowLines().join('\n').toStdString() << "\nthreads of the program:\n"
        << ThreadStates(copy.processId());
    // The splash ends after its delay, however long the machine takes to close it; a message box
    // stays until it is answered, so it keeps the count above one.
    QStringList shown = display.ShownWindowLines();
    for (int waited = 0; shown.size() > 1 && waited < kStartTimeoutMilliseconds; waited += 200) {
        QThread::msleep(200);
        shown = display.ShownWindowLines();
    }
    EXPECT_EQ(shown.size(), 1) << shown.join('\n').toStdString();

    testing_support::TempFolder shots;
    const QString shot = QString::fromStdString((shots / "screen.png").string());
    const QRect frame(window.at("Absolute upper-left X"), window.at("Absolute upper-left Y"), window.at("Width"),
                      window.at("Height"));
    // The file bar along the top under the menu, and the drawing bar down the left side. A busy
    // machine shows the window before it has painted the bars, so the screen is read until they
    // show or the start time is spent.
    const QRect top(frame.left(), frame.top() + 24, 300, 24);
    const QRect left(frame.left(), frame.top() + 60, 26, 300);
    int topMarked = 0;
    int leftMarked = 0;
    for (int waited = 0; waited < kStartTimeoutMilliseconds; waited += 200) {
        ASSERT_TRUE(Output("import", {"-display", display.Name(), "-window", "root", shot}));
        const QImage screen(shot);
        ASSERT_FALSE(screen.isNull());
        ASSERT_TRUE(screen.rect().contains(frame));
        topMarked = MarkedPixels(screen, top);
        leftMarked = MarkedPixels(screen, left);
        if (topMarked > 200 && leftMarked > 200) break;
        QThread::msleep(200);
    }
    EXPECT_GT(topMarked, 200);
    EXPECT_GT(leftMarked, 200);
    // Nothing showed after the splash either. A window that only passes (a busy cursor's popup,
    // a menu closing) is gone by the next look; a message box stays until it is answered.
    shown = display.ShownWindowLines();
    for (int waited = 0; shown.size() > 1 && waited < 2000; waited += 200) {
        QThread::msleep(200);
        shown = display.ShownWindowLines();
    }
    EXPECT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    copy.kill();
    copy.waitForFinished(10000);
}

}  // namespace
