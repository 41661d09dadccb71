#pragma once
#include "core/model/entities/EntityClone.h"
#include "core/model/entities/text/TextStyleObject.h"
#include "platform/fonts/ShxFontName.h"

namespace ux {

// An SHX shape font (for single-byte characters) and its big font (for double-byte ones), and the
// size they draw at.
class UxShxTextStyle : public TextStyleObject<IUxShxTextStyle> {
public:
    // IUxShxTextStyle
    HRESULT SetShxFontName(BSTR strMainName, BSTR strSubName) override;
    HRESULT GetMainFontName(BSTR* pRes) override;
    HRESULT GetSubFontName(BSTR* pRes) override;

    // IClone
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject: BSTR main font name, BSTR sub font name, the shared fields, UI1 1. A record
    // whose names are not bare file names is read to its end and refused with E_INVALIDARG.
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

private:
    // Takes both names when both are bare file names.
    HRESULT TakeNames(com::Bstr mainName, com::Bstr subName);
    // What Clone takes over from another style of the class (see EntityClone.h).
    HRESULT CopyFrom(const UxShxTextStyle& source);
    template <class T>
    friend HRESULT CloneEntity(T& original, IClone** result);

    com::Bstr mainFontName_;
    com::Bstr subFontName_;
};

}  // namespace ux
