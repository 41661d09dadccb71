#pragma once
// A storage element: named streams and storages, looked up case-insensitively and kept in the
// order the format sorts siblings in.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/Entry.h"
#include "platform/storage/EntryName.h"
#include "platform/storage/StreamEntry.h"

namespace storage {

// Storages nest at most this deep: deeper trees serve no document and would only let a damaged
// file exhaust the stack.
inline constexpr std::size_t kMaxStorageDepth = 256;

class StorageEntry final : public Entry {
public:
    using Children = std::map<std::u16string, std::shared_ptr<Entry>, EntryNameLess>;

    // depth: 0 for the root storage.
    StorageEntry(std::u16string name, EntryMetadata metadata, std::shared_ptr<EditState> state, std::size_t depth);
    ~StorageEntry() override;

    std::size_t Depth() const { return depth_; }
    const Children& ChildEntries() const { return children_; }
    std::vector<EntryInfo> List() const;
    // Null when no element has that name.
    std::shared_ptr<Entry> Find(std::u16string_view name) const;

    // FileNotFound when there is no element of that kind under that name.
    Result<std::shared_ptr<StreamEntry>> OpenStream(std::u16string_view name) const;
    Result<std::shared_ptr<StorageEntry>> OpenStorage(std::u16string_view name) const;

    // An existing element of that name is replaced (and reverted) when replaceExisting, otherwise
    // FileAlreadyExists.
    Result<std::shared_ptr<StreamEntry>> CreateStream(std::u16string_view name, bool replaceExisting);
    Result<std::shared_ptr<StorageEntry>> CreateStorage(std::u16string_view name, bool replaceExisting);
    // Removes an element with everything in it; whoever still holds it sees it reverted.
    Status Remove(std::u16string_view name);
    Status Rename(std::u16string_view oldName, std::u16string_view newName);

    // For the reader: adds an element read from a file; false when its name is already taken.
    bool AdoptLoadedChild(std::shared_ptr<Entry> child);
    // Marks this storage and everything below it reverted.
    void RevertTree();

private:
    Status PrepareNewChild(std::u16string_view name, bool replaceExisting);
    void Detach(Children::iterator child);
    void Touch();

    std::size_t depth_;
    Children children_;
};

}  // namespace storage
