/*
 * Ties one contour to the data needed to machine, draw and measure it: scalar settings in a struct
 * that copies as a whole, core objects behind COM pointers, and colours read on construction.
 * FinalConstruct must run before the other calls, as it creates the first geometry, the attributes
 * and the set for the path. A contour then comes in through put_Geometry, InitTechnicsData places
 * its start and lead points, and the path is filled in through the set. Drawing, bounds and lead
 * point getters work from this shared state at each call, so a changed field shows at the next
 * one.
 */
#pragma once
// The machine-engrave entity: a contour (its geometry) with the technics path that machines it
// (lead-in, contour and lead-out as the items of its technics geometry set), its lead points and
// output direction, and the usual entity properties. The output side reads the path through
// GetTechnicGeometrySet and the lead data through ITechnicsProp.
//
// Every transform (Move, Rotate, Scale, mirror) carries the path items with the contour, so the
// path never goes stale against the contour it was built for. The path colours come from the
// settings each time an entity is made; they are neither copied nor stored.
#include <vector>

#include "commands/base/library/MachineEngraveInterface.h"
#include "commands/machining/UxDbEntityBase.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/PointInterfaces.h"

namespace ux {
// Declared only: the storage methods take them by reference, which needs no full definition here.
class RecordReader;
class RecordWriter;
}  // namespace ux

namespace kestrix {

// The scalar fields, with their values after construction.
struct EngraveFields {
    // True runs along the contour's own parameter direction, false against it; the direction arrow
    // is turned by half a turn for false.
    VARIANT_BOOL outPrintDir = VARIANT_TRUE;
    // Governs the markers and whether lead points count in GetExtension. The path items are drawn
    // and measured either way.
    VARIANT_BOOL showTechnics = VARIANT_TRUE;
    // Where machining starts, as a curve parameter from 0 to the curve's total. A negative value
    // hides the markers and keeps the lead points out of GetExtension.
    double importPointParam = 0.0;
    LONG reserved = 0;
    SHORT alignPosition = 3;
    VARIANT_BOOL lockScale = VARIANT_FALSE;
    // Separate from fillMode: drawing the contour as a filled polygon depends on fillMode alone.
    VARIANT_BOOL fill = VARIANT_FALSE;
    LONG fillMode = 0;
    // The gap between neighbours, not their pitch: a contour 10 wide with an offset of 2 repeats
    // every 12. A negative gap larger than the width makes the array grow the other way.
    double columnOffset = 0.0;
    double rowOffset = 0.0;
    // Rows and columns count the original, so 1 by 1 is the contour alone. ArrayBound raises
    // smaller counts to 1.
    LONG row = 1;
    LONG column = 1;
    VARIANT_BOOL isArray = VARIANT_FALSE;
    // In degrees. Rotate keeps it within [-180, 180]; put_RotateAngle stores what it is given.
    double rotateAngle = 0.0;
    // When false, the contour is drawn with the display's disable symbol, even if the caller
    // passed a symbol.
    VARIANT_BOOL output = VARIANT_TRUE;
    double fillAngle = 0.0;
    double fillGap = 0.1;
    VARIANT_BOOL outEdge = VARIANT_TRUE;
    // Shifts every second row in x, starting with the second; offsetCWCol does the same to every
    // second column in y.
    double offsetCWRow = 0.0;
    double offsetCWCol = 0.0;
};

// The path colours: InnerColor for contours whose Lead_nInOutType is 0, OutColor otherwise.
struct EngraveColors {
    int32_t useDifferentColor = 1;
    OLE_COLOR innerColor = 8388863;
    OLE_COLOR outColor = 4227072;
};

// The colours as section IMPORTFILE of the library's settings gives them now.
EngraveColors ReadEngraveColors();

// Needed ahead of the class because Self below names it while the class itself derives from that
// interface.
class UxDbMachineEngrave;

// How one machine-engrave entity finds another of this class behind an interface pointer, so
// that Clonefrom copies fields that no interface hands out. Private to the library.
struct IMachineEngraveSelf : IUnknown {
    COM_INTERFACE(IMachineEngraveSelf, IUnknown, 0x3F0D8A51, 0x6C2E, 0x4B7A, 0x9D, 0x41, 0x2E, 0x85, 0xC7, 0x10, 0x5B,
                  0x9E);
    // A bare pointer without a reference of its own: use it only while the interface pointer it
    // came from is held.
    virtual UxDbMachineEngrave* Self() = 0;

protected:
    // Protected and not virtual, so nobody can delete through the interface; lifetime goes through
    // Release.
    ~IMachineEngraveSelf() = default;
};

// IMachineEngraveSelf is among the bases so that Clonefrom can ask a foreign pointer for it and
// reach the private fields of another entity.
class UxDbMachineEngrave final : public UxDbEntityBase<IUxDbMachineEngrave, ITechnicsProp, IMachineEngraveSelf> {
public:
    UxDbMachineEngrave* Self() override { return this; }

