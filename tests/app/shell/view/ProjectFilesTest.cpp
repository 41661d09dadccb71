// New, open and save of the work, driven as a person would: clicks on the map window, the file
// dialogs answered through the message door.
#include <QElapsedTimer>
#include <QFileDialog>
#include <QListView>
#include <QProcess>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <utility>

#include "app/shell/mapdata/MapDataExchange.h"
#include "app/shell/view/AttribBarBinding.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "platform/com/Bstr.h"
#include "tests/app/shell/frame/CutLayerDrawing.h"
#include "tests/app/shell/view/ViewTestSupport.h"
#include "tests/support/FullDisk.h"

namespace {

using namespace view_test;
namespace fs = std::filesystem;

struct Segment {
    double x1, y1, x2, y2;
    bool operator==(const Segment&) const = default;
};

class ProjectFilesTest : public ViewTest {
protected:
    MapChangeType ChangeType() const {
        MapChangeType type = ChangeType_No;
        Map()->get_MapChangeType(&type);
        return type;
    }

    // The curves of the drawing, by their end points.
    std::vector<Segment> Curves() const {
        com::ComPtr<IUxDbObjectTable> shapes;
        Map()->get_ShapeTable(shapes.Put());
        LONG count = 0;
        shapes->get_Count(&count);
        std::vector<Segment> curves;
        for (LONG i = 0; i < count; ++i) {
            LONG id = 0;
            shapes->GetID(i, &id);
            com::ComPtr<IUxDbEntity> entity;
            shapes->FindObject(id, entity.Put());
            com::ComPtr<IUxGeEntity2d> geometry;
            if (entity) entity->get_Geometry(geometry.Put());
            const auto curve = geometry ? geometry.As<IUxGeCurve2d>() : nullptr;
            if (!curve) continue;
            com::ComPtr<IUxGePoint2d> start, end;
            VARIANT_BOOL hasStart = VARIANT_FALSE, hasEnd = VARIANT_FALSE;
            curve->hasStartPoint(start.Put(), &hasStart);
            curve->hasEndPoint(end.Put(), &hasEnd);
            if (!hasStart || !hasEnd) continue;
            Segment segment{};
            start->get(&segment.x1, &segment.y1);
            end->get(&segment.x2, &segment.y2);
            curves.push_back(segment);
        }
        return curves;
    }

    void DrawLine() {
        frame_->OnCommand(7099);
        ClickMap({200, 200});
        ClickMap({400, 300});
    }

