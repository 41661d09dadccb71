#pragma once
// How the application object hands its own pointer to the objects it wires together (view,
// selection): not counted, since the application owns them. Reached with QueryInterface.
#include "core/interfaces/ApplicationInterfaces.h"

struct IApplicationLink : IUnknown {
    COM_INTERFACE(IApplicationLink, IUnknown, 0xF88B231E, 0x001E, 0x4ECA, 0xA1, 0xAC, 0xF1, 0x58, 0xC5, 0xF2, 0x2C,
                  0x16);
    // Null when the application shuts down.
    virtual HRESULT SetApplication(IZvApplication* application) = 0;

protected:
    ~IApplicationLink() = default;
};

namespace ux {

// Sets the application of any object that takes one; others are left alone.
inline void LinkApplication(IUnknown* object, IZvApplication* application) {
    IApplicationLink* link = nullptr;
    if (object && SUCCEEDED(object->QueryInterface(IApplicationLink::iid, reinterpret_cast<void**>(&link)))) {
        link->SetApplication(application);
        link->Release();
    }
}

}  // namespace ux
