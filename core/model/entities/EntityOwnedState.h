#pragma once
// What the core's entity classes own besides their common values, and how they copy and store it:
// copies of owned objects, the attribute list and lead points in a record, and the run of common
// values that every entity record carries.
#include <initializer_list>

#include "core/interfaces/ObjectContracts.h"
#include "core/model/entities/EntityObject.h"

namespace ux {

class RecordReader;
class RecordWriter;

// Direction, start point and lead points of machining, for entities whose outline is cut as a
// path. The lead points exist only once they were set, initialised, read or copied.
struct TechnicsState {
    VARIANT_BOOL alongCurve = VARIANT_TRUE;
    VARIANT_BOOL showTechnics = VARIANT_FALSE;
    double startParam = 0;
    com::ComPtr<IUxGePoint2d> leadIn;
    com::ComPtr<IUxGePoint2d> leadOut;
};

// A copy of an owned object through its IClone::Clone; null stays null. An object that cannot copy
// itself is refused rather than shared, so that no two entities ever edit one object.
template <class I>
HRESULT CopyByClone(IUnknown* source, com::ComPtr<I>* copy) {
    *copy = nullptr;
    if (!source) return S_OK;
    const auto cloneable = com::ComPtr<IUnknown>(source).As<IClone>();
    if (!cloneable) return E_NOINTERFACE;
    com::ComPtr<IClone> made;
    const HRESULT hr = cloneable->Clone(made.Put());
    if (FAILED(hr)) return hr;
    return made.As(copy);
}

// What a geometry entity owns besides its geometry and shared layer: the part of a copy, and of a
// record read, that the single- and the multi-geometry entity have alike.
struct OwnedParts {
    SharedValues<EntityCommonState> common;
    TechnicsState technics;
    com::ComPtr<IExternAttrib> attributes;
};
// Copies of the parts, the lead points and the attribute list cloned (CopyByClone); the common
// values are shared.
HRESULT CopyOwnedParts(const SharedValues<EntityCommonState>& common, const TechnicsState& technics,
                       IExternAttrib* attributes, OwnedParts* copy);

// Transforms change an entity only for finite numbers: one NaN would wipe out every coordinate.
bool AllFinite(std::initializer_list<double> values);

// A damaged record: the reader fails with STG_E_DOCFILECORRUPT and the description says why.
void FailDamagedRecord(RecordReader& reader, const char* description, const char* source);

// I4 1 and the list's record when there is a list, else I4 0. A list that cannot be stored fails
// the writer.
void WriteAttributeList(RecordWriter& writer, IExternAttrib* attributes);
// What WriteAttributeList writes for a list without pairs.
void WriteEmptyAttributeList(RecordWriter& writer);
// Reads what WriteAttributeList wrote into a new list, or null when the record holds none.
void ReadAttributeList(RecordReader& reader, LONG version, com::ComPtr<IExternAttrib>* attributes);
// As ReadAttributeList, but a stored list without pairs makes no list: `attributes` stays null and
// `empty` says that the record held one (false when it held none, or a list with pairs).
void ReadAttributeListUnlessEmpty(RecordReader& reader, com::ComPtr<IExternAttrib>* attributes, bool* empty);

// I4 1, I4 the point type (0) and the point's record when there is a point, else I4 0.
void WriteLeadPoint(RecordWriter& writer, IUxGePoint2d* lead);
// Reads what WriteLeadPoint wrote, replacing `lead`; any stored type but a point fails the reader.
void ReadLeadPoint(RecordReader& reader, LONG version, com::ComPtr<IUxGePoint2d>* lead, const char* source);

// Output, reserved, AlignPosition, LockScale, bFill, FillMode, IsArray, Row, Column, ColumnOffset,
// RowOffset and RotateAngle, in this order.
void WriteCommonValues(RecordWriter& writer, const EntityCommonState& state);
// Counts and modes out of range are brought back in as the property setters would; `state`
// changes only when the whole run was read.
void ReadCommonValues(RecordReader& reader, EntityCommonState& state);

// The end that the group and multi-geometry records share: the common values, FillAngle, FillGap
// and OutEdge, a block with the two staggers, and the end marker.
void WriteEntityTail(RecordWriter& writer, const EntityCommonState& state);
// Records of older writers end before the staggers' block; the staggers then keep their values.
void ReadEntityTail(RecordReader& reader, EntityCommonState& state);

// Whether the entity draws its array copies and, if it does, the size of its own bound and the
// copies' symbol. An array entity without a bound draws nothing (`draw` false).
struct ArrayDrawing {
    bool draw = true;
    double width = 0;
    double height = 0;
    com::ComPtr<IUxSymbol> copySymbol;
};
ArrayDrawing PrepareArrayDrawing(IUxDbEntity* entity, const EntityCommonState& state, IDisplay* display);

}  // namespace ux