    // The title as shown: without the place of the mark of unsaved changes.
    std::string Title() const { return frame_->windowTitle().remove("[*]").toStdString(); }
};

TEST_F(ProjectFilesTest, ALineDrawnSavedAndOpenedAgainComesBackWithTheSameEnds) {
    MakeView();
    DrawLine();
    const auto drawn = Curves();
    ASSERT_EQ(drawn.size(), 1u);

    testing_support::TempFolder folder;
    AnswerFileDialog(folder / "w.uxp");
    frame_->OnCommand(6050);
    const fs::path saved = folder / "w.uxp";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(ChangeType(), ChangeType_No);
    EXPECT_EQ(g_ProjectUntitled, 0);
    EXPECT_EQ(fs::path(g_ProjectPath), saved);

    QProcess olefile;
    olefile.start("/usr/bin/python3", {"-c", "import olefile,sys; print(olefile.OleFileIO(sys.argv[1]).listdir())",
                                       QString::fromStdString(saved.string())});
    ASSERT_TRUE(olefile.waitForFinished(30000));
    EXPECT_EQ(olefile.readAllStandardOutput().trimmed().toStdString(), "[['UX']]");

    frame_->OnCommand(6030);  // the saved work is replaced without a question
    EXPECT_EQ(Asked().size(), 1u);
    EXPECT_TRUE(Curves().empty());
    EXPECT_EQ(g_ProjectUntitled, 1);

    AnswerFileDialog(saved);
    frame_->OnCommand(6060);
    EXPECT_EQ(Curves(), drawn);
    EXPECT_EQ(g_ProjectUntitled, 0);
    const std::string ending = "--" + saved.string();
    ASSERT_GE(Title().size(), ending.size());
    EXPECT_EQ(Title().substr(Title().size() - ending.size()), ending);
}

TEST_F(ProjectFilesTest, OnlyUnsavedChangesAreAskedAboutAndMarkTheTitle) {
    MakeView();
    EXPECT_EQ(orvane::SaveProject(orvane::kSaveBeforeReplace), 1);
    EXPECT_TRUE(Asked().empty());

    DrawLine();
    frame_->UpdateCommandUI();
    EXPECT_TRUE(frame_->isWindowModified());
    testing_support::TempFolder folder;
    AnswerFileDialog(folder / "t.uxp");
    frame_->OnCommand(6040);
    ASSERT_EQ(ChangeType(), ChangeType_No);
    frame_->UpdateCommandUI();
    EXPECT_FALSE(frame_->isWindowModified());
    EXPECT_TRUE(frame_->windowTitle().endsWith("[*]"));
    // Exit right after Save asks nothing.
    EXPECT_TRUE(frame_->close());
    EXPECT_EQ(Asked().size(), 1u);

    frame_->show();
    DrawLine();
    ui::ModalScript::Instance().Answer(IDCANCEL);
    EXPECT_FALSE(frame_->close());
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_EQ(Asked()[1].text.toStdString(), "Save changes to file ?");
    EXPECT_EQ(Asked()[1].type, MB_YESNOCANCEL | MB_ICONINFORMATION);
}

TEST_F(ProjectFilesTest, ASaveThatCannotBeWrittenIsReportedAndKeepsTheChangeAndTheNames) {
    MakeView();
    DrawLine();
    const MapChangeType changed = ChangeType();
    ASSERT_NE(changed, ChangeType_No);
    const std::string untitledPath = g_ProjectPath;
    // A folder where no file can be made, even by a root user, for whom no folder is
    // write-protected.
    const fs::path target = "/proc/w.uxp";
    AnswerFileDialog(target);
    EXPECT_EQ(orvane::SaveProject(orvane::kSaveProject), 0);
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_NE(Asked()[1].text.toStdString().find(target.string()), std::string::npos);
    EXPECT_EQ(Asked()[1].caption.toStdString(), g_ResourceManager->LoadResourceString(174));
    EXPECT_EQ(ChangeType(), changed);
    EXPECT_EQ(g_ProjectPath, untitledPath);
    EXPECT_EQ(g_ProjectUntitled, 1);
}

// On a full disk (a size limit of the process stands in for it), the first save of an untitled
// work under a name the operator typed names that file, never the untitled work's LASER.UXP.
TEST_F(ProjectFilesTest, AFullDiskAtTheFirstSaveNamesTheFileTyped) {
    MakeView();
    DrawLine();
    const std::string untitledName = fs::path(g_ProjectPath).filename().string();
    testing_support::TempFolder folder;
    const fs::path typed = folder / "typed.uxp";
    AnswerFileDialog(typed);
    {
        testing_support::FullDisk full;
        ASSERT_TRUE(full.Limit(0));
        EXPECT_EQ(orvane::SaveProject(orvane::kSaveProject), 0);
    }
    ASSERT_EQ(Asked().size(), 2u);
    const std::string text = Asked()[1].text.toStdString();
    EXPECT_NE(text.find(typed.string()), std::string::npos) << text;
    EXPECT_EQ(text.find(untitledName), std::string::npos) << text;
    EXPECT_EQ(g_ProjectUntitled, 1);
}

TEST_F(ProjectFilesTest, OpeningADamagedFileLeavesThePreviousWork) {
    MakeView();
    DrawLine();
    const auto drawn = Curves();
    const std::string path = g_ProjectPath;
    const fs::path damaged = DataFolder() / "damaged.uxp";
    shell_test::WriteFileText(damaged, "not a project file");
    AnswerFileDialog(damaged);
    ui::ModalScript::Instance().Answer(IDNO);  // the drawing is not saved first
    frame_->OnCommand(6060);
    ASSERT_EQ(Asked().size(), 3u);
    EXPECT_NE(Asked()[2].text.toStdString().find(damaged.string()), std::string::npos);
    EXPECT_EQ(Curves(), drawn);
    EXPECT_EQ(g_ProjectPath, path);
    EXPECT_EQ(g_ProjectUntitled, 1);
}

// Open over an untitled work with a drawing asks first, as New does, once a file is chosen; the
// attribute bar then shows the opened work, not the selection of the work it replaced.
TEST_F(ProjectFilesTest, OpenOverAModifiedUntitledWorkAsksAndTheBarFollowsTheOpenedWork) {
    MakeView();
    testing_support::TempFolder folder;
    const fs::path opened = folder / "opened.uxp";
    DrawLine();
    const auto openedCurves = Curves();
    AnswerFileDialog(opened);
    frame_->OnCommand(6040);
    const struct {
        const char* name;
        int answer;
        bool opens;
    } cases[] = {{"No", IDNO, true}, {"Yes", IDYES, true}, {"Cancel", IDCANCEL, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame_->OnCommand(6030);
        ASSERT_EQ(g_ProjectUntitled, 1);
        frame_->OnCommand(7099);
        ClickMap({100, 400});
        ClickMap({300, 450});
        const auto drawn = Curves();
        ASSERT_EQ(drawn.size(), 1u);
        com::ComPtr<IUxDbObjectTable> shapes;
        Map()->get_ShapeTable(shapes.Put());
        LONG id = 0;
        shapes->GetID(0, &id);
        com::ComPtr<ISelection> selection;
        ActiveView()->get_Selection(selection.Put());
        selection->Add(id);
        view_->AttribBinding()->SelectionMayHaveChanged();
        QCoreApplication::processEvents();
        com::Bstr page;
        frame_->AttribEditManager()->GetActivePage(page.Out());
        ASSERT_EQ(page.Utf8(), "Common");

        const size_t asked = Asked().size();
        const fs::path savedFirst = folder / (std::string(c.name) + ".uxp");
        AnswerFileDialog(opened);
        ui::ModalScript::Instance().Answer(c.answer);
        if (c.answer == IDYES) AnswerFileDialog(savedFirst);
        frame_->OnCommand(6060);
        ASSERT_GE(Asked().size(), asked + 2);
        EXPECT_EQ(Asked()[asked + 1].text.toStdString(), "Save changes to file ?");
        EXPECT_EQ(Asked()[asked + 1].type, MB_YESNOCANCEL | MB_ICONINFORMATION);
        EXPECT_EQ(fs::exists(savedFirst), c.answer == IDYES);
        EXPECT_EQ(Curves(), c.opens ? openedCurves : drawn);
        EXPECT_EQ(g_ProjectUntitled, c.opens ? 0 : 1);
        QCoreApplication::processEvents();
        frame_->AttribEditManager()->GetActivePage(page.Out());
        EXPECT_EQ(page.Utf8(), c.opens ? "" : "Common");
    }
}

TEST_F(ProjectFilesTest, OpenOffersProjectFilesInThePreviewDialogAndCancelKeepsTheWork) {
    MakeView();
    DrawLine();
    const auto drawn = Curves();
    const std::string path = g_ProjectPath;
    QString title;
    QStringList filters;
    ui::ModalScript::Instance().Answer(IDCANCEL, [&](QDialog& dialog) {
        title = dialog.windowTitle();
        filters = static_cast<QFileDialog&>(dialog).nameFilters();
    });
    frame_->OnCommand(6060);
    EXPECT_EQ(title.toStdString(), "Open");
    EXPECT_EQ(filters, QStringList{"UXP-UX Project File (*.uxp)"});
    EXPECT_EQ(Curves(), drawn);
    EXPECT_EQ(g_ProjectPath, path);
    EXPECT_EQ(g_ProjectUntitled, 1);
}

// The names the file dialog lists in its folder, once it lists `atLeast` of them (it reads
// folders in the background) or after ten seconds.
QStringList ListedNames(QFileDialog& dialog, int atLeast) {
    auto* view = dialog.findChild<QListView*>("listView");
    if (!view || !view->model()) return {};
    QStringList names;
    QElapsedTimer waited;
    waited.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        names.clear();
        const QModelIndex folder = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(folder); ++row)
            names << view->model()->index(row, 0, folder).data().toString();
    } while (names.size() < atLeast && waited.elapsed() < 10000);
    names.sort();
    return names;
}

