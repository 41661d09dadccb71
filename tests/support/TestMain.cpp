// Every test case gets its own data folder, so that settings, the registry store and work files
// written by one case never reach another, in this process or in a parallel one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/support/TempFolder.h"

namespace {

class FreshDataFolder : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        folder_ = std::make_unique<testing_support::TempFolder>();
        setenv("ORVANE_DATA_DIR", folder_->path().c_str(), 1);
    }
    void OnTestEnd(const testing::TestInfo&) override {
        // The folder of the process stays set, so that objects torn down after the case (at
        // exit) still find a data folder that exists.
        setenv("ORVANE_DATA_DIR", processFolder_.path().c_str(), 1);
        folder_.reset();
    }
    const testing_support::TempFolder& ProcessFolder() const { return processFolder_; }

private:
    testing_support::TempFolder processFolder_;
    std::unique_ptr<testing_support::TempFolder> folder_;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    auto* listener = new FreshDataFolder;
    setenv("ORVANE_DATA_DIR", listener->ProcessFolder().path().c_str(), 1);
    testing::UnitTest::GetInstance()->listeners().Append(listener);
    return RUN_ALL_TESTS();
}
