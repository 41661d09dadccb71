#pragma once
// The entity that carries one piece of geometry, with the technics data of its machining: the
// direction along the curve, the start parameter and the lead-in and lead-out points.
#include "core/base/SmallBlocks.h"
#include "core/geometry/BoxWatch.h"
#include "core/interfaces/DocumentInternals.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/model/entities/EntityClone.h"
#include "core/model/entities/EntityOwnedState.h"

namespace ux {

class RecordReader;
class RecordWriter;

class UxDbGraphics final : public EntityObject<IUxDbGraphics, IClone, ITechnicsProp, IUxDbEntity, IPersistObject,
                                               IPersist, IBlankForRead, IUxBoxWatch>,
                           private IUxBoxWatcher,
                           public SlabStored<UxDbGraphics> {
public:
    ~UxDbGraphics();

    // A point at the origin and an empty attribute list (made when first asked for).
    HRESULT FinalConstruct();

    // IUxDbEntity
    HRESULT get_type(UXDBTYPE* pVal) override;
    // The kept geometry itself, so that callers may edit it in place; put ignores null.
    HRESULT get_Geometry(IUxGeEntity2d** pVal) override;
    HRESULT put_Geometry(IUxGeEntity2d* newVal) override;
    HRESULT put_FillMode(LONG newVal) override;
    // An empty list that is due is made here; E_OUTOFMEMORY when it cannot be.
    HRESULT get_UxAttribute(IExternAttrib** pVal) override;
    HRESULT put_UxAttribute(IExternAttrib* newVal) override;
    HRESULT Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) override;
    HRESULT DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) override;
    HRESULT Draw2(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset, double fXRotateCenter,
                  double fYRotateCenter, double fAngle) override;
    HRESULT GetBound(IUxGeBound2d** pRes) override;
    HRESULT Move(double xOffset, double yOffset) override;
    HRESULT Rotate(IUxGePoint2d* pPt, double radian) override;
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override;
    HRESULT mirror(IUxGeLineSeg2d* pMirrorLine) override;
    HRESULT HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) override;
    HRESULT IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) override;
    HRESULT GetExtension(IUxGeBound2d** pBound) override;

    // ITechnicsProp
    HRESULT InitTechnicsData() override;
    HRESULT get_OutPrintDir(VARIANT_BOOL* bIsAlongLine) override;
    // On an open curve the start moves to the end the direction leaves from.
    HRESULT put_OutPrintDir(VARIANT_BOOL newVal) override;
    HRESULT get_ImportPointParam(double* pVal) override;
    HRESULT put_ImportPointParam(double newVal) override;
    HRESULT get_bShowTechnics(VARIANT_BOOL* pVal) override;
    HRESULT put_bShowTechnics(VARIANT_BOOL newVal) override;
    // Lead points are reported for closed curves only; put copies the coordinates.
    HRESULT get_ImportPoint(IUxGePoint2d** pVal) override;
    HRESULT put_ImportPoint(IUxGePoint2d* newVal) override;
    HRESULT get_ExportPoint(IUxGePoint2d** pVal) override;
    HRESULT put_ExportPoint(IUxGePoint2d* newVal) override;

    // IClone: geometry, attribute list and lead points are copied, the layer is shared. The
    // source of Clonefrom must be a geometry entity of this library; anything else changes nothing.
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject: I4 geometry type and the geometry's record, I2 direction, R8 start
    // parameter, I2 show technics, I4 attribute list present and its record; then blocks for the
    // lead points, the common values, the fill values and the staggers. Records of older writers
    // end after any block; the fields of the missing blocks keep their values.
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // IPersist
    HRESULT GetClassID(CLSID* pClassID) override;

    // IBlankForRead: an entity without geometry or attribute list, which every successful Read sets.
    HRESULT NewBlankForRead(REFIID riid, void** ppv) override;

    // IUxBoxWatch: the box is watched while the geometry's is (a curve of the core's own).
    bool WatchBox(IUxBoxWatcher* watcher, LONG key) override;
    void UnwatchBox(IUxBoxWatcher* watcher) override;

protected:
    bool ReadOwnExtent(Box* box) override;
    void ExtentChanged() override { watch_.Tell(); }

private:
    // Everything Clone copies and Read replaces, apart from the shared layer.
    struct OwnedState : OwnedParts {
        com::ComPtr<IUxGeEntity2d> geometry;
        bool attributesDue = false;  // see attributesDue_
    };

    HRESULT DrawEntity(IDisplay* display, IUxSymbol* given, bool selected, double xOffset, double yOffset);
    void DrawGeometry(IDisplay* display, IUxSymbol* symbol, IUxSymbol* copySymbol, double width, double height,
                      double xOffset, double yOffset);
    void DrawTechnics(IDisplay* display, double xOffset, double yOffset);
    bool TechnicsMarksShown(IDisplay* display) const;

    // The geometry as a curve; null when it is none.
    com::ComPtr<IUxGeCurve2d> Curve() const;
    // Whether the geometry is a curve that reports itself closed at the default tolerance.
    bool IsClosedCurve() const;
    template <class Change>
    void ForEachLeadPoint(Change&& change);
    HRESULT GetLeadPoint(const com::ComPtr<IUxGePoint2d>& lead, IUxGePoint2d** result) const;
    static HRESULT PutLeadPoint(IUxGePoint2d* given, com::ComPtr<IUxGePoint2d>* lead);

    HRESULT CopyOwnedState(OwnedState* copy) const;
    // Whether the list is due or held and empty, so that a copy or a record may leave it due.
    bool AttributesEmpty() const;
    // The attribute list, made now when it is due; null when the entity has none.
    IExternAttrib* Attributes();
    void TakeOwnedState(OwnedState state);
    // What Clone and Clonefrom take over from another entity of the class (see EntityClone.h). It
    // replaces the geometry and attribute list, so a copy starts without them.
    HRESULT CopyFrom(const UxDbGraphics& source);
    static constexpr bool kCopyStartsBlank = true;
    template <class T>
    friend HRESULT CloneEntity(T& original, IClone** result);
    template <class Marker, class T>
    friend HRESULT CloneEntityFrom(T& target, IClone* source);
    template <class T>
    friend HRESULT CopyOwnedStateFrom(T& target, const T& source);

    void WriteRecord(RecordWriter& writer, IPersistObject* geometry) const;
    static void ReadRecord(RecordReader& reader, LONG version, OwnedState* state);

    // Every change of the geometry goes through here, so that its box interface stays its own.
    void SetGeometry(com::ComPtr<IUxGeEntity2d> geometry);
    // Watches the geometry's box for the entity's watcher; false when the geometry cannot be.
    bool WatchGeometry();
    void UnwatchGeometry();
    // IUxBoxWatcher: the geometry's box changed.
    void BoxChanged(LONG) override { watch_.Tell(); }

    com::ComPtr<IUxGeEntity2d> geometry_;
    IUxGeExtent* geometryExtent_ = nullptr;  // the geometry's, asked for once; redraws read it
    TechnicsState technics_;
    BoxWatchSlot watch_;
    bool geometryWatched_ = false;
    // The entity holds an empty attribute list that is made only when asked for (attributes_ is
    // null until then). Most lists stay empty, and an array copy makes half a million entities.
    bool attributesDue_ = false;
};

}  // namespace ux
