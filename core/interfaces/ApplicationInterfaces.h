#pragma once
// The root of one drawing context: the application object and the settings it shares with its
// whole context.
#include "core/interfaces/LibraryContracts.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/SymbolInterface.h"
#include "core/interfaces/UxIdentifiers.h"

struct IUxView;
struct ICommandManager;
struct IUndoRedoOperationStack;
struct ISystemEnvironment;

enum UxFileFormat : int32_t {
    AllFileFormat = 1,
    UXPFileFormat = 2,
    PLTFileFormat = 4,
    AIFileFormat = 8,
    EPSFileFormat = 16,
    DXFFileFormat = 32,
    DSTFileFormat = 64,
    BMPFileFormat = 128,
    NCFileFormat = 256,
};

struct IZvApplication : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IZvApplication);
    virtual HRESULT InitInstance(VARIANT_BOOL* pVal) = 0;
    // The map shown: another application's while sharing its data.
    virtual HRESULT GetMap(IUxMap** pRes) = 0;
    // Shuts the application down; the getters hand out null afterwards.
    virtual HRESULT ExitInstance(VARIANT_BOOL* pRes) = 0;
    virtual HRESULT GetCommandManager(ICommandManager** pRes) = 0;
    virtual HRESULT GetActiveView(IUxView** pRes) = 0;
    virtual HRESULT GetUndoRedoOperationStack(IUndoRedoOperationStack** pRes) = 0;
    virtual HRESULT GetSystemEnvironment(ISystemEnvironment** pRes) = 0;
    // Shows another application's document, undo stack and environment in this one.
    virtual HRESULT ShareDataFrom(IZvApplication* pApp) = 0;
    // The project file: a compound file with one stream named after the key ("UX" when none).
    virtual HRESULT WriteFile(BSTR strFileName, BSTR strKeyValue, LONG nVer, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT ReadFile(BSTR strFileName, BSTR strKeyValue, LONG nVersion, VARIANT_BOOL* pRes) = 0;
    virtual HRESULT CancelShareData() = 0;
    // Makes this application the current one.
    virtual HRESULT ResetApplication() = 0;

protected:
    ~IZvApplication() = default;
};

struct ISystemEnvironment : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ISystemEnvironment);
    virtual HRESULT GetSnapTolerance(double* pTol) = 0;
    virtual HRESULT SetSnapTolerance(double tol) = 0;
    // The shared symbol itself; a null pointer is ignored.
    virtual HRESULT GetSimpleDrawArraySymbol(IUxSymbol** pVal) = 0;
    // One value for the whole process.
    virtual HRESULT get_ClosedTol(double* pVal) = 0;
    virtual HRESULT put_ClosedTol(double newVal) = 0;
    // Bits of UxFileFormat.
    virtual HRESULT get_SupportFileFormat(LONG* pVal) = 0;
    virtual HRESULT put_SupportFileFormat(LONG newVal) = 0;
    virtual HRESULT GetArraySymbol(IUxSymbol** pVal) = 0;
    // The SHX outline calculator the main program provides.
    virtual HRESULT get_ExternShxCalObj(IUxExternObj** pVal) = 0;
    virtual HRESULT put_ExternShxCalObj(IUxExternObj* newVal) = 0;

protected:
    ~ISystemEnvironment() = default;
};
