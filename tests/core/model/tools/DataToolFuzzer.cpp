// libFuzzer entry: the first input byte picks the drawing-file kind (even HPGL, odd Illustrator
// text), the rest is the file, read by the drawing-file tool of libUx.so into entities. A file the
// reader takes must give one entity per item; a file it refuses must give no set and a reason.
// Every entity is measured, and its record must read back and from then on write the same bytes.
#include <string>
#include <vector>

#include "core/Ux.h"
#include "core/model/tools/DrawingFiles.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"
#include "tests/core/model/tools/DrawingFileSeeds.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Fault;

Bytes RecordOf(IPersistObject* object) {
    auto stream = com::CreateMemoryStream();
    if (FAILED(object->Write(stream.Get()))) Fault("an entity cannot write its record");
    return com::ReadAllBytes(stream.Get());
}

// A new object of the class read from the record; the whole record must be read.
com::ComPtr<IPersistObject> ReadBack(REFCLSID clsid, const Bytes& record) {
    const auto copy = com::CreateInstance<IPersistObject>(clsid);
    if (!copy) Fault("an entity's class cannot be made");
    const auto stream = com::CreateMemoryStream(record);
    if (FAILED(copy->Read(stream.Get(), 1000))) Fault("an entity's record does not read back");
    if (com::StreamBytesLeft(stream.Get()) != 0) Fault("an entity's record is not read to its end");
    return copy;
}

void Exit(IPersistObject* object) {
    if (const auto entity = com::ComPtr<IPersistObject>(object).As<IUxDbEntity>()) entity->Exit();
}

void CheckEntity(IUnknown* item) {
    const auto entity = com::ComPtr<IUnknown>(item).As<IUxDbEntity>();
    if (!entity) Fault("an item of the set is no entity");
    com::ComPtr<IUxGeBound2d> bound;
    entity->GetBound(bound.Put());
    bound = nullptr;
    entity->GetExtension(bound.Put());

    const auto persist = entity.As<IPersistObject>();
    const auto persistClass = entity.As<IPersist>();
    CLSID clsid{};
    if (!persist || !persistClass || FAILED(persistClass->GetClassID(&clsid))) Fault("an entity that cannot be stored");
    // The first record may drop what the new entity holds but no file keeps (the fill bits at the
    // end of a picture's rows): from the second on, the records must stay the same.
    const auto copy = ReadBack(clsid, RecordOf(persist.Get()));
    const Bytes record = RecordOf(copy.Get());
    const auto again = ReadBack(clsid, record);
    if (RecordOf(again.Get()) != record) Fault("an entity read back writes another record");
    Exit(copy.Get());
    Exit(again.Get());
}

const std::filesystem::path& InputFile(ux::DrawingFileKind kind) {
    static const std::filesystem::path plt = fuzz_support::UniqueFile(".plt");
    static const std::filesystem::path ai = fuzz_support::UniqueFile(".ai");
    return kind == ux::DrawingFileKind::Hpgl ? plt : ai;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::UsePrivateDataFolder();
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, DrawingFileSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const auto tool = com::CreateInstance<IDataTool>(CLSID_DataTool);
    if (!tool) Fault("the drawing-file tool cannot be made");
    if (size == 0) return 0;
    const auto kind = data[0] % 2 == 0 ? ux::DrawingFileKind::Hpgl : ux::DrawingFileKind::Illustrator;
    const auto& file = InputFile(kind);
    fuzz_support::WriteFile(file, {data + 1, size - 1});

    const ux::DrawingRead read = ux::ReadDrawingFile(kind, file);
    com::ComPtr<ISet> set;
    const com::Bstr name = com::Bstr::FromUtf8(file.string());
    if (FAILED(tool->ReadFile(name.Get(), set.Put()))) Fault("ReadFile failed instead of giving no set");
    const std::string why = com::TakeErrorDescription();
    if (!set) {
        if (why.empty()) Fault("no set and no reason");
        if (read.Succeeded()) Fault("a file the reader takes gives no entities: " + why);
        return 0;
    }
    if (!read.Succeeded()) Fault("a file the reader refuses gives a set");
    LONG count = 0;
    set->get_Count(&count);
    if (count < 0 || static_cast<std::size_t>(count) != read.items.size()) Fault("not one entity per item read");
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUnknown> item;
        set->GetAt(i, item.Put());
        CheckEntity(item.Get());
        if (const auto entity = item.As<IUxDbEntity>()) entity->Exit();
    }
    return 0;
}
