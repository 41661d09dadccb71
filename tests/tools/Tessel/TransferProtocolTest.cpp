// The requests of the link library against the simulated controller: downloads, the stored
// files, commands and data, refused arguments and the faults of the wire.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <numeric>

#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/Tessel/TesselTestSupport.h"

namespace tessel_test {
namespace {

using drv::SimulatedUsbController;
using drv::UsbFault;

// Drives the protocol object through whole requests and judges each by three things: the result
// code, the controller's stored files, and the trace of transfers. Most cases open the port first,
// which also clears the trace, so that frame and write counts start from zero. Faults and statuses
// are set on the simulator just before the request they should hit. A download is create, pages,
// close, and the close sends the byte sum and then the finish frame. The name field here is eight
// characters of name and three of extension, padded with blanks and without a dot.
constexpr char kNameField[] = "TEST    MOL";

// The i >> 7 term keeps blocks of 256 bytes from being equal, since i * 131 alone repeats every
// 256. With seed 1, byte 0 is 17 and byte 256 is 19, so pages stored in the wrong order show up in
// a comparison.
Bytes FileBytes(size_t size, uint32_t seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 131 + seed * 17 + (i >> 7)) & 0xFF);
    return bytes;
}

// The start value 0u makes this an unsigned 32-bit sum, which wraps on overflow and fits the four
// bytes of Le32.
uint32_t Sum(const Bytes& bytes) { return std::accumulate(bytes.begin(), bytes.end(), 0u); }

// Lowest byte first: 1024 becomes 0, 4, 0, 0.
Bytes Le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

class Transfer : public LinkTest {
protected:
    // Create, pages, close; each result in order.
    std::vector<int> Download(const Bytes& file, size_t page = 512) {
        // The loop goes on after a failed call, so the list has one result for the create, one for
        // each page and one for the close. 1000 bytes in pages of 256 give pages of 256, 256, 256
        // and 232, hence six results.
        std::vector<int> results{Link().CreateFile(kNameField, static_cast<int32_t>(file.size()))};
        for (size_t at = 0; at < file.size(); at += page)
            results.push_back(Link().WriteFile({file.data() + at, std::min(page, file.size() - at)}));
        results.push_back(Link().CloseFile());
        return results;
    }
};

TEST_F(Transfer, DownloadSendsCreatePagesSumAndFinish) {
    OpenPort();
    const Bytes file = FileBytes(1024, 1);
    EXPECT_EQ(Download(file), (std::vector<int>{0, 0, 0, 0}));

    // Three frames for two pages: SentFrames takes only a write that follows the controller's EOT,
    // and the pages do not show up among them.
    const std::vector<Bytes> frames = SentFrames();
    ASSERT_EQ(frames.size(), 3u);
    // Eleven bytes: the terminating zero of the string is not part of the field.
    Bytes create(kNameField, kNameField + 11);
    const Bytes size = Le32(1024);
    create.insert(create.end(), size.begin(), size.end());
    EXPECT_EQ(frames[0], tessel::LinkFrame(create, 1, 128));
    EXPECT_EQ(frames[1], tessel::LinkFrame(Le32(Sum(file)), 1, 133));
    EXPECT_EQ(frames[2], tessel::LinkFrame({}, 1, 130));
    const std::vector<Bytes> writes = Writes();
    // A full page of 512 bytes goes out bare, without a length byte, so its transfer is exactly
    // 512 long.
    EXPECT_EQ(std::count_if(writes.begin(), writes.end(), [&](const Bytes& w) { return w.size() == 512; }), 2);

    const std::vector<drv::StoredUsbFile> stored = SimulatedUsbController::Files();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].bytes, file);
    EXPECT_EQ(std::memcmp(stored[0].nameField.data(), kNameField, 11), 0);
}

