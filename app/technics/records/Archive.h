#pragma once
// The archive of the output data file: one stream with a direction (store or load), buffered both
// ways, that copies numbers raw, little-endian and without gaps (int16 2 bytes, int32 4, double
// 8), and strings as archive strings: the byte length, then the bytes without a terminator. A
// length below 255 is one byte; 255 up to 65533 is 0xFF and a uint16; a longer one is 0xFF,
// 0xFFFF and a uint32.
//
// Failures throw ArchiveError: a short read, a count or length larger than the bytes left (so a
// damaged file never makes a reader allocate or loop on a number it cannot hold), a failed write.
// The records and lists do not catch it; the file's reader and writer do (OutputDataFile.h).
//
// A load archive reads a file or bytes in memory; a store archive writes a file or collects the
// bytes in memory. A file is stored as the project file is saved: into a temporary file that
// takes the file's place when the archive is closed (win::FileReplacement), so a writer killed
// midway, or a store archive destroyed without Close, leaves the previous file as it was.
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace win {
class FileReplacement;
}

namespace technics {

static_assert(std::endian::native == std::endian::little, "the archive copies numbers as the machine holds them");

class ArchiveError : public std::runtime_error {
public:
    enum class Kind { ShortRead, Oversized, UnknownRecord, WriteFailed, WrongDirection };
    ArchiveError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class Archive {
public:
    enum class Mode { Store, Load };

    // A file archive; null when the file cannot be opened (load) or created (store).
    static std::unique_ptr<Archive> OpenFile(const std::filesystem::path& path, Mode mode);
    // A load archive over bytes that outlive it.
    static std::unique_ptr<Archive> LoadFrom(std::span<const std::uint8_t> bytes);
    // A store archive whose bytes StoredBytes gives after Close.
    static std::unique_ptr<Archive> StoreInMemory();

    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsStoring() const { return mode_ == Mode::Store; }

    void WriteInt16(std::int16_t value) { Put(value); }
    void WriteInt32(std::int32_t value) { Put(value); }
    void WriteDouble(double value) { Put(value); }
    void WriteString(std::string_view text);
    void WriteBytes(const void* bytes, std::size_t size);

    std::int16_t ReadInt16() { return Get<std::int16_t>(); }
    std::int32_t ReadInt32() { return Get<std::int32_t>(); }
    double ReadDouble() { return Get<double>(); }
    std::string ReadString();
    void ReadBytes(void* bytes, std::size_t size);
    // Passes over bytes without keeping them.
    void Skip(std::uint64_t size);
    // An int32 count of items that take at least itemBytes each: a negative count, or one whose
    // items cannot fit in the bytes left, throws Oversized.
    std::uint32_t ReadCount(std::uint64_t itemBytes);
    std::uint64_t BytesLeft() const { return total_ - windowStart_ - next_; }

    // Stores the value, or loads it into the same variable, by the archive's direction: one
    // function serves both ways for a payload without counts.
    template <class T>
    void Transfer(T& value) {
        if (mode_ == Mode::Store) {
            Put(value);
        } else {
            value = Get<T>();
        }
    }

    // Writes out what is buffered and ends the stream (a stored file takes its place now); throws
    // WriteFailed when the bytes did not all reach the file, which then stays as it was. Nothing
    // may be read or written afterwards.
    void Close();
    const std::string& StoredBytes() const { return memory_; }

private:
    Archive(Mode mode, int fd, std::uint64_t total);

    // The fast paths only touch the fields of their own direction, which stay empty in the other,
    // so a call in the wrong direction always falls through to the slow path, which refuses it.
    template <class T>
    void Put(T value) {
        if (storeEnd_ - storeNext_ < sizeof(T)) MakeRoom(sizeof(T));
        std::memcpy(buffer_.data() + storeNext_, &value, sizeof(T));
        storeNext_ += sizeof(T);
    }
    template <class T>
    T Get() {
        T value;
        if (end_ - next_ >= sizeof(T)) {
            std::memcpy(&value, window_ + next_, sizeof(T));
            next_ += sizeof(T);
        } else {
            ReadBytes(&value, sizeof(T));
        }
        return value;
    }

    // Store: writes out the buffer so that at least `size` more bytes fit.
    void MakeRoom(std::size_t size);
    void Flush();
    // Load: the next stretch of the file in the window; false at its end.
    bool Refill();
    void CheckDirection(Mode wanted) const;

    Mode mode_;
    int fd_ = -1;
    // Store to a file: the temporary file behind fd_, which it owns.
    std::unique_ptr<win::FileReplacement> replacement_;
    bool closed_ = false;
    std::vector<std::uint8_t> buffer_;
    // Store: buffer_[0, storeNext_) waits to be written; storeEnd_ is the buffer's size.
    std::size_t storeNext_ = 0;
    std::size_t storeEnd_ = 0;
    // Store in memory: where Flush puts the bytes.
    bool storeInMemory_ = false;
    std::string memory_;
    // Load: window_[next_, end_) is read and not yet taken; windowStart_ is the stream offset of
    // window_[0]; total_ the stream's length. A file is read into buffer_; bytes in memory are
    // the window themselves.
    const std::uint8_t* window_ = nullptr;
    std::size_t next_ = 0;
    std::size_t end_ = 0;
    std::uint64_t windowStart_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace technics
