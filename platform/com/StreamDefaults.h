#pragma once
// What the streams of this layer answer alike, beside their reading and writing: commits and
// reverts with nothing to do, no region locks, and a Stat of their size.
#include <cstdint>
#include <cstring>

#include "platform/com/Stream.h"

namespace com {

// `Base` is the object's com::Object, which implements IStream; the stream tells its size.
template <class Base>
class StreamDefaults : public Base {
public:
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

    HRESULT Stat(STATSTG* statstg, DWORD) override {
        if (!statstg) return STG_E_INVALIDPOINTER;
        std::memset(statstg, 0, sizeof *statstg);
        statstg->type = STGTY_STREAM;
        statstg->cbSize.QuadPart = StreamBytes();
        return S_OK;
    }

protected:
    virtual uint64_t StreamBytes() const = 0;
};

}  // namespace com
