#pragma once
// A fresh simulated board and a fresh library for each case: boxes answered by the scripted
// door, a fast clock for the reset, and the board closed again afterwards.
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <vector>

#include "controller/BoardOpening.h"
#include "controller/ErrorReport.h"
#include "controller/LibraryLoad.h"
#include "controller/LibraryState.h"
#include "controller/kmx40ls.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/Clock.h"

namespace kmx::testing {

inline QApplication& BoardTestApp() {
    static int argc = 1;
    static char name[] = "test_controller_board";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        BoardTestApp();
        ui::ModalScript::Instance().Start();
        drv::SimulatedBoard::Reset();
        OnLibraryLoad();
        show_err(0);
        // The reset's three 250 ms steps pass in 75 ms. Faster, the 3-second limit would be so
        // short that a loaded machine could leave the board thread unscheduled past it.
        win::SetClockRate(10.0);
    }
    void TearDown() override {
        CloseBoard();
        win::SetClockRate(1.0);
        drv::SimulatedBoard::Reset();
        ui::ModalScript::Instance().Stop();
    }

    static void Configure(auto change) {
        drv::BoardOptions options;
        options.bootDelay = std::chrono::milliseconds(0);
        change(options);
        drv::SimulatedBoard::Configure(options);
    }

    static void OpenBoard() {
        ASSERT_EQ(init_board(), 0);
        ASSERT_TRUE(drv::SimulatedBoard::WaitIdle(std::chrono::seconds(5)));
        drv::SimulatedBoard::ClearTrace();
    }

    static std::vector<drv::TraceRecord> Records(drv::TraceKind kind, int channel = -1) {
        std::vector<drv::TraceRecord> records;
        for (const auto& record : drv::SimulatedBoard::Trace())
            if (record.kind == kind && (channel < 0 || record.channel == channel)) records.push_back(record);
        return records;
    }

    static int Events(int handshake, int byte) {
        const auto events = Records(drv::TraceKind::Handshake, handshake);
        return static_cast<int>(
            std::count_if(events.begin(), events.end(), [byte](const auto& r) { return r.event == byte; }));
    }

    static bool HistoryHolds(int code) {
        const auto history = ErrorHistory();
        return std::find(history.begin(), history.end(), code) != history.end();
    }
};

}  // namespace kmx::testing
