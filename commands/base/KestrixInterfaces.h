#pragma once
// The own dual interfaces of the command library's classes (type library KESTRIXLib), through which
// the main program sets a command up beyond ICommand and ITool. A class's interface is declared here
// when the class is built.
#include "commands/base/KestrixIdentifiers.h"
#include "platform/com/Interfaces.h"

// The line and polyline tool.
struct INewCreateLineCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_INewCreateLineCmd);

protected:
    ~INewCreateLineCmd() = default;
};

// The laser-origin tool; RemoveEvent leaves the map's events, as Exit does.
struct IMoveLaserOrgPositionCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IMoveLaserOrgPositionCmd);
    virtual HRESULT RemoveEvent() = 0;

protected:
    ~IMoveLaserOrgPositionCmd() = default;
};

// The click-only laser-origin tool.
struct ISimpleMoveLaserOrgPositionCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ISimpleMoveLaserOrgPositionCmd);

protected:
    ~ISimpleMoveLaserOrgPositionCmd() = default;
};

// The data reference position tool. Its type library lists no method; RemoveEvent follows the
// dispatch methods all the same, as on the laser-origin tool.
struct ISetDataReferencePositionCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ISetDataReferencePositionCmd);
    virtual HRESULT RemoveEvent() = 0;

protected:
    ~ISetDataReferencePositionCmd() = default;
};
