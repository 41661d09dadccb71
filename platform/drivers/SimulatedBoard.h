#pragma once
// The PCI controller board behind the driver face of DeviceIo.h, simulated in the process.
//
// The first open of the device creates the board (its memory regions and its firmware thread);
// the last close stops the thread and drops the board. Tests shape the next board before it is
// opened, inject faults into its handshakes and read back what the board took.
//
// Board memory is touched only as whole atomic 32-bit words, by the firmware here and by the
// library over the mapped addresses.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace drv {

// The first window reaches past the variant firmware's exchange windows (data window words 5096
// and 7144 on); it is zeroed once, when the board is made.
constexpr int kBar0Words = 16384;
constexpr int kSmallBarWords = 64;

// Board words of the mailbox and the reset.
constexpr int kArbitrationWord = 304;
constexpr int kResetControlWord = 312;
constexpr int kResetMaskWord = 313;
constexpr int kHostMailWord = 314;
constexpr int kStartWord = 317;
constexpr int kBoardMailWord = 318;
constexpr int kResetParameterWord = 319;
constexpr int kWindowBase = 4096;

// Flash words 0x7800..0x7807: the information block.
constexpr uint32_t kFlashInfoAddress = 0x7800;
constexpr int kFlashInfoWords = 8;
// The flash query of this address answers the board's hardware version.
constexpr uint32_t kHardwareVersionAddress = 0xC0009F;

struct BoardOptions {
    bool present = true;                    // false: no device interface, nothing opens
    bool refuseOpenCheck = false;           // the open check answers a nonzero status
    bool failControlCalls = false;          // every control call but the open check fails
    uint32_t version = 0x03000412;          // flash word 0x7801
    uint32_t hardwareVersion = 0xFFFFFFFF;  // the answer to kHardwareVersionAddress
    std::array<uint32_t, kFlashInfoWords> flashInfo{0x4B4D5834, 0,          0x30313233, 0x34353637,
                                                    0,          0x38393A3B, 0,          0x5A5A1234};
    std::chrono::milliseconds bootDelay{50};  // board time from the end of the reset to 0x5555
    bool neverBoots = false;
    // The three channels' capacities in words, as the firmware accepts them.
    std::array<int, 3> channelCapacity{1028, 1028, 20};
    // Motion ends as soon as it starts: throughput runs need no clock.
    bool instantMotion = false;
    // Commands the batch FIFO holds before register 0x500 index 0 reports no room.
    int batchFifoCapacity = 1024;
    // Words of the data buffer (register 0x500 index 1).
    int dataBufferWords = 4096;
    // False: long runs keep no trace (frames, queries and executed commands alike).
    bool trace = true;
    // False: the board keeps no laser-mode register (0x700) and answers 0 for it, as it does for
    // every register it does not have.
    bool laserModeRegister = true;
    // The home switch of axes 2..4, in pulses of travel from where the axis stood when the board
    // was made (setting the position counter does not move it): a home move that reaches it
    // ends there, and the axis's status reports the home bit while it stands on it. None: a
    // home move runs until a test sets the home bit or a stop ends it.
    std::array<std::optional<double>, 3> homeSwitches{};
    // The limit switches of axes 2..4 at the negative and the positive end of their travel, in
    // pulses like the home switches: a motion that would carry an axis past one ends where the
    // axis meets it, cut short, and stops the board as a real one's limit does: the laser goes
    // dark, and the commands behind it and every one queued later are counted but not run, the
    // axis's status reporting the alarm (bit 15), until the host's next stop. An axis that stands
    // on a switch reports it (bit 24 negative, bit 25 positive). None: that end has no switch.
    std::array<std::optional<double>, 3> negativeLimits{};
    std::array<std::optional<double>, 3> positiveLimits{};
    // The variant firmware ("RA"): once booted it waits for the host's 0xAAAA and then serves the
    // exchange transfers (downloads, and the uploads of its firmware, hardware version and serial
    // number) instead of the command and query handshakes.
    bool exchangeFirmware = false;
};

enum class BoardFault {
    BadDataChecksum,        // the board answers a command's data with 0x96 once per count
    RestartAtHeader,        // the board answers a command header with 0x69
    Silence,                // the board falls silent (mail 0) after a command header until abandoned
    BadReplyChecksum,       // a query reply carries a wrong checksum
    WrongStatusComplement,  // a status reply's second word is not the complement
    BadTransferSum,         // an exchange upload's reply carries a wrong sum
};

