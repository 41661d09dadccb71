/*
 * Turns variants into typed byte runs on a stream and back, and builds the field-by-field record
 * writer and reader on top of that. Each direction has two routes that must agree on the encoding:
 * one through IStream calls, and one working directly on the stream's bytes when an appender or a
 * byte source exists. The direct route handles raw types and strings, and hands other values to
 * the stream route before consuming or appending anything. Writer and reader keep their first
 * failure and skip later fields, so callers may chain calls and test the result once. Nested reads
 * share the outer record's byte source through a thread-local that is restored in stack order.
 */
#include "core/base/StoredValues.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <string>

#include "core/base/StoredClasses.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"

namespace ux {

namespace {

// A stream may report success and still take fewer bytes, so a short count is turned into a
// failure here. Numbers go out in memory order, which gives the little-endian format on a
// little-endian machine.
HRESULT WriteBytes(IStream* stream, const void* bytes, ULONG count) {
    ULONG written = 0;
    const HRESULT hr = stream->Write(bytes, count, &written);
    if (FAILED(hr)) return hr;
    return written == count ? S_OK : STG_E_WRITEFAULT;
}

// Reads exactly `count` bytes or fails: a stream that ends early is damaged.
HRESULT ReadBytes(IStream* stream, void* bytes, ULONG count) {
    ULONG read = 0;
    const HRESULT hr = stream->Read(bytes, count, &read);
    if (FAILED(hr)) return hr;
    return read == count ? S_OK : STG_E_READFAULT;
}

// Payload sizes of the types stored as raw bytes; 0 for the others.
ULONG FixedPayloadSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    // Zero also covers strings and objects, so callers must tell those apart before treating a
    // value as one stored in text form. A type added above changes how its values are encoded, for
    // writing and reading alike.
    default:
        return 0;
    }
}

HRESULT WriteString(IStream* stream, BSTR text) {
    // The count includes the 2-byte terminator, which keeps null and empty apart: null gives 0, an
    // empty string 2, and "ab" 4 + 2 = 6.
    const uint32_t count = text ? SysStringByteLen(text) + 2 : 0;
    HRESULT hr = WriteBytes(stream, &count, 4);
    if (FAILED(hr) || count == 0) return hr;
    return WriteBytes(stream, text, count);  // the terminator follows the characters in a BSTR
}

HRESULT ReadString(IStream* stream, BSTR* text) {
    *text = nullptr;
    uint32_t count = 0;
    HRESULT hr = ReadBytes(stream, &count, 4);
    if (FAILED(hr) || count == 0) return hr;
    // A valid count is even and has room for the terminator; without this test a count of 1 would
    // wrap around in the subtraction below.
    if (count < 2 || count % 2 != 0) return STG_E_DOCFILECORRUPT;
    // Tested before the allocation, so that a damaged count cannot ask for gigabytes.
    if (count > com::StreamBytesLeft(stream)) return STG_E_READFAULT;
    BSTR s = SysAllocStringByteLen(nullptr, count - 2);
    if (!s) return E_OUTOFMEMORY;
    hr = ReadBytes(stream, s, count - 2);
    // The stored terminator is read only to move past it. Its value is not examined, because
    // SysAllocStringByteLen has already put one after the text.
    uint16_t terminator = 0;
    if (SUCCEEDED(hr)) hr = ReadBytes(stream, &terminator, 2);
    if (FAILED(hr)) {
        SysFreeString(s);
        return hr;
    }
    *text = s;
    return S_OK;
}

// The class identifier goes first, since the reader needs it to create the object that loads the
// rest. A null object and one that cannot be persisted both write the null identifier; only the
// second is reported as a failure.
HRESULT WriteObject(IStream* stream, IUnknown* object) {
    com::ComPtr<IPersistStream> persist;
    if (object) object->QueryInterface(IID_IPersistStream, persist.PutVoid());
    CLSID clsid = CLSID_NULL;
    if (persist && FAILED(persist->GetClassID(&clsid))) persist = nullptr;
    const auto bytes = com::GuidToBytes(persist ? clsid : CLSID_NULL);
    HRESULT hr = WriteBytes(stream, bytes.data(), 16);
    if (FAILED(hr)) return hr;
    if (!persist) return object ? E_NOINTERFACE : S_OK;
    return persist->Save(stream, TRUE);
}

