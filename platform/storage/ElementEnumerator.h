/*
 * Serves a fixed list of element descriptions through the COM enumerator interface, with a cursor
 * that starts at the first element unless the caller gives another.
 */
#pragma once
// The elements of a storage as they were when EnumElements was called.
#include <memory>
#include <vector>

#include "platform/com/Object.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Storage.h"

namespace storage {

class ElementEnumerator final : public com::Object<com::NoModule, IEnumSTATSTG> {
public:
    explicit ElementEnumerator(std::shared_ptr<const std::vector<EntryInfo>> elements, std::size_t next = 0)
        : elements_(std::move(elements)), next_(next) {}

    HRESULT Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumSTATSTG** ppenum) override;

private:
    // Const and jointly owned, so enumerators can share one list without copying it.
    std::shared_ptr<const std::vector<EntryInfo>> elements_;
    std::size_t next_;
};

}  // namespace storage