    UxDbMachineEngrave();
    HRESULT FinalConstruct();

    // IUxDbMachineEngrave
    HRESULT GetTechnicGeometrySet(IDispatch** pVal) override;

    // IClone
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IUxDbEntity
    HRESULT get_type(UXDBTYPE* pVal) override;
    HRESULT get_Layer(IUxLayer** pVal) override;
    HRESULT put_Layer(IUxLayer* newVal) override;
    HRESULT get_Geometry(IUxGeEntity2d** pVal) override;
    HRESULT put_Geometry(IUxGeEntity2d* newVal) override;
    HRESULT get_UxAttribute(IExternAttrib** pVal) override;
    HRESULT put_UxAttribute(IExternAttrib* newVal) override;
    HRESULT get_AlignPosition(short* pVal) override { return GetPlain(fields_.alignPosition, pVal); }
    HRESULT put_AlignPosition(short newVal) override { return PutPlain(fields_.alignPosition, newVal); }
    HRESULT get_LockScale(VARIANT_BOOL* pVal) override { return GetPlain(fields_.lockScale, pVal); }
    HRESULT put_LockScale(VARIANT_BOOL newVal) override { return PutPlain(fields_.lockScale, newVal); }
    HRESULT get_Output(VARIANT_BOOL* pVal) override { return GetPlain(fields_.output, pVal); }
    HRESULT put_Output(VARIANT_BOOL newVal) override { return PutPlain(fields_.output, newVal); }
    HRESULT get_RotateAngle(double* pVal) override { return GetPlain(fields_.rotateAngle, pVal); }
    // Records the number only and leaves the geometry as it stands; Rotate is the call that turns
    // the shapes and adds to this angle.
    HRESULT put_RotateAngle(double newVal) override { return PutPlain(fields_.rotateAngle, newVal); }
    HRESULT get_IsArray(VARIANT_BOOL* pVal) override { return GetPlain(fields_.isArray, pVal); }
    HRESULT put_IsArray(VARIANT_BOOL newVal) override { return PutPlain(fields_.isArray, newVal); }
    HRESULT get_Row(LONG* pVal) override { return GetPlain(fields_.row, pVal); }
    HRESULT put_Row(LONG newVal) override { return PutPlain(fields_.row, newVal); }
    HRESULT get_Column(LONG* pVal) override { return GetPlain(fields_.column, pVal); }
    HRESULT put_Column(LONG newVal) override { return PutPlain(fields_.column, newVal); }
    HRESULT get_RowOffset(double* pVal) override { return GetPlain(fields_.rowOffset, pVal); }
    HRESULT put_RowOffset(double newVal) override { return PutPlain(fields_.rowOffset, newVal); }
    HRESULT get_ColumnOffset(double* pVal) override { return GetPlain(fields_.columnOffset, pVal); }
    HRESULT put_ColumnOffset(double newVal) override { return PutPlain(fields_.columnOffset, newVal); }
    HRESULT get_bFill(VARIANT_BOOL* pVal) override { return GetPlain(fields_.fill, pVal); }
    HRESULT put_bFill(VARIANT_BOOL newVal) override { return PutPlain(fields_.fill, newVal); }
    // An open curve reports (and keeps) 0; a geometry that is no curve fails with E_POINTER.
    HRESULT get_FillMode(LONG* pVal) override;
    // Accepts a mode for an open contour too. DrawContour checks for a closed curve itself, so
    // such a mode has no effect on the drawing.
    HRESULT put_FillMode(LONG newVal) override { return PutPlain(fields_.fillMode, newVal); }
    HRESULT Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) override;
    HRESULT DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) override;
    // Three sizes exist: GetBound covers the bare contour, GetArrayBound adds the array copies,
    // and GetExtension adds lead points and path items to that.
    HRESULT GetBound(IUxGeBound2d** pRes) override;
    HRESULT Move(double xOffset, double yOffset) override;
    // The angle is in degrees whatever the parameter name says; the body converts it before
    // turning the geometry.
    HRESULT Rotate(IUxGePoint2d* pPt, double radian) override;
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override;
    HRESULT mirror(IUxGeLineSeg2d* pMirrorLine) override;
    HRESULT HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) override;
    HRESULT IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) override;
    HRESULT Convert2BaseEntity(ISet**) override { return S_OK; }
    HRESULT Next(VARIANT nIndex, VARIANT_BOOL* pRes) override;
    HRESULT ShowProperty(IZvApplication*) override { return S_OK; }
    HRESULT HideProperty() override { return S_OK; }
    HRESULT Exit() override { return S_OK; }
    HRESULT GetExtension(IUxGeBound2d** pBound) override;
    HRESULT GetArrayBound(IUxGeBound2d** pRes) override;
    HRESULT get_FillAngle(double* pVal) override { return GetPlain(fields_.fillAngle, pVal); }
    HRESULT put_FillAngle(double newVal) override { return PutPlain(fields_.fillAngle, newVal); }
    HRESULT get_FillGap(double* pVal) override { return GetPlain(fields_.fillGap, pVal); }
    HRESULT put_FillGap(double newVal) override { return PutPlain(fields_.fillGap, newVal); }
    HRESULT get_OutEdge(VARIANT_BOOL* pVal) override { return GetPlain(fields_.outEdge, pVal); }
    HRESULT put_OutEdge(VARIANT_BOOL newVal) override { return PutPlain(fields_.outEdge, newVal); }
    HRESULT get_OffsetCWRow(double* pVal) override { return GetPlain(fields_.offsetCWRow, pVal); }
    HRESULT put_OffsetCWRow(double newVal) override { return PutPlain(fields_.offsetCWRow, newVal); }
    HRESULT get_OffsetCWCol(double* pVal) override { return GetPlain(fields_.offsetCWCol, pVal); }
    HRESULT put_OffsetCWCol(double newVal) override { return PutPlain(fields_.offsetCWCol, newVal); }
    HRESULT Draw2(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset, double, double, double) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // IPersist
    HRESULT GetClassID(CLSID* pClassID) override;

    // ITechnicsProp
    HRESULT InitTechnicsData() override;
    HRESULT get_OutPrintDir(VARIANT_BOOL* bIsAlongLine) override { return GetPlain(fields_.outPrintDir, bIsAlongLine); }
    HRESULT put_OutPrintDir(VARIANT_BOOL newVal) override;
    HRESULT get_ImportPointParam(double* pVal) override { return GetPlain(fields_.importPointParam, pVal); }
    // Stored without a range check, so each user copes with values off the curve:
    // LeadPointOrDefault falls back to the start and MarkersShown answers false.
    HRESULT put_ImportPointParam(double newVal) override { return PutPlain(fields_.importPointParam, newVal); }
    HRESULT get_bShowTechnics(VARIANT_BOOL* pVal) override { return GetPlain(fields_.showTechnics, pVal); }
    HRESULT put_bShowTechnics(VARIANT_BOOL newVal) override { return PutPlain(fields_.showTechnics, newVal); }
    HRESULT get_ImportPoint(IUxGePoint2d** pVal) override;
    HRESULT put_ImportPoint(IUxGePoint2d* newVal) override;
    HRESULT get_ExportPoint(IUxGePoint2d** pVal) override;
    HRESULT put_ExportPoint(IUxGePoint2d* newVal) override;

    // The reference is into the entity, so it must not outlive it.
    const EngraveColors& Colors() const { return colors_; }

