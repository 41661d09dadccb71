/*
 * Keeps a character code, its style, its curve parameter and its line-break mark, and copies and
 * stores them as one unit. CopyFrom, Clonefrom and Read fill a separate set of fields and move it
 * into the item only after the last step succeeded, so a failure leaves the item unchanged. Write
 * puts the style's kind ahead of the style's record, because ReadStyle must create the right
 * object before that object can read itself.
 */
#include "core/model/entities/text/UxCharItem.h"

#include "core/base/ResultHelpers.h"
#include "core/base/StoredValues.h"
#include "core/model/entities/text/UxShxTextStyle.h"
#include "core/model/entities/text/UxTrueTypeTextStyle.h"

namespace ux {

namespace {

// These values are part of the stored record; changing them would make existing records load the
// wrong style class.
constexpr SHORT kTrueTypeStyleKind = 0;
constexpr SHORT kShxStyleKind = 1;

}  // namespace

HRESULT CloneTextStyle(IUxTextStyle* style, com::ComPtr<IUxTextStyle>* copy) {
    *copy = nullptr;
    const auto cloneable = com::ComPtr<IUxTextStyle>(style).As<IClone>();
    // A null style comes through here as well and gives a null copy with success.
    if (!cloneable) {
        *copy = com::ComPtr<IUxTextStyle>(style);
        return S_OK;
    }
    com::ComPtr<IClone> made;
    HRESULT hr = cloneable->Clone(made.Put());
    if (SUCCEEDED(hr)) hr = made.As(copy);
    return hr;
}

HRESULT UxCharItem::FinalConstruct() {
    return com::GuardCall([&] {
        auto style = com::MakeObject<UxTrueTypeTextStyle>();
        if (!style) return E_OUTOFMEMORY;
        // Each new item gets its own style object, so changing the style of one new item does not
        // affect another.
        fields_.style = com::ComPtr<IUxTextStyle>(style.Get());
        return S_OK;
    });
}

HRESULT UxCharItem::get_CharItem(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = fields_.code;
    return S_OK;
}

HRESULT UxCharItem::put_CharItem(LONG newVal) {
    fields_.code = newVal;
    return S_OK;
}

HRESULT UxCharItem::get_TextStyle(IUxTextStyle** pVal) {
    if (!pVal) return E_POINTER;
    // The caller gets the item's own style object, not a copy; a change made through it shows in
    // each item that shares the style.
    return fields_.style.CopyTo(pVal);
}

HRESULT UxCharItem::put_TextStyle(IUxTextStyle* newVal) {
    fields_.style = com::ComPtr<IUxTextStyle>(newVal);
    return S_OK;
}

HRESULT UxCharItem::get_ParamOnCurve(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = fields_.paramOnCurve;
    return S_OK;
}

HRESULT UxCharItem::put_ParamOnCurve(double newVal) {
    fields_.paramOnCurve = newVal;
    return S_OK;
}

HRESULT UxCharItem::get_bIsNewLine(VARIANT_BOOL* pVal) {
    if (pVal) *pVal = fields_.isNewLine;
    return S_OK;
}

HRESULT UxCharItem::put_bIsNewLine(VARIANT_BOOL newVal) {
    fields_.isNewLine = newVal;
    return S_OK;
}

HRESULT UxCharItem::Clone(IClone** pRes) { return CloneEntity(*this, pRes); }

HRESULT UxCharItem::CopyFrom(const UxCharItem& source) {
    Fields fields = source.fields_;
    // The copied fields still point at the source's style at this moment. The call replaces that
    // pointer with the clone and reads the style from the source, since it clears its output
    // first.
    const HRESULT hr = CloneTextStyle(source.fields_.style.Get(), &fields.style);
    if (SUCCEEDED(hr)) fields_ = std::move(fields);
    return hr;
}

// Any character item will do as the source: it is read through its interface.
HRESULT UxCharItem::Clonefrom(IClone* pClone) {
    const auto source = com::ComPtr<IClone>(pClone).As<IUxCharItem>();
    // A source that is no character item is ignored: the call succeeds and the item stays as it
    // is.
    if (!source) return S_OK;
    return com::GuardCall([&] {
        Fields fields;
        com::ComPtr<IUxTextStyle> style;
        HRESULT hr = source->get_CharItem(&fields.code);
        if (SUCCEEDED(hr)) hr = source->get_ParamOnCurve(&fields.paramOnCurve);
        if (SUCCEEDED(hr)) hr = source->get_bIsNewLine(&fields.isNewLine);
        if (SUCCEEDED(hr)) hr = source->get_TextStyle(style.Put());
        if (SUCCEEDED(hr)) hr = CloneTextStyle(style.Get(), &fields.style);
        if (SUCCEEDED(hr)) fields_ = std::move(fields);
        return hr;
    });
}

// A style without a record of its own is written as no style and the call fails with
// E_NOINTERFACE, so that the stream stays readable.
HRESULT UxCharItem::Write(IStream* pStream) {
    return com::GuardCall([&] {
        const auto persist = fields_.style.As<IPersistObject>();
        const bool shx = static_cast<bool>(fields_.style.As<IUxShxTextStyle>());
        RecordWriter writer(pStream);
        // The presence mark tells whether a style record follows, not whether the item has a
        // style; the two differ for a style that cannot store itself.
        writer.I4(fields_.code).R8(fields_.paramOnCurve).Flag(fields_.isNewLine).Presence(persist != nullptr);
        if (persist) {
            writer.I2(shx ? kShxStyleKind : kTrueTypeStyleKind);
            writer.Nested([&](IStream* stream) { return persist->Write(stream); });
        }
        writer.End();
        // Reported only after the end mark is written, so the record is complete. A failure of the
        // stream itself takes precedence.
        if (fields_.style && !persist && writer.Ok()) return E_NOINTERFACE;
        return writer.Result();
    });
}

HRESULT UxCharItem::ReadStyle(IStream* stream, LONG version, SHORT kind, com::ComPtr<IUxTextStyle>* style) {
    com::ComPtr<IPersistObject> persist;
    // Kind 0 makes a TrueType style, and any other value is read as an SHX style.
    if (kind != kTrueTypeStyleKind) {
        persist = com::MakeObject<UxShxTextStyle>();
    } else {
        persist = com::MakeObject<UxTrueTypeTextStyle>();
    }
    if (!persist) return E_OUTOFMEMORY;
    const HRESULT hr = persist->Read(stream, version);
    return SUCCEEDED(hr) ? persist.As(style) : hr;
}

// The item changes only when the whole record, its style's included, was read.
HRESULT UxCharItem::Read(IStream* pStream, LONG nVersion) {
    return com::GuardCall([&] {
        RecordReader reader(pStream);
        Fields fields;
        bool hasStyle = false;
        reader.I4(fields.code).R8(fields.paramOnCurve).Flag(fields.isNewLine).Presence(hasStyle);
        if (hasStyle) {
            SHORT kind = kTrueTypeStyleKind;
            reader.I2(kind);
            // The kind has to be read before this call, as the callback uses it to choose the
            // class.
            reader.Nested([&](IStream* stream) { return ReadStyle(stream, nVersion, kind, &fields.style); });
        }
        reader.End();
        if (reader.Ok()) fields_ = std::move(fields);
        return reader.Result();
    });
}

}  // namespace ux
