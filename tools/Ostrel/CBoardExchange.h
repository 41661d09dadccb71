#pragma once
// The tool's conversations with the board over the mailbox: the board query that reads flash
// words, and the flash information (firmware version, serial number, hardware version).
#include <cstdint>

#include "tools/Ostrel/CPciBoard.h"

namespace ostrel {

struct BoardInformation {
    uint32_t firmware = 0;
    uint32_t serial = 0;
    uint32_t hardware = 0;
};

class CBoardExchange {
public:
    explicit CBoardExchange(CPciBoard& board) : board_(board) {}

    // One query: the reply's n words into args. 0, or nonzero when the board did not answer
    // within its polls (or another query runs).
    int board_query(uint32_t code, int n, uint32_t* args);
    // The eight flash words of the information block and the hardware version; false when a
    // query failed.
    bool read_flash_board_info(BoardInformation& information);

private:
    bool SendQueryHeader(uint32_t code, int n, uint32_t argument);
    // Reads the reply into args: true when its checksum holds.
    bool TakeReply(int n, uint32_t* args) const;

    CPciBoard& board_;
    bool querying_ = false;
};

}  // namespace ostrel
