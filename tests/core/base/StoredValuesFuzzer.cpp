// libFuzzer entry for the stored-value reader. The first input byte n chooses the reading:
//  - n % 16 == 0: the rest is a stream of stored values, read one after another; every value that
//    reads must write back to a form that reads as the same value and writes the same bytes;
//  - otherwise the next n % 16 bytes are the typed reads of a record (I4, R8, a string, a count,
//    block markers...) made on the rest, as an object's Read makes them; once one read fails,
//    every later read must leave its target as it was.
#include <cstring>
#include <string>
#include <vector>

#include "core/base/StoredValues.h"
#include "platform/com/Object.h"
#include "platform/com/Runtime.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Fault;

// A class with a stream form, registered in this process, so that object values can be read.
constexpr CLSID kStoredClass{0x51A7E0F1, 0x2222, 0x4333, {0x84, 0x44, 0x55, 0x55, 0x66, 0x66, 0x77, 0xF1}};

class StoredCounter : public com::Object<com::NoModule, IPersistStream> {
public:
    HRESULT GetClassID(CLSID* clsid) override {
        *clsid = kStoredClass;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream* stream) override { return ux::RecordReader(stream).I4(value_).Bstr(name_).Result(); }
    HRESULT Save(IStream* stream, BOOL) override { return ux::RecordWriter(stream).I4(value_).Bstr(name_).Result(); }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
        size->QuadPart = 12 + SysStringByteLen(name_);
        return S_OK;
    }

private:
    LONG value_ = 0;
    com::Bstr name_;
};

Bytes Written(const VARIANT& value, HRESULT* hr) {
    auto stream = com::CreateMemoryStream();
    *hr = ux::WriteValue(stream.Get(), value);
    return com::ReadAllBytes(stream.Get());
}

// A value read from a file is written back as a project is saved, and read again.
void CheckRoundTrip(const com::Variant& value) {
    HRESULT hr = S_OK;
    const Bytes first = Written(value, &hr);
    if (FAILED(hr)) Fault("a value that reads cannot be written back, type " + std::to_string(value.vt));
    auto stream = com::CreateMemoryStream(first);
    com::Variant again;
    if (FAILED(ux::ReadValue(stream.Get(), &again)))
        Fault("a written value does not read, type " + std::to_string(value.vt));
    if (com::StreamBytesLeft(stream.Get()) != 0) Fault("a written value is not read to its end");
    if (again.vt != value.vt) Fault("a written value reads as another type");
    const Bytes second = Written(again, &hr);
    if (FAILED(hr) || second != first) Fault("a value read back writes other bytes, type " + std::to_string(value.vt));
}

void ReadValues(IStream* stream) {
    for (int i = 0; i < 100000 && com::StreamBytesLeft(stream) > 0; ++i) {
        com::Variant value;
        const uint64_t before = com::StreamBytesLeft(stream);
        if (FAILED(ux::ReadValue(stream, &value))) {
            if (value.vt != VT_EMPTY) Fault("a failed read hands out a value");
            return;
        }
        if (com::StreamBytesLeft(stream) >= before) Fault("a value read nothing");
        CheckRoundTrip(value);
    }
}