// Pages of 256 bytes and a last one of 232, which goes behind its length byte. The controller's
// store compared with the file by `cmp`, and the trace re-checked by an independent model of the
// frame and checksum rules.
TEST_F(Transfer, DownloadTraceFollowsTheIndependentModel) {
    OpenPort();
    const Bytes file = FileBytes(1000, 2);
    EXPECT_EQ(Download(file, 256), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    const std::vector<Bytes> writes = Writes();
    EXPECT_EQ(
        std::count_if(writes.begin(), writes.end(), [](const Bytes& w) { return w.size() == 233 && w[0] == 232; }), 1);
    testing_support::TempFolder folder;
    std::ofstream(folder / "sent.bin", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), 1000);
    const drv::StoredUsbFile stored = SimulatedUsbController::Files().at(0);
    std::ofstream(folder / "stored.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(stored.bytes.data()), static_cast<std::streamsize>(stored.bytes.size()));
    // cmp prints nothing for equal files, so the check rests on the success of the command and not
    // on its text.
    EXPECT_TRUE(testing_support::RunCommand("cmp " + testing_support::Quoted(folder / "sent.bin") + " " +
                                            testing_support::Quoted(folder / "stored.bin")));
    {
        // The block closes the stream, so the trace is completely written before the model reads
        // it.
        std::ofstream trace(folder / "trace.txt");
        for (const drv::UsbTraceRecord& record : SimulatedUsbController::Trace()) {
            // Opens, aborts and other records are left out. Each line is W or R and the bytes in
            // decimal, so a NAK from the host reads "W 1 21".
            if (record.kind != drv::UsbTraceKind::Write && record.kind != drv::UsbTraceKind::Read) continue;
            trace << (record.kind == drv::UsbTraceKind::Write ? 'W' : 'R');
            for (const uint8_t byte : record.bytes) trace << ' ' << int(byte);
            trace << '\n';
        }
    }
    const auto checked = testing_support::RunCommand("/usr/bin/python3 " + std::string(TESSEL_LINK_MODEL) + " " +
                                                     testing_support::Quoted(folder / "trace.txt") + " " +
                                                     testing_support::Quoted(folder / "sent.bin"));
    ASSERT_TRUE(checked) << "the model refused the trace";
    EXPECT_EQ(*checked, "ok 1 downloads\n");
}

TEST_F(Transfer, DownloadsEachSendTheirOwnSumAndCountRises) {
    OpenPort();
    int32_t before = -1, free = -1;
    ASSERT_EQ(Link().GetFileNum(&before, &free), 0);
    // With pages of 512, 700 bytes take two pages and 300 bytes take one, which gives four results
    // and then three.
    const Bytes first = FileBytes(700, 3), second = FileBytes(300, 4);
    EXPECT_EQ(Download(first), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Download(second), (std::vector<int>{0, 0, 0}));
    const std::vector<Bytes> frames = SentFrames();
    // Frame 0 is the file count request. Each download then adds create, sum and finish, so the
    // sums are frames 2 and 5, and seven frames are the least that must be there.
    ASSERT_GE(frames.size(), 7u);
    EXPECT_EQ(frames[2], tessel::LinkFrame(Le32(Sum(first)), 1, 133));
    // The second sum covers the second file alone; a sum carried over from the first download
    // would fail here.
    EXPECT_EQ(frames[5], tessel::LinkFrame(Le32(Sum(second)), 1, 133));
    int32_t after = -1;
    ASSERT_EQ(Link().GetFileNum(&after, &free), 0);
    EXPECT_EQ(after, before + 2);
    EXPECT_EQ(SimulatedUsbController::Files().at(1).bytes, second);
}

TEST_F(Transfer, StoredFilesOpenAndDelete) {
    OpenPort();
    drv::StoredUsbFile file;
    std::memcpy(file.nameField.data(), "SYSET   MOL", 11);
    // A size above 65535 shows that more than 16 bits of it come back.
    file.size = 70000;
    SimulatedUsbController::SetFiles({file, file});
    int32_t size = 0;
    char name[32] = "untouched";
    // File numbers count from 1, so 2 is the last of the two stored files and 3 is past the end.
    // The name comes back without its padding and with a dot.
    EXPECT_EQ(Link().OpenFile(2, &size, name), 0);
    EXPECT_EQ(size, 70000);
    EXPECT_STREQ(name, "SYSET.MOL");
    EXPECT_EQ(Link().OpenFile(3, &size, name), 1);
    EXPECT_EQ(Link().DelFile(1), 0);
    EXPECT_EQ(SimulatedUsbController::Files().size(), 1u);
    EXPECT_EQ(Link().DelAllFile(), 0);
    EXPECT_TRUE(SimulatedUsbController::Files().empty());
}

TEST_F(Transfer, RefusedArgumentsSendNothing) {
    struct Case {
        int32_t port, baud;
    };
    // Ports 0 and 9 and rates 100 and 256001 are turned down with 2, a different code from the 1
    // of a failed open, and no device is opened.
    for (const Case c : {Case{0, 115200}, Case{9, 115200}, Case{1, 100}, Case{1, 256001}})
        EXPECT_EQ(Link().OpenLink(c.port, c.baud), 2) << c.port << " " << c.baud;
    EXPECT_EQ(SimulatedUsbController::OpenDevices(), 0);
    OpenPort();
    // The array really holds 129 words, so only the count is at fault in the call below.
    const std::vector<int32_t> words(129, 7);
    EXPECT_EQ(Link().SendCmd(129, words.data()), 3);
    EXPECT_TRUE(Writes().empty());
    // A count of zero is valid: the frame then carries the leading 2 and no words.
    EXPECT_EQ(Link().SendCmd(0, words.data()), 0);
    EXPECT_EQ(SentFrames().at(0), tessel::LinkFrame(Bytes{2}, 1, 16));
}

TEST_F(Transfer, CallsBeforeTheLinkOpensFailWithoutSending) {
    // Both counts start at 5, so the zero sum checked below shows that a failing GetFileNum still
    // overwrites its outputs.
    int32_t a = 5, b = 5, size = 0;
    char name[16] = {};
    uint8_t reply[256] = {};
    const int32_t word = 1;
    EXPECT_EQ(Link().SendCmd(1, &word), 1);
    EXPECT_EQ(Link().ReadData(Bytes{1}, reply), 1);
    EXPECT_EQ(Link().StopMove(), 1);
    EXPECT_EQ(Link().CreateFile(kNameField, 10), 1);
    EXPECT_EQ(Link().WriteFile(Bytes(10)), 1);
    EXPECT_EQ(Link().GetFileNum(&a, &b), 1);
    EXPECT_EQ(a + b, 0);
    EXPECT_EQ(Link().OpenFile(1, &size, name), 1);
    // Closing without an open link counts as success.
    EXPECT_EQ(Link().CloseLink(), 0);
    EXPECT_TRUE(SimulatedUsbController::Trace().empty());
}

TEST_F(Transfer, CommandsAndMovesAnswerTheExchange) {
    OpenPort();
    EXPECT_EQ(Link().StartMove(), 0);
    EXPECT_EQ(Link().StopMove(), 0);
    EXPECT_EQ(SentFrames().at(0), tessel::LinkFrame(Bytes{1}, 1, 16));
    EXPECT_EQ(SentFrames().at(1), tessel::LinkFrame(Bytes{3}, 1, 16));
    // Status 9 is set for frame type 16, the type that the move commands use. The refusal comes
    // back as result 1 and without a message box.
    SimulatedUsbController::SetStatus(16, 9);
    EXPECT_EQ(Link().StopMove(), 1) << "a stop the controller refused is reported";
    EXPECT_EQ(Prompts(), 0);
}

// The count byte is held to what came; a reply of 515 bytes (length byte 255) arrives in two
// reads and is read whole, its status included.
TEST_F(Transfer, ReadDataCopiesWhatArrived) {
    OpenPort();
    struct Case {
        Bytes payload;
        Bytes expected;
    };
    // The first byte of a payload is its count. This one says 200, so 201 bytes are expected
    // although 515 arrive. In the second case below the count says 250 but only three bytes
    // follow, so it is lowered to 3.
    Bytes longReply(515, 0x5C);
    longReply[0] = 200;
    Bytes longExpected(201, 0x5C);
    longExpected[0] = 200;
    const Case cases[] = {
        {{3, 10, 20, 30}, {3, 10, 20, 30}},
        {{250, 1, 2, 3}, {3, 1, 2, 3}},
        {{}, {0}},
        {longReply, longExpected},
    };
    for (const Case& c : cases) {
        SimulatedUsbController::QueueReply(c.payload);
        uint8_t reply[256];
        // The filler makes a write past the expected bytes visible: the byte right after them must
        // still be 0xEE.
        std::memset(reply, 0xEE, sizeof reply);
        ASSERT_EQ(Link().ReadData(Bytes{9}, reply), 0);
        EXPECT_EQ(Bytes(reply, reply + c.expected.size()), c.expected);
        EXPECT_EQ(reply[c.expected.size()], 0xEE) << "nothing beyond the count";
    }
    std::vector<size_t> reads;
    for (const Bytes& read : Transfers(drv::UsbTraceKind::Read)) reads.push_back(read.size());
    // The first part of the long reply fills a whole packet of 512 bytes.
    EXPECT_NE(std::search_n(reads.begin(), reads.end(), 1, 512), reads.end());
    // 520 is three header bytes, 515 of payload, the status and the checksum. With 512 in one
    // read, 8 are left for the other.
    EXPECT_EQ(reads.back() + reads[reads.size() - 2], 520u);
}

TEST_F(Transfer, CreateFileStatuses) {
    struct Case {
        int status;
        int result;
        int fullMessages;
    };
    OpenPort();
    for (const Case c : {Case{129, 1, 1}, Case{130, 1, 0}, Case{7, 1, 0}, Case{0, 0, 0}}) {
        // Starting the script again drops the prompts of the case before, so the counts below
        // belong to one case.
        ui::ModalScript::Instance().Start();
        // A status set here serves one reply: the last case sets none and must succeed right after
        // the refusal with 7.
        if (c.status) SimulatedUsbController::SetStatus(128, static_cast<uint8_t>(c.status));
        EXPECT_EQ(Link().CreateFile(kNameField, 10), c.result) << c.status;
        EXPECT_EQ(Shown(tessel::kStoreFullMessage), c.fullMessages) << c.status;
        // Together with the count above, this shows that no box with another text appeared.
        EXPECT_EQ(Prompts(), c.fullMessages) << c.status;
    }
}

TEST_F(Transfer, CloseFileFailsOnEitherStatus) {
    OpenPort();
    // The close sends type 133 with the sum and then type 130. Each is refused in turn, and the
    // create of the second round must work, so a refused close does not block the link.
    for (const uint8_t type : {133, 130}) {
        ASSERT_EQ(Link().CreateFile(kNameField, 4), 0);
        ASSERT_EQ(Link().WriteFile(Bytes{1, 2, 3, 4}), 0);
        SimulatedUsbController::SetStatus(type, 1);
        EXPECT_EQ(Link().CloseFile(), 1) << int(type);
    }
}

TEST_F(Transfer, ShortPageFailsAndBlocksTheClose) {
    OpenPort();
    ASSERT_EQ(Link().CreateFile(kNameField, 1024), 0);
    // The fault hits the first of two pages. Unlike a refused status, it leaves the link failed
    // until OpenLink is called again.
    SimulatedUsbController::InjectFault(UsbFault::ShortPage);
    EXPECT_EQ(Link().WriteFile(FileBytes(512, 5)), 1);
    // Taken after the failed page, so it is the mark that the next page and the close must not
    // move.
    const size_t writes = Writes().size();
    EXPECT_EQ(Link().WriteFile(FileBytes(512, 6)), 1);
    EXPECT_EQ(Link().CloseFile(), 1);
    EXPECT_EQ(Writes().size(), writes) << "nothing more went out";
    EXPECT_EQ(Prompts(), 0);
    EXPECT_EQ(Link().OpenLink(1, 115200), 0) << "opening again clears the failure";
    int32_t count = -1, free = -1;
    EXPECT_EQ(Link().GetFileNum(&count, &free), 0);
}

TEST_F(Transfer, BadReplyChecksumThenGoodReplySucceeds) {
    OpenPort();
    SimulatedUsbController::InjectFault(UsbFault::BadReplyChecksum);
    EXPECT_EQ(Link().SendData(Bytes{1, 2}), 0);
    const std::vector<Bytes> writes = Writes();
    ASSERT_EQ(writes.size(), 5u);  // ENQ, frame, EOT, NAK, ACK
    // The host answers the bad reply with NAK, 21, and the repeated one with ACK, 6, each behind a
    // length byte of 1. The request frame itself is not sent again.
    EXPECT_EQ(writes[3], (Bytes{1, 21}));
    EXPECT_EQ(writes[4], (Bytes{1, 6}));
    EXPECT_EQ(Prompts(), 0);
}

// Faults that end in a time-out: one message each, then every request fails at once, silently.
TEST_F(Transfer, TimeoutsShowOneMessageAndLaterRequestsFailAtOnce) {
    struct Case {
        const char* name;
        UsbFault fault;
        int times;
        int64_t leastSeconds;
    };
    // Silence is injected 1000 times so that retries meet it too; the other two faults strike
    // once. The seconds are lower bounds on the link's own clock.
    const Case cases[] = {
        {"hung transfer", UsbFault::HangTransfer, 1, 4},
        {"NAK after the frame", UsbFault::NakAfterFrame, 1, 11},
        {"silence", UsbFault::Silence, 1000, 11},
    };
    for (const Case& c : cases) {
        SimulatedUsbController::Reset();
        // The port opens at normal speed, before the clock is raised, and opening also clears the
        // failure left by the case before.
        OpenPort();
        ui::ModalScript::Instance().Start();
        // At this rate 11 seconds of the link take about 0.44 seconds of real time.
        win::SetClockRate(kTimeoutClockRate);
        SimulatedUsbController::InjectFault(c.fault, c.times);
        const int64_t start = win::CalendarSeconds();
        EXPECT_EQ(Link().SendData(Bytes{1}), 1) << c.name;
        EXPECT_GE(win::CalendarSeconds() - start, c.leastSeconds) << c.name;
        win::SetClockRate(1.0);
        EXPECT_EQ(Shown(tessel::kTimeoutMessage), 1) << c.name;
        const size_t writes = Writes().size();
        EXPECT_EQ(Link().SendData(Bytes{1}), 1) << c.name;
        // The second request fails without a single write, and the one prompt counted below is
        // still that of the first.
        EXPECT_EQ(Writes().size(), writes) << c.name;
        EXPECT_EQ(Prompts(), 1) << c.name;
    }
}

TEST_F(Transfer, UnpluggedControllerFailsTheRequest) {
    OpenPort();
    SimulatedUsbController::InjectFault(UsbFault::Unplug);
    win::SetClockRate(kTimeoutClockRate);
    EXPECT_EQ(Link().SendData(Bytes{1}), 1);
    EXPECT_EQ(Shown(tessel::kTimeoutMessage), 1);
    win::SetClockRate(1.0);
    // Opening again does not help while the device is gone, in contrast to the short page.
    EXPECT_EQ(Link().OpenLink(1, 115200), 1);
}

}  // namespace
}  // namespace tessel_test
