// IStorage / IStream over compound files, as the rest of the system calls them.
#include "platform/storage/Storage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/com/ErrorInfo.h"
#include "platform/storage/CompoundFile.h"
#include "tests/platform/storage/StorageTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using com::ComPtr;
using storage_test::Bytes;
using storage_test::PatternBytes;

// Used for files and for the elements inside them. STGM_CREATE lets the call replace something
// that already has the name.
constexpr DWORD kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kReadMode = STGM_READ | STGM_SHARE_EXCLUSIVE;
// Lacks STGM_CREATE, so a create call with this mode must fail when the name is taken.
constexpr DWORD kWriteMode = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

// Widens byte by byte, which gives the right name only for ASCII paths.
std::u16string Wide(const std::filesystem::path& path) {
    const std::string text = path.string();
    return std::u16string(text.begin(), text.end());
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failure
// the pointer is still returned and the test goes on. The error description is fetched only when
// the check fails, as gtest evaluates the message only then.
ComPtr<IStorage> CreateDocfile(const std::filesystem::path& path, DWORD mode = kCreateMode) {
    ComPtr<IStorage> storage;
    EXPECT_EQ(StgCreateDocfile(Wide(path).c_str(), mode, 0, storage.Put()), S_OK) << com::TakeErrorDescription();
    return storage;
}

ComPtr<IStorage> OpenDocfile(const std::filesystem::path& path, DWORD mode = kReadMode) {
    ComPtr<IStorage> storage;
    EXPECT_EQ(StgOpenStorage(Wide(path).c_str(), nullptr, mode, nullptr, 0, storage.Put()), S_OK)
        << com::TakeErrorDescription();
    return storage;
}

ComPtr<IStream> CreateStream(IStorage* storage, const char16_t* name, DWORD mode = kCreateMode) {
    ComPtr<IStream> stream;
    EXPECT_EQ(storage->CreateStream(name, mode, 0, 0, stream.Put()), S_OK) << com::TakeErrorDescription();
    return stream;
}

ComPtr<IStream> OpenStream(IStorage* storage, const char16_t* name, DWORD mode = kReadMode) {
    ComPtr<IStream> stream;
    EXPECT_EQ(storage->OpenStream(name, nullptr, mode, 0, stream.Put()), S_OK) << com::TakeErrorDescription();
    return stream;
}

// Writes at the stream's current position and moves it on. The count is checked as well, so a
// short write that reports success still fails the test.
void WriteBytes(IStream* stream, const Bytes& bytes) {
    ULONG written = 0;
    ASSERT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
    ASSERT_EQ(written, bytes.size());
}

// Reads from the current position, not from the start, and leaves the position at the end. The end
// shows as a successful read of 0 bytes: 10,000 bytes take one read that gets them all and a
// second that gets none. A failing read also ends the loop, so it shows up as missing bytes.
Bytes ReadRest(IStream* stream) {
    Bytes bytes(1 << 16);
    Bytes all;
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got)) && got > 0) {
        all.insert(all.end(), bytes.begin(), bytes.begin() + got);
    }
    return all;
}

// The file as another program would read it after the save: through the plain reader.
Bytes StreamOnDisk(const std::filesystem::path& path, std::u16string_view stream) {
    auto file = storage::CompoundFile::Open(path, storage::OpenMode::ReadOnly);
    // The markers tell the failures apart in the test output: '!' means the file did not open, '?'
    // that the stream could not be read.
    if (!file) return {'!'};
    auto bytes = (*file)->ReadStream(stream);
    return bytes ? *bytes : Bytes{'?'};
}

std::vector<std::u16string> ElementNames(IStorage* storage) {
    ComPtr<IEnumSTATSTG> elements;
    std::vector<std::u16string> names;
    if (FAILED(storage->EnumElements(0, nullptr, 0, elements.Put()))) return names;
    STATSTG stat{};
    while (elements->Next(1, &stat, nullptr) == S_OK) {
        names.emplace_back(stat.pwcsName);
        // The caller owns each returned name and must free it, but only after the line above has
        // copied it.
        CoTaskMemFree(stat.pwcsName);
    }
    return names;
}

// ---- the project file: write it, release, read it ----------------------------------------------