enum class TraceKind {
    Frame,      // a packed frame taken from a channel: channel, words, opcode, arguments
    Service,    // a service transfer (0xA00, 0xC00 flash writes): id, words
    Query,      // a query answered: id in opcode, parameter in arguments[0], reply in words
    Handshake,  // a handshake event: channel 0 command, 1 query; event = the byte
    Executed,   // a command the board carried out: boardTime its start, endTime its end
    Output,     // an output word set: port in opcode, value in arguments[0]
    Laser,      // the laser went on or off, or its power changed while on (the opcode says which):
                // mode in arguments[0], power in arguments[1], positions
    Exchange,   // an exchange transfer ended: channel 1 download (words the data), 2 upload (words
                // the reply, event the host's last mail: 4 taken, 5 refused); opcode header word 0
};

struct TraceRecord {
    TraceKind kind = TraceKind::Frame;
    uint32_t boardTime = 0;  // milliseconds of the system clock
    int channel = 0;
    std::vector<uint32_t> words;
    uint32_t opcode = 0;
    std::vector<int32_t> arguments;
    int event = 0;
    // Executed and Output records.
    uint32_t endTime = 0;
    bool batch = false;                  // it came with the batch bit or inside a batch frame
    bool cutShort = false;               // a stop ended the motion before its end
    std::array<int32_t, 3> positions{};  // axes 2..4 once it ended
};

// What the board keeps of the laser, power and raster commands it ran.
struct LaserState {
    int mode = 0;   // 0 off
    int power = 0;  // hundredths of a percent
    int powerMode = 0;
    int pwmPeriod = 0;  // 60 MHz clocks
    int rampFlag = 0;
    int scanStep = 0, scanStart = 0, scanBacklash = 0;
    // The speed-dependent power of 0x05000E06: low, high, low speed, high speed (board floats), mode.
    std::array<int32_t, 5> speedPower{};
    int powerTableNumber = 0;
    std::vector<int32_t> powerTable;
    // One line per run-length power transfer, decoded back to its bytes.
    std::vector<std::vector<uint8_t>> powerLines;
    // The bitmap words of the data blocks, block after block.
    std::vector<int32_t> bitmapWords;
    uint64_t delayTicks = 0;  // 50 µs ticks of the delays run
};

class SimulatedBoard {
public:
    // Shape of the boards opened from now on; Reset() goes back to the defaults and clears the
    // faults, the registers and the trace.
    static void Configure(const BoardOptions& options);
    static BoardOptions Options();
    static void Reset();

    // Applies to the next `times` occasions of the fault, on the board open now or the next.
    static void InjectFault(BoardFault fault, int times = 1);

    // Register values the board answers to queries (register, index), e.g. (0x400, 2).
    static void SetRegister(uint32_t reg, int index, int32_t value);
    static void SetBoardInfo(const std::array<int32_t, 10>& info);

    static bool IsOpen();
    static std::vector<TraceRecord> Trace();
    static LaserState Laser();
    static void ClearTrace();
    // Holds the board at the first point between two commands where `when` is true of the trace:
    // nothing further starts, as if the board were paused, until a stop, a pause or a resume
    // comes. A test then acts at that point of a job however late its own thread gets there.
    // `when` runs on the board's thread with the trace locked: it may not call this class.
    static void HoldWhen(std::function<bool(const std::vector<TraceRecord>&)> when);
    // The words written by the flash write services, in order.
    static std::vector<uint32_t> FlashLog();
    // Waits until the board serves no transfer; false when the time ran out.
    static bool WaitIdle(std::chrono::milliseconds timeout);
    // True while the board runs a command or holds one in its FIFOs.
    static bool Busy();
    // True while a motion the board has started moves the axis (2..4).
    static bool Moving(int axis);
    // Where axes 2..4 stand now by their position counters, in pulses, partway through a motion
    // (a paused one) included: what a trace record's positions say at its end.
    static std::array<int32_t, 3> Positions();
    // The turns the open board's firmware has taken on its own thread (0 without a board): a
    // board with nothing to do rests instead of looking again and again.
    static uint64_t ThreadTurns();
};

}  // namespace drv
