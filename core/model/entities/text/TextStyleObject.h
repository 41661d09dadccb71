#pragma once
// What the TrueType and the SHX style share: the size, spacing and naming fields, their slots, and
// their part of the record.
#include "core/base/StoredValues.h"
#include "core/base/UxModule.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/TextStyleInterfaces.h"
#include "platform/com/Bstr.h"

namespace ux {

struct TextStyleFields {
    double fontHeight = 6.0;
    double fontSpace = 1.0;
    LONG verAlign = 0;
    com::Bstr textStyleName{u"standard"};
    LONG textStyleCode = 0;

    // In record order: R8 FontHeight, R8 FontSpace, I4 VerAlign, BSTR TextStyleName, I4 TextStyleCode.
    void Write(RecordWriter& writer) const;
    void Read(RecordReader& reader);
    // The fields of any style, read through its interface.
    HRESULT ReadFrom(IUxTextStyle* style);
};

// A new copy of a stored name for an [out] argument: a null name is handed out as an empty one.
HRESULT CopyNameOut(const com::Bstr& name, BSTR* out);
// An exact copy of a name argument; null stays null.
HRESULT CopyNameIn(BSTR name, com::Bstr* copy);

template <class Default>
class TextStyleObject : public UxObject<Default, IUxTextStyle, IPersistObject, IClone> {
public:
    // IUxTextStyle. The code and the name are stored and handed out like the other fields; the
    // Windows build ignored their setters and left the getters' results unwritten.
    HRESULT get_FontHeight(double* pVal) override { return GetValue(fields_.fontHeight, pVal); }
    HRESULT put_FontHeight(double newVal) override { return SetValue(fields_.fontHeight, newVal); }
    HRESULT get_FontSpace(double* pVal) override { return GetValue(fields_.fontSpace, pVal); }
    HRESULT put_FontSpace(double newVal) override { return SetValue(fields_.fontSpace, newVal); }
    HRESULT get_VerAlign(LONG* pVal) override { return GetValue(fields_.verAlign, pVal); }
    HRESULT put_VerAlign(LONG newVal) override { return SetValue(fields_.verAlign, newVal); }
    HRESULT get_TextStyleCode(LONG* pVal) override { return GetValue(fields_.textStyleCode, pVal); }
    HRESULT put_TextStyleCode(LONG newVal) override { return SetValue(fields_.textStyleCode, newVal); }
    HRESULT get_TextStyleName(BSTR* pVal) override {
        if (!pVal) return E_POINTER;
        return CopyNameOut(fields_.textStyleName, pVal);
    }
    HRESULT put_TextStyleName(BSTR newVal) override { return CopyNameIn(newVal, &fields_.textStyleName); }

protected:
    TextStyleFields fields_;

private:
    template <class T>
    static HRESULT GetValue(const T& field, T* out) {
        if (!out) return E_POINTER;
        *out = field;
        return S_OK;
    }
    template <class T>
    static HRESULT SetValue(T& field, T value) {
        field = value;
        return S_OK;
    }
};

}  // namespace ux
