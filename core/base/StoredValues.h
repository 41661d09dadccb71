#pragma once
// Stored values: how one value of a record is encoded in a stream, and the conventions every record
// shares.
//
// A stored value is a 16-bit little-endian type word (the value's variant type) and a payload whose
// size follows from the type word alone:
//   I2, BOOL, UI2: 2 bytes; I4, R4, ERROR, UI4, INT, UINT: 4; R8, CY, DATE: 8; I1, UI1: 1;
//   BSTR: a 4-byte byte count n and n bytes of UTF-16LE text with a 2-byte terminator
//         (n = 0 for a null string, 2 for an empty one);
//   object (DISPATCH, UNKNOWN): the 16-byte class identifier and the object's own stream data;
//   any other type: its text form, encoded as a BSTR, under its own type word.
//
// A record is a base block of values followed by a UI1 marker: 0 announces one more block, any
// other value ends the record (writers end with 1). An optional sub-object is preceded by an I4
// presence flag; a counted list is an I4 count and that many items.
//
// Reading is strict where the stream is damaged: a value that runs past the end of the stream, or
// a count or byte length larger than what is left, fails with STG_E_READFAULT instead of going on
// with garbage or allocating from a bad count.
//
// Every refusal says why: a reader that meets a value it cannot take, or a count that cannot be,
// records words naming what was wrong and where in the stream (the error info of platform/com),
// and each record around it puts its own name in front (WithRecordContext), so that the operator
// reads which record failed and how.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/com/Stream.h"
#include "platform/com/Variant.h"

namespace ux {

constexpr LONG kProjectVersion = 1000;
constexpr BYTE kRecordEnd = 1;
constexpr BYTE kMoreBlocks = 0;

// The stream form of one value. An object without a stream form of its own is written as no object
// (16 zero bytes) and the call fails with E_NOINTERFACE, so that the stream stays readable.
HRESULT WriteValue(IStream* stream, const VARIANT& value);
// Reads one value of any type. An object value is created only when its class is registered in
// process; otherwise the call fails (its data cannot be skipped, so the stream is out of step).
HRESULT ReadValue(IStream* stream, VARIANT* value);

// For a record that failed with `hr`: puts "`record`: " in front of the words recorded for the
// failure (or of the result's own description when none were), and returns `hr`. A success passes
// through untouched.
HRESULT WithRecordContext(HRESULT hr, std::string_view record);

// Writes one record field at a time, remembering the first failure. On a stream with an appender
// (a memory stream, a stream written straight to a file) the values go straight into its bytes.
class RecordWriter {
public:
    explicit RecordWriter(IStream* stream) : stream_(stream), appender_(com::AppenderOf(stream)) {}

    RecordWriter& I2(SHORT value);
    RecordWriter& I4(LONG value);
    RecordWriter& R4(float value);
    RecordWriter& R8(double value);
    RecordWriter& UI1(BYTE value);
    // A truth value as the interfaces carry it, stored as I2 (-1 or 0).
    RecordWriter& Flag(VARIANT_BOOL value);
    RecordWriter& Bstr(BSTR value);
    RecordWriter& Utf8(std::string_view value);
    RecordWriter& Value(const VARIANT& value);
    // The I4 presence flag of an optional sub-object.
    RecordWriter& Presence(bool present) { return I4(present ? 1 : 0); }
    RecordWriter& Count(LONG count) { return I4(count); }
    RecordWriter& MoreBlocks() { return UI1(kMoreBlocks); }
    RecordWriter& End() { return UI1(kRecordEnd); }
    // Runs a nested record's writer in place (for example a sub-object's IPersistObject::Write).
    template <class Write>
    RecordWriter& Nested(Write&& write) {
        if (SUCCEEDED(hr_)) Note(write(stream_));
        return *this;
    }

    IStream* Stream() const { return stream_; }
    HRESULT Result() const { return hr_; }
    bool Ok() const { return SUCCEEDED(hr_); }

private:
    RecordWriter& Put(const VARIANT& value);
    RecordWriter& PutRaw(VARTYPE vt, const void* payload, ULONG size);
    void Note(HRESULT hr) {
        if (SUCCEEDED(hr_) && FAILED(hr)) hr_ = hr;
    }

    IStream* stream_;
    com::ByteAppender* appender_;
    HRESULT hr_ = S_OK;
};

// Reads one record field at a time. After the first failure every further read does nothing and
// leaves its target unchanged, so a reader can read its whole record and test Result() once.
// A value of another type than asked for is converted by the variant conversion; a value that
// does not convert fails with DISP_E_TYPEMISMATCH. On a stream with a byte source (a memory stream,
// a stream read a window at a time) the values are read straight from its bytes.
class RecordReader {
public:
    explicit RecordReader(IStream* stream);

