// Saving a project over an existing one: a save cut short leaves nothing the next save does not
// clear away, a read-only project is refused and kept, and a project keeps its permissions.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/com/ErrorInfo.h"
#include "tests/core/model/application/ApplicationTestSupport.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace core_test;
using testing_support::TempFolder;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class ProjectSave : public ApplicationFixture {
protected:
    void SetUp() override {
        ApplicationFixture::SetUp();
        AddBox(nullptr, 0, 0);
        ASSERT_EQ(Write(app_.Get()), VARIANT_TRUE);
    }
    VARIANT_BOOL Write(IZvApplication* app) {
        VARIANT_BOOL done = VARIANT_FALSE;
        EXPECT_EQ(app->WriteFile(name_, nullptr, 1000, &done), S_OK);
        return done;
    }
    // The number of entities another application reads from the project; -1 when it cannot.
    LONG EntitiesRead() {
        auto other = Make<IZvApplication>(CLSID_ZvApplication);
        VARIANT_BOOL done = VARIANT_FALSE;
        EXPECT_EQ(other->ReadFile(name_, nullptr, 1000, &done), S_OK);
        LONG count = -1;
        if (done) {
            com::ComPtr<IUxMap> map;
            other->GetMap(map.Put());
            com::ComPtr<IUxDbObjectTable> shapes;
            map->get_ShapeTable(shapes.Put());
            shapes->get_Count(&count);
        }
        other->ExitInstance(&done);
        return count;
    }
    struct stat Status() const {
        struct stat info {};
        EXPECT_EQ(::stat(file_.c_str(), &info), 0);
        return info;
    }

    TempFolder folder_;
    fs::path file_ = folder_ / "job.uxp";
    com::Bstr name_{file_.u16string()};
};

TEST_F(ProjectSave, ReadOnlyProjectIsRefusedWithAReasonAndKept) {
    ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
    const std::string before = ReadBytes(file_);
    AddBox(nullptr, 50, 50);
    com::TakeErrorDescription();
    EXPECT_EQ(Write(app_.Get()), VARIANT_FALSE);
    const std::string reason = com::TakeErrorDescription();
    EXPECT_NE(reason.find("read-only"), std::string::npos) << reason;
    EXPECT_NE(reason.find("job.uxp"), std::string::npos) << reason;
    EXPECT_EQ(ReadBytes(file_), before);
    EXPECT_EQ(Status().st_mode & 07777, 0444u);
    EXPECT_EQ(Names(folder_.path()), std::set<std::string>{"job.uxp"});
}

TEST_F(ProjectSave, ProjectKeepsItsPermissionsAndGroup) {
    // A group the file can be given: any for the superuser, else this user's own.
    const gid_t group = ::geteuid() == 0 ? 4242 : ::getegid();
    ASSERT_EQ(::chown(file_.c_str(), static_cast<uid_t>(-1), group), 0);
    for (const mode_t mode : {0640, 0600, 0664}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(file_.c_str(), mode), 0);
        ASSERT_EQ(Write(app_.Get()), VARIANT_TRUE);
        EXPECT_EQ(Status().st_mode & 07777, mode);
        EXPECT_EQ(Status().st_gid, group);
    }
    EXPECT_EQ(EntitiesRead(), 1);
}

// A child process saves the project over and over; it is stopped as soon as a temporary file of
// its save appears, and killed when the file is still there, which is what a crash or a kill in
// the middle of a save leaves behind. False when that did not happen before the deadline.
bool KillASaveMidway(IZvApplication* app, const com::Bstr& name, const fs::path& folder, const std::string& prefix) {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) return false;
    const pid_t child = ::fork();
    if (child == 0) {
        for (int save = 0; save < 1000; ++save) {
            VARIANT_BOOL done = VARIANT_FALSE;
            app->WriteFile(name, nullptr, 1000, &done);
        }
        ::_exit(0);
    }
    bool killed = false;
    bool running = child > 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (running && !killed && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        alignas(inotify_event) char events[16384];
        const ssize_t length = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; running && !killed && at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const std::string created = event->len ? event->name : "";
            if (!created.starts_with(prefix)) continue;
            int status = 0;
            ::kill(child, SIGSTOP);
            ::waitpid(child, &status, WUNTRACED);
            running = WIFSTOPPED(status);
            if (running && fs::exists(folder / created)) {
                ::kill(child, SIGKILL);
                killed = true;
            } else if (running) {
                ::kill(child, SIGCONT);
            }
        }
    }
    if (running) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::close(watch);
    return killed;
}