TEST_F(ProjectFilesTest, FileDialogsStartInTheDataFolderAndOpenListsProjectsWhateverTheirCase) {
    MakeView();
    for (const char* name : {"LASER.UXP", "a.uxp", "b.dxf"}) shell_test::WriteFileText(DataFolder() / name, "x");
    fs::path openFolder, saveFolder;
    QStringList listed;
    ui::ModalScript::Instance().Answer(IDCANCEL, [&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        openFolder = files.directory().absolutePath().toStdString();
        listed = ListedNames(files, 2);
    });
    frame_->OnCommand(6060);
    EXPECT_TRUE(fs::equivalent(openFolder, DataFolder())) << openFolder;
    EXPECT_EQ(listed, (QStringList{"LASER.UXP", "a.uxp"}));
    ui::ModalScript::Instance().Answer(IDCANCEL, [&](QDialog& dialog) {
        saveFolder = static_cast<QFileDialog&>(dialog).directory().absolutePath().toStdString();
    });
    frame_->OnCommand(6040);
    EXPECT_TRUE(fs::equivalent(saveFolder, DataFolder())) << saveFolder;
}

// The data side writes the twin as "<TITLE>.ini": New removes that one, so that the new untitled
// work never takes over the layer settings of the last.
TEST_F(ProjectFilesTest, NewDeletesTheUntitledWorkFilesBesideTheProgram) {
    MakeView();
    for (const char* name : {"LASER.UXP", "LASER.ini", "LASER.G00"})
        shell_test::WriteFileText(DataFolder() / name, "x");
    orvane::NewProject();
    for (const char* name : {"LASER.UXP", "LASER.ini", "LASER.G00"})
        EXPECT_FALSE(fs::exists(DataFolder() / name)) << name;
    EXPECT_EQ(g_DataApp->GetSettingsFileName(), (DataFolder() / "LASER.ini").string());
    EXPECT_EQ(g_DataApp->GetOutputFileName(), (DataFolder() / "LASER.G00").string());
    EXPECT_TRUE(Asked().empty());
}