private:
    // What a read fills before the entity takes it over.
    struct StoredParts {
        EngraveFields fields;
        com::ComPtr<IUxGeEntity2d> geometry;
        com::ComPtr<IExternAttrib> attributes;
        com::ComPtr<IUxGePoint2d> importPoint;
        com::ComPtr<IUxGePoint2d> exportPoint;
        std::vector<com::ComPtr<IUxGeEntity2d>> pathItems;
    };
    // Picks between the layer's two symbols; it matters only when output is on and the caller gave
    // no symbol.
    enum class SymbolChoice { Normal, Selected };

    // Transforms.
    template <class Apply>
    void ForEachTransformed(bool withPath, Apply&& apply);
    std::vector<com::ComPtr<IUxGeEntity2d>> PathItems() const;
    void CopyFrom(const UxDbMachineEngrave& source);
    void ReplacePathItems(const std::vector<com::ComPtr<IUxGeEntity2d>>& items, bool cloneThem);

    // Technics.
    com::ComPtr<IUxGeCurve2d> Curve() const;
    com::ComPtr<IUxGePoint2d> LeadPointOrDefault(const com::ComPtr<IUxGePoint2d>& own) const;
    // Static, with the point to fill passed in, so that one body serves both lead points.
    static void CopyCoordinates(IUxGePoint2d* from, com::ComPtr<IUxGePoint2d>& own);

    // Drawing.
    HRESULT DrawWith(IDisplay* display, IUxSymbol* symbol, double xOffset, double yOffset, SymbolChoice choice);
    // May return null, in which case DrawWith draws nothing at all, path and markers included.
    com::ComPtr<IUxSymbol> BaseSymbol(IDisplay* display, IUxSymbol* given, SymbolChoice choice) const;
    void DrawPath(IDisplay* display, double xOffset, double yOffset);
    void DrawContour(IDisplay* display, IUxSymbol* symbol, double xOffset, double yOffset);
    void DrawArrayCopies(IDisplay* display, double width, double height, double xOffset, double yOffset);
    // Must have answered true before DrawMarkers runs, which uses the curve and the start
    // parameter without testing them again.
    bool MarkersShown(IDisplay* display) const;
    void DrawMarkers(IDisplay* display, double xOffset, double yOffset);
    int32_t InOutType() const;
    // Not const, because it corrects row and column counts below 1 in the fields themselves.
    com::ComPtr<IUxGeBound2d> ArrayBound();

    // Storage.
    void WriteRecord(ux::RecordWriter& writer) const;
    // Const, so it cannot touch the entity's own fields: everything read goes into parts, and
    // TakeParts moves it over afterwards.
    void ReadRecord(ux::RecordReader& reader, LONG version, StoredParts* parts) const;
    void TakeParts(StoredParts&& parts);

    EngraveFields fields_;
    EngraveColors colors_;
    // Shared between an entity and its clones, unlike the core objects below.
    com::ComPtr<IUxLayer> layer_;
    com::ComPtr<IUxGeEntity2d> geometry_;
    com::ComPtr<IExternAttrib> attributes_;
    // Either lead point may be null; the getters then derive one from a closed contour, while
    // drawing and GetExtension skip it.
    com::ComPtr<IUxGePoint2d> importPoint_;
    com::ComPtr<IUxGePoint2d> exportPoint_;
    com::ComPtr<ISet> technics_;
};

}  // namespace kestrix
