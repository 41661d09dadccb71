/*
 * Keeps one process-wide lookup and calls it afresh on every query, so no service is cached here.
 */
#include "core/model/entities/text/ShxOutlineService.h"

#include <utility>

namespace ux {

namespace {

// Built on first use, so initialization order cannot matter.
ShxOutlineServiceLookup& Lookup() {
    static ShxOutlineServiceLookup lookup;
    return lookup;
}

}  // namespace

void SetShxOutlineServiceLookup(ShxOutlineServiceLookup lookup) { Lookup() = std::move(lookup); }

com::ComPtr<IUxExternObj> CurrentShxOutlineService() {
    const ShxOutlineServiceLookup& lookup = Lookup();
    return lookup ? lookup() : nullptr;
}

}  // namespace ux