TEST_F(ProjectFilesTest, SaveAsGivesTheNewWorkCopiesOfTheOutputFilesUnderTheDataSidesNames) {
    MakeView();
    DrawLine();
    testing_support::TempFolder folder;
    AnswerFileDialog(folder / "a.uxp");
    frame_->OnCommand(6050);
    ASSERT_EQ(g_DataApp->GetSettingsFileName(), (folder / "A.ini").string());
    shell_test::WriteFileText(g_DataApp->GetSettingsFileName(), "[TechnicsLayers_10]\r\nTechnicsNeedOutput=0\r\n");
    shell_test::WriteFileText(g_DataApp->GetOutputFileName(), "output");

    AnswerFileDialog(folder / "b.uxp");
    frame_->OnCommand(6050);
    EXPECT_EQ(g_DataApp->GetSettingsFileName(), (folder / "B.ini").string());
    EXPECT_EQ(shell_test::ReadFileText(folder / "B.ini"), "[TechnicsLayers_10]\r\nTechnicsNeedOutput=0\r\n");
    EXPECT_EQ(shell_test::ReadFileText(folder / "B.G00"), "output");
    EXPECT_FALSE(fs::exists(folder / "B.INI"));
    EXPECT_TRUE(fs::exists(folder / "b.uxp"));
}

// The child's end as waitpid gives it, or -1 when it had not ended within a minute (it is then
// killed).
int WaitForChild(pid_t child) {
    int status = 0;
    QElapsedTimer waited;
    waited.start();
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (waited.elapsed() > 60000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        ::usleep(10000);
    }
    return status;
}

