#pragma once
// The three channel buffers that collect packed frames for the board (1: the host queue, 2: the
// commands sent at once, 3: trigger commands), and the register cache that answers status reads
// while the sender thread runs.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace kmx {

constexpr int kQueueChannel = 1;
constexpr int kDirectChannel = 2;
constexpr int kTriggerChannel = 3;

// Registers of the board.
constexpr int kRegAbsolutePosition = 0x100;
constexpr int kRegRelativePosition = 0x200;
constexpr int kRegRate = 0x300;
constexpr int kRegStatus = 0x400;
constexpr int kRegFifoRoom = 0x500;
constexpr int kRegEncoder = 0x600;
// The laser mode the board has in force (the one its last laser-mode command set).
constexpr int kRegLaserMode = 0x700;
constexpr int kRegCommandCounter = 0x800;
constexpr int kRegDataWord = 0xF00;
constexpr int kRegInputs = 0x1000;
constexpr int kRegExtendedInputs = 0x2000;
constexpr int kRegBoardInfo = 0x10000;

// Results of append.
constexpr int kFrameTaken = 0;
constexpr int kFrameRefused = -1;
// Results of send.
constexpr int kChannelSent = 0;
constexpr int kChannelSendFailed = 2;

class BoardChannel {
public:
    BoardChannel(int id, int capacity);

    int id() const { return id_; }
    int capacity() const { return capacity_; }
    int fill() const;

    // Takes a packed frame. A frame that does not fit behind what the buffer holds sends the
    // buffer first; a frame longer than the whole buffer is refused (-1). A failed send of the
    // held frames is passed on (2) and the frame is not taken.
    int append(std::span<const int32_t> frame);
    // Transfers the buffer: 0 done (buffer emptied), 2 failed (reported, buffer kept).
    int send();
    // Drops what the buffer holds (a frame given up after its retries, a library loaded anew).
    void discard();

private:
    int SendLocked();

    const int id_;
    const int capacity_;
    mutable std::mutex mutex_;
    std::vector<int32_t> buffer_;
};

// The frame length as the channel and the board count it: count + 2 for the variable-length
// opcodes, else (opcode >> 24) + 1.
int PackedFrameLength(std::span<const int32_t> frame);

BoardChannel& Channel(int id);

// A register value, from the cache while the sender thread runs, else asked live (1 while the
// device is not open).
int read_board_register(int reg, int index);
// A live query that updates the cache whatever the sender does.
int refresh_board_register(int reg, int index);
// A live query that leaves the cache as it is; nothing when the query failed (counted as a
// failed refresh).
std::optional<int> ask_board_register(int reg, int index);
// The board's command counter `index` (register 0x800) was set to `value` by a command it takes
// at once: the cache shows the value from now on.
void note_counter_set(int index, int value);
// The board information block: live, or from the cache while the sender thread runs.
std::array<int32_t, 10> read_board_info();
// Asks the block live into the cache; false when the query failed.
bool refresh_board_info();

// Holds the cache refreshes its thread makes until it ends, then shows them all at once, so a
// reader never pairs values of two different moments of the board.
class RegisterCycle {
public:
    RegisterCycle();
    ~RegisterCycle();
    RegisterCycle(const RegisterCycle&) = delete;
    RegisterCycle& operator=(const RegisterCycle&) = delete;
};

// Forgets every cached value (a board opened anew).
void ClearRegisterCache();

}  // namespace kmx