TEST(StorageInterface, ReleasingAfterWritingLeavesACompleteFileWhicheverIsReleasedFirst) {
    // Local objects are destroyed in reverse order, so by default the stream goes before the
    // storage. The other order needs the explicit release inside the block.
    for (const bool storageFirst : {true, false}) {
        testing_support::TempFolder folder;
        const auto path = folder / "project.uxp";
        // The flag turns into a seed of 0 or 1, so the two turns write different bytes.
        const Bytes content = PatternBytes(10000, storageFirst);
        {
            ComPtr<IStorage> storage = CreateDocfile(path);
            ComPtr<IStream> stream = CreateStream(storage.Get(), u"UX");
            WriteBytes(stream.Get(), content);
            if (storageFirst) {
                // Drops the root while the stream is still held. The snapshot is taken before the
                // block ends, so it cannot owe its content to the later release of the stream.
                storage = nullptr;
                // Complete on disk as soon as the root storage is gone, though the stream lives on.
                std::filesystem::copy_file(path, folder / "snapshot.uxp");
                EXPECT_EQ(StreamOnDisk(folder / "snapshot.uxp", u"UX"), content);
            }
        }
        EXPECT_EQ(StreamOnDisk(path, u"UX"), content) << "storage released first: " << storageFirst;

        ComPtr<IStorage> storage = OpenDocfile(path);
        ComPtr<IStream> stream = OpenStream(storage.Get(), u"UX");
        STATSTG stat{};
        // STATFLAG_NONAME leaves the name out, so there is nothing to free afterwards.
        ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
        EXPECT_EQ(stat.cbSize.QuadPart, content.size());
        EXPECT_EQ(stat.type, STGTY_STREAM);
        EXPECT_EQ(ReadRest(stream.Get()), content);
    }
}

TEST(StorageInterface, AFailedStreamCreationLeavesTheEmptyCompoundFile) {
    testing_support::TempFolder folder;
    const auto path = folder / "empty.uxp";
    {
        ComPtr<IStorage> storage = CreateDocfile(path);
        ComPtr<IStream> stream;
        // A slash is not allowed in an element name. The refusal must leave no entry behind, which
        // the enumeration after reopening confirms.
        EXPECT_EQ(storage->CreateStream(u"bad/name", kCreateMode, 0, 0, stream.Put()), STG_E_INVALIDNAME);
    }
    EXPECT_EQ(StgIsStorageFile(Wide(path).c_str()), S_OK);
    ComPtr<IStorage> storage = OpenDocfile(path);
    EXPECT_TRUE(ElementNames(storage.Get()).empty());
}

// ---- failures and their codes -----------------------------------------------------------------

class StorageFailures : public testing::Test {
protected:
    void SetUp() override {
        ComPtr<IStorage> storage = CreateDocfile(document_);
        ComPtr<IStream> stream = CreateStream(storage.Get(), u"UX");
        WriteBytes(stream.Get(), Bytes{1, 2, 3});
        // At 1000 bytes the text is longer than a 512-byte header, so it has to be refused for its
        // content and not for its length.
        storage_test::WriteWholeFile(text_, Bytes(1000, 'x'));
        // Starts from a real compound file so that the signature stays valid. Opening then gets
        // past the test that the text file fails and must report corruption instead of an invalid
        // header.
        Bytes damaged = storage_test::ReadWholeFile(document_);
        storage_test::PutU32(damaged, 44, 1000);  // more FAT sectors than the file has
        storage_test::WriteWholeFile(damaged_, damaged);
    }

    // Without `out` the storage is released on return, so the call leaves nothing open to disturb
    // the next one. With `out` the caller keeps the file open for as long as it holds the pointer.
    HRESULT Open(const std::filesystem::path& path, DWORD mode, ComPtr<IStorage>* out = nullptr) {
        ComPtr<IStorage> storage;
        const HRESULT hr = StgOpenStorage(Wide(path).c_str(), nullptr, mode, nullptr, 0, storage.Put());
        if (out) *out = storage;
        return hr;
    }

    HRESULT Create(const std::filesystem::path& path, DWORD mode) {
        ComPtr<IStorage> storage;
        return StgCreateDocfile(Wide(path).c_str(), mode, 0, storage.Put());
    }

    // Has to stay the first member: the paths below are built from it, and members are initialised
    // in the order of their declaration.
    testing_support::TempFolder folder_;
    std::filesystem::path document_ = folder_ / "doc.uxp";
    std::filesystem::path text_ = folder_ / "text.uxp";
    std::filesystem::path damaged_ = folder_ / "damaged.uxp";
};

