// The shared library as callers see it: plain export names, loaded by name.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "platform/drivers/SimulatedBoard.h"
#include "tests/support/RunCommand.h"

namespace {

const char* const kFrameExports[] = {"show_err",     "get_err",       "get_last_err",   "reset_err",
                                     "get_lib_ver",  "get_dll_info",  "get_debug_info", "set_xy_ratio",
                                     "init_board",   "get_board_ver", "get_sn",         "get_board_info",
                                     "access_flash"};

// A few of each family of the queue, motion, status, I/O and cut-packing exports.
const char* const kMotionExports[] = {"set_batch_flag", "check_batch_done", "set_cmd_counter", "con_pmove",
                                      "fast_line2",     "arc_final",        "set_profile",     "decel_stop3",
                                      "move_resume",    "get_abs_pos",      "check_SD",        "outport_bit_ex",
                                      "system_test",    "mc_begin_cut",     "mc_con_line2",    "send_batch_frame"};

int ThreadCount() {
    int threads = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++threads;
    return threads;
}

template <typename Function>
Function Export(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

TEST(LibraryExports, ListsTheFrameExportsUnderPlainNames) {
    const auto listing =
        testing_support::RunCommand("nm -D --defined-only " + testing_support::Quoted(KMX40LS_FILE));
    ASSERT_TRUE(listing) << "nm did not run";
    std::set<std::string> names;
    std::istringstream lines(*listing);
    std::string address, kind, name;
    while (lines >> address >> kind >> name) names.insert(name);
    for (const char* exportName : kFrameExports) EXPECT_TRUE(names.count(exportName)) << exportName;
    for (const char* exportName : kMotionExports) EXPECT_TRUE(names.count(exportName)) << exportName;
    for (const std::string& name : names) EXPECT_EQ(name.find('@'), std::string::npos) << name;
}

// Loaded by name as the version tool loads it; its own copy of the state starts at load.
TEST(LibraryExports, AnswersWhenLoadedByName) {
    void* library = dlopen(KMX40LS_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto getLibVer = reinterpret_cast<int (*)()>(dlsym(library, "get_lib_ver"));
    const auto getLastErr = reinterpret_cast<int (*)()>(dlsym(library, "get_last_err"));
    ASSERT_NE(getLibVer, nullptr);
    ASSERT_NE(getLastErr, nullptr);
    EXPECT_EQ(getLibVer(), 0x03000412);
    EXPECT_EQ(getLastErr(), 0);
    EXPECT_EQ(dlsym(library, "check_axis"), nullptr);  // internals stay inside
    dlclose(library);
}

// Unloaded while the sender thread feeds the board: the thread ends first, then the board closes.
TEST(LibraryExports, UnloadMidRunLeavesNoThread) {
    drv::BoardOptions options;
    options.bootDelay = std::chrono::milliseconds(0);
    drv::SimulatedBoard::Configure(options);
    const int before = ThreadCount();
    void* library = dlopen(KMX40LS_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    Export<void (*)(int)>(library, "show_err")(0);
    ASSERT_EQ(Export<int (*)()>(library, "init_board")(), 0);
    const auto fastLine2 = Export<int (*)(int, int, int, int)>(library, "fast_line2");
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(fastLine2(2, 50, 3, 50), 0);
    EXPECT_GT(ThreadCount(), before);
    ASSERT_EQ(dlclose(library), 0);
    EXPECT_EQ(ThreadCount(), before);
    EXPECT_FALSE(drv::SimulatedBoard::IsOpen());
    drv::SimulatedBoard::Reset();
}

}  // namespace
