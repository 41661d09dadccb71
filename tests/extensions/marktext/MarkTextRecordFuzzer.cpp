// libFuzzer entry for the mark text's stored record: a record that does not read leaves the
// entity as it was; one that reads writes a record that reads back to the same bytes.
#include <cstdlib>
#include <vector>

#include "core/interfaces/PointInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "platform/com/Runtime.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Fault;
using marrowby::UxDbMarkText;

// Each input is read into a fresh sample entity, and the entity's own writer measures its state:
// Record turns an entity into bytes, Read feeds bytes to one, and comparing two Record results
// stands in for comparing two entities. The same sample's record is the seed, so mutation starts
// from bytes the reader knows. A broken promise ends in Fault.
Bytes Record(UxDbMarkText& entity) {
    auto stream = com::CreateMemoryStream();
    if (FAILED(entity.Write(stream.Get()))) Fault("a record cannot be written");
    return com::ReadAllBytes(stream.Get());
}

bool Read(UxDbMarkText& entity, const Bytes& bytes) {
    auto stream = com::CreateMemoryStream(bytes);
    return SUCCEEDED(entity.Read(stream.Get(), 0));
}

com::ComPtr<UxDbMarkText> Sample() {
    auto entity = com::MakeObject<UxDbMarkText>();
    if (!entity) Fault("no entity");
    entity->Text().Text = "Ab1";
    com::ComPtr<IUxGePoint2d> centre;
    com::CreateInstance(CLSID_UxGePoint2d, &centre);
    entity->Move(1, 2);
    if (centre) {
        entity->Rotate(centre.Get(), 30);
        entity->Scale(centre.Get(), 2, 0.5);
    }
    return entity;
}

std::vector<Bytes> MakeSeeds() { return {Record(*Sample())}; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::UsePrivateDataFolder();
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Bytes record(data, data + size);
    auto entity = Sample();
    // These bytes are taken before the read; the sample's own text, move, rotation and scale make
    // a half-applied record show up against them.
    const Bytes before = Record(*entity);
    if (!Read(*entity, record)) {
        if (Record(*entity) != before) Fault("a failed read changed the entity");
        return 0;
    }
    // The input is not compared with these bytes, since a readable record may be written back in
    // another form; only the second round must repeat exactly.
    const Bytes written = Record(*entity);
    auto again = Sample();
    if (!Read(*again, written)) Fault("a written record does not read");
    if (Record(*again) != written) Fault("a record read back writes other bytes");
    return 0;
}
