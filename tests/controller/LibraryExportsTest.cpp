// The shared library as callers see it: plain export names, loaded by name.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/support/RunCommand.h"

namespace {

const char* const kFrameExports[] = {"show_err",     "get_err",       "get_last_err",   "reset_err",
                                     "get_lib_ver",  "get_dll_info",  "get_debug_info", "set_xy_ratio",
                                     "init_board",   "get_board_ver", "get_sn",         "get_board_info",
                                     "access_flash"};

TEST(LibraryExports, ListsTheFrameExportsUnderPlainNames) {
    const auto listing =
        testing_support::RunCommand("nm -D --defined-only " + testing_support::Quoted(KMX40LS_FILE));
    ASSERT_TRUE(listing) << "nm did not run";
    std::set<std::string> names;
    std::istringstream lines(*listing);
    std::string address, kind, name;
    while (lines >> address >> kind >> name) names.insert(name);
    for (const char* exportName : kFrameExports) EXPECT_TRUE(names.count(exportName)) << exportName;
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
}

}  // namespace
