#include "tools/Ostrel/CBoardExchange.h"

namespace ostrel {

namespace {

constexpr int kQueryCodeWord = 2048;
constexpr int kQueryCountWord = 2049;
constexpr int kQueryArgumentWord = 2050;
constexpr int kQuerySumWord = 2063;
constexpr int kReplyWord = 2064;
constexpr uint32_t kFlashRead = 0xB00;
constexpr uint32_t kFlashInfoAddress = 0x7800;
constexpr uint32_t kHardwareVersionAddress = 0xC0009F;

// The handshake codes of a query.
constexpr uint32_t kReady = 0x55, kHeader = 0x3C, kRestart = 0x69, kReply = 0xA5, kReplyGood = 0xC3,
                   kReplyBad = 0x96, kAbandon = 0xAA;

uint32_t HandshakeOf(uint32_t mail) { return (mail >> 8) & 0xFF; }

}  // namespace

bool CBoardExchange::SendQueryHeader(uint32_t code, int n, uint32_t argument) {
    const uint32_t count = static_cast<uint32_t>(n);
    return board_.WriteWindow(kQueryCodeWord, code) && board_.WriteWindow(kQueryCountWord, count) &&
           board_.WriteWindow(kQueryArgumentWord, argument) &&
           board_.WriteWindow(kQuerySumWord, 0u - (code + count + argument)) && board_.mailbox_send(kHeader << 8) == 0;
}

bool CBoardExchange::TakeReply(int n, uint32_t* args) const {
    uint32_t sum = 0;
    for (int i = 0; i < n; ++i) sum += args[i] = board_.ReadWindow(kReplyWord + i);
    return sum + board_.ReadWindow(kReplyWord + n) == 0;
}

int CBoardExchange::board_query(uint32_t code, int n, uint32_t* args) {
    if (querying_) return 1;
    querying_ = true;
    int state = 0;
    int failedPolls = 0;
    // Each state: the board mail it waits for, and what the host does when it comes.
    while (state != 6) {
        const uint32_t awaited = state == 0 ? kReady : state == 1 ? kHeader : state == 2 ? kReply
                               : state == 3 ? kReplyGood : state == 4 ? kReplyBad : kReady;
        const uint32_t mail = HandshakeOf(board_.mailbox_receive());
        const bool restart = state == 1 && mail == kRestart;
        if (mail != awaited && !restart) {
            if (++failedPolls > kMailboxPolls) {
                board_.mailbox_send(kAbandon << 8);
                querying_ = false;
                return 1;
            }
            LetTheBoardWork();
            continue;
        }
        switch (state) {
            case 0:
                if (SendQueryHeader(code, n, args[0])) {
                    failedPolls = 0;
                    state = 1;
                }
                break;
            case 1:
                if (restart) {
                    if (board_.mailbox_send(kRestart << 8) == 0) state = 0;
                } else if (board_.mailbox_send(kReply << 8) == 0) {
                    state = 2;
                }
                break;
            case 2: {
                const bool good = TakeReply(n, args);
                if (board_.mailbox_send((good ? kReplyGood : kReplyBad) << 8) == 0) state = good ? 3 : 4;
                break;
            }
            case 3:
                if (board_.mailbox_send(kReady << 8) == 0) state = 5;
                break;
            case 4:
                if (board_.mailbox_send(kReply << 8) == 0) state = 2;
                break;
            case 5: state = 6; break;
        }
    }
    querying_ = false;
    return 0;
}

bool CBoardExchange::read_flash_board_info(BoardInformation& information) {
    uint32_t words[8] = {};
    for (uint32_t i = 0; i < 8; ++i) {
        uint32_t reply[1] = {kFlashInfoAddress + i};
        if (board_query(kFlashRead, 1, reply) != 0) return false;
        words[i] = reply[0];
    }
    uint32_t hardware[1] = {kHardwareVersionAddress};
    if (board_query(kFlashRead, 1, hardware) != 0) return false;
    information.serial = words[0];
    information.firmware = words[1];
    information.hardware = hardware[0];
    return true;
}

}  // namespace ostrel
