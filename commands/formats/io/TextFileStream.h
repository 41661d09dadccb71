#pragma once
// A text file read in pieces and handed out line by line or as raw bytes, as TextFileBuffer hands
// out a whole file: an Illustrator document runs to tens of megabytes, of which only a window is
// held while its items are made. On request the stream glue of a document is left out on the way
// (JoinStreamData in AiImporter.h), so that the text handed out is that of the joined document.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrix {

class FileDescriptor;

// What ends an uncompressed stream object in a document.
inline constexpr std::string_view kStreamGlue = "\r\nendstream\r";
// How far past its start a piece of stream glue can reach.
inline constexpr size_t kStreamGlueReach = 118;

// Where copying resumes after stream glue starting at p, or nothing when no glue starts there: the
// glue, what follows up to the next "stream" (looked for within 100 positions) and 8 bytes from
// there. The data need reach only kStreamGlueReach bytes past p, or to the document's end.
std::optional<size_t> StreamGlueEnd(std::string_view data, size_t p);

class TextFileStream {
public:
    TextFileStream();
    ~TextFileStream();
    TextFileStream(const TextFileStream&) = delete;
    TextFileStream& operator=(const TextFileStream&) = delete;

    // 1 when the file opens as a regular file under 4 GiB (the length is 32-bit), else 0.
    int Open(const std::string& path, bool joinStreams);
    // The next non-empty line without its break: 1 when a line break ended it, 0 for the last line
    // of a file without a final break and for no line at all (then the text is empty).
    int ReadLine(std::string& text);
    // Moves the position forward by up to count bytes, never past the end.
    void Advance(uint64_t count);
    // Moves the position past the next byte c, or to the end.
    void AdvancePast(char c);
    // Up to count bytes from the position, which moves past them.
    std::string Take(uint64_t count);
    // Up to count (at most kStreamGlueReach) bytes from the position, which stays; valid until the
    // next call.
    std::string_view Peek(size_t count);

    uint64_t Position() const { return base_ + at_; }
    // The file's length (the joined text may be shorter).
    uint32_t Length() const { return length_; }
    // The 1-based line that ends just before the position: one more than the line feeds before
    // the last byte handed out, or than the carriage returns where there are none.
    int LineNumber();
    // Set when the file could not be read to the length it had when it was opened.
    bool Failed() const { return failed_; }

private:
    // Makes `wanted` bytes past the position available, or as many as are left; false when none is.
    bool Fill(size_t wanted);
    // Appends the next piece of the (joined) text to the window.
    void Produce();
    // Appends the next piece of the file to the raw bytes; false at the end.
    bool ReadRaw();
    void CountBreaks();

    std::unique_ptr<FileDescriptor> file_;
    bool join_ = false;
    bool failed_ = false;
    uint32_t length_ = 0;
    uint64_t unread_ = 0;
    std::string raw_;  // file bytes read but not yet in the window
    size_t rawAt_ = 0;
    std::string window_;
    size_t at_ = 0;
    uint64_t base_ = 0;  // the position of window_[0]
    size_t counted_ = 0;
    uint64_t feeds_ = 0;
    uint64_t returns_ = 0;
    char last_ = '\0';
};

}  // namespace kestrix
