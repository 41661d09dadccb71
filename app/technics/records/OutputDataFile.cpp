/*
 * Writes and reads output data files: a header string and a version, tagged record lists, then an
 * end tag. The writer passes its archive writes through Guarded, where the first ArchiveError sets
 * failed_ and turns later writes into no-ops until Begin resets it. For loading,
 * ReadOutputDataFile opens the archive, ReadOutputData runs an OutputDataStream over it, and the
 * stream yields one list per Next. Begin has to succeed before Next, which relies on the archive
 * and the version that Begin stored.
 */
#include "app/technics/records/OutputDataFile.h"

#include "app/shell/program/ProgramResources.h"
#include "app/shell/services/DataSide.h"
#include "app/technics/records/Archive.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/AsciiText.h"

namespace technics {

namespace {

void ShowOutputError(int text) {
    MessageBox(nullptr, QString::fromStdString(orvane::ProgramText(text)),
               QString::fromStdString(orvane::ProgramText(kOutputCaption)), MB_OK | MB_ICONERROR);
}

}  // namespace

std::string OutputHeaderOf(std::string_view applicationName) {
    return std::string(kOutputMaker) + "_" + std::string(applicationName);
}

// --------------------------------------------------------------------------------------- writer

OutputDataWriter::OutputDataWriter(std::string_view applicationName) : header_(OutputHeaderOf(applicationName)) {}

OutputDataWriter::~OutputDataWriter() { Close(); }

template <class Write>
bool OutputDataWriter::Guarded(Write&& write) {
    if (!open_ || failed_) return false;
    try {
        write(*archive_);
    } catch (const ArchiveError&) {
        failed_ = true;
    }
    return !failed_;
}

bool OutputDataWriter::Create(const std::string& path) {
    auto archive = Archive::OpenFile(path, Archive::Mode::Store);
    if (!archive) {
        // Closing comes before failed_ is set; the other way round, Guarded would refuse the end
        // tag of the file begun earlier.
        Close();
        failed_ = true;
        ShowOutputError(kSaveFileErrorText);
        return false;
    }
    return Begin(std::move(archive));
}

bool OutputDataWriter::Begin(std::unique_ptr<Archive> archive) {
    Close();
    archive_ = std::move(archive);
    open_ = true;
    failed_ = false;
    return Guarded([this](Archive& out) {
        out.WriteString(header_);
        out.WriteInt16(kOutputVersion);
    });
}

bool OutputDataWriter::WriteList(OutputRecordList& list) {
    return Guarded([&list](Archive& out) {
        out.WriteInt16(kBlockTag);
        list.Write(out);
    });
}

bool OutputDataWriter::Close() {
    // A repeated call writes nothing and gives the first outcome again; a writer that never began
    // answers true.
    if (!open_) return !failed_;
    // After a failed write the archive is out of step; an end tag would not make it whole.
    Guarded([](Archive& out) {
        out.WriteInt16(kEndTag);
        out.Close();
    });
    open_ = false;
    return !failed_;
}

void OutputDataWriter::Discard() {
    archive_.reset();
    // With open_ cleared, the Close in the destructor returns before it touches the archive that
    // is gone.
    open_ = false;
    failed_ = true;
}

// --------------------------------------------------------------------------------------- reader

OutputDataStream::~OutputDataStream() = default;

OutputReadResult OutputDataStream::Open(const std::string& path, std::string_view applicationName) {
    file_ = Archive::OpenFile(path, Archive::Mode::Load);
    if (!file_) return OutputReadResult::NotOpened;
    return Begin(*file_, applicationName);
}

OutputReadResult OutputDataStream::Begin(Archive& archive, std::string_view applicationName) {
    // Not owned here: the archive must outlive every later Next. After Open it is file_, which the
    // stream keeps.
    archive_ = &archive;
    try {
        header_ = archive.ReadString();
        if (!win::detail::EqualsIgnoreCaseAscii(header_, OutputHeaderOf(applicationName)))
            return OutputReadResult::ForeignHeader;
        version_ = archive.ReadInt16();
    } catch (const ArchiveError&) {
        return OutputReadResult::Damaged;
    }
    return OutputReadResult::Read;
}

std::unique_ptr<OutputRecordList> OutputDataStream::Next() {
    if (archive_->ReadInt16() == kEndTag) return nullptr;
    auto list = std::make_unique<OutputRecordList>();
    list->Init();
    list->Read(*archive_, version_);
    return list;
}

OutputReadResult ReadOutputData(Archive& archive, std::string_view applicationName, OutputData& data) {
    data.lists.clear();
    OutputDataStream stream;
    const OutputReadResult begun = stream.Begin(archive, applicationName);
    // Copied before the result is checked, so the caller can see the header of a foreign file; the
    // version is then still 0.
    data.header = stream.Header();
    data.version = stream.Version();
    if (begun != OutputReadResult::Read) return begun;
    try {
        while (auto list = stream.Next()) data.lists.push_back(std::move(list));
    } catch (const ArchiveError&) {
        // Lists read before the damage go too: an error in the third block also discards the first
        // two.
        data.lists.clear();
        return OutputReadResult::Damaged;
    }
    return OutputReadResult::Read;
}

OutputReadResult ReadOutputDataFile(const std::string& path, std::string_view applicationName, OutputData& data) {
    data.lists.clear();
    // Set before the file is opened, so the name is there even when the result is NotOpened.
    data.settingsFile =
        path.empty() ? std::string() : orvane::WorkNameWithExtension(path, orvane::kSettingsFileExtension);
    const auto archive = Archive::OpenFile(path, Archive::Mode::Load);
    if (!archive) return OutputReadResult::NotOpened;
    const OutputReadResult result = ReadOutputData(*archive, applicationName, data);
    if (result == OutputReadResult::ForeignHeader || result == OutputReadResult::Damaged)
        ShowOutputError(kInvalidFileText);
    return result;
}

}  // namespace technics
