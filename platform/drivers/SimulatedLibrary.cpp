/*
 * Keeps the call log, the integer answers and the texts of a simulated library in three containers
 * under a single mutex. A call appends its line first and then looks up its answer by entry name,
 * in two separate lock periods, so another thread may log or set an answer in between. Tests read
 * the log back by index, and a reset empties all three containers at once.
 */
#include "platform/drivers/SimulatedLibrary.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace drv {

void SimulatedLibrary::Log(std::string line) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(line));
}

int SimulatedLibrary::Answer(std::string_view entry, int fallback) const {
    std::lock_guard lock(mutex_);
    const auto found = answers_.find(entry);
    return found == answers_.end() ? fallback : found->second;
}

void SimulatedLibrary::SetAnswer(std::string_view entry, int value) {
    std::lock_guard lock(mutex_);
    answers_.insert_or_assign(std::string(entry), value);
}

// Reading and writing the word under one lock keeps two threads that switch different bits from
// losing each other's change. An entry not yet set starts from 0.
void SimulatedLibrary::SwitchBits(std::string_view entry, int mask, bool on) {
    std::lock_guard lock(mutex_);
    int& word = answers_.try_emplace(std::string(entry), 0).first->second;
    word = on ? word | mask : word & ~mask;
}

std::string SimulatedLibrary::Text(std::string_view entry) const {
    std::lock_guard lock(mutex_);
    const auto found = texts_.find(entry);
    return found == texts_.end() ? std::string() : found->second;
}

void SimulatedLibrary::SetText(std::string_view entry, std::string text) {
    std::lock_guard lock(mutex_);
    texts_.insert_or_assign(std::string(entry), std::move(text));
}

int SimulatedLibrary::LogCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(log_.size());
}

void SimulatedLibrary::LogLine(int index, char* text, int size) const {
    if (!text || size <= 0) return;
    std::lock_guard lock(mutex_);
    text[0] = '\0';
    if (index < 0 || static_cast<std::size_t>(index) >= log_.size()) return;
    const std::string& line = log_[static_cast<std::size_t>(index)];
    // One byte is kept for the terminator: size 5 cuts "ra_move_pause()" to "ra_m".
    const std::size_t length = std::min(line.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(text, line.data(), length);
    text[length] = '\0';
}

void SimulatedLibrary::Reset() {
    std::lock_guard lock(mutex_);
    log_.clear();
    answers_.clear();
    texts_.clear();
}

int CountSetBits(const int* words, int count) {
    int bits = 0;
    // std::popcount takes only unsigned types, hence the cast; a word of -1 counts 32 bits.
    for (int i = 0; words && i < count; ++i) bits += std::popcount(static_cast<unsigned>(words[i]));
    return bits;
}

long SumOfBytes(const unsigned char* bytes, int count) {
    long sum = 0;
    for (int i = 0; bytes && i < count; ++i) sum += bytes[i];
    return sum;
}

}  // namespace drv
