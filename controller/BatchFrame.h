#pragma once
// The batch frame buffer: commands packed one after the other (plain opcode, then data words)
// into frames of at most 64 words, so that one transfer carries many short lines and the laser
// changes between them. Cut-packing mode and the path planner's playback fill it.
#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace kmx {

constexpr int kBatchFrameWords = 64;

// Each inner command first sends the held words once the count has reached its limit, which
// keeps every frame within 64 words.
constexpr int kSendAboveSixtyOne = 62;  // one- and two-word commands
constexpr int kSendAtSixty = 60;        // lines and the vector profile
constexpr int kSendAboveSixty = 61;     // the output word

class BatchFrame {
public:
    // Hands a full frame on; 0 sent or queued, anything else failed.
    using Sender = std::function<int(std::span<const int32_t>)>;

    explicit BatchFrame(Sender sender) : sender_(std::move(sender)) {}

    int count() const { return count_; }
    std::span<const int32_t> words() const { return {words_.data(), static_cast<size_t>(count_)}; }

    // Appends the words of one command, sending the held words first when the count has reached
    // `sendAt`. A failed send keeps the held words and takes nothing, so no motion is lost: -1.
    int Append(std::span<const int32_t> command, int sendAt);
    // Sends what the buffer holds (nothing when empty): 0, or -1 with the words kept.
    int Flush();
    // Drops the held words (a stop).
    void Discard() { count_ = 0; }

private:
    Sender sender_;
    std::array<int32_t, kBatchFrameWords> words_{};
    int count_ = 0;
};

// The inner commands' words, as they go into the frame.
std::array<int32_t, 2> VectorConspeedWords(double speed);
std::array<int32_t, 4> Line2Words(uint32_t opcode, int axisA, int distanceA, int axisB, int distanceB);
std::array<int32_t, 4> VectorProfileWords(double start, double maximum, double acceleration);
std::array<int32_t, 2> LaserModeWords(int mode);
std::array<int32_t, 2> RampFlagWords(int flag);
std::array<int32_t, 2> ChangeVoltageWords(int power);
std::array<int32_t, 2> DelayTimeWords(int t);
std::array<int32_t, 3> OutportDataWords(int port, int value);

}  // namespace kmx
