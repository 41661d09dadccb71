#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/TextStyleInterfaces.h"
#include "core/model/entities/EntityClone.h"

namespace ux {

// One character of a text and the style that draws it. The style is shared: several items may
// point at one style object.
class UxCharItem : public UxObject<IUxCharItem, IPersistObject, IClone> {
public:
    // A new item has the letter T in a new TrueType style of its own.
    HRESULT FinalConstruct();

    // IUxCharItem
    HRESULT get_CharItem(LONG* pVal) override;
    HRESULT put_CharItem(LONG newVal) override;
    HRESULT get_TextStyle(IUxTextStyle** pVal) override;
    HRESULT put_TextStyle(IUxTextStyle* newVal) override;
    HRESULT get_ParamOnCurve(double* pVal) override;
    HRESULT put_ParamOnCurve(double newVal) override;
    HRESULT get_bIsNewLine(VARIANT_BOOL* pVal) override;
    HRESULT put_bIsNewLine(VARIANT_BOOL newVal) override;

    // IClone: the copy gets a clone of the style, not the style itself.
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject: I4 CharItem, R8 ParamOnCurve, I2 bIsNewLine, I4 style present; when present
    // I2 style kind (1 for an SHX style, 0 for a TrueType one) and the style's own record; UI1 1.
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

private:
    struct Fields {
        com::ComPtr<IUxTextStyle> style;
        LONG code = 84;
        double paramOnCurve = 0.0;
        VARIANT_BOOL isNewLine = VARIANT_FALSE;
    };

    // A new style of the stored kind that has read its record from the stream.
    static HRESULT ReadStyle(IStream* stream, LONG version, SHORT kind, com::ComPtr<IUxTextStyle>* style);
    // What Clone takes over from another item (see EntityClone.h).
    HRESULT CopyFrom(const UxCharItem& source);
    template <class T>
    friend HRESULT CloneEntity(T& original, IClone** result);

    Fields fields_;
};

// A clone of a style, or null for no style. A style that cannot clone itself (one of another
// library) is shared instead.
HRESULT CloneTextStyle(IUxTextStyle* style, com::ComPtr<IUxTextStyle>* copy);

}  // namespace ux
