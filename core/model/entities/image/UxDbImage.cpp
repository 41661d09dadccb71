#include "core/model/entities/image/UxDbImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

#include "core/base/StoredValues.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/UxGePolyline2d.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "core/model/document/ExternAttrib.h"
#include "core/model/drawing/DeviceMapping.h"
#include "core/model/entities/EntityOwnedState.h"
#include "platform/base/Angles.h"

namespace ux {

namespace {

constexpr std::string_view kImageSource = "Ux.UxDbImage";
using platform::kRadiansPerDegree;

HRESULT RefuseImage(HRESULT hr, std::string_view description) {
    com::SetErrorDescription(description, kImageSource, IID_IUxDbImage);
    return hr;
}

// The manager's settings, read and set through its interface.
ImageSettings SettingsOf(IImageDibManage* manager) {
    ImageSettings settings;
    VARIANT_BOOL flag = VARIANT_FALSE;
    manager->get_bReverseColor(&flag);
    settings.reverseColour = flag != VARIANT_FALSE;
    manager->get_MirrorHor(&flag);
    settings.upsideDown = flag != VARIANT_FALSE;
    manager->get_MirrorVer(&flag);
    settings.leftRight = flag != VARIANT_FALSE;
    manager->get_RotateAngle(&settings.rotateAngle);
    manager->get_Bright(&settings.bright);
    manager->get_Contrast(&settings.contrast);
    manager->get_ImageType(&settings.imageType);
    manager->get_DitherMode(&settings.ditherMode);
    manager->get_DPI(&settings.dpi);
    return settings;
}

void ApplySettings(IImageDibManage* manager, const ImageSettings& settings) {
    manager->put_bReverseColor(ToVariantBool(settings.reverseColour));
    manager->put_MirrorHor(ToVariantBool(settings.upsideDown));
    manager->put_MirrorVer(ToVariantBool(settings.leftRight));
    manager->put_RotateAngle(settings.rotateAngle);
    manager->put_Bright(settings.bright);
    manager->put_Contrast(settings.contrast);
    manager->put_ImageType(settings.imageType);
    manager->put_DitherMode(settings.ditherMode);
    manager->put_DPI(settings.dpi);
}

HRESULT WriteNestedRecord(IUnknown* object, IStream* stream) {
    const auto persist = com::ComPtr<IUnknown>(object).As<IPersistObject>();
    if (!persist) return RefuseImage(E_NOINTERFACE, "a part of the image entity cannot be stored");
    return persist->Write(stream);
}

HRESULT WriteRawBytes(IStream* stream, const std::vector<std::uint8_t>& bytes) {
    ULONG written = 0;
    const HRESULT hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    if (FAILED(hr)) return hr;
    return written == bytes.size() ? S_OK : STG_E_MEDIUMFULL;
}

// `count` bytes that the record reader has already checked to be in the stream.
HRESULT ReadRawBytes(IStream* stream, LONG count, std::vector<std::uint8_t>* bytes) {
    bytes->resize(static_cast<std::size_t>(count));
    ULONG read = 0;
    const HRESULT hr = stream->Read(bytes->data(), static_cast<ULONG>(count), &read);
    if (FAILED(hr)) return hr;
    return read == static_cast<ULONG>(count) ? S_OK : STG_E_READFAULT;
}

struct Extent {
    double xmin = 0;
    double xmax = 0;
    double ymin = 0;
    double ymax = 0;
    double Width() const { return xmax - xmin; }
    double Height() const { return ymax - ymin; }
};

HRESULT ExtentOf(IUxGeBound2d* bound, Extent* extent) {
    return bound->get(&extent->xmin, &extent->xmax, &extent->ymin, &extent->ymax);
}

// A device coordinate as the painting takes it: whole pixels, truncated, kept in the range the
// drawing layer handles, so that a picture far outside the window cannot overflow its stretch.
LONG ToDeviceCoordinate(double value) {
    return static_cast<LONG>(std::trunc(std::clamp(value, -kSafeDeviceLimit, kSafeDeviceLimit)));
}

struct DeviceRect {
    LONG left = 0;
    LONG right = 0;
    LONG top = 0;
    LONG bottom = 0;
};

// The device rectangle of the map rectangle whose upper-left corner is (left, top) and whose
// lower-right corner is (right, bottom); false when a corner maps to no finite point.
bool ToDeviceRect(IDisplayTransformation* transform, double left, double top, double right, double bottom,
                  DeviceRect* rect) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (FAILED(transform->FromMapPoint(left, top, &x1, &y1)) ||
        FAILED(transform->FromMapPoint(right, bottom, &x2, &y2)))
        return false;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
    *rect = {ToDeviceCoordinate(x1), ToDeviceCoordinate(x2), ToDeviceCoordinate(y1), ToDeviceCoordinate(y2)};
    return true;
}

// The display's device context, or one taken from its window for as long as this lives.
class DisplayContext {
public:
    explicit DisplayContext(IDisplay* display) : display_(display) {
        display->get_hdc(&handle_);
        if (handle_) return;
        taken_ = SUCCEEDED(display->GetWndDC(&handle_)) && handle_;
        if (!taken_) handle_ = 0;
    }
    ~DisplayContext() {
        if (taken_) display_->ReleaseWndDC(handle_);
    }
    DisplayContext(const DisplayContext&) = delete;
    DisplayContext& operator=(const DisplayContext&) = delete;

