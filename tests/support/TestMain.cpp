// Every test process gets its own data folder, so that settings, the registry store and work
// files of parallel tests never meet.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/TempFolder.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing_support::TempFolder dataFolder;
    setenv("ORVANE_DATA_DIR", dataFolder.path().c_str(), 1);
    return RUN_ALL_TESTS();
}
