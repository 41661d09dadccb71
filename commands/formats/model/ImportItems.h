#pragma once
// Import items: the drawing elements that the file readers produce before they become core
// entities, and that the exporters and the lead-line search take from the drawing. Four kinds share
// the base: a geometry-library curve, an image placed by its bounds, a vertex list with straight
// and Bezier runs, and a core entity held by reference.
//
// An item knows its layer colour key, its bounds (unset while all four hold kUnsetBound) and its
// signed enclosed area: a contour that runs clockwise has a positive area, a counter-clockwise one
// a negative area, and a closed circular arc always r²π; a path made with lead lines carries the
// area of the contour its leads belong to. Items live in a GeoEntityList, whose holder frees them
// with FreeGeoEntityList.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/base/geometry/CurveDiscretization.h"
#include "commands/base/geometry/GeometryTypes.h"
#include "commands/formats/model/AttribTable.h"
#include "commands/formats/model/PathVertices.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/ge/Curve2d.h"

namespace kestrix {

// Kinds of import items.
inline constexpr int32_t kGeoCurveItem = 1;
inline constexpr int32_t kGeoImageItem = 2;
inline constexpr int32_t kGeoVertexListItem = 3;
inline constexpr int32_t kGeoObjectItem = 4;

// The value of all four bounds of an item whose bounds were never computed.
inline constexpr double kUnsetBound = -9999999.0;

class GeoEntity {
public:
    virtual ~GeoEntity() = default;

    // Appends the curves that the item turns into under the options (polylines, or copies of the
    // kinds whose flag is clear); the caller owns them. A bare item appends nothing.
    virtual void ToPolylines(const DiscretizeOptions& options, CurveList& curves);
    // Fills unset bounds and a missing area, discretising with the chord tolerance where it must.
    // Values already computed are left alone. A bare or image item does nothing.
    virtual void Analyse(double tolerance);
    // Moves the item and its bounds; the area is unchanged.
    virtual void Translate(double dx, double dy);

    bool BoundsUnset() const;
    void SetBounds(double xMinimum, double xMaximum, double yMinimum, double yMaximum);
    // The box of the points; nothing for none.
    void SetBoundsOf(const PointArray& points);

    // The item's attribute strings (group, key, value), kept as an attribute table keeps its rows.
    // Copies of an item (CopyOfItem) share its rows until one of them sets a row of its own: an
    // array of a million copies holds one table of rows, not a million. Items that share rows are
    // used by one thread at a time, as every list of items is.
    void SetParam(std::string_view group, std::string_view key, std::string_view value);
    // The value of the row, or the default when there is none; a read stores nothing.
    std::string GetParam(std::string_view group, std::string_view key, std::string_view defaultValue) const;
    int32_t GetParamCount() const { return params_ ? params_->GetCount() : 0; }
    int32_t GetParamAt(int32_t index, std::string& group, std::string& key, std::string& value) const {
        return params_ ? params_->GetAt(index, group, key, value) : 0;
    }
    // This item's rows become those of `other`, shared until either sets a row.
    void ShareParamsOf(const GeoEntity& other) { params_ = other.params_; }

    int32_t colourKey = -1;
    const int32_t itemKind;
    double xMin = kUnsetBound;
    double xMax = kUnsetBound;
    double yMin = kUnsetBound;
    double yMax = kUnsetBound;
    double enclosedArea = 0.0;

protected:
    explicit GeoEntity(int32_t kind) : itemKind(kind) {}
    GeoEntity(const GeoEntity&) = delete;
    GeoEntity& operator=(const GeoEntity&) = delete;

    // Bounds and area from the first curve that ToPolylines gives: bounds when unset, the area
    // when it is 0.0, the item counts as closed and the polyline has more than 3 points.
    void AnalyseByPolylines(double tolerance, bool closed);
    // The same from that first curve, given (nothing when it is no polyline or has no points).
    void AnalysePolyline(const ge::Polyline2d* polyline, bool closed);

private:
    // The attribute rows, shared with the copies of the item; null while it has none.
    std::shared_ptr<AttribTable> params_;
};

// Where machining of an item starts and whether it follows the path's own direction.
struct MachiningStart {
    double importPointX = 0.0;
    double importPointY = 0.0;
    int16_t alongLine = 1;
    // The path was made with its lead lines (lead-in, contour, lead-out, in cutting order): it is
    // machined from its start in its own direction only, for the leads were made for that entry.
    bool leadPath = false;
    // The start and direction are the operator's, as the view shows them: an open path's (its
    // arrow), a closed one's whose start was moved off the curve's own first point (Define cut
    // route). Ordering enters such an item at its start only, in its own direction.
    bool startSet = false;
};

// An item holding one geometry-library curve, which it owns (a composite with its members).
class GeoCurveEntity : public GeoEntity, public MachiningStart {
public:
    explicit GeoCurveEntity(std::unique_ptr<ge::Curve2d> curve = nullptr)
        : GeoEntity(kGeoCurveItem), geoCurve(std::move(curve)) {}

