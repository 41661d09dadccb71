#pragma once
// The drawing-file reading tool: outside drawing files read into new entities.
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "platform/com/Variant.h"

struct IDataTool : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IDataTool);
    // *pVal a new set of new entities: geometry entities (UxDbGraphics) for the outlines of an
    // HPGL (.plt) or Illustrator text (.ai) file, image entities (UxDbImage) for the pictures of an
    // Illustrator file or a bitmap (.bmp). The kind is the extension at the end of the name, in any
    // case; a name of no known kind gives an empty set. A file that cannot be read, or is damaged,
    // gives a null *pVal with S_OK, and its description is recorded for GetErrorInfo.
    virtual HRESULT ReadFile(BSTR strFileName, ISet** pVal) = 0;
    // TRUE when the file is a regular file that can be opened for reading and its name is of one
    // of the three kinds. The contents are not examined.
    virtual HRESULT IsValidFile(BSTR strFileName, VARIANT_BOOL* pRes) = 0;
    // Geometry of the outside geometry library is never passed by its memory address: with valid
    // arguments both conversions answer E_NOTIMPL and change nothing. The library's own code
    // converts curves through its geometry bridge.
    virtual HRESULT ConvertAcedGeoToUxGeo(VARIANT* AcedGeo, IUxGeEntity2d** pVal) = 0;
    virtual HRESULT ConvertUxGeoToAcedGeo(IUxGeEntity2d* pUxGeo, VARIANT* pVal) = 0;

protected:
    ~IDataTool() = default;
};
