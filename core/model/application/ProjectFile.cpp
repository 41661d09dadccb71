#include "core/model/application/ProjectFile.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "core/base/StoredValues.h"
#include "core/model/document/UxMap.h"
#include "core/model/drawing/BackGround.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/WindowStream.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/EntryName.h"
#include "platform/storage/StorageResult.h"

namespace ux {

namespace {

std::u16string StreamName(BSTR key) {
    if (!key || SysStringLen(key) == 0) return u"UX";
    return std::u16string(key, SysStringLen(key));
}

struct VisibleBounds {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

com::ComPtr<IDisplayTransformation> TransformationOf(UxView* view) {
    com::ComPtr<IDisplay> display;
    view->get_Display(display.Put());
    com::ComPtr<IDisplayTransformation> transformation;
    if (display) display->get_DisplayTransform(transformation.Put());
    return transformation;
}

HRESULT WriteContents(IStream* stream, LONG version, const ProjectParts& parts) {
    VisibleBounds bounds;
    if (const auto transformation = TransformationOf(parts.view)) {
        transformation->GetVisibleBounds(&bounds.x1, &bounds.x2, &bounds.y1, &bounds.y2);
    }
    const auto map = com::ComPtr<IUxMap>(parts.map).As<IPersistObject>();
    if (!map) return E_NOINTERFACE;
    RecordWriter writer(stream);
    writer.I4(version).R8(bounds.x1).R8(bounds.x2).R8(bounds.y1).R8(bounds.y2);
    writer.Nested([&](IStream* nested) { return map->Write(nested); });
    writer.Nested([&](IStream* nested) { return parts.view->Background().Write(nested); });
    return writer.End().Result();
}

// The project stream, read from the file a window at a time while it is parsed, so that opening
// a large project needs no memory for a copy of its file (fresh memory of the file's size cost
// more than the reading itself). The file stays open, and locked, until the stream is released;
// the first failure of a read is kept in `failure` for the report. Names and failures of the
// opening as StgOpenStorage and OpenStream give them.
HRESULT OpenProjectStream(BSTR fileName, BSTR key, const std::shared_ptr<storage::Status>& failure,
                          com::ComPtr<IStream>* stream) {
    if (!fileName || !*fileName) return storage::ReportFailure(STG_E_INVALIDNAME, "no file name was given");
    const std::filesystem::path path(storage::Utf16ToUtf8(fileName));
    auto file = storage::CompoundFile::Open(path, storage::OpenMode::ReadOnly, storage::Sharing::Exclusive);
    if (!file) return storage::ReportError(file.error());
    const std::u16string name = StreamName(key);
    auto entry = (*file)->Root()->OpenStream(name.c_str());
    if (!entry) return storage::ReportError(entry.error());
    auto pieces = (*entry)->ReadInPieces();
    if (!pieces) return storage::ReportError(pieces.error());
    std::shared_ptr<storage::CompoundFile> open(std::move(*file));
    *stream = com::CreateWindowStream(
        (*entry)->Size(), [open, read = std::move(*pieces), failure](uint64_t offset, std::span<uint8_t> out) {
            storage::Status status = read(offset, out);
            if (!status && *failure) *failure = status;
            return static_cast<bool>(status);
        });
    if (!*stream) return storage::ReportFailure(STG_E_INSUFFICIENTMEMORY, "not enough memory to read the project");
    return S_OK;
}

// Everything the project file replaces, read but not yet taken over.
struct StagedProject {
    VisibleBounds bounds;
    StagedMap map;
    com::ComPtr<BackGround> background;
};

// Reads the whole stream, leaving the document and the view as they are; stops at the first
// failure.
HRESULT ReadContents(IStream* stream, UxMap& map, const BackGround& background, StagedProject* staged) {
    // The background's record may end before its later blocks, which then keep the current values.
    staged->background = com::MakeObject<BackGround>();
    if (!staged->background) return E_OUTOFMEMORY;
    staged->background->ShareSettingsFrom(background.Settings());
    RecordReader reader(stream);
    LONG version = 0;
    VisibleBounds& bounds = staged->bounds;
    reader.I4(version).R8(bounds.x1).R8(bounds.x2).R8(bounds.y1).R8(bounds.y2);
    if (!reader.Ok()) return WithRecordContext(reader.Result(), "its header (version and view)");
    reader.Nested([&](IStream* nested) { return map.ReadStaged(nested, version, &staged->map); });
    if (!reader.Ok()) return WithRecordContext(reader.Result(), "the drawing");
    reader.Nested([&](IStream* nested) { return staged->background->Read(nested, version); });
    if (!reader.Ok()) return WithRecordContext(reader.Result(), "the work table");
    BYTE end = 0;
    reader.UI1(end);
    return WithRecordContext(reader.Result(), "its closing value");
}

}  // namespace

HRESULT WriteProjectFile(BSTR fileName, BSTR key, LONG version, const ProjectParts& parts) {
    if (!fileName || SysStringLen(fileName) == 0) return E_INVALIDARG;
    com::Bstr previousName;
    parts.map->get_CurrentDocumentName(previousName.Out());
    parts.map->put_CurrentDocumentName(fileName);
    // The records go through a buffer of fixed size straight into one temporary file that replaces
    // the previous project only when complete; a read-only project is refused and left as it is.
    // A record that fails leaves the previous project too.
    const std::filesystem::path target(std::u16string(fileName, SysStringLen(fileName)));
    HRESULT contents = S_OK;
    const storage::Status written = storage::WriteStreamedCompoundFile(target, StreamName(key), [&](IStream* stream) {
        contents = WriteContents(stream, version, parts);
        return SUCCEEDED(contents);
    });
    // A record fails when the file refuses a write (a full disk); the storage layer then has the
    // reason, which the record's code alone would lose. A record that failed on its own leaves the
    // storage only "could not be made", and its own code tells more.
    const bool storageExplains =
        !written && (SUCCEEDED(contents) || storage::ResultOf(written.error().code) == contents);
    const HRESULT hr = storageExplains ? storage::ReportStatus(written) : contents;
    if (FAILED(hr)) parts.map->put_CurrentDocumentName(previousName);
    return hr;
}

HRESULT ReadProjectFile(BSTR fileName, BSTR key, const ProjectParts& parts) {
    auto* map = dynamic_cast<UxMap*>(parts.map);
    if (!map) return E_NOINTERFACE;
    com::ComPtr<IStream> stream;
    const auto failure = std::make_shared<storage::Status>();
    HRESULT hr = OpenProjectStream(fileName, key, failure, &stream);
    if (FAILED(hr)) return hr;
    // The document and the view change only once the whole project has been read. Words left
    // from an earlier call are not this read's.
    SetErrorInfo(0, nullptr);
    StagedProject staged;
    hr = ReadContents(stream.Get(), *map, parts.view->Background(), &staged);
    stream = nullptr;
    if (FAILED(hr))
        return *failure ? WithRecordContext(hr, "The project file was refused") : storage::ReportStatus(*failure);
    // Degenerate bounds are refused by the transformation, which keeps its own.
    if (const auto transformation = TransformationOf(parts.view)) {
        const VisibleBounds& bounds = staged.bounds;
        transformation->SetVisibleBounds(bounds.x1, bounds.x2, bounds.y1, bounds.y2);
    }
    map->Adopt(staged.map);
    parts.view->Background().ShareSettingsFrom(staged.background->Settings());
    return S_OK;
}

}  // namespace ux
