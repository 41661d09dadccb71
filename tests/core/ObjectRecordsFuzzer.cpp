// libFuzzer entry for the records of the stored classes of libUx.so, the values inside a project
// file: the first input byte picks the class, the rest is the record its Read gets. A record that
// fails must leave the object as it was; one that reads must write back to a record that reads
// into a fresh object writing the same bytes.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/core/FuzzSamples.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Fault;

// The order is the meaning of the first input byte: new classes go at the end.
const CLSID* const kClasses[] = {
    &CLSID_UxGePoint2d,
    &CLSID_UxGeVector2d,
    &CLSID_UxGePoint2dArray,
    &CLSID_UxGeTol,
    &CLSID_UxGeBound2d,
    &CLSID_Set,
    &CLSID_ArrayLong,
    &CLSID_ArrayDouble,
    &CLSID_ArrayString,
    &CLSID_UxGePolyline2d,
    &CLSID_UxGeLineSeg2d,
    &CLSID_UxGeCircArc2d,
    &CLSID_UxGeEllipArc2d,
    &CLSID_UxGeNurbCurve2d,
    &CLSID_UxGeBezier,
    &CLSID_UxGeCompositeCurve2d,
    &CLSID_UxLayer,
    &CLSID_ExternAttrib,
    &CLSID_BackGround,
    &CLSID_UxSymbol,
    &CLSID_UxDbGraphics,
    &CLSID_UxDbGroup,
    &CLSID_UxDbMultiGraphics,
    &CLSID_UxDbBarcode,
    &CLSID_UxTrueTypeTextStyle,
    &CLSID_UxShxTextStyle,
    &CLSID_UxCharItem,
    &CLSID_UxDbText,
    &CLSID_UxDbImage,
    &CLSID_LayerObjectTable,
    &CLSID_DisplayTransformation,
};
constexpr std::size_t kClassCount = std::size(kClasses);

Bytes RecordOf(IPersistObject* object) {
    auto stream = com::CreateMemoryStream();
    if (FAILED(object->Write(stream.Get()))) Fault("an object cannot write its record");
    return com::ReadAllBytes(stream.Get());
}

void Release(IPersistObject* object) {
    if (const auto entity = com::ComPtr<IPersistObject>(object).As<IUxDbEntity>()) entity->Exit();
}

// What the rest of the system asks of an entity that was read.
void UseEntity(IPersistObject* object) {
    const auto entity = com::ComPtr<IPersistObject>(object).As<IUxDbEntity>();
    if (!entity) return;
    com::ComPtr<IUxGeBound2d> bound;
    entity->GetBound(bound.Put());
    bound = nullptr;
    entity->GetExtension(bound.Put());
    bound = nullptr;
    entity->GetArrayBound(bound.Put());
}

std::vector<Bytes> MakeSeeds() {
    std::vector<com::ComPtr<IUnknown>> objects = fuzz_samples::Values();
    for (const auto& entity : fuzz_samples::Entities()) objects.push_back(entity.As<IUnknown>());
    std::vector<Bytes> seeds;
    for (const auto& object : objects) {
        const auto persist = object.As<IPersistObject>();
        const auto identity = object.As<IPersist>();
        CLSID clsid{};
        if (!persist || !identity || FAILED(identity->GetClassID(&clsid))) continue;
        const auto found =
            std::find_if(std::begin(kClasses), std::end(kClasses), [&](const CLSID* c) { return *c == clsid; });
        if (found == std::end(kClasses)) continue;
        Bytes seed{static_cast<uint8_t>(found - std::begin(kClasses))};
        const Bytes record = RecordOf(persist.Get());
        seed.insert(seed.end(), record.begin(), record.end());
        seeds.push_back(std::move(seed));
        Release(persist.Get());
    }
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::UsePrivateDataFolder();
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const CLSID& clsid = *kClasses[data[0] % kClassCount];
    const auto object = com::CreateInstance<IPersistObject>(clsid);
    if (!object) return 0;  // a class without a record
    const Bytes before = RecordOf(object.Get());
    auto stream = com::CreateMemoryStream(Bytes(data + 1, data + size));
    if (FAILED(object->Read(stream.Get(), 1000))) {
        if (RecordOf(object.Get()) != before) Fault("a record that fails to read changed the object");
        Release(object.Get());
        return 0;
    }
    UseEntity(object.Get());
    const Bytes record = RecordOf(object.Get());
    const auto copy = com::CreateInstance<IPersistObject>(clsid);
    auto written = com::CreateMemoryStream(record);
    if (FAILED(copy->Read(written.Get(), 1000))) Fault("a record written after a read does not read");
    if (com::StreamBytesLeft(written.Get()) != 0) Fault("a written record is not read to its end");
    if (RecordOf(copy.Get()) != record) Fault("a record read back writes other bytes");
    Release(copy.Get());
    Release(object.Get());
    return 0;
}
