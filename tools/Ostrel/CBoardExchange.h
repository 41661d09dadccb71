#pragma once
// The tool's conversations with the board over the mailbox: the board query that reads flash
// words and the flash information (firmware version, serial number, hardware version) of the
// standard boards, and the exchange transfers of the variant board (KMX40-RA): its mode command
// and the three uploads of its information.
#include <array>
#include <cstdint>
#include <functional>

#include "tools/Ostrel/CPciBoard.h"

namespace ostrel {

struct BoardInformation {
    uint32_t firmware = 0;
    uint32_t serial = 0;
    uint32_t hardware = 0;
};

// The 16-word header of an exchange transfer: word 0 what it carries, word 1 the data word count,
// word 2 an argument, word 15 the negated sum of words 0 to 14.
using ExchangeHeader = std::array<uint32_t, 16>;
ExchangeHeader MakeExchangeHeader(uint32_t what, uint32_t count, uint32_t argument = 0);

// Tries of an exchange transfer before the caller is told it failed.
constexpr int kExchangeTries = 256;

class CBoardExchange {
public:
    explicit CBoardExchange(CPciBoard& board) : board_(board) {}

    // One query: the reply's n words into args. 0, or nonzero when the board did not answer
    // within its polls (or another query runs).
    int board_query(uint32_t code, int n, uint32_t* args);
    // The eight flash words of the information block and the hardware version; false when a
    // query failed.
    bool read_flash_board_info(BoardInformation& information);

    // The header's count of words from data to the board, or from the board into reply. 0, or 1
    // when every one of kExchangeTries tries failed (or the count does not fit the window).
    int download(const ExchangeHeader& header, const uint32_t* data);
    int upload(const ExchangeHeader& header, uint32_t* reply);
    // The variant board's mode command; 0 or 1 as a download.
    int send_mode();
    // Firmware, hardware version and serial number by three uploads; false when one failed.
    bool read_exchange_board_info(BoardInformation& information);

private:
    // What a transfer's state table does with a board mail: the state it leads to (kNotAwaited
    // when the mail is not the awaited one, kFinished when the transfer is done) and whether the
    // host's action went through.
    struct TransferStep {
        static constexpr int kNotAwaited = -1;
        static constexpr int kFinished = -2;
        int next = kNotAwaited;
        bool sent = true;
    };
    // One try of a transfer from state 0: 0, or 1 after mail 6 when a wait ran out (longer in
    // `longWaitState`) or an action failed.
    int RunTransfer(int longWaitState, const std::function<TransferStep(int, uint32_t)>& step);
    int DownloadOnce(const ExchangeHeader& header, const uint32_t* data);
    int UploadOnce(const ExchangeHeader& header, uint32_t* reply);
    bool WriteExchangeWords(int window, const uint32_t* words, int count) const;

    bool SendQueryHeader(uint32_t code, int n, uint32_t argument);
    // Reads the reply into args: true when its checksum holds.
    bool TakeReply(int n, uint32_t* args) const;

    CPciBoard& board_;
    bool querying_ = false;
};

}  // namespace ostrel