// Save As of a titled work over another project, stopped where a copy can stop: the disk full at
// an output file or at the project, an output file that cannot be read, the program killed while
// it copies an output file or writes the project (a size limit of the child kills it there, as
// SIGXFSZ does). Every file under the name chosen keeps its old bytes, and the message names the
// file that failed.
TEST_F(ProjectFilesTest, ASaveAsThatFailsLeavesTheProjectItWouldReplaceByteForByte) {
    MakeView();
    enum class Stop { FullDisk, Unreadable, Killed };
    const struct {
        const char* name;
        Stop stop;
        size_t outputBytes;  // of the work's output file, copied first
        rlim_t room;         // the largest file the save may write
        const char* named;   // the file the message names; none when killed
    } cases[] = {
        {"a full disk at the output file", Stop::FullDisk, 65536, 4096, "B.G00"},
        {"a full disk at the project", Stop::FullDisk, 100, 1024, "b.uxp"},
        {"an output file that cannot be read", Stop::Unreadable, 100, RLIM_INFINITY, "A.G00"},
        {"killed copying the output file", Stop::Killed, 65536, 4096, nullptr},
        {"killed writing the project", Stop::Killed, 100, 1024, nullptr},
    };
    const char* const replaced[] = {"b.uxp", "B.G00", "B.ini"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder folder;
        // Each case from a new untitled work, whatever the case before left.
        Map()->put_MapChangeType(ChangeType_No);
        frame_->OnCommand(6030);
        // The project at the name to be chosen, with output files of its own.
        DrawLine();
        AnswerFileDialog(folder / "b.uxp");
        frame_->OnCommand(6050);
        ASSERT_TRUE(fs::exists(folder / "b.uxp"));
        shell_test::WriteFileText(folder / "B.G00", "the old project's output");
        shell_test::WriteFileText(folder / "B.ini", "[TechnicsLayers_10]\r\nTechnicsNeedOutput=0\r\n");
        // The titled work saved under its new name.
        DrawLine();
        AnswerFileDialog(folder / "a.uxp");
        frame_->OnCommand(6050);
        ASSERT_EQ(g_DataApp->GetOutputFileName(), (folder / "A.G00").string());
        shell_test::WriteFileText(folder / "A.G00", std::string(c.outputBytes, 'g'));
        shell_test::WriteFileText(folder / "A.ini", "[TechnicsLayers_10]\r\nTechnicsNeedOutput=1\r\n");
        if (c.stop == Stop::Unreadable) {
            fs::remove(folder / "A.G00");
            fs::create_directory(folder / "A.G00");
        }
        DrawLine();
        std::map<std::string, std::string> old;
        for (const char* name : replaced) old[name] = shell_test::ReadFileText(folder / name);
        if (c.room != RLIM_INFINITY) {
            ASSERT_GT(old["b.uxp"].size(), c.room) << "the project is to be stopped at its write";
        }

        const size_t asked = Asked().size();
        if (c.stop == Stop::Killed) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const rlimit noCore{0, 0};
                ::setrlimit(RLIMIT_CORE, &noCore);
                ::signal(SIGXFSZ, SIG_DFL);
                const rlimit room{c.room, c.room};
                ::setrlimit(RLIMIT_FSIZE, &room);
                AnswerFileDialog(folder / "b.uxp");
                orvane::SaveProject(orvane::kSaveProjectAs);
                ::_exit(0);
            }
            const int status = WaitForChild(child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "not killed while writing: " << status;
        } else {
            AnswerFileDialog(folder / "b.uxp");
            testing_support::FullDisk full;
            if (c.room != RLIM_INFINITY) {
                ASSERT_TRUE(full.Limit(c.room));
            }
            EXPECT_EQ(orvane::SaveProject(orvane::kSaveProjectAs), 0);
            full.Lift();
            ASSERT_EQ(Asked().size(), asked + 2);
            const std::string message = Asked().back().text.toStdString();
            EXPECT_NE(message.find((folder / c.named).string()), std::string::npos) << message;
            EXPECT_EQ(Asked().back().caption.toStdString(), g_ResourceManager->LoadResourceString(174));
            EXPECT_EQ(fs::path(g_ProjectPath), folder / "a.uxp");
            EXPECT_NE(ChangeType(), ChangeType_No);
        }
        for (const char* name : replaced)
            EXPECT_TRUE(shell_test::ReadFileText(folder / name) == old[name]) << name << " is not the old one";
    }
}

TEST(ProjectNames, TwinsReplaceOnlyTheFinalExtensionAndUpperCaseOnlyTheFileName) {
    struct Case {
        const char* path;
        const char* extension;
        const char* twin;
    };
    for (const Case& c :
         {Case{"/w/dir.v1/a.uxp", "G00", "/w/dir.v1/A.G00"}, Case{"/w/Mixed/b.c.Uxp", "INI", "/w/Mixed/B.C.INI"},
          Case{"/w/laser.uxp", "UXP", "/w/LASER.UXP"}})
        EXPECT_EQ(orvane::ProjectTwinName(c.path, c.extension), c.twin) << c.path;
    EXPECT_EQ(orvane::FileDialogFilter("UXP-UX Project File|*.uxp||").toStdString(), "UXP-UX Project File (*.uxp)");
}

