#pragma once
// The output data file, the hand-over from planning to machining, and the names of its files.
//
// File: the archive string "NOVAR_QTSF_<application>" ("NOVAR_QTSF_Laser" for the laser data
// side), int16 version 10001, then each block behind the int16 tag 10000, then the int16 end tag
// -10000. Readers compare the header without regard to case, do not compare the version, and
// read a block behind any tag but the end tag.
//
// Names: the work "/w/Jobs.v2/sign.uxp" has the output data file "/w/Jobs.v2/SIGN.G00" and the
// settings twin "/w/Jobs.v2/SIGN.ini" (orvane::WorkNameWithExtension, the one rule for every name
// of the work); a reader that holds the output name finds the twin by the same rule. A work
// without a name has neither: the writer refuses an empty name instead of writing "G00" in the
// working folder.
//
// Failures the operator sees go through the message door with caption 100: a file that cannot be
// created, message 126; a file of another application or a damaged one, message 122, once per
// file. A refused file yields no blocks at all, so nothing is sent or drawn from it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/technics/records/OutputRecordList.h"

namespace technics {

class Archive;

inline constexpr std::string_view kOutputMaker = "NOVAR_QTSF";
// The application name of the laser data side, which names its files' header.
inline constexpr std::string_view kLaserApplication = "Laser";
inline constexpr std::int16_t kOutputVersion = 10001;
inline constexpr std::int16_t kBlockTag = 10000;
inline constexpr std::int16_t kEndTag = -10000;

// Message texts and their caption.
inline constexpr int kOutputCaption = 100;
inline constexpr int kInvalidFileText = 122;
inline constexpr int kSaveFileErrorText = 126;

// "NOVAR_QTSF_<application>".
std::string OutputHeaderOf(std::string_view applicationName);

// Writes one output data file: header and version when it begins, a tagged block per WriteList,
// the end tag when it is closed. A file that was begun and not discarded always gets its end tag,
// at the latest when the writer is destroyed, so a generation that fails or is cancelled leaves a
// well-formed file with the blocks written so far. The file takes the previous one's place only then, whole (as a
// project file is saved): until it is closed, and after a write that failed, and when the program
// is killed midway, the previous file stays as it was.
class OutputDataWriter {
public:
    explicit OutputDataWriter(std::string_view applicationName = kLaserApplication);
    ~OutputDataWriter();
    OutputDataWriter(const OutputDataWriter&) = delete;
    OutputDataWriter& operator=(const OutputDataWriter&) = delete;

    // Creates the file and begins it. An empty name, or a file that cannot be created, shows
    // message 126 and answers false.
    bool Create(const std::string& path);
    // Begins on an archive of the caller's (a store archive); false when that write failed.
    bool Begin(std::unique_ptr<Archive> archive);
    // The block tag and the list; false once any write has failed, after which nothing more is
    // written.
    bool WriteList(OutputRecordList& list);
    // The end tag, and the file closed; false when any write failed. The archive stays readable
    // through GetArchive (a memory archive's bytes).
    bool Close();
    // Drops what was begun without an end tag: the previous file stays as it was. For a work that
    // turned out unreadable, of which a well-formed part must not take the whole job's place.
    void Discard();

    const Archive* GetArchive() const { return archive_.get(); }

private:
    template <class Write>
    bool Guarded(Write&& write);

    std::string header_;
    std::unique_ptr<Archive> archive_;
    bool open_ = false;
    bool failed_ = false;
};

// What a reader takes from an output data file.
struct OutputData {
    std::string header;
    std::int16_t version = 0;
    OutputRecordLists lists;
    // The work's settings twin beside the file (set by ReadOutputDataFile).
    std::string settingsFile;
};

enum class OutputReadResult {
    Read,
    // The file could not be opened; nothing is shown.
    NotOpened,
    // Another application's header.
    ForeignHeader,
    // A short read, a count or a string longer than the bytes left, or a record type id of no
    // record class.
    Damaged,
};

// Reads an output data file one list at a time, so that a sender holds one list, never the file.
// Shows nothing.
class OutputDataStream {
public:
    OutputDataStream() = default;
    ~OutputDataStream();
    OutputDataStream(const OutputDataStream&) = delete;
    OutputDataStream& operator=(const OutputDataStream&) = delete;

    // Opens the file and reads its header and version: Read when it is a file of the application,
    // NotOpened, ForeignHeader or Damaged otherwise.
    OutputReadResult Open(const std::string& path, std::string_view applicationName);
    // The same on an archive of the caller's.
    OutputReadResult Begin(Archive& archive, std::string_view applicationName);
    // The next list, or none at the end tag; throws ArchiveError on a damaged file.
    std::unique_ptr<OutputRecordList> Next();

    const std::string& Header() const { return header_; }
    std::int16_t Version() const { return version_; }

private:
    std::unique_ptr<Archive> file_;
    Archive* archive_ = nullptr;
    std::string header_;
    std::int16_t version_ = 0;
};

// Reads the whole stream into data. Anything but Read leaves data.lists empty. Shows nothing.
OutputReadResult ReadOutputData(Archive& archive, std::string_view applicationName, OutputData& data);
// Reads the file and names its settings twin; a foreign or damaged file shows message 122 once.
OutputReadResult ReadOutputDataFile(const std::string& path, std::string_view applicationName, OutputData& data);

}  // namespace technics
