#pragma once
#include "core/model/entities/EntityClone.h"
#include "core/model/entities/text/TextStyleObject.h"

namespace ux {

// A TrueType face chosen by name, and the size it draws at.
class UxTrueTypeTextStyle : public TextStyleObject<IUxTrueTypeTextStyle> {
public:
    UxTrueTypeTextStyle() : fontName_(u"Aria") {}

    // IUxTrueTypeTextStyle
    HRESULT get_FontName(BSTR* pVal) override;
    HRESULT put_FontName(BSTR newVal) override;

    // IClone
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject: BSTR FontName, the shared fields, UI1 1.
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

private:
    // What Clone takes over from another style of the class (see EntityClone.h).
    HRESULT CopyFrom(const UxTrueTypeTextStyle& source);
    template <class T>
    friend HRESULT CloneEntity(T& original, IClone** result);

    com::Bstr fontName_;
};

}  // namespace ux
