/*
 * Speaks two mailbox protocols with the board, each a small state machine that polls for a mail,
 * acts on it and moves on. board_query runs the query handshake itself, with code, count and
 * argument in fixed window words and the reply in others. A transfer runs in RunTransfer, which
 * polls, counts and gives up, while DownloadOnce and UploadOnce supply the steps and download and
 * upload repeat the tries. In both protocols the words are written before the mail that announces
 * them, and a block is good when its words and its sum word add up to zero.
 */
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
constexpr uint32_t kReady = 0x55, kHeader = 0x3C, kRestart = 0x69, kReply = 0xA5, kReplyGood = 0xC3, kReplyBad = 0x96,
                   kAbandon = 0xAA;

// A mail of 0x3C00 gives 0x3C. The query's own mails are shifted left by 8 to put their code in
// the same byte.
uint32_t HandshakeOf(uint32_t mail) { return (mail >> 8) & 0xFF; }

// The exchange windows, in data window words: each header, then its data.
constexpr int kDownloadWindow = 5096;
constexpr int kUploadWindow = 7144;
constexpr int kHeaderWords = 16;
// The most data words a window holds: a download's, with its sum, ends before the upload window.
constexpr uint32_t kMaxDownloadWords = kUploadWindow - kDownloadWindow - kHeaderWords - 1;
constexpr uint32_t kMaxUploadWords = 1024;
// The waits for the board's mail: longer while the board takes a download's data.
constexpr int kDataPolls = 0x2FFFF;

// The host's mails and the board's (bits 8 to 15) of the exchange transfers.
constexpr uint32_t kSendDownloadHeader = 1, kSendUploadHeader = 2, kSendDownloadData = 3, kReplyTaken = 4,
                   kReplyRefused = 5, kBackToReady = 6, kDownloadDone = 8, kSendReply = 9;
constexpr uint32_t kBoardReady = 0x1, kHeaderTaken = 0x3, kHeaderRefused = 0x4, kDataRefused = 0x5, kDataTaken = 0x6,
                   kUploadHeaderTaken = 0x7, kUploadHeaderRefused = 0x8, kReplyWritten = 0x9;

// What the variant board carries: its mode, and the information uploads.
constexpr uint32_t kModeCommand = 0x60000;
constexpr uint32_t kModeWord = 4096;
constexpr uint32_t kFirmwareUpload = 0xFF020000;
constexpr uint32_t kHardwareUpload = 0xFF030000;
constexpr uint32_t kSerialUpload = 0xFF000300;
constexpr uint32_t kSerialArgument = 0xF803;

// The arithmetic wraps at 32 bits, so the words plus this value give exactly 0. For a header of
// 0x60000, 1 and zeros the sum is 0x60001 and the result 0xFFF9FFFF.
uint32_t NegatedSum(const uint32_t* words, int count) {
    uint32_t sum = 0;
    for (int i = 0; i < count; ++i) sum += words[i];
    return 0u - sum;
}

}  // namespace

ExchangeHeader MakeExchangeHeader(uint32_t what, uint32_t count, uint32_t argument) {
    ExchangeHeader header{};
    header[0] = what;
    header[1] = count;
    header[2] = argument;
    // Words 3 to 14 stay zero from the initialisation. The sum comes last because it covers all
    // the words before it; changing one afterwards makes it stale.
    header[15] = NegatedSum(header.data(), 15);
    return header;
}

bool CBoardExchange::SendQueryHeader(uint32_t code, int n, uint32_t argument) {
    const uint32_t count = static_cast<uint32_t>(n);
    // The chain stops at the first failed write, so the board gets the header mail only when all
    // four words are in place. For code 0xB00, one word and argument 0x7800 the sum word is
    // 0xFFFF7CFF.
    return board_.WriteWindow(kQueryCodeWord, code) && board_.WriteWindow(kQueryCountWord, count) &&
           board_.WriteWindow(kQueryArgumentWord, argument) &&
           board_.WriteWindow(kQuerySumWord, 0u - (code + count + argument)) && board_.mailbox_send(kHeader << 8) == 0;
}

bool CBoardExchange::TakeReply(int n, uint32_t* args) const {
    uint32_t sum = 0;
    // args is overwritten even when the checksum then fails; the sum word follows directly after
    // the n reply words.
    for (int i = 0; i < n; ++i) sum += args[i] = board_.ReadWindow(kReplyWord + i);
    return sum + board_.ReadWindow(kReplyWord + n) == 0;
}

