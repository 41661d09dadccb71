#pragma once
// The board mailbox on the board's first memory region: a mail word each way, the arbitration
// word, the shared data window, and the two handshakes over them, the command transfer (host to
// board) and the query (board to host).
#include <atomic>
#include <cstdint>
#include <mutex>

namespace kmx {

// Every wait polls at most this often; a handshake gives up after this many unexpected replies.
constexpr int kMailboxPollLimit = 0xFFFF;
constexpr int kMailTimedOut = 0xFFFF;

class BoardMailbox {
public:
    // The board memory (BAR 0) the mailbox works on; null detaches it.
    void Attach(uint32_t* bar0);
    bool Attached() const { return base_.load() != nullptr; }

    // 0 posted, 1 timed out.
    int write_mail(int mail);
    // The board's mail, or 0xFFFF when it timed out.
    int read_mail();
    void write_shared_word(int i, int value);
    int read_shared_word(int i);

    // 0 done, else the error word of the abandoned transfer. A second caller waits for the
    // transfer under way instead of failing.
    int send_board_command(int id, int n, const int* words);
    // words[0] carries the parameter in and the first reply word out. 0 done, else the error word.
    int query_board(int id, int m, int* words);

private:
    // Posts one handshake's byte (shift 0 command, 8 query) in the host's mail value; the other
    // handshake's byte stays as it is. 0 posted, 1 timed out.
    int PostByte(int shift, uint32_t byte);
    int WriteMailLocked(uint32_t mail);
    uint32_t Word(int index) const;
    void SetWord(int index, uint32_t value);

    std::atomic<uint32_t*> base_{nullptr};
    // Word 304 and the host's mail value are shared by both handshakes: a release of the
    // arbitration word by one must not drop the other's claim.
    std::mutex arbitration_;
    uint32_t hostMail_ = 0;
    // One transfer of each kind at a time.
    std::mutex commandTransfer_;
    std::mutex queryTransfer_;
};

// The mailbox of the open board.
BoardMailbox& Mailbox();

}  // namespace kmx
