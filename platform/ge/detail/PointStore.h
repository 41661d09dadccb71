#pragma once
// The control points of a curve: up to four kept inside the object, more in one array of their
// own. Glyph outlines arrive as cubic spans by the hundred thousand, and a span whose four points
// needed an allocation of their own beside the curve doubled the allocations and the fresh memory
// an import touched.
#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "platform/ge/Point2d.h"

namespace ge::detail {

class PointStore {
public:
    static constexpr std::size_t kInline = 4;

    PointStore() = default;
    explicit PointStore(std::span<const Point2d> points) { assign(points); }
    PointStore(const PointStore& other) { assign(other.span()); }
    PointStore& operator=(const PointStore& other) {
        if (this != &other) assign(other.span());
        return *this;
    }
    PointStore(PointStore&& other) noexcept { take(other); }
    PointStore& operator=(PointStore&& other) noexcept {
        if (this != &other) take(other);
        return *this;
    }
    ~PointStore() = default;

    void assign(std::span<const Point2d> points) {
        std::unique_ptr<Point2d[]> heap;
        if (points.size() > kInline) {
            heap = std::make_unique<Point2d[]>(points.size());
            std::copy(points.begin(), points.end(), heap.get());
        } else {
            std::copy(points.begin(), points.end(), inline_.begin());
        }
        heap_ = std::move(heap);
        size_ = points.size();
    }

    std::size_t size() const { return size_; }
    Point2d* data() { return heap_ ? heap_.get() : inline_.data(); }
    const Point2d* data() const { return heap_ ? heap_.get() : inline_.data(); }
    Point2d& operator[](std::size_t index) { return data()[index]; }
    const Point2d& operator[](std::size_t index) const { return data()[index]; }
    Point2d* begin() { return data(); }
    Point2d* end() { return data() + size_; }
    const Point2d* begin() const { return data(); }
    const Point2d* end() const { return data() + size_; }
    std::span<const Point2d> span() const { return {data(), size_}; }

private:
    void take(PointStore& other) {
        heap_ = std::move(other.heap_);
        if (!heap_) std::copy(other.inline_.begin(), other.inline_.begin() + other.size_, inline_.begin());
        size_ = other.size_;
        other.size_ = 0;
    }

    std::array<Point2d, kInline> inline_{};
    std::unique_ptr<Point2d[]> heap_;
    std::size_t size_ = 0;
};

}  // namespace ge::detail
