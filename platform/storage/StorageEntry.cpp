#include "platform/storage/StorageEntry.h"

namespace storage {
namespace {

Error NotFound(std::u16string_view name, const char* kind) {
    return MakeError(Errc::FileNotFound, std::string("there is no ") + kind + " " + QuotedEntryName(name));
}

}  // namespace

StorageEntry::StorageEntry(std::u16string name, EntryMetadata metadata, std::shared_ptr<EditState> state,
                           std::size_t depth)
    : Entry(EntryType::Storage, std::move(name), metadata, std::move(state)), depth_(depth) {}

StorageEntry::~StorageEntry() {
    // Take the nested storages apart one level at a time, so that tearing down a deep tree
    // never recurses.
    std::vector<std::shared_ptr<Entry>> pending;
    for (auto& [name, child] : children_) pending.push_back(std::move(child));
    children_.clear();
    while (!pending.empty()) {
        std::shared_ptr<Entry> entry = std::move(pending.back());
        pending.pop_back();
        if (entry.use_count() == 1 && entry->Type() == EntryType::Storage) {
            auto& storage = static_cast<StorageEntry&>(*entry);
            for (auto& [name, child] : storage.children_) pending.push_back(std::move(child));
            storage.children_.clear();
        }
    }
}

std::vector<EntryInfo> StorageEntry::List() const {
    std::vector<EntryInfo> infos;
    infos.reserve(children_.size());
    for (const auto& [name, child] : children_) infos.push_back(child->Info());
    return infos;
}

std::shared_ptr<Entry> StorageEntry::Find(std::u16string_view name) const {
    const auto found = children_.find(name);
    return found == children_.end() ? nullptr : found->second;
}

Result<std::shared_ptr<StreamEntry>> StorageEntry::OpenStream(std::u16string_view name) const {
    if (Status alive = CheckAlive(); !alive) return alive.error();
    std::shared_ptr<Entry> entry = Find(name);
    if (!entry || entry->Type() != EntryType::Stream) return NotFound(name, "stream");
    return std::static_pointer_cast<StreamEntry>(entry);
}

Result<std::shared_ptr<StorageEntry>> StorageEntry::OpenStorage(std::u16string_view name) const {
    if (Status alive = CheckAlive(); !alive) return alive.error();
    std::shared_ptr<Entry> entry = Find(name);
    if (!entry || entry->Type() != EntryType::Storage) return NotFound(name, "storage");
    return std::static_pointer_cast<StorageEntry>(entry);
}

Status StorageEntry::PrepareNewChild(std::u16string_view name, bool replaceExisting) {
    if (Status writable = CheckWritable(); !writable) return writable;
    if (Status valid = ValidateEntryName(name); !valid) return valid;
    const auto existing = children_.find(name);
    if (existing == children_.end()) return {};
    if (!replaceExisting) {
        return MakeError(Errc::FileAlreadyExists, "an element " + QuotedEntryName(name) + " already exists");
    }
    Detach(existing);
    return {};
}

Result<std::shared_ptr<StreamEntry>> StorageEntry::CreateStream(std::u16string_view name, bool replaceExisting) {
    if (Status ready = PrepareNewChild(name, replaceExisting); !ready) return ready.error();
    auto stream = std::make_shared<StreamEntry>(std::u16string(name), EntryMetadata{}, State());
    children_.emplace(stream->Name(), stream);
    Touch();
    return stream;
}

Result<std::shared_ptr<StorageEntry>> StorageEntry::CreateStorage(std::u16string_view name, bool replaceExisting) {
    if (depth_ + 1 > kMaxStorageDepth) {
        return MakeError(Errc::InvalidFunction,
                         "storages cannot nest deeper than " + std::to_string(kMaxStorageDepth) + " levels");
    }
    if (Status ready = PrepareNewChild(name, replaceExisting); !ready) return ready.error();
    EntryMetadata metadata;
    metadata.creationTime = metadata.modifiedTime = CurrentFileTime();
    auto storage = std::make_shared<StorageEntry>(std::u16string(name), metadata, State(), depth_ + 1);
    children_.emplace(storage->Name(), storage);
    Touch();
    return storage;
}

Status StorageEntry::Remove(std::u16string_view name) {
    if (Status writable = CheckWritable(); !writable) return writable;
    const auto found = children_.find(name);
    if (found == children_.end()) return NotFound(name, "element");
    Detach(found);
    Touch();
    return {};
}

Status StorageEntry::Rename(std::u16string_view oldName, std::u16string_view newName) {
    if (Status writable = CheckWritable(); !writable) return writable;
    if (Status valid = ValidateEntryName(newName); !valid) return valid;
    const auto found = children_.find(oldName);
    if (found == children_.end()) return NotFound(oldName, "element");
    const auto clash = children_.find(newName);
    if (clash != children_.end() && clash != found) {
        return MakeError(Errc::FileAlreadyExists, "an element " + QuotedEntryName(newName) + " already exists");
    }
    auto node = children_.extract(found);
    node.key() = std::u16string(newName);
    node.mapped()->name_ = node.key();
    children_.insert(std::move(node));
    Touch();
    return {};
}

bool StorageEntry::AdoptLoadedChild(std::shared_ptr<Entry> child) {
    const std::u16string name = child->Name();
    return children_.emplace(name, std::move(child)).second;
}

void StorageEntry::RevertTree() {
    std::vector<Entry*> pending{this};
    while (!pending.empty()) {
        Entry* entry = pending.back();
        pending.pop_back();
        entry->reverted_ = true;
        if (entry->Type() == EntryType::Storage) {
            for (const auto& [name, child] : static_cast<StorageEntry*>(entry)->children_) {
                pending.push_back(child.get());
            }
        }
    }
}

void StorageEntry::Detach(Children::iterator child) {
    if (child->second->Type() == EntryType::Storage) {
        static_cast<StorageEntry&>(*child->second).RevertTree();
    } else {
        child->second->reverted_ = true;
    }
    children_.erase(child);
    MarkModified();
}

void StorageEntry::Touch() {
    metadata_.modifiedTime = CurrentFileTime();
    MarkModified();
}

}  // namespace storage
