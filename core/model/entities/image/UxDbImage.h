#pragma once
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/model/entities/EntityClone.h"
#include "core/model/entities/EntityObject.h"
#include "core/model/entities/image/ImageDibManage.h"
#include "platform/com/Bstr.h"

namespace ux {

// A raster picture placed in the drawing: the picture of its own image manager, stretched into
// the bound of a rectangular outline. The entity's rotate angle and mirror flags are its
// manager's, so the picture turns and flips with the outline. Records carry the picture itself
// as the bytes of a .bmp file, so a project never depends on the picture's source file.
class UxDbImage : public EntityObject<IUxDbImage, IClone, IUxDbEntity, IPersistObject, IPersist> {
public:
    HRESULT FinalConstruct();

    // IUxDbImage
    HRESULT get_ImagePath(BSTR* pVal) override;
    HRESULT put_ImagePath(BSTR newVal) override;
    HRESULT GetDibManage(IImageDibManage** pVal) override;
    HRESULT get_DoubleDirect(VARIANT_BOOL* pVal) override;
    HRESULT put_DoubleDirect(VARIANT_BOOL newVal) override;

    // IUxDbEntity (the plain properties come from EntityObject)
    HRESULT get_type(UXDBTYPE* pVal) override;
    HRESULT get_Geometry(IUxGeEntity2d** pVal) override;
    HRESULT put_Geometry(IUxGeEntity2d* newVal) override;
    HRESULT get_RotateAngle(double* pVal) override;
    HRESULT put_RotateAngle(double newVal) override;
    HRESULT Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) override;
    HRESULT DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) override;
    HRESULT GetBound(IUxGeBound2d** pRes) override;
    HRESULT Move(double xOffset, double yOffset) override;
    HRESULT Rotate(IUxGePoint2d* pPt, double radian) override;
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override;
    HRESULT mirror(IUxGeLineSeg2d* pMirrorLine) override;
    HRESULT HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) override;
    HRESULT IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) override;
    HRESULT GetExtension(IUxGeBound2d** pBound) override;
    HRESULT Draw2(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset, double fXRotateCenter,
                  double fYRotateCenter, double fAngle) override;

    // IClone
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // IPersist
    HRESULT GetClassID(CLSID* pClassID) override;

private:
    struct Record;

    HRESULT DrawEntity(IDisplay* display, IUxSymbol* given, double xOffset, double yOffset, bool selected);
    HRESULT PaintCopies(IDisplay* display, IUxGeBound2d* bound);
    void DrawOutlines(IDisplay* display, IUxSymbol* symbol, IUxGeBound2d* bound);
    HRESULT WriteRecord(IStream* stream, const std::vector<std::uint8_t>& picture);
    HRESULT ReadRecord(IStream* stream, LONG version, Record& record);
    // Makes this entity a copy of `source`; nothing changes when the copy fails.
    HRESULT CopyFrom(const UxDbImage& source);
    template <class T>
    friend HRESULT CloneEntity(T& original, IClone** result);
    template <class Marker, class T>
    friend HRESULT CloneEntityFrom(T& target, IClone* source);
    // The record's values become the entity's; nothing changes when the picture is refused.
    HRESULT Apply(Record& record);

    com::ComPtr<ImageDibManage> manager_;
    com::ComPtr<IUxGeEntity2d> geometry_;
    com::Bstr imagePath_;
    VARIANT_BOOL doubleDirect_ = VARIANT_TRUE;
};

}  // namespace ux
