/*
 * Talks to the board through its mapped memory. Mail words carry one byte for each of the two
 * handshakes, and the shared window carries their data. Each transfer is a small state machine: it
 * reads the board's byte, acts if that byte is the awaited one, posts its own byte and polls again
 * until it is done or has used up its attempts. A transfer mutex is held for the whole handshake
 * and the arbitration mutex just for single mail accesses, taken in that order, so a command and a
 * query can run side by side.
 */
#include "controller/BoardMailbox.h"

#include <chrono>
#include <thread>
#include <vector>

#include "controller/LibraryState.h"
#include "platform/drivers/DeviceIo.h"

namespace kmx {

namespace {

// Indexes count 32-bit words from the attached base; window indexes are added to kWindowBase.
constexpr int kArbitrationWord = 304;
constexpr int kHostMailWord = 314;
constexpr int kBoardMailWord = 318;
constexpr int kWindowBase = 4096;

constexpr uint32_t kOutgoingBoardHolds = 0x2;
constexpr uint32_t kOutgoingHostHolds = 0x1;
constexpr uint32_t kIncomingBoardHolds = 0x200;
constexpr uint32_t kIncomingHostHolds = 0x100;

// Window words of the two handshakes.
constexpr int kCommandId = 0;
constexpr int kCommandCount = 1;
constexpr int kCommandChecksum = 15;
// The command checksum follows the last data word, so n may be at most 2031 before it would reach
// the query's block at 2048.
constexpr int kCommandData = 16;
constexpr int kQueryId = 2048;
constexpr int kQueryCount = 2049;
constexpr int kQueryParameter = 2050;
constexpr int kQueryChecksum = 2063;
constexpr int kQueryReply = 2064;

constexpr uint32_t kReady = 0x55;
constexpr uint32_t kHeader = 0x3C;
constexpr uint32_t kData = 0x5A;
constexpr uint32_t kReply = 0xA5;
constexpr uint32_t kReplyDone = 0xC3;
constexpr uint32_t kResend = 0x96;
constexpr uint32_t kRestart = 0x69;
constexpr uint32_t kAbandon = 0xAA;

constexpr int kCommandShift = 0;
constexpr int kQueryShift = 8;

// The board answers within microseconds while it runs. A board that needs the host's processor
// to answer takes a turn here; otherwise the first polls only yield, later ones nap briefly, so
// that a busy machine (few cores, sanitizers) does not count a slow answer as a missing one.
constexpr int kYieldingPolls = 1024;
void PauseBeforePoll(int attempts) {
    // A lent turn already let the board proceed, so no further wait is needed.
    if (drv::LendDeviceTurn()) return;
    if (attempts < kYieldingPolls)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(20));
}

// Checksums wrap around 32 bits, as the board computes them.
uint32_t Sum(int a, int b) { return static_cast<uint32_t>(a) + static_cast<uint32_t>(b); }
// Chosen so that the summed words plus the checksum wrap to 0: for 5 and 3 the sum is 8 and the
// checksum 0xFFFFFFF8.
int Negated(uint32_t sum) { return static_cast<int>(0u - sum); }

}  // namespace

// Built while the library loads, so it is destroyed only after the unload has detached it; a
// leaked one would stay behind when the library is unloaded by dlclose.
BoardMailbox& Mailbox() {
    static BoardMailbox mailbox;
    return mailbox;
}

void BoardMailbox::Attach(uint32_t* bar0) { base_ = bar0; }

// Loads the pointer once, so a detach between the test and the access cannot turn it null.
// Detached memory reads as 0, so a claim on the arbitration word never reads back and the mail
// calls time out.
uint32_t BoardMailbox::Word(int index) const {
    uint32_t* base = base_.load();
    return base ? std::atomic_ref<uint32_t>(base[index]).load() : 0;
}

void BoardMailbox::SetWord(int index, uint32_t value) {
    if (uint32_t* base = base_.load()) std::atomic_ref<uint32_t>(base[index]).store(value);
}

