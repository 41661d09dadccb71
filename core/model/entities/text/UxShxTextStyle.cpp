/*
 * Keeps the two font names and the shared text fields of an SHX style, and copies, stores and
 * reloads them. Names from a caller, another object or a stream pass through TakeNames before they
 * reach the members; the copy behind Clone takes them over directly. Clonefrom and Read gather
 * everything in locals first, so a failure leaves the style as it was.
 */
#include "core/model/entities/text/UxShxTextStyle.h"

#include "core/base/ResultHelpers.h"

namespace ux {

// Both names are checked before either is stored, so one bad name leaves the old pair whole: a
// good main name with a refused sub name changes nothing.
HRESULT UxShxTextStyle::TakeNames(com::Bstr mainName, com::Bstr subName) {
    if (!fonts::IsBareShxFontName(mainName.View()) || !fonts::IsBareShxFontName(subName.View())) {
        com::SetErrorDescription("An SHX font is named by its file name alone, without a folder.", "UxShxTextStyle",
                                 IID_IUxShxTextStyle);
        return E_INVALIDARG;
    }
    mainFontName_ = std::move(mainName);
    subFontName_ = std::move(subName);
    return S_OK;
}

HRESULT UxShxTextStyle::SetShxFontName(BSTR strMainName, BSTR strSubName) {
    return com::GuardCall([&] {
        com::Bstr mainName, subName;
        HRESULT hr = CopyNameIn(strMainName, &mainName);
        if (SUCCEEDED(hr)) hr = CopyNameIn(strSubName, &subName);
        return SUCCEEDED(hr) ? TakeNames(std::move(mainName), std::move(subName)) : hr;
    });
}

HRESULT UxShxTextStyle::GetMainFontName(BSTR* pRes) {
    if (!pRes) return E_POINTER;
    return CopyNameOut(mainFontName_, pRes);
}

HRESULT UxShxTextStyle::GetSubFontName(BSTR* pRes) {
    if (!pRes) return E_POINTER;
    return CopyNameOut(subFontName_, pRes);
}

HRESULT UxShxTextStyle::Clone(IClone** pRes) { return CloneEntity(*this, pRes); }

// The names need no second check here: the source's own are either as constructed or were accepted
// by TakeNames.
HRESULT UxShxTextStyle::CopyFrom(const UxShxTextStyle& source) {
    mainFontName_ = source.mainFontName_;
    subFontName_ = source.subFontName_;
    fields_ = source.fields_;
    return S_OK;
}

// Any SHX style will do as the source: it is read through its interfaces, and its names are
// checked like names set from outside.
HRESULT UxShxTextStyle::Clonefrom(IClone* pClone) {
    const com::ComPtr<IClone> source(pClone);
    const auto shx = source.As<IUxShxTextStyle>();
    const auto style = source.As<IUxTextStyle>();
    if (!shx || !style) return S_OK;
    return com::GuardCall([&] {
        com::Bstr mainName, subName;
        TextStyleFields fields;
        HRESULT hr = shx->GetMainFontName(mainName.Out());
        if (SUCCEEDED(hr)) hr = shx->GetSubFontName(subName.Out());
        if (SUCCEEDED(hr)) hr = fields.ReadFrom(style.Get());
        // TakeNames runs before the fields are stored because it can still refuse; the other way
        // round, a refused name would leave new fields beside the old names.
        if (SUCCEEDED(hr)) hr = TakeNames(std::move(mainName), std::move(subName));
        if (SUCCEEDED(hr)) fields_ = std::move(fields);
        return hr;
    });
}

HRESULT UxShxTextStyle::Write(IStream* pStream) {
    return com::GuardCall([&] {
        RecordWriter writer(pStream);
        writer.Bstr(mainFontName_).Bstr(subFontName_);
        fields_.Write(writer);
        return writer.End().Result();
    });
}

HRESULT UxShxTextStyle::Read(IStream* pStream, LONG) {
    return com::GuardCall([&] {
        RecordReader reader(pStream);
        com::Bstr mainName, subName;
        TextStyleFields fields;
        reader.Bstr(mainName).Bstr(subName);
        fields.Read(reader);
        reader.End();
        // Asked once, after End, the result covers the names, the fields and the end of the record
        // together.
        HRESULT hr = reader.Result();
        if (SUCCEEDED(hr)) hr = TakeNames(std::move(mainName), std::move(subName));
        if (SUCCEEDED(hr)) fields_ = std::move(fields);
        return hr;
    });
}

}  // namespace ux