// One typed read; `failed` tells whether the reader had failed before it.
void TypedRead(ux::RecordReader& reader, uint8_t op) {
    const bool failed = !reader.Ok();
    const auto unchanged = [&](bool same) {
        if (failed && !same) Fault("a read after a failure changed its target, read " + std::to_string(op % 13));
    };
    switch (op % 13) {
    case 0: {
        SHORT v = 0x5A5A;
        reader.I2(v);
        unchanged(v == 0x5A5A);
        break;
    }
    case 1: {
        LONG v = 0x5A5A5A5A;
        reader.I4(v);
        unchanged(v == 0x5A5A5A5A);
        break;
    }
    case 2: {
        float v = 1.5f;
        reader.R4(v);
        unchanged(v == 1.5f);
        break;
    }
    case 3: {
        double v = 2.5;
        reader.R8(v);
        unchanged(v == 2.5);
        break;
    }
    case 4: {
        BYTE v = 0x5A;
        reader.UI1(v);
        unchanged(v == 0x5A);
        break;
    }
    case 5: {
        VARIANT_BOOL v = 7;
        reader.Flag(v);
        unchanged(v == 7);
        break;
    }
    case 6: {
        com::Bstr v(u"kept");
        reader.Bstr(v);
        unchanged(v.Get() && std::u16string(v.Get()) == u"kept");
        break;
    }
    case 7: {
        std::string v = "kept";
        reader.Utf8(v);
        unchanged(v == "kept");
        break;
    }
    case 8: {
        com::Variant v = com::Variant::I4(9);
        reader.Value(v);
        unchanged(v.vt == VT_I4 && v.lVal == 9);
        break;
    }
    case 9: {
        bool v = true;
        reader.Presence(v);
        unchanged(v);
        break;
    }
    case 10: {
        LONG count = -7;
        reader.Count(count, ux::kMinI4Bytes);
        unchanged(count == -7);
        if (reader.Ok() &&
            (count < 0 || static_cast<uint64_t>(count) * ux::kMinI4Bytes > com::StreamBytesLeft(reader.Stream())))
            Fault("a count larger than what is left was taken");
        break;
    }
    case 11: {
        const bool ended = reader.Ended();
        const bool more = reader.MoreBlocks();
        if ((ended || failed) && more) Fault("another block after the record ended or failed");
        break;
    }
    default:
        reader.End();
        break;
    }
}

std::vector<Bytes> MakeSeeds() {
    std::vector<Bytes> seeds;
    std::vector<com::Variant> values;
    values.push_back(com::Variant::I2(-2));
    values.push_back(com::Variant::I4(1000));
    values.push_back(com::Variant::R4(0.5f));
    values.push_back(com::Variant::R8(-1e300));
    values.push_back(com::Variant::UI1(1));
    values.push_back(com::Variant::Utf8("text \xE4\xB8\xAD"));
    values.push_back(com::Variant::Utf8(""));
    for (const VARTYPE vt :
         {VT_I8, VT_UI8, VT_DECIMAL, VT_CY, VT_DATE, VT_ERROR, VT_BOOL, VT_I1, VT_UI2, VT_UI4, VT_INT, VT_UINT}) {
        com::Variant v;
        if (SUCCEEDED(VariantChangeType(&v, &values[1], 0, vt))) values.push_back(std::move(v));
    }
    auto counter = com::MakeObject<StoredCounter>();
    values.push_back(com::Variant::Unknown(counter->Identity()));
    values.push_back(com::Variant::Unknown(nullptr));

    Bytes stream{0};
    for (const auto& value : values) {
        HRESULT hr = S_OK;
        const Bytes bytes = Written(value, &hr);
        if (FAILED(hr)) continue;
        stream.insert(stream.end(), bytes.begin(), bytes.end());
        Bytes one{0};
        one.insert(one.end(), bytes.begin(), bytes.end());
        seeds.push_back(std::move(one));
    }
    seeds.push_back(stream);
    // A record as objects write it: base block, a further block, a counted list, the end.
    auto record = com::CreateMemoryStream();
    ux::RecordWriter(record.Get())
        .I4(1000)
        .R8(2.5)
        .Bstr(com::Bstr(u"name"))
        .Presence(true)
        .MoreBlocks()
        .Count(2)
        .I4(1)
        .I4(2)
        .Flag(VARIANT_TRUE)
        .End();
    Bytes typed{10, 1, 3, 6, 9, 11, 10, 1, 1, 5, 12};
    const Bytes recordBytes = com::ReadAllBytes(record.Get());
    typed.insert(typed.end(), recordBytes.begin(), recordBytes.end());
    seeds.push_back(typed);
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::UsePrivateDataFolder();
    com::RegisterProcessClass(kStoredClass, "Fuzz.StoredCounter.1", &com::CreateObject<StoredCounter>);
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t reads = std::min<std::size_t>(data[0] % 16, size - 1);
    const Bytes body(data + 1 + reads, data + size);
    auto stream = com::CreateMemoryStream(body);
    if (reads == 0) {
        ReadValues(stream.Get());
        return 0;
    }
    ux::RecordReader reader(stream.Get());
    for (std::size_t i = 0; i < reads; ++i) TypedRead(reader, data[1 + i]);
    return 0;
}
