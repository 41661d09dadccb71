/*
 * Streams a text file through two buffers: ReadRaw appends file bytes to raw_, Produce moves them
 * to window_, leaving out stream glue when joining, and the reading methods consume window_ from
 * at_. When the window runs out they call Fill, which counts the breaks already passed, drops the
 * consumed text and asks for more. Open has to succeed before there is anything to read.
 */
#include "commands/formats/io/TextFileStream.h"

#include <algorithm>
#include <limits>

#include "commands/formats/io/FileBytes.h"

namespace kestrix {

namespace {

// Few reads for a document of tens of megabytes, and nothing to speak of beside its items.
constexpr size_t kStreamPiece = size_t{64} << 10;

bool StreamIsBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// The size is compared first so that the subtraction after it cannot wrap on data shorter than the
// glue.
std::optional<size_t> StreamGlueEnd(std::string_view data, size_t p) {
    if (data.size() < kStreamGlue.size() || p > data.size() - kStreamGlue.size() ||
        data.compare(p, kStreamGlue.size(), kStreamGlue) != 0)
        return std::nullopt;
    // Offset 10 lies past the start of the "stream" inside the glue's own "endstream", so the
    // search cannot find that one. The last start tried is p + 110, and 8 bytes more give p + 118,
    // which is kStreamGlueReach.
    const size_t from = p + 10;
    for (size_t at = from; at <= from + 100 && at + 6 <= data.size(); ++at)
        if (data.compare(at, 6, "stream") == 0) return std::min(at + 8, data.size());
    return std::min(p + kStreamGlueReach, data.size());
}

TextFileStream::TextFileStream() = default;
TextFileStream::~TextFileStream() = default;

int TextFileStream::Open(const std::string& path, bool joinStreams) {
    auto file = std::make_unique<FileDescriptor>(path);
    if (!file->IsOpen()) return 0;
    // All checks run on locals, so a failed Open leaves the file opened before, and its position,
    // as they were.
    const std::optional<size_t> size = file->RegularSize();
    if (!size || *size > std::numeric_limits<uint32_t>::max()) return 0;
    file_ = std::move(file);
    join_ = joinStreams;
    failed_ = false;
    length_ = static_cast<uint32_t>(*size);
    unread_ = *size;
    raw_.clear();
    window_.clear();
    rawAt_ = at_ = counted_ = 0;
    base_ = feeds_ = returns_ = 0;
    last_ = '\0';
    return 1;
}

bool TextFileStream::ReadRaw() {
    if (unread_ == 0 || !file_) return false;
    raw_.erase(0, rawAt_);
    rawAt_ = 0;
    const size_t old = raw_.size();
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(unread_, kStreamPiece));
    raw_.resize(old + piece);
    const ssize_t got = file_->Read(raw_.data() + old, piece);
    raw_.resize(old + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    if (got <= 0) {
        // Shorter than when it was opened, or unreadable: the text ends here.
        failed_ = true;
        // Zero tells the loops in Produce and Fill that nothing more will come; otherwise they
        // would repeat the failed read endlessly.
        unread_ = 0;
        return false;
    }
    unread_ -= static_cast<uint64_t>(got);
    return true;
}

void TextFileStream::Produce() {
    if (!join_) {
        if (rawAt_ == raw_.size() && !ReadRaw()) return;
        window_.append(raw_, rawAt_);
        raw_.clear();
        rawAt_ = 0;
        return;
    }
    // Glue is recognised only with its whole reach in view (or the file's end).
    const size_t target = window_.size() + kStreamPiece;
    while (window_.size() < target) {
        // With fewer than 118 bytes in view, glue cut by the end of a piece would pass as plain
        // text, so more is read first.
        if (raw_.size() - rawAt_ < kStreamGlueReach && unread_ > 0) {
            ReadRaw();
            continue;
        }
        if (rawAt_ == raw_.size()) return;
        // Glue can only start at a CR, so everything before the next one is copied in one go.
        const size_t glue = raw_.find(kStreamGlue[0], rawAt_);
        const size_t plain = glue == std::string::npos ? raw_.size() : glue;
        window_.append(raw_, rawAt_, plain - rawAt_);
        rawAt_ = plain;
        if (plain == raw_.size() || (raw_.size() - rawAt_ < kStreamGlueReach && unread_ > 0)) continue;
        if (const auto end = StreamGlueEnd(raw_, rawAt_)) {
            rawAt_ = *end;
        } else {
            // A CR that starts no glue is ordinary text; passing it alone lets the search go on
            // right behind it.
            window_.push_back(raw_[rawAt_]);
            ++rawAt_;
        }
    }
}

// Counts only the stretch from counted_ to at_, so repeated calls count no break twice. It has to
// run before Fill erases that text.
void TextFileStream::CountBreaks() {
    for (size_t i = counted_; i < at_; ++i) {
        feeds_ += window_[i] == '\n';
        returns_ += window_[i] == '\r';
    }
    if (at_ > counted_) last_ = window_[at_ - 1];
    counted_ = at_;
}

bool TextFileStream::Fill(size_t wanted) {
    // Repeats because a single piece can bring fewer bytes than wanted. Adding at_ to base_ as the
    // consumed text goes keeps Position unchanged.
    while (window_.size() - at_ < wanted && (unread_ > 0 || rawAt_ < raw_.size())) {
        CountBreaks();
        window_.erase(0, at_);
        base_ += at_;
        at_ = counted_ = 0;
        Produce();
    }
    return window_.size() > at_;
}

int TextFileStream::ReadLine(std::string& text) {
    text.clear();
    for (;;) {
        if (at_ == window_.size() && !Fill(1)) return 0;
        if (!StreamIsBreak(window_[at_])) break;
        ++at_;
    }
    for (;;) {
        const auto begin = window_.begin() + static_cast<std::ptrdiff_t>(at_);
        const auto stop = std::find_if(begin, window_.end(), StreamIsBreak);
        // A line may span several windows, so its parts are collected here until a break or the
        // end of the text.
        text.append(begin, stop);
        at_ += static_cast<size_t>(stop - begin);
        if (stop != window_.end()) {
            ++at_;  // past the break
            return 1;
        }
        if (!Fill(1)) return 0;
    }
}

// The count is in bytes of the text handed out; glue left out by joining is not part of it.
void TextFileStream::Advance(uint64_t count) {
    while (count > 0 && (at_ < window_.size() || Fill(1))) {
        const size_t step = static_cast<size_t>(std::min<uint64_t>(count, window_.size() - at_));
        at_ += step;
        count -= step;
    }
}

void TextFileStream::AdvancePast(char c) {
    while (at_ < window_.size() || Fill(1)) {
        const size_t found = window_.find(c, at_);
        if (found != std::string::npos) {
            at_ = found + 1;
            return;
        }
        at_ = window_.size();
    }
}

std::string TextFileStream::Take(uint64_t count) {
    std::string bytes;
    // Bounded by the rest of the file's length, so an oversized count does not reserve memory for
    // bytes that cannot come.
    bytes.reserve(static_cast<size_t>(std::min<uint64_t>(count, length_ > Position() ? length_ - Position() : 0)));
    while (count > 0 && (at_ < window_.size() || Fill(1))) {
        const size_t step = static_cast<size_t>(std::min<uint64_t>(count, window_.size() - at_));
        bytes.append(window_, at_, step);
        at_ += step;
        count -= step;
    }
    return bytes;
}

std::string_view TextFileStream::Peek(size_t count) {
    count = std::min(count, kStreamGlueReach);
    // May erase and refill the window, which is why an earlier view does not survive this call.
    Fill(count);
    return std::string_view(window_).substr(at_, count);
}

// The break that ended the last line is not counted. After reading "b" from "a\nb\n" there are two
// feeds, one is taken off, and the result is 2.
int TextFileStream::LineNumber() {
    CountBreaks();
    const uint64_t feeds = feeds_ - (last_ == '\n' ? 1 : 0);
    const uint64_t returns = returns_ - (last_ == '\r' ? 1 : 0);
    return 1 + static_cast<int>(feeds > 0 ? feeds : returns);
}

}  // namespace kestrix
