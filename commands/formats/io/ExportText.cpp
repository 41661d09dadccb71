#include "commands/formats/io/ExportText.h"

#include <algorithm>

#include "platform/win/FileDescriptor.h"

namespace kestrix {

namespace {

// Large enough that the writes cost little beside the text's making, small enough to stay in
// the cache and to come from the heap's kept memory.
constexpr std::size_t kBlockBytes = 64 * 1024;
static_assert(ExportText::kLargestRoom <= kBlockBytes);

}  // namespace

ExportText::ExportText(int fd) : block_(new char[kBlockBytes]), fd_(fd) {
    at_ = block_.get();
    end_ = at_ + kBlockBytes;
}

ExportText::ExportText(std::string& whole) : block_(new char[kBlockBytes]), whole_(&whole) {
    at_ = block_.get();
    end_ = at_ + kBlockBytes;
}

ExportText::~ExportText() = default;

void ExportText::Flush() {
    const std::string_view held(block_.get(), static_cast<std::size_t>(at_ - block_.get()));
    at_ = block_.get();
    if (whole_) {
        whole_->append(held);
    } else if (error_ == 0) {
        error_ = win::WriteAll(fd_, held);
    }
}

void ExportText::AppendLong(std::string_view bytes) {
    while (!bytes.empty()) {
        if (at_ == end_) Flush();
        const std::size_t part = std::min(bytes.size(), static_cast<std::size_t>(end_ - at_));
        at_ = std::char_traits<char>::copy(at_, bytes.data(), part) + part;
        bytes.remove_prefix(part);
    }
}

int ExportText::Finish() {
    Flush();
    return error_;
}

}  // namespace kestrix
