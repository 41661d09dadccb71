// libFuzzer entry: the input is a whole compound file. It is opened as the document readers open
// one, by the file layer and through IStorage, and every stream is read; a file that reads is then
// saved once with a stream added and must read back with the same elements and bytes.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/ErrorInfo.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/Storage.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Fault;
using storage::CompoundFile;
using storage::EntryType;
using storage::StorageEntry;
using storage::StreamEntry;

// The element names from the root down to an element; names may hold any character, so a path
// is kept as its names rather than joined.
using ElementPath = std::vector<std::u16string>;

// What must survive a save for one element. Storages leave bytes empty, so both kinds can be
// compared field by field in the same way.
struct Element {
    EntryType type = EntryType::Stream;
    storage::cfb::Clsid clsid{};
    std::uint32_t stateBits = 0;
    Bytes bytes;  // streams only
};
using Contents = std::map<ElementPath, Element>;

std::string Describe(const ElementPath& path) {
    std::string text;
    for (const auto& name : path) {
        text += '/';
        for (const char16_t c : name) text += c < 0x80 && c >= 0x20 ? static_cast<char>(c) : '?';
    }
    return text.empty() ? "/" : text;
}

// Every element below the root with its bytes; nothing when a stream cannot be read.
std::optional<Contents> ReadEverything(const CompoundFile& file) {
    Contents contents;
    // An explicit stack replaces recursion, so deep nesting in the input costs heap rather than
    // call stack. The visiting order does not matter because the results go into a sorted map.
    std::vector<std::pair<ElementPath, std::shared_ptr<StorageEntry>>> storages{{{}, file.Root()}};
    while (!storages.empty()) {
        // The entry is moved out before the pop because the loop below pushes onto the same
        // vector.
        auto [path, storage] = std::move(storages.back());
        storages.pop_back();
        if (storage->List().size() != storage->ChildEntries().size()) Fault("List disagrees with the elements");
        for (const auto& [key, entry] : storage->ChildEntries()) {
            ElementPath childPath = path;
            childPath.push_back(entry->Name());
            Element element{entry->Type(), entry->Metadata().clsid, entry->Metadata().stateBits, {}};
            if (entry->Type() == EntryType::Storage) {
                storages.emplace_back(childPath, std::static_pointer_cast<StorageEntry>(entry));
            } else {
                auto stream = std::static_pointer_cast<StreamEntry>(entry);
                auto bytes = stream->ReadAll();
                // One unreadable stream discards the whole result, so a partial listing is never
                // used as the expected contents.
                if (!bytes) return std::nullopt;
                if (bytes->size() != stream->Size()) Fault("a stream read other than its size: " + Describe(childPath));
                // A read from the middle agrees with the whole.
                if (bytes->size() > 2) {
                    // Starting at offset 1 makes the read unaligned. For 5 bytes it asks for 2 and
                    // compares them with bytes 1 and 2 of the whole.
                    Bytes middle(bytes->size() / 2);
                    auto got = stream->Read(1, middle);
                    if (!got || *got != middle.size() || !std::equal(middle.begin(), middle.end(), bytes->begin() + 1))
                        Fault("a partial read disagrees with the whole stream: " + Describe(childPath));
                }
                element.bytes = std::move(*bytes);
            }
            // The full path is the key, so a failed insertion means two siblings have the same
            // name.
            if (!contents.emplace(childPath, std::move(element)).second) Fault("an element is listed twice");
        }
    }
    return contents;
}

// The same file through IStorage: every element it enumerates is opened and read, and must agree
// with what the file layer read.
void ReadThroughStorage(IStorage* storage, const ElementPath& path, const std::optional<Contents>& expected,
                        int depth) {
    // The root call passes 0 and each level adds one, so this bounds the recursion as well as
    // checking the reader's nesting limit.
    if (depth > 300) Fault("storages nest deeper than the reader allows");
    com::ComPtr<IEnumSTATSTG> elements;
    // A refusal to enumerate is an accepted outcome for damaged input, not a fault.
    if (FAILED(storage->EnumElements(0, nullptr, 0, elements.Put())) || !elements) return;
    STATSTG stat{};
    while (elements->Next(1, &stat, nullptr) == S_OK) {
        // The enumerator hands over ownership of the name, so it is copied before being freed,
        // once per element.
        const std::u16string name = stat.pwcsName ? std::u16string(stat.pwcsName) : std::u16string();
        CoTaskMemFree(stat.pwcsName);
        ElementPath childPath = path;
        childPath.push_back(name);
        const Element* known = nullptr;
        // When the file layer could not read everything there is nothing to compare with. The walk
        // still runs, and each stream's length is still checked against its Stat size. The lookup
        // below relies on Fault not returning, since it dereferences the iterator right after.
        if (expected) {
            const auto found = expected->find(childPath);
            if (found == expected->end())
                Fault("IStorage lists an element the file layer does not: " + Describe(childPath));
            known = &found->second;
        }
        if (stat.type == STGTY_STREAM) {
            com::ComPtr<IStream> stream;
            // COM requires exclusive sharing when opening an element inside a storage. A stream
            // that will not open is passed over and the enumeration goes on.
            if (FAILED(storage->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put())))
                continue;
            const Bytes bytes = com::ReadAllBytes(stream.Get());
            if (known && bytes != known->bytes) Fault("IStorage reads other bytes: " + Describe(childPath));
            if (bytes.size() != stat.cbSize.QuadPart) Fault("a stream's Stat size differs from its bytes");
        } else if (stat.type == STGTY_STORAGE) {
            com::ComPtr<IStorage> child;
            if (FAILED(storage->OpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                            child.Put())))
                continue;
            ReadThroughStorage(child.Get(), childPath, expected, depth + 1);
        }
    }
}

