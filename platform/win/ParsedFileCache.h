#pragma once
// Parsed documents of the files read last, for files that are read far more often than they
// change. A parse is reused only while the file's bytes are exactly the ones it came from:
// comparing the bytes rather than time stamps makes a change by another process visible at the
// next read however soon it follows, and a small file is read much faster than it is parsed.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace win::detail {

template <typename Document>
class ParsedFileCache {
public:
    explicit ParsedFileCache(size_t capacity) : capacity_(capacity) {}

    std::shared_ptr<const Document> Parsed(const std::string& file, const std::string& bytes) {
        {
            std::lock_guard lock(mutex_);
            for (const Item& item : items_)
                if (item.file == file && item.bytes == bytes) return item.document;
        }
        auto document = std::make_shared<const Document>(Document::Parse(bytes));
        std::lock_guard lock(mutex_);
        std::erase_if(items_, [&](const Item& item) { return item.file == file; });
        if (items_.size() >= capacity_) items_.pop_back();
        items_.insert(items_.begin(), Item{file, bytes, document});
        return document;
    }

private:
    struct Item {
        std::string file;
        std::string bytes;
        std::shared_ptr<const Document> document;
    };
    size_t capacity_;
    std::mutex mutex_;
    std::vector<Item> items_;  // most recently parsed first
};

}  // namespace win::detail
