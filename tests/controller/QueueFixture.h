#pragma once
// An opened simulated board for the tests of the host queue and the exports: the sender thread
// ends before the board closes, and every wait is on a condition, never on a fixed time.
#include <chrono>
#include <functional>
#include <limits>
#include <thread>

#include "controller/CommandQueue.h"
#include "tests/controller/BoardFixture.h"

namespace kmx::testing {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class OpenBoardTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        Configure([this](drv::BoardOptions& options) { ShapeBoard(options); });
        OpenBoard();
    }
    void TearDown() override {
        StopSenderThread();
        BoardTest::TearDown();
    }

    // Tests change the board's options here before it opens.
    virtual void ShapeBoard(drv::BoardOptions&) {}

    // True once the condition holds; false when it still does not after a generous time.
    static bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // Executed records of one opcode (plain), in the order the board ran them.
    static std::vector<drv::TraceRecord> ExecutedOf(uint32_t opcode) {
        std::vector<drv::TraceRecord> records;
        for (const auto& record : drv::SimulatedBoard::Trace())
            if (record.kind == drv::TraceKind::Executed && record.opcode == opcode) records.push_back(record);
        return records;
    }

    static std::vector<drv::TraceRecord> FramesOf(int channel, uint32_t opcode) {
        std::vector<drv::TraceRecord> records;
        for (const auto& record : Records(drv::TraceKind::Frame, channel))
            if (record.opcode == opcode) records.push_back(record);
        return records;
    }
};

}  // namespace kmx::testing
