#include "platform/storage/StorageDocument.h"

#include <cstdio>
#include <system_error>

#include "platform/storage/StorageResult.h"

namespace storage {

StorageDocument::StorageDocument(std::unique_ptr<CompoundFile> file, bool transacted, std::u16string displayName,
                                 bool deleteOnRelease)
    : file_(std::move(file)), transacted_(transacted), displayName_(std::move(displayName)),
      deleteOnRelease_(deleteOnRelease) {}

StorageDocument::~StorageDocument() {
    const std::filesystem::path path = file_->Path();
    if (!transacted_ && !deleteOnRelease_) CommitOnRelease();
    file_.reset();  // unlocks the file
    if (deleteOnRelease_) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
}

HRESULT StorageDocument::Commit() {
    if (IsReadOnly()) return S_OK;
    return ReportStatus(file_->Commit());
}

HRESULT StorageDocument::CommitIfDirect() { return transacted_ ? S_OK : Commit(); }

HRESULT StorageDocument::Revert() {
    if (!transacted_) return S_OK;
    return ReportStatus(file_->Revert());
}

void StorageDocument::RootReleased() {
    if (!transacted_ && !deleteOnRelease_) CommitOnRelease();
}

void StorageDocument::CommitOnRelease() {
    if (IsReadOnly() || !file_->IsModified()) return;
    if (Status committed = file_->Commit(); !committed) {
        std::fprintf(stderr, "storage: the changes to a compound file were lost: %s\n",
                     committed.error().message.c_str());
    }
}

std::shared_ptr<void> StorageDocument::ClaimElement(const Entry& entry) {
    std::erase_if(openElements_, [](const auto& item) { return item.second.expired(); });
    if (IsElementOpen(entry)) return nullptr;
    auto token = std::make_shared<int>(0);
    openElements_[&entry] = token;
    return token;
}

bool StorageDocument::IsElementOpen(const Entry& entry) const {
    const auto found = openElements_.find(&entry);
    return found != openElements_.end() && !found->second.expired();
}

}  // namespace storage