    OLE_HANDLE Handle() const { return handle_; }

private:
    IDisplay* display_;
    OLE_HANDLE handle_ = 0;
    bool taken_ = false;
};

// An angle in degrees reduced into [-90, 90).
double HalfTurnRemainder(double degrees) {
    double reduced = std::fmod(degrees + 90.0, 180.0);
    if (reduced < 0) reduced += 180.0;
    return reduced - 90.0;
}

// The rotate angle that keeps the picture turned with its outline once both are mirrored in a
// line of direction (dx, dy). A reflection in a line at angle phi equals the reflection in the
// axis nearest to the line followed by a turn of twice the angle between them, and a reflection
// reverses every turn applied before it.
double MirroredRotateAngle(double angle, double dx, double dy, bool nearHorizontal) {
    const double direction = std::atan2(dy, dx) / kRadiansPerDegree;
    const double fromAxis = HalfTurnRemainder(nearHorizontal ? direction : direction - 90.0);
    return NormaliseRotateAngle(2.0 * fromAxis - angle);
}

HRESULT PointOf(IUxGePoint2d* point, double* x, double* y) {
    if (!point) return E_POINTER;
    return point->get(x, y);
}

}  // namespace

// What a record holds, read in full before any of it becomes the entity's.
struct UxDbImage::Record {
    com::ComPtr<IUxGeEntity2d> geometry;
    com::ComPtr<IExternAttrib> attributes;
    com::Bstr path;
    std::vector<std::uint8_t> pictureFile;
    ImageSettings settings;
    EntityCommonState state;
    VARIANT_BOOL doubleDirect = VARIANT_TRUE;
};

