// The shared library as callers see it: plain export names, loaded by name.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/drivers/SimulatedBoard.h"
#include "tests/support/RunCommand.h"

namespace {

// Tests the built shared library from outside, through its symbol table and through dlopen and
// dlsym. The name lists are compared with what nm reports. The other cases load the library, cast
// the looked-up symbols to function types and call them. The last case sets up the simulated board
// before loading the library, keeps its sender thread busy, and then unloads it to see that the
// thread and the open board are gone.
const char* const kFrameExports[] = {"show_err",     "get_err",        "get_last_err", "reset_err",  "get_lib_ver",
                                     "get_dll_info", "get_debug_info", "set_xy_ratio", "init_board", "get_board_ver",
                                     "get_sn",       "get_board_info", "access_flash"};

// A few of each family of the queue, motion, status, I/O and cut-packing exports.
const char* const kMotionExports[] = {"set_batch_flag", "check_batch_done", "set_cmd_counter", "con_pmove",
                                      "fast_line2",     "arc_final",        "set_profile",     "decel_stop3",
                                      "move_resume",    "get_abs_pos",      "check_SD",        "outport_bit_ex",
                                      "system_test",    "mc_begin_cut",     "mc_con_line2",    "send_batch_frame"};

// Every export of the library, the twelve decorated ones under their plain names.
const char* const kAllExports[] = {
    "access_flash",
    "arc_center",
    "arc_final",
    "c_change_voltage",
    "c_curve_begin",
    "c_curve_end",
    "c_curve_vertex",
    "c_delay_time",
    "c_fast_line2",
    "c_move_pause",
    "c_move_resume",
    "c_move_start",
    "c_move_stop",
    "c_outport_bit_ex",
    "c_outport_byte_ex",
    "c_set_laser_mode",
    "c_set_max_accel",
    "c_set_move_profile",
    "c_set_period",
    "c_set_power",
    "c_set_vector_profile",
    "change_voltage",
    "check_EncA",
    "check_EncB",
    "check_EncZ",
    "check_SD",
    "check_alarm",
    "check_batch_done",
    "check_buffer",
    "check_done",
    "check_home",
    "check_limit",
    "check_status",
    "check_status32",
    "checkin_bit",
    "checkin_bit_ex",
    "checkin_byte",
    "checkin_byte_ex",
    "con_hmove",
    "con_hmove2",
    "con_hmove3",
    "con_line2",
    "con_line3",
    "con_pmove",
    "con_pmove2",
    "con_pmove3",
    "con_vmove",
    "con_vmove2",
    "con_vmove3",
    "decel_stop",
    "decel_stop2",
    "decel_stop3",
    "delay_time",
    "end_backlash",
    "fast_arc_center",
    "fast_hmove",
    "fast_hmove2",
    "fast_hmove3",
    "fast_line2",
    "fast_line3",
    "fast_pmove",
    "fast_pmove2",
    "fast_pmove3",
    "fast_vmove",
    "fast_vmove2",
    "fast_vmove3",
    "get_abs_pos",
    "get_board_info",
    "get_board_ver",
    "get_cmd_counter",
    "get_debug_info",
    "get_dll_info",
    "get_encoder",
    "get_err",
    "get_last_err",
    "get_lib_ver",
    "get_rate",
    "get_rel_pos",
    "get_sn",
    "get_status",
    "init_board",
    "m_change_voltage",
    "m_curve_begin",
    "m_curve_end",
    "m_curve_vertex",
    "m_delay_time",
    "m_fast_line2",
    "m_move_pause",
    "m_move_resume",
    "m_move_start",
    "m_move_stop",
    "m_set_laser_mode",
    "m_set_period",
    "m_set_power",
    "m_set_vector_profile",
    "m_set_vector_profile2",
    "mc_begin_cut",
    "mc_change_voltage",
    "mc_con_line2",
    "mc_delay_time",
    "mc_end_cut",
    "mc_fast_line2",
    "mc_outport_data",
    "mc_set_laser_mode",
    "mc_set_ramp_flag",
    "mc_set_vector_conspeed",
    "mc_set_vector_profile",
    "mi_checkin_bit",
    "mi_checkin_byte",
    "move_pause",
    "move_resume",
    "outport_bit",
    "outport_bit_ex",
    "outport_byte",
    "outport_byte_ex",
    "outport_data",
    "read_data",
    "reset_cmd_counter",
    "reset_err",
    "reset_pos",
    "set_abs_pos",
    "set_axis_ratio",
    "set_backlash",
    "set_batch_flag",
    "set_cmd_counter",
    "set_conspeed",
    "set_ellipse_ratio",
    "set_encoder_mode",
    "set_getpos_mode",
    "set_home_mode",
    "set_laser_mode",
    "set_level_in",
    "set_level_sprt",
    "set_maxspeed",
    "set_outmode",
    "set_power_mode",
    "set_profile",
    "set_pwm_frq",
    "set_ramp_flag",
    "set_s_curve",
    "set_s_section",
    "set_scan_backlash",
    "set_scan_startpos",
    "set_scan_step",
    "set_senddata_flag",
    "set_signal_in",
    "set_vector_conspeed",
    "set_vector_profile",
    "set_xy_ratio",
    "show_err",
    "start_backlash",
    "sudden_stop",
    "sudden_stop2",
    "sudden_stop3",
    "system_test",
    "trig_position",
    "write_data",
    "write_data_block",
    "write_power_data",
    "write_power_tab",
};
// Pins the length of the list. A deleted name, or a lost comma that joins two neighbouring strings
// into one, stops the build instead of quietly weakening the test.
static_assert(std::size(kAllExports) == 160);

// Linux keeps one directory per thread of the process under /proc/self/task, so counting the
// entries counts the threads, including those started by a loaded library.
int ThreadCount() {
    int threads = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++threads;
    return threads;
}

// Casts the looked-up address to the type the caller names. Nothing checks that type against the
// real function, so it must match the export's signature exactly. A name that is not found gives a
// null pointer.
template <typename Function>
Function Export(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

TEST(LibraryExports, ListsTheFrameExportsUnderPlainNames) {
    // The -D option reads the dynamic symbol table, which is what a loader sees, and
    // --defined-only leaves out symbols the library merely imports. Imported symbols have no
    // address column and would upset the three-column reading below.
    const auto listing = testing_support::RunCommand("nm -D --defined-only " + testing_support::Quoted(KMX40LS_FILE));
    // The result is tested before it is dereferenced, so a failed nm run is reported as such and
    // not as a long list of missing names.
    ASSERT_TRUE(listing) << "nm did not run";
    std::set<std::string> names;
    std::istringstream lines(*listing);
    std::string address, kind, name;
    while (lines >> address >> kind >> name) names.insert(name);
    for (const char* exportName : kFrameExports) EXPECT_TRUE(names.count(exportName)) << exportName;
    for (const char* exportName : kMotionExports) EXPECT_TRUE(names.count(exportName)) << exportName;
    for (const char* exportName : kAllExports) EXPECT_TRUE(names.count(exportName)) << exportName;
    // An @ in a listed name would mean that a calling-convention suffix or a symbol version is
    // still attached. This runs over all listed names, not just the expected ones.
    for (const std::string& name : names) EXPECT_EQ(name.find('@'), std::string::npos) << name;
}

// Loaded by name as the version tool loads it; its own copy of the state starts at load.
TEST(LibraryExports, AnswersWhenLoadedByName) {
    // RTLD_NOW resolves all functions at load, so an unresolved one fails here and not in the
    // middle of a later call. RTLD_LOCAL keeps the library's symbols out of the lookups of
    // libraries loaded afterwards.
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
    // Without a boot delay, init_board does not spend test time waiting for the simulated board to
    // start.
    options.bootDelay = std::chrono::milliseconds(0);
    drv::SimulatedBoard::Configure(options);
    // ThreadSanitizer starts a helper thread of its own with the process's first thread, and keeps
    // it: one thread made and ended here lets the count below include it.
    std::thread([] {}).join();
    // Taken before the library is loaded, so any thread it starts later shows up as a difference.
    const int before = ThreadCount();
    void* library = dlopen(KMX40LS_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // Turns message boxes off first, so that an error during the run is less likely to bring up a
    // box in a test that has nobody to answer it.
    Export<void (*)(int)>(library, "show_err")(0);
    ASSERT_EQ(Export<int (*)()>(library, "init_board")(), 0);
    const auto fastLine2 = Export<int (*)(int, int, int, int)>(library, "fast_line2");
    // Queues many short moves so that the sender thread still has work when the library is
    // unloaded. ASSERT stops at the first refused move.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(fastLine2(2, 50, 3, 50), 0);
    // Shows that a thread really was started. Without this check the equal counts after unloading
    // would prove nothing.
    EXPECT_GT(ThreadCount(), before);
    // The thread has to end before the library's code is unmapped, since it would otherwise go on
    // running in memory that is no longer there.
    ASSERT_EQ(dlclose(library), 0);
    // The count must return to its starting value as soon as dlclose returns; there is no waiting
    // or retrying here.
    EXPECT_EQ(ThreadCount(), before);
    EXPECT_FALSE(drv::SimulatedBoard::IsOpen());
    // Puts the simulator back, so that the options set above do not reach a later case.
    drv::SimulatedBoard::Reset();
}

}  // namespace
