/*
 * Keeps a layer's plain settings in one Fields value, beside two symbols and an optional attribute
 * list, and stores them all as one record. The accessors work on those members directly, and
 * put_LayerCode is the only setter that refuses a value. Write and Read go through the values in
 * the same order, so a change to one needs the same change in the other. Read fills local copies
 * first and takes them over at the end, copying symbols and attributes into the objects the layer
 * already holds where that is possible.
 */
#include "core/model/document/UxLayer.h"

#include "core/base/ResultHelpers.h"
#include "core/base/StoredValues.h"
#include "core/model/document/ExternAttrib.h"
#include "core/model/drawing/UxSymbol.h"
#include "platform/com/ErrorInfo.h"

namespace ux {

namespace {

constexpr char16_t kDefaultLayerName[] = u"新层";

// A symbol's record; a layer whose symbol was taken away writes a new layer's symbol in its place,
// so that the record stays readable.
HRESULT WriteSymbol(IUxSymbol* symbol, OLE_COLOR fallbackColour, IStream* stream) {
    com::ComPtr<IUxSymbol> written(symbol);
    if (!written) written = UxSymbol::Make(fallbackColour);
    const auto persist = written.As<IPersistObject>();
    return persist ? persist->Write(stream) : E_NOINTERFACE;
}

// Reads into a symbol made for the purpose, so that a failure later in the record leaves the
// layer's own symbols alone.
HRESULT ReadSymbol(IStream* stream, LONG version, com::ComPtr<IUxSymbol>* symbol) {
    *symbol = UxSymbol::Make(0);
    const auto persist = symbol->As<IPersistObject>();
    return persist ? persist->Read(stream, version) : E_OUTOFMEMORY;
}

// Takes the values read into the layer's own symbol object, which views and entities may hold.
void Adopt(com::ComPtr<IUxSymbol>& kept, const com::ComPtr<IUxSymbol>& read) {
    const auto target = kept.As<IClone>();
    const auto source = read.As<IClone>();
    if (target && source && SUCCEEDED(target->Clonefrom(source.Get()))) return;
    // Reached when the layer has no symbol, for instance after put_Symbol with null, or when the
    // copy fails. The layer then changes to another object, and holders of the previous one no
    // longer follow it.
    kept = read;
}

}  // namespace

UxLayer::UxLayer()
    : symbol_(UxSymbol::Make(kLayerSymbolColour)), selSymbol_(UxSymbol::Make(kLayerSelectedSymbolColour)) {
    fields_.name = com::Bstr(kDefaultLayerName);
}

// The stored code has 16 bits; the explicit type widens it to the LONG of the interface.
HRESULT UxLayer::get_LayerCode(LONG* pVal) { return Report<LONG>(fields_.code, pVal); }

// Cutting a code to 16 bits would let two layers share one; the stored form has 16 bits only.
HRESULT UxLayer::put_LayerCode(LONG newVal) {
    // Without this check 65537 would be stored as 1.
    if (newVal < INT16_MIN || newVal > INT16_MAX) {
        com::SetErrorDescription("A layer code must lie between -32768 and 32767.", "Ux.UxLayer", IID_IUxLayer);
        return E_INVALIDARG;
    }
    fields_.code = static_cast<SHORT>(newVal);
    return S_OK;
}

HRESULT UxLayer::get_LayerName(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = fields_.name.Copy();
    // A null copy is a failure only if there was a name to copy; a layer with a null name gives
    // null and S_OK.
    return (*pVal || !fields_.name) ? S_OK : E_OUTOFMEMORY;
}

HRESULT UxLayer::put_LayerName(BSTR newVal) {
    fields_.name = com::Bstr(newVal);
    return S_OK;
}

HRESULT UxLayer::get_Visible(VARIANT_BOOL* pVal) { return Report(fields_.visible, pVal); }
HRESULT UxLayer::put_Visible(VARIANT_BOOL newVal) {
    fields_.visible = newVal;
    return S_OK;
}

// The field holds the opposite of the property. A locked layer gives 1 here, not VARIANT_TRUE,
// which is -1, so compare the result with 0.
HRESULT UxLayer::get_Lock(VARIANT_BOOL* pVal) { return Report<VARIANT_BOOL>(fields_.unlocked == 0 ? 1 : 0, pVal); }
HRESULT UxLayer::put_Lock(VARIANT_BOOL newVal) {
    // Unlocking stores 1 while a new layer starts with -1; both read back as not locked, since
    // only 0 means locked.
    fields_.unlocked = newVal == 0 ? 1 : 0;
    return S_OK;
}

HRESULT UxLayer::get_Select(VARIANT_BOOL* pVal) { return Report(fields_.selectable, pVal); }
HRESULT UxLayer::put_Select(VARIANT_BOOL newVal) {
    fields_.selectable = newVal;
    return S_OK;
}

// Hands out the layer's own symbol and not a copy, so whoever holds it sees the values that Read
// later copies into it.
HRESULT UxLayer::get_Symbol(IUxSymbol** pVal) { return symbol_.CopyTo(pVal); }
HRESULT UxLayer::put_Symbol(IUxSymbol* newVal) {
    symbol_ = com::ComPtr<IUxSymbol>(newVal);
    return S_OK;
}

HRESULT UxLayer::get_SelSymbol(IUxSymbol** pVal) { return selSymbol_.CopyTo(pVal); }
HRESULT UxLayer::put_SelSymbol(IUxSymbol* newVal) {
    selSymbol_ = com::ComPtr<IUxSymbol>(newVal);
    return S_OK;
}

HRESULT UxLayer::get_UxAttribute(IExternAttrib** pVal) { return attributes_.CopyTo(pVal); }
HRESULT UxLayer::put_UxAttribute(IExternAttrib* newVal) {
    attributes_ = com::ComPtr<IExternAttrib>(newVal);
    return S_OK;
}

HRESULT UxLayer::get_LayerType(UxLayerType* pVal) { return Report(static_cast<UxLayerType>(fields_.type), pVal); }
HRESULT UxLayer::put_LayerType(UxLayerType newVal) {
    fields_.type = newVal;
    return S_OK;
}

HRESULT UxLayer::get_Output(VARIANT_BOOL* pVal) { return Report(fields_.output, pVal); }
HRESULT UxLayer::put_Output(VARIANT_BOOL newVal) {
    fields_.output = newVal;
    return S_OK;
}

HRESULT UxLayer::get_ExternProperty(LONG* pVal) { return Report(fields_.externProperty, pVal); }
HRESULT UxLayer::put_ExternProperty(LONG newVal) {
    fields_.externProperty = newVal;
    return S_OK;
}

HRESULT UxLayer::get_CanDelete(VARIANT_BOOL* pVal) { return Report(fields_.canDelete, pVal); }
HRESULT UxLayer::put_CanDelete(VARIANT_BOOL newVal) {
    fields_.canDelete = newVal;
    return S_OK;
}

HRESULT UxLayer::Write(IStream* pStream) {
    return com::GuardCall([&] {
        RecordWriter writer(pStream);
        writer.I4(fields_.type).Bstr(fields_.name).I2(fields_.code).Flag(fields_.visible).I2(fields_.unlocked);
        writer.Flag(fields_.selectable).Flag(fields_.output).I4(fields_.externProperty);
        writer.Nested([&](IStream* stream) { return WriteSymbol(symbol_.Get(), kLayerSymbolColour, stream); });
        writer.Nested(
            [&](IStream* stream) { return WriteSymbol(selSymbol_.Get(), kLayerSelectedSymbolColour, stream); });
        // Attributes that do not offer IPersistObject are stored as absent, just like a missing
        // list.
        const auto attributes = attributes_.As<IPersistObject>();
        writer.Presence(static_cast<bool>(attributes));
        if (attributes) writer.Nested([&](IStream* stream) { return attributes->Write(stream); });
        // canDelete stands behind the MoreBlocks mark, so that Read can tell a record that ends
        // before it.
        writer.MoreBlocks().Flag(fields_.canDelete).End();
        return writer.Result();
    });
}

// The layer changes only when its whole record was read.
HRESULT UxLayer::Read(IStream* pStream, LONG nVersion) {
    return com::GuardCall([&] {
        RecordReader reader(pStream);
        // Starting from the current values lets canDelete keep its setting when the record does
        // not hold it.
        Fields fields = fields_;
        reader.I4(fields.type).Bstr(fields.name).I2(fields.code).Flag(fields.visible).I2(fields.unlocked);
        reader.Flag(fields.selectable).Flag(fields.output).I4(fields.externProperty);
        com::ComPtr<IUxSymbol> symbol, selSymbol;
        reader.Nested([&](IStream* stream) { return ReadSymbol(stream, nVersion, &symbol); });
        reader.Nested([&](IStream* stream) { return ReadSymbol(stream, nVersion, &selSymbol); });
        bool hasAttributes = false;
        reader.Presence(hasAttributes);
        com::ComPtr<ExternAttrib> attributes;
        if (hasAttributes && reader.Ok()) {
            attributes = com::MakeObject<ExternAttrib>();
            if (!attributes) return E_OUTOFMEMORY;
            reader.Nested([&](IStream* stream) { return attributes->Read(stream, nVersion); });
        }
        if (reader.MoreBlocks()) reader.Flag(fields.canDelete).End();
        if (!reader.Ok()) return reader.Result();

        fields_ = std::move(fields);
        Adopt(symbol_, symbol);
        Adopt(selSymbol_, selSymbol);
        // A record without a list drops the present one. Otherwise the present list object takes
        // over the values, so references to it stay good, and the newly read object is kept only
        // when there is none to copy into.
        if (!attributes) {
            attributes_ = nullptr;
        } else if (const auto kept = attributes_.As<IClone>()) {
            kept->Clonefrom(attributes.Get());
        } else {
            attributes_ = com::ComPtr<IExternAttrib>(attributes.Get());
        }
        return S_OK;
    });
}

}  // namespace ux