HRESULT UxDbImage::FinalConstruct() {
    state_ = SharedValues<EntityCommonState>::SharedDefaults([] {
        EntityCommonState image;
        image.fillGap = 1.0;
        return image;
    });
    manager_ = com::MakeObject<ImageDibManage>();
    auto attributes = com::MakeObject<ExternAttrib>();
    imagePath_ = com::Bstr(std::u16string_view());
    if (!manager_ || !attributes || imagePath_.IsNull()) return E_OUTOFMEMORY;
    attributes_ = com::ComPtr<IExternAttrib>(attributes.Get());
    com::ComPtr<IUxGeCurve2d> outline;
    const HRESULT hr = UxGePolyline2d::Create({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, outline.Put());
    if (FAILED(hr)) return hr;
    geometry_ = com::ComPtr<IUxGeEntity2d>(outline.Get());
    return S_OK;
}

// --- IUxDbImage

HRESULT UxDbImage::get_ImagePath(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = imagePath_.Copy();
    return !imagePath_.IsNull() && !*pVal ? E_OUTOFMEMORY : S_OK;
}

HRESULT UxDbImage::put_ImagePath(BSTR newVal) {
    com::Bstr path = com::Bstr::Adopt(newVal ? SysAllocStringLen(newVal, SysStringLen(newVal)) : nullptr);
    if (newVal && path.IsNull()) return E_OUTOFMEMORY;
    imagePath_ = std::move(path);
    // A file that cannot be read leaves the entity without a picture; only a failure of the
    // manager itself (memory) is passed on.
    VARIANT_BOOL read = VARIANT_FALSE;
    return manager_->ReadFile(imagePath_, &read);
}

HRESULT UxDbImage::GetDibManage(IImageDibManage** pVal) {
    return com::ComPtr<IImageDibManage>(manager_.Get()).CopyTo(pVal);
}

HRESULT UxDbImage::get_DoubleDirect(VARIANT_BOOL* pVal) { return Get(doubleDirect_, pVal); }

HRESULT UxDbImage::put_DoubleDirect(VARIANT_BOOL newVal) { return Put(doubleDirect_, newVal); }

// --- IUxDbEntity

HRESULT UxDbImage::get_type(UXDBTYPE* pVal) { return Get(UxDbImageType, pVal); }

HRESULT UxDbImage::get_Geometry(IUxGeEntity2d** pVal) { return geometry_.CopyTo(pVal); }

// The outline is always the closed rectangle around what it is given.
HRESULT UxDbImage::put_Geometry(IUxGeEntity2d* newVal) {
    if (!newVal) return S_OK;
    return com::GuardCall([&] {
        com::ComPtr<IUxGeBound2d> bound;
        HRESULT hr = newVal->boundBlock(bound.Put());
        if (FAILED(hr)) return hr;
        if (!bound) return RefuseImage(E_INVALIDARG, "the geometry has no extent to place the picture in");
        com::ComPtr<IUxGePolyline2d> outline;
        hr = bound->ConvertToPolyline(outline.Put());
        if (FAILED(hr)) return hr;
        auto entity = outline.As<IUxGeEntity2d>();
        if (!entity) return E_NOINTERFACE;
        geometry_ = std::move(entity);
        return S_OK;
    });
}

HRESULT UxDbImage::get_RotateAngle(double* pVal) { return manager_->get_RotateAngle(pVal); }

HRESULT UxDbImage::put_RotateAngle(double newVal) { return manager_->put_RotateAngle(newVal); }

HRESULT UxDbImage::Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) {
    return DrawEntity(pDisplay, pSym, xOffset, yOffset, false);
}

HRESULT UxDbImage::DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) {
    return DrawEntity(pDisplay, pSymbol, xOffset, yOffset, true);
}

// Without a picture nothing is drawn, not even the outline. A failure to paint the picture
// (a resolution too fine for the size, say) is returned with its description for the caller to
// report.
HRESULT UxDbImage::DrawEntity(IDisplay* display, IUxSymbol* given, double xOffset, double yOffset, bool selected) {
    if (!display || !geometry_) return S_OK;
    return com::GuardCall([&] {
        LONG width = 0, height = 0;
        manager_->GetImageSize(&width, &height);
        if (width == 0 || height == 0) return S_OK;
        com::ComPtr<IUxGeBound2d> bound;
        if (FAILED(geometry_->boundBlock(bound.Put())) || !bound) return S_OK;
        bound->OffsetBound(xOffset, yOffset);
        const HRESULT hr = PaintCopies(display, bound.Get());
        if (FAILED(hr)) return hr;
        if (const auto symbol = SymbolFor(display, given, selected)) DrawOutlines(display, symbol.Get(), bound.Get());
        return S_OK;
    });
}

