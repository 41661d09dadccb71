#pragma once
// The command record every export builds, and its packing into the board's wire form.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include "controller/BoardOpcodes.h"

namespace kmx {

constexpr int kCommandWords = 522;
constexpr int kFirstIntegerWord = 8;
constexpr int kMaxFrameWords = 514;
// The most data words a variable-length command carries after its count word.
constexpr int kMaxVariableDataWords = kMaxFrameWords - 2;

// 522 words: the opcode, an unused word, three doubles (D1..D3 at words 2..7) and the integer
// arguments from word 8 (w8, w9, ...), then the data words of the variable-length commands.
struct board_command {
    board_opcode opcode = 0;
    int32_t unused = 0;
    std::array<double, 3> doubles{};
    std::array<int32_t, kCommandWords - kFirstIntegerWord> integers{};

    // Words by their number in the record: w(8) is the first integer argument.
    int32_t& w(int word) { return integers[word - kFirstIntegerWord]; }
    int32_t w(int word) const { return integers[word - kFirstIntegerWord]; }
    // D(1) is the first double argument.
    double& D(int n) { return doubles[n - 1]; }
    double D(int n) const { return doubles[n - 1]; }
};
static_assert(sizeof(board_command) == kCommandWords * 4);

// A record with the integer arguments from w8 and the double arguments from D1, in order.
board_command MakeBoardCommand(board_opcode opcode, std::initializer_list<int32_t> integers,
                               std::initializer_list<double> doubles = {});

// The wire form: the opcode, then its data words.
struct PackedFrame {
    std::array<int32_t, kMaxFrameWords> words{};
    int size = 0;

    std::span<const int32_t> view() const { return {words.data(), static_cast<size_t>(size)}; }
};

// Packs the record as the board expects it, with the batch bit in the packed opcode while
// `batchFlag` is on. An opcode the board does not know, or a variable-length record whose count
// lies outside 0..512, gives nothing.
std::optional<PackedFrame> pack_command(const board_command& command, bool batchFlag);

}  // namespace kmx