    RecordReader& I2(SHORT& value);
    RecordReader& I4(LONG& value);
    RecordReader& R4(float& value);
    RecordReader& R8(double& value);
    // An R8 of geometry (a coordinate, a radius, an angle): one that is not a finite number fails
    // the record with STG_E_DOCFILECORRUPT and words that say so. Taken in, it would be drawn as
    // nothing and stop every conversion of the drawing for output halfway.
    RecordReader& FiniteR8(double& value);
    RecordReader& UI1(BYTE& value);
    RecordReader& Flag(VARIANT_BOOL& value);
    // A null stored string reads as a null BSTR; `value` receives a new BSTR the caller owns.
    RecordReader& Bstr(com::Bstr& value);
    RecordReader& Utf8(std::string& value);
    RecordReader& Value(com::Variant& value);
    // Reads over the next value when it is `text` stored as a string, as Bstr would read it; false,
    // with nothing read, for anything else (and on a stream without a byte source).
    bool SkipString(std::u16string_view text);
    // The presence flag: true when its low 16 bits are not 0.
    RecordReader& Presence(bool& present);
    // A list count: fails when negative, or when `count` items of at least `minItemBytes` bytes
    // each cannot fit in what is left of the stream.
    RecordReader& Count(LONG& count, uint32_t minItemBytes);
    // The block marker after a block: true when another block follows (low byte 0). A record that
    // ends (any other marker) answers false here and for every later call.
    bool MoreBlocks();
    // Reads the final marker of a record whose blocks are all known (its value is not examined).
    RecordReader& End();
    template <class Read>
    RecordReader& Nested(Read&& read) {
        if (SUCCEEDED(hr_)) {
            const NestedSource nested(stream_, source_);
            Note(read(stream_));
        }
        return *this;
    }

    IStream* Stream() const { return stream_; }
    HRESULT Result() const { return hr_; }
    bool Ok() const { return SUCCEEDED(hr_); }
    bool Ended() const { return ended_; }
    void Fail(HRESULT hr) { Note(hr); }

private:
    // While a nested record is read, a reader made on the same stream takes the byte source
    // from here instead of asking the stream for it again: a project asks once for each of its
    // records otherwise, several times an entity.
    class NestedSource {
    public:
        NestedSource(IStream* stream, com::ByteSource* source);
        ~NestedSource();
        NestedSource(const NestedSource&) = delete;
        NestedSource& operator=(const NestedSource&) = delete;

    private:
        // The record around this one, which is restored after it.
        IStream* outerStream_;
        com::ByteSource* outerSource_;
    };

    // Where the next value starts: its stored type and the bytes left from it, when the stream
    // has a byte source to tell them without reading (-1 and UINT64_MAX otherwise).
    struct ValueStart {
        int32_t storedType = -1;
        uint64_t left = UINT64_MAX;
    };
    ValueStart Start();
    // Records the words for a value, read as `asked` (VT_EMPTY: any type), that failed with `hr`.
    void DescribeValueFailure(HRESULT hr, VARTYPE asked, const ValueStart& start) const;
    bool Get(VARTYPE vt, com::Variant& out);
    // The next value when the stream has a byte source and the value is stored as `vt`, a raw
    // type of `size` bytes; false, with nothing read, otherwise.
    // Inline: most of a project's read time is spent taking these values.
    template <size_t Size>
    bool TakeStored(VARTYPE vt, void* value) {
        if (!source_ || FAILED(hr_)) return false;
        const std::span<const uint8_t> ahead = source_->Ahead(2 + Size);
        if (ahead.size() < 2 + Size || std::memcmp(ahead.data(), &vt, 2) != 0) return false;
        std::memcpy(value, ahead.data() + 2, Size);
        source_->Skip(2 + Size);
        return true;
    }
    // The next value as `vt`: TakeStored, else Get with its conversions.
    template <class T>
    bool Take(VARTYPE vt, T& value);
    // A block marker, which every writer stores as UI1; another type reads as its I4 conversion.
    bool Marker(LONG& value);
    void Note(HRESULT hr) {
        if (SUCCEEDED(hr_) && FAILED(hr)) hr_ = hr;
    }

    IStream* stream_;
    com::ByteSource* source_;
    HRESULT hr_ = S_OK;
    bool ended_ = false;
};

// The stored size of a value type's smallest item, for checking counts against what is left.
constexpr uint32_t kMinI4Bytes = 2 + 4;
constexpr uint32_t kMinR8Bytes = 2 + 8;
constexpr uint32_t kMinBstrBytes = 2 + 4;

}  // namespace ux