HRESULT ReadObject(IStream* stream, VARTYPE vt, VARIANT* value) {
    std::array<uint8_t, 16> bytes{};
    HRESULT hr = ReadBytes(stream, bytes.data(), 16);
    if (FAILED(hr)) return hr;
    const CLSID clsid = com::GuidFromBytes(bytes.data());
    // The type and a null pointer are set before anything can fail, so an early return leaves no
    // dangling pointer in the variant. ReadValue resets the variant when this method fails.
    value->vt = vt;
    value->punkVal = nullptr;
    if (clsid == CLSID_NULL) return S_OK;
    com::ComPtr<IPersistStream> persist;
    hr = CreateStoredClassObject(clsid, IID_IPersistStream, persist.PutVoid());
    if (FAILED(hr)) return hr;
    hr = persist->Load(stream);
    if (FAILED(hr)) return hr;
    // The reference obtained here belongs to the variant, while the one in `persist` is released
    // on return.
    return persist->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                   reinterpret_cast<void**>(&value->punkVal));
}

// A value of a raw type, appended to the stream's bytes at once.
HRESULT WriteRawAppended(com::ByteAppender& appender, VARTYPE vt, const void* payload, ULONG size) {
    // Room for the type word and the largest raw payload: an R8 fills all ten bytes, a UI1 the
    // first three.
    uint8_t bytes[2 + 8];
    std::memcpy(bytes, &vt, 2);
    std::memcpy(bytes + 2, payload, size);
    return appender.Append(bytes, 2 + size) ? S_OK : STG_E_MEDIUMFULL;
}

// WriteValue straight into the stream's bytes: a value of a raw type or a string in one or two
// appends. Objects and values stored as text take the stream's path.
HRESULT WriteValueAppended(IStream* stream, com::ByteAppender& appender, const VARIANT& value) {
    const VARTYPE vt = value.vt;
    if (const ULONG fixed = FixedPayloadSize(vt)) return WriteRawAppended(appender, vt, &value.llVal, fixed);
    // Nothing has been appended yet, so WriteValue can put out the whole value, type word
    // included.
    if (vt != VT_BSTR) return WriteValue(stream, value);
    const uint32_t count = value.bstrVal ? SysStringByteLen(value.bstrVal) + 2 : 0;
    uint8_t head[2 + 4];
    std::memcpy(head, &vt, 2);
    std::memcpy(head + 2, &count, 4);
    if (!appender.Append(head, sizeof head)) return STG_E_MEDIUMFULL;
    return count == 0 || appender.Append(value.bstrVal, count) ? S_OK : STG_E_MEDIUMFULL;
}

// A value that runs past the end: like the stream's path, it takes what is left.
HRESULT Truncated(com::ByteSource& source) {
    source.Skip(static_cast<size_t>(source.Left()));
    return STG_E_READFAULT;
}

// Entered with the type word still unread: the head is looked at as a whole, and the count is
// taken from behind the type. For "ab" the head says 6, then 6 bytes are consumed, of which 4
// become the text.
HRESULT ReadStringFromSource(com::ByteSource& source, VARIANT* value) {
    const std::span<const uint8_t> head = source.Ahead(2 + 4);
    uint32_t count = 0;
    if (head.size() < 2 + 4) return Truncated(source);
    std::memcpy(&count, head.data() + 2, 4);
    source.Skip(2 + 4);
    BSTR text = nullptr;
    if (count != 0) {
        if (count < 2 || count % 2 != 0) return STG_E_DOCFILECORRUPT;
        if (count > source.Left()) return STG_E_READFAULT;
        const std::span<const uint8_t> bytes = source.Ahead(count);
        // The source can show fewer bytes than it says are left, so the length of the span is
        // tested as well before the text is copied.
        if (bytes.size() < count) return Truncated(source);
        text = SysAllocStringByteLen(reinterpret_cast<const char*>(bytes.data()), count - 2);
        if (!text) return E_OUTOFMEMORY;
        source.Skip(count);
    }
    value->vt = VT_BSTR;
    value->bstrVal = text;
    return S_OK;
}

