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