TEST_F(StorageFailures, OpeningAndCreatingFilesFailWithTheWindowsCodes) {
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT expected;
    };
    // The calls are wrapped in lambdas so that each runs in the loop, right before its error
    // description is checked. Built as plain values, they would all have run before the first
    // check. In the last case, access 3 is none of the valid values 0 (read), 1 (write) and 2
    // (both).
    const std::vector<Case> cases = {
        {"missing file", [&] { return Open(folder_ / "missing.uxp", kReadMode); }, STG_E_FILENOTFOUND},
        {"missing folder", [&] { return Open(folder_ / "no" / "x.uxp", kReadMode); }, STG_E_PATHNOTFOUND},
        {"not a compound file", [&] { return Open(text_, kReadMode); }, STG_E_INVALIDHEADER},
        {"damaged file", [&] { return Open(damaged_, kReadMode); }, STG_E_DOCFILECORRUPT},
        {"create over an existing file", [&] { return Create(text_, kWriteMode); }, STG_E_FILEALREADYEXISTS},
        {"create for reading only", [&] { return Create(folder_ / "new.uxp", kReadMode | STGM_CREATE); },
         STG_E_INVALIDFLAG},
        {"open with STGM_CREATE", [&] { return Open(document_, kReadMode | STGM_CREATE); }, STG_E_INVALIDFLAG},
        {"invalid access", [&] { return Open(document_, 3 | STGM_SHARE_EXCLUSIVE); }, STG_E_INVALIDFLAG},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.what;
        EXPECT_FALSE(com::TakeErrorDescription().empty()) << c.what << ": a description is recorded";
    }
    // Creating without STGM_CREATE must fail before the existing file is cut to zero or
    // overwritten.
    EXPECT_EQ(storage_test::ReadWholeFile(text_).size(), 1000u) << "the refused create left the file alone";
}

TEST_F(StorageFailures, SecondExclusiveOpeningIsAShareViolation) {
    ComPtr<IStorage> held;
    ASSERT_EQ(Open(document_, kReadMode, &held), S_OK);
    // The holder only reads, but it denies all sharing, so even a reader that would put up with
    // other readers is turned away.
    for (const DWORD mode : {kReadMode, kWriteMode, STGM_READ | STGM_SHARE_DENY_WRITE}) {
        EXPECT_EQ(Open(document_, mode), STG_E_SHAREVIOLATION) << mode;
    }
    // STGM_CREATE does not override the lock: a file that is held open cannot be replaced either.
    EXPECT_EQ(Create(document_, kCreateMode), STG_E_SHAREVIOLATION);
    // Dropping the last pointer closes the file, and the next opening shows that none of the
    // refused attempts left a lock behind.
    held = nullptr;
    EXPECT_EQ(Open(document_, kWriteMode), S_OK);
}

TEST_F(StorageFailures, ReadersThatDenyOnlyWritingShareTheFile) {
    ComPtr<IStorage> first;
    ComPtr<IStorage> second;
    ASSERT_EQ(Open(document_, STGM_READ | STGM_SHARE_DENY_WRITE, &first), S_OK);
    ASSERT_EQ(Open(document_, STGM_READ | STGM_SHARE_DENY_NONE, &second), S_OK);
    // Refused on two counts: it asks to write, which the first reader denies, and it asks for
    // exclusive use while two readers are open.
    EXPECT_EQ(Open(document_, kWriteMode), STG_E_SHAREVIOLATION);
}

