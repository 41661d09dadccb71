#pragma once
// The text of an export on its way to its file. The writers append to one block of memory, and
// each time it fills, its bytes go to the file and the block takes the next ones: a drawing of
// hundreds of thousands of curves writes hundreds of megabytes, which held whole in a string
// doubled into fresh memory again and again and was faulted in anew by every export.
//
// The same text can be gathered into a string instead, for callers that want it whole.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kestrix {

class ExportText {
public:
    // The most that Room may ask for at once.
    static constexpr std::size_t kLargestRoom = 4096;

    // Into the file open for writing on `fd`.
    explicit ExportText(int fd);
    // Appended to `whole`.
    explicit ExportText(std::string& whole);
    ExportText(const ExportText&) = delete;
    ExportText& operator=(const ExportText&) = delete;
    ~ExportText();

    void Append(std::string_view bytes) {
        if (bytes.size() <= static_cast<std::size_t>(end_ - at_)) {
            at_ = std::char_traits<char>::copy(at_, bytes.data(), bytes.size()) + bytes.size();
            return;
        }
        AppendLong(bytes);
    }
    void Put(char c) { *Room(1) = c, ++at_; }
    // Where at least `bytes` (at most kLargestRoom) may be written directly; Advance then moves
    // past what was written.
    char* Room(std::size_t bytes) {
        if (static_cast<std::size_t>(end_ - at_) < bytes) Flush();
        return at_;
    }
    void Advance(char* end) { at_ = end; }

    // Hands on what the block holds: 0, or the errno of the first write to the file that failed
    // (what follows such a failure is dropped).
    int Finish();

private:
    void Flush();
    void AppendLong(std::string_view bytes);

    std::unique_ptr<char[]> block_;
    char* at_ = nullptr;
    char* end_ = nullptr;
    int fd_ = -1;
    std::string* whole_ = nullptr;
    int error_ = 0;
};

}  // namespace kestrix
