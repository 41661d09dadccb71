/*
 * Gives each call of the entity contract a fixed answer, with no geometry, layer or attribute list
 * behind it. The alignment position is the one value kept; it affects no other method, and neither
 * Write nor Clone carries it. Two helpers separate the object results: NotProduced refuses the
 * request, while NoObject succeeds and hands back null. The methods need no order of calls.
 */
#include "core/model/entities/UxDbBarcode.h"

#include "core/base/StoredValues.h"

namespace ux {

namespace {

// What would have to be produced is not: E_POINTER for a null result, else E_NOTIMPL, with an
// interface result set to null so that the caller never holds garbage.
template <class T>
HRESULT NotProduced(T** result) {
    // The null test has to come before the write below. With a valid pointer get_Layer sets it to
    // null and answers E_NOTIMPL; with a null one it answers E_POINTER.
    if (!result) return E_POINTER;
    *result = nullptr;
    return E_NOTIMPL;
}

// A result that the placeholder has not: null, S_OK.
template <class T>
HRESULT NoObject(T** result) {
    // A null `result` is accepted here, unlike in NotProduced. Since the call succeeds, callers
    // have to test the pointer they get and not the HRESULT.
    if (result) *result = nullptr;
    return S_OK;
}

}  // namespace

// The type is a plain value and not an interface, so NotProduced does not fit; on E_NOTIMPL the
// caller's variable keeps what it held.
HRESULT UxDbBarcode::get_type(UXDBTYPE* pVal) { return pVal ? E_NOTIMPL : E_POINTER; }
HRESULT UxDbBarcode::get_Layer(IUxLayer** pVal) { return NotProduced(pVal); }
// Refused and not ignored, so a caller learns that the layer was not taken; the same holds for
// geometry and attributes.
HRESULT UxDbBarcode::put_Layer(IUxLayer*) { return E_NOTIMPL; }
HRESULT UxDbBarcode::get_Geometry(IUxGeEntity2d** pVal) { return NotProduced(pVal); }
HRESULT UxDbBarcode::put_Geometry(IUxGeEntity2d*) { return E_NOTIMPL; }
HRESULT UxDbBarcode::get_UxAttribute(IExternAttrib** pVal) { return NotProduced(pVal); }
HRESULT UxDbBarcode::put_UxAttribute(IExternAttrib*) { return E_NOTIMPL; }

HRESULT UxDbBarcode::get_AlignPosition(short* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = alignPosition_;
    return S_OK;
}

// Any value is taken without a range check. It lasts as long as the object does, because the
// record has no place for it.
HRESULT UxDbBarcode::put_AlignPosition(short newVal) {
    alignPosition_ = newVal;
    return S_OK;
}

// From here to put_OffsetCWCol success says nothing about a value. A caller that sets its variable
// to 1 and calls get_Row still has 1, even after put_Row(5), so variables need a value before the
// call. Null pointers are accepted, as nothing is written through them.
HRESULT UxDbBarcode::get_LockScale(VARIANT_BOOL*) { return S_OK; }
HRESULT UxDbBarcode::put_LockScale(VARIANT_BOOL) { return S_OK; }
HRESULT UxDbBarcode::get_Output(VARIANT_BOOL*) { return S_OK; }
HRESULT UxDbBarcode::put_Output(VARIANT_BOOL) { return S_OK; }
HRESULT UxDbBarcode::get_RotateAngle(double*) { return S_OK; }
HRESULT UxDbBarcode::put_RotateAngle(double) { return S_OK; }
HRESULT UxDbBarcode::get_IsArray(VARIANT_BOOL*) { return S_OK; }
HRESULT UxDbBarcode::put_IsArray(VARIANT_BOOL) { return S_OK; }
HRESULT UxDbBarcode::get_Row(LONG*) { return S_OK; }
HRESULT UxDbBarcode::put_Row(LONG) { return S_OK; }
HRESULT UxDbBarcode::get_Column(LONG*) { return S_OK; }
HRESULT UxDbBarcode::put_Column(LONG) { return S_OK; }
HRESULT UxDbBarcode::get_RowOffset(double*) { return S_OK; }
HRESULT UxDbBarcode::put_RowOffset(double) { return S_OK; }
HRESULT UxDbBarcode::get_ColumnOffset(double*) { return S_OK; }
HRESULT UxDbBarcode::put_ColumnOffset(double) { return S_OK; }
HRESULT UxDbBarcode::get_bFill(VARIANT_BOOL*) { return S_OK; }
HRESULT UxDbBarcode::put_bFill(VARIANT_BOOL) { return S_OK; }
HRESULT UxDbBarcode::get_FillMode(LONG*) { return S_OK; }
HRESULT UxDbBarcode::put_FillMode(LONG) { return S_OK; }
HRESULT UxDbBarcode::get_FillAngle(double*) { return S_OK; }
HRESULT UxDbBarcode::put_FillAngle(double) { return S_OK; }
HRESULT UxDbBarcode::get_FillGap(double*) { return S_OK; }
HRESULT UxDbBarcode::put_FillGap(double) { return S_OK; }
HRESULT UxDbBarcode::get_OutEdge(VARIANT_BOOL*) { return S_OK; }
HRESULT UxDbBarcode::put_OutEdge(VARIANT_BOOL) { return S_OK; }
HRESULT UxDbBarcode::get_OffsetCWRow(double*) { return S_OK; }
HRESULT UxDbBarcode::put_OffsetCWRow(double) { return S_OK; }
HRESULT UxDbBarcode::get_OffsetCWCol(double*) { return S_OK; }
HRESULT UxDbBarcode::put_OffsetCWCol(double) { return S_OK; }

// Both plain drawing calls report E_NOTIMPL, whereas Draw2 reports success and draws nothing; a
// caller that stops at the first failure therefore behaves differently with the two.
HRESULT UxDbBarcode::Draw(IDisplay*, IUxSymbol*, double, double) { return E_NOTIMPL; }
HRESULT UxDbBarcode::DrawSelected(IDisplay*, IUxSymbol*, double, double) { return E_NOTIMPL; }
HRESULT UxDbBarcode::Draw2(IDisplay*, IUxSymbol*, double, double, double, double, double) { return S_OK; }
// The bound is refused, but the extension, the array bound and the conversion succeed with null.
// Testing the returned pointer covers both cases.
HRESULT UxDbBarcode::GetBound(IUxGeBound2d** pRes) { return NotProduced(pRes); }
HRESULT UxDbBarcode::GetExtension(IUxGeBound2d** pBound) { return NoObject(pBound); }
HRESULT UxDbBarcode::GetArrayBound(IUxGeBound2d** pRes) { return NoObject(pRes); }
HRESULT UxDbBarcode::Convert2BaseEntity(ISet** pSet) { return NoObject(pSet); }

// Transforms succeed whatever their arguments, so one applied to a group of entities does not fail
// because of this one.
HRESULT UxDbBarcode::Move(double, double) { return S_OK; }
HRESULT UxDbBarcode::Rotate(IUxGePoint2d*, double) { return S_OK; }
HRESULT UxDbBarcode::Scale(IUxGePoint2d*, double, double) { return S_OK; }
HRESULT UxDbBarcode::mirror(IUxGeLineSeg2d*) { return S_OK; }

// The hit and rectangle tests accept a null `pRes`; Next below answers E_POINTER for it.
HRESULT UxDbBarcode::HitTest(IUxGePoint2d*, double, VARIANT_BOOL* pRes) {
    if (pRes) *pRes = VARIANT_FALSE;
    return S_OK;
}

HRESULT UxDbBarcode::IsIntersectRect(IUxGeBound2d*, VARIANT_BOOL* pRes) {
    if (pRes) *pRes = VARIANT_FALSE;
    return S_OK;
}

HRESULT UxDbBarcode::Next(VARIANT, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    return S_OK;
}

HRESULT UxDbBarcode::ShowProperty(IZvApplication*) { return S_OK; }
HRESULT UxDbBarcode::HideProperty() { return S_OK; }
HRESULT UxDbBarcode::Exit() { return S_OK; }

// Clone fails while Clonefrom succeeds without copying anything, not even the alignment position.
HRESULT UxDbBarcode::Clone(IClone** pRes) { return NotProduced(pRes); }
HRESULT UxDbBarcode::Clonefrom(IClone*) { return S_OK; }

HRESULT UxDbBarcode::Write(IStream* pStream) {
    if (!pStream) return E_POINTER;
    // The end marker is the whole record, and it is also the one value that Read takes back.
    return RecordWriter(pStream).End().Result();
}

HRESULT UxDbBarcode::Read(IStream* pStream, LONG) {
    if (!pStream) return E_POINTER;
    // The value is read into a variant and dropped, so its type does not matter and the object
    // does not change. The version is not looked at either.
    return com::GuardCall([&] {
        com::Variant ignored;
        return RecordReader(pStream).Value(ignored).Result();
    });
}

}  // namespace ux
