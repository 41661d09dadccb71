// The link's frames and rules on their own, and the frames as they go over the pipe.
#include <gtest/gtest.h>

#include <numeric>

#include "tests/tools/Tessel/TesselTestSupport.h"
#include "tools/Kmx40Ver/TransferWatchdog.h"
#include "tools/Tessel/UsbLink.h"

namespace tessel_test {
namespace {

uint8_t SumOf(const Bytes& bytes) { return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u)); }

TEST(LinkFrame, EmptyPayloadIsLengthStationTypeAndNegatedSum) {
    for (const uint8_t type : {0, 16, 128, 130, 137, 255}) {
        const Bytes frame = tessel::LinkFrame({}, 1, type);
        EXPECT_EQ(frame, (Bytes{0, 1, type, static_cast<uint8_t>(-(1 + type))})) << int(type);
    }
}

TEST(LinkFrame, LengthByteAndChecksumByPayloadSize) {
    struct Case {
        size_t payload;
        uint8_t lengthByte;
    };
    for (const Case c : {Case{1, 1}, Case{10, 10}, Case{254, 254}, Case{255, 255}, Case{300, 255}, Case{515, 255}}) {
        Bytes payload(c.payload);
        std::iota(payload.begin(), payload.end(), uint8_t{7});
        const Bytes frame = tessel::LinkFrame(payload, 1, 16);
        EXPECT_EQ(frame.size(), c.payload + 4);
        EXPECT_EQ(frame[0], c.lengthByte);
        EXPECT_EQ(SumOf(frame), 0) << c.payload;
    }
}

TEST(LinkFrame, ReplyLengthAndChecksum) {
    EXPECT_EQ(tessel::ReplyFrameLength(0), 5u);
    EXPECT_EQ(tessel::ReplyFrameLength(254), 259u);
    EXPECT_EQ(tessel::ReplyFrameLength(255), 520u);
    Bytes reply{2, 1, 16, 9, 8, 0};
    reply.push_back(static_cast<uint8_t>(-SumOf(reply)));
    EXPECT_TRUE(tessel::ReplyChecksumGood(reply));
    reply.back() ^= 1;
    EXPECT_FALSE(tessel::ReplyChecksumGood(reply));
    EXPECT_FALSE(tessel::ReplyChecksumGood(Bytes(reply.begin(), reply.end() - 1)));
}

TEST(LinkFrame, StoredFileNameText) {
    struct Case {
        const char* field;
        size_t size;
        const char* text;
    };
    const Case cases[] = {
        {"TEST    MOL", 11, "TEST.MOL"},   {"SYSET   MOL", 11, "SYSET.MOL"},    {"AB\0XXXXXXXX", 11, ".AB"},
        {"  LONGNAMEB", 11, "LONGNA.MEB"}, {"\0\0\0\0\0\0\0\0\0\0\0", 11, "."},
    };
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.field);
        EXPECT_EQ(tessel::FileNameText({bytes, c.size}), c.text) << c.text;
    }
}

// Looks at ticks after a transfer armed at 1000: the first expiry only moves the reference,
// every later one aborts, so the first abort comes three to six seconds after the start.
TEST(TransferWatchdogRule, AbortsOnTheSecondExpiry) {
    struct Look {
        uint32_t tick;
        bool aborts;
        int expiries;
    };
    const Look looks[] = {{1000, false, 0}, {4000, false, 0}, {4001, false, 1}, {7001, false, 1},
                          {7002, true, 2},  {9000, false, 2}, {10003, true, 3}};
    kmxusb::ExpiryRule rule;
    rule.Arm(1000);
    for (const Look& look : looks) {
        EXPECT_EQ(rule.Look(look.tick), look.aborts) << look.tick;
        EXPECT_EQ(rule.expiries, look.expiries) << look.tick;
    }
    rule.Arm(0xFFFFF000);  // the tick wraps
    EXPECT_EQ(rule.Until(0x00000100), 0u);
    EXPECT_FALSE(rule.Look(0x00000100));
    EXPECT_EQ(rule.expiries, 1);
    EXPECT_EQ(rule.Until(0x00000100), 3001u);
}

class LinkWire : public LinkTest {};

// Every message goes out as one transfer: short ones behind their length byte, long ones raw.
TEST_F(LinkWire, TransfersOfFramesAndControlBytes) {
    OpenPort();
    struct Case {
        size_t payload;
        size_t transfer;
        uint8_t first;
    };
    for (const Case c : {Case{10, 15, 14}, Case{300, 304, 255}, Case{0, 5, 4}}) {
        drv::SimulatedUsbController::ClearTrace();
        const Bytes payload(c.payload, 0x33);
        ASSERT_EQ(Link().SendData(payload), 0) << c.payload;
        const std::vector<Bytes> writes = Writes();
        ASSERT_EQ(writes.size(), 4u);  // ENQ, the frame, the EOT and the ACK of the reply
        EXPECT_EQ(writes[0], (Bytes{1, 5}));
        EXPECT_EQ(writes[1].size(), c.transfer) << c.payload;
        EXPECT_EQ(writes[1][0], c.first) << c.payload;
        EXPECT_EQ(writes[2], (Bytes{1, 4}));
        EXPECT_EQ(writes[3], (Bytes{1, 6}));
    }
}

// A reply fed in pieces to the receive machine: taken when whole and good, dropped (NAKed) when
// its checksum fails.
TEST_F(LinkWire, ReceiveMachineGathersAndChecksReplies) {
    tessel::UsbTransport transport;
    tessel::UsbLink link(transport, {});
    Bytes reply{255, 1, 16};
    reply.resize(3 + 515, 0x41);
    reply.push_back(0);
    reply.push_back(static_cast<uint8_t>(-SumOf(reply)));
    const Bytes head(reply.begin(), reply.begin() + 512);
    const Bytes tail(reply.begin() + 512, reply.end());
    EXPECT_EQ(link.TakeRecordForTest(head), 3);
    EXPECT_EQ(link.TakeRecordForTest(tail), 0);
    EXPECT_EQ(link.ReplyPayload().size(), 515u);

    tessel::UsbLink dropping(transport, {});
    Bytes bad = tail;
    bad.back() ^= 0xFF;
    EXPECT_EQ(dropping.TakeRecordForTest(head), 3);
    EXPECT_EQ(dropping.TakeRecordForTest(bad), 3) << "a bad checksum is dropped";
    EXPECT_EQ(dropping.TakeRecordForTest(head), 3);
    EXPECT_EQ(dropping.TakeRecordForTest(tail), 0);
}

}  // namespace
}  // namespace tessel_test
