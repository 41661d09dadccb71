#include "brisko/TapFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace brisko {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kChunk = std::size_t{1} << 20;
// Short pieces are copied in one fixed-size move, reading past their end into the next piece or
// the arena's padding and writing past it into the buffer's slack, which the next piece
// overwrites: a fixed-size copy is several times faster than one of a varying size.
constexpr std::size_t kFastCopy = 32;

// A text in the arena of the pieces.
struct Piece {
    std::size_t offset = 0;
    std::size_t size = 0;
};

// The pieces of the body's lines. A pixel's three lines are
//   "G0 X" x " Y" y " Z" zmax, "G1 X" x " Y" y " Z" zmin, and the first again,
// so each column gives "G0 X<x> Y" and "G1 X<x> Y", and each row "<y> Z<zmax>\r\n" and
// "<y> Z<zmin>\r\n".
class BodyPieces {
public:
    explicit BodyPieces(const Generation& generation) {
        for (int column = 0; column < generation.Width(); ++column) {
            const std::string& x = generation.ColumnText(column);
            rapidColumns_.push_back(Add("G0 X" + x + " Y"));
            feedColumns_.push_back(Add("G1 X" + x + " Y"));
            longestColumn_ = std::max(longestColumn_, rapidColumns_.back().size);
        }
        const std::string upper = " Z" + generation.Zmax() + std::string(kLineEnd);
        const std::string lower = " Z" + generation.Zmin() + std::string(kLineEnd);
        for (int row = 0; row < generation.Height(); ++row) {
            const std::string& y = generation.RowText(row);
            upperRows_.push_back(Add(y + upper));
            lowerRows_.push_back(Add(y + lower));
            longestRow_ = std::max({longestRow_, upperRows_.back().size, lowerRows_.back().size});
        }
        arena_.append(kFastCopy, '\0');
    }

    // The most bytes one pixel's lines take.
    std::size_t LongestPixel() const { return 3 * (longestColumn_ + longestRow_); }

    // Writes the pixel's three lines at `out`, with up to kFastCopy bytes of slack after them;
    // answers their end.
    char* Pixel(char* out, int column, int row) const {
        char* const first = out;
        out = Copy(out, rapidColumns_[static_cast<std::size_t>(column)]);
        out = Copy(out, upperRows_[static_cast<std::size_t>(row)]);
        const std::size_t firstLine = static_cast<std::size_t>(out - first);
        out = Copy(out, feedColumns_[static_cast<std::size_t>(column)]);
        out = Copy(out, lowerRows_[static_cast<std::size_t>(row)]);
        std::memcpy(out, first, firstLine);
        return out + firstLine;
    }

private:
    Piece Add(const std::string& text) {
        const Piece piece{arena_.size(), text.size()};
        arena_ += text;
        return piece;
    }
    char* Copy(char* out, const Piece& piece) const {
        const char* from = arena_.data() + piece.offset;
        if (piece.size <= kFastCopy)
            std::memcpy(out, from, kFastCopy);
        else
            std::memcpy(out, from, piece.size);
        return out + piece.size;
    }

    std::string arena_;
    std::vector<Piece> rapidColumns_, feedColumns_, upperRows_, lowerRows_;
    std::size_t longestColumn_ = 0, longestRow_ = 0;
};

// A buffer of about kChunk bytes handed to the sink whenever the next pixel might not fit.
class ChunkBuffer {
public:
    ChunkBuffer(const TapSink& sink, std::size_t longestPiece)
        : sink_(sink), buffer_(kChunk + longestPiece + kFastCopy), limit_(kChunk) {}

    char* Reserve() {
        if (used_ >= limit_) Flush();
        return buffer_.data() + used_;
    }
    void Commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
    void Append(std::string_view text) {
        if (used_ + text.size() > limit_) Flush();
        if (text.size() > limit_) {
            if (!error_) error_ = sink_(text.data(), text.size());
            return;
        }
        std::memcpy(buffer_.data() + used_, text.data(), text.size());
        used_ += text.size();
    }
    int Finish() {
        Flush();
        return error_;
    }
    bool Failed() const { return error_ != 0; }

private:
    void Flush() {
        if (used_ && !error_) error_ = sink_(buffer_.data(), used_);
        used_ = 0;
    }

    const TapSink& sink_;
    std::vector<char> buffer_;
    std::size_t limit_;
    std::size_t used_ = 0;
    int error_ = 0;
};

std::string HeaderText(std::string_view feed) {
    std::string text;
    for (const std::string_view line : {std::string_view("G0 Z0"), std::string_view("X0 Y0"), std::string_view("M3")})
        (text += line) += kLineEnd;
    ((text += "F") += feed) += kLineEnd;
    return text;
}

constexpr std::string_view kFooter = "G0 Z0\r\nX0 Y0\r\nM30\r\n";

void WriteBody(const Generation& generation, ChunkBuffer& buffer, const BodyPieces& pieces) {
    const ScanOrder order(generation.Direction(), generation.Width(), generation.Height());
    for (int line = 0; line < order.LineCount() && !buffer.Failed(); ++line) {
        for (int step = 0; step < order.LineLength(); ++step) {
            const auto [column, row] = order.PixelAt(line, step);
            if (!generation.Engraved(column, row)) continue;
            buffer.Commit(pieces.Pixel(buffer.Reserve(), column, row));
        }
    }
}

int WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace

int WriteTapText(const Generation& generation, std::string_view feed, const TapSink& sink) {
    const BodyPieces pieces(generation);
    const std::string header = HeaderText(feed);
    ChunkBuffer buffer(sink, pieces.LongestPixel());
    buffer.Append(header);
    WriteBody(generation, buffer, pieces);
    buffer.Append(kFooter);
    return buffer.Finish();
}

win::ReplaceResult SaveTapFile(const std::filesystem::path& file, const Generation& generation, std::string_view feed) {
    return win::ReplaceFileAtomically(file, [&](int fd) {
        return WriteTapText(generation, feed,
                            [fd](const char* data, std::size_t size) { return WriteAll(fd, data, size); });
    });
}

}  // namespace brisko