// ReadValue straight from a stream's bytes in memory, with the same results and failures. Objects
// and values stored as text take the stream's path.
HRESULT ReadValueFromSource(IStream* stream, com::ByteSource& source, VARIANT* value) {
    VariantClear(value);
    const ULONG largestFixed = 8;
    // Asks for the longest raw value, but near the end of the stream fewer bytes may come back.
    // The tests below therefore compare with what the stored type needs: a last UI1 is complete
    // with 3 bytes.
    const std::span<const uint8_t> ahead = source.Ahead(2 + largestFixed);
    VARTYPE vt = 0;
    if (ahead.size() < 2) return Truncated(source);
    std::memcpy(&vt, ahead.data(), 2);
    if (const ULONG fixed = FixedPayloadSize(vt)) {
        if (ahead.size() < 2 + fixed) return Truncated(source);
        // Clears all eight bytes first, so that a short payload leaves no stale bytes behind it in
        // the union.
        value->llVal = 0;
        std::memcpy(&value->llVal, ahead.data() + 2, fixed);
        value->vt = vt;
        source.Skip(2 + fixed);
        return S_OK;
    }
    if (vt == VT_BSTR) return ReadStringFromSource(source, value);
    // Only looked ahead so far, nothing skipped: ReadValue reads the type word again from the same
    // place.
    return ReadValue(stream, value);
}

// The widenings a record meets at every block marker (a UI1 read as I4), which need no general
// conversion; false for any other pair of types.
bool WidenInteger(VARIANT& value, VARTYPE vt) {
    if (vt != VT_I4 || (value.vt != VT_UI1 && value.vt != VT_I2)) return false;
    // The right side is evaluated before the store, which matters because the fields share memory.
    // UI1 200 becomes 200, and I2 -1 stays -1 by sign extension.
    value.lVal = value.vt == VT_UI1 ? LONG{value.bVal} : LONG{value.iVal};
    value.vt = VT_I4;
    return true;
}

const char* AskedTypeName(VARTYPE vt) {
    switch (vt) {
    case VT_I2:
        return "a 2-byte integer";
    case VT_I4:
        return "a 4-byte integer";
    case VT_R4:
        return "a 4-byte real";
    case VT_R8:
        return "an 8-byte real";
    case VT_UI1:
        return "a byte";
    case VT_BSTR:
        return "a text";
    // Also the answer for VT_EMPTY, which RecordReader::Value passes because it accepts any type.
    default:
        return "a value";
    }
}

// What a value's failure says about the stored bytes.
std::string WhyValueFailed(HRESULT hr) {
    if (hr == STG_E_READFAULT) return "it runs past the end of the stream";
    if (hr == STG_E_DOCFILECORRUPT) return "its text has a byte length that no text can have";
    if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_BADVARTYPE || hr == DISP_E_OVERFLOW) return "it does not convert";
    if (hr == REGDB_E_CLASSNOTREG || hr == CLASS_E_CLASSNOTAVAILABLE)
        return "it is an object of a class that cannot be made here";
    return "it could not be read, " + com::DescribeResult(hr);
}

}  // namespace

// Takes the recorded words out and puts them back with the prefix, so calls at successive levels
// build a path such as "outer: inner: reason", with the outermost record first.
HRESULT WithRecordContext(HRESULT hr, std::string_view record) {
    if (SUCCEEDED(hr)) return hr;
    std::string why = com::TakeErrorDescription();
    if (why.empty()) why = "it could not be read, " + com::DescribeResult(hr);
    com::SetErrorDescription(std::string(record) + ": " + why);
    return hr;
}

HRESULT WriteValue(IStream* stream, const VARIANT& value) {
    if (!stream) return E_POINTER;
    const VARTYPE vt = value.vt;
    // Values stored as text are converted before anything is written, so that a value without a
    // text form leaves the stream as it was.
    com::Variant text;
    const ULONG fixed = FixedPayloadSize(vt);
    const bool isObject = vt == VT_UNKNOWN || vt == VT_DISPATCH;
    // For these types the original type word is still written, followed by the text, so that the
    // reader knows which type to convert back to.
    if (!fixed && !isObject && vt != VT_BSTR) {
        const HRESULT hr = VariantChangeType(&text, &value, VARIANT_NOVALUEPROP, VT_BSTR);
        if (FAILED(hr)) return hr;
    }
    HRESULT hr = WriteBytes(stream, &vt, 2);
    if (FAILED(hr)) return hr;
    if (fixed) return WriteBytes(stream, &value.llVal, fixed);
    if (isObject) return WriteObject(stream, value.punkVal);
    return WriteString(stream, vt == VT_BSTR ? value.bstrVal : text.bstrVal);
}