TEST_F(ProjectFilesTest, SyncRaisesTheChangeLevelOnlyBeyondTheThresholds) {
    MakeView();
    auto& fields = g_DataApp->Fields();
    orvane::project::SyncDataAppFromMap();
    fields.changeLevel = 0;
    struct Case {
        const char* name;
        double tableShift;
        double originX;
        int level;
        double syncedOriginX;
    };
    const Case cases[] = {
        {"nothing changed", 0, 500, 0, 500},
        {"table origin within 0.01", 0.005, 500, 0, 500},
        {"table origin moved", 0.02, 500, 1, 500},
        {"logical origin moved within 0.01", 0, 500.005, 0, 500.005},
        {"logical origin moved", 0, 400, 2, 400},
        {"logical origin outside the table goes to the centre", 0, 5000, 2, 500},
    };
    for (const Case& c : cases) {
        orvane::project::SyncDataAppFromMap();
        fields.changeLevel = 0;
        fields.tableOriginX += c.tableShift;
        orvane::SetLogicalOrigin(g_ZvApplication, c.originX, 300);
        orvane::project::SyncDataAppFromMap();
        EXPECT_EQ(fields.changeLevel, c.level) << c.name;
        double x = 0, y = 0;
        ASSERT_EQ(orvane::FindLogicalOrigin(g_ZvApplication, &x, &y), 1);
        EXPECT_EQ(x, c.syncedOriginX) << c.name;
    }
}

// ---- Drawings past the bound of copies ----------------------------------------------------------

// The counts of an array along the nesting: the job's, then the first object's and, down its
// groups, each first member's.
std::vector<std::pair<LONG, LONG>> NestedCounts(IUxMap* map) {
    std::vector<std::pair<LONG, LONG>> counts(1);
    double offsets[4] = {};
    map->GetArrayOffsetCfg(&counts[0].first, &counts[0].second, &offsets[0], &offsets[1], &offsets[2], &offsets[3]);
    com::ComPtr<ISysObjectTable> order;
    map->get_SystemTable(order.Put());
    LONG id = -1;
    order->GetID(0, &id);
    com::ComPtr<IUxDbEntity> entity;
    order->GetObject(id, entity.Put());
    while (entity) {
        LONG rows = 0, columns = 0;
        entity->get_Row(&rows);
        entity->get_Column(&columns);
        counts.emplace_back(rows, columns);
        const auto group = entity.As<IUxDbGroup>();
        com::ComPtr<IUxDbEntity> member;
        if (group) group->GetObject(0, member.Put());
        entity = member;
    }
    return counts;
}

com::ComPtr<IUxDbEntity> ArrayOf(com::ComPtr<IUxDbEntity> entity, LONG rows, LONG columns) {
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Row(rows);
    entity->put_Column(columns);
    return entity;
}

