/*
 * Pins down the byte form of stored values and the rules for reading records made of them. Most
 * tests write with WriteValue or RecordWriter into a memory stream, rewind it, since writing
 * leaves the position at the end, and read back with ReadValue or RecordReader. Counter stands for
 * a stored object and needs its class registered in the process, which the StoredObject fixture
 * does around each test. WriteMixedRecord and ReadMixedRecord are a matched pair that turns a
 * record into one line of text, so that memory, passed-on and windowed streams can be compared at
 * any cut.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/StoredClasses.h"
#include "core/base/StoredValues.h"
#include "core/interfaces/DocumentInternals.h"
#include "platform/com/Runtime.h"
#include "platform/com/WindowStream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A failed write is reported here, yet the bytes written so far are still returned, so the
// caller's comparison shows how far it got.
Bytes Encode(const VARIANT& value) {
    auto stream = com::CreateMemoryStream();
    EXPECT_EQ(ux::WriteValue(stream.Get(), value), S_OK);
    return com::ReadAllBytes(stream.Get());
}

// Fills the variant's union through its widest integer and lets vt say how much of it counts. On a
// little-endian machine the low bytes are the value: 0x1234 under VT_UI2 is read as the bytes 34
// 12.
com::Variant WithType(VARTYPE vt, int64_t raw) {
    com::Variant v;
    v.vt = vt;
    v.llVal = raw;
    return v;
}

struct EncodingCase {
    const char* name;
    com::Variant value;
    Bytes bytes;
};

// Each form is a two-byte type word, low byte first, and then the value. A string has a four-byte
// length that counts bytes and includes the terminator: "UX" is two units plus the terminator, so
// 6. A null string has length 0 and an empty one 2, which keeps them apart. The I8 value -12
// becomes three characters and a terminator, so 8. These bytes are the file format: changing an
// expectation here means that stored files no longer read the same.
TEST(StoredValue, EncodesEachTypeAsItsStreamForm) {
    const EncodingCase cases[] = {
        {"I2", com::Variant::I2(-2), {0x02, 0x00, 0xFE, 0xFF}},
        {"I4", com::Variant::I4(1000), {0x03, 0x00, 0xE8, 0x03, 0x00, 0x00}},
        {"R4", com::Variant::R4(1.0f), {0x04, 0x00, 0x00, 0x00, 0x80, 0x3F}},
        {"R8", com::Variant::R8(1.5), {0x05, 0x00, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {"UI1", com::Variant::UI1(1), {0x11, 0x00, 0x01}},
        {"BOOL", com::Variant::Bool(true), {0x0B, 0x00, 0xFF, 0xFF}},
        {"UI2", WithType(VT_UI2, 0x1234), {0x12, 0x00, 0x34, 0x12}},
        {"UI4", WithType(VT_UI4, 7), {0x13, 0x00, 7, 0, 0, 0}},
        {"CY", WithType(VT_CY, 10000), {0x06, 0x00, 0x10, 0x27, 0, 0, 0, 0, 0, 0}},
        {"I1", WithType(VT_I1, 5), {0x10, 0x00, 5}},
        {"null BSTR", com::Variant::NullString(), {0x08, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"empty BSTR", com::Variant::Utf8(""), {0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"BSTR", com::Variant::Utf8("UX"), {0x08, 0x00, 0x06, 0, 0, 0, 'U', 0, 'X', 0, 0, 0}},
        {"BSTR CJK", com::Variant::Utf8("新"), {0x08, 0x00, 0x04, 0, 0, 0, 0xB0, 0x65, 0, 0}},
        // Types without a raw form are stored as text under their own type word.
        {"I8 as text", WithType(VT_I8, -12), {0x14, 0x00, 0x08, 0, 0, 0, '-', 0, '1', 0, '2', 0, 0, 0}},
        {"EMPTY as text", com::Variant(), {0x00, 0x00, 0x02, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(Encode(c.value), c.bytes) << c.name;
}

TEST(StoredValue, EveryTypeReadsBackAsWritten) {
    const com::Variant values[] = {
        com::Variant::I2(-2),
        com::Variant::I4(-100000),
        com::Variant::R4(0.5f),
        com::Variant::R8(-1e-300),
        com::Variant::UI1(255),
        com::Variant::Bool(false),
        WithType(VT_I8, 1LL << 40),
        WithType(VT_UI2, 65535),
        com::Variant::Utf8("text 文字"),
        com::Variant(),
    };
    // All values share one stream, so a read that takes a byte too many or too few spoils the
    // values after it; the check for 0 bytes left covers the last one.
    auto stream = com::CreateMemoryStream();
    for (const auto& v : values) ASSERT_EQ(ux::WriteValue(stream.Get(), v), S_OK);
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    for (const auto& expected : values) {
        com::Variant read;
        ASSERT_EQ(ux::ReadValue(stream.Get(), &read), S_OK);
        // The type must match first, because the text comparison alone cannot tell an I2 from an
        // I4 of the same number.
        ASSERT_EQ(read.vt, expected.vt);
        EXPECT_EQ(read.ToUtf8(), expected.ToUtf8());
    }
    EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u);
}

TEST(StoredValue, NullAndEmptyStringsStayApartOnDisk) {
    auto stream = com::CreateMemoryStream();
    ux::RecordWriter(stream.Get()).Bstr(nullptr).Utf8("");
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    // Both targets start as "x", so a read that left its target alone would fail the checks below.
    com::Bstr null(u"x"), empty(u"x");
    ux::RecordReader reader(stream.Get());
    reader.Bstr(null).Bstr(empty);
    ASSERT_TRUE(reader.Ok());
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(empty.Length(), 0u);
}

TEST(StoredValue, EveryTruncationOfAValueIsAFailure) {
    const com::Variant values[] = {com::Variant::I4(5), com::Variant::R8(2.5), com::Variant::Utf8("abc"),
                                   WithType(VT_I8, 99)};
    for (const auto& v : values) {
        const Bytes whole = Encode(v);
        // The cuts start at an empty stream and stop one byte short of the whole. For the I4,
        // which takes 6 bytes, they keep 0 to 5, so they fall inside the type word as well as
        // inside the value.
        for (size_t keep = 0; keep < whole.size(); ++keep) {
            auto stream = com::CreateMemoryStream(Bytes(whole.begin(), whole.begin() + keep));
            com::Variant read;
            EXPECT_TRUE(FAILED(ux::ReadValue(stream.Get(), &read))) << v.ToUtf8() << " cut at " << keep;
        }
    }
}

TEST(StoredValue, ImpossibleStringLengthsFailWithoutAllocating) {
    // The last two cases hold as many bytes as they announce, 1 and 3, so comparing the length
    // with what is left would let them through. They must fail because a string of two-byte units
    // cannot have an odd length.
    const Bytes cases[] = {
        {0x08, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0},  // 2 GB announced, 2 bytes present
        {0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},    // odd byte count
        {0x08, 0x00, 0x03, 0x00, 0x00, 0x00, 'a', 0, 0},
    };
    for (const auto& bytes : cases) {
        auto stream = com::CreateMemoryStream(bytes);
        com::Variant read;
        EXPECT_TRUE(FAILED(ux::ReadValue(stream.Get(), &read)));
        // A failed read must leave the variant empty, so that the caller gets no half-read string.
        EXPECT_EQ(read.vt, VT_EMPTY);
    }
}

TEST(StoredValue, AValueWithoutATextFormWritesNothing) {
    auto stream = com::CreateMemoryStream();
    com::Variant null;
    null.vt = VT_NULL;
    // VT_NULL does not convert to text, unlike VT_EMPTY, which is stored as an empty string. The
    // conversion has to fail before the type word goes out, or the stream would be left with a
    // value that has no body.
    EXPECT_EQ(ux::WriteValue(stream.Get(), null), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(com::StreamSize(stream.Get()), 0u);
}

// A stored object: a class registered in this process that saves one I4 through IPersistStream.
// It makes blank objects for reads; FinalConstruct counts the objects it finishes, which a read
// replaces anyway.
constexpr CLSID kCounterClass{0x51A7E001, 0x2222, 0x4333, {0x84, 0x44, 0x55, 0x55, 0x66, 0x66, 0x77, 0x01}};
// Counters made for writing raise this too, so a test that counts reads must set it to zero after
// the writing is done.
int g_countersFinished = 0;

struct ICounter : IUnknown {
    COM_INTERFACE(ICounter, IUnknown, 0x51A7E002, 0x2222, 0x4333, 0x84, 0x44, 0x55, 0x55, 0x66, 0x66, 0x77, 0x02);
    virtual LONG& Value() = 0;
};

class Counter : public com::Object<com::NoModule, ICounter, IPersistStream, IBlankForRead> {
public:
    HRESULT FinalConstruct() {
        ++g_countersFinished;
        return S_OK;
    }
    // Plain new skips FinalConstruct, so a blank does not raise the count. The local pointer gives
    // up its reference on return; the object lives on through the one that QueryInterface hands
    // out, and goes away if that call fails.
    HRESULT NewBlankForRead(REFIID riid, void** ppv) override {
        const com::ComPtr<Counter> blank(new Counter);
        return blank->QueryInterface(riid, ppv);
    }
    LONG& Value() override { return value_; }
    HRESULT GetClassID(CLSID* clsid) override {
        *clsid = kCounterClass;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    // Load must read what Save writes, in the same order and of the same type; the class
    // identifier in front is handled by WriteValue and ReadValue, not here.
    HRESULT Load(IStream* stream) override { return ux::RecordReader(stream).I4(value_).Result(); }
    HRESULT Save(IStream* stream, BOOL) override { return ux::RecordWriter(stream).I4(value_).Result(); }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
        // One I4 value: 2 bytes of type word and 4 of number.
        size->QuadPart = 6;
        return S_OK;
    }

private:
    LONG value_ = 0;
};

class StoredObject : public testing::Test {
protected:
    // Registration is what lets ReadValue turn the stored class identifier into an object. It is
    // revoked after each test, so the class does not stay known to the rest of the process.
    void SetUp() override { com::RegisterProcessClass(kCounterClass, "Test.Counter.1", &com::CreateObject<Counter>); }
    void TearDown() override { com::RevokeClass(kCounterClass); }
};

TEST_F(StoredObject, IsItsClassIdentifierAndItsOwnDataAndReadsBack) {
    auto counter = com::MakeObject<Counter>();
    counter->Value() = 42;
    auto stream = com::CreateMemoryStream();
    ASSERT_EQ(ux::WriteValue(stream.Get(), com::Variant::Unknown(counter->Identity())), S_OK);
    const Bytes bytes = com::ReadAllBytes(stream.Get());
    // The type word, the class identifier and the object's own 6 bytes, 24 in all. No length is
    // stored, so a reader finds the end of the object only by letting the object load itself.
    ASSERT_EQ(bytes.size(), 2u + 16u + 6u);
    EXPECT_EQ(bytes[0], VT_UNKNOWN);
    const auto clsid = com::GuidToBytes(kCounterClass);
    // The identifier starts right after the two-byte type word.
    EXPECT_TRUE(std::equal(clsid.begin(), clsid.end(), bytes.begin() + 2));

    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    com::Variant read;
    ASSERT_EQ(ux::ReadValue(stream.Get(), &read), S_OK);
    ASSERT_EQ(read.vt, VT_UNKNOWN);
    com::ComPtr<ICounter> copy;
    ASSERT_EQ(read.punkVal->QueryInterface(ICounter::iid, copy.PutVoid()), S_OK);
    EXPECT_EQ(copy->Value(), 42);
}

TEST_F(StoredObject, NullObjectsAndObjectsWithoutAStreamFormAreStoredAsNoObject) {
    auto stream = com::CreateMemoryStream();
    ASSERT_EQ(ux::WriteValue(stream.Get(), com::Variant::Unknown(nullptr)), S_OK);
    auto plain = com::CreateMemoryStream();  // has no IPersistStream
    // The error is reported, but a complete "no object" value is written all the same. That keeps
    // the stream readable: two values of 18 bytes, a type word and a class identifier each, make
    // the 36 checked below.
    EXPECT_EQ(ux::WriteValue(stream.Get(), com::Variant::Unknown(plain.Get())), E_NOINTERFACE);
    EXPECT_EQ(com::StreamSize(stream.Get()), 2u * 18u);
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    for (int i = 0; i < 2; ++i) {
        com::Variant read;
        ASSERT_EQ(ux::ReadValue(stream.Get(), &read), S_OK);
        EXPECT_EQ(read.vt, VT_UNKNOWN);
        EXPECT_EQ(read.punkVal, nullptr);
    }
}

// Reads the same three objects without and with a cache. Without one, each read creates an object
// in the normal way and FinalConstruct runs 3 times; with one, it runs once and the remaining
// objects come from NewBlankForRead. The values must be the same either way.
TEST_F(StoredObject, WhileAClassCacheLivesAClassThatMakesBlanksFinishesOneObjectOnly) {
    auto stream = com::CreateMemoryStream();
    for (LONG value : {42, 43, 44}) {
        auto counter = com::MakeObject<Counter>();
        counter->Value() = value;
        ASSERT_EQ(ux::WriteValue(stream.Get(), com::Variant::Unknown(counter->Identity())), S_OK);
    }
    for (const bool cached : {false, true}) {
        // The cache works by being alive and is not passed to ReadValue. The optional ends with
        // each pass of the loop, so the cache cannot reach into another pass.
        std::optional<ux::StoredClassCache> cache;
        if (cached) cache.emplace();
        // Writing the three counters has already raised the count, so it is cleared before the
        // reads.
        g_countersFinished = 0;
        stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
        for (LONG expected : {42, 43, 44}) {
            com::Variant read;
            ASSERT_EQ(ux::ReadValue(stream.Get(), &read), S_OK);
            com::ComPtr<ICounter> copy;
            ASSERT_EQ(read.punkVal->QueryInterface(ICounter::iid, copy.PutVoid()), S_OK);
            EXPECT_EQ(copy->Value(), expected);
        }
        // A cache finishes the one object that tells whether the class makes blanks.
        EXPECT_EQ(g_countersFinished, cached ? 1 : 3) << "cached " << cached;
    }
}

TEST(StoredObjectFromFile, AnUnregisteredClassIsNeverCreated) {
    Bytes bytes{VT_UNKNOWN, 0};
    const CLSID stranger{0xDEADBEEF, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    const auto clsid = com::GuidToBytes(stranger);
    // The stream holds a type word and an identifier with no object data after it; the read has to
    // stop at the class lookup, with or without a cache.
    bytes.insert(bytes.end(), clsid.begin(), clsid.end());
    for (const bool cached : {false, true}) {
        std::optional<ux::StoredClassCache> cache;
        if (cached) cache.emplace();
        auto stream = com::CreateMemoryStream(bytes);
        com::Variant read;
        EXPECT_EQ(ux::ReadValue(stream.Get(), &read), REGDB_E_CLASSNOTREG) << "cached " << cached;
        EXPECT_EQ(read.punkVal, nullptr);
    }
}

// A record of an object that grew by one block: base {I4 a}, extension {R8 b}.
struct Grown {
    LONG a = 0;
    double b = 7.0;
    HRESULT Read(IStream* stream) {
        ux::RecordReader r(stream);
        r.I4(a);
        // MoreBlocks reads the marker after the base block. If it says the record ended, the
        // marker is already used up and b keeps its value, so End belongs only to the branch that
        // read a further block.
        if (r.MoreBlocks()) r.R8(b).End();
        return r.Result();
    }
};

TEST(Record, AnOlderRecordEndingAfterItsBaseBlockKeepsTheLaterFields) {
    auto older = com::CreateMemoryStream();
    ux::RecordWriter(older.Get()).I4(3).End().I4(99);  // a following value must stay unread
    older->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    Grown g;
    ASSERT_EQ(g.Read(older.Get()), S_OK);
    EXPECT_EQ(g.a, 3);
    EXPECT_EQ(g.b, 7.0);
    // The 6 bytes left are the I4 99 behind the record: the reader took the end marker and nothing
    // after it.
    EXPECT_EQ(com::StreamBytesLeft(older.Get()), 6u);

    auto newer = com::CreateMemoryStream();
    ux::RecordWriter(newer.Get()).I4(4).MoreBlocks().R8(2.5).End();
    newer->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    // The same object is read again, so b has to go from the 7.0 it kept to the stored 2.5.
    ASSERT_EQ(g.Read(newer.Get()), S_OK);
    EXPECT_EQ(g.b, 2.5);
    EXPECT_EQ(com::StreamBytesLeft(newer.Get()), 0u);
}

// Presence looks at the low 16 bits: 0x10000 has none set and gives false, 0x10001 gives true.
// MoreBlocks looks at the low byte, where 0 means that another block follows. The flags start at
// the opposite of what is expected, so a read that did nothing would fail.
TEST(Record, MarkersAndFlagsLookOnlyAtTheirLowBits) {
    auto stream = com::CreateMemoryStream();
    ux::RecordWriter(stream.Get()).I4(0x10000).I4(0x10001).I2(0x100);
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    ux::RecordReader r(stream.Get());
    bool first = true, second = false;
    r.Presence(first).Presence(second);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_TRUE(r.MoreBlocks());  // 0x100: low byte 0
}

TEST(Record, CountsLargerThanWhatIsLeftFailAndStopTheReader) {
    auto stream = com::CreateMemoryStream();
    ux::RecordWriter(stream.Get()).Count(1000000).R8(1).R8(2);
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    ux::RecordReader r(stream.Get());
    LONG count = -5;
    double x = -1;
    // A count is checked against the smallest size its elements can have. A million R8 values
    // cannot fit in the 20 bytes that the two stored ones take, so the count is refused before a
    // caller could size a list by it, and the R8 read that follows does nothing.
    r.Count(count, ux::kMinR8Bytes).R8(x);
    EXPECT_EQ(r.Result(), STG_E_READFAULT);
    EXPECT_EQ(count, -5);
    EXPECT_EQ(x, -1);  // reads after a failure leave their targets alone

    auto negative = com::CreateMemoryStream();
    ux::RecordWriter(negative.Get()).Count(-1);
    negative->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    ux::RecordReader n(negative.Get());
    // With the smallest possible element size of 1, it is the sign of the count that must make
    // this fail.
    n.Count(count, 1);
    EXPECT_TRUE(FAILED(n.Result()));
}

// Typed reads convert when the stored type differs: the I2 12 arrives as 12.0. Text that is no
// number cannot become an I4, and the conversion's own error is what Result gives.
TEST(Record, ValuesOfAnotherTypeConvertOrFail) {
    auto stream = com::CreateMemoryStream();
    ux::RecordWriter(stream.Get()).I2(12).Utf8("abc");
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    ux::RecordReader r(stream.Get());
    double widened = 0;
    LONG number = 0;
    r.R8(widened);
    EXPECT_EQ(widened, 12.0);
    r.I4(number);
    EXPECT_EQ(r.Result(), DISP_E_TYPEMISMATCH);
}

// Passes every call on to a memory stream without being one, so that records on it take the path
// that every other stream takes.
class PassOnStream final : public com::Object<com::NoModule, IStream> {
public:
    // Keeps a reference to the inner stream and has no position of its own, so reads and seeks
    // here move the inner stream as well.
    explicit PassOnStream(com::ComPtr<IStream> inner) : inner_(std::move(inner)) {}
    HRESULT Read(void* pv, ULONG cb, ULONG* read) override { return inner_->Read(pv, cb, read); }
    HRESULT Write(const void* pv, ULONG cb, ULONG* written) override { return inner_->Write(pv, cb, written); }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        return inner_->Seek(move, origin, position);
    }
    HRESULT SetSize(ULARGE_INTEGER size) override { return inner_->SetSize(size); }
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
        return inner_->CopyTo(target, cb, read, written);
    }
    HRESULT Commit(DWORD flags) override { return inner_->Commit(flags); }
    HRESULT Revert() override { return inner_->Revert(); }
    HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD type) override {
        return inner_->LockRegion(offset, cb, type);
    }
    HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER cb, DWORD type) override {
        return inner_->UnlockRegion(offset, cb, type);
    }
    HRESULT Stat(STATSTG* stat, DWORD flag) override { return inner_->Stat(stat, flag); }
    // The clone comes straight from the inner stream and is not wrapped in a PassOnStream.
    HRESULT Clone(IStream** clone) override { return inner_->Clone(clone); }

private:
    com::ComPtr<IStream> inner_;
};

// Holds one value of each typed write, a null string, an I8 that is stored as text, and a further
// block. ReadMixedRecord reads in this same order, and the literal line in
// MemoryStreamsAndOtherStreamsAgree spells out these values, so the three must change together.
void WriteMixedRecord(IStream* stream) {
    ux::RecordWriter(stream)
        .I2(-2)
        .I4(70000)
        .R4(0.5f)
        .R8(-1.25)
        .UI1(7)
        .Flag(VARIANT_TRUE)
        .Bstr(com::Bstr(u"ab"))
        .Bstr(nullptr)
        .Utf8("\u00e9")
        .Value(WithType(VT_I8, 1LL << 40))
        .MoreBlocks()
        .I4(5)
        .End();
}

// Everything a read of the record gives, some values converted: the I2 read as R8, the UI1 as I4.
std::string ReadMixedRecord(IStream* stream) {
    ux::RecordReader r(stream);
    // Fixed starting values matter for cut records: reads after a failure leave their targets
    // alone, so the line of text shows these defaults and stays comparable.
    double a = 0, d = 0;
    LONG b = 0, e = 0, f = 0;
    float c = 0;
    VARIANT_BOOL flag = VARIANT_FALSE;
    com::Bstr text, null;
    std::string utf8;
    com::Variant value;
    r.R8(a).I4(b).R4(c).R8(d).I4(e).Flag(flag).Bstr(text).Bstr(null).Utf8(utf8).Value(value);
    const bool more = r.MoreBlocks();
    if (more) r.I4(f).End();
    std::ostringstream out;
    // The line also holds the reader's result and the bytes left in the stream, so two paths that
    // give the same values but fail with another code, or stop at another position, still differ.
    out << a << ' ' << b << ' ' << c << ' ' << d << ' ' << e << ' ' << flag << ' ' << com::BstrToUtf8(text.Get()) << ' '
        << text.IsNull() << null.IsNull() << ' ' << utf8 << ' ' << value.vt << ':' << value.ToUtf8() << ' ' << more
        << ' ' << f << ' ' << r.Ended() << " hr " << std::hex << r.Result() << " left " << std::dec
        << com::StreamBytesLeft(stream);
    return out.str();
}

// Records on a memory stream go straight to and from its bytes, on any other stream value by value
// through the stream: both give the same bytes, and every cut of them the same values and failures.
TEST(Record, MemoryStreamsAndOtherStreamsAgree) {
    auto memory = com::CreateMemoryStream();
    auto other = com::CreateMemoryStream();
    WriteMixedRecord(memory.Get());
    // The wrapper takes the writes, but the bytes end up in the inner stream, which is read
    // directly afterwards.
    WriteMixedRecord(com::MakeObject<PassOnStream>(other).Get());
    const Bytes bytes = com::ReadAllBytes(memory.Get());
    ASSERT_EQ(bytes, com::ReadAllBytes(other.Get()));
    // Runs up to and including the full length, so the uncut record is compared too.
    for (size_t keep = 0; keep <= bytes.size(); ++keep) {
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
        auto direct = com::CreateMemoryStream(cut);
        auto passed = com::MakeObject<PassOnStream>(com::CreateMemoryStream(cut));
        EXPECT_EQ(ReadMixedRecord(direct.Get()), ReadMixedRecord(passed.Get())) << "cut at " << keep;
    }
    // Agreement alone would pass if both paths were wrong in the same way, so the whole record is
    // also checked against fixed text. After the numbers, -1 is VARIANT_TRUE, "01" says that the
    // first string is not null and the second is, 20 is VT_I8 in front of 1 << 40, and "1 5 1" is
    // the further block, its value and the ended record.
    EXPECT_EQ(ReadMixedRecord(com::CreateMemoryStream(bytes).Get()),
              "-2 70000 0.5 -1.25 7 -1 ab 01 \u00e9 20:1099511627776 1 5 1 hr 0 left 0");
}

// Only the very string is read over: a longer or shorter one, another character, a null string,
// another type, a cut record or a stream without bytes of its own leave the reader where it was.
TEST(Record, SkipStringReadsOverOnlyThatString) {
    struct SkipCase {
        const char* name;
        std::function<void(ux::RecordWriter&)> write;
        std::u16string text;
        bool skipped;
        bool cut = false;
        bool passedOn = false;
    };
    const auto bstr = [](const char16_t* text) { return [text](ux::RecordWriter& w) { w.Bstr(com::Bstr(text)); }; };
    const SkipCase cases[] = {
        {"the same text", bstr(u"Ux.Line.1"), u"Ux.Line.1", true},
        {"a longer text", bstr(u"Ux.Line.10"), u"Ux.Line.1", false},
        {"a shorter text", bstr(u"Ux.Line"), u"Ux.Line.1", false},
        {"another character", bstr(u"Ux.Lime.1"), u"Ux.Line.1", false},
        {"an empty string", bstr(u""), u"", true},
        {"a null string", [](ux::RecordWriter& w) { w.Bstr(nullptr); }, u"", false},
        {"a number", [](ux::RecordWriter& w) { w.I4(9); }, u"Ux", false},
        {"a cut record", bstr(u"Ux.Line.1"), u"Ux.Line.1", false, true},
        {"a stream without bytes of its own", bstr(u"Ux.Line.1"), u"Ux.Line.1", false, false, true},
    };
    for (const SkipCase& c : cases) {
        auto memory = com::CreateMemoryStream();
        ux::RecordWriter writer(memory.Get());
        c.write(writer);
        writer.I4(42);
        Bytes bytes = com::ReadAllBytes(memory.Get());
        // The I4 42 takes the last 6 bytes, so removing 8 also takes the string's two-byte
        // terminator. For "Ux.Line.1" that leaves 24 of 32 bytes: all its characters are there,
        // but not the length it announces.
        if (c.cut) bytes.resize(bytes.size() - 8);
        com::ComPtr<IStream> stream = com::CreateMemoryStream(bytes);
        // The wrapper's constructor has its own reference to the memory stream, so overwriting
        // this pointer does not release it.
        if (c.passedOn) stream = com::ComPtr<IStream>(com::MakeObject<PassOnStream>(stream).Get());
        ux::RecordReader r(stream.Get());
        EXPECT_EQ(r.SkipString(c.text), c.skipped) << c.name;
        // No complete value is left to read after the cut, so only the answer of SkipString is
        // checked.
        if (c.cut) continue;
        if (!c.skipped) {
            com::Variant stored;
            // Reads the first value whatever its type. Had SkipString moved the position while
            // answering false, the 42 expected next would not turn up.
            r.Value(stored);  // still the value written first
        }
        LONG after = 0;
        r.I4(after);
        EXPECT_EQ(after, 42) << c.name;
        EXPECT_EQ(r.Result(), S_OK) << c.name;
    }
}

// A record nested in another on the same stream reads on from where the outer one is; a record on
// another stream, read meanwhile, reads its own bytes.
TEST(Record, NestedRecordsReadTheirOwnStreams) {
    auto outer = com::CreateMemoryStream();
    ux::RecordWriter(outer.Get()).I4(1).I4(2).I4(3);
    outer->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    auto other = com::CreateMemoryStream();
    ux::RecordWriter(other.Get()).I4(20);
    other->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    ux::RecordReader r(outer.Get());
    LONG first = 0, nested = 0, elsewhere = 0, last = 0;
    // The inner reader starts at the outer one's position and takes the 2, after which the outer
    // one must go on at the 3. The reader on the other stream is used in between to show that it
    // disturbs neither.
    r.I4(first).Nested([&](IStream* stream) {
        ux::RecordReader same(stream);
        ux::RecordReader own(other.Get());
        own.I4(elsewhere);
        return same.I4(nested).Result();
    });
    r.I4(last);
    EXPECT_EQ(r.Result(), S_OK);
    EXPECT_EQ(std::vector<LONG>({first, nested, elsewhere, last}), std::vector<LONG>({1, 2, 20, 3}));
}

// A stream read a window at a time gives what the memory stream gives, whichever value straddles
// the window's edge and wherever the bytes end; a fetch that fails stops the reader.
TEST(Record, WindowStreamsReadAsMemoryStreamsDo) {
    auto memory = com::CreateMemoryStream();
    WriteMixedRecord(memory.Get());
    const Bytes bytes = com::ReadAllBytes(memory.Get());
    // Builds the fetch function of a window stream. It captures the source by reference, so those
    // bytes must outlive the stream, and it refuses any request that reaches beyond readable.
    const auto fromBytes = [](const Bytes& source, size_t readable) {
        return [&source, readable](uint64_t offset, std::span<uint8_t> out) {
            if (offset + out.size() > readable) return false;
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
            return true;
        };
    };
    // A window of 1 splits every value longer than a byte, 5 and 16 put their edges at changing
    // places in the record, and 4096 holds all of it at once.
    for (const size_t window : {1, 5, 16, 4096}) {
        for (size_t keep = 0; keep <= bytes.size(); ++keep) {
            const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
            auto windowed = com::CreateWindowStream(cut.size(), fromBytes(cut, cut.size()), window);
            EXPECT_EQ(ReadMixedRecord(windowed.Get()), ReadMixedRecord(com::CreateMemoryStream(cut).Get()))
                << "window " << window << ", cut at " << keep;
        }
    }
    // The stream is told the full length, but its source gives only the first 20 bytes: a request
    // for 8 bytes at offset 16 would reach 24 and is refused. The failure therefore comes from the
    // fetch and not from the end of the stream; 8003001e is STG_E_READFAULT in hexadecimal.
    auto failing = com::CreateWindowStream(bytes.size(), fromBytes(bytes, 20), 8);
    EXPECT_NE(ReadMixedRecord(failing.Get()).find("hr 8003001e"), std::string::npos) << ReadMixedRecord(failing.Get());
}

}  // namespace