// args[0] is the query's argument on the way in and the first reply word on the way out, so args
// needs room for at least one word. The reply is read only in state 2, from which no path leads
// back to state 0, so a restart still sends the original argument.
int CBoardExchange::board_query(uint32_t code, int n, uint32_t* args) {
    // The flag is cleared on both ways out below; a return added without that would block every
    // later query.
    if (querying_) return 1;
    querying_ = true;
    int state = 0;
    int failedPolls = 0;
    // Each state: the board mail it waits for, and what the host does when it comes.
    while (state != 6) {
        const uint32_t awaited = state == 0   ? kReady
                                 : state == 1 ? kHeader
                                 : state == 2 ? kReply
                                 : state == 3 ? kReplyGood
                                 : state == 4 ? kReplyBad
                                              : kReady;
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
                // The count is reset only here, so the waits of all later states share one
                // allowance of kMailboxPolls.
                failedPolls = 0;
                state = 1;
            }
            break;
        case 1:
            if (restart) {
                // As in the other states, a mail that could not be sent leaves the state
                // unchanged, and the step is tried again on the next matching mail.
                if (board_.mailbox_send(kRestart << 8) == 0) state = 0;
            } else if (board_.mailbox_send(kReply << 8) == 0) {
                state = 2;
            }
            break;
        case 2: {
            const bool good = TakeReply(n, args);
            // A bad checksum leads through state 4, which asks for the reply again and returns to
            // state 2 to read it over.
            if (board_.mailbox_send((good ? kReplyGood : kReplyBad) << 8) == 0) state = good ? 3 : 4;
            break;
        }
        case 3:
            if (board_.mailbox_send(kReady << 8) == 0) state = 5;
            break;
        case 4:
            if (board_.mailbox_send(kReply << 8) == 0) state = 2;
            break;
        case 5:
            state = 6;
            break;
        }
    }
    querying_ = false;
    return 0;
}