// The caller must hold arbitration_. Waits until the board lets go, then claims the word by
// writing the host's flag until it reads back. The two waits have separate poll counts.
int BoardMailbox::WriteMailLocked(uint32_t mail) {
    int polls = 0;
    while (Word(kArbitrationWord) & kOutgoingBoardHolds)
        if (++polls > kMailboxPollLimit) return 1;
    polls = 0;
    for (;;) {
        SetWord(kArbitrationWord, kOutgoingHostHolds);
        if (Word(kArbitrationWord) & kOutgoingHostHolds) break;
        if (++polls > kMailboxPollLimit) return 1;
    }
    SetWord(kHostMailWord, mail);
    // Released only after the mail is stored, so the mail is written entirely under the claim.
    SetWord(kArbitrationWord, 0);
    return 0;
}

int BoardMailbox::write_mail(int mail) {
    std::lock_guard lock(arbitration_);
    const int result = WriteMailLocked(static_cast<uint32_t>(mail));
    // Updated only after a successful post, so that the next PostByte builds on the mail that was
    // last delivered.
    if (result == 0) hostMail_ = static_cast<uint32_t>(mail);
    return result;
}

int BoardMailbox::PostByte(int shift, uint32_t byte) {
    std::lock_guard lock(arbitration_);
    // With hostMail_ at 0xA555, posting 0x3C at shift 0 gives 0xA53C: the query's byte 0xA5
    // survives.
    const uint32_t mail = (hostMail_ & ~(0xFFu << shift)) | (byte & 0xFF) << shift;
    const int result = WriteMailLocked(mail);
    if (result == 0) hostMail_ = mail;
    return result;
}

int BoardMailbox::read_mail() {
    std::lock_guard lock(arbitration_);
    int polls = 0;
    while (Word(kArbitrationWord) & kIncomingBoardHolds)
        if (++polls > kMailboxPollLimit) return kMailTimedOut;
    polls = 0;
    for (;;) {
        SetWord(kArbitrationWord, kIncomingHostHolds);
        if (Word(kArbitrationWord) & kIncomingHostHolds) break;
        if (++polls > kMailboxPollLimit) return kMailTimedOut;
    }
    polls = 0;
    uint32_t mail = Word(kBoardMailWord);
    // The mail counts as stable once two reads in a row agree.
    for (uint32_t again = Word(kBoardMailWord); again != mail; again = Word(kBoardMailWord)) {
        mail = again;
        if (++polls > kMailboxPollLimit) return kMailTimedOut;
    }
    SetWord(kArbitrationWord, 0);
    return static_cast<int>(mail);
}

// Stores the word again until it reads back equal, at most 65536 times, and counts each repeat in
// counter 3. The caller is not told when the tries run out.
void BoardMailbox::write_shared_word(int i, int value) {
    const uint32_t word = static_cast<uint32_t>(value);
    for (int writes = 0; writes < 0x10000; ++writes) {
        if (writes > 0) CountCounter(3);
        SetWord(kWindowBase + i, word);
        if (Word(kWindowBase + i) == word) return;
    }
}

int BoardMailbox::read_shared_word(int i) {
    uint32_t value = Word(kWindowBase + i);
    for (uint32_t again = Word(kWindowBase + i); again != value; again = Word(kWindowBase + i)) value = again;
    return static_cast<int>(value);
}

// States: 0 awaits the board's ready, 1 its answer to the header, 2 its verdict on the data, 3 its
// final ready. `words` must hold n values.
int BoardMailbox::send_board_command(int id, int n, const int* words) {
    std::lock_guard transfer(commandTransfer_);
    int state = 0;
    int attempts = 0;
    uint32_t board = 0;
    // A failed post counts as an unexpected reply, so that a board which stops serving the
    // arbitration word still ends the transfer.
    const auto post = [&](uint32_t byte) {
        if (PostByte(kCommandShift, byte) == 0) return true;
        ++attempts;
        return false;
    };
    while (attempts <= kMailboxPollLimit) {
        // A timed-out read yields 0xFF here, which matches no handshake byte and so counts as an
        // unexpected reply.
        board = static_cast<uint32_t>(read_mail()) & 0xFF;
        switch (state) {
        case 0:
            if (board == kReady) {
                write_shared_word(kCommandId, id);
                write_shared_word(kCommandCount, n);
                write_shared_word(kCommandChecksum, Negated(Sum(id, n)));
                post(kHeader);
                state = 1;
                attempts = 0;
            } else {
                ++attempts;
            }
            break;
        case 1:
            if (board == kHeader) {
                uint32_t sum = 0;
                for (int i = 0; i < n; ++i) {
                    write_shared_word(kCommandData + i, words[i]);
                    sum += static_cast<uint32_t>(words[i]);
                }
                // With n = 3 the data takes window words 16 to 18 and the checksum word 19.
                write_shared_word(kCommandData + n, Negated(sum));
                if (post(kData)) {
                    state = 2;
                    attempts = 0;
                }
            } else if (board == kRestart) {
                // If the post fails the state stays, so the same answer is tried again on the next
                // poll.
                if (post(kRestart)) state = 0;
            } else {
                ++attempts;
            }
            break;
        case 2:
            if (board == kData) {
                if (post(kReady)) state = 3;
            } else if (board == kResend) {
                // Back in state 1, the next header byte from the board makes the loop write all
                // the data again.
                if (post(kResend)) state = 1;
            } else {
                ++attempts;
            }
            break;
        case 3:
            if (board == kReady) return 0;
            ++attempts;
            break;
        }
        PauseBeforePoll(attempts);
    }
    uint32_t hostByte;
    {
        std::lock_guard lock(arbitration_);
        hostByte = hostMail_ & 0xFF;
    }
    // Host byte 0x3C, board byte 0x69 and state 1 give 0x13C69. Built before the abandon byte is
    // posted, since that post changes hostMail_.
    const int error = static_cast<int>(hostByte << 8 | board | static_cast<uint32_t>(state) << 16);
    PostByte(kCommandShift, kAbandon);
    return error;
}