TEST_F(StorageFailures, ElementCallsFailWithTheWindowsCodes) {
    ComPtr<IStorage> writable;
    ASSERT_EQ(Open(document_, kWriteMode, &writable), S_OK);
    // Stays open through the whole table. The cases that reopen, replace or rename UX depend on
    // it.
    ComPtr<IStream> openStream = OpenStream(writable.Get(), u"UX", kWriteMode);
    ComPtr<IStorage> readOnlyChild;
    ASSERT_EQ(writable->CreateStorage(u"Sub", kCreateMode, 0, 0, readOnlyChild.Put()), S_OK);
    // An element can be open only once at a time, so the writable pointer has to go before Sub is
    // opened again for reading.
    readOnlyChild = nullptr;
    ASSERT_EQ(writable->OpenStorage(u"Sub", nullptr, kReadMode, nullptr, 0, readOnlyChild.Put()), S_OK);

    ComPtr<IStream> out;
    ComPtr<IStorage> outStorage;
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT expected;
    };
    // Some cases also fix which check comes first. The read-only Sub holds no X, yet opening X for
    // writing expects STG_E_ACCESSDENIED, so access is judged before the name is looked up. A name
    // of 32 characters is one too long, because the entry's 32 units include the closing zero.
    const std::vector<Case> cases = {
        {"missing stream", [&] { return writable->OpenStream(u"Nope", nullptr, kReadMode, 0, out.Put()); },
         STG_E_FILENOTFOUND},
        {"a storage opened as a stream", [&] { return writable->OpenStream(u"Sub", nullptr, kReadMode, 0, out.Put()); },
         STG_E_FILENOTFOUND},
        {"name with a slash", [&] { return writable->CreateStream(u"a/b", kCreateMode, 0, 0, out.Put()); },
         STG_E_INVALIDNAME},
        {"name of 32 characters",
         [&] { return writable->CreateStream(std::u16string(32, u'n').c_str(), kCreateMode, 0, 0, out.Put()); },
         STG_E_INVALIDNAME},
        {"stream without exclusive sharing",
         [&] { return writable->CreateStream(u"New", STGM_CREATE | STGM_READWRITE, 0, 0, out.Put()); },
         STG_E_INVALIDFLAG},
        {"existing stream without STGM_CREATE",
         [&] {
             // The first call must succeed to set the case up, and E_FAIL keeps a failed setup
             // from passing as the expected code. The second name differs only in case and must
             // still collide.
             return writable->CreateStream(u"Other", kWriteMode, 0, 0, out.Put()) == S_OK
                        ? writable->CreateStream(u"other", kWriteMode, 0, 0, out.Put())
                        : E_FAIL;
         },
         STG_E_FILEALREADYEXISTS},
        {"stream already open", [&] { return writable->OpenStream(u"ux", nullptr, kReadMode, 0, out.Put()); },
         STG_E_ACCESSDENIED},
        {"replacing an open stream", [&] { return writable->CreateStream(u"UX", kCreateMode, 0, 0, out.Put()); },
         STG_E_ACCESSDENIED},
        {"renaming an open stream", [&] { return writable->RenameElement(u"UX", u"Renamed"); }, STG_E_ACCESSDENIED},
        {"storage already open",
         [&] { return writable->OpenStorage(u"Sub", nullptr, kReadMode, nullptr, 0, outStorage.Put()); },
         STG_E_ACCESSDENIED},
        {"creating in a read-only storage",
         [&] { return readOnlyChild->CreateStream(u"X", kCreateMode, 0, 0, out.Put()); }, STG_E_ACCESSDENIED},
        {"opening for writing in a read-only storage",
         [&] { return readOnlyChild->OpenStorage(u"X", nullptr, kWriteMode, nullptr, 0, outStorage.Put()); },
         STG_E_ACCESSDENIED},
        {"destroying a missing element", [&] { return writable->DestroyElement(u"Nope"); }, STG_E_FILENOTFOUND},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.what;
        // The result is dropped on purpose: the call is there to take away the description this
        // case recorded.
        com::TakeErrorDescription();
    }
}

// ---- streams -----------------------------------------------------------------------------------

