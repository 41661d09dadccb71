#pragma once
// The interface of the machining-path entity UxDbMachineEngrave, through which the selection and
// transform helpers and the output side read the technics path of an entity. The entity class
// itself lives with the machining commands and implements it there.
#include "commands/base/library/KestrixIdentifiers.h"
#include "platform/com/Interfaces.h"

struct IUxDbMachineEngrave : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxDbMachineEngrave);

    // The entity's own technics geometry set (not a copy) as IDispatch, with a new reference;
    // callers read and change it through ISet. E_POINTER for a null argument.
    virtual HRESULT GetTechnicGeometrySet(IDispatch** pVal) = 0;

protected:
    ~IUxDbMachineEngrave() = default;
};