// words[0] is read even when m is 0, so `words` needs room for at least one value.
int BoardMailbox::query_board(int id, int m, int* words) {
    std::lock_guard transfer(queryTransfer_);
    int state = 0;
    int attempts = 0;
    uint32_t board = 0;
    const auto post = [&](uint32_t byte) {
        if (PostByte(kQueryShift, byte) == 0) return true;
        ++attempts;
        return false;
    };
    // One word more than asked for, for the checksum. Collecting the reply here leaves words[0]
    // intact as the parameter, which a restart from state 0 has to send again.
    std::vector<int> reply(static_cast<size_t>(m) + 1);
    while (attempts <= kMailboxPollLimit) {
        board = (static_cast<uint32_t>(read_mail()) >> 8) & 0xFF;
        bool expected = true;
        switch (state) {
        case 0:
            if ((expected = board == kReady)) {
                write_shared_word(kQueryId, id);
                write_shared_word(kQueryCount, m);
                write_shared_word(kQueryParameter, words[0]);
                write_shared_word(kQueryChecksum, Negated(Sum(words[0], m) + static_cast<uint32_t>(id)));
                if (post(kHeader)) {
                    state = 1;
                    // The only reset in a query: the later states share one allowance of attempts
                    // unless a restart leads back through here.
                    attempts = 0;
                }
            }
            break;
        case 1:
            if (board == kHeader) {
                if (post(kReply)) state = 2;
            } else if (board == kRestart) {
                if (post(kRestart)) state = 0;
            } else {
                expected = false;
            }
            break;
        case 2:
            if ((expected = board == kReply)) {
                uint32_t sum = 0;
                // Includes the checksum at index m, so an intact reply sums to 0: 5, 7 and a
                // checksum of -12.
                for (int i = 0; i <= m; ++i) sum += static_cast<uint32_t>(reply[i] = read_shared_word(kQueryReply + i));
                if (sum == 0) {
                    if (post(kReplyDone)) state = 3;
                } else if (post(kResend)) {
                    // State 4 waits for the board to confirm the resend, then asks for the reply
                    // anew and returns to state 2.
                    state = 4;
                }
            }
            break;
        case 3:
            if ((expected = board == kReplyDone))
                if (post(kReady)) state = 5;
            break;
        case 4:
            if ((expected = board == kResend))
                if (post(kReply)) state = 2;
            break;
        case 5:
            if ((expected = board == kReady)) {
                // The caller's words change only here, once the whole handshake has succeeded.
                for (int i = 0; i < m; ++i) words[i] = reply[i];
                return 0;
            }
            break;
        }
        // A failed post was already counted in `post` and leaves `expected` true, so it is not
        // counted twice.
        if (!expected) ++attempts;
        PauseBeforePoll(attempts);
    }
    uint32_t hostMail;
    {
        std::lock_guard lock(arbitration_);
        hostMail = hostMail_;
    }
    const int error = static_cast<int>(board | hostMail | static_cast<uint32_t>(state) << 16);
    PostByte(kQueryShift, kAbandon);
    return error;
}

}  // namespace kmx
