#pragma once
// The project stream ("UX") of a project file, for the fuzzers that feed the project readers: put
// into a sound compound file, and taken out of a saved one.
#include <filesystem>

#include "platform/storage/CompoundFile.h"
#include "tests/support/FuzzSupport.h"

namespace fuzz_samples {

inline void WriteProjectStream(const std::filesystem::path& file, const fuzz_support::Bytes& stream) {
    auto compound = storage::CompoundFile::Create(file);
    if (!compound) fuzz_support::Fault("cannot create a compound file: " + compound.error().message);
    if (!(*compound)->WriteStream(u"UX", stream) || !(*compound)->Commit())
        fuzz_support::Fault("cannot write a compound file");
}

inline fuzz_support::Bytes ProjectStreamOf(const std::filesystem::path& file) {
    auto compound = storage::CompoundFile::Open(file, storage::OpenMode::ReadOnly);
    if (!compound) fuzz_support::Fault("a saved project does not open: " + compound.error().message);
    auto bytes = (*compound)->ReadStream(u"UX");
    if (!bytes) fuzz_support::Fault("a saved project has no project stream");
    return std::move(*bytes);
}

}  // namespace fuzz_samples
