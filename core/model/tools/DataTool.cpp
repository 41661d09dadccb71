/*
 * Serves the COM calls that turn a drawing file into a set of new entities. The extension picks a
 * reader, the reader gives plain items or a failure text, and the items become entities in a set
 * that is handed out only when both steps succeed. The two geometry conversions check their
 * pointers and then refuse.
 */
#include "core/model/tools/DataTool.h"

#include <filesystem>
#include <string>

#include "core/geometry/GeometryBridge.h"
#include "core/model/tools/DrawingFiles.h"
#include "core/model/tools/ImportedEntities.h"

namespace ux {

namespace {

constexpr std::string_view kDataToolSource = "Ux.DataTool";

std::filesystem::path PathOf(BSTR fileName) { return std::filesystem::path(com::BstrToUtf8(fileName)); }

// Geometry of the outside library would cross here as a raw memory address, which nothing in
// this system hands through a variant.
HRESULT RefuseAddressConversion() {
    com::SetErrorDescription("Geometry of the outside geometry library is not passed by its memory address.",
                             kDataToolSource, IID_IDataTool);
    return E_NOTIMPL;
}

}  // namespace

HRESULT DataTool::ReadFile(BSTR strFileName, ISet** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return com::GuardCall([&] {
        const std::string name = com::BstrToUtf8(strFileName);
        com::ComPtr<ISet> set = CreateSetObject();
        if (!set) return E_OUTOFMEMORY;
        const DrawingFileKind kind = DrawingFileKindOf(name);
        DrawingRead read = ReadDrawingFile(kind, PathOf(strFileName));
        // Failure to make the entities lands in the same field as failure to read, so one check
        // below covers both.
        if (read.Succeeded()) read.failure = AddImportedEntities(read.items, set.Get());
        if (!read.Succeeded()) {
            com::SetErrorDescription(*read.failure, kDataToolSource, IID_IDataTool);
            // An unreadable file still returns S_OK: the caller tells it by the null set and the
            // error description.
            return S_OK;
        }
        *pVal = set.Detach();
        return S_OK;
    });
}

HRESULT DataTool::IsValidFile(BSTR strFileName, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    return com::GuardCall([&] {
        const std::string name = com::BstrToUtf8(strFileName);
        // Judges only the name and whether the file opens; a damaged .bmp still counts as valid.
        if (DrawingFileKindOf(name) != DrawingFileKind::Unknown && CanOpenForReading(PathOf(strFileName)))
            *pRes = VARIANT_TRUE;
        return S_OK;
    });
}

HRESULT DataTool::ConvertAcedGeoToUxGeo(VARIANT* AcedGeo, IUxGeEntity2d** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!AcedGeo) return E_INVALIDARG;
    return RefuseAddressConversion();
}

HRESULT DataTool::ConvertUxGeoToAcedGeo(IUxGeEntity2d* pUxGeo, VARIANT* pVal) {
    if (!pVal) return E_POINTER;
    // Null geometry is answered with S_OK, and pVal is left untouched.
    if (!pUxGeo) return S_OK;
    return RefuseAddressConversion();
}

}  // namespace ux