HRESULT UxDbImage::PaintCopies(IDisplay* display, IUxGeBound2d* bound) {
    Extent extent;
    HRESULT hr = ExtentOf(bound, &extent);
    if (FAILED(hr)) return hr;
    com::ComPtr<IDisplayTransformation> transform;
    display->get_DisplayTransform(transform.Put());
    if (!transform) return S_OK;
    const DisplayContext dc(display);
    if (!dc.Handle()) return S_OK;
    const auto paint = [&](double dx, double dy) {
        DeviceRect rect;
        if (!ToDeviceRect(transform.Get(), extent.xmin + dx, extent.ymax + dy, extent.xmax + dx, extent.ymin + dy,
                          &rect))
            return S_OK;
        return manager_->Draw(dc.Handle(), rect.left, rect.right, rect.top, rect.bottom, extent.Width(),
                              extent.Height());
    };
    hr = paint(0, 0);
    ForEachArrayCopy(display, state_, extent.Width(), extent.Height(), [&](double dx, double dy) {
        if (SUCCEEDED(hr)) hr = paint(dx, dy);
    });
    return hr;
}

void UxDbImage::DrawOutlines(IDisplay* display, IUxSymbol* symbol, IUxGeBound2d* bound) {
    display->DrawBound(bound, symbol, nullptr, 0, 0);
    Extent extent;
    if (!state_->isArray || FAILED(ExtentOf(bound, &extent))) return;
    const auto arraySymbol = ArrayCopySymbol(display);
    if (!ForEachArrayCopy(display, state_, extent.Width(), extent.Height(),
                          [&](double dx, double dy) { display->DrawBound(bound, arraySymbol.Get(), nullptr, dx, dy); }))
        DrawArrayOutline(display, this, 0, 0);
}

HRESULT UxDbImage::GetBound(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    return geometry_ ? geometry_->boundBlock(pRes) : S_OK;
}

HRESULT UxDbImage::Move(double xOffset, double yOffset) { return geometry_->Move(xOffset, yOffset); }

// Degrees, added to the rotate angle as they come: the picture turns by whole degrees however
// large the sum grows.
HRESULT UxDbImage::Rotate(IUxGePoint2d* pPt, double radian) {
    if (!pPt || radian == 0) return S_OK;
    HRESULT hr = geometry_->Rotate(radian * kRadiansPerDegree, pPt);
    if (FAILED(hr)) return hr;
    double angle = 0;
    hr = manager_->get_RotateAngle(&angle);
    if (FAILED(hr)) return hr;
    return manager_->put_RotateAngle(angle + radian);
}

HRESULT UxDbImage::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    if (!pPt) return S_OK;
    return geometry_->Scale(pPt, xScale, yScale);
}

// A line closer to horizontal turns the picture upside down, any other mirrors it left to right;
// the picture's turn is reversed (and, for a slanted line, turned on) as the outline's is.
HRESULT UxDbImage::mirror(IUxGeLineSeg2d* pMirrorLine) {
    if (!pMirrorLine) return E_POINTER;
    return com::GuardCall([&] {
        com::ComPtr<IUxGePoint2d> start, end;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        pMirrorLine->startPoint(start.Put());
        pMirrorLine->endPoint(end.Put());
        HRESULT hr = PointOf(start.Get(), &x1, &y1);
        if (SUCCEEDED(hr)) hr = PointOf(end.Get(), &x2, &y2);
        if (SUCCEEDED(hr)) hr = geometry_->mirror(pMirrorLine);
        if (FAILED(hr)) return hr;
        const double dx = x2 - x1, dy = y2 - y1;
        const bool nearHorizontal = std::fabs(dx) > std::fabs(dy);
        ImageSettings settings = SettingsOf(manager_.Get());
        (nearHorizontal ? settings.upsideDown : settings.leftRight) ^= true;
        settings.rotateAngle = MirroredRotateAngle(settings.rotateAngle, dx, dy, nearHorizontal);
        ApplySettings(manager_.Get(), settings);
        return S_OK;
    });
}

