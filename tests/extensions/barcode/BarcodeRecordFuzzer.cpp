// libFuzzer entry for the barcode entities' stored records: a record that does not read leaves the
// entity as it was; one that reads writes a record that reads back to the same bytes.
#include <cstdlib>
#include <vector>

#include "core/interfaces/PointInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "extensions/barcode/BarcodeEntity.h"
#include "platform/com/Runtime.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Fault;

template <class T>
Bytes Record(T& entity) {
    auto stream = com::CreateMemoryStream();
    if (FAILED(entity.Write(stream.Get()))) Fault("a record cannot be written");
    return com::ReadAllBytes(stream.Get());
}

template <class T>
bool Read(T& entity, const Bytes& bytes) {
    auto stream = com::CreateMemoryStream(bytes);
    return SUCCEEDED(entity.Read(stream.Get(), 0));
}

template <class T>
com::ComPtr<T> Sample() {
    auto entity = com::MakeObject<T>();
    if (!entity) Fault("no entity");
    entity->Regenerate();
    com::ComPtr<IUxGePoint2d> centre;
    com::CreateInstance(CLSID_UxGePoint2d, &centre);
    entity->Move(1, 2);
    if (centre) entity->Rotate(centre.Get(), 30);
    return entity;
}

template <class T>
void Check(const Bytes& input) {
    auto entity = Sample<T>();
    const Bytes before = Record(*entity);
    if (!Read(*entity, input)) {
        if (Record(*entity) != before) Fault("a failed read changed the entity");
        return;
    }
    const Bytes written = Record(*entity);
    auto again = Sample<T>();
    if (!Read(*again, written)) Fault("a written record does not read");
    if (Record(*again) != written) Fault("a record read back writes other bytes");
}

// A seed is the class byte followed by the record.
Bytes Seed(std::uint8_t kind, const Bytes& record) {
    Bytes seed{kind};
    seed.insert(seed.end(), record.begin(), record.end());
    return seed;
}

std::vector<Bytes> MakeSeeds() {
    return {Seed(0, Record(*Sample<marrowby::UxDbBarCode>())), Seed(1, Record(*Sample<marrowby::UxDb2DBarCode>()))};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::UsePrivateDataFolder();
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    return 0;
}

// The first byte chooses the class; the rest is the record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Bytes record(data + 1, data + size);
    if (data[0] & 1)
        Check<marrowby::UxDb2DBarCode>(record);
    else
        Check<marrowby::UxDbBarCode>(record);
    return 0;
}