    // From slabs of their own that keep their memory for the next read (platform/ge's
    // detail/SlotArena.h): an export reads a drawing's items by the hundred thousand, and from
    // the heap, which gives them back to the system once freed, it made them in fresh pages at
    // every export.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* item, std::size_t bytes) noexcept;

    // One curve, chosen by the kind of the held curve (DiscretizeByKind); nothing without a curve.
    // While the area is 0.0, a closed curve that gave a polyline of more than 3 points also gets
    // its area from that polyline.
    void ToPolylines(const DiscretizeOptions& options, CurveList& curves) override;
    // Closed: start and end less than 0.2 apart. A circular arc takes its bounds from the core
    // arc's bound and, closed, the area r²π; any other curve is discretised.
    void Analyse(double tolerance) override;
    void Translate(double dx, double dy) override;

    std::unique_ptr<ge::Curve2d> geoCurve;

private:
    // The area ToPolylines takes from the polyline the curve gave.
    void AddClosedArea(const ge::Polyline2d& polyline);
};

// An image file placed on the rectangle of the item's bounds.
class GeoImageEntity : public GeoEntity {
public:
    explicit GeoImageEntity(std::string file = {}) : GeoEntity(kGeoImageItem), imageFile(std::move(file)) {}

    std::string imageFile;
};

// An item holding a path as a vertex list (VertexLists.h) without heights.
class GeoVertexListEntity : public GeoEntity, public MachiningStart {
public:
    explicit GeoVertexListEntity(const VertexArray& list = {}) : GeoEntity(kGeoVertexListItem), vertices(list) {}

    // One polyline through the path: its runs of equal kind, straight runs as they are and cubic
    // runs flattened with the options' first value as tolerance, points less than 0.0001 apart
    // on both axes merged. Nothing without vertices; an empty polyline for a single vertex.
    void ToPolylines(const DiscretizeOptions& options, CurveList& curves) override;
    // Closed: at least 4 vertices and a squared gap between the first and the last below 0.1.
    void Analyse(double tolerance) override;
    void Translate(double dx, double dy) override;

    PathVertices vertices;
};

// An item holding a core entity by reference. Failed core calls raise the wrapper's error.
class GeoObjectEntity : public GeoEntity, public MachiningStart {
public:
    explicit GeoObjectEntity(com::ComPtr<IUxDbEntity> entity = nullptr)
        : GeoEntity(kGeoObjectItem), dbEntity(std::move(entity)) {}

    // Bounds from the entity's own bound while unset; never an area.
    void Analyse(double tolerance) override;
    // Moves the entity too.
    void Translate(double dx, double dy) override;

    com::ComPtr<IUxDbEntity> dbEntity;
};

using GeoEntityList = std::vector<std::unique_ptr<GeoEntity>>;

// A new item equal to `item`: a copy of its curve or vertices, the same picture file, or a clone
// of its entity; the same colour, bounds, area, start and records. Null for a null entity.
std::unique_ptr<GeoEntity> CopyOfItem(const GeoEntity& item);

// Frees every item in list order (the entity of an object item gets its Exit before its
// reference goes) and empties the list.
void FreeGeoEntityList(GeoEntityList& items);

// The signed area of a closed point list: the sum of (y[i] - y[i+1]) * (x[i+1] + x[i]) / 2,
// positive for a clockwise contour.
double TrapezoidArea(const std::vector<ge::Point2d>& points);

// The item's curve as core geometry (AcGeCurveToCore of CurveConversions.h); null for a null item
// or an item without a curve.
com::ComPtr<IUxGeEntity2d> AcGeCurveToCore(const GeoCurveEntity* item, int32_t supportArc);

}  // namespace kestrix
