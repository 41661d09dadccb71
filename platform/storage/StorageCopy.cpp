#include "platform/storage/StorageCopy.h"

#include <algorithm>

#include "platform/com/Guid.h"
#include "platform/storage/StorageResult.h"

namespace storage {
namespace {

constexpr DWORD kWriteExclusive = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr std::size_t kWriteChunk = 1u << 30;

bool IsExcluded(SNB names, const std::u16string& name) {
    for (; names && *names; ++names) {
        if (CompareEntryNames(*names, name) == 0) return true;
    }
    return false;
}

}  // namespace

HRESULT CopyStream(const StreamEntry& source, IStorage* dest, const std::u16string& name) {
    com::ComPtr<IStream> target;
    HRESULT hr = dest->CreateStream(name.c_str(), kWriteExclusive | STGM_CREATE, 0, 0, target.Put());
    if (FAILED(hr)) return hr;
    const Status visited = source.VisitContent([&](std::span<const std::uint8_t> bytes) -> Status {
        for (std::size_t done = 0; done < bytes.size() && SUCCEEDED(hr);) {
            const auto chunk = static_cast<ULONG>(std::min(kWriteChunk, bytes.size() - done));
            ULONG written = 0;
            hr = target->Write(bytes.data() + done, chunk, &written);
            if (SUCCEEDED(hr) && written != chunk) hr = STG_E_MEDIUMFULL;
            done += chunk;
        }
        return {};
    });
    if (!visited) return ReportError(visited.error());
    return hr;
}

HRESULT CopyStorage(const StorageEntry& source, IStorage* dest, const std::u16string& name, bool replace) {
    com::ComPtr<IStorage> target;
    HRESULT hr = replace ? STG_E_FILENOTFOUND
                         : dest->OpenStorage(name.c_str(), nullptr, kWriteExclusive, nullptr, 0, target.Put());
    if (hr == STG_E_FILENOTFOUND) {
        hr = dest->CreateStorage(name.c_str(), kWriteExclusive | (replace ? STGM_CREATE : 0), 0, 0, target.Put());
    }
    if (FAILED(hr)) return hr;
    return CopyElements(source, target.Get(), CopyFilter{});
}

HRESULT CopyElements(const StorageEntry& source, IStorage* dest, const CopyFilter& filter) {
    for (const auto& [name, child] : source.ChildEntries()) {
        if (IsExcluded(filter.excludedNames, name)) continue;
        HRESULT hr = S_OK;
        if (child->Type() == EntryType::Stream) {
            if (filter.skipStreams) continue;
            hr = CopyStream(static_cast<const StreamEntry&>(*child), dest, name);
        } else {
            if (filter.skipStorages) continue;
            hr = CopyStorage(static_cast<const StorageEntry&>(*child), dest, name, false);
        }
        if (FAILED(hr)) return hr;
    }
    const CLSID clsid = com::GuidFromBytes(source.Metadata().clsid.data());
    return clsid == CLSID_NULL ? S_OK : dest->SetClass(clsid);
}

}  // namespace storage
