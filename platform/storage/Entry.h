#pragma once
// An element of a compound file in memory: a stream or a storage, with the metadata the format
// keeps for it. Elements of one file share an EditState, which says whether the file may be
// changed and whether it was. An element removed from its storage (destroyed, replaced, or thrown
// away by a revert) is "reverted": every later call on it fails with Errc::Reverted, as callers
// that still hold it expect.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/storage/CfbFormat.h"
#include "platform/storage/StorageError.h"

namespace storage {

enum class EntryType { Storage, Stream };

struct EditState {
    bool readOnly = false;
    bool modified = false;
};

// The metadata the format keeps beside the name. Times are FILETIME values (100 ns units since
// 1601-01-01 UTC); the format keeps them for storages only.
struct EntryMetadata {
    cfb::Clsid clsid{};
    std::uint32_t stateBits = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t modifiedTime = 0;
};

struct EntryInfo {
    std::u16string name;
    EntryType type = EntryType::Stream;
    std::uint64_t size = 0;  // streams only
    EntryMetadata metadata;
};

// The current time as a FILETIME value.
std::uint64_t CurrentFileTime();

class Entry {
public:
    virtual ~Entry() = default;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    EntryType Type() const { return type_; }
    const std::u16string& Name() const { return name_; }
    const EntryMetadata& Metadata() const { return metadata_; }
    bool IsReverted() const { return reverted_; }
    bool IsReadOnly() const { return state_->readOnly; }
    virtual EntryInfo Info() const;

    Status SetClsid(const cfb::Clsid& clsid);
    // Changes the bits selected by mask.
    Status SetStateBits(std::uint32_t bits, std::uint32_t mask);
    // Zero leaves a time as it is.
    Status SetTimes(std::uint64_t creationTime, std::uint64_t modifiedTime);

    // Ok while the element is alive; Reverted once it was removed from its storage.
    Status CheckAlive() const;
    // Ok when the element may be changed (alive, and the file is not read-only).
    Status CheckWritable() const;

protected:
    Entry(EntryType type, std::u16string name, EntryMetadata metadata, std::shared_ptr<EditState> state)
        : type_(type), name_(std::move(name)), metadata_(metadata), state_(std::move(state)) {}

    void MarkModified() { state_->modified = true; }
    const std::shared_ptr<EditState>& State() const { return state_; }

private:
    friend class StorageEntry;  // renames its elements and reverts the ones it lets go

    EntryType type_;
    std::u16string name_;
    EntryMetadata metadata_;
    std::shared_ptr<EditState> state_;
    bool reverted_ = false;
};

}  // namespace storage
