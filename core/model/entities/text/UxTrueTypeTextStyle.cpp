/*
 * Holds the font name and the shared text fields of a TrueType style, and copies, stores and
 * reloads them. Unlike the SHX style, it puts no check of its own on the form of the name.
 * Clonefrom and Read fill locals and move them into the members after the last check, so a failed
 * call does not leave a new name beside old fields.
 */
#include "core/model/entities/text/UxTrueTypeTextStyle.h"

#include "core/base/ResultHelpers.h"

namespace ux {

HRESULT UxTrueTypeTextStyle::get_FontName(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    return CopyNameOut(fontName_, pVal);
}

HRESULT UxTrueTypeTextStyle::put_FontName(BSTR newVal) {
    if (!newVal) {
        BSTR empty = com::AllocBstr(u"");
        // The old name is still in place here; Reset replaces it only once the new string exists.
        if (!empty) return E_OUTOFMEMORY;
        fontName_.Reset(empty);
        return S_OK;
    }
    return CopyNameIn(newVal, &fontName_);
}

HRESULT UxTrueTypeTextStyle::Clone(IClone** pRes) { return CloneEntity(*this, pRes); }

HRESULT UxTrueTypeTextStyle::CopyFrom(const UxTrueTypeTextStyle& source) {
    fontName_ = source.fontName_;
    fields_ = source.fields_;
    return S_OK;
}

// Any TrueType style will do as the source: it is read through its interfaces.
HRESULT UxTrueTypeTextStyle::Clonefrom(IClone* pClone) {
    const com::ComPtr<IClone> source(pClone);
    const auto trueType = source.As<IUxTrueTypeTextStyle>();
    const auto style = source.As<IUxTextStyle>();
    // A source that lacks either interface is passed over: the style stays as it is and the call
    // still succeeds.
    if (!trueType || !style) return S_OK;
    return com::GuardCall([&] {
        com::Bstr name;
        TextStyleFields fields;
        HRESULT hr = trueType->get_FontName(name.Out());
        if (SUCCEEDED(hr)) hr = fields.ReadFrom(style.Get());
        if (FAILED(hr)) return hr;
        fontName_ = std::move(name);
        fields_ = std::move(fields);
        return S_OK;
    });
}

HRESULT UxTrueTypeTextStyle::Write(IStream* pStream) {
    return com::GuardCall([&] {
        RecordWriter writer(pStream);
        writer.Bstr(fontName_);
        fields_.Write(writer);
        return writer.End().Result();
    });
}

// The style changes only when the whole record was read.
HRESULT UxTrueTypeTextStyle::Read(IStream* pStream, LONG) {
    return com::GuardCall([&] {
        RecordReader reader(pStream);
        com::Bstr name;
        TextStyleFields fields;
        reader.Bstr(name);
        fields.Read(reader);
        reader.End();
        // End has to come before this test, so that a failure at the record's close also keeps the
        // old values.
        if (!reader.Ok()) return reader.Result();
        fontName_ = std::move(name);
        fields_ = std::move(fields);
        return S_OK;
    });
}

}  // namespace ux
