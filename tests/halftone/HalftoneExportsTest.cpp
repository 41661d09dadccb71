// The shared library as its caller sees it: three plain C names and nothing else of its own.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/support/RunCommand.h"

namespace {

TEST(HalftoneExports, ListsTheThreeFunctionsUnderPlainNames) {
    const auto listing = testing_support::RunCommand("nm -D --defined-only " + testing_support::Quoted(HALFTONE_FILE));
    ASSERT_TRUE(listing) << "nm did not run";
    std::set<std::string> names;
    std::istringstream lines(*listing);
    std::string address, kind, name;
    while (lines >> address >> kind >> name) names.insert(name);
    for (const char* exported : {"HT_LoadImage", "HT_Init", "HT_HalfTone"})
        EXPECT_TRUE(names.count(exported)) << exported;
    for (const std::string& symbol : names) EXPECT_EQ(symbol.find("halftone"), std::string::npos) << symbol;

    void* library = dlopen(HALFTONE_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "HT_HalfTone"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN8halftone5StateEv"), nullptr);  // internals stay inside
}

}  // namespace
