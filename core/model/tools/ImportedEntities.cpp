/*
 * Turns the items of a read drawing into entities and adds them to a set. AddImportedEntities
 * picks a helper by the kind of item: an outline becomes a curve or a composite of curves in a
 * graphics entity, while a raster or a picture file becomes an image entity with a box as its
 * geometry. The branches meet in AddEntity, which attaches the geometry before the set receives
 * the entity. Nothing is rolled back, so items added before a failure stay in the set.
 */
#include "core/model/tools/ImportedEntities.h"

#include <cstring>

#include "core/interfaces/BezierInterfaces.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/CompositeCurveInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Runtime.h"

namespace ux {

namespace {

template <class I>
com::ComPtr<I> CreateOrThrow(REFCLSID clsid) {
    com::ComPtr<I> object;
    com::ThrowIfFailed(com::CreateInstance(clsid, &object), I::iid);
    return object;
}

// Curve is the interface whose Add takes the points one by one. Their order gives the curve its
// course, so it must stay that of the run.
template <class Curve>
com::ComPtr<IUxGeCurve2d> MakeCurveThrough(REFCLSID clsid, const std::vector<MapPoint>& points) {
    const auto curve = CreateOrThrow<Curve>(clsid);
    for (const MapPoint& point : points) com::ThrowIfFailed(curve->Add(point.x, point.y), Curve::iid);
    return curve.template As<IUxGeCurve2d>();
}

com::ComPtr<IUxGeCurve2d> MakeCurve(const CurveRun& run) {
    if (run.kind == RunKind::Bezier) return MakeCurveThrough<IUxGeBezier>(CLSID_UxGeBezier, run.points);
    return MakeCurveThrough<IUxGePolyline2d>(CLSID_UxGePolyline2d, run.points);
}

// A single run is used as it is; any other number goes into a composite, in the order of the runs.
// An outline of a line, a Bezier and a line thus gives one composite of three curves.
com::ComPtr<IUxGeEntity2d> MakeOutlineGeometry(const Outline& outline) {
    if (outline.runs.size() == 1) return MakeCurve(outline.runs.front()).As<IUxGeEntity2d>();
    const auto composite = CreateOrThrow<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
    for (const CurveRun& run : outline.runs) {
        VARIANT_BOOL added = VARIANT_FALSE;
        com::ThrowIfFailed(composite->AddCurve(MakeCurve(run).Get(), &added), IID_IUxGeCompositeCurve2d);
        // A refusal is reported through the flag while the call itself succeeds. Without this test
        // the outline would silently lose a run.
        if (!added) throw com::ComError(E_FAIL, IID_IUxGeCompositeCurve2d, "A run of an outline was refused.");
    }
    return composite.As<IUxGeEntity2d>();
}

com::ComPtr<IUxGeEntity2d> MakeBoxGeometry(const MapBox& box) {
    const auto bound = CreateOrThrow<IUxGeBound2d>(CLSID_UxGeBound2d);
    com::ThrowIfFailed(bound->set(box.xMin, box.xMax, box.yMin, box.yMax), IID_IUxGeBound2d);
    return bound.As<IUxGeEntity2d>();
}

void AddEntity(ISet* set, IUxDbEntity* entity, IUxGeEntity2d* geometry) {
    // The callers pass the result of an interface conversion, which can be null, so it is tested
    // before the entity gets it.
    if (!geometry) throw com::ComError(E_NOINTERFACE, IID_IUxGeEntity2d, "A geometry of an entity could not be made.");
    com::ThrowIfFailed(entity->put_Geometry(geometry), IID_IUxDbEntity);
    com::ThrowIfFailed(set->Add(entity), IID_ISet);
}

void AddOutline(ISet* set, const Outline& outline) {
    const auto entity = CreateOrThrow<IUxDbEntity>(CLSID_UxDbGraphics);
    // The temporary pointer lives until the end of the whole call, so the raw pointer from Get
    // stays valid inside AddEntity.
    AddEntity(set, entity.Get(), MakeOutlineGeometry(outline).Get());
}

com::ComPtr<IImageDibManage> ManagerOf(IUxDbImage* image) {
    com::ComPtr<IImageDibManage> manager;
    com::ThrowIfFailed(image->GetDibManage(manager.Put()), IID_IUxDbImage);
    if (!manager) throw com::ComError(E_POINTER, IID_IUxDbImage, "An image entity has no picture manager.");
    return manager;
}

// A one-dimensional array of the bytes, as ConstructDib takes it.
com::Variant ByteArray(const std::vector<std::uint8_t>& bytes) {
    com::Variant value;
    value.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (!value.parray) throw std::bad_alloc();
    // The type is set as soon as the array exists, so the variant already describes it if the
    // access below throws.
    value.vt = VT_ARRAY | VT_UI1;
    void* data = nullptr;
    com::ThrowIfFailed(SafeArrayAccessData(value.parray, &data));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    // Ends the lock taken by SafeArrayAccessData; an array that is still locked cannot be
    // destroyed.
    SafeArrayUnaccessData(value.parray);
    return value;
}

// The pixels go to the manager of the same image entity that is added afterwards. The box alone
// decides where the picture lies and how large it is drawn, independent of its width and height in
// pixels.
void AddRaster(ISet* set, const RasterPicture& picture) {
    const auto image = CreateOrThrow<IUxDbImage>(CLSID_UxDbImage);
    const auto manager = ManagerOf(image.Get());
    com::ThrowIfFailed(
        manager->ConstructDib(picture.width, picture.height, picture.bitsPerPixel, ByteArray(picture.rows)),
        IID_IImageDibManage);
    AddEntity(set, image.As<IUxDbEntity>().Get(), MakeBoxGeometry(picture.box).Get());
}

// False when the entity's manager could not load the file into a picture.
bool AddPictureFile(ISet* set, const PictureFile& picture) {
    const auto image = CreateOrThrow<IUxDbImage>(CLSID_UxDbImage);
    const auto path = com::Bstr::FromUtf8(picture.file.string());
    com::ThrowIfFailed(image->put_ImagePath(path.Get()), IID_IUxDbImage);
    LONG width = 0;
    LONG height = 0;
    // The size is asked for only to learn whether the file gave a picture. The box below uses the
    // item's own width and height and starts at the origin: 40 by 30 gives x from 0 to 40 and y
    // from 0 to 30.
    com::ThrowIfFailed(ManagerOf(image.Get())->GetImageSize(&width, &height), IID_IImageDibManage);
    if (width <= 0 || height <= 0) return false;
    AddEntity(set, image.As<IUxDbEntity>().Get(), MakeBoxGeometry({0.0, picture.width, 0.0, picture.height}).Get());
    return true;
}

}  // namespace

std::optional<std::string> AddImportedEntities(const std::vector<DrawingItem>& items, ISet* set) {
    for (const DrawingItem& item : items) {
        // An item holds one alternative at a time, so at most one of these three tests applies.
        // The first picture file that fails ends the loop, and the items behind it are not added.
        if (const auto* outline = std::get_if<Outline>(&item)) AddOutline(set, *outline);
        if (const auto* raster = std::get_if<RasterPicture>(&item)) AddRaster(set, *raster);
        if (const auto* picture = std::get_if<PictureFile>(&item); picture && !AddPictureFile(set, *picture))
            return "The picture of " + picture->file.string() + " cannot be loaded.";
    }
    return std::nullopt;
}

}  // namespace ux
