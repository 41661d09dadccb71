#pragma once
// A text file as the drawing readers and the controller program writers use it: written line
// feeds become CR LF on disk (controllers and Windows tools read these files), and CR LF reads
// back as a single line feed.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace shell {

class TextFile {
public:
    enum class Mode { Read, Write, Append };

    TextFile() = default;
    // Opens the file; throws std::system_error when it cannot be opened.
    TextFile(const std::filesystem::path& path, Mode mode);

    // Returns false when the file cannot be opened (a file already open is closed first).
    bool Open(const std::filesystem::path& path, Mode mode);
    // Flushes and closes; throws std::system_error when the data cannot be written.
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // Writes the text with every line feed stored as CR LF; throws std::system_error on failure.
    void WriteString(std::string_view text);

    // Reads one line without its line end. Returns false at the end of the file when nothing
    // was read.
    bool ReadString(std::string& line);
    // The next character, with CR LF read as one line feed; EOF at the end of the file.
    int ReadChar();
    // The next byte as stored, a carriage return included; EOF at the end of the file.
    int ReadByte();

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::filesystem::path path_;
};

}  // namespace shell