TEST_F(ProjectSave, SaveAfterAKilledSaveOpensAndLeavesNoTemporaryFile) {
    constexpr LONG kEntities = 20000;
    for (LONG i = 1; i < kEntities; ++i) AddBox(nullptr, i % 200, i / 200);
    ASSERT_TRUE(KillASaveMidway(app_.Get(), name_, folder_.path(), ".job.uxp.")) << "no save was caught while writing";
    std::set<std::string> names = Names(folder_.path());
    ASSERT_EQ(names.size(), 2u) << "the killed save left its temporary file";
    names.erase("job.uxp");
    const std::string leftover = *names.begin();
    EXPECT_TRUE(leftover.starts_with(".job.uxp.") && leftover.ends_with(".saving")) << leftover;

    ASSERT_EQ(Write(app_.Get()), VARIANT_TRUE);
    EXPECT_EQ(Names(folder_.path()), std::set<std::string>{"job.uxp"});
    EXPECT_EQ(EntitiesRead(), kEntities);
}

// A disk that fills while the records are written: a small one, or a size limit of the process.
struct FullDiskCase {
    const char* name;
    bool smallDisk;     // else the size limit
    int expectedError;  // its text must reach the reason
};

constexpr std::size_t kDiskRoom = 64 * 1024;

class ProjectSaveOnAFullDisk : public ApplicationFixture, public testing::WithParamInterface<FullDiskCase> {
protected:
    TempFolder folder_;
    fs::path disk_ = folder_ / "disk";
    fs::path file_ = disk_ / "job.uxp";
    com::Bstr name_{file_.u16string()};
};

// The records fill the save's buffer many times over, so the disk refuses a write while they are
// still being written; the reason once got lost there, and the message had none.
TEST_P(ProjectSaveOnAFullDisk, IsRefusedWithTheDisksReasonAndKeepsTheProject) {
    fs::create_directories(disk_);
    testing_support::FullDisk full;
    if (GetParam().smallDisk) {
        if (const std::string why = full.Mount(disk_, kDiskRoom); !why.empty()) GTEST_SKIP() << why;
    }
    AddBox(nullptr, 0, 0);
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(app_->WriteFile(name_, nullptr, 1000, &done), S_OK);
    ASSERT_EQ(done, VARIANT_TRUE);
    const std::string before = ReadBytes(file_);
    for (LONG i = 1; i < 20000; ++i) AddBox(nullptr, i % 200, i / 200);

    com::TakeErrorDescription();
    if (!GetParam().smallDisk) {
        ASSERT_TRUE(full.Limit(kDiskRoom));
    }
    EXPECT_EQ(app_->WriteFile(name_, nullptr, 1000, &done), S_OK);
    full.Lift();
    EXPECT_EQ(done, VARIANT_FALSE);
    const std::string reason = com::TakeErrorDescription();
    EXPECT_NE(reason.find(std::strerror(GetParam().expectedError)), std::string::npos) << reason;
    EXPECT_EQ(ReadBytes(file_), before);
    EXPECT_EQ(Names(disk_), std::set<std::string>{"job.uxp"});
}

INSTANTIATE_TEST_SUITE_P(Disks, ProjectSaveOnAFullDisk,
                         testing::Values(FullDiskCase{"SmallDisk", true, ENOSPC},
                                         FullDiskCase{"SizeLimit", false, EFBIG}),
                         [](const testing::TestParamInfo<FullDiskCase>& info) { return info.param.name; });

}  // namespace
