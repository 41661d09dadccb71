#pragma once
// One entity made of several geometries that it owns: drawn (filled as one polygon when asked),
// selected, transformed, copied and stored together, with one layer, one attribute list and one
// set of entity values. Unlike a group's members, its geometries are no entities of the map.
#include <vector>

#include "core/interfaces/MultiGraphicsInterface.h"
#include "core/model/entities/EntityClone.h"
#include "core/model/entities/EntityOwnedState.h"

namespace ux {

class UxDbMultiGraphics
    : public EntityObject<IUxDbMultiGraphics, IClone, IUxDbEntity, IPersistObject, ITechnicsProp, IPersist> {
public:
    // No geometries, an empty attribute list, no layer.
    HRESULT FinalConstruct();

    // IUxDbMultiGraphics
    HRESULT Add(IUxGeEntity2d* pGeo) override;
    HRESULT Delete(LONG nIndex) override;
    HRESULT GetCount(LONG* pVal) override;
    HRESULT get(LONG nIndex, IUxGeEntity2d** pRet) override;

    // IUxDbEntity
    HRESULT get_type(UXDBTYPE* pVal) override;
    // A new point at the origin: the geometries are reached through IUxDbMultiGraphics.
    HRESULT get_Geometry(IUxGeEntity2d** pVal) override;
    HRESULT put_Geometry(IUxGeEntity2d* newVal) override;
    HRESULT put_FillMode(LONG newVal) override;
    HRESULT Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) override;
    HRESULT DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) override;
    HRESULT Draw2(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset, double fXRotateCenter,
                  double fYRotateCenter, double fAngle) override;
    // The union of the geometries' bounds; null without geometries.
    HRESULT GetBound(IUxGeBound2d** pRes) override;
    HRESULT Move(double xOffset, double yOffset) override;
    HRESULT Rotate(IUxGePoint2d* pPt, double radian) override;
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override;
    HRESULT mirror(IUxGeLineSeg2d* pMirrorLine) override;
    HRESULT HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) override;
    HRESULT IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) override;
    HRESULT GetExtension(IUxGeBound2d** pBound) override;

    // ITechnicsProp: direction, start parameter and show flag are plain values. Lead points come
    // only from a record or a copy; they follow the transforms and are stored, never handed out.
    HRESULT InitTechnicsData() override;
    HRESULT get_OutPrintDir(VARIANT_BOOL* bIsAlongLine) override;
    HRESULT put_OutPrintDir(VARIANT_BOOL newVal) override;
    HRESULT get_ImportPointParam(double* pVal) override;
    HRESULT put_ImportPointParam(double newVal) override;
    HRESULT get_bShowTechnics(VARIANT_BOOL* pVal) override;
    HRESULT put_bShowTechnics(VARIANT_BOOL newVal) override;
    // Both give null.
    HRESULT get_ImportPoint(IUxGePoint2d** pVal) override;
    HRESULT put_ImportPoint(IUxGePoint2d* newVal) override;
    HRESULT get_ExportPoint(IUxGePoint2d** pVal) override;
    HRESULT put_ExportPoint(IUxGePoint2d* newVal) override;

    // IClone: geometries, attribute list and lead points are copied, the layer is shared. The
    // source of Clonefrom must be a multi-geometry entity of this library; anything else changes
    // nothing.
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject: I4 count, then per geometry its ProgID, its record and UI1 1; the technics
    // values, the attribute list, the two lead points, the common values and a block with the
    // staggers. A geometry is recreated only from a ProgID of an in-process geometry class.
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // IPersist
    HRESULT GetClassID(CLSID* pClassID) override;

private:
    using Geometries = std::vector<com::ComPtr<IUxGeEntity2d>>;
    // Everything Clone copies and Read replaces, apart from the shared layer.
    struct OwnedState : OwnedParts {
        Geometries geometries;
    };

    HRESULT DrawEntity(IDisplay* display, IUxSymbol* given, bool selected, double xOffset, double yOffset);
    // The geometries, then the lead points that exist.
    template <class Change>
    void ForEachTransformed(Change&& change);

    HRESULT CopyOwnedState(OwnedState* copy) const;
    void TakeOwnedState(OwnedState state);
    // What Clone and Clonefrom take over from another entity of the class (see EntityClone.h).
    HRESULT CopyFrom(const UxDbMultiGraphics& source);
    template <class T>
    friend HRESULT CloneEntity(T& original, IClone** result);
    template <class Marker, class T>
    friend HRESULT CloneEntityFrom(T& target, IClone* source);
    template <class T>
    friend HRESULT CopyOwnedStateFrom(T& target, const T& source);

    HRESULT WriteRecord(RecordWriter& writer) const;
    static void ReadRecord(RecordReader& reader, LONG version, OwnedState* state);

    Geometries geometries_;
    TechnicsState technics_;
};

}  // namespace ux