// The point and the outline are both turned back by the rotate angle about the centre of the
// outline's bound; the point hits when it lies strictly inside the turned-back outline's bound
// widened by tol.
HRESULT UxDbImage::HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    double x = 0, y = 0;
    if (const HRESULT pointRead = PointOf(pHitPt, &x, &y); FAILED(pointRead)) return pointRead;
    return com::GuardCall([&] {
        double angle = 0;
        manager_->get_RotateAngle(&angle);
        com::ComPtr<IUxGeBound2d> bound;
        com::ComPtr<IUxGePoint2d> centre;
        HRESULT hr = geometry_->boundBlock(bound.Put());
        if (SUCCEEDED(hr) && bound) hr = bound->GetCenter(centre.Put());
        if (FAILED(hr) || !centre) return hr;
        const double turn = -angle * kRadiansPerDegree;
        if (turn != 0) {
            com::ComPtr<IUxGeEntity2d> upright;
            hr = CopyByClone(geometry_.Get(), &upright);
            if (SUCCEEDED(hr) && !upright) hr = E_POINTER;
            if (SUCCEEDED(hr)) hr = upright->Rotate(turn, centre.Get());
            if (SUCCEEDED(hr)) hr = upright->boundBlock(bound.Put());
            if (FAILED(hr) || !bound) return hr;
        }
        double cx = 0, cy = 0;
        centre->get(&cx, &cy);
        const double px = cx + (x - cx) * std::cos(turn) - (y - cy) * std::sin(turn);
        const double py = cy + (x - cx) * std::sin(turn) + (y - cy) * std::cos(turn);
        Extent extent;
        hr = ExtentOf(bound.Get(), &extent);
        if (FAILED(hr)) return hr;
        *pRes = ToVariantBool(extent.xmin - tol < px && px < extent.xmax + tol && extent.ymin - tol < py &&
                              py < extent.ymax + tol);
        return S_OK;
    });
}

HRESULT UxDbImage::IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    com::ComPtr<IUxGeBound2d> bound;
    const HRESULT hr = GetBound(bound.Put());
    if (FAILED(hr) || !bound) return hr;
    return bound->IsIntersectRect(pBound, pRes);
}

HRESULT UxDbImage::GetExtension(IUxGeBound2d** pBound) { return GetArrayBound(pBound); }

HRESULT UxDbImage::Draw2(IDisplay*, IUxSymbol*, double, double, double, double, double) { return S_OK; }

// --- IClone

HRESULT UxDbImage::Clone(IClone** pRes) { return CloneEntity(*this, pRes); }

HRESULT UxDbImage::Clonefrom(IClone* pClone) { return CloneEntityFrom<IUxDbImage>(*this, pClone); }

// The picture is copied in memory with every setting of the manager, its turn included; the
// outline and attribute list are copied, the layer is shared.
HRESULT UxDbImage::CopyFrom(const UxDbImage& source) {
    com::ComPtr<IUxGeEntity2d> geometry;
    HRESULT hr = CopyByClone(source.geometry_.Get(), &geometry);
    if (SUCCEEDED(hr) && !geometry) hr = E_POINTER;
    if (FAILED(hr)) return hr;
    com::ComPtr<IExternAttrib> attributes;
    if (source.attributes_) {
        hr = CopyByClone(source.attributes_.Get(), &attributes);
        if (FAILED(hr)) return hr;
    }
    com::Bstr path(source.imagePath_);
    if (path.IsNull() != source.imagePath_.IsNull()) return E_OUTOFMEMORY;
    if (&source != this) manager_->CopyFrom(*source.manager_);
    geometry_ = std::move(geometry);
    attributes_ = std::move(attributes);
    imagePath_ = std::move(path);
    layer_ = source.layer_;
    state_ = source.state_;
    doubleDirect_ = source.doubleDirect_;
    return S_OK;
}

