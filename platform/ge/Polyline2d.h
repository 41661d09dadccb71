#pragma once
// The polyline: straight pieces through a list of points (its fit points). Its parameter is the
// vertex index: vertex i has parameter i, and i + f lies at the fraction f along the piece from
// vertex i to vertex i + 1.
#include <cstddef>
#include <vector>

#include "platform/ge/Curve2d.h"

namespace ge {

class Polyline2d : public Curve2d {
public:
    Polyline2d() = default;
    explicit Polyline2d(std::vector<Point2d> points) : points_(std::move(points)) {}

    // Polylines made one by one come from slabs of their own (detail/SlotArena.h), which keep
    // their memory for the next burst: a drawing read for an export or a layer holds them by
    // the hundred thousand, and from the heap they were made in fresh pages at every read.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* polyline, std::size_t bytes) noexcept;

    int numFitPoints() const { return static_cast<int>(points_.size()); }
    // The vertex; NaN coordinates for an index outside the list.
    Point2d fitPointAt(int index) const;
    // False (nothing changed) for an index outside the list.
    bool setFitPointAt(int index, const Point2d& point);
    void appendFitPoint(const Point2d& point) { points_.push_back(point); }
    const std::vector<Point2d>& points() const { return points_; }
    void setPoints(std::vector<Point2d> points) { points_ = std::move(points); }

    EntityId type() const override { return EntityId::kPolyline2d; }
    std::unique_ptr<Entity2d> copy() const override { return std::make_unique<Polyline2d>(*this); }
    // The same vertices in the same order.
    bool isEqualTo(const Entity2d& other, const Tol& tol = Context::gTol) const override;
    bool transformBy(const Matrix2d& xform) override;

    // [0, n − 1]; [0, 0] for an empty polyline, which has no start or end point.
    Interval getInterval() const override;
    bool hasStartPoint(Point2d& point) const override;
    bool hasEndPoint(Point2d& point) const override;
    Point2d evalPoint(double param) const override;
    Vector2d evalDerivative(double param) const override;
    double length(double fromParam, double toParam, double tol = Context::gTol.equalPoint()) const override;
    using Curve2d::length;
    double paramAtLength(double datumParam, double length, bool posParamDir = true,
                         double tol = Context::gTol.equalPoint()) const override;
    void reverseParam() override;
    BoundBlock2d orthoBoundBlock() const override;
    void appendPrimitives(detail::PrimitiveChainBuilder& builder, double fitTol) const override;

protected:
    std::unique_ptr<Curve2d> subCurve(double fromParam, double toParam) const override;
    double closestParam(const Point2d& point) const override;

private:
    // Index of the piece that holds the parameter, and the fraction along it.
    int pieceOf(double param, double& fraction) const;
    // Length from vertex 0 to the parameter.
    double lengthTo(double param) const;

    std::vector<Point2d> points_;
};

}  // namespace ge
