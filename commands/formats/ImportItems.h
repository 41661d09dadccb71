#pragma once
// Import items: the drawing elements that the file readers produce before they become core
// entities. Here so far are the two kinds that the curve conversions and the vertex lists meet:
// an item holding a geometry-library curve and an item holding a vertex list.
#include <cstdint>
#include <memory>

#include "commands/base/CurveDiscretization.h"
#include "commands/base/GeometryTypes.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/ge/Curve2d.h"

namespace kestrix {

// Kinds of import items.
inline constexpr int32_t kGeoCurveItem = 1;
inline constexpr int32_t kGeoImageItem = 2;
inline constexpr int32_t kGeoVertexListItem = 3;
inline constexpr int32_t kGeoObjectItem = 4;

class GeoEntity {
public:
    virtual ~GeoEntity() = default;

    // Appends the curves that the item turns into under the options (polylines, or copies of the
    // kinds whose flag is clear); the caller owns them. A bare item appends nothing.
    virtual void ToPolylines(const DiscretizeOptions& options, CurveList& curves);

    const int32_t itemKind;

protected:
    explicit GeoEntity(int32_t kind) : itemKind(kind) {}
    GeoEntity(const GeoEntity&) = delete;
    GeoEntity& operator=(const GeoEntity&) = delete;
};

// An item holding one geometry-library curve, which it owns (a composite with its members).
class GeoCurveEntity : public GeoEntity {
public:
    explicit GeoCurveEntity(std::unique_ptr<ge::Curve2d> curve = nullptr)
        : GeoEntity(kGeoCurveItem), geoCurve(std::move(curve)) {}

    // One curve, chosen by the kind of the held curve (DiscretizeByKind); nothing without a curve.
    void ToPolylines(const DiscretizeOptions& options, CurveList& curves) override;

    std::unique_ptr<ge::Curve2d> geoCurve;
};

// An item holding a path as a vertex list (VertexLists.h).
class GeoVertexListEntity : public GeoEntity {
public:
    explicit GeoVertexListEntity(VertexArray list = {}) : GeoEntity(kGeoVertexListItem), vertices(std::move(list)) {}

    // One polyline through the path (BuildCompositeFromVertexList, then DiscretizeCurve with the
    // options' step and minimum count); nothing when the path gives no curve.
    void ToPolylines(const DiscretizeOptions& options, CurveList& curves) override;

    VertexArray vertices;
};

// The item's curve as core geometry (AcGeCurveToCore of CurveConversions.h); null for a null item
// or an item without a curve.
com::ComPtr<IUxGeEntity2d> AcGeCurveToCore(const GeoCurveEntity* item, int32_t supportArc);

}  // namespace kestrix
