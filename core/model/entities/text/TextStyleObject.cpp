/*
 * Moves the fields shared by the text styles between a record, another style's interface and
 * caller strings. Write and Read go through the same five fields in the same order, and stored
 * records depend on that order, so neither can change alone.
 */
#include "core/model/entities/text/TextStyleObject.h"

namespace ux {

void TextStyleFields::Write(RecordWriter& writer) const {
    writer.R8(fontHeight).R8(fontSpace).I4(verAlign).Bstr(textStyleName).I4(textStyleCode);
}

void TextStyleFields::Read(RecordReader& reader) {
    reader.R8(fontHeight).R8(fontSpace).I4(verAlign).Bstr(textStyleName).I4(textStyleCode);
}

HRESULT TextStyleFields::ReadFrom(IUxTextStyle* style) {
    TextStyleFields read;
    HRESULT hr = style->get_FontHeight(&read.fontHeight);
    if (SUCCEEDED(hr)) hr = style->get_FontSpace(&read.fontSpace);
    if (SUCCEEDED(hr)) hr = style->get_VerAlign(&read.verAlign);
    if (SUCCEEDED(hr)) hr = style->get_TextStyleName(read.textStyleName.Out());
    if (SUCCEEDED(hr)) hr = style->get_TextStyleCode(&read.textStyleCode);
    // The values are gathered in a local first, so a getter that fails halfway leaves the fields
    // as they were.
    if (SUCCEEDED(hr)) *this = std::move(read);
    return hr;
}

HRESULT CopyNameOut(const com::Bstr& name, BSTR* out) {
    *out = name.IsNull() ? com::AllocBstr(u"") : name.Copy();
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CopyNameIn(BSTR name, com::Bstr* copy) {
    if (!name) {
        copy->Reset();
        return S_OK;
    }
    BSTR made = SysAllocStringLen(name, SysStringLen(name));
    if (!made) return E_OUTOFMEMORY;
    // The old name is replaced only once the copy exists, so a failed allocation keeps it.
    copy->Reset(made);
    return S_OK;
}

}  // namespace ux
