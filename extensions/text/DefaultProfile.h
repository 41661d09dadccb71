#pragma once
// Default.ini in the library's data folder: the operator's defaults for new mark text, variable
// text and barcodes. Callers make one object for a batch of reads or writes and drop it; a change
// made by another program shows at the next batch. Sections read are kept between batches only
// while the file stays the same version (its inode, size and times), so that the thousands of
// objects one drawing can make read the file once.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marrowby {

class DefaultProfile {
public:
    DefaultProfile() = default;
    virtual ~DefaultProfile() = default;

    // Takes the file's path from the data folder; the file need not exist.
    void ProfileInit();
    void ProfileFree();

    // The stored value, whole; when the read gives nothing (the file, the section or the key is
    // missing, or the value is empty) the default is written under the key and returned, so an
    // empty default is written back on every read. A section is read from the file once per
    // object, at its first key: a batch of reads opens the file once, not once a key.
    std::string ProfileGet(std::string_view section, std::string_view key, std::string_view defaultValue) const;

    // Keep no result, as every caller expects: a file that cannot be written keeps what it
    // holds, and the failure is reported once per process.
    void ProfileWriteString(std::string_view section, std::string_view key, std::string_view value) const;
    void ProfileWriteShort(std::string_view section, std::string_view key, int16_t value) const;
    void ProfileWriteInt(std::string_view section, std::string_view key, int32_t value) const;
    // "%.3f" with a dot, whatever the process locale.
    void ProfileWriteDouble(std::string_view section, std::string_view key, double value) const;

    // Keys and their values (already formatted) written as one change of the file, and only when
    // one of them differs from what the section holds; the section's other keys stay.
    using KeyValues = std::vector<std::pair<std::string, std::string>>;
    void ProfileWriteBatch(std::string_view section, const KeyValues& values) const;
    static std::string FormatDouble(double value);

    // The text of the last failure to store a key ("" when none), for hosts and tests.
    static std::string LastError();

private:
    void ReportFailure() const;
    using Section = std::map<std::string, std::string>;
    // The section as the file held it at the first read of this object, with what this object
    // wrote since; keys in lower case. Shared with the kept sections until this object writes.
    const Section& Snapshot(std::string_view section) const;
    void Note(std::string_view section, std::string_view key, std::string value) const;

    std::string path_;
    mutable std::map<std::string, std::shared_ptr<Section>> sections_;
};

}  // namespace marrowby