HRESULT ReadValue(IStream* stream, VARIANT* value) {
    if (!stream || !value) return E_POINTER;
    // Releases what the caller's variant held. From here on a failure leaves it empty, so it must
    // have been initialised before the call.
    VariantClear(value);
    VARTYPE vt = 0;
    HRESULT hr = ReadBytes(stream, &vt, 2);
    if (FAILED(hr)) return hr;
    if (const ULONG fixed = FixedPayloadSize(vt)) {
        VARIANT v;
        VariantInit(&v);
        hr = ReadBytes(stream, &v.llVal, fixed);
        if (FAILED(hr)) return hr;
        v.vt = vt;
        *value = v;
        return S_OK;
    }
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        hr = ReadObject(stream, vt, value);
        // The variant may carry an object type with a null pointer at this point. It owns nothing
        // then, so resetting it is enough.
        if (FAILED(hr)) VariantInit(value);
        return hr;
    }
    BSTR text = nullptr;
    hr = ReadString(stream, &text);
    if (FAILED(hr)) return hr;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = text;
    if (vt == VT_BSTR) {
        *value = v;
        return S_OK;
    }
    // The text is converted back to the type that its type word names, and the temporary string is
    // freed whether or not that works.
    hr = VariantChangeType(value, &v, VARIANT_NOVALUEPROP, vt);
    VariantClear(&v);
    return hr;
}

// ---------------------------------------------------------------------------------------------

RecordWriter& RecordWriter::Put(const VARIANT& value) {
    if (SUCCEEDED(hr_)) Note(appender_ ? WriteValueAppended(stream_, *appender_, value) : WriteValue(stream_, value));
    return *this;
}

// The payload must be exactly the `size` bytes that FixedPayloadSize gives for `vt`, because the
// reader derives the length from the type word alone.
RecordWriter& RecordWriter::PutRaw(VARTYPE vt, const void* payload, ULONG size) {
    if (FAILED(hr_)) return *this;
    if (appender_) {
        Note(WriteRawAppended(*appender_, vt, payload, size));
        return *this;
    }
    com::Variant value;
    value.vt = vt;
    std::memcpy(&value.llVal, payload, size);
    return Put(value);
}

RecordWriter& RecordWriter::I2(SHORT value) { return PutRaw(VT_I2, &value, 2); }
RecordWriter& RecordWriter::I4(LONG value) { return PutRaw(VT_I4, &value, 4); }
RecordWriter& RecordWriter::R4(float value) { return PutRaw(VT_R4, &value, 4); }
RecordWriter& RecordWriter::R8(double value) { return PutRaw(VT_R8, &value, 8); }
RecordWriter& RecordWriter::UI1(BYTE value) { return PutRaw(VT_UI1, &value, 1); }
// Normalises the value, so that a caller's 1 is stored as -1, the same as VARIANT_TRUE.
RecordWriter& RecordWriter::Flag(VARIANT_BOOL value) { return I2(value ? VARIANT_TRUE : VARIANT_FALSE); }
RecordWriter& RecordWriter::Value(const VARIANT& value) { return Put(value); }

RecordWriter& RecordWriter::Bstr(BSTR value) {
    // A plain VARIANT rather than com::Variant, so that no destructor frees the caller's string.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = value;  // borrowed: not cleared
    return Put(v);
}

RecordWriter& RecordWriter::Utf8(std::string_view value) { return Put(com::Variant::Utf8(value)); }

// ---------------------------------------------------------------------------------------------

RecordReader::ValueStart RecordReader::Start() {
    // Must run before the value is read, since the read moves the position that an error message
    // has to name. It only looks ahead and consumes nothing.
    ValueStart start;
    if (!source_) return start;
    if (const std::span<const uint8_t> ahead = source_->Ahead(2); ahead.size() >= 2)
        start.storedType = ahead[0] | ahead[1] << 8;
    start.left = source_->Left();
    return start;
}

void RecordReader::DescribeValueFailure(HRESULT hr, VARTYPE asked, const ValueStart& start) const {
    std::string where;
    if (start.left != UINT64_MAX) {
        // The position is the size less what was left: 100 bytes with 40 left gives byte 60. The
        // comparison keeps the unsigned subtraction from wrapping.
        const uint64_t size = com::StreamSize(stream_);
        where = "at byte " + std::to_string(size >= start.left ? size - start.left : 0) + " of the stream, ";
    }
    char stored[48] = "a value";
    if (start.storedType >= 0) std::snprintf(stored, sizeof stored, "a value stored as type 0x%04X", start.storedType);
    com::SetErrorDescription(where + stored + ", read as " + AskedTypeName(asked) +
                             ", is refused: " + WhyValueFailed(hr) + ".");
}