// --- IPersistObject

// The picture goes into the record as the bytes of a .bmp file of the unprocessed picture. A
// picture that cannot be turned into those bytes fails the write: it is never stored empty.
HRESULT UxDbImage::Write(IStream* pStream) {
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        std::vector<std::uint8_t> picture;
        const HRESULT hr = manager_->SaveToBytes(VARIANT_FALSE, 0, 0, &picture);
        if (FAILED(hr)) return hr;
        if (picture.size() > static_cast<std::size_t>(std::numeric_limits<LONG>::max()))
            return RefuseImage(STG_E_MEDIUMFULL, "the picture of " + std::to_string(picture.size()) +
                                                     " bytes is too large to be stored in a record");
        return WriteRecord(pStream, picture);
    });
}

HRESULT UxDbImage::WriteRecord(IStream* stream, const std::vector<std::uint8_t>& picture) {
    UXGEOTYPE type = UxPolyline2dType;
    HRESULT hr = geometry_->get_type(&type);
    if (FAILED(hr)) return hr;
    const ImageSettings settings = SettingsOf(manager_.Get());
    RecordWriter writer(stream);
    writer.I4(type).Nested([&](IStream* s) { return WriteNestedRecord(geometry_.Get(), s); });
    writer.Presence(attributes_ != nullptr);
    if (attributes_) writer.Nested([&](IStream* s) { return WriteNestedRecord(attributes_.Get(), s); });
    writer.Bstr(imagePath_).I2(picture.empty() ? 0 : -1);
    if (!picture.empty()) {
        writer.Flag(ToVariantBool(settings.reverseColour))
            .Flag(ToVariantBool(settings.upsideDown))
            .Flag(ToVariantBool(settings.leftRight))
            .R8(settings.rotateAngle)
            .I4(static_cast<LONG>(picture.size()))
            .Nested([&](IStream* s) { return WriteRawBytes(s, picture); });
    }
    writer.MoreBlocks();
    writer.Flag(state_->output).I4(state_->reserved).I2(state_->alignPosition).Flag(state_->lockScale);
    writer.Flag(state_->fill).I4(state_->fillMode).Flag(state_->isArray).I4(state_->rows).I4(state_->columns);
    writer.R8(state_->columnOffset).R8(state_->rowOffset).MoreBlocks();
    writer.R8(state_->fillAngle).R8(state_->fillGap).Flag(state_->outEdge).I2(settings.bright).I2(settings.contrast);
    writer.I2(settings.imageType).I4(settings.dpi).Flag(doubleDirect_).I2(settings.ditherMode).MoreBlocks();
    writer.R8(state_->offsetCWRow).R8(state_->offsetCWCol).End();
    return writer.Result();
}

// The whole record is read, and its picture decoded, before the entity changes: a damaged record
// fails and leaves the entity as it was.
HRESULT UxDbImage::Read(IStream* pStream, LONG nVersion) {
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        Record record;
        record.settings = SettingsOf(manager_.Get());
        record.state = state_;
        record.doubleDirect = doubleDirect_;
        const HRESULT hr = ReadRecord(pStream, nVersion, record);
        return FAILED(hr) ? hr : Apply(record);
    });
}

