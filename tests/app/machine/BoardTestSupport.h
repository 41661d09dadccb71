#pragma once
// The setting of the tests that run the PCI card over the controller library and the simulated
// board: the board made afresh with the given options, motion ten times as fast as the wall
// clock, the machine created from the settings the test wrote and its cards opened; afterwards
// the library's sender stopped and the board closed. The trace starts empty.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/machine/Machine.h"
#include "app/shell/program/ProgramSettings.h"
#include "controller/BoardOpening.h"
#include "controller/CommandQueue.h"
#include "controller/LibraryLoad.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/win/Clock.h"
#include "tests/app/technics/TechnicsTestSupport.h"

namespace machine_test {

class BoardTest : public technics_test::TechnicsTest {
protected:
    void SetUp() override {
        TechnicsTest::SetUp();
        drv::SimulatedBoard::Reset();
        kmx::OnLibraryLoad();
        // The reset's waits pass quickly; motion runs ten times as fast as the wall clock.
        win::SetClockRate(10.0);
    }
    void TearDown() override {
        machine_.Destroy();
        kmx::StopSenderThread();
        kmx::CloseBoard();
        win::SetClockRate(1.0);
        drv::SimulatedBoard::Reset();
        TechnicsTest::TearDown();
    }

    // Makes the board with the home switches given (pulses of travel of axes 2..4), creates the
    // machine and opens its cards.
    void StartMachine(const std::array<std::optional<double>, 3>& homeSwitches) {
        StartMachineWith([&](drv::BoardOptions& options) { options.homeSwitches = homeSwitches; });
    }
    // As StartMachine, the board's options shaped by `shape` once the machine is created.
    void StartMachineWith(const std::function<void(drv::BoardOptions&)>& shape) {
        drv::BoardOptions options;
        options.bootDelay = std::chrono::milliseconds(0);
        machine_.Create();
        shape(options);
        drv::SimulatedBoard::Configure(options);
        machine_.SetMessagePump([this] {
            if (onPump_) onPump_();
            return 0;
        });
        ASSERT_EQ(machine_.Hardware().InitAll(), 1);
        ASSERT_TRUE(drv::SimulatedBoard::WaitIdle(std::chrono::seconds(5)));
        drv::SimulatedBoard::ClearTrace();
    }

    static void Set(std::string_view section, std::string_view key, std::string_view value) {
        orvane::WriteProfileString(section, key, value);
    }
    machine::HardwareList& Hardware() { return machine_.Hardware(); }

    // The motions the board carried out, in order.
    static std::vector<drv::TraceRecord> Motions() {
        std::vector<drv::TraceRecord> records;
        for (const auto& record : drv::SimulatedBoard::Trace())
            if (record.kind == drv::TraceKind::Executed && (record.opcode & 0xFF) == 0) records.push_back(record);
        return records;
    }

    machine::Machine machine_;
    std::function<void()> onPump_;
};

}  // namespace machine_test
