/*
 * Carries one request and its reply over a byte handshake. WaitReply steps SendFrame until the
 * frame is acknowledged, then ReceiveFrame until a reply with a good checksum is in. Neither
 * machine reads by itself: between steps Poll makes one bulk read, and TakeRead leaves the result
 * in the receive area, lastByte_ and replyReceived_, where both machines look. BuildFrame must
 * have filled the send buffer first. A failed exchange sets the link error flag, and WaitReply
 * refuses further requests while it is set.
 */
#include "tools/Tessel/UsbLink.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/win/Clock.h"
#include "tools/Tessel/LinkError.h"

namespace tessel {
namespace {

using namespace drv::usblink;

// Exchange time-outs, in whole seconds of the calendar clock: more than this many have passed.
constexpr int64_t kSendTimeoutSeconds = 10;
constexpr int64_t kShortTimeoutSeconds = 3;

// Unsigned arithmetic makes the wrap well defined: bytes 5, 2 and 1 add up to 8 and give 248, and
// 8 + 248 is 256, or 0 in a byte.
uint8_t NegatedSum(std::span<const uint8_t> bytes) {
    return static_cast<uint8_t>(-std::accumulate(bytes.begin(), bytes.end(), 0u));
}

}  // namespace

std::vector<uint8_t> LinkFrame(std::span<const uint8_t> payload, uint8_t station, uint8_t type) {
    // Sized up front: GCC 12 at -O3 misreads an insert that grows a three-byte vector and warns.
    std::vector<uint8_t> frame(payload.size() + 4);
    frame[0] = static_cast<uint8_t>(std::min<size_t>(payload.size(), 255));
    frame[1] = station;
    frame[2] = type;
    std::copy(payload.begin(), payload.end(), frame.begin() + 3);
    frame.back() = NegatedSum(std::span<const uint8_t>(frame).first(frame.size() - 1));
    return frame;
}

// A reply has one byte more than a request frame: the status between payload and checksum. Length
// byte 4 means 9 bytes: a three-byte header, payload at 3 to 6, status at 7, checksum at 8.
size_t ReplyFrameLength(uint8_t lengthByte) { return (lengthByte == 255 ? kLongestPayload : lengthByte) + 5; }

bool ReplyChecksumGood(std::span<const uint8_t> frame) {
    if (frame.empty() || frame.size() < ReplyFrameLength(frame[0])) return false;
    const size_t last = ReplyFrameLength(frame[0]) - 1;
    return NegatedSum(frame.first(last)) == frame[last];
}

UsbLink::UsbLink(UsbTransport& transport, std::function<void()> timedOut)
    : transport_(transport), timedOut_(std::move(timedOut)) {}

void UsbLink::BuildFrame(std::span<const uint8_t> payload, uint8_t station, uint8_t type) {
    sendBuffer_.fill(0);
    const std::vector<uint8_t> frame =
        LinkFrame(payload.first(std::min(payload.size(), kSendBufferSize - 4)), station, type);
    std::copy(frame.begin(), frame.end(), sendBuffer_.begin());
    frameLength_ = frame.size();
}

bool UsbLink::WriteControl(uint8_t code) { return transport_.BulkWrite(&code, 1) > 0; }

// Returns 0 when the frame is acknowledged, 1 when a step was tried, and 2 to 5 while waiting or
// after an unexpected byte. SendPhase depends on this, since it gives a result of 1 less time.
int UsbLink::SendFrame() {
    switch (sendState_) {
    case kSendIdle:
        // When the write fails the state stays idle, so the next step sends ENQ again over the
        // reopened device.
        if (WriteControl(kEnq))
            sendState_ = kAwaitEot;
        else
            transport_.Reopen();
        return 1;
    case kAwaitEot:
        if (!replyReceived_) return 2;
        if (lastByte_ != kEot) return 3;
        // Clears the EOT, so that only a read made after the frame was sent can count as its
        // acknowledgement.
        lastByte_ = 0;
        replyReceived_ = false;
        transport_.BulkWrite(sendBuffer_.data(), frameLength_);
        sendState_ = kAwaitAck;
        return 1;
    default:
        if (!replyReceived_) return 4;
        // Any byte but ACK, a NAK included, keeps the machine waiting here; the frame is not sent
        // again.
        if (lastByte_ != kAck) return 5;
        lastByte_ = 0;
        replyReceived_ = false;
        sendState_ = kSendIdle;
        return 0;
    }
}

// A reply is NAKed and dropped when its checksum fails: the machine waits for the next one. A
// reply longer than one read is gathered until its announced length has arrived.
int UsbLink::ReceiveFrame() {
    if (receiveState_ == kReceiveIdle) {
        // After the send phase the area still holds the ACK, so this answers 2 until a read that
        // begins with ENQ replaces it.
        if (replyLength_ == 0 || receiveArea_[0] != kEnq) return 2;
        WriteControl(kEot);
        replyReceived_ = false;
        checksum_ = 0;
        lastByte_ = 0;
        replyLength_ = 0;
        assembling_ = false;
        receiveState_ = kAwaitReply;
        return 1;
    }
    if (!replyReceived_) return 3;
    replyReceived_ = false;
    const size_t length = ReplyFrameLength(receiveArea_[0]);
    // With length byte 100 the frame takes 105 bytes. If the first read brings 64, assembling_
    // makes TakeRead put the next one at offset 64 instead of over the start.
    if (replyLength_ < length) {
        assembling_ = true;
        return 3;
    }
    assembling_ = false;
    receiveState_ = kChecking;
    const std::span<const uint8_t> frame(receiveArea_.data(), length);
    checksum_ = std::accumulate(frame.begin(), frame.end() - 1, 0u);
    const bool good = ReplyChecksumGood(frame);
    WriteControl(good ? kAck : kNak);
    if (!good) {
        // Together with assembling_ being false, this makes the repeated reply start again at the
        // front of the area.
        replyLength_ = 0;
        receiveState_ = kAwaitReply;
        return 3;
    }
    replyPayload_ = length - 5;
    receiveState_ = kReceiveIdle;
    return 0;
}

void UsbLink::TakeRead(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    // Outside assembly each read replaces the previous one. Bytes that would pass the end of the
    // area are dropped.
    const size_t at = assembling_ ? replyLength_ : 0;
    const size_t count = std::min(bytes.size(), receiveArea_.size() - at);
    std::copy_n(bytes.begin(), count, receiveArea_.begin() + static_cast<std::ptrdiff_t>(at));
    replyLength_ = at + count;
    lastByte_ = bytes[0];
    replyReceived_ = true;
}

void UsbLink::Poll() {
    std::array<uint8_t, drv::kUsbBulkPacket> read{};
    TakeRead(std::span<const uint8_t>(read.data(), transport_.BulkRead(read.data())));
}

// Skips the ENQ step by forcing the state. assembling_ is kept between calls, so a long reply can
// be fed in several records.
int UsbLink::TakeRecordForTest(std::span<const uint8_t> record) {
    receiveState_ = kAwaitReply;
    TakeRead(record);
    return ReceiveFrame();
}

// A view, not a copy: the next read overwrites it. When WaitReply refuses because of an earlier
// link error it still shows the previous reply, so look at the status first.
std::span<const uint8_t> UsbLink::ReplyPayload() const { return {receiveArea_.data() + 3, replyPayload_}; }

void UsbLink::ResetMachines() {
    sendState_ = kSendIdle;
    receiveState_ = kReceiveIdle;
    assembling_ = false;
}

// False when the send phase ran out of time.
bool UsbLink::SendPhase() {
    const int64_t start = win::CalendarSeconds();
    int result = SendFrame();
    while (result != 0) {
        result = SendFrame();
        if (result == 0) break;
        const int64_t passed = win::CalendarSeconds() - start;
        // Whole seconds are compared with "greater than", so the short limit is reached at a
        // difference of 4. A step that only happens that late, such as an ENQ still being retried,
        // ends the phase; plain waiting may go on until the difference is 11.
        if (passed > kSendTimeoutSeconds || (result == 1 && passed > kShortTimeoutSeconds)) return false;
        Poll();
    }
    return true;
}

bool UsbLink::ReceivePhase() {
    const int64_t start = win::CalendarSeconds();
    while (ReceiveFrame() != 0) {
        Poll();
        // Checked after the read and before the next step, so a reply completed by a read that
        // ends past the limit is not taken.
        if (win::CalendarSeconds() - start > kShortTimeoutSeconds) return false;
    }
    return true;
}

int UsbLink::WaitReply() {
    if (LinkErrorSet()) return 1;
    replyPayload_ = 0;
    if (!SendPhase() || !ReceivePhase()) {
        SetLinkError();
        // Without this the next exchange would resume in the middle of the abandoned handshake
        // instead of starting with ENQ.
        ResetMachines();
    }
    if (LinkErrorSet()) {
        if (timedOut_) timedOut_();
        return 1;
    }
    return receiveArea_[3 + replyPayload_];
}

}  // namespace tessel
