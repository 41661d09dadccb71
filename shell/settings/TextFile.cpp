/*
 * Wraps a C stream and translates line ends by hand, so ReadByte can still see the carriage
 * returns that ReadChar and ReadString fold away. The object owns one stream at a time and
 * remembers its path for error messages. Buffered data may fail to reach the disk as late as the
 * closing, and the destructor closes without reporting, so a writer must call Close to learn of
 * it.
 */
#include "shell/settings/TextFile.h"

#include <cerrno>
#include <system_error>

namespace shell {

namespace {

const char* OpenModeText(TextFile::Mode mode) {
    switch (mode) {
    case TextFile::Mode::Read:
        return "rb";
    case TextFile::Mode::Write:
        return "wb";
    case TextFile::Mode::Append:
        return "ab";
    }
    return "rb";
}

[[noreturn]] void ThrowFileError(const std::filesystem::path& path, const char* what) {
    // A stdio call may fail without setting errno. EIO stands in then, as error code 0 would read
    // as success. Callers clear errno first so that no stale code is reported.
    const int error = errno != 0 ? errno : EIO;
    throw std::system_error(error, std::generic_category(), std::string(what) + " " + path.string());
}

}  // namespace

TextFile::TextFile(const std::filesystem::path& path, Mode mode) {
    if (!Open(path, mode)) ThrowFileError(path, "cannot open");
}

bool TextFile::Open(const std::filesystem::path& path, Mode mode) {
    // The old stream is closed before the new one opens, so its buffered data is written out even
    // when both name the same file.
    file_.reset();
    path_ = path;
    file_.reset(std::fopen(path.c_str(), OpenModeText(mode)));
    return file_ != nullptr;
}

void TextFile::Close() {
    if (!file_) return;
    // Ownership is given up first: the stream is then closed exactly once, and the object counts
    // as closed even when this throws.
    std::FILE* file = file_.release();
    errno = 0;
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    if (!flushed || !closed) ThrowFileError(path_, "cannot write");
}

void TextFile::WriteString(std::string_view text) {
    if (!file_) {
        errno = EBADF;
        ThrowFileError(path_, "file not open for writing:");
    }
    errno = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t lineFeed = text.find('\n', start);
        // Without a further line feed, substr cuts the huge length down to the rest of the text.
        // "a\n" writes "a" and CR LF, then an empty part, and ends.
        const std::string_view part = text.substr(start, lineFeed - start);
        bool written = std::fwrite(part.data(), 1, part.size(), file_.get()) == part.size();
        if (written && lineFeed != std::string_view::npos) written = std::fwrite("\r\n", 1, 2, file_.get()) == 2;
        if (!written) ThrowFileError(path_, "cannot write");
        if (lineFeed == std::string_view::npos) break;
        start = lineFeed + 1;
    }
}

int TextFile::ReadChar() {
    if (!file_) return EOF;
    const int c = std::fgetc(file_.get());
    if (c != '\r') return c;
    const int next = std::fgetc(file_.get());
    if (next == '\n') return '\n';
    // The byte after a lone carriage return goes back to the stream, so the next ReadChar or
    // ReadByte gets it.
    if (next != EOF) std::ungetc(next, file_.get());
    return c;
}

int TextFile::ReadByte() { return file_ ? std::fgetc(file_.get()) : EOF; }

bool TextFile::ReadString(std::string& line) {
    line.clear();
    int c = ReadChar();
    // Only an immediate end of file gives false: an empty line and a last line without a line feed
    // both count as read.
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        line += static_cast<char>(c);
        c = ReadChar();
    }
    return true;
}

}  // namespace shell
