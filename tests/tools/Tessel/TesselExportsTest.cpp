// libTessel.so as controller software sees it: sixteen plain names, and a request through them.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <set>
#include <sstream>

#include "tests/support/RunCommand.h"
#include "tests/tools/Tessel/TesselTestSupport.h"

namespace tessel_test {
namespace {

// Compares the dynamic symbols of the built library with this set, then loads the library and
// drives it through function pointers. The calls run in order: open port 2, send a command, close.
// What they sent is read from the simulated controller's trace in the test program, so library and
// test must share one simulator.
const std::set<std::string> kExports = {"cm_init_comm",    "cm_open_link",   "cm_close_link", "cm_on_comm",
                                        "cm_send_data",    "cm_send_cmd",    "cm_read_data",  "cm_start_move",
                                        "cm_stop_move",    "cm_create_file", "cm_write_file", "cm_close_file",
                                        "cm_get_file_num", "cm_open_file",   "cm_del_file",   "cm_del_all_file"};

TEST(TesselLibrary, ExportsExactlyTheSixteenPlainNames) {
    const auto listed = testing_support::RunCommand("nm -D --defined-only " + std::string(TESSEL_FILE));
    ASSERT_TRUE(listed);
    std::set<std::string> names;
    std::istringstream lines(*listed);
    // Each line of nm is taken as address, kind and name. Comparing whole sets fails on an extra
    // export as well as on a missing one.
    for (std::string address, kind, name; lines >> address >> kind >> name;) names.insert(name);
    EXPECT_EQ(names, kExports);
}

class TesselLoaded : public LinkTest {};

TEST_F(TesselLoaded, RequestThroughTheExports) {
    void* library = dlopen(TESSEL_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto open = reinterpret_cast<int (*)(int32_t, int32_t)>(dlsym(library, "cm_open_link"));
    auto send = reinterpret_cast<int (*)(int32_t, const int32_t*)>(dlsym(library, "cm_send_cmd"));
    auto close = reinterpret_cast<int (*)(int32_t)>(dlsym(library, "cm_close_link"));
    ASSERT_TRUE(open && send && close);
    EXPECT_EQ(open(2, 115200), 0);
    const int32_t words[2] = {0x01020304, -1};
    EXPECT_EQ(send(2, words), 0);
    // The payload is a leading 2, then each word low byte first: 0x01020304 becomes 4, 3, 2, 1.
    EXPECT_EQ(SentFrames().back(), tessel::LinkFrame(Bytes{2, 4, 3, 2, 1, 255, 255, 255, 255}, 1, 16));
    EXPECT_EQ(close(0), 0);
    EXPECT_EQ(drv::SimulatedUsbController::OpenDevices(), 0);
}

}  // namespace
}  // namespace tessel_test