bool RecordReader::Get(VARTYPE vt, com::Variant& out) {
    if (FAILED(hr_)) return false;
    const ValueStart start = Start();
    HRESULT hr = source_ ? ReadValueFromSource(stream_, *source_, &out) : ReadValue(stream_, &out);
    // Tries the cheap widening first, then the general conversion in place. A number too large for
    // the asked type fails here, for example an I4 of 70000 read as I2; its bytes have been
    // consumed by then.
    if (SUCCEEDED(hr) && out.vt != vt && !WidenInteger(out, vt)) hr = VariantChangeType(&out, &out, 0, vt);
    if (FAILED(hr)) DescribeValueFailure(hr, vt, start);
    Note(hr);
    return SUCCEEDED(hr);
}

// T must have the size of the payload of `vt`, as that many bytes are copied. The target is
// written only on success, which is how the readers below leave it unchanged after a failure.
template <class T>
bool RecordReader::Take(VARTYPE vt, T& value) {
    if (TakeStored<sizeof value>(vt, &value)) return true;
    com::Variant v;
    if (!Get(vt, v)) return false;
    std::memcpy(&value, &v.llVal, sizeof value);  // every field of the union starts where llVal does
    return true;
}

namespace {

// The stream of the nested record being read on this thread, and its byte source. In the static
// TLS block, as every thread-local of the library (see StoredClasses.cpp).
struct NestedRecord {
    IStream* stream = nullptr;
    // May be null for a stream without a byte source; a match on `stream` still spares asking for
    // it again.
    com::ByteSource* source = nullptr;
};
[[gnu::tls_model("initial-exec")]] thread_local NestedRecord g_nested;

}  // namespace

// The null test matters: outside a nested read the thread's entry holds a null stream, which a
// null argument would otherwise match.
RecordReader::RecordReader(IStream* stream)
    : stream_(stream), source_(stream && stream == g_nested.stream ? g_nested.source : com::SourceOf(stream)) {}

// The initialisers save the outer pair before the body replaces it. Objects of this class must end
// in reverse order of creation, which scoped use in Nested ensures.
RecordReader::NestedSource::NestedSource(IStream* stream, com::ByteSource* source)
    : outerStream_(g_nested.stream), outerSource_(g_nested.source) {
    g_nested = {stream, source};
}

RecordReader::NestedSource::~NestedSource() { g_nested = {outerStream_, outerSource_}; }

bool RecordReader::Marker(LONG& value) {
    BYTE stored = 0;
    // When the type is not UI1 nothing has been consumed, so the general read below starts at the
    // same value.
    if (TakeStored<1>(VT_UI1, &stored)) {
        value = stored;
        return true;
    }
    return Take(VT_I4, value);
}