// Blocks that a short record of an older writer leaves out keep the entity's present values.
HRESULT UxDbImage::ReadRecord(IStream* stream, LONG version, Record& record) {
    RecordReader reader(stream);
    LONG type = -1;
    reader.I4(type);
    if (!reader.Ok()) return reader.Result();
    record.geometry = CreateGeometryByType(static_cast<UXGEOTYPE>(type));
    const auto geometry = record.geometry.As<IPersistObject>();
    if (!geometry)
        return RefuseImage(STG_E_DOCFILECORRUPT, "the image record's outline is of geometry type " +
                                                     std::to_string(type) + ", which cannot be read");
    reader.Nested([&](IStream* s) { return geometry->Read(s, version); });
    bool hasAttributes = false;
    reader.Presence(hasAttributes);
    if (reader.Ok() && hasAttributes) {
        auto list = com::MakeObject<ExternAttrib>();
        if (!list) return E_OUTOFMEMORY;
        reader.Nested([&](IStream* s) { return list->Read(s, version); });
        record.attributes = com::ComPtr<IExternAttrib>(list.Get());
    }
    SHORT hasPicture = 0;
    reader.Bstr(record.path).I2(hasPicture);
    // The turn, inversion and mirrors belong to the picture: without one they are cleared.
    record.settings.reverseColour = record.settings.upsideDown = record.settings.leftRight = false;
    record.settings.rotateAngle = 0;
    if (reader.Ok() && hasPicture != 0) {
        VARIANT_BOOL reverse = VARIANT_FALSE, upsideDown = VARIANT_FALSE, leftRight = VARIANT_FALSE;
        LONG size = 0;
        reader.Flag(reverse).Flag(upsideDown).Flag(leftRight).R8(record.settings.rotateAngle).Count(size, 1);
        reader.Nested([&](IStream* s) { return ReadRawBytes(s, size, &record.pictureFile); });
        record.settings.reverseColour = reverse != VARIANT_FALSE;
        record.settings.upsideDown = upsideDown != VARIANT_FALSE;
        record.settings.leftRight = leftRight != VARIANT_FALSE;
    }
    EntityCommonState& state = record.state;
    if (reader.MoreBlocks()) {
        reader.Flag(state.output).I4(state.reserved).I2(state.alignPosition).Flag(state.lockScale).Flag(state.fill);
        reader.I4(state.fillMode).Flag(state.isArray).I4(state.rows).I4(state.columns).R8(state.columnOffset);
        reader.R8(state.rowOffset);
    }
    if (reader.MoreBlocks()) {
        ImageSettings& settings = record.settings;
        reader.R8(state.fillAngle).R8(state.fillGap).Flag(state.outEdge).I2(settings.bright).I2(settings.contrast);
        reader.I2(settings.imageType).I4(settings.dpi).Flag(record.doubleDirect).I2(settings.ditherMode);
    }
    if (reader.MoreBlocks()) reader.R8(state.offsetCWRow).R8(state.offsetCWCol).End();
    state.rows = ClampArrayCount(state.rows);
    state.columns = ClampArrayCount(state.columns);
    return reader.Result();
}

// An older writer stored a picture it could not save with no bytes: that reads as no picture.
// Bytes that do not decode to a picture are damage.
HRESULT UxDbImage::Apply(Record& record) {
    const auto picture = com::MakeObject<ImageDibManage>();
    if (!picture) return E_OUTOFMEMORY;
    if (!record.pictureFile.empty()) {
        VARIANT_BOOL decoded = VARIANT_FALSE;
        const HRESULT hr = picture->ReadFromBytes(record.pictureFile, &decoded);
        if (FAILED(hr)) return hr;
        if (!decoded)
            return RefuseImage(STG_E_DOCFILECORRUPT, "the picture stored in the image record cannot be decoded");
    }
    ApplySettings(picture.Get(), record.settings);
    manager_->CopyFrom(*picture);
    geometry_ = std::move(record.geometry);
    attributes_ = std::move(record.attributes);
    imagePath_ = std::move(record.path);
    state_ = record.state;
    doubleDirect_ = record.doubleDirect;
    return S_OK;
}

// --- IPersist

HRESULT UxDbImage::GetClassID(CLSID* pClassID) {
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_UxDbImage;
    return S_OK;
}

}  // namespace ux