// The result is stored only after all nine queries have succeeded, so a failure leaves the
// caller's information as it was.
bool CBoardExchange::read_flash_board_info(BoardInformation& information) {
    uint32_t words[8] = {};
    for (uint32_t i = 0; i < 8; ++i) {
        // Goes in as the flash address, 0x7800 to 0x7807, and comes back as the word stored there.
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

bool CBoardExchange::WriteExchangeWords(int window, const uint32_t* words, int count) const {
    for (int i = 0; i < count; ++i)
        if (!board_.WriteWindow(window + i, words[i], kExchangeWrites)) return false;
    return true;
}

// Each pass hands the current state and the latest mail code to `step`, which performs the host's
// action and names the next state. A `longWaitState` of -1 matches no state, so every wait is then
// the normal one.
int CBoardExchange::RunTransfer(int longWaitState, const std::function<TransferStep(int, uint32_t)>& step) {
    int state = 0;
    int failedPolls = 0;
    while (true) {
        const TransferStep taken = step(state, HandshakeOf(board_.mailbox_receive()));
        if (taken.next == TransferStep::kFinished) return 0;
        if (taken.next == TransferStep::kNotAwaited) {
            if (++failedPolls > (state == longWaitState ? kDataPolls : kMailboxPolls)) {
                board_.exchange_send(kBackToReady);
                // In state 3 the board has taken the transfer and only its ready mail went astray.
                return state == 3 ? 0 : 1;
            }
            LetTheBoardWork();
            continue;
        }
        // The mail was the awaited one but the host's write or answer failed: the try ends here
        // without further polls, and the caller may start a new one.
        if (!taken.sent) {
            board_.exchange_send(kBackToReady);
            return 1;
        }
        // Only a new state by its awaited mail restarts the count, not a return to state 0.
        if (taken.next != 0) failedPolls = 0;
        state = taken.next;
    }
}

// State 0 sends the header, 1 the data, 2 waits for the board's verdict and 3 for its ready mail.
// State 2 gets the long wait.
int CBoardExchange::DownloadOnce(const ExchangeHeader& header, const uint32_t* data) {
    const int count = static_cast<int>(header[1]);
    return RunTransfer(2, [&](int state, uint32_t code) -> TransferStep {
        if (state == 0 && code == kBoardReady)
            return {1, WriteExchangeWords(kDownloadWindow, header.data(), kHeaderWords) &&
                           board_.exchange_send(kSendDownloadHeader) == 0};
        if (state == 1 && code == kHeaderTaken) {
            const uint32_t sum = NegatedSum(data, count);
            return {2, WriteExchangeWords(kDownloadWindow + kHeaderWords, data, count) &&
                           WriteExchangeWords(kDownloadWindow + kHeaderWords + count, &sum, 1) &&
                           board_.exchange_send(kSendDownloadData) == 0};
        }
        // A refused header or block starts over from state 0 within the same try, so it does not
        // use up one of kExchangeTries.
        if ((state == 1 && code == kHeaderRefused) || (state == 2 && code == kDataRefused))
            return {0, board_.exchange_send(kBackToReady) == 0};
        if (state == 2 && code == kDataTaken) return {3, board_.exchange_send(kDownloadDone) == 0};
        if (state == 3 && code == kBoardReady) return {TransferStep::kFinished};
        return {};
    });
}

// The header goes out in the upload window and the reply comes back behind it: for one word, the
// data is at 7144 + 16 = 7160 and its sum at 7161.
int CBoardExchange::UploadOnce(const ExchangeHeader& header, uint32_t* reply) {
    const int count = static_cast<int>(header[1]);
    return RunTransfer(-1, [&](int state, uint32_t code) -> TransferStep {
        if (state == 0 && code == kBoardReady)
            return {1, WriteExchangeWords(kUploadWindow, header.data(), kHeaderWords) &&
                           board_.exchange_send(kSendUploadHeader) == 0};
        if (state == 1 && code == kUploadHeaderTaken) return {2, board_.exchange_send(kSendReply) == 0};
        if (state == 1 && code == kUploadHeaderRefused) return {0, board_.exchange_send(kBackToReady) == 0};
        if (state == 2 && code == kReplyWritten) {
            uint32_t sum = 0;
            for (int i = 0; i < count; ++i) sum += reply[i] = board_.ReadWindow(kUploadWindow + kHeaderWords + i);
            const bool good = sum + board_.ReadWindow(kUploadWindow + kHeaderWords + count) == 0;
            // State 3 is reached only with a matching sum, so a result of 0 means that reply holds
            // checked words, even if the final ready mail never came.
            return {good ? 3 : 0, board_.exchange_send(good ? kReplyTaken : kReplyRefused) == 0};
        }
        if (state == 3 && code == kBoardReady) return {TransferStep::kFinished};
        return {};
    });
}

int CBoardExchange::download(const ExchangeHeader& header, const uint32_t* data) {
    // The windows lie 2048 words apart; less 16 header words and the sum, 2031 remain. At that
    // count the sum lands on word 7143, the last before the upload window. The check also keeps
    // the count within int for DownloadOnce.
    if (header[1] > kMaxDownloadWords) return 1;
    for (int attempt = 0; attempt < kExchangeTries; ++attempt)
        if (DownloadOnce(header, data) == 0) return 0;
    return 1;
}

int CBoardExchange::upload(const ExchangeHeader& header, uint32_t* reply) {
    if (header[1] > kMaxUploadWords) return 1;
    // Reply may hold words of a refused try when all tries fail, so it is meaningful only after a
    // return of 0.
    for (int attempt = 0; attempt < kExchangeTries; ++attempt)
        if (UploadOnce(header, reply) == 0) return 0;
    return 1;
}

int CBoardExchange::send_mode() {
    const uint32_t mode[1] = {kModeWord};
    return download(MakeExchangeHeader(kModeCommand, 1), mode);
}

bool CBoardExchange::read_exchange_board_info(BoardInformation& information) {
    uint32_t firmware[1] = {}, hardware[1] = {}, serial[1] = {};
    // The uploads stop at the first failure, and information is filled only after all three, so it
    // is never left half updated.
    if (upload(MakeExchangeHeader(kFirmwareUpload, 1), firmware) != 0 ||
        upload(MakeExchangeHeader(kHardwareUpload, 1), hardware) != 0 ||
        upload(MakeExchangeHeader(kSerialUpload, 1, kSerialArgument), serial) != 0)
        return false;
    information.firmware = firmware[0];
    information.hardware = hardware[0];
    information.serial = serial[0];
    return true;
}

}  // namespace ostrel