// Together the checks mean that after equals before plus the added path: every old element is
// found unchanged, the count grows by exactly one, and the added path is present. With 3 elements
// before, 4 must follow. This holds only if the added path was absent from before, which the
// caller ensures.
void ExpectSameElements(const Contents& before, const Contents& after, const ElementPath& added) {
    for (const auto& [path, element] : before) {
        const auto found = after.find(path);
        if (found == after.end()) Fault("saving lost an element: " + Describe(path));
        const Element& saved = found->second;
        if (saved.type != element.type || saved.bytes != element.bytes || saved.clsid != element.clsid ||
            saved.stateBits != element.stateBits)
            Fault("saving changed an element: " + Describe(path));
    }
    if (after.size() != before.size() + 1 || !after.contains(added)) Fault("saving added other elements");
}

const std::filesystem::path& InputFile() {
    // Created on the first call and kept for the life of the process, so each input overwrites the
    // same file.
    static const std::filesystem::path file = fuzz_support::UniqueFile(".uxp");
    return file;
}

// Sample files as this library writes them: small and large streams, nested storages, both
// versions, and an empty file.
std::vector<Bytes> MakeSeeds() {
    std::vector<Bytes> seeds;
    const auto path = fuzz_support::UniqueFile(".uxp");
    // The i / 512 term makes successive 512-byte blocks differ. Since 512 * 7 is a multiple of
    // 256, the first term alone would repeat in every block, and swapped sectors would go
    // unnoticed. With seed 1, byte 0 is 1 and byte 512 is 2.
    const auto pattern = [](std::size_t size, std::uint8_t seed) {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 512);
        return bytes;
    };
    // Two versions, each flat and nested, give four seeds; the empty file below makes five. The
    // stream sizes fall on both sides of the format's usual 4096-byte cutoff for small streams, so
    // both kinds of allocation occur.
    for (const std::uint16_t version : {3, 4}) {
        for (const bool nested : {false, true}) {
            auto file = CompoundFile::Create(path, storage::CreateMode::ReplaceExisting, version);
            if (!file) Fault("cannot write a seed: " + file.error().message);
            (void)(*file)->WriteStream(u"UX", pattern(100, 1));
            (void)(*file)->WriteStream(u"Big", pattern(nested ? 5000 : 9000, 2));
            if (nested) {
                (void)(*file)->WriteStream(u"S/Inner", pattern(10, 3));
                (void)(*file)->WriteStream(u"S/T/Deeper", pattern(700, 4));
                (void)(*file)->WriteStream(u"S/\u0001Info", pattern(0, 5));
            }
            if (!(*file)->Commit()) Fault("cannot write a seed");
            // Lets go of the compound file before its bytes are read back through an ordinary
            // stream.
            file->reset();
            std::ifstream in(path, std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    {
        // Nothing is written before the commit, so this seed has no elements below the root. The
        // block ends the object's life before the file is read.
        auto file = CompoundFile::Create(path);
        if (!file || !(*file)->Commit()) Fault("cannot write a seed");
    }
    std::ifstream in(path, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto& path = InputFile();
    fuzz_support::WriteFile(path, {data, size});
    const std::u16string name = path.u16string();
    (void)StgIsStorageFile(name.c_str());

    // Stays empty when the file does not open or one of its streams cannot be read. That state
    // turns off the comparison with IStorage and ends the run before the save.
    std::optional<Contents> contents;
    {
        // The enclosing block closes this read-only file before IStorage opens the same path.
        auto file = CompoundFile::Open(path, storage::OpenMode::ReadOnly);
        if (file) {
            contents = ReadEverything(**file);
            (void)(*file)->List();
        } else if (file.error().code != storage::Errc::InvalidHeader && file.error().code != storage::Errc::Corrupt) {
            Fault("a damaged file gave another error: " + file.error().message);
        }
    }
    {
        com::ComPtr<IStorage> storage;
        if (SUCCEEDED(
                StgOpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, storage.Put()))) {
            // The contents are passed even when empty, so files the first reader rejects are still
            // walked if IStorage accepts them.
            ReadThroughStorage(storage.Get(), {}, contents, 0);
        }
        com::TakeErrorDescription();
    }
    if (!contents) return 0;

    // A file that reads must also save: the elements come back as they were, with the new one.
    const ElementPath added{u"FuzzMark"};
    {
        auto file = CompoundFile::Open(path, storage::OpenMode::ReadWrite);
        if (!file) Fault("a file that reads cannot be opened for writing: " + file.error().message);
        // An existing element of this name would break the rule that saving adds exactly one, so
        // such inputs stop here.
        if ((*file)->Root()->Find(added.front())) return 0;  // the name is taken
        if (auto written = (*file)->WriteStream(added.front(), fuzz_support::BytesOf("mark")); !written)
            Fault("cannot add a stream to a file that reads: " + written.error().message);
        // The commit must succeed before the block ends, because the check below opens the path
        // afresh and compares what is on disk rather than objects in memory.
        if (auto saved = (*file)->Commit(); !saved)
            Fault("a file that reads cannot be saved: " + saved.error().message);
    }
    auto file = CompoundFile::Open(path, storage::OpenMode::ReadOnly);
    if (!file) Fault("a saved file does not open: " + file.error().message);
    // The same reader produces both sides, so its own checks on sizes, partial reads and
    // duplicates also run on the saved file.
    const auto after = ReadEverything(**file);
    if (!after) Fault("a saved file does not read");
    ExpectSameElements(*contents, *after, added);
    return 0;
}
