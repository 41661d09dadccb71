#pragma once
// The inside of the simulated outside controller libraries (libkmx40ra.so, libkmx50ls.so): a log
// of every call as one line "name(arguments)" and a table of answers set by the tests. Each
// library holds one, behind a lock, since a test may call it from several threads.
#include <cstdint>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace drv {

class SimulatedLibrary {
public:
    // Logs the call and answers what was set for the entry (0 unless set).
    template <class... Args>
    int Call(const char* entry, Args... args) {
        std::ostringstream line;
        line << entry << '(';
        [[maybe_unused]] const char* separator = "";
        ((line << separator << args, separator = ","), ...);
        line << ')';
        Log(line.str());
        return Answer(entry);
    }

    void Log(std::string line);
    int Answer(std::string_view entry, int fallback = 0) const;
    void SetAnswer(std::string_view entry, int value);
    // Sets or clears the mask's bits in an answer.
    void SwitchBits(std::string_view entry, int mask, bool on);
    // Texts kept beside the answers (the names of a simulated controller's files), cleared with them;
    // empty when not set.
    std::string Text(std::string_view entry) const;
    void SetText(std::string_view entry, std::string text);
    int LogCount() const;
    // Line index copied into text, cut to size - 1 bytes and terminated; empty for another index.
    void LogLine(int index, char* text, int size) const;
    void Reset();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
    std::map<std::string, int, std::less<>> answers_;
    std::map<std::string, std::string, std::less<>> texts_;
};

// Set bits of the first count words, a short witness of a bitmap's content in the log.
int CountSetBits(const int* words, int count);
// The sum of the first count bytes.
long SumOfBytes(const unsigned char* bytes, int count);

}  // namespace drv

// The test entries of a simulated library: <prefix>sim_set_answer, _log_count, _log_line, _reset.
#define SIMULATED_LIBRARY_CONTROL(prefix, library)                                                                     \
    extern "C" __attribute__((visibility("default"))) void prefix##sim_set_answer(const char* entry, int value) {      \
        (library).SetAnswer(entry ? entry : "", value);                                                                \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) int prefix##sim_log_count(void) { return (library).LogCount(); } \
    extern "C" __attribute__((visibility("default"))) void prefix##sim_log_line(int index, char* text, int size) {     \
        (library).LogLine(index, text, size);                                                                          \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) void prefix##sim_reset(void) { (library).Reset(); }