RecordReader& RecordReader::I2(SHORT& value) {
    Take(VT_I2, value);
    return *this;
}
RecordReader& RecordReader::I4(LONG& value) {
    Take(VT_I4, value);
    return *this;
}
RecordReader& RecordReader::R4(float& value) {
    Take(VT_R4, value);
    return *this;
}
RecordReader& RecordReader::R8(double& value) {
    Take(VT_R8, value);
    return *this;
}
RecordReader& RecordReader::FiniteR8(double& value) {
    // Read into a local, so that an infinity or NaN does not reach the caller's variable.
    double read = 0.0;
    if (!Take(VT_R8, read)) return *this;
    if (std::isfinite(read)) {
        value = read;
        return *this;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", read);
    com::SetErrorDescription(std::string("a number that is not finite (") + text +
                             ") is refused: geometry holds finite numbers only.");
    Note(STG_E_DOCFILECORRUPT);
    return *this;
}
RecordReader& RecordReader::UI1(BYTE& value) {
    Take(VT_UI1, value);
    return *this;
}
RecordReader& RecordReader::Flag(VARIANT_BOOL& value) {
    // Any stored number other than 0 becomes VARIANT_TRUE, so a stored 1 reads as -1.
    if (SHORT v = 0; Take(VT_I2, v)) value = v ? VARIANT_TRUE : VARIANT_FALSE;
    return *this;
}
RecordReader& RecordReader::Bstr(com::Bstr& value) {
    if (com::Variant v; Get(VT_BSTR, v)) {
        // The string changes hands: emptying `v` afterwards keeps its destructor from freeing what
        // `value` now owns.
        value.Reset(v.bstrVal);
        v.bstrVal = nullptr;
        v.vt = VT_EMPTY;
    }
    return *this;
}
RecordReader& RecordReader::Utf8(std::string& value) {
    if (com::Variant v; Get(VT_BSTR, v)) value = com::BstrToUtf8(v.bstrVal);
    return *this;
}
RecordReader& RecordReader::Value(com::Variant& value) {
    if (SUCCEEDED(hr_)) {
        // Read into a temporary, since the read clears its target first and a failure must leave
        // the caller's value as it was.
        com::Variant v;
        const ValueStart start = Start();
        const HRESULT hr = source_ ? ReadValueFromSource(stream_, *source_, &v) : ReadValue(stream_, &v);
        if (FAILED(hr)) DescribeValueFailure(hr, VT_EMPTY, start);
        Note(hr);
        if (SUCCEEDED(hr)) value = std::move(v);
    }
    return *this;
}

bool RecordReader::SkipString(std::u16string_view text) {
    if (!source_ || FAILED(hr_)) return false;
    // The type word, the byte count, the text and the terminator, which a read does not look at.
    const size_t textBytes = text.size() * sizeof(char16_t);
    // For "ab" this is 2 + 4 + 4 + 2 = 12 bytes, with a stored count of 6. Type, count and text
    // must all match before anything is skipped, so after a false answer the caller can read the
    // value normally.
    const size_t stored = 2 + 4 + textBytes + 2;
    const std::span<const uint8_t> ahead = source_->Ahead(stored);
    if (ahead.size() < stored) return false;
    const VARTYPE vt = VT_BSTR;
    const auto count = static_cast<uint32_t>(textBytes + 2);
    if (std::memcmp(ahead.data(), &vt, 2) != 0 || std::memcmp(ahead.data() + 2, &count, 4) != 0) return false;
    if (std::memcmp(ahead.data() + 6, text.data(), textBytes) != 0) return false;
    source_->Skip(stored);
    return true;
}

RecordReader& RecordReader::Presence(bool& present) {
    // Only the low word counts: -1 and 1 mean present, while 0x10000 means absent.
    if (LONG v = 0; Take(VT_I4, v)) present = (v & 0xFFFF) != 0;
    return *this;
}

RecordReader& RecordReader::Count(LONG& count, uint32_t minItemBytes) {
    LONG n = 0;
    I4(n);
    if (FAILED(hr_)) return *this;
    // Measured after the count itself has been read, so it covers just the items and whatever
    // follows them.
    const uint64_t left = source_ ? source_->Left() : com::StreamBytesLeft(stream_);
    // The sign is tested first, because a negative count would turn into a huge unsigned one. The
    // product is formed in 64 bits and cannot overflow: 10 items of 10 bytes need 100, so 99 left
    // is refused, while a count of 0 passes.
    if (n < 0 || static_cast<uint64_t>(n) * minItemBytes > left) {
        com::SetErrorDescription(n < 0 ? "a list count of " + std::to_string(n) + " is negative."
                                       : "a list count of " + std::to_string(n) + " asks for more than the " +
                                             std::to_string(left) + " bytes left of the stream can hold.");
        Note(STG_E_READFAULT);
        return *this;
    }
    count = n;
    return *this;
}

bool RecordReader::MoreBlocks() {
    // Once the end marker is consumed, another read would take bytes that belong to whatever
    // follows the record.
    if (ended_ || FAILED(hr_)) return false;
    LONG marker = 0;
    if (!Marker(marker)) return false;
    // Only the low byte decides, so a marker stored wider with the value 256 also announces a
    // block.
    if ((marker & 0xFF) == kMoreBlocks) return true;
    ended_ = true;
    return false;
}

RecordReader& RecordReader::End() {
    // Does nothing when MoreBlocks has already met the end marker, so a reader may loop over
    // blocks and still call End without consuming a second marker.
    if (ended_ || FAILED(hr_)) return *this;
    LONG marker = 0;
    if (Marker(marker)) ended_ = true;
    return *this;
}

}  // namespace ux
