#include "core/model/application/ProjectFile.h"

#include <filesystem>
#include <string>

#include "core/base/StoredValues.h"
#include "core/model/document/UxMap.h"
#include "core/model/drawing/BackGround.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/Storage.h"
#include "platform/storage/StorageResult.h"

namespace ux {

namespace {

constexpr DWORD kReadMode = STGM_READ | STGM_SHARE_EXCLUSIVE;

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

// Reads the stream into the given map and background; stops at the first failure.
HRESULT ReadContents(IStream* stream, IPersistObject* map, IPersistObject* background, VisibleBounds* bounds) {
    RecordReader reader(stream);
    LONG version = 0;
    reader.I4(version).R8(bounds->x1).R8(bounds->x2).R8(bounds->y1).R8(bounds->y2);
    reader.Nested([&](IStream* nested) { return map->Read(nested, version); });
    reader.Nested([&](IStream* nested) { return background->Read(nested, version); });
    BYTE end = 0;
    reader.UI1(end);
    return reader.Result();
}

HRESULT LoadStreamBytes(BSTR fileName, BSTR key, std::vector<uint8_t>* bytes) {
    com::ComPtr<IStorage> storage;
    HRESULT hr = StgOpenStorage(fileName, nullptr, kReadMode, nullptr, 0, storage.Put());
    if (FAILED(hr)) return hr;
    com::ComPtr<IStream> stream;
    const std::u16string name = StreamName(key);
    hr = storage->OpenStream(name.c_str(), nullptr, kReadMode, 0, stream.Put());
    if (FAILED(hr)) return hr;
    *bytes = com::ReadAllBytes(stream.Get());
    return S_OK;
}

}  // namespace

HRESULT WriteProjectFile(BSTR fileName, BSTR key, LONG version, const ProjectParts& parts) {
    if (!fileName || SysStringLen(fileName) == 0) return E_INVALIDARG;
    com::Bstr previousName;
    parts.map->get_CurrentDocumentName(previousName.Out());
    parts.map->put_CurrentDocumentName(fileName);
    auto contents = com::CreateMemoryStream();
    HRESULT hr = contents ? WriteContents(contents.Get(), version, parts) : E_OUTOFMEMORY;
    if (FAILED(hr)) {
        parts.map->put_CurrentDocumentName(previousName);
        return hr;
    }
    const std::vector<uint8_t> bytes = com::ReadAllBytes(contents.Get());

    // The compound file goes whole into one temporary file that replaces the previous project
    // only when complete; a read-only project is refused and left as it is.
    const std::filesystem::path target(std::u16string(fileName, SysStringLen(fileName)));
    const std::u16string streamName = StreamName(key);
    const storage::NamedStream streams[] = {{streamName, bytes}};
    hr = storage::ReportStatus(storage::WriteWholeCompoundFile(target, streams));
    if (FAILED(hr)) parts.map->put_CurrentDocumentName(previousName);
    return hr;
}

HRESULT ReadProjectFile(BSTR fileName, BSTR key, const ProjectParts& parts) {
    std::vector<uint8_t> bytes;
    HRESULT hr = LoadStreamBytes(fileName, key, &bytes);
    if (FAILED(hr)) return hr;

    // A trial read into objects of its own: the document and the view change only when the whole
    // project reads.
    auto trialMap = com::MakeObject<UxMap>();
    auto trialBackground = com::MakeObject<BackGround>();
    if (!trialMap || !trialBackground) return E_OUTOFMEMORY;
    VisibleBounds bounds;
    auto trial = com::CreateMemoryStream(bytes);
    hr = ReadContents(trial.Get(), static_cast<IPersistObject*>(trialMap.Get()), trialBackground.Get(), &bounds);
    trialMap->ShutDown();
    if (FAILED(hr)) return hr;

    const auto map = com::ComPtr<IUxMap>(parts.map).As<IPersistObject>();
    if (!map) return E_NOINTERFACE;
    // Degenerate bounds are refused by the transformation, which keeps its own.
    if (const auto transformation = TransformationOf(parts.view)) {
        transformation->SetVisibleBounds(bounds.x1, bounds.x2, bounds.y1, bounds.y2);
    }
    auto stream = com::CreateMemoryStream(bytes);
    return ReadContents(stream.Get(), map.Get(), &parts.view->Background(), &bounds);
}

}  // namespace ux
