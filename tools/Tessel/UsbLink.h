#pragma once
// The link over the USB transport: the host's frame (length, station, type, payload, checksum),
// the ENQ, EOT, ACK and NAK handshake as a send and a receive state machine, and the exchange
// that runs one request and its reply within the time-outs on win::CalendarSeconds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/drivers/UsbLinkWire.h"
#include "tools/Tessel/UsbTransport.h"

namespace tessel {

using drv::usblink::kLongestPayload;
constexpr size_t kSendBufferSize = 1024;
constexpr size_t kReceiveAreaSize = 1027;

// The frame of a payload: its length (255 for 255 or more), station, type, the payload and the
// checksum that makes all bytes add up to 0 modulo 256.
std::vector<uint8_t> LinkFrame(std::span<const uint8_t> payload, uint8_t station, uint8_t type);
// The length of a reply frame whose first byte is `lengthByte`: payload (515 for 255) + 5.
size_t ReplyFrameLength(uint8_t lengthByte);
// True when the reply frame's checksum matches its first bytes; `frame` holds the whole frame.
bool ReplyChecksumGood(std::span<const uint8_t> frame);

class UsbLink {
public:
    // `timedOut` shows the time-out message; the link calls it once per failed exchange.
    UsbLink(UsbTransport& transport, std::function<void()> timedOut);

    void BuildFrame(std::span<const uint8_t> payload, uint8_t station, uint8_t type);
    // One step of each machine; 0 when its part of the exchange is done.
    int SendFrame();
    int ReceiveFrame();
    // One bulk read: what arrived goes into the receive area.
    void Poll();
    // Runs the request in the send buffer; the reply's status byte, or 1 when the exchange failed.
    int WaitReply();

    // The payload of the last reply taken whole.
    std::span<const uint8_t> ReplyPayload() const;
    std::span<const uint8_t> Frame() const { return {sendBuffer_.data(), frameLength_}; }
    UsbTransport& Transport() { return transport_; }
    void ResetMachines();

    // Fed by a fuzzer and by tests: bulk reads as the receive machine in state 10 takes them.
    // Answers the receive machine's result after the record.
    int TakeRecordForTest(std::span<const uint8_t> record);

private:
    enum SendState { kSendIdle = 0, kAwaitEot = 10, kAwaitAck = 30 };
    enum ReceiveState { kReceiveIdle = 0, kAwaitReply = 10, kChecking = 60 };

    bool WriteControl(uint8_t code);
    bool SendPhase();
    bool ReceivePhase();
    void TakeRead(std::span<const uint8_t> bytes);

    UsbTransport& transport_;
    std::function<void()> timedOut_;
    int sendState_ = kSendIdle;
    int receiveState_ = kReceiveIdle;
    size_t frameLength_ = 0;
    uint32_t checksum_ = 0;
    size_t replyLength_ = 0;   // bytes of the reply in the receive area
    size_t replyPayload_ = 0;  // payload length of the last reply taken whole
    bool replyReceived_ = false;
    bool assembling_ = false;  // a reply longer than one read is still arriving
    uint8_t lastByte_ = 0;
    std::array<uint8_t, kSendBufferSize> sendBuffer_{};
    std::array<uint8_t, kReceiveAreaSize> receiveArea_{};
};

}  // namespace tessel
