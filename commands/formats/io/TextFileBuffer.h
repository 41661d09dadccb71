#pragma once
// A whole file read into memory in one go, then handed out line by line or as raw bytes. The
// Illustrator reader checks and reads its files through it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kestrix {

class TextFileBuffer {
public:
    TextFileBuffer() = default;
    virtual ~TextFileBuffer() = default;
    TextFileBuffer(const TextFileBuffer&) = delete;
    TextFileBuffer& operator=(const TextFileBuffer&) = delete;

    // Reads the file into the buffer: 1 on success, 0 when it does not open (the previous buffer
    // stays), cannot be read, or holds 4 GiB or more (the length is 32-bit).
    int Open(const std::string& path);
    // The next non-empty line without its break: 1 when a line break ended it, 0 for the last line
    // of a file without a final break and for no line at all (then the text is empty).
    int ReadLine(std::string& text);
    // Copies up to count bytes from the position and returns how many were copied.
    uint32_t ReadBytes(void* destination, uint32_t count);
    // Frees the buffer.
    void Close();
    // Moves the position forward by up to count bytes, never past the end.
    void Advance(uint64_t count);
    // Replaces the buffer by the bytes; the position goes back to 0.
    void Assign(std::string_view bytes);

    uint32_t Length() const { return length_; }
    uint32_t Position() const { return position_; }
    const char* Data() const { return buffer_.get(); }

private:
    std::unique_ptr<char[]> buffer_;
    uint32_t length_ = 0;
    uint32_t position_ = 0;
};

}  // namespace kestrix
