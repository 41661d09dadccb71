/*
 * Asks both pointers for IUnknown, since one object may have several interface addresses; failed
 * queries never match.
 */
#include "platform/com/ComPtr.h"

namespace com {

bool SameObject(IUnknown* a, IUnknown* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    ComPtr<IUnknown> ia, ib;
    a->QueryInterface(IID_IUnknown, ia.PutVoid());
    b->QueryInterface(IID_IUnknown, ib.PutVoid());
    return ia && ia == ib;
}

}  // namespace com
