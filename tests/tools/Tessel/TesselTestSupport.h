#pragma once
// What the link library's tests share: a fresh protocol object over the simulated controller,
// message boxes answered from the script, and the trace of the host's transfers.
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/drivers/SimulatedUsbController.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/Clock.h"
#include "tools/Kmx40Ver/ControllerText.h"
#include "tools/Tessel/LinkMessages.h"
#include "tools/Tessel/TransferProtocol.h"

namespace tessel_test {

using Bytes = std::vector<uint8_t>;

inline void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_tessel";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Clock rate for the cases whose outcome is a time-out: seconds of the link pass in
// milliseconds. Cases that must succeed keep real time, so a loaded machine cannot time them out.
constexpr double kTimeoutClockRate = 25.0;

class LinkTest : public testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        win::SetClockRate(1.0);
        drv::SimulatedUsbController::Reset();
        ui::ModalScript::Instance().Start();
        protocol_ = std::make_unique<tessel::TransferProtocol>();
    }
    void TearDown() override {
        protocol_.reset();
        ui::ModalScript::Instance().Stop();
        win::SetClockRate(1.0);
        drv::SimulatedUsbController::Reset();
    }

    tessel::TransferProtocol& Link() { return *protocol_; }

    void OpenPort(int port = 1) {
        ASSERT_EQ(Link().OpenLink(port, 115200), 0);
        drv::SimulatedUsbController::ClearTrace();
    }

    // What went over one pipe, transfer by transfer.
    static std::vector<Bytes> Transfers(drv::UsbTraceKind kind) {
        std::vector<Bytes> transfers;
        for (const drv::UsbTraceRecord& record : drv::SimulatedUsbController::Trace())
            if (record.kind == kind) transfers.push_back(record.bytes);
        return transfers;
    }
    static std::vector<Bytes> Writes() { return Transfers(drv::UsbTraceKind::Write); }

    // The frames the host sent (each transfer that followed the controller's EOT), without the
    // length byte of a short one.
    static std::vector<Bytes> SentFrames() {
        std::vector<Bytes> frames;
        bool afterEot = false;
        for (const drv::UsbTraceRecord& record : drv::SimulatedUsbController::Trace()) {
            if (record.kind == drv::UsbTraceKind::Read) afterEot = record.bytes == Bytes{4};
            if (record.kind != drv::UsbTraceKind::Write || !afterEot) continue;
            afterEot = false;
            const bool prefixed = record.bytes.size() <= 255 && record.bytes[0] + 1u == record.bytes.size();
            frames.emplace_back(record.bytes.begin() + (prefixed ? 1 : 0), record.bytes.end());
        }
        return frames;
    }

    static int Shown(int number) {
        const QString text = QString::fromStdString(kmxtext::ControllerText(number, true, false));
        const std::vector<ui::AskedPrompt>& asked = ui::ModalScript::Instance().Asked();
        return static_cast<int>(std::count_if(asked.begin(), asked.end(),
                                              [&](const ui::AskedPrompt& prompt) { return prompt.text == text; }));
    }
    static int Prompts() { return static_cast<int>(ui::ModalScript::Instance().Asked().size()); }

private:
    std::unique_ptr<tessel::TransferProtocol> protocol_;
};

}  // namespace tessel_test
