#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/DataToolInterface.h"

namespace ux {

// Reads outside drawing files into sets of new entities. Holds nothing between calls.
class DataTool : public UxObject<IDataTool> {
public:
    // IDataTool
    HRESULT ReadFile(BSTR strFileName, ISet** pVal) override;
    HRESULT IsValidFile(BSTR strFileName, VARIANT_BOOL* pRes) override;
    HRESULT ConvertAcedGeoToUxGeo(VARIANT* AcedGeo, IUxGeEntity2d** pVal) override;
    HRESULT ConvertUxGeoToAcedGeo(IUxGeEntity2d* pUxGeo, VARIANT* pVal) override;
};

}  // namespace ux
