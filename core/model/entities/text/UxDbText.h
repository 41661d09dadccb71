#pragma once
#include <vector>

#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/TextEntityInterface.h"
#include "core/model/entities/EntityClone.h"
#include "core/model/entities/EntityObject.h"
#include "core/model/entities/text/TextDrawing.h"

namespace ux {

// Text the operator types: character items anchored at an insertion point (a point geometry) or
// along a base curve (any curve geometry). The glyph outlines of the last layout are kept, with
// one box per character; drawing, bounds, hit tests and conversion to curves work on them.
class UxDbText : public EntityObject<IUxDbText, IClone, IUxDbEntity, IPersistObject, IPersist> {
public:
    UxDbText();
    // A new text has no characters, an insertion point at (0, 0) and an empty attribute list.
    HRESULT FinalConstruct();

    // IUxDbText
    HRESULT get_TextAngle(double* pVal) override;
    HRESULT put_TextAngle(double newVal) override;
    HRESULT get_AlongTangent(VARIANT_BOOL* pVal) override;
    HRESULT put_AlongTangent(VARIANT_BOOL newVal) override;
    HRESULT get_NormalShift(double* pVal) override;
    HRESULT put_NormalShift(double newVal) override;
    HRESULT Add(IUxCharItem* pItem) override;
    HRESULT RemoveAt(LONG nIndex) override;
    HRESULT InsertAt(LONG nIndex, IUxCharItem* pItem) override;
    HRESULT GetItemCount(LONG* pVal) override;
    HRESULT GetAt(LONG nIndex, IUxCharItem** pResItem) override;
    HRESULT RemoveAll() override;
    HRESULT Convert2Curves(ISet** pSetCurves) override;
    HRESULT Refresh() override;
    HRESULT GetItemBound(LONG nIndex, IUxGePolyline2d** pBound) override;
    HRESULT GetItemOutlines(LONG nIndex, ISet** pSet) override;
    HRESULT get_Position(UxEnvelopePosition* pVal) override;
    HRESULT put_Position(UxEnvelopePosition newVal) override;
    HRESULT get_bHorizonMode(VARIANT_BOOL* pVal) override;
    HRESULT put_bHorizonMode(VARIANT_BOOL newVal) override;

    // IUxDbEntity: what the plain entity slots do not cover.
    HRESULT get_type(UXDBTYPE* pVal) override;
    HRESULT get_Geometry(IUxGeEntity2d** pVal) override;
    // Null is ignored. A geometry that a text record cannot carry (a NURBS curve, an object without
    // a record of its own) is refused with E_INVALIDARG.
    HRESULT put_Geometry(IUxGeEntity2d* newVal) override;
    HRESULT put_RotateAngle(double newVal) override;
    HRESULT Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) override;
    HRESULT DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) override;
    // The geometry's bound united with the bounds of the glyph outlines.
    HRESULT GetBound(IUxGeBound2d** pRes) override;
    HRESULT Move(double xOffset, double yOffset) override;
    HRESULT Rotate(IUxGePoint2d* pPt, double radian) override;
    // Scales the anchor only: character heights stay.
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override;
    // Mirrors the anchor; the glyphs are laid out unmirrored on it.
    HRESULT mirror(IUxGeLineSeg2d* pMirrorLine) override;
    // On a glyph outline within tol.
    HRESULT HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) override;
    HRESULT IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) override;
    HRESULT GetExtension(IUxGeBound2d** pBound) override;
    HRESULT Draw2(IDisplay*, IUxSymbol*, double, double, double, double, double) override { return S_OK; }

    // IClone: characters (with their styles), geometry and attribute list are copied; the layer is
    // shared.
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject:
    //   R8 TextAngle, R8 RotateAngle, R8 NormalShift, I2 AlongTangent, I4 Position, I2 bHorizonMode;
    //   I4 geometry type code and the geometry's record; I4 character count and each item's record;
    //   I4 attribute list present and its record;
    //   UI1 0, I2 Output, I4 reserved, I2 AlignPosition, I2 LockScale, I2 bFill, I4 FillMode,
    //          I2 IsArray, I4 Row, I4 Column, R8 ColumnOffset, R8 RowOffset;
    //   UI1 0, R8 FillAngle, R8 FillGap, I2 OutEdge;
    //   UI1 0, R8 OffsetCWRow, R8 OffsetCWCol;
    //   UI1 1.
    // Records of older writers may end after any of the later blocks; the fields they lack take
    // their construction values. A damaged record fails and changes nothing.
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // IPersist
    HRESULT GetClassID(CLSID* pClassID) override;

private:
    struct Placement {
        double textAngle = 0.0;
        double normalShift = 0.0;
        VARIANT_BOOL alongTangent = VARIANT_TRUE;
        UxEnvelopePosition position = UxLeftBottom;
        VARIANT_BOOL horizonMode = VARIANT_TRUE;
    };
    using Characters = std::vector<com::ComPtr<IUxCharItem>>;
    // Everything a record or a copy carries: all but the layer and the layout.
    struct Content {
        Placement placement;
        EntityCommonState state;
        com::ComPtr<IUxGeEntity2d> geometry;
        Characters characters;
        com::ComPtr<IExternAttrib> attributes;
    };

    static EntityCommonState ConstructionState();
    void Adopt(Content content);
    void Mark() { layoutNeeded_ = true; }
    HRESULT LayOutIfMarked() { return layoutNeeded_ ? Refresh() : S_OK; }

    template <class Visit>
    void ForEachOutline(Visit&& visit) const {
        text::ForEachOutline(laidOut_, visit);
    }
    HRESULT MoveLayout(double xOffset, double yOffset);
    HRESULT OwnBound(com::ComPtr<IUxGeBound2d>* bound);

    HRESULT DrawText(IDisplay* display, IUxSymbol* given, double xOffset, double yOffset, bool selected);
    void DrawBaseCurve(IDisplay* display, IUxSymbol* symbol, double xOffset, double yOffset) const;

    HRESULT CopyContentOf(IUxDbText* source, Content* content) const;
    // What Clone and Clonefrom take over from a text: any text, read through its interfaces
    // (see EntityClone.h for the entity's own class).
    HRESULT CopyFrom(IUxDbText* source);
    HRESULT CopyFrom(UxDbText& source);
    template <class T>
    friend HRESULT CloneEntity(T& original, IClone** result);
    HRESULT WriteCheck() const;
    HRESULT ReadContent(IStream* stream, LONG version, Content* content) const;

    Placement placement_;
    com::ComPtr<IUxGeEntity2d> geometry_;
    Characters characters_;
    // Set by every change that moves glyphs; cleared by Refresh.
    bool layoutNeeded_ = true;
    text::LaidOutText laidOut_;
};

}  // namespace ux