// A drawing whose copies are past the bound (a file another program wrote, or made by hand) opens
// and draws, its arrays by their outlines; Calculate refuses it with the object and its counts, or
// says that its arrays together take it there, and saving keeps every count as it was read.
TEST_F(ProjectFilesTest, ADrawingPastTheBoundOfCopiesOpensDrawsIsRefusedAndKeepsItsCounts) {
    MakeView();
    testing_support::TempFolder folder;
    const auto line = [] {
        auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(kestrix_test::Line({0, 0}, {10, 0}).As<IUxGeEntity2d>().Get());
        return entity;
    };
    // A group of the entity, which leaves the drawing order as grouping leaves it.
    const auto group = [&](const com::ComPtr<IUxDbEntity>& member, IUxLayer* layer) {
        const LONG id = frame_test::AddOnLayer(member.Get(), layer);
        com::ComPtr<ISysObjectTable> order;
        Map()->get_SystemTable(order.Put());
        auto made = core_test::Make<IUxDbEntity>(CLSID_UxDbGroup);
        made.As<IUxDbGroup>()->SetRefMap(Map().Get());
        made.As<IUxDbGroup>()->Add(id);
        order->Remove(id);
        return made;
    };
    const struct {
        const char* name;
        std::function<void(IUxLayer*)> draw;
        const char* named;  // in the refusal
    } cases[] = {
        {"the job's array 2^31-1 squared",
         [&](IUxLayer* layer) {
             frame_test::AddOnLayer(line().Get(), layer);
             Map()->SetArrayOffsetCfg(2147483647, 2147483647, 1, 1, 0, 0);
         },
         "the job's array of 2147483647 x 2147483647"},
        {"a 100 x 100 group of a 100 x 100 line",
         [&](IUxLayer* layer) {
             frame_test::AddOnLayer(ArrayOf(group(ArrayOf(line(), 100, 100), layer), 100, 100).Get(), layer);
         },
         "an array of 100 x 100, makes more than 1,000,000 copies"},
        {"2^31 nested",
         [&](IUxLayer* layer) {
             const auto inner = ArrayOf(group(line(), layer), 1, 32768);
             frame_test::AddOnLayer(ArrayOf(group(inner, layer), 65536, 1).Get(), layer);
         },
         "an array of 65536 x 1, makes more than 1,000,000 copies"},
        // Each object's own array within the bound, about 10^8 copies together: the view outlines
        // every array as the output refuses the whole, which names no single object.
        {"100 lines, each an array of 999 x 1001",
         [&](IUxLayer* layer) {
             for (int k = 0; k < 100; ++k) frame_test::AddOnLayer(ArrayOf(line(), 999, 1001).Get(), layer);
         },
         "the most it may: its arrays together."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame_->OnCommand(6030);
        c.draw(frame_test::AddCutLayer(5).Get());
        const auto drawn = NestedCounts(Map().Get());
        const fs::path saved = folder / (std::to_string(&c - cases) + ".uxp");
        AnswerFileDialog(saved);
        frame_->OnCommand(6050);
        ASSERT_TRUE(fs::exists(saved));
        frame_->OnCommand(6030);
        AnswerFileDialog(saved);
        frame_->OnCommand(6060);
        EXPECT_EQ(NestedCounts(Map().Get()), drawn);
        view_->MapWindow()->grab();  // a whole repaint, drawn as it would be on screen

        const size_t asked = Asked().size();
        EXPECT_EQ(orvane::SaveProject(orvane::kSaveForOutput), 0);
        ASSERT_EQ(Asked().size(), asked + 1);
        const std::string refusal = Asked().back().text.toStdString();
        EXPECT_NE(refusal.find("more than 1,000,000 copies"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.named), std::string::npos) << refusal;

        Map()->put_MapChangeType(ChangeType_ModifyGeo);
        frame_->OnCommand(6040);
        frame_->OnCommand(6030);
        AnswerFileDialog(saved);
        frame_->OnCommand(6060);
        EXPECT_EQ(NestedCounts(Map().Get()), drawn);
    }
}

// The refusal to calculate a drawing past the bound speaks the program's language, with the object,
// its array, its copies and the job's array that repeats them.
TEST_F(ProjectFilesTest, TheRefusalOfADrawingPastTheBoundSpeaksTheProgramsLanguage) {
    const struct {
        const char* locale;
        const char* refusal;  // %1: the object's id
    } cases[] = {
        {"C.UTF-8",
         "The drawing makes more than 1,000,000 copies, the most it may: object %1, an array of 1000 x 1000, "
         "makes 1,000,000 copies, each repeated by the job's array of 2 x 1 (2 copies)."},
        {"zh_CN.UTF-8",
         "图形生成的副本超过允许的最多 1,000,000 个：对象 %1（1000 x 1000 的阵列）生成 1,000,000 个副本，"
         "每个副本再由作业阵列 2 x 1（2 个副本）重复。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        shell_test::ScopedEnvironment language("LC_ALL", c.locale);
        // The language file keeps the texts of the language that first wrote them.
        frame_.reset();
        delete std::exchange(g_ResourceManager, nullptr);
        fs::remove(LanguageFile());
        g_ResourceManager = orvane::MakeProgramResourceManager().release();
        g_ResourceManager->Init("Vorlix");
        MakeView();
        auto line = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
        line->put_Geometry(kestrix_test::Line({0, 0}, {10, 0}).As<IUxGeEntity2d>().Get());
        const LONG id = frame_test::AddOnLayer(ArrayOf(line, 1000, 1000).Get(), frame_test::AddCutLayer(5).Get());
        Map()->SetArrayOffsetCfg(2, 1, 1, 1, 0, 0);

        const size_t asked = Asked().size();
        EXPECT_EQ(orvane::SaveProject(orvane::kSaveForOutput), 0);
        ASSERT_EQ(Asked().size(), asked + 1);
        EXPECT_EQ(Asked().back().text.toStdString(), QString::fromUtf8(c.refusal).arg(id).toStdString());
    }
}

}  // namespace
