/*
 * Packs path vertices into one heap block: room for capacity_ coordinate pairs, then room for as
 * many kinds. Where the kinds begin depends on the capacity, so growing and shrinking both go
 * through Reallocate, which moves the two runs separately. Appending grows the block by doubling,
 * while reserve and copying take exactly the room asked for.
 */
#include "commands/formats/model/PathVertices.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace kestrix {

namespace {

constexpr size_t kPathVertexBytes = 2 * sizeof(double) + sizeof(int16_t);

}  // namespace

PathVertices::PathVertices(const VertexArray& list) {
    reserve(list.size());
    for (const Vertex& vertex : list) push_back(vertex);
}

// The runs are copied one by one because the kinds may sit elsewhere: 5 vertices in a capacity of
// 8 have them at byte 128, the copy at byte 80.
PathVertices::PathVertices(const PathVertices& other) {
    reserve(other.size_);
    if (other.size_ == 0) return;
    std::memcpy(Points(), other.Points(), 2 * sizeof(double) * other.size_);
    std::memcpy(Kinds(), other.Kinds(), sizeof(int16_t) * other.size_);
    size_ = other.size_;
}

PathVertices& PathVertices::operator=(const PathVertices& other) {
    // The copy is complete before this list changes, so a failed allocation leaves the old
    // vertices in place.
    if (this != &other) *this = PathVertices(other);
    return *this;
}

PathVertices::PathVertices(PathVertices&& other) noexcept
    : block_(std::move(other.block_)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

PathVertices& PathVertices::operator=(PathVertices&& other) noexcept {
    block_ = std::move(other.block_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
}

Vertex PathVertices::operator[](size_t index) const {
    const double* point = Points() + 2 * index;
    Vertex vertex;
    vertex.x = point[0];
    vertex.y = point[1];
    vertex.kind = Kinds()[index];
    return vertex;
}

void PathVertices::push_back(const Vertex& vertex) {
    // Capacities run 4, 8, 16; the size_t keeps the doubling from wrapping at 32 bits.
    if (size_ == capacity_) Reallocate(std::max<size_t>(4, 2 * size_t{capacity_}));
    double* point = Points() + 2 * size_t{size_};
    point[0] = vertex.x;
    point[1] = vertex.y;
    Kinds()[size_] = vertex.kind;
    ++size_;
}

void PathVertices::reserve(size_t count) {
    if (count > capacity_) Reallocate(count);
}

void PathVertices::shrink_to_fit() {
    if (capacity_ > size_) Reallocate(size_);
}

void PathVertices::clear() {
    block_.reset();
    size_ = capacity_ = 0;
}

void PathVertices::Translate(double dx, double dy) {
    double* point = Points();
    for (size_t i = 0; i < size_; ++i) {
        point[2 * i] += dx;
        point[2 * i + 1] += dy;
    }
}

VertexArray PathVertices::ToArray() const {
    VertexArray list;
    list.reserve(size_);
    for (const Vertex vertex : *this) list.push_back(vertex);
    return list;
}

// The count must not be below size_, as the callers ensure; 0 frees the block.
void PathVertices::Reallocate(size_t count) {
    if (count > std::numeric_limits<uint32_t>::max()) throw std::length_error("PathVertices");
    if (count == 0) {
        clear();
        return;
    }
    auto block = std::make_unique_for_overwrite<std::byte[]>(kPathVertexBytes * count);
    if (size_ > 0) {
        std::memcpy(block.get(), block_.get(), 2 * sizeof(double) * size_);
        // Kinds() still reads the old block by the old capacity, so both members may change only
        // after this copy. Growing from 4 to 8 moves the kinds from byte 64 to byte 128.
        std::memcpy(block.get() + 2 * sizeof(double) * count, Kinds(), sizeof(int16_t) * size_);
    }
    block_ = std::move(block);
    capacity_ = static_cast<uint32_t>(count);
}

}  // namespace kestrix
