// "Load" over the simulated kmx50ls: the calls in order, the status texts, and the values that
// stop a load before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/drivers/kmx50ls.h"
#include "platform/win/Clock.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/Pellow/PellowTestSupport.h"
#include "tools/Pellow/SysetLoad.h"

namespace {

using pellow::SysParams;

using pellow_test::CallLog;

// Runs LoadSysParams against the simulated controller in a temporary folder and compares what it
// shows and calls with fixed lists. A test sets simulator answers first, calls Run, then reads the
// two text lists the view callbacks fill and the simulator's call log. The log and the answers
// live outside the fixture, so they are reset around each test and again inside the loops over
// cases.
class Load : public testing::Test {
protected:
    void SetUp() override { Kmx50_sim_reset(); }
    void TearDown() override {
        Kmx50_sim_reset();
        // The clock rate outlives the fixture, so a test that raises it must not pass it on to the
        // next one.
        win::SetClockRate(1.0);
    }

    bool Run(const SysParams& params = SysParams()) {
        const pellow::LoadView view{[this](const std::string& text) { statuses.push_back(text); },
                                    [this](const std::string& text) { messages.push_back(text); }};
        return pellow::LoadSysParams(folder.path(), params, view);
    }
    // The log holds paths as plain strings, so the expected calls are built from the same folder
    // in the same form.
    std::string Path(const char* name) const { return (folder / name).string(); }

    testing_support::TempFolder folder;
    std::vector<std::string> statuses;
    std::vector<std::string> messages;
};

TEST_F(Load, CallsAndStatusesInOrder) {
    // With two files stored beforehand, the expected log opens numbers 1 to 3 after the download
    // and ends by deleting number 3.
    Kmx50_sim_set_answer("stored_files", 2);
    ASSERT_TRUE(Run());
    // Comparing the whole log makes an extra, missing or swapped call fail, not just a wrong
    // argument.
    EXPECT_EQ(CallLog(),
              (std::vector<std::string>{"Kmx50_on_comm(1)", "Kmx50_compile_work_file(" + Path("Syset.txt") + ")",
                                        "Kmx50_get_file_num()", "Kmx50_download_work_file(" + Path("SYSET.MOL") + ")",
                                        "Kmx50_control_func(1)", "Kmx50_get_file_num()", "Kmx50_open_file(1)",
                                        "Kmx50_open_file(2)", "Kmx50_open_file(3)", "Kmx50_del_file(3)"}));
    EXPECT_EQ(statuses, (std::vector<std::string>{"正在处理系统文件...", "系统文件处理完毕，开始编译...",
                                                  "编译完毕，开始下载...", "下载完成！"}));
    EXPECT_TRUE(std::filesystem::exists(folder / "SYSET.MOL"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(Load, ControllerFaultsEndTheLoadWithTheirStatus) {
    struct Case {
        const char* answer;
        int value;
        const char* status;
        const char* lastCall;
        bool deletes;  // the log holds a del_file
    };
    // One answer is changed per row. The last two rows differ only in how often the count fails
    // after the download: 3 failures are retried away and the load completes, 1000 outlast the
    // tries and end it.
    const Case cases[] = {
        {"Kmx50_compile_work_file", 1, "编译加工文件错误！", "Kmx50_compile_work_file", false},
        {"Kmx50_download_work_file", 1, "下载加工文件错误！", "Kmx50_download_work_file", false},
        {"Kmx50_get_file_num", 1, "下载失败！", "Kmx50_get_file_num", false},
        {"Kmx50_control_func", 1, "控制器拒绝了启动命令，系统参数未更新！", "Kmx50_control_func", false},
        {"downloads_kept", 1, "配置文件下载可能存在问题，请检查并重新下载！", "Kmx50_get_file_num", false},
        {"file_num_failures_after_download", 1000, "下载失败！", "Kmx50_get_file_num", false},
        {"file_num_failures_after_download", 3, "下载完成！", "Kmx50_del_file", true},
    };
    win::SetClockRate(100.0);
    for (const Case& c : cases) {
        // Drops the previous row's answer as well as its log; otherwise that fault would still be
        // set and could end the load earlier than this row expects.
        Kmx50_sim_reset();
        statuses.clear();
        Kmx50_sim_set_answer(c.answer, c.value);
        Run();
        EXPECT_EQ(statuses.back(), c.status) << c.answer;
        const std::vector<std::string> log = CallLog();
        // Log entries carry their arguments, so the text is cut at the bracket:
        // "Kmx50_control_func(1)" becomes "Kmx50_control_func".
        EXPECT_EQ(log.back().substr(0, log.back().find('(')), c.lastCall) << c.answer;
        // Looks through the whole log, since a deletion followed by another call would not show in
        // the last entry.
        EXPECT_EQ(std::any_of(log.begin(), log.end(),
                              [](const std::string& call) { return call.starts_with("Kmx50_del_file("); }),
                  c.deletes)
            << c.answer;
        const auto counts = std::count(log.begin(), log.end(), "Kmx50_get_file_num()");
        if (c.value == 1000) {
            // One count is taken before the download; the remaining ones are the tries after it,
            // all of which fail in this row.
            EXPECT_EQ(counts, 1 + pellow::kFileCountTries);
        }
    }
}

TEST_F(Load, InvalidValuesStopBeforeAnythingIsWritten) {
    struct Case {
        const char* key;
        double value;
        const char* message;
    };
    // The values sit at or just past a limit: 4 where 3 is the highest, 5.5 where 5 is, and 0
    // where the value must be greater than 0. Infinity would pass a plain "greater than 0" test,
    // so it has a row of its own.
    const Case cases[] = {
        {"XOrgDir", 5, "重新选择X轴回原点方向，并重新下载！"},
        {"YOrgDir", -1, "重新选择Y轴回原点方向，并重新下载！"},
        {"PowerMode", 3, "重新选择激光模式，并重新下载！"},
        {"LaserOutPos", 4, "Please enter an integer between 0 and 3."},
        {"DaLimX", 5.5, "Please enter a number between 0 and 5."},
        {"XPulsePmm", 0, "Please enter a number greater than 0."},
        {"XAxisRange", std::numeric_limits<double>::infinity(), "Please enter a number."},
    };
    for (const Case& c : cases) {
        Kmx50_sim_reset();
        messages.clear();
        // Fresh parameters for each row keep exactly one value invalid, so the message can only
        // come from that one.
        SysParams params;
        params.Set(c.key, c.value);
        EXPECT_FALSE(Run(params));
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.key;
        EXPECT_EQ(Kmx50_sim_log_count(), 0) << c.key;
        // The folder is shared by all rows, so a file written by an earlier row would show here
        // too.
        EXPECT_FALSE(std::filesystem::exists(folder / "Syset.txt")) << c.key;
    }
}

TEST_F(Load, NoFileNoCompile) {
    // Run passes the fixture's own folder, so this test builds its view itself to hand in other
    // paths.
    const pellow::LoadView view{[this](const std::string& text) { statuses.push_back(text); },
                                [this](const std::string& text) { messages.push_back(text); }};
    EXPECT_FALSE(pellow::LoadSysParams({}, SysParams(), view));
    // The load does not create a missing folder: the file cannot be made there, which gives the
    // second message.
    EXPECT_FALSE(pellow::LoadSysParams(folder / "missing-folder", SysParams(), view));
    EXPECT_EQ(messages, (std::vector<std::string>{"取系统参数文件路径出错!", "创建系统文件失败!"}));
    EXPECT_EQ(Kmx50_sim_log_count(), 0);
    EXPECT_TRUE(statuses.empty());
}

}  // namespace