TEST(StorageInterface, StreamsSeekReadWriteResizeCopyAndClone) {
    testing_support::TempFolder folder;
    ComPtr<IStorage> storage = CreateDocfile(folder / "stream.uxp");
    ComPtr<IStream> stream = CreateStream(storage.Get(), u"UX");

    ULARGE_INTEGER position{};
    // Seeking beyond the end of the empty stream is allowed. Only the two bytes written at 10 and
    // 11 then make it 12 bytes long.
    ASSERT_EQ(stream->Seek(LARGE_INTEGER{10}, STREAM_SEEK_SET, &position), S_OK);
    WriteBytes(stream.Get(), Bytes{7, 8});  // past the end: the gap reads as zeros
    // Four back from the end of 12 bytes is position 8, so the read that follows returns two zeros
    // of the gap and then 7 and 8.
    ASSERT_EQ(stream->Seek(LARGE_INTEGER{-4}, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 8u);
    EXPECT_EQ(ReadRest(stream.Get()), (Bytes{0, 0, 7, 8}));
    // The read left the position at 12, so 13 back would be -1, before the start of the stream,
    // and the seek has to be refused.
    EXPECT_EQ(stream->Seek(LARGE_INTEGER{-13}, STREAM_SEEK_CUR, nullptr), STG_E_INVALIDFUNCTION);

    ComPtr<IStream> clone;
    ASSERT_EQ(stream->Clone(clone.Put()), S_OK);
    // The clone has a position of its own, so rewinding it does not move the original.
    ASSERT_EQ(clone->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
    // Cuts off byte 11, the 8, through the original. The clone must then see ten zeros and the 7.
    ASSERT_EQ(stream->SetSize(ULARGE_INTEGER{11}), S_OK);
    EXPECT_EQ(ReadRest(clone.Get()), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7})) << "clones share the bytes";

    ComPtr<IStream> memory = com::CreateMemoryStream();
    ASSERT_EQ(stream->Seek(LARGE_INTEGER{9}, STREAM_SEEK_SET, nullptr), S_OK);
    ULARGE_INTEGER read{};
    ULARGE_INTEGER written{};
    // Asks for 100 bytes with the position at 9 of 11, so only bytes 9 and 10, a zero and the 7,
    // can be copied. Reaching the end early still counts as success.
    ASSERT_EQ(stream->CopyTo(memory.Get(), ULARGE_INTEGER{100}, &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 2u);
    EXPECT_EQ(written.QuadPart, 2u);
    EXPECT_EQ(com::ReadAllBytes(memory.Get()), (Bytes{0, 7}));

    STATSTG stat{};
    // STATFLAG_DEFAULT asks for the name too, so this time it has to be freed.
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(std::u16string(stat.pwcsName), u"UX");
    EXPECT_EQ(stat.grfMode, kCreateMode);
    CoTaskMemFree(stat.pwcsName);
    EXPECT_EQ(stream->LockRegion(ULARGE_INTEGER{0}, ULARGE_INTEGER{1}, 1), STG_E_INVALIDFUNCTION);
}

TEST(StorageInterface, ReadOnlyStreamsRefuseWritesAndWriteOnlyStreamsReads) {
    testing_support::TempFolder folder;
    ComPtr<IStorage> storage = CreateDocfile(folder / "access.uxp");
    { CreateStream(storage.Get(), u"UX"); }
    Bytes buffer(4, 0);
    ULONG count = 0;
    {
        // The block releases the reader before the same stream is opened for writing. A stream
        // still open would be refused with STG_E_ACCESSDENIED, the very code this test looks for.
        ComPtr<IStream> reader = OpenStream(storage.Get(), u"UX", kReadMode);
        EXPECT_EQ(reader->Write(buffer.data(), 4, &count), STG_E_ACCESSDENIED);
        EXPECT_EQ(reader->SetSize(ULARGE_INTEGER{0}), STG_E_ACCESSDENIED);
    }
    // STGM_WRITE alone gives no right to read, unlike STGM_READWRITE.
    ComPtr<IStream> writer = OpenStream(storage.Get(), u"UX", STGM_WRITE | STGM_SHARE_EXCLUSIVE);
    EXPECT_EQ(writer->Read(buffer.data(), 4, &count), STG_E_ACCESSDENIED);
    EXPECT_EQ(writer->Write(buffer.data(), 4, &count), S_OK);
}

// ---- storages ----------------------------------------------------------------------------------

TEST(StorageInterface, NestedStoragesEnumerateRenameAndDestroy) {
    testing_support::TempFolder folder;
    const auto path = folder / "nested.uxp";
    constexpr CLSID kClass{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    {
        ComPtr<IStorage> root = CreateDocfile(path);
        ComPtr<IStorage> sub;
        ASSERT_EQ(root->CreateStorage(u"Sub", kCreateMode, 0, 0, sub.Put()), S_OK);
        ASSERT_EQ(sub->SetClass(kClass), S_OK);
        // The second argument is a mask of the bits to change: within 0xFF the bits become 0xF0,
        // which is the value read back below.
        ASSERT_EQ(sub->SetStateBits(0xF0, 0xFF), S_OK);
        WriteBytes(CreateStream(sub.Get(), u"Inner").Get(), PatternBytes(5000, 1));
        // The stream is a temporary that is released at the end of the statement. If it were still
        // open, renaming UX below would be refused.
        WriteBytes(CreateStream(root.Get(), u"UX").Get(), Bytes{1});
        ComPtr<IStream> doomed = CreateStream(root.Get(), u"Doomed");
        // Unlike renaming, destroying works while the stream is open, and it finds the name
        // regardless of case. The pointer still held stays usable for calls, but they must answer
        // STG_E_REVERTED.
        ASSERT_EQ(root->DestroyElement(u"DOOMED"), S_OK);
        Bytes buffer(1);
        EXPECT_EQ(doomed->Write(buffer.data(), 1, nullptr), STG_E_REVERTED);
        ASSERT_EQ(root->RenameElement(u"UX", u"Renamed"), S_OK);
    }
    ComPtr<IStorage> root = OpenDocfile(path);
    // Elements come in the order of the entry names, shorter ones first, so Sub precedes Renamed
    // although R sorts before S.
    EXPECT_EQ(ElementNames(root.Get()), (std::vector<std::u16string>{u"Sub", u"Renamed"}));
    ComPtr<IStorage> sub;
    ASSERT_EQ(root->OpenStorage(u"sub", nullptr, kReadMode, nullptr, 0, sub.Put()), S_OK);
    STATSTG stat{};
    ASSERT_EQ(sub->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.type, STGTY_STORAGE);
    EXPECT_TRUE(stat.clsid == kClass);
    EXPECT_EQ(stat.grfStateBits, 0xF0u);
    // Any real date gives a nonzero upper half, so this tells a stored time from an empty field
    // without fixing its value.
    EXPECT_NE(stat.ctime.dwHighDateTime, 0u) << "storages keep their times";
    EXPECT_EQ(ReadRest(OpenStream(sub.Get(), u"Inner").Get()), PatternBytes(5000, 1));

    ComPtr<IEnumSTATSTG> elements;
    ASSERT_EQ(sub->EnumElements(0, nullptr, 0, elements.Put()), S_OK);
    STATSTG entries[3]{};
    ULONG fetched = 0;
    // S_FALSE means that fewer elements came back than were asked for. Only the first entry is
    // filled, so only its name is freed.
    EXPECT_EQ(elements->Next(3, entries, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(entries[0].cbSize.QuadPart, 5000u);
    CoTaskMemFree(entries[0].pwcsName);
}

TEST(StorageInterface, CopyToAndMoveElementToCarryWholeTrees) {
    testing_support::TempFolder folder;
    ComPtr<IStorage> source = CreateDocfile(folder / "source.uxp");
    {
        ComPtr<IStorage> sub;
        ASSERT_EQ(source->CreateStorage(u"Sub", kCreateMode, 0, 0, sub.Put()), S_OK);
        WriteBytes(CreateStream(sub.Get(), u"Inner").Get(), PatternBytes(6000, 2));
        WriteBytes(CreateStream(source.Get(), u"UX").Get(), Bytes{1, 2});
        WriteBytes(CreateStream(source.Get(), u"Skip").Get(), Bytes{3});
    }
    ComPtr<IStorage> copy = CreateDocfile(folder / "copy.uxp");
    // The list of names to leave out ends with a null pointer. The lower-case spelling checks that
    // "skip" also matches the stream Skip.
    OLECHAR skip[] = u"skip";
    OLECHAR* excluded[] = {skip, nullptr};
    ASSERT_EQ(source->CopyTo(0, nullptr, excluded, copy.Get()), S_OK);
    EXPECT_EQ(ElementNames(copy.Get()), (std::vector<std::u16string>{u"UX", u"Sub"}));

    ComPtr<IStorage> sub;
    ASSERT_EQ(copy->OpenStorage(u"Sub", nullptr, kWriteMode, nullptr, 0, sub.Put()), S_OK);
    // A storage cannot be copied into itself, as the copy would be growing the tree it reads from.
    EXPECT_EQ(source->CopyTo(0, nullptr, nullptr, source.Get()), STG_E_ACCESSDENIED);
    // Moves the stream into a storage of the same file and renames it on the way, so it must
    // vanish from the root and appear in Sub.
    ASSERT_EQ(copy->MoveElementTo(u"UX", sub.Get(), u"Moved", STGMOVE_MOVE), S_OK);
    EXPECT_EQ(ElementNames(copy.Get()), (std::vector<std::u16string>{u"Sub"}));
    EXPECT_EQ(ElementNames(sub.Get()), (std::vector<std::u16string>{u"Inner", u"Moved"}));
    EXPECT_EQ(ReadRest(OpenStream(sub.Get(), u"Inner").Get()), PatternBytes(6000, 2));
    // The target is Sub itself, so Sub would end up inside its own copy. This is refused even for
    // a copy, which leaves the source in place.
    EXPECT_EQ(copy->MoveElementTo(u"Sub", sub.Get(), u"Loop", STGMOVE_COPY), STG_E_ACCESSDENIED);
}

// ---- committing --------------------------------------------------------------------------------

TEST(StorageInterface, TransactedChangesReachTheFileOnlyAtCommit) {
    testing_support::TempFolder folder;
    const auto path = folder / "transacted.uxp";
    constexpr DWORD kTransacted = kCreateMode | STGM_TRANSACTED;
    {
        ComPtr<IStorage> storage = CreateDocfile(path, kTransacted);
        WriteBytes(CreateStream(storage.Get(), u"Kept").Get(), Bytes{1});
        ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
        // Written after the commit, so Revert has to drop it and bring the storage back to holding
        // only Kept. The storage stays usable for the next write.
        WriteBytes(CreateStream(storage.Get(), u"Reverted").Get(), Bytes{2});
        ASSERT_EQ(storage->Revert(), S_OK);
        EXPECT_EQ(ElementNames(storage.Get()), (std::vector<std::u16string>{u"Kept"}));
        // Neither committed nor reverted: in transacted mode, releasing the storage must discard
        // this stream, where direct mode would save it.
        WriteBytes(CreateStream(storage.Get(), u"Dropped").Get(), Bytes{3});
    }
    ComPtr<IStorage> storage = OpenDocfile(path);
    EXPECT_EQ(ElementNames(storage.Get()), (std::vector<std::u16string>{u"Kept"}));
}

TEST(StorageInterface, DirectModeCommitWritesTheFileAtOnce) {
    testing_support::TempFolder folder;
    const auto path = folder / "direct.uxp";
    ComPtr<IStorage> storage = CreateDocfile(path);
    WriteBytes(CreateStream(storage.Get(), u"UX").Get(), Bytes{4, 5});
    // The storage stays open until the test ends, so the bytes found in the snapshot cannot come
    // from the save at release.
    ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
    // The file is locked while open; a copy of it shows what is on disk.
    std::filesystem::copy_file(path, folder / "snapshot.uxp");
    EXPECT_EQ(StreamOnDisk(folder / "snapshot.uxp", u"UX"), (Bytes{4, 5}));
}

TEST(StorageInterface, TemporaryDocfileIsRemovedOnRelease) {
    // Declared outside the block so that the path can still be checked once the storage is gone.
    std::filesystem::path path;
    {
        ComPtr<IStorage> storage;
        // With a null name the call picks the file itself, and the name from Stat is how the test
        // learns where it is.
        ASSERT_EQ(StgCreateDocfile(nullptr, kCreateMode | STGM_DELETEONRELEASE, 0, storage.Put()), S_OK);
        STATSTG stat{};
        ASSERT_EQ(storage->Stat(&stat, STATFLAG_DEFAULT), S_OK);
        path = storage::Utf16ToUtf8(stat.pwcsName);
        CoTaskMemFree(stat.pwcsName);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(StorageInterface, StgIsStorageFileTellsCompoundFilesApart) {
    testing_support::TempFolder folder;
    // The returned pointer is dropped at once, so the file is complete and closed before it is
    // examined.
    CreateDocfile(folder / "doc.uxp");
    // 600 bytes are enough for a whole header but have the wrong content, while the 10 bytes below
    // are too short for one. Both must give S_FALSE, a plain "no", whereas a missing file is an
    // error.
    storage_test::WriteWholeFile(folder / "text.txt", Bytes(600, 'x'));
    storage_test::WriteWholeFile(folder / "short.txt", Bytes(10, 'x'));
    EXPECT_EQ(StgIsStorageFile(Wide(folder / "doc.uxp").c_str()), S_OK);
    EXPECT_EQ(StgIsStorageFile(Wide(folder / "text.txt").c_str()), S_FALSE);
    EXPECT_EQ(StgIsStorageFile(Wide(folder / "short.txt").c_str()), S_FALSE);
    EXPECT_EQ(StgIsStorageFile(Wide(folder / "missing").c_str()), STG_E_FILENOTFOUND);
}

}  // namespace
